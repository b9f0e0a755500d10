#pragma once
// An NF-e prepared from a closed order of the order desk: the note head from
// the order and the company, one item per product line (services and
// cancelled lines left out) with the product's ICMS, ICMS-ST, PIS and COFINS,
// its own CFOP when it has one and its CEST when the item is under ST,
// the totals summed from the items, and the order's tenders as the note's
// payments (a sale with a VALE is on credit; its instalments are the order's
// receivables, which the note's billing lists when it is built). The note is
// stored ready to be sent from the NF-e screen; an order has at most one note
// that is not cancelled.

#include <string>
#include <vector>

#include "platform/rtl/Currency.h"

namespace db {
class TConnection;
}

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

// An item under ICMS tax substitution, which must carry its product's CEST:
// by the CST for the normal regime (REGIME 3: 10, 30, 60, 70, 90), by the
// CSOSN for the Simples Nacional (201 to 500).
bool ItemComST(int regime, int cst, int csosn);

// The PIS or COFINS of one item of the note (TNOTAITEM's columns).
struct TContribuicaoItem {
  std::string CST;
  rtl::Currency Base, Valor;
  double Aliquota = 0, Quantidade = 0, AliquotaProduto = 0;
};

// One tender of the order as the note's payment group carries it
// (TNOTAPAGAMENTO): the NF-e payment code, 0 paid at once or 1 on credit,
// the text of an "other" means and the amount.
struct TFormaPagamentoNota {
  std::string tPag;
  int indPag = 0;
  std::string xPag;
  rtl::Currency vPag;
};

// The order's tenders in the order they were taken: cash "01", cheque "02",
// card "03" (credit) or "04" (a brand whose name says DÉBITO), VALE "05" on
// credit, credit note "05", anything else "99" with its text.
std::vector<TFormaPagamentoNota> FormasDoPedido(db::TConnection& conexao, const TPedidoNFe& pedido);

class TNFeDoPedido {
public:
  explicit TNFeDoPedido(TdmNFE& dmNFE);

  // Why the order cannot become a note (empty: it can): not found, still
  // open, cancelled, or already on a note that is not cancelled.
  std::string Recusa(const TPedidoNFe& pedido);
  // Stores the note, its items and payments in one transaction and returns
  // its HANDLE; raises EFiscDFeException with the refusal when there is one,
  // or naming the item whose product has no valid PIS or COFINS code. An
  // item whose product has a CFOP of its own keeps it; `cfop` fills the rest.
  int Gerar(const TPedidoNFe& pedido, int cfop);

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
