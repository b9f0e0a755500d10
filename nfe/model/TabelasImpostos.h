/*
 * Declares the code tables of the item taxes and of the import, process and total indicators as
 * scoped enums, each followed by an NFE_CONVERSORES line that ties it to a converter name. No
 * enumerator is given a number, so its value is its position in the list and not the fiscal code
 * in its name. Code that stores, casts or compares these values therefore depends on the order of
 * the list. A table's "no value" member, where it has one, is not at the same position everywhere:
 * csosnVazio is 0 but oeVazio is 10.
 */
#pragma once
// Code tables of the item taxes, the import and process references and the total indicators.

#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/EnumTabela.h"

namespace nfe {

// Positions 0 to 9 run from oeNacional to oeReservadoParaUsoFuturo and oeVazio is 10, so a
// value-initialised origin reads as oeNacional, not as empty.
enum class TdfOrigemMercadoria : std::uint8_t {
  oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
  oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
  oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
  oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
  oeReservadoParaUsoFuturo, oeVazio
};
NFE_CONVERSORES(OrigemMercadoria, TdfOrigemMercadoria)

enum class TdfCSTIcms : std::uint8_t {
  // The order does not follow the code numbers: cst20 has value 2 and cst02 has value 21, so "<"
  // and casts say nothing about the codes. cstVazio is 17, hence a zeroed field means cst00.
  cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81,
  cst90, cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60, cst02,
  cst15, cst53, cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74
};
NFE_CONVERSORES(CSTIcms, TdfCSTIcms)

enum class TdfCSOSNIcms : std::uint8_t {
  // The empty member comes first here, so a value-initialised field means no CSOSN, unlike
  // TdfCSTIcms.
  csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400,
  csosn500, csosn900
};
NFE_CONVERSORES(CSOSNIcms, TdfCSOSNIcms)

enum class TdfDeterminacaoBaseIcms : std::uint8_t {
  dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum
};
NFE_CONVERSORES(DeterminacaoBaseIcms, TdfDeterminacaoBaseIcms)

enum class TdfDeterminacaoBaseIcmsST : std::uint8_t {
  // The positions differ from TdfDeterminacaoBaseIcms: the added-value margin is 4 here and 0
  // there, so a cast between the two enums changes the meaning.
  dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra,
  dbisMargemValorAgregado, dbisPauta, dbisValordaOperacao
};
NFE_CONVERSORES(DeterminacaoBaseIcmsST, TdfDeterminacaoBaseIcmsST)

enum class TdfMotivoDesoneracaoICMS : std::uint8_t {
  // There is no empty member; a zeroed field reads as mdiTaxi, so the absence of a reason has to
  // be told in some other way.
  mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
  mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros,
  mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016,
  mdiSolicitadoFisco
};
NFE_CONVERSORES(MotivoDesoneracaoICMS, TdfMotivoDesoneracaoICMS)

enum class TdfIndicadorTotal : std::uint8_t {
  itSomaTotalNFe, itNaoSomaTotalNFe
};
NFE_CONVERSORES(IndicadorTotal, TdfIndicadorTotal)

enum class TIndSomaPISST : std::uint8_t {
  // Zero is "none", which keeps an unset indicator apart from an explicit "does not compose" (1).
  // TIndSomaCOFINSST keeps the same order.
  ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe
};
NFE_CONVERSORES(IndSomaPISST, TIndSomaPISST)

enum class TIndSomaCOFINSST : std::uint8_t {
  iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe
};
NFE_CONVERSORES(IndSomaCOFINSST, TIndSomaCOFINSST)

enum class TdfCstIpi : std::uint8_t {
  // The first four members break the numeric order: ipi99 is 3 and ipi01 is 4, so a range test on
  // the enum would pick the wrong codes.
  ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
NFE_CONVERSORES(CstIpi, TdfCstIpi)

enum class TdfCstPis : std::uint8_t {
  pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52,
  pis53, pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70,
  pis71, pis72, pis73, pis74, pis75, pis98, pis99
};
NFE_CONVERSORES(CstPis, TdfCstPis)

enum class TdfCstCofins : std::uint8_t {
  // Same codes in the same order as TdfCstPis, so equal positions stand for equal codes, as pis49
  // and cof49, both 9.
  cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52,
  cof53, cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70,
  cof71, cof72, cof73, cof74, cof75, cof98, cof99
};
NFE_CONVERSORES(CstCofins, TdfCstCofins)

enum class TdfISSQNcSitTrib : std::uint8_t {
  ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
  ISSQNcSitTribISENTA
};
NFE_CONVERSORES(ISSQNcSitTrib, TdfISSQNcSitTrib)

enum class TdfRegTribISSQN : std::uint8_t {
  // RTISSNenhum is last, with value 6; a zeroed field reads as RTISSMicroempresaMunicipal.
  RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
  RTISSMEI, RTISSMEEPP, RTISSNenhum
};
NFE_CONVERSORES(RegTribISSQN, TdfRegTribISSQN)

enum class TdfindISS : std::uint8_t {
  iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial,
  iiExigSuspProcessoAdm
};
NFE_CONVERSORES(IndISS, TdfindISS)

enum class TdfindIncentivo : std::uint8_t {
  // Yes is 0 and no is 1, so a bool cast to this type comes out inverted.
  iiSim, iiNao
};
NFE_CONVERSORES(IndIncentivo, TdfindIncentivo)

enum class TmotRedAdRem : std::uint8_t {
  motTranspColetivo, motOutros
};
NFE_CONVERSORES(MotRedAdRem, TmotRedAdRem)

enum class TdfIndicadorProcesso : std::uint8_t {
  ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipCONFAZ, ipOutros
};
NFE_CONVERSORES(IndicadorProcesso, TdfIndicadorProcesso)
NFE_DESCRICAO(IndicadorProcesso, TdfIndicadorProcesso)

enum class TtpAto : std::uint8_t {
  taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF,
  taConvenioICMS
};
NFE_CONVERSORES(TpAto, TtpAto)

enum class TindImport : std::uint8_t {
  iiNacional, iiImportado
};
NFE_CONVERSORES(IndImport, TindImport)

enum class TIndicadorEx : std::uint8_t {
  // Three states, with yes at 1 and no at 2, so "not given" stays distinct from "no".
  tieNenhum, tieSim, tieNao
};
NFE_CONVERSORES(IndicadorEx, TIndicadorEx)

enum class TdfTipoViaTransp : std::uint8_t {
  tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto,
  tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque
};
NFE_CONVERSORES(TipoViaTransp, TdfTipoViaTransp)

enum class TdfTipoIntermedio : std::uint8_t {
  tiContaPropria, tiContaOrdem, tiEncomenda
};
NFE_CONVERSORES(TipoIntermedio, TdfTipoIntermedio)

// Suffix of the layout identifier of the member's ICMS group ("N" + suffix).
std::string_view CSTIcmsToIdGrupo(TdfCSTIcms CST);
// The CSOSN that names the member's ICMSSN group, and that group's identifier suffix.
std::string_view CSOSNIcmsToGrupo(TdfCSOSNIcms CSOSN);
std::string_view CSOSNIcmsToIdGrupo(TdfCSOSNIcms CSOSN);

}  // namespace nfe
