/*
 * Gives the coded fields of the records typed values and declares their conversion to text or
 * number. Many codes are found by a member's ordinal, directly or through a table, so inserting or
 * moving a member changes the code of those after it. A new member has to be added together with
 * its entry or case in the conversion. Being scoped, the types do not turn into integers by
 * themselves, and prefixes such as tp and tip can serve several of them.
 */
#pragma once
// Enumerations of the EFD ICMS/IPI records and the routines that turn a
// member into the code the layout prescribes. Members are in the layout's
// order; coded fields without a routine are written as the member's ordinal
// or through their block writer's own conversion.

#include <optional>
#include <string>

namespace taxfiles::efd {

// The order is also the order of age: the block writers compare versions with < and >=, so a new
// one belongs at the end. The number in the name is not the code: vlVersao102 is layout "003" and
// vlVersao119 is "020".
enum class TFiscVersaoLeiauteSPEDFiscal {
  vlVersao100, vlVersao101, vlVersao102, vlVersao103, vlVersao104, vlVersao105, vlVersao106,
  vlVersao107, vlVersao108, vlVersao109, vlVersao110, vlVersao111, vlVersao112, vlVersao113,
  vlVersao114, vlVersao115, vlVersao116, vlVersao117, vlVersao118, vlVersao119
};
// pfNenhum stands last, so that A to D keep ordinals 0 to 3; its code is empty.
enum class TFiscIndPerfil {
  pfPerfilA, pfPerfilB, pfPerfilC, pfPerfilD, pfNenhum
};
// Zero means that there is data, the reverse of what a cast from a boolean "has data" would give.
enum class TFiscIndMov {
  imComDados, imSemDados
};
enum class TFiscIndAtiv {
  atIndustrial, atOutros
};
enum class TFiscCodFin {
  raOriginal, raSubstituto
};
// Ordinals 0 to 10 are the codes themselves. tiOutras is ordinal 11 with code "99", so a member
// added before it takes "11" from CodigoTipoItem.
enum class TFiscTipoItem {
  tiMercadoriaRevenda, tiMateriaPrima, tiEmbalagem, tiProdutoProcesso, tiProdutoAcabado,
  tiSubproduto, tiProdutoIntermediario, tiMaterialConsumo, tiAtivoImobilizado, tiServicos,
  tiOutrosInsumos, tiOutras
};
// Written as the ordinal: 0 for an entry, 1 for an exit.
enum class TFiscIndOper {
  tpEntradaAquisicao, tpSaidaPrestacao
};
enum class TFiscIndEmit {
  edEmissaoPropria, edTerceiros
};
// tpNenhum has ordinal 4, after the four real kinds of payment, and so shifts none of them.
enum class TFiscIndPgto {
  tpVista, tpPrazo, tpOutros, tpSemPagamento, tpNenhum
};
// The ordinals run from 0 to 6 without a gap: tfSemCobrancaFrete is 5 and tfNenhum is 6. A field
// whose code differs from these needs a conversion in its block writer.
enum class TFiscIndFrt {
  tfPorContaEmitente, tfPorContaDestinatario, tfPorContaTerceiros, tfProprioPorContaRemetente,
  tfProprioPorContaDestinatario, tfSemCobrancaFrete, tfNenhum
};
// frSemRedespacho, ordinal 0, states that there is no redespatch; frNenhum, ordinal 4, is a
// separate value and not a synonym.
enum class TFiscTipoFreteRedespacho {
  frSemRedespacho, frPorContaEmitente, frPorContaDestinatario, frOutros, frNenhum
};
// Two tables of six entries follow this order, one in Enumeracoes.cpp and one in block E. They
// differ at opNenhum, empty in the first and "9" in the second, so a new member needs an entry in
// both.
enum class TFiscOrigemProcesso {
  opSefaz, opJusticaFederal, opJusticaEstadual, opSecexRFB, opOutros, opNenhum
};
enum class TFiscIndTipoOperacaoST {
  toCombustiveisLubrificantes, toLeasingVeiculos, toRecusadeRecebimento
};
enum class TFiscDoctoArrecada {
  daEstadualArrecadacao, daGNRE
};
enum class TFiscTipoTransporte {
  ttRodoviario, ttFerroviario, ttRodoFerroviario, ttAquaviario, ttDutoviario, ttAereo, ttOutros
};
enum class TFiscDoctoImporta {
  diImportacao, diSimplificadaImport
};
enum class TFiscTipoTitulo {
  tcDuplicata, tcCheque, tcPromissoria, tcRecibo, tcOutros
};
// mfSim is 0 and mfNao is 1, so a boolean must not be cast to this type: true would become mfNao.
enum class TFiscIndMovFisica {
  mfSim, mfNao
};
// iaNenhum is ordinal 2; a zero value means iaMensal, not an absent period.
enum class TFiscApuracaoIPI {
  iaMensal, iaDecendial, iaNenhum
};
enum class TFiscTipoBaseMedicamento {
  bmCalcTabeladoSugerido, bmCalMargemAgregado, bmCalListNegativa, bmCalListaPositiva,
  bmCalListNeutra
};
enum class TFiscTipoProduto {
  tpSimilar, tpGenerico, tpMarca
};
enum class TFiscTipoArmaFogo {
  tafPermitido, tafRestrito
};
enum class TFiscIndVeicOper {
  tovVendaPConcess, tovFaturaDireta, tovVendaDireta, tovVendaDConcess, tovVendaOutros
};
enum class TFiscIndRec {
  trPropria, trTerceiro
};
enum class TFiscTipoVeiculo {
  tvEmbarcacao, tvEmpuradorRebocador
};
enum class TFiscTipoNavegacao {
  tnInterior, tnCabotagem
};
// The ordinal is the code in two digits, "00" for sdRegular to "08" for sdRegimeEspecNEsp.
enum class TFiscCodSit {
  sdRegular, sdExtempRegular, sdCancelado, sdCanceladoExtemp, sdDoctoDenegado,
  sdDoctoNumInutilizada, sdFiscalCompl, sdExtempCompl, sdRegimeEspecNEsp
};
enum class TFiscTipoTarifa {
  tipExp, tipEnc, tipCI, tipOutra
};
enum class TFiscNaturezaFrete {
  nfNegociavel, nfNaoNegociavel
};
enum class TFiscIndReceita {
  recServicoPrestado, recCobrancaDebitos, recVendaMerc, recServicoPrePago, recOutrasProprias,
  recTerceiroCoFaturamento, recTerceiroOutras
};
enum class TFiscServicoPrestado {
  spTelefonia, spComunicacaoDados, spTVAssinatura, spAcessoInternet, spMultimidia, spOutros
};
// Here 0 means no ST operation and 1 means there is one, unlike TFiscIndMov, where 0 is the
// positive answer.
enum class TFiscMovimentoST {
  mstSemOperacaoST, mstComOperacaoST
};
enum class TFiscTipoAjuste {
  ajDebito, ajCredito
};
// odOutros is ordinal 4, but E530 writes "9" for the fifth position of its table in block E.
enum class TFiscOrigemDocto {
  odPorcessoJudicial, odProcessoAdminist, odPerDcomp, odDocumentoFiscal, odOutros
};
enum class TFiscIndProp {
  piInformante, piInformanteNoTerceiro, piTerceiroNoInformante
};
enum class TFiscTipoDocto {
  docDeclaracaoExportacao, docDeclaracaoSimplesExportacao, docDeclaracaoUnicaExportacao
};
enum class TFiscExportacao {
  exDireta, exIndireta
};
// Block K asks only whether the value is itlCompleto, so a member added here counts as an
// incomplete layout from layout 018 on.
enum class TFiscIndTipoLeiaute {
  itlSimplificado, itlCompleto, itlRestritoSaldoEstoque
};
// The K200 check requires a participant for every member but the first, so a new kind of stock
// would require one too.
enum class TFiscIndEstoque {
  estPropInformantePoder, estPropInformanteTerceiros, estPropTerceirosInformante
};
// The ordinals run from 0 for ceAWB to 21 for ceCOutros, in one series for all kinds of transport.
enum class TFiscConhecEmbarque {
  ceAWB, ceMAWB, ceHAWB, ceCOMAT, ceRExpressas, ceEtiqREspressas, ceHrExpressas, ceAV7, ceBL,
  ceMBL, ceHBL, ceCTR, ceDSIC, ceComatBL, ceRWB, ceHRWB, ceTifDta, ceCP2, ceNaoIATA, ceMNaoIATA,
  ceHNaoIATA, ceCOutros
};
enum class TFiscMedicao {
  medAnalogico, medDigital
};
// The last two letters of each member are its code, but the text comes from a table of nine
// entries by position, not from the name.
enum class TFiscMovimentoBens {
  mbcSI, mbcIM, mbcIA, mbcCI, mbcMC, mbcBA, mbcAT, mbcPE, mbcOT
};
// gtNenhum occupies 0, which makes the ordinals of gtA1 to gtB4b equal to their codes 1 to 14.
enum class TFiscGrupoTensao {
  gtNenhum, gtA1, gtA2, gtA3, gtA3a, gtA4, gtAS, gtB107, gtB108, gtB209, gtB2Rural, gtB2Irrigacao,
  gtB3, gtB4a, gtB4b
};
// There is no member for an absent class: a zero value is ccComercial.
enum class TFiscClasseConsumo {
  ccComercial, ccConsumoProprio, ccIluminacaoPublica, ccIndustrial, ccPoderPublico, ccResidencial,
  ccRural, ccServicoPublico
};
// tlNenhum holds 0, so the number of phases is the value itself: 1, 2 or 3.
enum class TFiscTpLigacao {
  tlNenhum, tlMonofasico, tlBifasico, tlTrifasico
};
enum class TFiscDispositivo {
  cdaFormSeguranca, cdaFSDA, cdaNFe, cdaFormContinuo, cdaBlocos, cdaJogosSoltos
};
// assNenhum takes 0, so the real classes start at 1 and end with assOutros at 6.
enum class TFiscTpAssinante {
  assNenhum, assComercialIndustrial, assPodrPublico, assResidencial, assPublico, assSemiPublico,
  assOutros
};
// H005 writes one more than the ordinal in two digits, "01" for miFinalPeriodo to "06" for
// miControleMercadoriaSujeitaST.
enum class TFiscMotInv {
  miFinalPeriodo, miMudancaTributacao, miBaixaCadastral, miRegimePagamento, miDeterminacaoFiscos,
  miControleMercadoriaSujeitaST
};
enum class TFiscMovimentoDIFAL {
  mDifalSemOperacaoICMS, mDifalComOperacaoICMS
};
// tidOutros is ordinal 3 with code "9"; the three before it are written as their ordinals.
enum class TFiscIndicadorDeducao {
  tidCompensacaoISS, tidBeneficioFiscal, tidDecisaoAdministrativa, tidOutros
};
enum class TFiscIndicadorProcesso {
  tipSefin, tipJusticaFederal, tipJusticaEstadual, tipOutros
};
enum class TFiscIndicadorObrigacao {
  tioISSProprio, tioISSSubstituto, tioISSUniprofissionais
};
// Ordinal 0 is the undefined purpose, which leaves the field empty; the others have codes 1 to 3.
enum class TFiscFinalidadeEmissaoDocumentoEletronico {
  fedcNaoDefinida, fedcNormal, fedcSubstituicao, fedcNormalComAjuste
};
enum class TFiscIndicadorDestinatarioAcessante {
  iedaContribuinteICMS, iedaContribuinteIsentoInscricaoCadastroICMS, iedaNaoContribuinte
};
enum class TFiscFinEmissaoFaturaEletronica {
  ffcNaoDefinida, ffcNormal, ffcSubstituicao, ffcAjuste
};
enum class TFiscTipoFaturamentoDocumentoEletronico {
  tfdeFaturamentoNormal, tfdeFaturamentoCentralizado, tfdeCofaturamento
};
enum class TFiscIndicadorFormaPagto {
  fpgPrePago, fpgPosPago
};
// The members are numbered from 0 and the codes from "01", so a cast to an integer is not the
// code.
enum class TFiscNaturezaConta {
  ncgAtivo, ncgPassivo, ncgLiquido, ncgResultado, ncgCompensacao, ncgOutras
};
enum class TFiscIndCTA {
  indCTASintetica, indCTAnalitica
};
// A zero value is code "01", an ordinary taxed operation. A field meant to stay empty has to be
// set to stpisNenhum explicitly.
enum class TFiscCstPis {
  stpisValorAliquotaNormal, stpisValorAliquotaDiferenciada, stpisQtdeAliquotaUnidade,
  stpisMonofaticaAliquotaZero, stpisValorAliquotaPorST, stpisAliquotaZero, stpisIsentaContribuicao,
  stpisSemIncidenciaContribuicao, stpisSuspensaoContribuicao, stpisOutrasOperacoesSaida,
  stpisOperCredExcRecTribMercInt, stpisOperCredExcRecNaoTribMercInt, stpisOperCredExcRecExportacao,
  stpisOperCredRecTribNaoTribMercInt, stpisOperCredRecTribMercIntEExportacao,
  stpisOperCredRecNaoTribMercIntEExportacao, stpisOperCredRecTribENaoTribMercIntEExportacao,
  stpisCredPresAquiExcRecTribMercInt, stpisCredPresAquiExcRecNaoTribMercInt,
  stpisCredPresAquiExcExcRecExportacao, stpisCredPresAquiRecTribNaoTribMercInt,
  stpisCredPresAquiRecTribMercIntEExportacao, stpisCredPresAquiRecNaoTribMercIntEExportacao,
  stpisCredPresAquiRecTribENaoTribMercIntEExportacao, stpisOutrasOperacoes_CredPresumido,
  stpisOperAquiSemDirCredito, stpisOperAquiComIsensao, stpisOperAquiComSuspensao,
  stpisOperAquiAliquotaZero, stpisOperAqui_SemIncidenciaContribuicao, stpisOperAquiPorST,
  stpisOutrasOperacoesEntrada, stpisOutrasOperacoes, stpisNenhum
};
// Must keep the same order and length as TFiscCstPis, because both read one table; a member added
// to one alone shifts the codes of the other.
enum class TFiscCstCofins {
  stcofinsValorAliquotaNormal, stcofinsValorAliquotaDiferenciada, stcofinsQtdeAliquotaUnidade,
  stcofinsMonofaticaAliquotaZero, stcofinsValorAliquotaPorST, stcofinsAliquotaZero,
  stcofinsIsentaContribuicao, stcofinsSemIncidenciaContribuicao, stcofinsSuspensaoContribuicao,
  stcofinsOutrasOperacoesSaida, stcofinsOperCredExcRecTribMercInt,
  stcofinsOperCredExcRecNaoTribMercInt, stcofinsOperCredExcRecExportacao,
  stcofinsOperCredRecTribNaoTribMercInt, stcofinsOperCredRecTribMercIntEExportacao,
  stcofinsOperCredRecNaoTribMercIntEExportacao, stcofinsOperCredRecTribENaoTribMercIntEExportacao,
  stcofinsCredPresAquiExcRecTribMercInt, stcofinsCredPresAquiExcRecNaoTribMercInt,
  stcofinsCredPresAquiExcExcRecExportacao, stcofinsCredPresAquiRecTribNaoTribMercInt,
  stcofinsCredPresAquiRecTribMercIntEExportacao, stcofinsCredPresAquiRecNaoTribMercIntEExportacao,
  stcofinsCredPresAquiRecTribENaoTribMercIntEExportacao, stcofinsOutrasOperacoes_CredPresumido,
  stcofinsOperAquiSemDirCredito, stcofinsOperAquiComIsensao, stcofinsOperAquiComSuspensao,
  stcofinsOperAquiAliquotaZero, stcofinsOperAqui_SemIncidenciaContribuicao, stcofinsOperAquiPorST,
  stcofinsOutrasOperacoesEntrada, stcofinsOutrasOperacoes, stcofinsNenhum
};
// Entries come first and exits after them, each group closed by its "other" member. stipiVazio is
// the value for an empty field, not zero, which is code "00".
enum class TFiscCstIpi {
  stipiEntradaRecuperacaoCredito, stipiEntradaTributradaZero, stipiEntradaIsenta,
  stipiEntradaNaoTributada, stipiEntradaImune, stipiEntradaComSuspensao, stipiOutrasEntradas,
  stipiSaidaTributada, stipiSaidaTributadaZero, stipiSaidaIsenta, stipiSaidaNaoTributada,
  stipiSaidaImune, stipiSaidaComSuspensao, stipiOutrasSaidas, stipiVazio
};

// COD_MOT_RES of C176: the stored values 0 (none), 1 to 6 and 9.
enum class TFiscMotivoRessarcimento {
  // The numbers are explicit because the codes have a gap: mrCodigo9 would otherwise become 7.
  mrNenhum = 0, mrCodigo1 = 1, mrCodigo2 = 2, mrCodigo3 = 3, mrCodigo4 = 4, mrCodigo5 = 5,
  mrCodigo6 = 6, mrCodigo9 = 9
};

// Three digits with leading zeros; VersaoLeiautePeloCodigo accepts just this form.
std::string CodigoVersaoLeiaute(TFiscVersaoLeiauteSPEDFiscal value);
std::string CodigoIndPerfil(TFiscIndPerfil value);
std::string CodigoIndOper(TFiscIndOper value);
std::string CodigoIndEmit(TFiscIndEmit value);
std::string CodigoCodSit(TFiscCodSit value);
// The member of a COD_VER ("018"); none for a version this writer does not know.
std::optional<TFiscVersaoLeiauteSPEDFiscal> VersaoLeiautePeloCodigo(const std::string& codigo);
// Empty for gtNenhum, otherwise two digits.
std::string CodigoGrupoTensao(TFiscGrupoTensao value);
std::string CodigoMovimentoBens(TFiscMovimentoBens value);
std::string CodigoMotivoRessarcimento(TFiscMotivoRessarcimento value);
// COD_DISP of 1700: the ordinal in two digits.
std::string CodigoDispositivo(TFiscDispositivo value);
// IND_PROC of the settlement records (E112, E116, E250, E316): "0" to "3",
// "9" for opOutros and empty for opNenhum.
std::string CodigoOrigemProcesso(TFiscOrigemProcesso value);
std::string CodigoIndicadorDeducao(TFiscIndicadorDeducao value);
std::string CodigoIndicadorProcesso(TFiscIndicadorProcesso value);
std::string CodigoIndicadorObrigacao(TFiscIndicadorObrigacao value);
// Returns a number, so tlNenhum gives 0 and not an empty text; a caller that wants a blank field
// has to test for it.
int CodigoTpLigacao(TFiscTpLigacao value);
// These three raise EFiscSPEDFiscalException for a value outside their members.
std::string CodigoFinalidadeEmissao(TFiscFinalidadeEmissaoDocumentoEletronico value);
// Unlike the two text routines beside it, this one has no undefined member and no empty result.
int CodigoIndicadorDestinatario(TFiscIndicadorDestinatarioAcessante value);
std::string CodigoFinEmissaoFatura(TFiscFinEmissaoFaturaEletronica value);
std::string CodigoIndicadorFormaPagto(TFiscIndicadorFormaPagto value);
std::string CodigoTipoFaturamento(TFiscTipoFaturamentoDocumentoEletronico value);
std::string CodigoTipoOperacaoST(TFiscIndTipoOperacaoST value);
std::string CodigoNaturezaConta(TFiscNaturezaConta value);
std::string CodigoIndCTA(TFiscIndCTA value);
std::string CodigoCstPis(TFiscCstPis value);
std::string CodigoCstCofins(TFiscCstCofins value);
std::string CodigoCstIpi(TFiscCstIpi value);
// TIPO_ITEM of 0200: "00" to "10", and "99" for tiOutras.
std::string CodigoTipoItem(TFiscTipoItem value);

}  // namespace taxfiles::efd
