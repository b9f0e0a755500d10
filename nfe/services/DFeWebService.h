#pragma once
// The template of every call to a tax-authority web service: address,
// service namespace and SOAP action from the services table, the request
// body, the SOAP 1.2 envelope, the request and answer files, the transport
// with the company certificate (refused once it has expired), the answer's
// interpretation and a clean-up step that always runs.

#include <exception>
#include <string>

namespace nfe {

class TFiscDFe;
class TConfiguracoes;

class TDFeWebService {
public:
  explicit TDFeWebService(TFiscDFe& AOwner);
  virtual ~TDFeWebService() = default;

  // True when the answer was interpreted as success; false also when the
  // component's log handler treated the error that stopped the call.
  virtual bool Executar();
  virtual void Clear();

  std::string SoapVersion = "soap12";
  std::string SoapEnvelopeAtributtes;
  std::string HeaderElement = "nfeCabecMsg";
  std::string BodyElement = "nfeDadosMsg";
  std::string DadosMsg, EnvelopeSoap, RetornoWS, RetWS, Msg;
  std::string URL, VersaoServico, ArqEnv, ArqResp, Servico, SoapAction, MimeType, AuthorizationHeader;
  bool ValidateReturnCode = true;

protected:
  virtual std::string NomeServico() const = 0;  // the class's name, for messages
  virtual void FazerLog(const std::string& Msg, bool Exibir);
  virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  virtual void PrepararServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void DefinirEnvelopeSoap();
  virtual void SalvarArquivosEnvio();
  virtual void TransmitirDados();
  virtual bool TratarResposta();
  virtual void SalvarArquivosResposta();
  virtual void EncerrarServico() {}
  // Raises when no answer came out of the transport.
  void ConferirRetorno() const;
  std::string MontarNameSpaceWSDL() const;
  void AssinarDadosMsg(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                       const std::string& MsgErro);
  virtual std::string MontarMsgLog() { return {}; }
  virtual std::string MontarMsgErro(const std::exception&) { return {}; }
  virtual std::string MontarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string MontarUFSoap();
  virtual std::string MontarPrefixoArquivo();
  // A refusal before anything goes out: logged and raised through the
  // component; when the log handler treats it, Executar ends with false
  // instead of going on.
  [[noreturn]] void Recusar(const std::string& Msg);

  TFiscDFe& FPDFeOwner;
  TConfiguracoes& FPConfiguracoes;

private:
  struct ERecusaTratada {};
  bool ExecutarPassos();
};

}  // namespace nfe
