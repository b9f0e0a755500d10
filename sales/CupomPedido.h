#pragma once
// The fiscal coupon of a paid order, issued on the station's fiscal printer
// after the closing committed: the live items at their prices, the order's
// discounts and surcharges as one subtotal adjustment, the whole subtotal
// paid in the printer's cash form, and the coupon recorded on the order.

#include <cstdint>
#include <string>

namespace devices {
class TFiscECF;
}

namespace sales {

class Tdmpedido;

// The station's printer row (table ECF).
struct TEcfEstacao {
  std::string Serial;
  int EcfCaixa = 0;
  std::string IndDin;  // the printer's index of the cash payment form
};

// The printer's tax code of an item: "FF", "NN" or "II" without a rate, else
// the rate ("18" / "5S" for an ISS service).
std::string AliquotaECF(const std::string& stb, double aliquota);
// The printer's make by the first two letters of its serial.
std::string MarcaECF(const std::string& serial);

// Issues the coupon and records it on the order (COO_CUPOM ... MODELO_CUPOM).
// Printer and database failures reach the caller.
void EmitirCupomPedido(Tdmpedido& pedido, devices::TFiscECF& ecf, const TEcfEstacao& estacao, std::int64_t id,
                       const std::string& tipoPedido);

}  // namespace sales
