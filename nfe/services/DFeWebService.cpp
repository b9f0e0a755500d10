/*
 * Runs one call to a fiscal web service from start to finish. Executar drives fixed steps: prepare
 * the addresses, build DadosMsg, wrap it into EnvelopeSoap, save it, transmit it and interpret the
 * answer. The steps talk through members rather than arguments, so each relies on what the one
 * before it left there. The parts that differ per service have defaults here that only report that
 * they are not implemented.
 */
#include "nfe/services/DFeWebService.h"

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscDFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// Matches the start of an unprefixed tag in any letter case, so "<SignatureValue" counts too.
bool Assinado(const std::string& xml) { return rtl::LowerCase(xml).find("<signature") != std::string::npos; }

}  // namespace

TDFeWebService::TDFeWebService(TFiscDFe& AOwner)
    : SoapEnvelopeAtributtes("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\""),
      FPDFeOwner(AOwner),
      FPConfiguracoes(AOwner.Configuracoes()) {
  Clear();
}

// URL, Servico, SoapAction and EnvelopeSoap keep their values. Called from the constructor, it
// runs this version even if a derived class has its own.
void TDFeWebService::Clear() {
  DadosMsg.clear();
  RetornoWS.clear();
  RetWS.clear();
  Msg.clear();
}

void TDFeWebService::FazerLog(const std::string& texto, bool) {
  bool tratado = false;
  FPDFeOwner.FazerLog(texto, tratado);
}

void TDFeWebService::GerarException(const std::string& texto, const std::exception* E) {
  FPDFeOwner.GerarException(texto, E);
}

void TDFeWebService::PrepararServico() {
  Clear();
  DefinirURL();
  if (URL.empty()) Recusar("URL não definida para: " + NomeServico());
  DefinirServicoEAction();
  if (Servico.empty()) Recusar("Servico não definido para: " + NomeServico());
  if (SoapAction.empty()) Recusar("SoapAction não definido para: " + NomeServico());
  // "*" is how a service states that it has no action. The swap must follow the empty check, which
  // would otherwise refuse the service.
  if (SoapAction == "*") SoapAction.clear();
}

// Both fields are emptied first, so if GerarException returns, PrepararServico still stops at the
// empty Servico.
void TDFeWebService::DefinirServicoEAction() {
  Servico.clear();
  SoapAction.clear();
  GerarException("DefinirServicoEAction não implementado para: " + NomeServico());
}

void TDFeWebService::DefinirURL() { GerarException("DefinirURL não implementado para: " + NomeServico()); }

void TDFeWebService::DefinirDadosMsg() {
  DadosMsg.clear();
  GerarException("DefinirDadosMsg não implementado para: " + NomeServico());
}

bool TDFeWebService::TratarResposta() {
  GerarException("TratarResposta não implementado para: " + NomeServico());
  return false;
}

// Needed only by services that set HeaderElement, since the SOAP header is what asks for it.
std::string TDFeWebService::GerarVersaoDadosSoap() {
  GerarException("GerarVersaoDadosSoap não implementado para: " + NomeServico());
  return {};
}

std::string TDFeWebService::MontarUFSoap() {
  return "<cUF>" + std::to_string(FPConfiguracoes.WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::MontarCabecalhoSoap() { return MontarUFSoap() + GerarVersaoDadosSoap(); }

std::string TDFeWebService::MontarPrefixoArquivo() {
  return PrefixoArquivoDoMomento(FPConfiguracoes.WebServices().Agora());
}

std::string TDFeWebService::MontarNameSpaceWSDL() const { return FPDFeOwner.GetNameSpaceURI() + "/wsdl/"; }

// For use once RetWS has been taken out of RetornoWS; TransmitirDados leaves RetWS empty. The raw
// answer, if there is one, goes on a second line of the message.
void TDFeWebService::ConferirRetorno() const {
  if (RetWS.empty())
    throw EFiscDFeException("Erro ao obter resposta do webservice." +
                            (RetornoWS.empty() ? std::string() : "\r\n" + RetornoWS));
}

void TDFeWebService::AssinarDadosMsg(const std::string& ConteudoXML, const std::string& docElement,
                                     const std::string& infElement, const std::string& MsgErro) {
  try {
    // When signing throws, the assignment never happens and DadosMsg keeps its former content,
    // also if GerarException then returns.
    DadosMsg = FPDFeOwner.SSL().Assinar(ConteudoXML, docElement, infElement);
  } catch (const std::exception& e) {
    GerarException(MsgErro + (MsgErro.empty() ? "" : "\r\n") + e.what());
  }
}

// DadosMsg goes in verbatim, so it must be an XML fragment without a declaration. SoapVersion has
// to be the prefix that SoapEnvelopeAtributtes declares, soap12 by default, or the envelope's tags
// have an unbound prefix.
void TDFeWebService::DefinirEnvelopeSoap() {
  std::string e = "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + ">";
  if (!HeaderElement.empty())
    e += "<" + SoapVersion + ":Header><" + HeaderElement + " xmlns=\"" + Servico + "\">" + MontarCabecalhoSoap() +
         "</" + HeaderElement + "></" + SoapVersion + ":Header>";
  e += "<" + SoapVersion + ":Body><" + BodyElement + " xmlns=\"" + Servico + "\">" + DadosMsg + "</" + BodyElement +
       "></" + SoapVersion + ":Body>";
  e += "</" + SoapVersion + ":Envelope>";
  EnvelopeSoap = std::move(e);
}

// Runs before transmission, so the files remain when sending fails; the envelope is saved as it
// was before any conversion to UTF-8.
void TDFeWebService::SalvarArquivosEnvio() {
  if (ArqEnv.empty()) return;
  const std::string prefixo = MontarPrefixoArquivo();
  if (FPConfiguracoes.Geral().Salvar) FPDFeOwner.Gravar(prefixo + "-" + ArqEnv + ".xml", DadosMsg, {}, Assinado(DadosMsg));
  if (FPConfiguracoes.WebServices().Salvar)
    FPDFeOwner.Gravar(prefixo + "-" + ArqEnv + "-soap.xml", EnvelopeSoap, {}, Assinado(EnvelopeSoap));
}

void TDFeWebService::SalvarArquivosResposta() {
  if (ArqResp.empty()) return;
  const std::string prefixo = MontarPrefixoArquivo();
  if (FPConfiguracoes.Geral().Salvar) FPDFeOwner.Gravar(prefixo + "-" + ArqResp + ".xml", RetWS);
  if (FPConfiguracoes.WebServices().Salvar) FPDFeOwner.Gravar(prefixo + "-" + ArqResp + "-soap.xml", RetornoWS);
}

void TDFeWebService::TransmitirDados() {
  RetWS.clear();
  RetornoWS.clear();
  TCertificadosConf& cert = FPConfiguracoes.Certificados();
  TDFeSSL& ssl = FPDFeOwner.SSL();
  // Without a configured certificate the expiry check is skipped, because reading the date would
  // raise.
  const bool configurado = !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  if (configurado && cert.VerificarValidade) {
    const rtl::TDateTime vencimento = ssl.CertDataVenc();
    if (vencimento.Value() < rtl::TDateTime::Now().Value()) {
      const rtl::DateParts d = vencimento.DecodeDate();
      throw EFiscDFeException("Data de Validade do Certificado já expirou: " + DoisDigitos(d.day) + "/" +
                              DoisDigitos(d.month) + "/" + std::to_string(d.year));
    }
  }
  // A signed envelope keeps its bytes as they are. Otherwise text that is not valid UTF-8 is taken
  // as code page 1252: the byte E7 (ç) becomes C3 A7. Plain ASCII is already valid and gets no
  // declaration.
  if ((MimeType.empty() || rtl::LowerCase(MimeType).find("xml") != std::string::npos) && !EnvelopeSoap.empty() &&
      !Assinado(EnvelopeSoap) && !rtl::IsValidUtf8(EnvelopeSoap))
    EnvelopeSoap = kDeclaracaoUtf8 + Cp1252ParaUtf8(EnvelopeSoap);
  for (;;) {
    RetWS.clear();
    RetornoWS.clear();
    long http = 0;
    int interno = 0;
    try {
      if (FPDFeOwner.OnTransmit) {
        FPDFeOwner.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RetornoWS, http, interno);
        if (interno != 0) throw EFiscDFeException("Erro ao Transmitir");
      } else {
        try {
          RetornoWS = ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType, AuthorizationHeader, ValidateReturnCode);
        } catch (...) {
          // Copied before rethrowing so that OnTransmitError receives the codes of this attempt.
          http = ssl.HttpResultCode;
          interno = ssl.InternalErrorCode;
          throw;
        }
      }
      return;
    } catch (const std::exception&) {
      // Without a handler both stay false and the error is rethrown. Retrying wins over handled,
      // and only the handler limits the number of attempts.
      bool retentar = false, tratado = false;
      if (FPDFeOwner.OnTransmitError)
        FPDFeOwner.OnTransmitError(http, interno, URL, EnvelopeSoap, SoapAction, retentar, tratado);
      if (retentar) continue;
      if (tratado) {
        // A handled failure returns normally, so TratarResposta still runs, with an empty answer.
        RetornoWS.clear();
        return;
      }
      throw;
    }
  }
}

void TDFeWebService::Recusar(const std::string& texto) {
  GerarException(texto);
  // Reached when GerarException returns; it unwinds the remaining steps up to Executar, which
  // answers false.
  throw ERecusaTratada{};
}

bool TDFeWebService::Executar() {
  try {
    return ExecutarPassos();
  } catch (const ERecusaTratada&) {
    return false;
  }
}

bool TDFeWebService::ExecutarPassos() {
  FazerLog("Inicio " + NomeServico(), false);
  PrepararServico();
  // Calls EncerrarServico on every exit from here on, exceptions included; a refusal in
  // PrepararServico comes too early for it. EncerrarServico must not throw, as an exception
  // leaving this destructor ends the program.
  struct TEncerrar {
    TDFeWebService& s;
    ~TEncerrar() { s.EncerrarServico(); }
  } encerrar{*this};
  DefinirDadosMsg();
  DefinirEnvelopeSoap();
  SalvarArquivosEnvio();
  bool resultado = false;
  try {
    TransmitirDados();
    // An answer that cannot be interpreted is still logged and saved before the error goes on to
    // the outer handler. A failed transmission skips both.
    try {
      resultado = TratarResposta();
    } catch (...) {
      FazerLog(MontarMsgLog(), true);
      SalvarArquivosResposta();
      throw;
    }
    FazerLog(MontarMsgLog(), true);
    SalvarArquivosResposta();
  } catch (const std::exception& e) {
    GerarException(MontarMsgErro(e), &e);
    return false;
  }
  return resultado;
}

}  // namespace nfe
