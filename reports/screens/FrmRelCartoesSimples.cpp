/*
 * Prints card payments summed per network and brand. The inherited filters choose the payments,
 * AbrirCartoes opens the query with the columns and grouping given here, and the layout then
 * prints its rows with totals.
 */
#include "reports/screens/FrmRelCartoesSimples.h"

namespace reports {

TFrmRelCartoesSimples::TFrmRelCartoesSimples(core::Tdm& dm, QWidget* parent) : TFrmRelCartoes(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Cartões de Créditos Simples"));
  TitulosProprios({{"DESCRICAO", "Bandeira"}, {"SALDO", "Valor vendido"}, {"VALOR_RECEBER", "Recebíveis"}});
}

void TFrmRelCartoesSimples::ImprimirRelatorio() {
  // REDE leads the ordering because the layout breaks its groups on it; unordered rows would split
  // a network into several groups. On false a filter was refused, so the method leaves before
  // touching the title or layout.
  if (!AbrirCartoes("B.REDE, B.HOST AS DESCRICAO, SUM(B.DESC_TAXA) AS DESCONTOS, SUM(B.SALDO_TAXA) AS VALOR_RECEBER, "
                    "SUM(B.VALOR) AS SALDO, COUNT(B.COO) AS QTD",
                    "GROUP BY B.REDE, B.HOST ORDER BY B.REDE, B.HOST"))
    return;
  Titulos("Relatório dos Cartões Simples ");
  const double w = Largura();
  MontarLayout({{{"Bandeira", "DESCRICAO", 0, 70},
                 {"Quantidade", "QTD", w - 125, 20, "0", true, true},
                 {"Valor", "SALDO", w - 100, 30, "#,0.00;-#,0.00", true, true},
                 {"Descontos", "DESCONTOS", w - 65, 30, "#,0.00;-#,0.00", true, true},
                 {"Recebíveis", "VALOR_RECEBER", w - 30, 30, "#,0.00;-#,0.00", true, true}},
                "REDE",
                "'REDE: ' + REDE",
                "TOTAL POR REDE",
                "#,0.00;(#,0.00)",
                "TOTAL GERAL"});
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
