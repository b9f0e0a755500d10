#pragma once
// A request the caller builds itself, posted with a SOAP action of its choice
// to a service of the authorities; the answer body is kept. Only addresses
// whose host is one of the services table are accepted.

#include <string>

#include "nfe/services/NFeWebService.h"

namespace nfe {

class TNFeEnvioWebService : public TNFeWebService {
public:
  explicit TNFeEnvioWebService(TFiscNFe& AOwner);
  void Clear() override;

  std::string XMLEnvio, URLEnvio, SoapActionEnvio;
  const std::string& Versao() const { return versao_; }

protected:
  std::string NomeServico() const override { return "TNFeEnvioWebService"; }
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + versao_ + "</versaoDados>"; }
  std::string MontarMsgErro(const std::exception&) override;

private:
  std::string versao_;
};

}  // namespace nfe
