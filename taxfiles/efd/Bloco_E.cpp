// Hand-written behaviour of block E: the codes of processes and documents
// written as integers, and the line forms of older layouts (the key of E113
// at layout 003, the DIFAL and poverty-fund settlement of 2016). The rest of
// the block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_E.h"

#include <array>

#include "taxfiles/common/CodigosEnumeracao.h"

namespace taxfiles::efd {

namespace {

const rtl::TDateTime k2017 = rtl::TDateTime::EncodeDate(2017, 1, 1);

// IND_PROC of E230 and E312: an integer, 9 also for no process.
std::string CodigoProcessoInteiro(TFiscOrigemProcesso value) {
  static constexpr std::array<const char*, 6> kCodes = {"0", "1", "2", "3", "9", "9"};
  return FromTable(kCodes, Ordinal(value));
}

}  // namespace

std::string TBloco_E::FieldE113_DT_DOC(const TRegistroE113& r) const {
  // Layout 003 has the key right after the date.
  std::string out = LFill(r.DT_DOC, "ddmmyyyy", true, &CampoE113_DT_DOC);
  if (Versao() == TFiscVersaoLeiauteSPEDFiscal::vlVersao102) out += LFill(r.CHV_DOCe);
  return out;
}

bool TBloco_E::ChaveE113NoFim() const {
  return Versao() != TFiscVersaoLeiauteSPEDFiscal::vlVersao102 && DT_INI >= k2017;
}

std::string TBloco_E::FieldE230_IND_PROC(const TRegistroE230& r) const {
  return LFill(CodigoProcessoInteiro(r.IND_PROC), 0, false, '0', &CampoE230_IND_PROC);
}

std::string TBloco_E::FieldE312_IND_PROC(const TRegistroE312& r) const {
  return LFill(CodigoProcessoInteiro(r.IND_PROC), 0, false, '0', &CampoE312_IND_PROC);
}

bool TBloco_E::E310Atual() const { return DT_FIN >= k2017; }

std::string TBloco_E::FieldE310_IND_MOV_FCP_DIFAL(const TRegistroE310& r) const {
  std::string out = LFill(static_cast<std::int64_t>(r.IND_MOV_FCP_DIFAL), 0, false, '0',
                          &CampoE310_IND_MOV_FCP_DIFAL);
  if (E310Atual()) return out;
  // Until 2016: the DIFAL with the poverty fund's debits and credits among
  // its fields, and one amount to pay and one balance for both.
  for (const rtl::Currency value :
       {r.VL_SLD_CRED_ANT_DIFAL, r.VL_TOT_DEBITOS_DIFAL, r.VL_OUT_DEB_DIFAL, r.VL_TOT_DEB_FCP,
        r.VL_TOT_CREDITOS_DIFAL, r.VL_TOT_CRED_FCP, r.VL_OUT_CRED_DIFAL, r.VL_SLD_DEV_ANT_DIFAL,
        r.VL_DEDUCOES_DIFAL, r.VL_RECOL, r.VL_SLD_CRED_TRANSPORTAR, r.DEB_ESP_DIFAL})
    out += LFill(value.ToDouble(), 0, 2, false, '0', FieldMask(2));
  return out;
}

std::string TBloco_E::FieldE530_IND_DOC(const TRegistroE530& r) const {
  static constexpr std::array<const char*, 5> kCodes = {"0", "1", "2", "3", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_DOC)), 0, false, '0', &CampoE530_IND_DOC);
}

}  // namespace taxfiles::efd
