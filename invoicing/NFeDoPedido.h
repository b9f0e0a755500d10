#pragma once
// An NF-e prepared from a closed order of the order desk: the note head from
// the order and the company, one item per product line (services and
// cancelled lines left out) with the product's ICMS and ICMS-ST, the totals
// summed from the items. The note is stored ready to be sent from the NF-e
// screen; an order has at most one note that is not cancelled.

#include <string>

#include "platform/rtl/Currency.h"

namespace invoicing {

class TdmNFE;

struct TPedidoNFe {
  long long ID = 0;
  std::string TIPO_PEDIDO;
};

// ICMS and ICMS-ST of one item from its product's settings; TOTAL is the
// order line's total.
struct TImpostoItemPedido {
  int CST = 0;
  double ICMS_ALIQ = 0, ICMS_ALIQRED = 0, ICMSST_MVA = 0, ICMSST_ALIQ = 0, ICMSST_ALIQRED = 0;
  rtl::Currency TOTAL;
  // Results.
  bool TemICMS = false, TemST = false;
  rtl::Currency vBC, vICMS, vBCST, vICMSST;
  double pRedBC = 0;
};
void CalcularImpostoItemPedido(TImpostoItemPedido& i);

class TNFeDoPedido {
public:
  explicit TNFeDoPedido(TdmNFE& dmNFE);

  // Why the order cannot become a note (empty: it can): not found, still
  // open, cancelled, or already on a note that is not cancelled.
  std::string Recusa(const TPedidoNFe& pedido);
  // Stores the note and its items in one transaction and returns its HANDLE;
  // raises EFiscDFeException with the refusal when there is one.
  int Gerar(const TPedidoNFe& pedido, int cfop);

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
