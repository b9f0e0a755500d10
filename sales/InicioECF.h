#pragma once
// The order desk's fiscal printer start-up: the driver set from ECF.ini (or
// the printer searched for and the file written), the printer's row of
// table ECF created once and its payment-form indices refreshed, and a
// coupon left open reported.

#include <string>

#include "sales/CupomPedido.h"

namespace core {
class Tdm;
}
namespace devices {
class TFiscECF;
}

namespace sales {

// The brand written into ECF.MARCA for a driver model number; empty for
// models without one.
std::string MarcaPorModelo(int modelo);

struct TInicioECF {
  bool Ativo = false;     // false: the desk runs without fiscal functions
  std::string Mensagem;   // what to tell the user (empty: nothing)
  TEcfEstacao Estacao;    // the printer's row
};

// Starts `ecf` as ECF.ini (`arquivoIni`) says. A printer that is not found
// or a driver error leaves it inactive with the reason; nothing is thrown.
TInicioECF IniciarECF(core::Tdm& dm, devices::TFiscECF& ecf, const std::string& arquivoIni);

// Reads the printer's payment forms into the main data module's forma_pag
// and their indices into the ECF row of `serial`, by the description's
// first letters (a later form of the same kind wins).
void CarregarFormasPagamentoECF(core::Tdm& dm, devices::TFiscECF& ecf, const std::string& serial);

}  // namespace sales
