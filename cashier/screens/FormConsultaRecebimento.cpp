/*
 * Lists title payments whose last payment date falls in a chosen period, for one customer or for
 * all, and reprints the receipt behind the current row. Showing the form resets the period to
 * today and runs the filter, which reopens `sqlRecebimentos`; the grid and the print button both
 * work from that query's current row. `IDCliente` should therefore be set before the form is
 * shown.
 */
#include "cashier/screens/FormConsultaRecebimento.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "cashier/screens/FormRecebimento.h"
#include "cashier/screens/PecasTela.h"
#include "cashier/RecebimentoContas.h"
#include "cashier/Sangria.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/EditorData.h"

namespace cashier {

TFormConsultaRecebimento::TFormConsultaRecebimento(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), sqlRecebimentos(dm.RESTDataBase, "sqlRecebimentos") {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormConsultaRecebimento", {960, 520}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Consulta de Recebimento"));
  LabelTitulo = moldura.Titulo;
  // A replaceable default: a caller may assign another function before printing, for instance to
  // catch the receipt instead of displaying it.
  MostrarRecibo = [](report::TPreparedReport& recibo) { report::SendPrepared(recibo, {}); };

  auto* filtro = new QHBoxLayout();
  Data1 = new ui::TDateEdit(QDate::currentDate(), this);
  data2 = new ui::TDateEdit(QDate::currentDate(), this);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  btnFiltrar = NovoBotao(this, "&Filtrar", "sBitBtn2");
  btnImprimir = NovoBotao(this, "Imprimir", "AdvGlassButton1");
  filtro->addWidget(new QLabel(QString::fromUtf8("Período de"), this));
  filtro->addWidget(Data1);
  filtro->addWidget(new QLabel(QString::fromUtf8("Até"), this));
  filtro->addWidget(data2);
  filtro->addWidget(btnFiltrar);
  filtro->addStretch();
  filtro->addWidget(btnImprimir);
  moldura.Layout->addLayout(filtro);

  // These three columns are declared as plain dates before the query is first opened.
  sqlRecebimentos.SetFieldType("DATA_VENDA", db::TFieldType::Date);
  sqlRecebimentos.SetFieldType("DVENCIMENTO", db::TFieldType::Date);
  sqlRecebimentos.SetFieldType("DATA_PAG_ULT", db::TFieldType::Date);
  GridRecebimentos = NovaGrade(this, sqlRecebimentos, "cxGrid1",
                               {{"HANDLE", "Sequêncial"},
                                {"N_CUPOM", "Doc CF."},
                                {"DATA_VENDA", "Data Venda"},
                                {"CNUMERO", "Parcela"},
                                {"DVENCIMENTO", "Vencimento"},
                                {"NVALOR", "Val. Nominal"},
                                {"VALOR_PAG_ULT", "Val. Pag."},
                                {"SALDO", "Saldo"}});
  moldura.Layout->addWidget(GridRecebimentos);
  connect(btnFiltrar, &QPushButton::clicked, this, &TFormConsultaRecebimento::sBitBtn2Click);
  connect(btnImprimir, &QPushButton::clicked, this, &TFormConsultaRecebimento::AdvGlassButton1Click);
}

// Each showing starts again from today, whatever period was chosen before, and loads the list
// without waiting for the button.
void TFormConsultaRecebimento::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  Data1->setDate(QDate::currentDate());
  data2->setDate(QDate::currentDate());
  sBitBtn2Click();
}

void TFormConsultaRecebimento::sBitBtn2Click() {
  // BETWEEN includes both ends: from the 1st to the 10th, payments dated on either of those days
  // are listed.
  std::string sql = "SELECT * FROM TNOTADUPLICATA_REC WHERE DATA_PAG_ULT BETWEEN :DATA1 AND :DATA2";
  const int cliente = static_cast<int>(ValorSangria(IDCliente));
  // The customer clause is added only for an id other than "0". The parameter exists only with the
  // clause, so the binding below repeats the same test.
  if (IDCliente != "0") sql += " AND FK_CLIENTE = :FK_CLIENTE";
  sqlRecebimentos.Close();
  // Rows sharing a SEQUENCIAL stay together, with their instalments by due date; HANDLE settles
  // ties so the order is stable.
  sqlRecebimentos.SetSQL(sql + " ORDER BY SEQUENCIAL, DVENCIMENTO, HANDLE");
  sqlRecebimentos.ParamByName("DATA1").SetAsDate(DataDe(Data1->date()));
  sqlRecebimentos.ParamByName("DATA2").SetAsDate(DataDe(data2->date()));
  if (IDCliente != "0") sqlRecebimentos.ParamByName("FK_CLIENTE").SetAsInteger(cliente);
  sqlRecebimentos.Open();
}

void TFormConsultaRecebimento::AdvGlassButton1Click() {
  // Without a current row there is no receipt to look up, so the click does nothing.
  if (!sqlRecebimentos.Active() || sqlRecebimentos.IsEmpty()) return;
  // The receipt is looked up by SEQUENCIAL and customer; SEQUENCIAL is not among the grid's
  // columns, so it is read from the query.
  const std::int64_t numero = sqlRecebimentos.FieldByName("SEQUENCIAL").AsInteger();
  const int cliente = static_cast<int>(sqlRecebimentos.FieldByName("FK_CLIENTE").AsInteger());
  try {
    // Reading, preparing and showing share one try block, so a failure in any of them becomes a
    // message and the screen stays open.
    report::TPreparedReport impresso = PrepararRecibo(LerEmpresaRecibo(dm_), LerSegundaVia(dm_, numero, cliente));
    MostrarRecibo(impresso);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao imprimir: ", e);
  }
}

}  // namespace cashier
