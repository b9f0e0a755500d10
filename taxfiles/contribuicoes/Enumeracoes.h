/*
 * Defines the value sets that fields of the contribution records draw on, and declares the
 * conversions from a member to its text. The ordinal links the two halves: the routines in
 * Enumeracoes.cpp format it or index a table with it, so inserting or moving a member calls for
 * the matching change there. Several sets end with a member for an empty field, but
 * TFiscNatBcCred, TFiscCstIcms and TFiscIndCodIncidencia begin with it, which decides what a
 * zeroed value means. Some routines raise for a value outside the set, the ones marked so below.
 */
#pragma once
// Enumerations of the EFD-Contribuições records and the routines that turn a
// member into the code the layout prescribes. Members are in the layout's
// order. They are not the EFD ICMS/IPI enumerations of the same names: the
// two files code several of them differently.

#include <string>

namespace taxfiles::contribuicoes {

// Zero means with data, so a block without movement has to be marked explicitly;
// TFiscSPEDPisCofins does so for the opening records when it is built and again after clearing.
enum class TFiscIndMov { imComDados, imSemDados };
// There is no member for an unset version: a zeroed value is vlVersao100 and gives "001".
enum class TFiscCodVer {
  vlVersao100, vlVersao101, vlVersao200, vlVersao201, vlVersao202, vlVersao310, vlVersao320
};
enum class TFiscTipoEscrit { tpEscrOriginal, tpEscrRetificadora };
// indNenhum must stay last, since CodigoIndSitEsp treats it and whatever follows it as empty; a
// member added after it would never be written.
enum class TFiscIndSitEsp {
  indSitAbertura, indSitCisao, indSitFusao, indSitIncorporacao, indSitEncerramento, indNenhum
};
// indNatPJNenhum must stay last for the same reason. TBloco_M::Cooperativa compares with
// indNatPJSocCooperativa alone, so indNatPJSocCooperativaSCP does not count as a cooperative
// there.
enum class TFiscIndNatPJ {
  indNatPJSocEmpresariaGeral, indNatPJSocCooperativa, indNatPJEntExclusivaFolhaSal,
  indNatPJSocEmpresariaGeralSCP, indNatPJSocCooperativaSCP, indNatPJSocContaParticante, indNatPJNenhum
};
// indAtivoOutros is coded "9" by name, so a new activity can go just before it and take the next
// number, "5", without disturbing the others.
enum class TFiscIndAtiv {
  indAtivIndustrial, indAtivPrestadorServico, indAtivComercio, indAtivoFincanceira, indAtivoImobiliaria,
  indAtivoOutros
};
// Besides filling 0110, this decides the credit on incurred cost in block F:
// TBloco_F::CreditoSobreCusto refuses it only for codEscrOpIncCumulativo, so codEscrOpIncAmbos
// allows it.
enum class TFiscCodIncTrib { codEscrOpIncNaoCumulativo, codEscrOpIncCumulativo, codEscrOpIncAmbos };
enum class TFiscIndAproCred { indMetodoApropriacaoDireta, indMetodoDeRateioProporcional };
enum class TFiscCodTipoCont { codIndTipoConExclAliqBasica, codIndTipoAliqEspecificas };
// The third member is coded "9", not "3", which is why its routine uses a table while the other
// 0110 codes just add one.
enum class TFiscIndRegCum {
  codRegimeCaixa, codRegimeCompetEscritConsolidada, codRegimeCompetEscritDetalhada
};
enum class TFiscTipoItem {
  tiMercadoriaRevenda, tiMateriaPrima, tiEmbalagem, tiProdutoProcesso, tiProdutoAcabado, tiSubproduto,
  tiProdutoIntermediario, tiMaterialConsumo, tiAtivoImobilizado, tiServicos, tiOutrosInsumos, tiOutras
};
enum class TFiscIndOper { itoContratado, itoPrestado };
enum class TFiscIndEmit { iedfProprio, iedfTerceiro };
// tpSemPagamento and tpNenhum differ: the first writes "9", the second leaves the field empty.
enum class TFiscIndPgto { tpVista, tpPrazo, tpSemPagamento, tpNenhum };
// bccVazio comes first, so each other member's ordinal is its code; moving it to the end would
// lower every code by one.
enum class TFiscNatBcCred {
  bccVazio, bccAqBensRevenda, bccAqBensUtiComoInsumo, bccAqServUtiComoInsumo, bccEnergiaEletricaTermica,
  bccAluguelPredios, bccAluguelMaqEquipamentos, bccArmazenagemMercadoria, bccConArrendamentoMercantil,
  bccMaqCredDepreciacao, bccMaqCredAquisicao, bccAmortizacaoDepreciacaoImoveis, bccDevolucaoSujeita,
  bccOutrasOpeComDirCredito, bccAtTransporteSubcontratacao, bccAtImobCustoIncorrido, bccAtImobCustoOrcado,
  bccAtPresServ, bccEstoqueAberturaBens
};
enum class TFiscIndOrigCred { opcMercadoInterno, opcImportacao, opcVazio };
// The codes skip "02": iocInstalacoes, the second member, is "03".
enum class TFiscIdentBemImob {
  iocEdificacoesBenfeitorias, iocInstalacoes, iocMaquinas, iocEquipamentos, iocVeiculos, iocOutros
};
enum class TFiscIndUtilBemImob {
  ubiProducaoBensDestinadosVenda, ubiPrestacaoServicos, ubiLocacaoTerceiros, ubiOutros
};
enum class TFiscIndNrParc { inrIntegral, inr12Meses, inr24Meses, inr48Meses, inr6Meses, inrOutra };
enum class TFiscIndTipoOper { tpEntradaAquisicao, tpSaidaPrestacao };
enum class TFiscEmitente { edEmissaoPropria, edTerceiros };
// One set with two numberings, chosen by the caller: CodigoIndFrt for the current layout and
// CodigoIndFrtAntigo for older D100 records. The two tfProprio members have a code only in the
// first.
enum class TFiscIndFrt {
  tfPorContaEmitente, tfPorContaDestinatario, tfPorContaTerceiros, tfProprioPorContaEmitente,
  tfProprioPorContaDestinatario, tfSemCobrancaFrete, tfNenhum
};
// The codes are "1", "3" and "9", so the ordinal must not be written directly; opNenhum leaves the
// field empty.
enum class TFiscOrigemProcesso { opJusticaFederal, opSecexRFB, opOutros, opNenhum };
enum class TFiscDoctoImporta { diImportacao, diSimplificadaImport };
enum class TFiscIndMovFisica { mfSim, mfNao };
enum class TFiscApuracaoIPI { iaMensal, iaDecendial, iaVazio };
// The ordinal is the code, "00" for sdfRegular up to "08" for sdfEspecial. CodigoSituacaoD200 and
// CodigoSituacaoD500 also index nine-entry tables by it, so a change of order affects three
// routines.
enum class TFiscCodSit {
  sdfRegular, sdfExtRegular, sdfCancelado, sdfExtCancelado, sdfDenegado, sdfInutilizado, sdfComplementar,
  sdfExtComplementar, sdfEspecial
};
// A shorter set with its own codes: csfCancelado has ordinal 1 here but gives "02", the code that
// sdfCancelado has in TFiscCodSit.
enum class TFiscCodSitF { csffRegular, csfCancelado, csfOutros };
enum class TFiscNaturezaFrtContratado {
  nfcVendaOnusEstVendedor, nfcVendaOnusAdquirente, nfcCompraGeraCred, nfcCompraNaoGeraCred,
  nfcTransfAcabadosPJ, nfcTransfNaoAcabadosPJ, nfcOutras
};
enum class TFiscNaturezaConta { ncgAtivo, ncgPassivo, ncgLiquido, ncgResultado, ncgCompensacao, ncgOutras };

// The ICMS situation: origin digit first. Origins 0 to 2 by name, 3 to 8 by
// code, then the Simples Nacional codes and the single-phase fuel codes.
enum class TFiscCstIcms {
  // Holds ordinal 0 and gives an empty text. CodigoCstIcms subtracts one to skip it, so it must
  // stay first and alone before the origins.
  sticmsNenhum,
  sticmsTributadaIntegralmente, sticmsTributadaComCobracaPorST, sticmsComReducao,
  sticmsIsentaComCobracaPorST, sticmsIsenta, sticmsNaoTributada, sticmsSuspensao, sticmsDiferimento,
  sticmsCobradoAnteriormentePorST, sticmsComReducaoPorST, sticmsOutros,
  sticmsEstrangeiraImportacaoDiretaTributadaIntegralmente,
  sticmsEstrangeiraImportacaoDiretaTributadaComCobracaPorST, sticmsEstrangeiraImportacaoDiretaComReducao,
  sticmsEstrangeiraImportacaoDiretaIsentaComCobracaPorST, sticmsEstrangeiraImportacaoDiretaIsenta,
  sticmsEstrangeiraImportacaoDiretaNaoTributada, sticmsEstrangeiraImportacaoDiretaSuspensao,
  sticmsEstrangeiraImportacaoDiretaDiferimento, sticmsEstrangeiraImportacaoDiretaCobradoAnteriormentePorST,
  sticmsEstrangeiraImportacaoDiretaComReducaoPorST, sticmsEstrangeiraImportacaoDiretaOutros,
  sticmsEstrangeiraAdqMercIntTributadaIntegralmente, sticmsEstrangeiraAdqMercIntTributadaComCobracaPorST,
  sticmsEstrangeiraAdqMercIntComReducao, sticmsEstrangeiraAdqMercIntIsentaComCobracaPorST,
  sticmsEstrangeiraAdqMercIntIsenta, sticmsEstrangeiraAdqMercIntNaoTributada,
  sticmsEstrangeiraAdqMercIntSuspensao, sticmsEstrangeiraAdqMercIntDiferimento,
  sticmsEstrangeiraAdqMercIntCobradoAnteriormentePorST, sticmsEstrangeiraAdqMercIntComReducaoPorST,
  sticmsEstrangeiraAdqMercIntOutros,
  // From here the name carries the code. Each origin must keep exactly eleven members in the same
  // order of situations, because the origin is found by dividing by eleven: csticms300 has ordinal
  // 34, and 33 / 11 gives origin 3 with situation "00".
  csticms300, csticms310, csticms320, csticms330, csticms340, csticms341, csticms350, csticms351,
  csticms360, csticms370, csticms390,
  csticms400, csticms410, csticms420, csticms430, csticms440, csticms441, csticms450, csticms451,
  csticms460, csticms470, csticms490,
  csticms500, csticms510, csticms520, csticms530, csticms540, csticms541, csticms550, csticms551,
  csticms560, csticms570, csticms590,
  csticms600, csticms610, csticms620, csticms630, csticms640, csticms641, csticms650, csticms651,
  csticms660, csticms670, csticms690,
  csticms700, csticms710, csticms720, csticms730, csticms740, csticms741, csticms750, csticms751,
  csticms760, csticms770, csticms790,
  csticms800, csticms810, csticms820, csticms830, csticms840, csticms841, csticms850, csticms851,
  csticms860, csticms870, csticms890,
  // These follow the 99 origin members. sticmsSimplesNacionalImune, NaoTributada and
  // CobradoAnteriormentePorST give "300", "400" and "500", the same texts as csticms300,
  // csticms400 and csticms500, so the text alone does not identify the member.
  sticmsSimplesNacionalTributadaComPermissaoCredito, sticmsSimplesNacionalTributadaSemPermissaoCredito,
  sticmsSimplesNacionalIsencaoPorFaixaReceitaBruta, sticmsSimplesNacionalTributadaComPermissaoCreditoComST,
  sticmsSimplesNacionalTributadaSemPermissaoCreditoComST, sticmsSimplesNacionalIsencaoPorFaixaReceitaBrutaComST,
  sticmsSimplesNacionalImune, sticmsSimplesNacionalNaoTributada, sticmsSimplesNacionalCobradoAnteriormentePorST,
  sticmsSimplesNacionalOutros,
  // Ordinals 110 to 113, giving "002", "015", "053" and "061". The leading zero is part of the
  // literal and not an origin worked out by division.
  sticmsTributacaoMonofasicaPropriaCombustives, sticmsTributacaoMonofasicaPropriacomRetencaoCombustiveis,
  sticmsTributacaoMonofasicaRecolhimentoDiferidoCombustiveis,
  sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente
};
// Seven inbound members, then seven outbound ones, then stipiVazio. The same treatment has a
// separate member for each direction: exempt is "02" inbound and "52" outbound.
enum class TFiscCstIpi {
  stipiEntradaRecuperacaoCredito, stipiEntradaTributradaZero, stipiEntradaIsenta, stipiEntradaNaoTributada,
  stipiEntradaImune, stipiEntradaComSuspensao, stipiOutrasEntradas, stipiSaidaTributada,
  stipiSaidaTributadaZero, stipiSaidaIsenta, stipiSaidaNaoTributada, stipiSaidaImune,
  stipiSaidaComSuspensao, stipiOutrasSaidas, stipiVazio
};
// Shares its code table with TFiscCstCofins, so a change of members here must be made in both
// enumerations and in that table.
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
  stpisOperAquiSemDirCredito, stpisOperAquiComIsensao, stpisOperAquiComSuspensao, stpisOperAquiAliquotaZero,
  stpisOperAqui_SemIncidenciaContribuicao, stpisOperAquiPorST, stpisOutrasOperacoesEntrada,
  stpisOutrasOperacoes, stpisNenhum
};
enum class TFiscCstCofins {
  stcofinsValorAliquotaNormal, stcofinsValorAliquotaDiferenciada, stcofinsQtdeAliquotaUnidade,
  stcofinsMonofaticaAliquotaZero, stcofinsValorAliquotaPorST, stcofinsAliquotaZero, stcofinsIsentaContribuicao,
  stcofinsSemIncidenciaContribuicao, stcofinsSuspensaoContribuicao, stcofinsOutrasOperacoesSaida,
  stcofinsOperCredExcRecTribMercInt, stcofinsOperCredExcRecNaoTribMercInt, stcofinsOperCredExcRecExportacao,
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
// A reduced set with ordinals of its own, not to be cast to or from TFiscCstPis: ordinal 1 is "06"
// here and "02" there.
enum class TFiscCstPisCofins {
  stpiscofinsOperTribuComAliqBasica, stpiscofinsOperTribuAliqZero, stpiscofinsOperIsentaContribuicao,
  stpiscofinsOperSemIncidenciaContribuicao, stpiscofinsOperComSuspensaoContribuicao,
  stpiscofinsOutrasOperacoesSaida, stpiscofinsOutrasDespesas, stpiscofinsNenhum
};
enum class TFiscLocalExecServico { lesExecutPais, lesExecutExterior };
// The empty member comes first, so a zeroed value writes nothing and codIndTabI, ordinal 1, gives
// "01".
enum class TFiscIndCodIncidencia {
  codIndiTabNaoTem, codIndTabI, codIndTabII, codIndTabIII, codIndTabIV, codIndTabV, codIndTabVI, codIndTabVII,
  codIndTabVIII, codIndTabIX, codIndTabX, codIndTabXI, codIndiTabXII
};
enum class TFiscIndCTA { indCTASintetica, indCTAnalitica };
enum class TFiscIndEscrituracao { IndEscriConsolidado, IndEscriIndividualizado };
enum class TFiscIndAJ { indAjReducao, indAjAcressimo };
// Nine members but six codes: the last three, with CPRB in their names, convert to an empty text.
// A new coded member must therefore go before them.
enum class TFiscCodAj {
  codAjAcaoJudicial, codAjProAdministrativo, codAjLegTributaria, codAjEspRTI, codAjOutrasSituacaoes,
  codAjEstorno, codAjCPRBAdocaoRegCaixa, codAjCPRBDiferValRecPer, codAjCPRBAdicValDifPerAnt
};
enum class TFiscNatCredDesc { ncdAliqBasica, ncdAliqDiferenciada, ncdAliqUnidProduto, ncdPresAgroindustria };
// The prefixes mark the hundreds: ccRTMI gives 1xx, ccRNTMI 2xx and ccRE 3xx. The groups differ in
// length: ccRTMIAtivImobiliaria, "109", has no counterpart in the other two, and
// ccREPreAgroindustriaPCR, "307", is found only in the last.
enum class TFiscCodCred {
  ccRTMIAliqBasica, ccRTMIAliqDiferenciada, ccRTMIAliqUnidProduto, ccRTMIEstAbertura, ccRTMIAquiEmbalagem,
  ccRTMIPreAgroindustria, ccRTMIImportacao, ccRTMIAtivImobiliaria, ccRTMIOutros, ccRNTMIAliqBasica,
  ccRNTMIAliqDiferenciada, ccRNTMIAliqUnidProduto, ccRNTMIEstAbertura, ccRNTMIAquiEmbalagem,
  ccRNTMIPreAgroindustria, ccRNTMIImportacao, ccRNTMIOutros, ccREAliqBasica, ccREAliqDiferenciada,
  ccREAliqUnidProduto, ccREEstAbertura, ccREAquiEmbalagem, ccREPreAgroindustria, ccREPreAgroindustriaPCR,
  ccREImportacao, ccREOutros
};
enum class TFiscIndTipCoop {
  itcProdAgropecuaria, itcConsumo, itcCredito, itcEletRural, itcTransCargas, itcMedicos, itcOutras
};
enum class TFiscIndCredOri { icoOperProprias, icoEvenFusaoCisao };
// Not the type CodigoIndRec takes: that routine converts TFiscInd_Rec, declared further down with
// six members of its own.
enum class TFiscIndRec {
  irPropServPrestados, irPropCobDebitos, irPropServPrePagAnterior, irPropServPrePagAtual,
  irPropServOutrosComunicacao, irCFaturamento, irServAFaturar, irNaoAcumulativa, irTerceiros, irOutras
};
enum class TFiscIndDescCred { idcTotal, idcParcial };
// No member stands for an empty field, and a value outside the set raises. The codes come in
// groups, so ccApuradaPorST, ordinal 4, is "31" and ccAcumAliqBasica, ordinal 6, is "51".
enum class TFiscCodCont {
  ccNaoAcumAliqBasica, ccNaoAcumAliqDiferenciada, ccNaoAcumAliqUnidProduto, ccNaoAcumAliqBasicaAtivImobiliaria,
  ccApuradaPorST, ccApuradaPorSTManaus, ccAcumAliqBasica, ccAcumAliqDiferenciada, ccAcumAliqUnidProduto,
  ccAcumAliqBasicaAtivImobiliaria, ccApuradaAtivImobiliaria, ccApuradaSCPNaoCumulativa, ccApuradaSCPCumulativa,
  ccPISPasepSalarios
};
// The last member is coded "99", so a new kind of withholding needs an entry before it in both the
// enumeration and the table.
enum class TFiscIndNatRetFonte {
  indRetOrgAutarquiasFundFederais, indRetEntAdmPublicaFederal, indRetPesJuridicasDireitoPri,
  indRecolhimentoSociedadeCoop, indRetFabricanteMaqVeiculos, indOutrasRetencoes
};
enum class TFiscIndOrigemDiversas {
  indCredPreMed, indCredAdmRegCumulativoBeb, indContribSTZFM, indSTNaoOCFatoGeradorPres, indOutrasDeducoes
};
enum class TFiscIndNatDeducao { indNaoAcumulativa, indAcumulativa };
enum class TFiscIndTpOperacaoReceita {
  indRepCustosDespesasEncargos, indRepReceitaAuferida, indRepReceitaNaoAuferida
};
enum class TFiscInd_Rec { crCliente, crAdministradora, crTituloDeCredito, crDocumentoFiscal, crItemVendido, crOutros };
// The tens jump between kinds of adjustment: returns are "02", ICMS "21", and the two remaining
// members "41" and "42".
enum class TFiscTabCodAjBaseCalcContrib {
  tcaVendasCanceladas, tcaDevolucoesVendas, tcaICMSaRecolher, tcaOutrVlrsDecJudicial, tcaOutrVlrsSemDecJudicial
};
enum class TFiscIndicadorApropAjuste { iaaRefPisCofins, iaaUnicaPISPasep, iaaRefUnicaCofins };

// Routines shared by several records. Those that raise do so with
// EFiscSPEDPisCofinsException "Valor informado inválido para ser convertido
// em <enumeration>" for a value outside the members.
std::string CodigoVersao(TFiscCodVer value);  // raises
// Gives a code for all nine members, "00" to "08"; records that accept fewer of them have their
// own routines below.
std::string CodigoSituacao(TFiscCodSit value);
std::string CodigoSituacaoF(TFiscCodSitF value);  // raises
// Gives "01" to "18", and an empty text for bccVazio.
std::string CodigoNatBcCred(TFiscNatBcCred value);
std::string CodigoIndTpOperacaoReceita(TFiscIndTpOperacaoReceita value);
std::string CodigoOrigemProcesso(TFiscOrigemProcesso value);
// Gives "0" for a reduction and "1" for an increase.
std::string CodigoIndAJ(TFiscIndAJ value);
std::string CodigoCodCont(TFiscCodCont value);                                  // raises
std::string CodigoIndTipCoop(TFiscIndTipCoop value);                            // raises
std::string CodigoTabCodAjBaseCalcContrib(TFiscTabCodAjBaseCalcContrib value);  // raises
std::string CodigoIndicadorApropAjuste(TFiscIndicadorApropAjuste value);        // raises
// Gives "0" for the domestic market and "1" for imports; opcVazio is empty.
std::string CodigoIndOrigCred(TFiscIndOrigCred value);
std::string CodigoIdentBemImob(TFiscIdentBemImob value);
std::string CodigoIndUtilBemImob(TFiscIndUtilBemImob value);
std::string CodigoIndNrParc(TFiscIndNrParc value);
std::string CodigoCstPis(TFiscCstPis value);
// Takes the reduced set only; fields with the full list of situations go through CodigoCstPis or
// CodigoCstCofins.
std::string CodigoCstPisCofins(TFiscCstPisCofins value);
std::string CodigoCstCofins(TFiscCstCofins value);
// Gives three digits, origin included, or an empty text for sticmsNenhum.
std::string CodigoCstIcms(TFiscCstIcms value);
std::string CodigoCstIpi(TFiscCstIpi value);
std::string CodigoIndTipoOper(TFiscIndTipoOper value);
// Gives "0" to "4", "9" for tfSemCobrancaFrete and an empty text for tfNenhum.
std::string CodigoIndFrt(TFiscIndFrt value);

// Codes that a single record uses (named after the field they fill).
std::string CodigoIndSitEsp(TFiscIndSitEsp value);         // 0000: "0" to "4", indNenhum empty
std::string CodigoIndNatPJ(TFiscIndNatPJ value);           // 0000: "00" to "05", indNatPJNenhum empty
std::string CodigoIndAtiv(TFiscIndAtiv value);             // 0000: "0" to "4", indAtivoOutros "9"
std::string CodigoCodIncTrib(TFiscCodIncTrib value);       // 0110: "1" to "3"
std::string CodigoIndAproCred(TFiscIndAproCred value);     // 0110: "1", "2"
std::string CodigoCodTipoCont(TFiscCodTipoCont value);     // 0110: "1", "2"
std::string CodigoIndRegCum(TFiscIndRegCum value);         // 0110: "1", "2", "9"
std::string CodigoTipoItem(TFiscTipoItem value);           // 0200: "00" to "10", tiOutras "99"
std::string CodigoIndCodIncidencia(TFiscIndCodIncidencia value);  // 0208: "01" to "12"
std::string CodigoNaturezaConta(TFiscNaturezaConta value);  // 0500: "01" to "05", ncgOutras "09"
std::string CodigoIndCTA(TFiscIndCTA value);                // 0500: "S", "A"
std::string CodigoIndPgto(TFiscIndPgto value);              // A100: "0", "1", "9", tpNenhum empty
std::string CodigoApuracaoIPI(TFiscApuracaoIPI value);      // C170: "0", "1", iaVazio empty
std::string CodigoIndEscrituracao(TFiscIndEscrituracao value);  // C010: "1", "2"
// D100 before July 2012: "1", "2", "0" and "9" for the first three members and
// tfSemCobrancaFrete; the others have no code.
std::string CodigoIndFrtAntigo(TFiscIndFrt value);
std::string CodigoSituacaoD200(TFiscCodSit value);  // "00", "01", "06", "07", "08"; others empty
std::string CodigoSituacaoD500(TFiscCodSit value);  // as CodigoSituacao; denied and special empty
// Gives "0" to "5" in member order, and "9" for nfcOutras.
std::string CodigoNaturezaFrete(TFiscNaturezaFrtContratado value);  // D101, D105
std::string CodigoIndNatRetFonte(TFiscIndNatRetFonte value);        // F600
std::string CodigoIndOrigemDiversas(TFiscIndOrigemDiversas value);  // F700
// Gives "01" to "05" in member order, and "99" for crOutros.
std::string CodigoIndRec(TFiscInd_Rec value);                       // F525
std::string CodigoCodCred(TFiscCodCred value);                      // F800
std::string CodigoCodAj(TFiscCodAj value);             // M110, M220, M510, M620; the CPRB codes empty
std::string CodigoNatCredDesc(TFiscNatCredDesc value);  // M300, M700

// A goods or transport document cancelled, denied or voided: it keeps only
// its identification.
bool SituacaoCancelada(TFiscCodSit value);

}  // namespace taxfiles::contribuicoes
