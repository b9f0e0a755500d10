/*
 * Declares the scoped enumerations for the note's head, parties and program options, with the
 * conversions between them and their codes. Enumerations that have codes are followed by macros
 * from EnumTabela.h, and their rows are in VocabularioNFe.cpp; a new member needs a row there. The
 * state and version functions at the end handle conversions to and from plain numbers. Since the
 * enumerations are scoped, members with like prefixes, such as taProducao and taPermite, do not
 * clash.
 */
#pragma once
// Vocabulary of the document head and parties: code tables, state codes and layout versions.

#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/EnumTabela.h"

namespace nfe {

enum class TdfIndicadorPagamento : std::uint8_t {
  // ipNenhum comes last, so a field initialised with {} starts as ipVista; a field that must start
  // unset has to name ipNenhum.
  ipVista, ipPrazo, ipOutras, ipNenhum
};
NFE_CONVERSORES(IndicadorPagamento, TdfIndicadorPagamento)

enum class TdfTipoImpressao : std::uint8_t {
  tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica
};
NFE_CONVERSORES(TipoImpressao, TdfTipoImpressao)

enum class TdfTipoEmissao : std::uint8_t {
  teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
NFE_CONVERSORES(TipoEmissao, TdfTipoEmissao)

enum class TdfTipoAmbiente : std::uint8_t {
  taProducao, taHomologacao
};
NFE_CONVERSORES(TipoAmbiente, TdfTipoAmbiente)

enum class TdfProcessoEmissao : std::uint8_t {
  peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
NFE_CONVERSORES(ProcessoEmissao, TdfProcessoEmissao)

enum class TdfCRT : std::uint8_t {
  // The table has two rows for crtRegimeNormal, the second flagged kLeitura.
  crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal
};
NFE_CONVERSORES(CRT, TdfCRT)

enum class TdfECFModRef : std::uint8_t {
  // ECFModRefVazio is first, so {} means no model.
  ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D
};
NFE_CONVERSORES(ECFModRef, TdfECFModRef)

enum class TdfDestinoOperacao : std::uint8_t {
  doInterna, doInterestadual, doExterior
};
NFE_CONVERSORES(DestinoOperacao, TdfDestinoOperacao)

enum class TdfConsumidorFinal : std::uint8_t {
  cfNao, cfConsumidorFinal
};
NFE_CONVERSORES(ConsumidorFinal, TdfConsumidorFinal)

enum class TdfPresencaComprador : std::uint8_t {
  pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
  // The position of pcOutros is 6 while its code is "9", so a cast cannot replace the table.
  pcPresencialForaEstabelecimento, pcOutros
};
NFE_CONVERSORES(PresencaComprador, TdfPresencaComprador)

enum class TdfindIEDest : std::uint8_t {
  inContribuinte, inIsento, inNaoContribuinte
};
NFE_CONVERSORES(IndIEDest, TdfindIEDest)

enum class TdfTipoNFe : std::uint8_t {
  tnEntrada, tnSaida
};
NFE_CONVERSORES(TipoNFe, TdfTipoNFe)

enum class TdfFinalidadeNFe : std::uint8_t {
  fnNormal, fnComplementar, fnAjuste, fnDevolucao
};
NFE_CONVERSORES(FinalidadeNFe, TdfFinalidadeNFe)

enum class TdfVersaoQrCode : std::uint8_t {
  // The order matters: VersaoQrCodeToDbl casts the position to the version number, so a member
  // inserted between these would shift the results.
  veqr000, veqr100, veqr200
};
NFE_TABELA(TdfVersaoQrCode)
NFE_CONVERSOR_ESCRITA(VersaoQrCode, TdfVersaoQrCode)

enum class TdfModeloDF : std::uint8_t {
  moNFe, moNFCe
};
NFE_CONVERSORES(ModeloDF, TdfModeloDF)

enum class TdfVersaoDF : std::uint8_t {
  // A new layout needs a table row, a case in VersaoDFToDbl and a threshold in DblToVersaoDF.
  ve200, ve300, ve310, ve400
};
NFE_TABELA(TdfVersaoDF)
NFE_CONVERSOR_ESCRITA(VersaoDF, TdfVersaoDF)

enum class TAutorizacao : std::uint8_t {
  taNaoPermite, taPermite
};
NFE_CONVERSORES(Autorizacao, TAutorizacao)

enum class TindIntermed : std::uint8_t {
  // iiSemOperacao is first, so {} means that nothing was stated; "0" belongs to the second member.
  iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador
};
NFE_CONVERSORES(IndIntermed, TindIntermed)

// Enumerations without codes: options of the printouts, the component and the writers.
enum class TdfTagAssinatura : std::uint8_t { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum class TdfPercentualTributos : std::uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };
enum class TPosRecibo : std::uint8_t { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout : std::uint8_t { prlPadrao, prlBarra };
enum class TdfImprimeDescAcrescItem : std::uint8_t { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor : std::uint8_t { iuComercial, iuTributavel, iuComercialETributavel };
enum class TForcarGeracaoTag : std::uint8_t { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
// The yes value is at position 0, unlike cfNao or taNaoPermite, so a field initialised with {}
// starts as yes.
enum class TdfindISSRet : std::uint8_t { iirSim, iirNao };
enum class TDetFormato : std::uint8_t { tdetInteger, tdetMascara };
enum class TdfInformacoesDePagamento : std::uint8_t { eipNunca, eipAdicionais, eipQuadro };
// States of the component, from idle through the web service operations; stIdle is first and so is
// the {} value.
enum class TStatusFiscNFe : std::uint8_t {
  stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta, stNFeCancelamento,
  stNFeInutilizacao, stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe, stNFeEvento, stConsNFeDest,
  stDownloadNFe, stAdmCSCNFCe, stDistDFeInt, stEnvioWebService
};

// State letters (upper case) and IBGE codes: -1 and the empty text when unknown.
int SiglaUFToCodigo(std::string_view sigla);
std::string CodigoUFToSigla(int codigo);

// "NFCe" for moNFCe, "NFe" otherwise: the prefix of file names and endpoint sections.
std::string ModeloDFToPrefixo(TdfModeloDF modelo);

double VersaoDFToDbl(TdfVersaoDF versao);  // 0 for a value outside the members
// Accepts numbers between versions and takes the nearest layout at or below them; anything under
// 3.00 becomes ve200.
TdfVersaoDF DblToVersaoDF(bool& ok, double versao);
double VersaoQrCodeToDbl(TdfVersaoQrCode versao);

}  // namespace nfe
