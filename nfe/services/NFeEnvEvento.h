#pragma once
// Event sending: the component's batch of events (cancellation, correction
// letter, recipient manifest and the others), each signed and checked against
// its own schema before sending; each answer is matched to its event by key,
// type and sequence, and a registered event (135, 136, 155) gets its
// processed document (procEventoNFe), saved with the event's files.

#include <cstdint>

#include "nfe/services/NFeWebService.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/RetEventoNFe.h"

namespace nfe {

class TFiscNFe;

class TNFeEnvEvento : public TNFeWebService {
public:
  TNFeEnvEvento(TFiscNFe& AOwner, TEventoNFe& AEvento);

  std::int64_t idLote = 0;
  int cStat = 0;
  std::string xMotivo;
  std::string CNPJ, IE;  // of the first event
  TdfTipoAmbiente TpAmb = TdfTipoAmbiente::taHomologacao;
  std::unique_ptr<TRetEventoNFe> EventoRetorno;
  void Clear() override;

protected:
  std::string NomeServico() const override { return "TNFeEnvEvento"; }
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarPrefixoArquivo() override { return std::to_string(idLote); }

private:
  TEventoNFe& evento_;
  std::vector<std::string> assinados_;  // each signed evento as sent
};

}  // namespace nfe
