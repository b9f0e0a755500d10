/*
 * Values the stock of one day and prints it in two groups, fuels and other products. FormShow puts
 * the data module's current date in the filter; ImprimirRelatorio turns the filter into one UNION
 * query, binds it, opens it and describes the columns by the query's aliases. The inherited
 * ImprimirRelatorio is called last, because query, title and layout must be ready by then.
 */
#include "reports/screens/FrmRelEstoqueDia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "core/dm.h"
#include "platform/ui/EditorData.h"

namespace reports {

TfrmRelEstoqueDia::TfrmRelEstoqueDia(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Estoque Por Dia"));
  Dia = new ui::TDateEdit(pFiltro);
  Dia->setObjectName("Data1");
  Dia->setCalendarPopup(true);
  Dia->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  cbxOrdem = new QComboBox(pFiltro);
  cbxOrdem->setObjectName("cbxOrdem");
  cbxOrdem->addItems({QStringLiteral("Venda"), QStringLiteral("Custo")});
  chkZeraEstoque = new QCheckBox(QStringLiteral("Zerar Estoque Negativo"), pFiltro);
  chkZeraEstoque->setObjectName("chkZeraEstoque");
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Data"), pFiltro), Dia,
                                                    new QLabel(QStringLiteral("Totais Por"), pFiltro), cbxOrdem,
                                                    chkZeraEstoque})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
}

void TfrmRelEstoqueDia::FormShow() {
  TRelatorioGerencial::FormShow();
  // Has to run before sqlDataHojedata is read on the next line.
  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime();
  Dia->setDate(QDate(hoje.Year(), hoje.Month(), hoje.Day()));
}

void TfrmRelEstoqueDia::ImprimirRelatorio() {
  // Follows the order of addItems: 0 is "Venda", 1 is "Custo". The one flag picks the column in
  // both halves of the UNION, so fuels and other products are valued alike.
  const bool custo = cbxOrdem->currentIndex() == 1;
  const std::string item = custo ? "I.VL_CUSTO" : "I.VALOR";
  const std::string foto = custo ? "M.VALOR_CUSTO" : "M.VALOR_VENDA";
  // Applies to the snapshot half only. A stock of -3 at 5.00 then counts as 0 instead of taking
  // 15.00 off the total.
  const std::string estoque = chkZeraEstoque->isChecked()
                                  ? "CASE WHEN M.QTD_ESTOQUE < 0 THEN 0 ELSE M.QTD_ESTOQUE END"
                                  : "M.QTD_ESTOQUE";
  // A fuel's value is one of the day's sale prices (or costs) on a coupon
  // that stands; each snapshot row is a line of its own, variants included.
  sqlRelatorio.Close();
  // With sales at 5.79 and 5.89 on the day, MAX values the fuel at 5.89; with no valid sale, VALOR
  // and TOTAL are null. Both halves must keep the same column order, since the first one names the
  // columns.
  sqlRelatorio.SetSQL(
      "SELECT GRU, ID, DESCRICAO, ESTOQUE, VALOR AS VALOR_VENDA, ESTOQUE * VALOR AS TOTAL FROM ("
      "SELECT 'COMBUSTIVEL' AS GRU, P.ID, P.DESCRICAO, L.ESTOQUEFECHAMENTO AS ESTOQUE,"
      " (SELECT MAX(" + item + ") FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL"
      " WHERE I.ID_PRODUTO = P.ID AND C.DATA_MOVIMENTO = :DIA AND COALESCE(C.CANCELADO, 'N') <> 'S'"
      " AND COALESCE(I.CANCELADO, 'N') <> 'S') AS VALOR"
      " FROM PRODUTOS P INNER JOIN LMC L ON L.PRODUTO = P.ID"
      " WHERE P.TIPO = '2' AND L.DATA >= :T1 AND L.DATA < :T2 AND L.ID_CONTRIBUINTE = :EMPRESA"
      " UNION ALL SELECT 'PRODUTOS', P.ID, P.DESCRICAO, " + estoque + ", " + foto +
      " FROM PRODUTOS P INNER JOIN PRODUTOS_MES M ON M.ID_PRODUTO = P.ID"
      " WHERE COALESCE(P.TIPO, '') <> '2' AND M.DATA = :DIA) X ORDER BY GRU, ID");
  const rtl::TDateTime dia = DataDe(Dia->date());
  sqlRelatorio.ParamByName("DIA").SetAsDate(dia);
  // A half-open range of one day, from midnight up to but not including the next midnight, so fuel
  // book rows with a time of day are found too.
  sqlRelatorio.ParamByName("T1").SetAsDateTime(dia);
  sqlRelatorio.ParamByName("T2").SetAsDateTime(dia + 1);
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  sqlRelatorio.Open();
  QrTitulo->Text = "RELATÓRIO DE ESTOQUE DIA " + Dia->text().toStdString() +
                   (custo ? " SOMA POR CUSTO" : " SOMA POR VENDA");
  const double w = Largura();
  // The unit price is left out of the sums; stock and total are added up.
  MontarLayout({{{"ID", "ID", 0, 20},
                 {"DESCRICAO", "DESCRICAO", 22, 90},
                 {"ESTOQUE", "ESTOQUE", 115, 25, kMascaraValor, true, true},
                 {"VALOR", "VALOR_VENDA", 143, 25, kMascaraValor, true},
                 {"TOTAL", "TOTAL", w - 28, 28, kMascaraValor, true, true}},
                "GRU", "'Tipo: ' + GRU", "TOTAIS", {}, {}});
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
