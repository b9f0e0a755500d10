// Hand-written behaviour of block 1: the codes of the bill of lading, of the
// consumption class and of the connection, the municipal item code of 1400,
// the checks of the document numbers of 1700 and 1710 and the records of
// Pernambuco. The rest of the block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_1.h"

#include <array>

#include "platform/rtl/Strings.h"
#include "taxfiles/common/CodigosEnumeracao.h"

namespace taxfiles::efd {

namespace {

// A document number: digits only, blanks around them aside.
bool Numeracao(std::string_view value) { return rtl::IsAllDigits(rtl::Trim(value)); }

}  // namespace

bool TBloco_1::DeclarantePE() const { return Bloco0().Registro0000->UF == "PE"; }

std::string TBloco_1::Field1100_TP_CHC(const TRegistro1100& r) const {
  static constexpr std::array<const char*, 22> kCodes = {"01", "02", "03", "04", "06", "07", "08", "09",
                                                         "10", "11", "12", "13", "14", "16", "17", "18",
                                                         "19", "20", "91", "92", "93", "99"};
  return LFill(FromTable(kCodes, Ordinal(r.TP_CHC)), 0, false, '0', &Campo1100_TP_CHC);
}

std::string TBloco_1::Field1400_COD_ITEM_IPM(const TRegistro1400& r) const {
  // The item's own code stands in when it has no municipal one.
  const std::string ipm = rtl::Trim(r.COD_ITEM_IPM);
  return LFill(ipm.empty() ? rtl::Trim(r.COD_ITEM) : ipm, 0, false, '0', &Campo1400_COD_ITEM_IPM);
}

std::string TBloco_1::Field1500_COD_CONS(const TRegistro1500& r) const {
  static constexpr std::array<const char*, 8> kCodes = {"01", "02", "03", "04", "05", "06", "07", "08"};
  return LFill(FromTable(kCodes, Ordinal(r.COD_CONS)), 0, false, '0', &Campo1500_COD_CONS);
}

void TBloco_1::CheckRegistro1700(TRegistro1700& r) {
  Check(Numeracao(r.NUM_DOC_INI), "(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para Documento Inicial",
        {r.NUM_DOC_INI});
  Check(Numeracao(r.NUM_DOC_FIN), "(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para Documento Final",
        {r.NUM_DOC_FIN});
  Check(Numeracao(r.NUM_AUT), "(1-1700) Documento Fiscal: Numeração incorreta \"%s\" para Número Autorização",
        {r.NUM_AUT});
}

void TBloco_1::CheckRegistro1710(TRegistro1710& r) {
  Check(Numeracao(r.NUM_DOC_INI),
        "(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"%s\" para Documento Inicial", {r.NUM_DOC_INI});
  Check(Numeracao(r.NUM_DOC_FIN),
        "(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"%s\" para Documento Final", {r.NUM_DOC_FIN});
}

}  // namespace taxfiles::efd
