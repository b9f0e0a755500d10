#pragma once
// The charges of the instalments a changed note no longer holds, once the
// change is stored: each open one is cancelled at the payment provider and
// its stored instalment brought up to date from the provider's answer.

#include <vector>

namespace core {
class Tdm;
}
namespace finance {
class TdmBoleto;
struct TBoletoLinha;
}  // namespace finance

namespace invoicing::manual {

// Every refusal or failure (the provider out of reach, an answer that does
// not update the row) is shown and the next charge goes on: the note is
// already stored, so none of them fails the save.
void CancelarCobrancasRetiradas(core::Tdm& dm, finance::TdmBoleto& boleto,
                                const std::vector<finance::TBoletoLinha>& retiradas);

}  // namespace invoicing::manual
