/*
 * Prints one summed row per form of payment, reusing the detailed report's period filter,
 * parameter binding and tender conditions with a grouped statement and an ungrouped layout.
 */
#include "reports/screens/FormRelVendasPorFPGSimples.h"

namespace reports {

TFormRelVendasPorFPGSimples::TFormRelVendasPorFPGSimples(core::Tdm& dm, QWidget* parent)
    : TFormRelVendasPorFPG(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Vendas Por Forma de Pagamento Simples"));
  TitulosProprios({{"DESCRICAO", "Forma de pagamento"}});
}

void TFormRelVendasPorFPGSimples::ImprimirRelatorio() {
  // The same tenders as the detailed report, so that both give one total.
  AbrirPeriodo(sqlRelatorio, std::string("SELECT F.DESCRICAO AS descricao, SUM(F.VALOR) AS total") +
                                 kTendersDoPeriodo + " GROUP BY F.DESCRICAO ORDER BY F.DESCRICAO");
  QrTitulo->Text = "VENDAS POR FORMA DE PAGAMENTO SIMPLES DE " + TextoData1() + " À " + TextoData2();
  const double w = Largura();
  MontarLayout({{{"DESCRICAO", "descricao", 0, 100}, {"TOTAL", "total", w - 40, 40, kMascaraValor, true, true}},
                {},
                {},
                {},
                {},
                "TOTAL GERAL"});
  // Calls past the parent class on purpose: TFormRelVendasPorFPG::ImprimirRelatorio would reopen
  // the query with the detailed statement and replace this layout.
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
