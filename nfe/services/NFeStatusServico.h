#pragma once
// The service status query: whether the authority of the configured state and
// environment is in operation (cStat 107), with its average time, which can
// become the first wait of the receipt polling.

#include "nfe/services/NFeWebService.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TNFeStatusServico : public TNFeWebService {
public:
  explicit TNFeStatusServico(TFiscNFe& AOwner);
  void Clear() override;

  // The answer of the last call.
  std::string versao, verAplic, xMotivo, xObs;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  int cStat = 0, cUF = 0, TMed = 0;
  rtl::TDateTime dhRecbto, dhRetorno;

  // The shared authority of RS answers with a clock an hour off outside
  // daylight saving: answers from addresses holding this domain are corrected.
  std::string DominioSVRS = "svrs.rs.gov.br";

protected:
  std::string NomeServico() const override { return "TNFeStatusServico"; }
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarMsgErro(const std::exception&) override;
};

}  // namespace nfe
