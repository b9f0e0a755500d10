/*
 * Carries out the NF-e operations by filling a service object, executing it and reporting a
 * refusal through GerarException and a false result. The loaded notes, one event list and the
 * service objects are shared between operations, so a call can replace what an earlier one left
 * there. Cancellation and correction letters both rebuild that event list and pass through
 * EnviarEvento, which completes events from the loaded notes. GerarException may return when a log
 * handler treats the error, so a return follows it. The remaining methods answer questions about
 * status codes, schema names, service entries and NFC-e texts.
 */
#include "nfe/services/FiscNFe.h"

#include "nfe/model/NFe.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/services/DANFeNFe.h"
#include "nfe/services/LeituraRespostas.h"
#include "nfe/services/NotasFiscais.h"
#include "nfe/services/QRCodeNFCe.h"
#include "nfe/services/WebServices.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using respostas::Em;

// Gives the trimmed text between the first opening tag and the next closing one, or an empty
// string when either is absent. The opening tag must be bare: one with attributes is not found.
// The 2 stands for the angle brackets. For tpEvento (8 letters) opening at 0 and closing at 16,
// the text starts at 0 + 8 + 2 = 10 and has 16 - 0 - 8 - 2 = 6 characters.
std::string EntreTags(const std::string& xml, const std::string& tag) {
  const std::size_t i = xml.find("<" + tag + ">");
  const std::size_t f = i == std::string::npos ? i : xml.find("</" + tag + ">", i);
  return f == std::string::npos ? std::string() : rtl::Trim(xml.substr(i + tag.size() + 2, f - i - tag.size() - 2));
}

}  // namespace

// The notes and the services receive this component while it is still being built. The notes come
// first, so webServices_ is still null while TNotasFiscais is constructed. GetNameSpaceURI is
// virtual, but a call from a constructor stops at this class, so an override in a derived class
// would not reach SSL().
TFiscNFe::TFiscNFe() {
  NovaConfiguracao(std::make_unique<TConfiguracoesNFe>(&SSL()));
  SSL().NameSpaceURI = GetNameSpaceURI();
  notas_ = std::make_unique<TNotasFiscais>(*this);
  webServices_ = std::make_unique<TWebServices>(*this);
}

// The DANFE is not owned, only told that its component is gone. A linked DANFE must therefore
// still exist here, or be unlinked with DANFE(nullptr) before it is destroyed.
TFiscNFe::~TFiscNFe() {
  if (danfe_ != nullptr) danfe_->FiscNFeVinculado(nullptr);
}

// The old DANFE is released before the new one is told, so two of them are not linked to this
// component at once. Passing nullptr just unlinks.
void TFiscNFe::DANFE(TDANFeNFe* valor) {
  if (valor == danfe_) return;
  if (danfe_ != nullptr) danfe_->FiscNFeVinculado(nullptr);
  danfe_ = valor;
  if (danfe_ != nullptr) danfe_->FiscNFeVinculado(this);
}

// For the printing methods that cannot work without a DANFE. It throws directly instead of going
// through GerarException, because there is no reference it could return.
TDANFeNFe& TFiscNFe::DANFEObrigatorio() {
  if (danfe_ == nullptr) throw EFiscNFeException("Componente DANFE não associado.");
  return *danfe_;
}

void TFiscNFe::SetStatus(TStatusFiscNFe AStatus) {
  if (AStatus == status_) return;
  // The new value is stored before the handler runs, so a handler that reads Status() sees it. The
  // handler is tested first because calling an empty std::function throws.
  status_ = AStatus;
  if (OnStatusChange) OnStatusChange();
}

std::string TFiscNFe::GetNomeModeloDFe() const {
  // Configuracoes() has no const form in this class; the cast serves a read of the model and
  // changes nothing.
  return ModeloDFToPrefixo(const_cast<TFiscNFe*>(this)->Configuracoes().Geral().ModeloDF());
}

std::string TFiscNFe::SchemaDoLayout(const std::string& NomeServico) const {
  bool ok = false;
  const TLayOut layout = NomeServicoToLayOut(ok, NomeServico);
  return ok ? SchemaNFeToStr(LayOutToSchemaNFe(layout)) : std::string();
}

// ---------------------------------------------------------------- sending and querying

bool TFiscNFe::Enviar(std::int64_t ALote, bool Imprimir, bool Sincrono, bool Zipado) {
  return Enviar(std::to_string(ALote), Imprimir, Sincrono, Zipado);
}

bool TFiscNFe::Enviar(const std::string& ALote, bool Imprimir, bool Sincrono, bool Zipado) {
  // Clearing precedes the count checks, so a call refused for its number of notes also goes
  // through it.
  WebServices().Enviar().Clear();
  WebServices().Retorno().Clear();
  const int quantidade = notas_->Count();
  // A refusal that the log handler treats still ends the sending.
  if (quantidade == 0) {
    GerarException("ERRO: Nenhuma NF-e adicionada ao Lote");
    return false;
  }
  if (quantidade > 50) {
    GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                   std::to_string(quantidade));
    return false;
  }
  // Signing comes before validation so that the text validated is the signed one that will be
  // sent.
  notas_->Assinar();
  notas_->Validar();
  const bool resultado = WebServices().Envia(ALote, Sincrono, Zipado);
  // Printing is an extra: without a linked DANFE it is skipped silently, and the result of the
  // sending stays as it was. Notes that were not authorised are passed over one by one.
  if (resultado && Imprimir && danfe_ != nullptr)
    for (int i = 0; i < notas_->Count(); ++i)
      if (notas_->Items(i).Autorizada()) notas_->Items(i).Imprimir();
  return resultado;
}

// A key given by the caller takes precedence over the loaded notes. Without one, each loaded note
// is queried by its own number, and the result is true only when all the queries succeed.
bool TFiscNFe::Consultar(const std::string& AChave, bool AExtrairEventos) {
  if (notas_->Count() == 0 && rtl::Trim(AChave).empty()) {
    GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
    return false;
  }
  TNFeConsulta& consulta = WebServices().Consulta();
  consulta.ExtrairEventos = AExtrairEventos;
  const auto consultar = [this, &consulta](const std::string& chave) {
    consulta.NFeChave(chave);
    if (consulta.Executar()) return true;
    GerarException(consulta.Msg);
    return false;
  };
  if (!rtl::Trim(AChave).empty()) {
    notas_->Clear();
    return consultar(AChave);
  }
  bool todas = true;
  // The query stands to the left of the && so that it still runs after an earlier failure. With
  // the operands swapped, the first false would stop the remaining notes from being queried.
  for (int i = 0; i < notas_->Count(); ++i) todas = consultar(notas_->Items(i).NumID()) && todas;
  return todas;
}

// Completes each event in place and then sends the whole list as one batch of 1 to 20 events. A
// failure while completing returns before anything is sent, though events already visited keep the
// values filled in. Values set by the caller are kept, except the environment, which always comes
// from the settings.
bool TFiscNFe::EnviarEvento(std::int64_t idLote) {
  TInfEventoCollection& eventos = evento_.Evento;
  if (eventos.Count() == 0) {
    GerarException("ERRO: Nenhum Evento adicionado ao Lote");
    return false;
  }
  if (eventos.Count() > 20) {
    GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                   std::to_string(eventos.Count()));
    return false;
  }
  WebServices().EnvEvento().idLote = idLote;
  for (int i = 0; i < eventos.Count(); ++i) {
    TInfEvento& e = eventos.Items(i).InfEvento;
    if (e.nSeqEvento == 0) e.nSeqEvento = 1;
    e.tpAmb = Configuracoes().WebServices().Ambiente;
    // With no notes loaded there is nothing to complete from, so CNPJ, key and protocol must
    // already be in the event.
    if (notas_->Count() == 0) continue;
    const std::string chave = rtl::OnlyDigits(e.chNFe);
    NotaFiscal* nota = &notas_->Items(0);
    // An event without a key is taken to concern the first loaded note. One with a key must match
    // a loaded note, compared by digits alone, and the first match wins; falling back to another
    // note would put the wrong issuer and protocol in the event.
    if (!chave.empty()) {
      nota = nullptr;
      for (int n = 0; n < notas_->Count() && nota == nullptr; ++n)
        if (notas_->Items(n).NumID() == chave) nota = &notas_->Items(n);
      if (nota == nullptr) {
        GerarException("Não existe NFe com a chave [" + chave + "] carregada");
        return false;
      }
    }
    if (rtl::Trim(e.CNPJ).empty()) e.CNPJ = nota->NFe().Emit.CNPJCPF;
    if (chave.empty()) e.chNFe = nota->NumID();
    // A cancellation needs the protocol of the authorisation. It is taken from the event, then
    // from the loaded note, and only when both are blank from a query to the authority, which
    // costs an extra call.
    if (e.tpEvento == TdfTpEvento::teCancelamento && rtl::Trim(e.detEvento.nProt).empty()) {
      e.detEvento.nProt = nota->NFe().ProcNFe.nProt;
      if (rtl::Trim(e.detEvento.nProt).empty()) {
        TNFeConsulta& consulta = WebServices().Consulta();
        consulta.NFeChave(e.chNFe);
        if (!consulta.Executar()) {
          GerarException(consulta.Msg);
          return false;
        }
        e.detEvento.nProt = consulta.Protocolo;
      }
    }
  }
  TNFeEnvEvento& envio = WebServices().EnvEvento();
  if (envio.Executar()) return true;
  GerarException(envio.Msg);
  return false;
}

// Cancels the loaded notes one at a time: query the note, build its event, send it, check the
// answer. It stops at the first failure, so notes handled before that one stay cancelled. The
// event list is emptied on the way, and events the caller had prepared in EventoNFe() are lost.
bool TFiscNFe::Cancelamento(const std::string& AJustificativa, std::int64_t ALote) {
  if (notas_->Count() == 0) {
    GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
    return false;
  }
  for (int i = 0; i < notas_->Count(); ++i) {
    NotaFiscal& nota = notas_->Items(i);
    TNFeConsulta& consulta = WebServices().Consulta();
    consulta.NFeChave(nota.NumID());
    if (!consulta.Executar()) {
      GerarException(consulta.Msg);
      return false;
    }
    // Emptying the list for each note keeps the batch at one event, which is what lets Items(0)
    // below be the answer for this note.
    evento_.Evento.Clear();
    TInfEvento& e = evento_.Evento.New().InfEvento;
    e.CNPJ = nota.NFe().Emit.CNPJCPF;
    // The access key starts with the code of the state, so a key beginning 3524 gives 35.
    e.cOrgao(std::stoi(consulta.NFeChave().substr(0, 2)));
    e.dhEvento = Configuracoes().WebServices().Agora();
    e.tpEvento = TdfTpEvento::teCancelamento;
    e.chNFe = consulta.NFeChave();
    e.detEvento.nProt = consulta.Protocolo;
    e.detEvento.xJust = AJustificativa;
    // EnviarEvento can fail by returning false or by throwing, depending on how GerarException was
    // treated. Both ways are gathered here so that a single place chooses the message to report.
    std::string falha;
    try {
      if (!EnviarEvento(ALote)) falha = WebServices().EnvEvento().Msg;
    } catch (const EFiscDFeException& e) {
      falha = e.what();
    }
    if (!falha.empty()) {
      // The message of the returned event, when the authority gave one.
      const std::string& motivo = WebServices().EnvEvento().EventoRetorno->xMotivo;
      GerarException(motivo.empty() ? falha : motivo);
      return false;
    }
    // A batch processed (128) may still refuse the event itself.
    const TRetInfEvento& ret = evento_.Evento.Items(0).RetInfEvento;
    // This list is separate from the one in CstatCancelada: 136 is accepted here and not there,
    // while 101 and 151 are accepted there and not here.
    if (!Em(ret.cStat, {135, 136, 155})) {
      GerarException(ret.xMotivo.empty() ? WebServices().EnvEvento().Msg : ret.xMotivo);
      return false;
    }
  }
  return true;
}

// Rebuilds the shared event list from the prepared letters and sends it. The copies are what
// EnviarEvento completes, so the letters keep their own values and can be sent again. Fields are
// copied one by one, and a new field of the letter has to be added here to be sent. The type is
// set to teCCe whatever the letter says, and the copied tpAmb is later replaced by the configured
// one.
bool TFiscNFe::EnviarCartaCorrecao(std::int64_t idLote) {
  evento_.Evento.Clear();
  const TInfEventoCollection& cartas = cartaCorrecao_.CCe.Evento;
  for (int i = 0; i < cartas.Count(); ++i) {
    const TInfEvento& de = cartas.Items(i).InfEvento;
    TInfEvento& para = evento_.Evento.New().InfEvento;
    para.id = de.id;
    para.cOrgao(de.cOrgao());
    para.tpAmb = de.tpAmb;
    para.CNPJ = de.CNPJ;
    para.chNFe = de.chNFe;
    para.dhEvento = de.dhEvento;
    para.tpEvento = TdfTpEvento::teCCe;
    para.nSeqEvento = de.nSeqEvento;
    para.versaoEvento = de.versaoEvento;
    para.detEvento.versao = de.detEvento.versao;
    para.detEvento.descEvento = de.detEvento.descEvento;
    para.detEvento.xCondUso(de.detEvento.xCondUso());
    para.detEvento.xCorrecao = de.detEvento.xCorrecao;
  }
  return EnviarEvento(idLote);
}

// The model is not a parameter: the one configured at the time of the call decides which numbering
// is voided. The result of Inutiliza is handed back as it is, with no GerarException here.
bool TFiscNFe::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                          int ANumInicial, int ANumFinal) {
  return WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                                 ANumInicial, ANumFinal);
}

bool TFiscNFe::AdministrarCSC(const std::string& ARaizCNPJ, TdfIndOperacao AIndOP, int AIdCSC,
                              const std::string& ACodigoCSC) {
  TAdministrarCSCNFCe& csc = WebServices().AdministrarCSCNFCe();
  csc.RaizCNPJ = ARaizCNPJ;
  csc.indOP = AIndOP;
  csc.idCsc = AIdCSC;
  csc.codigoCsc = ACodigoCSC;
  if (csc.Executar()) return true;
  GerarException(csc.Msg);
  return false;
}

bool TFiscNFe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchNFe) {
  // The service object is reused between calls, so all three search values are assigned every
  // time, empty ones included. Otherwise a key or NSU from the previous search would remain in the
  // next request.
  TDistribuicaoDFe& dist = WebServices().DistribuicaoDFe();
  dist.cUFAutor = AcUFAutor;
  dist.CNPJCPF = ACNPJCPF;
  dist.ultNSU = AultNSU;
  dist.NSU = ANSU;
  dist.chNFe = AchNFe;
  if (dist.Executar()) return true;
  GerarException(dist.Msg);
  return false;
}

bool TFiscNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, {}, {});
}

bool TFiscNFe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, ANSU, {});
}

bool TFiscNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe) {
  return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, {}, AchNFe);
}

void TFiscNFe::ImprimirEvento() { DANFEObrigatorio().ImprimirEVENTO(); }
void TFiscNFe::ImprimirEventoPDF() { DANFEObrigatorio().ImprimirEVENTOPDF(); }
void TFiscNFe::ImprimirInutilizacao() { DANFEObrigatorio().ImprimirINUTILIZACAO(); }
void TFiscNFe::ImprimirInutilizacaoPDF() { DANFEObrigatorio().ImprimirINUTILIZACAOPDF(); }

// ---------------------------------------------------------------- status codes and versions

bool TFiscNFe::CstatConfirmada(int AValue) { return Em(AValue, {100, 110, 150, 301, 302, 303}); }
bool TFiscNFe::CstatProcessado(int AValue) { return CstatConfirmada(AValue); }
bool TFiscNFe::CstatCancelada(int AValue) { return Em(AValue, {101, 135, 151, 155}); }
// This set and the one of CstatDenegada do not overlap and together make up CstatConfirmada, so a
// code added to either belongs there too.
bool TFiscNFe::CstatAutorizada(int AValue) { return Em(AValue, {100, 150}); }
bool TFiscNFe::CstatDenegada(int AValue) { return Em(AValue, {110, 301, 302, 303}); }

// Version 4.00 answers true for both models, and 3.10 does too except for NFC-e in state 13. So
// NFC-e 3.10 gives false for 13 and true for 35, while NFC-e 4.00 gives true for 13.
bool TFiscNFe::EhAutorizacao(TdfVersaoDF AVersao, TdfModeloDF AModelo, int AUFCodigo) {
  if (AModelo == TdfModeloDF::moNFCe && AVersao == TdfVersaoDF::ve310) return AUFCodigo != 13;
  return AVersao == TdfVersaoDF::ve310 || AVersao == TdfVersaoDF::ve400;
}

void TFiscNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                                  std::string& SoapAction) {
  TConfiguracoesNFe& c = Configuracoes();
  // The state's own authority is the default, and the two SVC contingency forms replace it, since
  // the notes then go to another server.
  std::string autoridade = c.WebServices().UF();
  if (c.Geral().FormaEmissao == TdfTipoEmissao::teSVCAN) autoridade = "SVC-AN";
  if (c.Geral().FormaEmissao == TdfTipoEmissao::teSVCRS) autoridade = "SVC-RS";
  Versao = VersaoDFToDbl(c.Geral().VersaoDF);
  // The texts are emptied before the lookup so that values left in the caller's variables are not
  // taken for its result.
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  LerServicoDeParams(GetNomeModeloDFe(), autoridade, c.WebServices().Ambiente, LayOutToNomeServico(LayOutServico),
                     Versao, URL, Servico, SoapAction);
}

std::string TFiscNFe::LerVersaoDeParams(TLayOut LayOutServico) {
  TConfiguracoesNFe& c = Configuracoes();
  return VersaoParaTexto(LerVersaoDeParams(GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente,
                                           LayOutToNomeServico(LayOutServico), VersaoDFToDbl(c.Geral().VersaoDF)));
}

// ---------------------------------------------------------------- schemas

std::string TFiscNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico) {
  // The layout goes through its service name because SchemaDoLayout is keyed by that name. A
  // layout without a schema name ends in an empty result, with no file looked for.
  const std::string nome = SchemaDoLayout(LayOutToNomeServico(ALayOut));
  if (nome.empty()) return {};
  return LocalizarArquivoSchema(nome, VersaoServico);
}

std::string TFiscNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
  // A version of 0 means no schema can be named, and the result is empty. Otherwise the name is
  // joined directly to the path, which must already end in its separator. Only the EPEC schema
  // carries the model's prefix before the version.
  if (VersaoServico == 0) return {};
  return Configuracoes().Arquivos().PathSchemas() + SchemaEventoToStr(ASchemaEventoNFe) +
         (ASchemaEventoNFe == TSchemaNFe::schEnvEPEC ? GetNomeModeloDFe() : std::string()) + "_v" +
         VersaoParaTexto(VersaoServico) + ".xsd";
}

TSchemaNFe TFiscNFe::IdentificaSchema(const std::string& AXML) {
  using enum TSchemaNFe;
  // The order decides: a text holding infNFe is a note whatever else it contains. A text with none
  // of the four groups is also taken for a note.
  if (AXML.find("<infNFe") != std::string::npos) return schNfe;
  if (AXML.find("<infCanc") != std::string::npos) return schcancNFe;
  if (AXML.find("<infInut") != std::string::npos) return schInutNFe;
  if (AXML.find("<infEvento") == std::string::npos) return schNfe;
  // The first tpEvento speaks for the whole text, so a batch is judged by its first event. For
  // example, 210210 gives schEnvConfRecebto. A type not listed, or a missing one, falls through to
  // schEnvCCe.
  const std::string tipo = EntreTags(AXML, "tpEvento");
  if (tipo == "110111") return schEnvEventoCancNFe;
  if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240") return schEnvConfRecebto;
  if (tipo == "110140") return schEnvEPEC;
  return schEnvCCe;
}

// ---------------------------------------------------------------- NFC-e texts

std::string TFiscNFe::GetURLConsultaNFCe(int CUF, TdfTipoAmbiente TipoAmbiente, double Versao) {
  // The namespace is spelled out because the member of the same name hides the free function.
  return nfe::GetURLConsultaNFCe(*this, Configuracoes().Geral(), CUF, TipoAmbiente, Versao);
}

std::string TFiscNFe::GetURLQRCode(int CUF, TdfTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                   const std::string& Destinatario, rtl::TDateTime DataHoraEmissao,
                                   rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS,
                                   const std::string& DigestValue, double Versao) {
  return nfe::GetURLQRCode(*this, Configuracoes().Geral(), CUF, TipoAmbiente, AChaveNFe, Destinatario,
                           DataHoraEmissao, ValorTotalNF, ValorTotalICMS, DigestValue, Versao);
}

// Here the nfe:: prefix matters most: the member takes the same single argument, so without it the
// method would call itself without end.
std::string TFiscNFe::GerarChaveContingencia(const TNFe& FNFe) { return nfe::GerarChaveContingencia(FNFe); }

}  // namespace nfe
