/*
 * Lists the shortage and surplus entries of the company in dm_.FEmpresa over a period, grouped by
 * seller, with totals and a net result per group. ImprimirRelatorio opens the query, lets
 * MontarLayout build the columns and the group, extends that group's footer, and only then calls
 * the base class to print.
 */
#include "reports/screens/FrmRelSobraFalta.h"

#include <QHBoxLayout>

#include "core/dm.h"
#include "platform/report/Band.h"
#include "platform/report/Group.h"
#include "platform/report/Section.h"

namespace reports {

TFrmRelSobraFalta::TFrmRelSobraFalta(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Sobras / Faltas"));
  TitulosProprios({{"NOME", "Vendedor"}});
  AdicionarPeriodo();
  LayoutFiltro->addStretch();
}

void TFrmRelSobraFalta::ImprimirRelatorio() {
  // Every entry is a row: two equal shortages of one seller on one day are
  // two shortages.
  sqlRelatorio.Close();
  // CASE spreads the single VALOR over two columns: a FALTA entry of 50 gives FALTA 50 and SOBRA
  // 0, so each column can be summed on its own. The LEFT JOIN keeps entries without a seller,
  // under an empty NOME. Sorting by NOME first keeps each group's rows together, since the layout
  // groups on that field.
  sqlRelatorio.SetSQL(
      "SELECT X.DATA, P.DESCRICAO, CASE WHEN P.GRUPO = 'FALTA' THEN P.VALOR ELSE 0 END AS FALTA,"
      " CASE WHEN P.GRUPO = 'SOBRA' THEN P.VALOR ELSE 0 END AS SOBRA, COALESCE(V.NOME, '') AS NOME"
      " FROM CONTAS_POSTO P INNER JOIN CAIXA X ON X.ID = P.ID_TURNO"
      " LEFT JOIN VENDEDOR V ON V.ID = P.ID_VENDEDOR"
      " WHERE P.GRUPO IN ('FALTA', 'SOBRA') AND P.ID_CONTRIBUINTE = :ID_CONTRIBUINTE"
      " AND P.DATA >= :D1 AND P.DATA < :D2"
      " ORDER BY COALESCE(V.NOME, ''), X.DATA, P.ID");
  sqlRelatorio.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.FEmpresa);
  sqlRelatorio.ParamByName("D1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("D2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.Open();

  QrTitulo->Text = "RELATORIO DE SOBRAS / FALTAS";
  LinhaFiltro("PERIODO: " + TextoData1() + " A " + TextoData2());
  const double w = Largura();
  MontarLayout({{{"DATA", "DATA", 0, 25, "dd/mm/yyyy"},
                 {"DESCRIÇÃO", "DESCRICAO", 27, 90},
                 {"FALTA", "FALTA", w - 70, 35, kMascaraValor, true, true},
                 {"SOBRA", "SOBRA", w - 35, 35, kMascaraValor, true, true}},
                "NOME",
                "'VENDEDOR: ' + NOME",
                "TOTAIS",
                {},
                {}});
  // Must follow MontarLayout, which is given the group field and the totals caption; the current
  // footer height is where the extra line starts, below what is already there.
  report::TBand& rodape = Grupo().Footer;
  const double y = rodape.Height;
  rodape.AddText({w - 105, y, 35, 5}, "RESULTADO").Font.Bold = true;
  // Surplus minus shortage, set under the SOBRA column: 30 over and 50 short gives -20, so a
  // negative result is a net shortage.
  auto& resultado = rodape.AddExpression({w - 35, y, 35, 5}, "Sum(SOBRA) - Sum(FALTA)", kMascaraValor);
  resultado.HAlign = report::THAlign::Right;
  resultado.Font.Bold = true;
  resultado.Font.Size = 8;
  // Grows the band by 6 to hold the 5-high line added at y.
  rodape.Height = y + 6;
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
