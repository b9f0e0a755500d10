#pragma once
// The boleto data module: the six operations on a charge at the payment
// provider, and the lists of the receivables screen. Each operation builds
// its request, sends it through the provider's client and returns the
// provider's JSON reply unchanged; none reads the reply or writes the
// database (the callers do, see RespostaProvedor.h).

#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"

namespace core {
class Tdm;
class IProvedorBoleto;
}  // namespace core

namespace finance {

class TdmBoleto {
public:
  TdmBoleto(core::Tdm& dm, core::IProvedorBoleto& provedor);
  TdmBoleto(const TdmBoleto&) = delete;
  TdmBoleto& operator=(const TdmBoleto&) = delete;

  // The receivables screen's lists (all TNOTADUPLICATA columns and the
  // customer's RAZAOSOCIAL; statements set by the screen) and the runner of
  // its updates.
  db::TQuery SqlValesCR;
  db::TQuery SqlBoletosCR;
  db::TQuery sqlBoletoE;

  // A charge with a boleto for customer ID (CLIENTES.ID): due date Data
  // (dd/mm/yyyy), instalment number Item, value Preco (sent in whole cents,
  // rounded). Raises std::invalid_argument for a due date that is not a date.
  std::string GerarCobranca(int ID, const std::string& Data, const std::string& Item, rtl::Currency Preco);
  // ID: the provider's charge id (ID_COBRANCA).
  std::string ConsultaCobranca(const std::string& ID);
  std::string CancelarCobranca(const std::string& ID);
  std::string QuitarManual(const std::string& ID);
  // Sends the boleto again to the e-mail of customer ID_CLIENTE.
  std::string ReenviaCobranca(const std::string& ID, int ID_CLIENTE);
  // A new due date Data (dd/mm/yyyy); std::invalid_argument when it is not a date.
  std::string AtualizaVencimento(const std::string& ID, const std::string& Data);

  // The JSON body of "payOneStep" (members in the provider's order).
  std::string CorpoCobranca(int ID, const std::string& Data, const std::string& Item, rtl::Currency Preco);

  core::IProvedorBoleto& Provedor() { return provedor_; }

private:
  void LerCliente(int ID);

  core::Tdm& dm_;
  core::IProvedorBoleto& provedor_;
};

// The parameters of an operation on one charge: "id=" + the id + CR LF.
std::string ParametrosCobranca(const std::string& id);

// An amount in whole cents, rounded half away from zero (0,29 is 29).
long long Centavos(rtl::Currency valor);

// The provider's status word of a charge as the screens show it ("waiting"
// is "Aguardando pagamento"); a word it does not know is shown as it comes.
// The stored STATUS keeps the provider's word, which the synchronisation reads.
std::string SituacaoCobranca(const std::string& status);

// The module of the run.
extern TdmBoleto* dmBoleto;

}  // namespace finance
