/*
 * Prints the coupon items sold in a period by operator, either as a ranking with one row per
 * operator or as products grouped under each operator. The constructor fills the filter panel with
 * the period and a two-entry combo, and printing reads that combo to pick both the SELECT and the
 * column layout. The two choices have to agree, since the layout names its fields by the aliases
 * of the SELECT. Both statements share one FROM/WHERE text and therefore the same three
 * parameters, bound once before the query is opened.
 */
#include "reports/screens/frmRelVendasPorOP.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "core/dm.h"

namespace reports {

namespace {

// Sold items of the company's coupons of the period with their operator.
// Items of products deleted since stay in; an item whose opening is gone has
// no operator and is left out.
constexpr const char* kItensDoPeriodo =
    " FROM CF_CUPOM_ITEM I"
    " INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL"
    " INNER JOIN CAIXA X ON X.ID = I.ID_CAIXA"
    " INNER JOIN USUARIO U ON U.ID = X.ID_USUARIO"
    " WHERE C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND X.ID_CONTRIBUINTE = :ID_CONTRIBUINTE"
    " AND COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'";

constexpr const char* kMascaraDetalhado = "#,0.00;(#,0.00)";

}  // namespace

TfrmRelVendasPorOP::TfrmRelVendasPorOP(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Ranking de Vendas Por Operador"));
  // Keys are in capitals, so "ID" also covers the lower-case alias id of the ranking query.
  TitulosProprios({{"ID", "Cód. operador"}, {"DESCRICAO", "Produto"}});
  AdicionarPeriodo();
  opRel = new QComboBox(pFiltro);
  opRel->setObjectName("opRel");
  // The order matters: ImprimirRelatorio takes index 1 as the detailed report and anything else as
  // the ranking.
  opRel->addItems({QStringLiteral("Simples"), QStringLiteral("Detalhado")});
  LayoutFiltro->addWidget(new QLabel(QString::fromUtf8("Opção"), pFiltro));
  LayoutFiltro->addWidget(opRel);
  LayoutFiltro->addStretch();
}

void TfrmRelVendasPorOP::ImprimirRelatorio() {
  const bool detalhado = opRel->currentIndex() == 1;
  sqlRelatorio.Close();
  // The detailed rows are sorted by operator first because the layout groups on NOMEUSUARIO, and a
  // group's rows must arrive together. Grouping by the upper-case name joins operators whose names
  // differ only in case, while the ranking groups by U.ID and keeps them apart.
  if (detalhado)
    sqlRelatorio.SetSQL(std::string("SELECT UPPER(U.NOMEUSUARIO) AS NOMEUSUARIO, I.ID_PRODUTO, I.DESCRICAO, "
                                    "SUM(I.QTD) AS QTD, SUM(I.VALOR_LIQ) AS TOTAL") +
                        kItensDoPeriodo +
                        " GROUP BY UPPER(U.NOMEUSUARIO), I.ID_PRODUTO, I.DESCRICAO"
                        " ORDER BY UPPER(U.NOMEUSUARIO), I.ID_PRODUTO, I.DESCRICAO");
  else
    sqlRelatorio.SetSQL(std::string("SELECT U.ID AS id, U.NOMEUSUARIO, COUNT(*) AS qtd, SUM(I.VALOR_LIQ) AS Total") +
                        kItensDoPeriodo + " GROUP BY U.ID, U.NOMEUSUARIO ORDER BY COUNT(*) DESC, U.NOMEUSUARIO");
  sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
  // BETWEEN includes both ends, so the last day itself is bound. FimExclusivo() would be the next
  // day here, and a period ending on 30/11 would let in the movement of 01/12.
  sqlRelatorio.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  sqlRelatorio.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.FEmpresa);
  sqlRelatorio.Open();

  // The number columns are placed from the right edge: the quantity runs from w - 70 to w - 40,
  // leaving 5 before the total, which ends exactly at w.
  const double w = Largura();
  if (detalhado) {
    QrTitulo->Text = "VENDAS POR OPERADOR DETALHADO DE " + TextoData1() + " À " + TextoData2();
    MontarLayout({{{"Cód. Prod.", "ID_PRODUTO", 0, 25},
                   {"Descrição", "DESCRICAO", 27, 90},
                   {"Quantidade", "QTD", w - 70, 30, "#,0.000", true},
                   {"Total R$", "TOTAL", w - 35, 35, kMascaraDetalhado, true, true}},
                  "NOMEUSUARIO",
                  "'OPERADOR(A): ' + NOMEUSUARIO",
                  "Total Por Operador",
                  {},
                  "Total Geral"});
  } else {
    QrTitulo->Text = "VENDAS POR OPERADOR DE " + TextoData1() + " À " + TextoData2();
    // The empty strings leave out the group, so only the summary adds up QTD and Total. In the
    // detailed layout the quantity is not summed, only the money.
    MontarLayout({{{"ID", "id", 0, 20},
                   {"NOME USUARIO", "NOMEUSUARIO", 22, 90},
                   {"QTD", "qtd", w - 70, 30, "0", true, true},
                   {"TOTAL", "Total", w - 35, 35, kMascaraValor, true, true}},
                  {}, {}, {}, {}, "TOTAL GERAL"});
  }
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
