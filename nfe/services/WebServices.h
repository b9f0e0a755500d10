#pragma once
// The holder of one object per tax-authority service, created once with the
// NF-e component and reused for every call, and the two chains the component
// runs: send a batch and poll its receipt, void a range of numbers.

#include <cstdint>
#include <memory>
#include <string>

#include "nfe/services/AdministrarCSCNFCe.h"
#include "nfe/services/DistribuicaoDFe.h"
#include "nfe/services/NFeConsulta.h"
#include "nfe/services/NFeConsultaCadastro.h"
#include "nfe/services/NFeEnvEvento.h"
#include "nfe/services/NFeEnvioWebService.h"
#include "nfe/services/NFeInutilizacao.h"
#include "nfe/services/NFeRecepcao.h"
#include "nfe/services/NFeStatusServico.h"

namespace nfe {

class TWebServices {
public:
  explicit TWebServices(TFiscNFe& AOwner);
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TFiscNFe& FiscNFe() { return fiscNFe_; }
  TNFeStatusServico& StatusServico() { return statusServico_; }
  TNFeRecepcao& Enviar() { return enviar_; }
  TNFeRetRecepcao& Retorno() { return retorno_; }
  TNFeRecibo& Recibo() { return recibo_; }
  TNFeConsulta& Consulta() { return consulta_; }
  TNFeInutilizacao& Inutilizacao() { return inutilizacao_; }
  TNFeConsultaCadastro& ConsultaCadastro() { return consultaCadastro_; }
  TNFeEnvEvento& EnvEvento() { return envEvento_; }
  TAdministrarCSCNFCe& AdministrarCSCNFCe() { return administrarCSCNFCe_; }
  TDistribuicaoDFe& DistribuicaoDFe() { return distribuicaoDFe_; }
  TNFeEnvioWebService& EnvioWebService() { return envioWebService_; }

  // Sends the component's notes and, unless the answer already carried the
  // protocol, polls the receipt. A refusal goes through the component's
  // error exit and ends the chain. False without an exception: the batch
  // is pending under its receipt (Retorno().Pendente).
  bool Envia(std::int64_t ALote, bool ASincrono = false, bool AZipado = false);
  bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);
  // Voids the range; false (when the log handler treated the refusal) or
  // an exception when the authority does not confirm it.
  bool Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                 int NumeroInicial, int NumeroFinal);

private:
  TFiscNFe& fiscNFe_;
  TNFeStatusServico statusServico_;
  TNFeRecepcao enviar_;
  TNFeRetRecepcao retorno_;
  TNFeRecibo recibo_;
  TNFeConsulta consulta_;
  TNFeInutilizacao inutilizacao_;
  TNFeConsultaCadastro consultaCadastro_;
  TNFeEnvEvento envEvento_;
  TAdministrarCSCNFCe administrarCSCNFCe_;
  TDistribuicaoDFe distribuicaoDFe_;
  TNFeEnvioWebService envioWebService_;
};

}  // namespace nfe
