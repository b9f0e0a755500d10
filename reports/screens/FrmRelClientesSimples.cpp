/*
 * Prints one line per customer with the total still owed or the total paid in the period. The
 * constructor builds the filter rows, and the small protected helpers turn their state into a date
 * column, query parameters and a title, which the detailed report reuses. The SQL text and
 * ParametrosComuns both depend on ClienteEscolhido, so a statement must contain :CLIENTE exactly
 * when that returns true.
 */
#include "reports/screens/FrmRelClientesSimples.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/dm.h"

namespace reports {

TFrmRelClientesSimples::TFrmRelClientesSimples(core::Tdm& dm, QWidget* parent) : TRelatorioGerencial(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Recebimento de Correntistas Simples"));
  TitulosProprios({{"ID", "Cód. cliente"}});
  EditCliente = NovaCaixa("EditCliente", true, 70);
  EditNomeCliente = NovaCaixa("EditNomeCliente", true, 260);
  btnCliente = NovoBotaoFiltro("btnCliente", "...");
  btnLimpaCliente = NovoBotaoFiltro("btnLimpaCliente", "X");
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Cliente"), pFiltro), EditCliente,
                                                    EditNomeCliente, btnCliente, btnLimpaCliente})
    LayoutFiltro->addWidget(w);
  AdicionarPeriodo();
  // Kept in a member so that the derived screen can add its own controls to this row.
  QHBoxLayout* segunda = LinhaSituacao = NovaLinhaFiltro();
  cbxSituacao = new QComboBox(pFiltro);
  cbxSituacao->setObjectName("cbxSituacao");
  // The index of each entry is what the code tests, so new entries belong at the end. The text
  // itself goes into the report title.
  cbxSituacao->addItems({QStringLiteral("EM ABERTO"), QStringLiteral("PAGOS")});
  OpData = new QComboBox(pFiltro);
  OpData->setObjectName("OpData");
  OpData->addItems({QStringLiteral("Por Vencimento"), QString::fromUtf8("Por Emissão"), QStringLiteral("Por Data pag")});
  segunda->addWidget(new QLabel(QString::fromUtf8("Situação"), pFiltro));
  segunda->addWidget(cbxSituacao);
  segunda->addWidget(new QLabel(QStringLiteral("Filtro"), pFiltro));
  segunda->addWidget(OpData);
  // The stretch has to stay last in the row: the derived screen inserts its controls just before
  // the final item.
  segunda->addStretch();
  LayoutFiltro->addStretch();
  connect(btnCliente, &QPushButton::clicked, this, &TFrmRelClientesSimples::PesquisaCliente);
  // Emptying EditCliente is what removes the filter, since ClienteEscolhido looks at that box
  // alone; the name is only for display.
  connect(btnLimpaCliente, &QPushButton::clicked, this, [this] {
    EditCliente->clear();
    EditNomeCliente->clear();
  });
}

void TFrmRelClientesSimples::PesquisaCliente() {
  // Offers the same TIPO_CAD = 1 customers the reports select, less the inactive ones.
  Escolher("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 1 AND COALESCE(INATIVO, 'N') <> 'S' "
           "ORDER BY RAZAOSOCIAL",
           {}, "Pesquisa de Clientes", "ID", "RAZAOSOCIAL", EditCliente, EditNomeCliente);
}

// The names carry the alias D, so a statement using this must call TNOTADUPLICATA by that alias.
// The default also covers a combo with nothing selected.
std::string TFrmRelClientesSimples::ColunaDataAberto() const {
  switch (OpData->currentIndex()) {
    case 1: return "D.DATA_VENDA";
    case 2: return "D.DATA_PAG_ULT";
    default: return "D.DVENCIMENTO";
  }
}

bool TFrmRelClientesSimples::ClienteEscolhido() const { return !EditCliente->text().isEmpty(); }

// Only "Por Data pag" differs for a paid receivable: the date comes from the payment record R
// instead of the receivable D. The other choices give the same column in both cases.
std::string TFrmRelClientesSimples::ColunaDataPago() const {
  return OpData->currentIndex() == 2 ? "R.DATA_PAG_ULT" : ColunaDataAberto();
}

// Expects :D1 and :D2 in the statement, and :CLIENTE when a customer is chosen. Call it after
// SetSQL and before Open.
void TFrmRelClientesSimples::ParametrosComuns(db::TQuery& consulta) {
  consulta.ParamByName("D1").SetAsDate(Inicio());
  consulta.ParamByName("D2").SetAsDate(DataDe(data2->date()));
  if (ClienteEscolhido()) consulta.ParamByName("CLIENTE").SetAsInteger(EditCliente->text().toLongLong());
}

std::string TFrmRelClientesSimples::Titulo(const std::string& inicio) const {
  return inicio + cbxSituacao->currentText().toStdString() + " de " + TextoData1() + " a " + TextoData2();
}

void TFrmRelClientesSimples::ImprimirRelatorio() {
  // Both statements below give the same columns, with the sum named TOTAL, so one layout serves
  // either choice.
  const bool pagos = cbxSituacao->currentIndex() == 1;
  // In SQL, joining text with NULL gives NULL, so without COALESCE a customer lacking a CPF_CNPJ
  // would print with no name either.
  const std::string cliente = "COALESCE(C.CPF_CNPJ, '') || ' ' || COALESCE(C.RAZAOSOCIAL, '') AS CLIENTE, "
                              "CASE WHEN C.CTF = 'S' THEN 'CTF' ELSE '' END AS MARCA_CTF";
  const std::string colunas = "C.ID, C.CPF_CNPJ, C.RAZAOSOCIAL, C.CTF, " + cliente;
  // Lists the plain columns that CLIENTE and MARCA_CTF are computed from, which is enough for the
  // grouping. ID keeps customers with equal names on separate lines.
  const std::string grupo = " GROUP BY C.ID, C.CPF_CNPJ, C.RAZAOSOCIAL, C.CTF ORDER BY C.RAZAOSOCIAL, C.ID";
  sqlRelatorio.Close();
  if (pagos)
    // What was paid in the period, whatever date "Filtro" names.
    sqlRelatorio.SetSQL("SELECT " + colunas + ", SUM(P.VALOR) AS TOTAL FROM TNOTADUPLICATA_PAG P"
                        " INNER JOIN CLIENTES C ON C.ID = P.ID_CLIENTE"
                        " WHERE P.DATA_PAG BETWEEN :D1 AND :D2 AND P.VALOR > 0 AND C.TIPO_CAD = 1" +
                        std::string(ClienteEscolhido() ? " AND P.ID_CLIENTE = :CLIENTE" : "") + grupo);
  else
    sqlRelatorio.SetSQL("SELECT " + colunas + ", SUM(D.SALDO) AS TOTAL FROM TNOTADUPLICATA D"
                        " INNER JOIN CLIENTES C ON C.ID = D.FK_CLIENTE"
                        " WHERE " + ColunaDataAberto() + " BETWEEN :D1 AND :D2 AND D.SALDO > 0 AND C.TIPO_CAD = 1" +
                        std::string(ClienteEscolhido() ? " AND D.FK_CLIENTE = :CLIENTE" : "") + grupo);
  ParametrosComuns(sqlRelatorio);
  sqlRelatorio.Open();
  QrTitulo->Text = Titulo("Relatório de Recebimento de Correntistas ");
  const double w = Largura();
  // The three empty texts leave out the group, its heading and its total, so just the grand total
  // is printed.
  MontarLayout({{{"Cliente", "CLIENTE", 0, 130}, {"CTF", "MARCA_CTF", 132, 15},
                 {"TOTAL", "TOTAL", w - 40, 40, "#,0.00;-#,0.00", true, true}},
                {}, {}, {}, "#,0.00;(#,0.00)", "TOTAL GERAL"});
  TfrmFiltroRelatorio::ImprimirRelatorio();
}

}  // namespace reports
