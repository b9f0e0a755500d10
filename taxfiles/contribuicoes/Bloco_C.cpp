// Hand-written behaviour of block C: the establishment check, the cancelled
// goods document, the payment code that changed in July 2012, the callbacks
// of the fiscal-printer item records and the rate of the SAT day records.
// The rest is generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_C.h"

#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

namespace {

const rtl::TDateTime kNovoCodigoSemPagamento = rtl::TDateTime::EncodeDate(2012, 7, 1);

}  // namespace

void TBloco_C::CheckRegistroC010(TRegistroC010& r) {
  Check(ConferirCNPJ(r.CNPJ), "(C-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
}

bool TBloco_C::Cancelado(const TRegistroC100& r) const { return SituacaoCancelada(r.COD_SIT); }

void TBloco_C::CheckRegistroC100(TRegistroC100& r) {
  // A cancelled, denied or voided document keeps only its identification.
  if (!Cancelado(r)) return;
  r.DT_DOC = rtl::TDateTime();
  r.DT_E_S = rtl::TDateTime();
  r.IND_FRT = TFiscIndFrt::tfNenhum;
  r.IND_PGTO = TFiscIndPgto::tpNenhum;
  r.COD_PART.clear();
  for (rtl::Currency* amount :
       {&r.VL_DOC, &r.VL_DESC, &r.VL_ABAT_NT, &r.VL_MERC, &r.VL_FRT, &r.VL_SEG, &r.VL_OUT_DA, &r.VL_BC_ICMS,
        &r.VL_ICMS, &r.VL_BC_ICMS_ST, &r.VL_ICMS_ST, &r.VL_IPI, &r.VL_PIS, &r.VL_COFINS, &r.VL_PIS_ST,
        &r.VL_COFINS_ST}) {
    *amount = rtl::Currency();
  }
  if (r.COD_SIT == TFiscCodSit::sdfInutilizado) r.CHV_NFE.clear();
}

std::string TBloco_C::FieldC100_IND_PGTO(const TRegistroC100& r) const {
  switch (r.IND_PGTO) {
    case TFiscIndPgto::tpVista: return LFill(std::string_view("0"));
    case TFiscIndPgto::tpPrazo: return LFill(std::string_view("1"));
    case TFiscIndPgto::tpSemPagamento:
      return LFill(std::string_view(DT_INI >= kNovoCodigoSemPagamento ? "2" : "9"));
    default: return Delimitador;
  }
}

void TBloco_C::CheckRegistroC481(TRegistroC481& r) { PerguntaNulos(OnBeforeWriteRegistroC481, r); }
void TBloco_C::CheckRegistroC485(TRegistroC485& r) { PerguntaNulos(OnBeforeWriteRegistroC485, r); }
void TBloco_C::CheckRegistroC491(TRegistroC491& r) { PerguntaNulos(OnBeforeWriteRegistroC491, r); }
void TBloco_C::CheckRegistroC495(TRegistroC495& r) { PerguntaNulos(OnBeforeWriteRegistroC495, r); }
bool TBloco_C::Nulo(const TRegistroC481&, int campo) const { return NuloPedido(campo); }
bool TBloco_C::Nulo(const TRegistroC485&, int campo) const { return NuloPedido(campo); }
bool TBloco_C::Nulo(const TRegistroC491&, int campo) const { return NuloPedido(campo); }
bool TBloco_C::Nulo(const TRegistroC495&, int campo) const { return NuloPedido(campo); }

// Under substitution the rate is not given: a zero rate is left empty.
bool TBloco_C::AliquotaPisPorST(const TRegistroC870& r) const {
  return r.CST_PIS == TFiscCstPis::stpisValorAliquotaPorST;
}
bool TBloco_C::AliquotaCofinsPorST(const TRegistroC870& r) const {
  return r.CST_COFINS == TFiscCstCofins::stcofinsValorAliquotaPorST;
}

std::string TBloco_C::DocumentoC100(const TRegistroC100& r) const {
  // The direction is told for the notes, which the user finds apart.
  const bool nota = r.COD_MOD == "55" || r.COD_MOD == "01";
  return NomeDocumentoFiscal(r.COD_MOD, r.NUM_DOC, r.SER,
                             !nota ? "" : r.IND_OPER == TFiscIndTipoOper::tpEntradaAquisicao ? "de entrada" : "de saída",
                             r.CUPOM);
}

std::string TBloco_C::DocumentoC500(const TRegistroC500& r) const {
  return NomeDocumentoFiscal(r.COD_MOD, std::to_string(r.NUM_DOC), r.SER);
}

std::string TBloco_C::DocumentoC800(const TRegistroC800& r) const {
  return NomeDocumentoFiscal(r.COD_MOD, std::to_string(r.NUM_CFE), {});
}

}  // namespace taxfiles::contribuicoes
