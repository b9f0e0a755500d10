// Hand-written behaviour of block D: the codes that depend on the period or
// on the situation of the document, the CFOP typed with punctuation, the
// profile check of D600 and the checks of the model 62 invoice. The rest of
// the block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_D.h"

#include <algorithm>
#include <array>

#include "platform/rtl/Strings.h"
#include "taxfiles/common/CodigosEnumeracao.h"

namespace taxfiles::efd {

namespace {

const rtl::TDateTime kNovosCodigosFrete = rtl::TDateTime::EncodeDate(2012, 7, 1);

// Cancelled, denied and voided documents carry no values of their own.
bool Anulado(TFiscCodSit situacao) {
  return situacao == TFiscCodSit::sdCancelado || situacao == TFiscCodSit::sdCanceladoExtemp ||
         situacao == TFiscCodSit::sdDoctoDenegado || situacao == TFiscCodSit::sdDoctoNumInutilizada;
}

}  // namespace

bool TBloco_D::DocumentoAnulado(const TRegistroD100& r) const { return Anulado(r.COD_SIT); }
bool TBloco_D::DocumentoAnulado(const TRegistroD500& r) const { return Anulado(r.COD_SIT); }

std::string TBloco_D::FieldD100_CHV_CTE(const TRegistroD100& r) const {
  // A voided number has no document, so no key.
  const bool inutilizado = r.COD_SIT == TFiscCodSit::sdDoctoNumInutilizada;
  return LFill(inutilizado ? std::string_view() : std::string_view(r.CHV_CTE), 0, false, '0', &CampoD100_CHV_CTE);
}

std::string TBloco_D::FieldD100_IND_FRT(const TRegistroD100& r) const {
  static constexpr std::array<std::array<const char*, 7>, 2> kCodes = {{
      {"1", "2", "0", "1", "2", "9", ""},  // before July 2012
      {"0", "1", "2", "0", "1", "9", ""},  // from July 2012
  }};
  return LFill(FromTable(kCodes[DT_INI < kNovosCodigosFrete ? 0 : 1], Ordinal(r.IND_FRT)), 0, false, '0',
               &CampoD100_IND_FRT);
}

std::string TBloco_D::FieldD130_IND_FRT_RED(const TRegistroD130& r) const {
  static constexpr std::array<const char*, 5> kCodes = {"0", "1", "2", "9", ""};
  return LFill(FromTable(kCodes, Ordinal(r.IND_FRT_RED)), 0, false, '0', &CampoD130_IND_FRT_RED);
}

std::string TBloco_D::FieldD150_IND_TFA(const TRegistroD150& r) const {
  static constexpr std::array<const char*, 4> kCodes = {"0", "1", "2", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_TFA)), 0, false, '0', &CampoD150_IND_TFA);
}

std::string TBloco_D::FieldD161_IND_CARGA(const TRegistroD161& r) const {
  static constexpr std::array<const char*, 7> kCodes = {"0", "1", "2", "3", "4", "5", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_CARGA)), 0, false, '0', &CampoD161_IND_CARGA);
}

void TBloco_D::CheckRegistroD190(TRegistroD190& r) {
  // A CFOP typed as "5.102" or "5-102" is the CFOP 5102.
  std::erase_if(r.CFOP, [](char c) { return std::string_view(" (),-./").find(c) != std::string_view::npos; });
}

std::string TBloco_D::FieldD510_IND_REC(const TRegistroD510& r) const {
  static constexpr std::array<const char*, 7> kCodes = {"0", "1", "2", "3", "4", "5", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_REC)), 0, false, '0', &CampoD510_IND_REC);
}

std::string TBloco_D::FieldD530_IND_SERV(const TRegistroD530& r) const {
  static constexpr std::array<const char*, 6> kCodes = {"0", "1", "2", "3", "4", "9"};
  return LFill(FromTable(kCodes, Ordinal(r.IND_SERV)), 0, false, '0', &CampoD530_IND_SERV);
}

void TBloco_D::CheckListaRegistroD600(const TRegistroD600List& list) {
  // Reported, not raised: the rest of the block is still written.
  Check(list.Empty() || Bloco0().Registro0000->IND_PERFIL != TFiscIndPerfil::pfPerfilA,
        "O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA");
}

void TBloco_D::CheckRegistroD700(TRegistroD700& r) {
  Check(rtl::SameText(r.COD_MOD, "62"),
        "Registro D700: O código do modelo \"%s\" não está na lista de valores válidos \"%s\"!", {r.COD_MOD, "[62]"});
  const std::string situacao = CodigoCodSit(r.COD_SIT);
  Check(situacao == "00" || situacao == "08",
        "Registro D700: O código da situação do documento fiscal \"%s\" não está na lista de valores válidos \"%s\"!",
        {situacao, "[00, 08]"});
}

std::string TBloco_D::DocumentoD100(const TRegistroD100& r) const {
  return NomeDocumentoFiscal(r.COD_MOD, r.NUM_DOC, r.SER);
}

}  // namespace taxfiles::efd
