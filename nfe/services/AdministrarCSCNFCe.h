#pragma once
// The NFC-e security code (CSC) administration service: query the active
// codes, ask for a new one or revoke one (cStat 150 to 153 when done).

#include <memory>
#include <string>

#include "nfe/services/AdmCSCNFCe.h"
#include "nfe/services/NFeWebService.h"

namespace nfe {

class TAdministrarCSCNFCe : public TNFeWebService {
public:
  explicit TAdministrarCSCNFCe(TFiscNFe& AOwner);
  void Clear() override;

  std::string RaizCNPJ;
  TdfIndOperacao indOP = TdfIndOperacao::ioConsultaCSC;
  int idCsc = 0;
  std::string codigoCsc;
  TRetAdmCSCNFCe& retAdmCSCNFCe() { return *retorno_; }

protected:
  std::string NomeServico() const override { return "TAdministrarCSCNFCe"; }
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarMsgErro(const std::exception&) override;

private:
  std::unique_ptr<TRetAdmCSCNFCe> retorno_;
};

}  // namespace nfe
