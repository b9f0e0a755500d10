/*
 * Prints the items sold to identified customers in a period, with a total per sale, per customer
 * and overall. The constructor adds the customer boxes to the inherited period filter, and
 * PesquisaCliente fills them from a list. ImprimirRelatorio reads them back, joins coupon and
 * order items into one result, binds the period and lays out the groups before the base class
 * prints. The sort order of the statement and the two group keys belong together and must change
 * together.
 */
#include "reports/screens/FrmRelVendasCliente.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/dm.h"

namespace reports {

TFrmRelVendasCliente::TFrmRelVendasCliente(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Vendas por Cliente"));
  TitulosProprios({{"ID", "Cód. cliente"}, {"RAZAOSOCIAL", "Cliente"}, {"DESCRICAO", "Produto"}});
  AdicionarPeriodo();
  EditCliente = NovaCaixa("EditCliente", true, 60);
  EditNomeCliente = NovaCaixa("EditNomeCliente", true, 240);
  btnCliente = NovoBotaoFiltro("btnCliente", "...");
  btnLimpaCliente = NovoBotaoFiltro("btnLimpaCliente", "X");
  LayoutFiltro->addWidget(new QLabel(QStringLiteral("Cliente"), pFiltro));
  for (QWidget* w : std::initializer_list<QWidget*>{EditCliente, EditNomeCliente, btnCliente, btnLimpaCliente})
    LayoutFiltro->addWidget(w);
  LayoutFiltro->addStretch();
  connect(btnCliente, &QPushButton::clicked, this, &TFrmRelVendasCliente::PesquisaCliente);
  // Both boxes are emptied together: the print filters by the code box, and the name only tells
  // the user who that is.
  connect(btnLimpaCliente, &QPushButton::clicked, this, [this] {
    EditCliente->clear();
    EditNomeCliente->clear();
  });
}

void TFrmRelVendasCliente::PesquisaCliente() {
  // COALESCE counts a customer with a null INATIVO as active; without it the comparison would drop
  // that row.
  EscolherLinha("SELECT RAZAOSOCIAL, CPF_CNPJ, ID FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S'"
                " ORDER BY RAZAOSOCIAL",
                {}, "Pesquisa de Clientes", {"RAZAOSOCIAL", "CPF_CNPJ", "ID"}, [this](db::TQuery& cliente) {
                  EditCliente->setText(QString::fromStdString(cliente.FieldByName("ID").AsString()));
                  EditNomeCliente->setText(QString::fromStdString(cliente.FieldByName("RAZAOSOCIAL").AsString()));
                });
}

void TFrmRelVendasCliente::ImprimirRelatorio() {
  long long cliente = 0;
  // The same flag adds the :CLIENTE condition and later binds it, because the parameter exists
  // only when the filter is in the text.
  const bool umCliente = Numero(EditCliente->text(), cliente);
  const std::string filtro = umCliente ? " AND K.ID = :CLIENTE" : "";
  // One list serves both halves of the UNION ALL, which matches columns by position.
  const std::string colunas =
      "K.ID, K.RAZAOSOCIAL, I.ID_PRODUTO, I.ITEM, I.DESCRICAO, I.VALOR, I.QTD, I.ACRESCIMO, I.DESCONTO,";
  sqlRelatorio.Close();
  // The first half names the columns, so an order's I.TOTAL comes out as VALOR_LIQ and its Q.ID as
  // SEQ. Coupons are taken by movement date with both days included, orders by payment time up to
  // but excluding :T2.
  sqlRelatorio.SetSQL(
      "SELECT * FROM (SELECT " + colunas +
      " I.VALOR_LIQ, I.ID_VENDEDOR, C.COO AS SEQ, 'CUPOM' AS TIPO"
      " FROM CF_CUPOM_ITEM I INNER JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL"
      " INNER JOIN CAIXA X ON X.ID = C.ID_CAIXA INNER JOIN CLIENTES K ON K.ID = C.ID_CLIENTE"
      " WHERE COALESCE(C.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S'"
      " AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2 AND X.ID_CONTRIBUINTE = :EMPRESA" +
      filtro + " UNION ALL SELECT " + colunas +
      " I.TOTAL, I.ID_VENDEDOR, Q.ID, 'PEDIDO'"
      " FROM QX_PEDIDO_ITEM I INNER JOIN QX_PEDIDO Q ON Q.ID = I.ID AND Q.TIPO_PEDIDO = I.TIPO_PEDIDO"
      " INNER JOIN CLIENTES K ON K.ID = Q.ID_CLIENTE"
      " WHERE COALESCE(Q.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S' AND Q.DATA_EMISSAO IS NULL"
      " AND Q.DATA_PAG >= :T1 AND Q.DATA_PAG < :T2 AND Q.ID_CONTRIBUINTE = :EMPRESA" +
      filtro + ") V ORDER BY ID, TIPO, SEQ, ITEM");
  sqlRelatorio.ParamByName("D1").SetAsDate(Inicio());
  sqlRelatorio.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  sqlRelatorio.ParamByName("T1").SetAsDateTime(Inicio());
  sqlRelatorio.ParamByName("T2").SetAsDateTime(FimExclusivo());
  sqlRelatorio.ParamByName("EMPRESA").SetAsInteger(dm_.FEmpresa);
  if (umCliente) sqlRelatorio.ParamByName("CLIENTE").SetAsInteger(cliente);
  sqlRelatorio.Open();
  QrTitulo->Text = "Relatório de Vendas por Cliente de " + TextoData1() + " a " + TextoData2();
  const double w = Largura();
  // The type is part of the sale key so that coupon 15 and order 15 of one customer stay two
  // sales, CUPOM15 and PEDIDO15.
  const TLayout layout{{{"Cód. Prod", "ID_PRODUTO", 0, 20},
                        {"ITEM", "ITEM", 22, 12},
                        {"DESCRIÇÃO", "DESCRICAO", 36, 70},
                        {"VALOR", "VALOR", 108, 20, kMascaraComSinal, true},
                        {"QTD.", "QTD", 130, 18, kMascaraComSinal, true},
                        {"DESC.", "DESCONTO", 150, 20, kMascaraComSinal, true, true},
                        {"TOTAL", "VALOR_LIQ", w - 25, 25, kMascaraComSinal, true, true}},
                       "TIPO + SEQ",
                       "'Sequencial da Venda: ' + SEQ + ' ' + TIPO",
                       "TOTAL POR VENDA",
                       kMascaraSoma,
                       "TOTAL GERAL"};
  MontarLayout(layout);
  // The customer group encloses the sale group, which works because the rows are sorted by ID
  // before TIPO and SEQ.
  MontarGrupoExterno(layout, "ID", "'Cliente ' + ID + ' ' + RAZAOSOCIAL", "TOTAL POR CLIENTE");
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
