// Hand-written behaviour of block D: the establishment and document-model
// checks, the cancelled transport document and the freight code that changed
// in July 2012. The rest is generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_D.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

namespace {

// The limit belongs to the new codes: a period that starts exactly on 1 July 2012 already takes
// them, because the test is a strict less-than.
const rtl::TDateTime kNovosCodigosFrete = rtl::TDateTime::EncodeDate(2012, 7, 1);

using Modelos = std::span<const std::string_view>;
// Keep the array size equal to the number of codes: a larger size would add empty entries, and an
// empty model would then pass ModeloValido.
constexpr std::array<std::string_view, 9> kModelosTransporte = {"07", "08", "8B", "09", "10", "11", "26", "27", "57"};
constexpr std::array<std::string_view, 5> kModelosPassagem = {"13", "14", "15", "16", "18"};
// Overlaps the D300 list without matching it: "18" passes there and fails here, while "2E" does
// the reverse.
constexpr std::array<std::string_view, 5> kModelosECF = {"2E", "13", "14", "15", "16"};
constexpr std::array<std::string_view, 2> kModelosComunicacao = {"21", "22"};

// The model must be one of the record's own, whole (no part of a code passes).
bool ModeloValido(const std::string& modelo, Modelos modelos) {
  // Codes compare as text, so "7" does not match "07", nor "8b" match "8B".
  return std::find(modelos.begin(), modelos.end(), modelo) != modelos.end();
}

}  // namespace

void TBloco_D::CheckRegistroD010(TRegistroD010& r) {
  Check(ConferirCNPJ(r.CNPJ), "(D-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
}

// The model is tested on cancelled documents too, and the record is left as it is, whereas C100
// blanks its fields.
void TBloco_D::CheckRegistroD100(TRegistroD100& r) {
  Check(ModeloValido(r.COD_MOD, kModelosTransporte), "(D-100) O Modelo do Documento \"%s\" é inválido!", {r.COD_MOD});
}

bool TBloco_D::Cancelado(const TRegistroD100& r) const { return SituacaoCancelada(r.COD_SIT); }

std::string TBloco_D::FieldD100_IND_FRT(const TRegistroD100& r) const {
  // The period start held by block 0 decides, not the document's own date, so it must be set
  // before D100 lines are built: 1 June 2012 gives the old code, 1 July 2012 the new one.
  const bool antigo = Bloco0().DT_INI < kNovosCodigosFrete;
  return LFill(antigo ? CodigoIndFrtAntigo(r.IND_FRT) : CodigoIndFrt(r.IND_FRT));
}

void TBloco_D::CheckRegistroD200(TRegistroD200& r) {
  Check(ModeloValido(r.COD_MOD, kModelosTransporte), "(D-200) O Modelo do Documento \"%s\" é inválido!", {r.COD_MOD});
}

void TBloco_D::CheckRegistroD300(TRegistroD300& r) {
  Check(ModeloValido(r.COD_MOD, kModelosPassagem), "(D-300) O Modelo do Documento \"%s\" é inválido!",
        {r.COD_MOD});
}

void TBloco_D::CheckRegistroD350(TRegistroD350& r) {
  Check(ModeloValido(r.COD_MOD, kModelosECF), "(D-350) O Modelo do Documento \"%s\" é inválido!",
        {r.COD_MOD});
}

void TBloco_D::CheckRegistroD500(TRegistroD500& r) {
  Check(ModeloValido(r.COD_MOD, kModelosComunicacao), "(D-500) O Modelo do Documento \"%s\" é inválido!", {r.COD_MOD});
}

void TBloco_D::CheckRegistroD600(TRegistroD600& r) {
  Check(ModeloValido(r.COD_MOD, kModelosComunicacao), "(D-600) O Modelo do Documento \"%s\" é inválido!", {r.COD_MOD});
}

std::string TBloco_D::DocumentoD100(const TRegistroD100& r) const {
  return NomeDocumentoFiscal(r.COD_MOD, r.NUM_DOC, r.SER);
}

}  // namespace taxfiles::contribuicoes
