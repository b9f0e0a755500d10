#pragma once
// The service status query: whether the authority of the configured state and
// environment is in operation (cStat 107), with its average time.

#include "nfe/services/DFeWebService.h"
#include "platform/rtl/DateTime.h"
#include "nfe/model/VocabularioNFe.h"

namespace nfe {

class TFiscNFe;

class TNFeStatusServico : public TDFeWebService {
public:
  explicit TNFeStatusServico(TFiscNFe& AOwner);

  // The answer of the last call.
  std::string versao, verAplic, xMotivo, xObs;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  int cStat = 0, cUF = 0, TMed = 0;
  rtl::TDateTime dhRecbto, dhRetorno;

protected:
  std::string NomeServico() const override { return "TNFeStatusServico"; }
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + VersaoServico + "</versaoDados>"; }
  std::string MontarMsgLog() override;

private:
  TFiscNFe& nfe_;
};

}  // namespace nfe
