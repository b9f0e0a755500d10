#pragma once
// Cancelling an authorised note: the cancellation event built from the
// stored authorised XML (its signature digest checked against its
// protocol) and sent; on 135 or 155 the protocol and the event stored, the
// referenced coupons freed and the stock that the authorisation lowered
// given back, once. Then the note's instalments are settled.

#include <cstdint>
#include <functional>
#include <string>

#include "invoicing/EnvioNFe.h"
#include "invoicing/ParcelasDaNota.h"
#include "platform/rtl/DateTime.h"

namespace finance {
class TdmBoleto;
}

namespace invoicing {

class TdmNFE;

class TCancelamentoNFe {
public:
  static constexpr std::size_t kMinimoJustificativa = 15;

  explicit TCancelamentoNFe(TdmNFE& dmNFE);

  // Why the note cannot be cancelled with that justification (empty: it
  // can); nothing is written for a refusal.
  std::string Recusa(int vHandle, const std::string& justificativa);

  // Records the request, sends the event and stores the outcome: "P" with
  // the cancellation protocol, or "E" with the message. Raises only for a
  // refusal (EFiscDFeException with its text).
  TEnvioNota Cancelar(int vHandle, const std::string& justificativa);

  // After a stored cancellation: the note's waiting provider charges
  // cancelled and read back, its instalments without a charge deleted.
  // Does nothing for a note that is not cancelled.
  TAcertoParcelas AcertarParcelas(int vHandle, finance::TdmBoleto* boleto);

  // The lot number of an event sent now: month, day and time (mmddhhmmss).
  static std::int64_t LoteDoEvento(rtl::TDateTime agora);

  // The event's moment: the module's clock, the state's wall time.
  std::function<rtl::TDateTime()> Agora;

private:
  void EnviarEvento(int vHandle);
  void DevolverEstoque(int vHandle);

  TdmNFE& dmNFE_;
};

}  // namespace invoicing
