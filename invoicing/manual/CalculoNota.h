#pragma once
// The taxes and totals of a note keyed in by hand: an item's gross value and
// discount, ICMS, ICMS-ST, single-phase fuel ICMS, PIS, COFINS and IPI, the
// freight share of each item, the note's totals and the income-tax
// withholding of sales to public bodies. Plain values in, plain values out:
// the item screen copies its row in, calls these and copies the row back.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace invoicing::manual {

// A calculation that cannot be done (a division by zero): nothing was changed.
class ECalculoNota : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The item columns the calculations read and write (TNOTAITEM).
struct TItemCalculo {
  double NQTDECOMERCIALIZADA = 0, NVLRUNITCOMERCIALIZACAO = 0, NVLRBRUTOPRODUTO = 0;
  double NDESC_PERC = 0, NDESC_VALOR = 0, NVFRETE = 0, NVSEG = 0, NVOUTRAS = 0;
  std::string CICMS_CST, CCSOSN;
  double NICMS_PICMS = 0, NICMS_PREDBC = 0, NICMS_VBC = 0, NICMS_VLRICMS = 0;
  int NICMSDES_MOT = 0;
  double NICMSDES_VALOR = 0;
  double NICMS_PMVAST = 0, NICMS_PREDBCST = 0, NICMS_PICMSST = 0, NICMS_VBCST = 0, NICMS_VICMSST = 0;
  double NICMSMONO_ALIQ = 0, NICMSMONO_VALOR = 0, NICMSMONORETEN_ALIQ = 0, NICMSMONORETEN_VALOR = 0;
  double NICMSMONODIF_ALIQ = 0, NICMSMONODIF_VALOR = 0, NICMSMONORET_ALIQ = 0, NICMSMONORET_VALOR = 0;
  double NPIS_PPIS = 0, NPIS_VLRBC = 0, NPIS_VPIS = 0, NPISST_PPIS = 0, NPISST_VBC = 0, NPISST_VPIS = 0;
  double NCOFINS_PCOFINS = 0, NCOFINS_VLRBC = 0, NCOFINS_VLRCOFINS = 0;
  double NCOFINSST_PCOFINS = 0, NCOFINSST_VLRBC = 0, NCOFINSST_VCOFINS = 0;
  double NIPITRIB_PIPI = 0, NIPITRIB_VLRBC = 0, NIPITRIB_VIPI = 0;
  // Product kind (2 fuel, 10 petroleum derivative) for the withholding.
  int TipoProduto = 0;

  double TOTAL_LIQUIDO() const { return NVLRBRUTOPRODUTO - NDESC_VALOR; }
};

// The base typed for a manual ICMS recalculation and what its reduction made
// of it, so that leaving the field again does not reduce the base twice.
struct TBaseManual {
  double Digitada = 0, Reduzida = 0;
  bool Tem = false;
};

// Value truncated (not rounded) to `Casas` decimals, as its decimal text shows it.
double TruncaCasas(int Casas, double Valor);

// G <- unit price x quantity truncated to 2 decimals.
void CalculaValorBruto(TItemCalculo& i);
// Discount by percentage (a percentage over 0 sets the value from G) and by
// value (sets the percentage; refused when G is 0).
void AplicaDescontoPercentual(TItemCalculo& i);
void AplicaDescontoValor(TItemCalculo& i);

// ICMS of the item. `flagFrete`: the company's FLAG_FRETE is "S". `manual`:
// the user just left a tax field; the typed base stays (reduced once).
void CalculaICMS(TItemCalculo& i, bool flagFrete, bool manual, TBaseManual* base = nullptr);
void CalculaICMSST(TItemCalculo& i, bool flagFrete, bool manual);
// "ICMS" then "ICMS-ST", not manual: what a change of price or quantity runs.
inline void RecalculaICMSItem(TItemCalculo& i, bool flagFrete) {
  CalculaICMS(i, flagFrete, false);
  CalculaICMSST(i, flagFrete, false);
}
void CalculaPisCofinsIPI(TItemCalculo& i);
// After a change of quantity, price or discount: the PIS, COFINS (and ST)
// and IPI bases that stood at the item's former net value take the new
// one; a base typed by hand stays.
void AcompanhaBases(TItemCalculo& i, double liquidoAnterior);
// Single-phase fuel ICMS from the amount per unit of the product's ANP code.
bool TemICMSMonofasico(const std::string& cst);
void CalculaICMSMonofasico(TItemCalculo& i, double valorPorUnidade);

// Each item's share of the note's freight, by gross value; the shares add up
// to the freight exactly (the cents left over go to the largest item). An
// empty list, or one whose gross values add up to 0, gets shares of 0.
void RateiaFrete(std::vector<TItemCalculo>& itens, double freteNota);

// The note columns the totals write (TNOTA).
struct TTotaisNota {
  double NTVBCICMS = 0, NTVICMS = 0, NTVBCICMSST = 0, NTICMSST = 0, NTVFRETE = 0, NTVSEGURO = 0;
  double NTVDESC = 0, NTVIPI = 0, NTVPIS = 0, NTVCOFINS = 0, NTVOUTRO = 0, NTVPROD_SERV = 0, NTVNF = 0;
  double NTVICMSDESO = 0, NTVICMSMONO = 0, NTVICMSMONORETEN = 0, NTVICMSMONORET = 0;
  double NRETBCIRRF = 0, NRETVIRRF = 0;
};

// Totals written after an item is confirmed; `aliqItemAtual` is the ICMS
// rate of the confirmed item (the freight's ICMS uses it).
void TotaisConfirmacaoItem(TTotaisNota& n, const std::vector<TItemCalculo>& itens, bool flagFrete,
                           double aliqItemAtual);
// Totals written when the note is saved: no freight in the ICMS totals, the
// exempted ICMS out of the note's value; `alteracao` (a stored note being
// changed) also takes the single-phase totals again, to the cent.
void TotaisGravacao(TTotaisNota& n, const std::vector<TItemCalculo>& itens, bool alteracao);
// The total the instalments must add up to.
double TotalDuplicatas(const TTotaisNota& n, const std::vector<TItemCalculo>& itens);

struct TRetencaoIR {
  double Base = 0, Retencao = 0, TotalItens = 0;
};
// Withholding of a sale to a public body (0,24 % on fuel, 1,2 % on the rest);
// TotalItens is the sum of the net values whoever the customer is.
TRetencaoIR CalculaRetencaoIR(const std::vector<TItemCalculo>& itens, bool orgaoPublico);

}  // namespace invoicing::manual
