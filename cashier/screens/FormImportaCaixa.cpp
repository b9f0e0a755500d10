/*
 * Lists cashier openings, narrows them by date and number, and either lets one be picked or hands
 * the selected ones to a callback. FiltrarClick builds and opens the shared query dm_.sqlCaixa,
 * which feeds the grid; Selecionados and id then read their ids from that same query. Showing the
 * form runs the filter, so the list is filled on opening. ConfirmarClick chooses by FLeitura
 * between just closing and importing, so FLeitura and Importar have to be set before the user
 * confirms.
 */
#include "cashier/screens/FormImportaCaixa.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"

namespace cashier {

namespace {


// The integer of a typed opening number; 0 for text that is not one.
int Numero(const QLineEdit* e) {
  // The whole trimmed text must be a number: "12" gives 12, while "12a" stops the parse after two
  // of its three characters and gives 0. Empty text, or a number too large for an int, makes stoi
  // throw, which also ends in 0.
  const std::string texto = rtl::Trim(e->text().toStdString());
  try {
    std::size_t fim = 0;
    const int n = std::stoi(texto, &fim);
    return fim == texto.size() ? n : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

TFormImportaCaixa::TFormImportaCaixa(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormImportaCaixa", {820, 520}, [this] { reject(); });
  setWindowTitle(QString::fromUtf8("Importação dos Caixas"));
  LabelTitulo = moldura.Titulo;

  auto* filtro = new QGridLayout();
  chkDatas = new QCheckBox(QStringLiteral("Data Inicial"), this);
  chkDatas->setObjectName("chkDatas");
  DataInicial = new ui::TDateEdit(this);
  DataInicial->setObjectName("DataInicial");
  DataFinal = new ui::TDateEdit(this);
  DataFinal->setObjectName("DataFinal");
  // Both dates start at today but stay out of the query until chkDatas is ticked, so the first
  // list is not limited to today.
  for (QDateEdit* d : {DataInicial, DataFinal}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
    d->setDate(QDate::currentDate());
  }
  EditNumeroInicial = new QLineEdit(this);
  EditNumeroInicial->setObjectName("EditNumeroInicial");
  EditNumeroFinal = new QLineEdit(this);
  EditNumeroFinal->setObjectName("EditNumeroFinal");
  btnFiltrar = NovoBotao(this, "Filtrar", "btnFiltrar");
  filtro->addWidget(chkDatas, 0, 0);
  filtro->addWidget(DataInicial, 0, 1);
  filtro->addWidget(new QLabel(QStringLiteral("Data Final"), this), 0, 2);
  filtro->addWidget(DataFinal, 0, 3);
  filtro->addWidget(new QLabel(QString::fromUtf8("Número Inicial"), this), 1, 0);
  filtro->addWidget(EditNumeroInicial, 1, 1);
  filtro->addWidget(new QLabel(QString::fromUtf8("Número Final"), this), 1, 2);
  filtro->addWidget(EditNumeroFinal, 1, 3);
  filtro->addWidget(btnFiltrar, 1, 4);
  moldura.Layout->addLayout(filtro);

  // "Data Conc.": when the opening was conferred.
  gCaixas = NovaGrade(this, dm.sqlCaixa, "gCaixas",
                      {{"ID", "Nº Caixa"},
                       {"DATA", "Data"},
                       {"NOMEUSUARIO", "Usuário"},
                       {"DATA_FECHA", "Data Fecha"},
                       {"HORA_FECHA", "Hora Fecha"},
                       {"SALDO_INICIAL", "Saldo Inicial"},
                       {"DATA_CONF", "Data Conc."}});
  // Several rows can be marked with Ctrl or Shift, since one import may take more than one
  // opening.
  gCaixas->setSelectionMode(QAbstractItemView::ExtendedSelection);
  moldura.Layout->addWidget(gCaixas);

  auto* botoes = new QHBoxLayout();
  btnConfirmar = NovoBotao(this, "CONFIRMAR", "btnConfirmar");
  btnCancelar = NovoBotao(this, "CANCELAR", "btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnCancelar);
  moldura.Layout->addLayout(botoes);

  connect(btnFiltrar, &QPushButton::clicked, this, &TFormImportaCaixa::FiltrarClick);
  connect(btnConfirmar, &QPushButton::clicked, this, &TFormImportaCaixa::ConfirmarClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(gCaixas, &QAbstractItemView::doubleClicked, this, [this] { ConfirmarClick(); });
}

void TFormImportaCaixa::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  FiltrarClick();
}

void TFormImportaCaixa::FiltrarClick() {
  db::TQuery& q = dm_.sqlCaixa;
  // The query belongs to the data module, so running the filter replaces the rows and the current
  // record it held before.
  q.Close();
  // The constant condition lets each optional filter be appended with AND, whether or not another
  // one came before it.
  std::string sql =
      "SELECT CAIXA.ID, CAIXA.DATA, USUARIO.NOMEUSUARIO, CAIXA.DATA_FECHA, CAIXA.HORA_FECHA, CAIXA.SALDO_INICIAL, "
      "CAIXA.DATA_LIVRO, CAIXA.DATA_CONF FROM CAIXA LEFT JOIN USUARIO ON USUARIO.ID = CAIXA.ID_USUARIO WHERE 1 = 1";
  db::TParams p;
  if (chkDatas->isChecked()) {
    sql += " AND CAIXA.DATA BETWEEN :D1 AND :D2";
    p.Add("D1").SetAsDate(DataDe(DataInicial->date()));
    p.Add("D2").SetAsDate(DataDe(DataFinal->date()));
  }
  if (!rtl::Trim(EditNumeroInicial->text().toStdString()).empty()) {
    sql += " AND CAIXA.ID BETWEEN :N1 AND :N2";
    p.Add("N1").SetAsInteger(Numero(EditNumeroInicial));
    p.Add("N2").SetAsInteger(Numero(EditNumeroFinal));
  }
  q.SetSQL(sql + " ORDER BY CAIXA.DATA, USUARIO.NOMEUSUARIO, CAIXA.ID");
  // p holds just the parameters whose conditions were appended above, so text and parameters agree
  // for every mix of filters.
  q.Params() = p;
  q.Open();
  q.FieldByName("SALDO_INICIAL").DisplayFormat = "###,###,##0.00";
}

std::vector<int> TFormImportaCaixa::Selecionados() const {
  std::vector<int> ids;
  const db::TDataSet& q = dm_.sqlCaixa;
  if (!q.Active()) return ids;
  const int coluna = q.FieldByName("ID").Index();
  // The selection gives one index per selected cell, so a row marked across seven columns would
  // come back seven times. Keeping column 0 alone yields each id once.
  for (const QModelIndex& i : gCaixas->selectionModel()->selection().indexes()) {
    if (i.column() != 0) continue;
    ids.push_back(static_cast<int>(q.RowValue(i.row(), coluna).AsInteger()));
  }
  return ids;
}

int TFormImportaCaixa::id() const {
  const db::TDataSet& q = dm_.sqlCaixa;
  return q.Active() && !q.IsEmpty() ? static_cast<int>(q.FieldByName("ID").AsInteger()) : 0;
}

void TFormImportaCaixa::ConfirmarClick() {
  const std::vector<int> ids = Selecionados();
  if (ids.empty()) {
    core::TExec::ShowMess("Favor selecionar pelo menos 1 recebimento.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  // The picker needs a selection too, but its result is the current row read by id(). With several
  // rows marked, the ids gathered here are not used.
  if (FLeitura) {
    accept();
    return;
  }
  try {
    // The form closes only after Importar returns true. A false result, an unset callback or an
    // exception leaves it open, so the user can change the selection and confirm again.
    if (Importar && Importar(ids)) accept();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void EscolherCaixa(core::Tdm& dm, QWidget* pai, QLineEdit& caixa) {
  TFormImportaCaixa picker(dm, pai);
  picker.FLeitura = true;
  if (ui::ShowModal(picker) == QDialog::Accepted) caixa.setText(QString::number(picker.id()));
}

}  // namespace cashier
