/*
 * Translates event types, author types, web services and schemas between enum members and the
 * texts used for them, mostly through one table per enum. Event codes can also be read by document
 * kind: StrToTpEventoDoDFe looks up the kind's converter in a process-wide registry and hands the
 * code to it. That registry is the only changing state here, and a mutex guards it. For schemas, a
 * layout leads to a TSchemaNFe member, which then gives either its own name or the stem of an
 * event's schema file.
 */
#include "nfe/model/VocabularioEventos.h"

#include <mutex>
#include <vector>

#include "nfe/model/FiscDFeException.h"
#include "platform/rtl/Strings.h"

namespace nfe {

// Codes and literals of the events; the entries marked kEscrita are not read
// for an NF-e (several members share a code and only one of them reads).
NFE_DEFINIR_TABELA(TdfTpEvento,
  {teNaoMapeado, "-99999", "NaoMapeado"},
  {teCCe, "110110", "CCe"},
  {teCancelamento, "110111", "Cancelamento"},
  {teManifDestConfirmacao, "210200", "ManifDestConfirmacao"},
  {teManifDestCiencia, "210210", "ManifDestCiencia"},
  {teManifDestDesconhecimento, "210220", "ManifDestDesconhecimento"},
  {teManifDestOperNaoRealizada, "210240", "ManifDestOperNaoRealizada"},
  {teEncerramento, "110112", "Encerramento", kEscrita},
  {teEPEC, "110113", "EPEC", kEscrita},
  {teInclusaoCondutor, "110114", "InclusaoCondutor", kEscrita},
  {teMultiModal, "110160", "MultiModal", kEscrita},
  {teRegistroPassagem, "310620", "RegistroPassagem", kEscrita},
  {teRegistroPassagemBRId, "510620", "RegistroPassagemBRId", kEscrita},
  {teEPECNFe, "110140", "EPECNFe"},
  {teRegistroCTe, "610600", "RegistroCTe"},
  {teRegistroPassagemNFeCancelado, "610501", "RegistroPassagemNFeCancelado", kEscrita},
  {teRegistroPassagemNFeRFID, "610550", "RegistroPassagemNFeRFID", kEscrita},
  {teCTeCancelado, "610601", "CTeCancelado"},
  {teMDFeCancelado, "610611", "MDFeCancelado", kEscrita},
  {teVistoriaSuframa, "990900", "VistoriaSuframa"},
  {tePedProrrog1, "111500", "PedProrrog1"},
  {tePedProrrog2, "111501", "PedProrrog2"},
  {teCanPedProrrog1, "111502", "CanPedProrrog1"},
  {teCanPedProrrog2, "111503", "CanPedProrrog2"},
  {teEventoFiscoPP1, "411500", "EventoFiscoPP1", kEscrita},
  {teEventoFiscoPP2, "411501", "EventoFiscoPP2", kEscrita},
  {teEventoFiscoCPP1, "411502", "EventoFiscoCPP1", kEscrita},
  {teEventoFiscoCPP2, "411503", "EventoFiscoCPP2", kEscrita},
  {teRegistroPassagemNFe, "610500", "RegistroPassagemNFe", kEscrita},
  {teConfInternalizacao, "990910", "ConfInternalizacao"},
  {teCTeAutorizado, "000000", "CTeAutorizado", kEscrita},
  {teMDFeAutorizado, "610610", "MDFeAutorizado"},
  {tePrestDesacordo, "610110", "PrestDesacordo", kEscrita},
  {teGTV, "110170", "GTV", kEscrita},
  {teMDFeAutorizado2, "310610", "MDFeAutorizado2", kEscrita},
  {teNaoEmbarque, "110115", "NaoEmbarque", kEscrita},
  {teMDFeCancelado2, "310611", "MDFeCancelado2", kEscrita},
  {teMDFeAutorizadoComCTe, "610614", "MDFeAutorizadoComCTe"},
  {teRegPasNfeProMDFe, "610510", "RegPasNfeProMDFe"},
  {teRegPasNfeProMDFeCte, "610514", "RegPasNfeProMDFeCte", kEscrita},
  {teRegPasAutMDFeComCte, "610554", "RegPasAutMDFeComCte"},
  {teCancelamentoMDFeAutComCTe, "610615", "CancelamentoMDFeAutComCTe"},
  {teAverbacaoExportacao, "790700", "AverbacaoExportacao"},
  {teAutCteComplementar, "240130", "AutCteComplementar", kEscrita},
  {teCancCteComplementar, "240131", "CancCteComplementar", kEscrita},
  {teCTeSubstituicao, "240140", "CTeSubstituicao", kEscrita},
  {teCTeAnulacao, "240150", "CTeAnulacao", kEscrita},
  {teLiberacaoEPEC, "240160", "LiberacaoEPEC", kEscrita},
  {teLiberacaoPrazoCanc, "240170", "LiberacaoPrazoCanc", kEscrita},
  {teAutorizadoRedespacho, "440130", "AutorizadoRedespacho", kEscrita},
  {teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed", kEscrita},
  {teAutorizadoSubcontratacao, "440150", "AutorizadoSubcontratacao", kEscrita},
  {teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal", kEscrita},
  {teCancSubst, "110112", "CancelamentoPorSubstituicao"},
  {teAlteracaoPoltrona, "110116", "AlteracaoPoltrona", kEscrita},
  {teComprEntrega, "110180", ""},
  {teCancComprEntrega, "110181", "", kEscrita},
  {teInclusaoDFe, "110115", "", kEscrita},
  {teAutorizadoSubstituicao, "240140", "", kEscrita},
  {teAutorizadoAjuste, "240150", "", kEscrita},
  {teLiberacaoPrazoCancelado, "240170", "", kEscrita},
  {tePagamentoOperacao, "110116", "", kEscrita},
  {teExcessoBagagem, "110117", "ExcessoBagagem", kEscrita},
  {teEncerramentoFisco, "310112", "EncerramentoFisco", kEscrita},
  {teComprEntregaNFe, "110130", "ComprEntregaNFe"},
  {teCancComprEntregaNFe, "110131", "CancComprEntregaNFe"},
  {teAtorInteressadoNFe, "110150", "AtorInteressadoNFe"},
  {teComprEntregaCTe, "610130", "ComprEntregaCTe"},
  {teCancComprEntregaCTe, "610131", "CancComprEntregaCTe"},
  {teConfirmaServMDFe, "110117", "", kEscrita},
  {teAlteracaoPagtoServMDFe, "110118", "", kEscrita},
  {teCancPrestDesacordo, "610111", "CancPrestDesacordo", kEscrita},
  {teInsucessoEntregaCTe, "110190", "InsucessoEntregaCTe", kEscrita},
  {teCancInsucessoEntregaCTe, "110191", "CancInsucessoEntregaCTe", kEscrita})

std::string TpEventoToStr(TdfTpEvento evento) { return TextoDoEnumerado(evento, TabelaDoEnumerado<TdfTpEvento>()); }

// The literal cannot be derived from the member's name: teCancSubst gives
// "CancelamentoPorSubstituicao", and several rows, such as teComprEntrega, leave it empty.
std::string TpEventoToLiteral(TdfTpEvento evento) {
  return DescricaoDoEnumerado(evento, TabelaDoEnumerado<TdfTpEvento>());
}

// Reads only the rows not marked kEscrita. "110112" stands in two rows, teEncerramento and
// teCancSubst; the first is marked, so the code reads as teCancSubst. A new row that repeats a
// code needs the mark on all but one of its rows, or the reading becomes ambiguous.
TdfTpEvento StrToTpEventoNFe(bool& ok, std::string_view codigo) {
  return EnumeradoDoTexto(ok, codigo, TabelaDoEnumerado<TdfTpEvento>());
}

namespace {

// The mutex must be held for every access to the list, because an insertion may move its elements
// while another thread is walking through it.
struct TRegistroEventos {
  std::mutex trava;
  // Names are stored in upper case, since both functions below convert the kind to upper case
  // before comparing; an entry written here as "NFe" would never be found.
  std::vector<std::pair<std::string, TStrToTpEventoDFe>> conversores{{"NFE", &StrToTpEventoNFe}};
};

// A local static is built on the first call, and the language makes that safe between threads. A
// converter can therefore be registered during the static initialization of another source file,
// whatever order those files are initialized in.
TRegistroEventos& Registro() {
  static TRegistroEventos registro;
  return registro;
}

}  // namespace

void RegistrarStrToTpEventoDFe(TStrToTpEventoDFe conversor, std::string_view tipoDFe) {
  auto& r = Registro();
  // Held over both the search and the insertion; otherwise two threads registering the same kind
  // could both miss it and add it twice.
  const std::lock_guard<std::mutex> trava(r.trava);
  const std::string nome = rtl::UpperCase(tipoDFe);
  // The first converter of a kind stays: a later one for the same name, in any case, is dropped
  // without notice. As "NFE" is present from the start, its converter cannot be replaced this way.
  for (const auto& [existente, _] : r.conversores)
    if (existente == nome) return;
  r.conversores.emplace_back(nome, conversor);
}

TdfTpEvento StrToTpEventoDoDFe(bool& ok, std::string_view codigo, std::string_view tipoDFe) {
  auto& r = Registro();
  TStrToTpEventoDFe conversor = nullptr;
  {
    // The lock covers only the search, and the function pointer is copied out. The converter runs
    // after the lock is released, so it may itself use the registry; std::mutex is not recursive,
    // and calling it under the lock could then deadlock.
    const std::lock_guard<std::mutex> trava(r.trava);
    const std::string nome = rtl::UpperCase(tipoDFe);
    // No early exit is needed for a correct result, as registration keeps the names unique.
    for (const auto& [existente, c] : r.conversores)
      if (existente == nome) conversor = c;
  }
  // A kind registered with a null pointer is treated like one that was never registered.
  if (conversor) return conversor(ok, codigo);
  // No converter ran to set ok, so it is set here; the caller's earlier value must not pass for
  // success.
  ok = false;
  return TdfTpEvento::teNaoMapeado;
}

// The codes have gaps, so a member's position cannot stand in for its code: taFisco is the fourth
// member but is written "5".
NFE_DEFINIR_TABELA(TdfTipoAutor,
  {taEmpresaEmitente, "1"},
  {taEmpresaDestinataria, "2"},
  {taEmpresa, "3"},
  {taFisco, "5"},
  {taRFB, "6"},
  {taOutros, "9"})

NFE_DEFINIR_TABELA(TdfIndOperacao,
  {ioConsultaCSC, "1"},
  {ioNovoCSC, "2"},
  {ioRevogaCSC, "3"})

NFE_DEFINIR_TABELA(TSituacaoDFe,
  {snAutorizado, "1"},
  {snDenegado, "2"},
  {snCancelado, "3"},
  {snEncerrado, "4"})

NFE_DEFINIR_TABELA(TpcteModal,
  {mdRodoviario, "01"},
  {mdAereo, "02"},
  {mdAquaviario, "03"},
  {mdFerroviario, "04"},
  {mdDutoviario, "05"},
  {mdMultimodal, "06"})

// Three layouts share the event service; its name reads as the last of them.
NFE_DEFINIR_TABELA(TLayOut,
  {LayNfeRecepcao, "NfeRecepcao"},
  {LayNfeRetRecepcao, "NfeRetRecepcao"},
  {LayNfeCancelamento, "NfeCancelamento"},
  {LayNfeInutilizacao, "NfeInutilizacao"},
  {LayNfeConsulta, "NfeConsultaProtocolo"},
  {LayNfeStatusServico, "NfeStatusServico"},
  {LayNfeCadastro, "NfeConsultaCadastro"},
  {LayNFeCCe, "RecepcaoEvento", {}, kEscrita},
  {LayNFeEvento, "RecepcaoEvento", {}, kEscrita},
  {LayNFeEventoAN, "RecepcaoEvento"},
  {LayNFeConsNFeDest, "NfeConsultaDest"},
  {LayNFeDownloadNFe, "NfeDownloadNF"},
  {LayNfeAutorizacao, "NfeAutorizacao"},
  {LayNfeRetAutorizacao, "NfeRetAutorizacao"},
  {LayAdministrarCSCNFCe, "AdministrarCSCNFCe"},
  {LayDistDFeInt, "NFeDistribuicaoDFe"},
  {LayNFCeEPEC, "EventoEPEC"})

std::string LayOutToNomeServico(TLayOut layout) { return TextoDoEnumerado(layout, TabelaDoEnumerado<TLayOut>()); }

// Not a full inverse of LayOutToNomeServico: LayNFeCCe is written "RecepcaoEvento", which reads
// back as LayNFeEventoAN. The three URL members have no row, so no name reads as one of them.
TLayOut NomeServicoToLayOut(bool& ok, std::string_view nome) {
  return EnumeradoDoTexto(ok, nome, TabelaDoEnumerado<TLayOut>());
}

// The member names are the schema names.
NFE_DEFINIR_TABELA(TSchemaDFe,
  {schresNFe, "schresNFe"},
  {schresEvento, "schresEvento"},
  {schprocNFe, "schprocNFe"},
  {schprocEventoNFe, "schprocEventoNFe"},
  {schresCTe, "schresCTe"},
  {schprocCTe, "schprocCTe"},
  {schprocCTeOS, "schprocCTeOS"},
  {schprocEventoCTe, "schprocEventoCTe"},
  {schresMDFe, "schresMDFe"},
  {schprocMDFe, "schprocMDFe"},
  {schprocEventoMDFe, "schprocEventoMDFe"},
  {schresBPe, "schresBPe"},
  {schprocBPe, "schprocBPe"},
  {schprocEventoBPe, "schprocEventoBPe"},
  {schprocGTVe, "schprocGTVe"})

TSchemaDFe StrToSchemaDFe(std::string_view nome) {
  // Cuts at the first underscore, which removes version and extension together. Without an
  // underscore the whole text stays, so "resNFe.xsd" keeps its extension and matches no row.
  std::string procurado(nome.substr(0, nome.find('_')));
  // The prefix is looked for at position 0 only and added when missing, so "resNFe" and
  // "schresNFe" give the same member.
  if (procurado.rfind("sch", 0) != 0) procurado = "sch" + procurado;
  bool ok = false;
  const TSchemaDFe schema = EnumeradoDoTexto(ok, procurado, TabelaDoEnumerado<TSchemaDFe>());
  // The message shows the name as it was looked up, after the cut and with the prefix, not the
  // text the caller passed. Empty input ends here as "sch".
  if (!ok) throw EFiscDFeException("\"" + procurado + "\" não é um valor TSchemaDFe válido.");
  return schema;
}

// Each text must begin with "sch" and each member needs its row: SchemaNFeToStr cuts three
// characters without looking, and substr throws std::out_of_range on a shorter text.
NFE_DEFINIR_TABELA(TSchemaNFe,
  {schErro, "schErro"},
  {schNfe, "schNfe"},
  {schcancNFe, "schcancNFe"},
  {schInutNFe, "schInutNFe"},
  {schEnvCCe, "schEnvCCe"},
  {schEnvEventoCancNFe, "schEnvEventoCancNFe"},
  {schEnvConfRecebto, "schEnvConfRecebto"},
  {schEnvEPEC, "schEnvEPEC"},
  {schconsReciNFe, "schconsReciNFe"},
  {schconsSitNFe, "schconsSitNFe"},
  {schconsStatServ, "schconsStatServ"},
  {schconsCad, "schconsCad"},
  {schenvEvento, "schenvEvento"},
  {schconsNFeDest, "schconsNFeDest"},
  {schdownloadNFe, "schdownloadNFe"},
  {schretEnviNFe, "schretEnviNFe"},
  {schadmCscNFCe, "schadmCscNFCe"},
  {schdistDFeInt, "schdistDFeInt"},
  {scheventoEPEC, "scheventoEPEC"},
  {schCancSubst, "schCancSubst"},
  {schPedProrrog1, "schPedProrrog1"},
  {schPedProrrog2, "schPedProrrog2"},
  {schCanPedProrrog1, "schCanPedProrrog1"},
  {schCanPedProrrog2, "schCanPedProrrog2"},
  {schManifDestConfirmacao, "schManifDestConfirmacao"},
  {schManifDestCiencia, "schManifDestCiencia"},
  {schManifDestDesconhecimento, "schManifDestDesconhecimento"},
  {schManifDestOperNaoRealizada, "schManifDestOperNaoRealizada"},
  {schCompEntrega, "schCompEntrega"},
  {schCancCompEntrega, "schCancCompEntrega"},
  {schAtorInteressadoNFe, "schAtorInteressadoNFe"})

TSchemaNFe LayOutToSchemaNFe(TLayOut layout) {
  using enum TLayOut;
  // Several layouts can share a schema. The three event layouts all give the general schenvEvento;
  // the schema of a particular event is named through SchemaEventoToStr.
  switch (layout) {
    case LayNfeRecepcao: case LayNfeAutorizacao: return TSchemaNFe::schNfe;
    case LayNfeRetRecepcao: return TSchemaNFe::schconsReciNFe;
    case LayNfeCancelamento: return TSchemaNFe::schcancNFe;
    case LayNfeInutilizacao: return TSchemaNFe::schInutNFe;
    case LayNfeConsulta: return TSchemaNFe::schconsSitNFe;
    case LayNfeStatusServico: return TSchemaNFe::schconsStatServ;
    case LayNfeCadastro: return TSchemaNFe::schconsCad;
    case LayNFeCCe: case LayNFeEvento: case LayNFeEventoAN: return TSchemaNFe::schenvEvento;
    case LayNFeConsNFeDest: return TSchemaNFe::schconsNFeDest;
    case LayNFeDownloadNFe: return TSchemaNFe::schdownloadNFe;
    case LayNfeRetAutorizacao: return TSchemaNFe::schretEnviNFe;
    case LayAdministrarCSCNFCe: return TSchemaNFe::schadmCscNFCe;
    case LayDistDFeInt: return TSchemaNFe::schdistDFeInt;
    case LayNFCeEPEC: return TSchemaNFe::scheventoEPEC;
    // Reached by the URL members, which have no schema. This is a value and not an exception, so
    // callers have to compare with schErro; SchemaNFeToStr would turn it into the plain text
    // "Erro".
    default: return TSchemaNFe::schErro;
  }
}

std::string SchemaNFeToStr(TSchemaNFe schema) {
  // The rest of the name keeps its case: schNfe gives "Nfe", not "NFe".
  return TextoDoEnumerado(schema, TabelaDoEnumerado<TSchemaNFe>()).substr(3);
}

std::string SchemaEventoToStr(TSchemaNFe schema) {
  using enum TSchemaNFe;
  // Each stem is "e" followed by the event's code in the TdfTpEvento table: schEnvCCe pairs with
  // teCCe, 110110. The two lists are not linked, so a new event needs its code in both places.
  // schEnvEPEC follows teEPECNFe, 110140, and not teEPEC, 110113.
  switch (schema) {
    case schEnvCCe: return "e110110";
    // This member has two uses: it is also what LayOutToSchemaNFe returns for LayNfeCancelamento.
    case schcancNFe: return "e110111";
    case schCancSubst: return "e110112";
    case schEnvEPEC: return "e110140";
    case schPedProrrog1: return "e111500";
    case schPedProrrog2: return "e111501";
    case schCanPedProrrog1: return "e111502";
    case schCanPedProrrog2: return "e111503";
    case schManifDestConfirmacao: return "e210200";
    case schManifDestCiencia: return "e210210";
    case schManifDestDesconhecimento: return "e210220";
    case schManifDestOperNaoRealizada: return "e210240";
    case schCompEntrega: return "e110130";
    case schCancCompEntrega: return "e110131";
    case schAtorInteressadoNFe: return "e110150";
    // Covers schemas that are not tied to one event, such as schenvEvento; test for empty before
    // building a file name from the result.
    default: return {};
  }
}

}  // namespace nfe
