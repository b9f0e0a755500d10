#pragma once
// Vocabulary of events, web services and schemas: event types with their codes
// and literals, the event-code registry per document kind, service names and
// schema names.

#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/EnumTabela.h"

namespace nfe {

enum class TdfTpEvento : std::uint8_t {
  teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia,
  teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC,
  teInclusaoCondutor, teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe,
  teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado,
  teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
  teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
  teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado,
  tePrestDesacordo, teGTV, teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2,
  teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte,
  teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar, teCancCteComplementar,
  teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC, teLiberacaoPrazoCanc, teAutorizadoRedespacho,
  teautorizadoRedespIntermed, teAutorizadoSubcontratacao, teautorizadoServMultimodal, teCancSubst,
  teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega, teInclusaoDFe,
  teAutorizadoSubstituicao, teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao,
  teExcessoBagagem, teEncerramentoFisco, teComprEntregaNFe, teCancComprEntregaNFe,
  teAtorInteressadoNFe, teComprEntregaCTe, teCancComprEntregaCTe, teConfirmaServMDFe,
  teAlteracaoPagtoServMDFe, teCancPrestDesacordo, teInsucessoEntregaCTe, teCancInsucessoEntregaCTe
};
NFE_TABELA(TdfTpEvento)

std::string TpEventoToStr(TdfTpEvento evento);
std::string TpEventoToLiteral(TdfTpEvento evento);  // empty for the members without one
TdfTpEvento StrToTpEventoNFe(bool& ok, std::string_view codigo);

// Reading converter of the event codes of one document kind.
using TStrToTpEventoDFe = TdfTpEvento (*)(bool& ok, std::string_view codigo);
// Registers the converter under the kind's name (upper case); "NFe" is registered from the start.
void RegistrarStrToTpEventoDFe(TStrToTpEventoDFe conversor, std::string_view tipoDFe);
// teNaoMapeado, ok false, for a kind with no converter.
TdfTpEvento StrToTpEventoDoDFe(bool& ok, std::string_view codigo, std::string_view tipoDFe);

enum class TdfTipoAutor : std::uint8_t {
  taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros
};
NFE_CONVERSORES(TipoAutor, TdfTipoAutor)

enum class TdfIndOperacao : std::uint8_t {
  ioConsultaCSC, ioNovoCSC, ioRevogaCSC
};
NFE_CONVERSORES(IndOperacao, TdfIndOperacao)

enum class TSituacaoDFe : std::uint8_t {
  snAutorizado, snDenegado, snCancelado, snEncerrado
};
NFE_TABELA(TSituacaoDFe)
NFE_CONVERSOR_LEITURA(SituacaoDFe, TSituacaoDFe)

enum class TpcteModal : std::uint8_t {
  mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal
};
NFE_TABELA(TpcteModal)
NFE_CONVERSOR_LEITURA(ModalCTe, TpcteModal)

enum class TLayOut : std::uint8_t {
  LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
  LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest,
  LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao, LayAdministrarCSCNFCe,
  LayDistDFeInt, LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe, LayURLConsultaNFCe
};
NFE_TABELA(TLayOut)
std::string LayOutToNomeServico(TLayOut layout);
TLayOut NomeServicoToLayOut(bool& ok, std::string_view nome);

enum class TSchemaDFe : std::uint8_t {
  schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
  schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
  schprocEventoBPe, schprocGTVe
};
NFE_TABELA(TSchemaDFe)
// "resNFe_v1.01.xsd" gives schresNFe; raises EFiscDFeException for a name that is no member.
TSchemaDFe StrToSchemaDFe(std::string_view nome);

enum class TSchemaNFe : std::uint8_t {
  schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto,
  schEnvEPEC, schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento,
  schconsNFeDest, schdownloadNFe, schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC,
  schCancSubst, schPedProrrog1, schPedProrrog2, schCanPedProrrog1, schCanPedProrrog2,
  schManifDestConfirmacao, schManifDestCiencia, schManifDestDesconhecimento,
  schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega, schAtorInteressadoNFe
};
NFE_TABELA(TSchemaNFe)
TSchemaNFe LayOutToSchemaNFe(TLayOut layout);
std::string SchemaNFeToStr(TSchemaNFe schema);     // the member's name without "sch"
std::string SchemaEventoToStr(TSchemaNFe schema);  // stem of an event's schema file, or empty

}  // namespace nfe
