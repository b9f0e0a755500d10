/*
 * Lists the cheques in an editable grid and offers adding, deleting, depositing, returning and
 * printing them. Filter, grid, buttons and report all work on the one table cad_.Cheques_local, so
 * they share its current record and its pending edits. Listar is the single place that closes,
 * filters and reopens it. Deposits and returns go another way: they pass the listed IDs to
 * functions working through dm_, and the table is refreshed to show the result.
 */
#include "cashier/screens/FormCheque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/FormChequeCad.h"
#include "cashier/LinhasRelatorio.h"
#include "cashier/screens/GradeEdicao.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"

namespace cashier {

namespace {

using core::Aviso;
bool Confirma(const std::string& texto) {
  // The answer is the position of the pressed button, so "SIM" must stay first.
  return core::TExec::ShowMess(texto, "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) == 0;
}

// The grid edits the cheque's fields in place; its first column is the
// mark FLAG as a tick box.
class TModeloCheques : public TModeloEdicao {
public:
  TModeloCheques(db::TDataSet& dados, std::set<std::string> editaveis) : TModeloEdicao(dados, std::move(editaveis)) {}

  QVariant data(const QModelIndex& index, int role) const override {
    // Columns other than FLAG fall through to the base model in each of the three overrides, so
    // the tick box changes nothing for them.
    if (!Marca(index)) return TModeloEdicao::data(index, role);
    // Only the exact text "S" shows as ticked; "N", an empty or a null FLAG shows unticked.
    if (role == Qt::CheckStateRole) return TModeloEdicao::data(index, Qt::DisplayRole) == "S" ? Qt::Checked : Qt::Unchecked;
    // Returns nothing for the text roles, otherwise the letter S or N would be drawn beside the
    // box.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return {};
    return TModeloEdicao::data(index, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!Marca(index)) return TModeloEdicao::flags(index);
    // Dropping the editable flag keeps a text editor from opening over the box, while the
    // checkable flag lets a click toggle it.
    return (TModeloEdicao::flags(index) & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!Marca(index) || role != Qt::CheckStateRole) return TModeloEdicao::setData(index, value, role);
    // A tick arrives as a check state and is passed on as a normal edit of the field: Qt::Checked
    // becomes "S", anything else "N". The write thus takes the same path as a typed value.
    return TModeloEdicao::setData(index, value.toInt() == Qt::Checked ? "S" : "N", Qt::EditRole);
  }

private:
  bool Marca(const QModelIndex& index) const {
    // The column is recognised by its field name, not by its position, so the grid's columns can
    // be reordered. A column without a field counts as an ordinary one.
    const db::TField* campo = FieldOfColumn(index.column());
    return campo && campo->FieldName() == "FLAG";
  }
};

// The texts are more than captions: the selected one goes unchanged into the filter and the report
// title. FormShow also spells "EM ABERTO" itself, so a renamed entry must be changed there too.
const QStringList kSituacoes = {"TODOS", "EM ABERTO", "COMPENSADO", "DEVOLVIDO"};

}  // namespace

TFormCheque::TFormCheque(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), cad_(cad) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormCheque", {1200, 640}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Cheques"));
  moldura.Titulo->setText(windowTitle());
  // The report output and the customer search are held in members that the handlers call, which
  // leaves one place to replace either of them.
  MostrarRelatorio = [](report::TPreparedReport& r) { report::SendPrepared(r, {}); };
  EscolherCliente = [this] { return PesquisarPessoa(dm_, this, 1, false); };

  auto* filtro = new QHBoxLayout();
  cbxSituacao = registrations::NovaLista(this, kSituacoes);
  cbxSituacao->setObjectName("cbxSituacao");
  cbxSituacao->setCurrentIndex(0);
  Data1 = registrations::NovaData(this);
  Data1->setObjectName("Data1");
  data2 = registrations::NovaData(this);
  data2->setObjectName("data2");
  cbxCliente = new QComboBox(this);
  cbxCliente->setObjectName("cbxCliente");
  btnIncluir = NovoBotao(this, "Incluir Cheque", "AdvGlowButton4");
  btnExcluir = NovoBotao(this, "Excluir Cheque", "AdvGlowButton5");
  btnImprimir = NovoBotao(this, "Imprimir", "AdvGlowButton6");
  btnFiltrar = NovoBotao(this, "&Filtrar", "AdvGlowButton1");
  filtro->addWidget(new QLabel(QString::fromUtf8("Situação"), this));
  filtro->addWidget(cbxSituacao);
  filtro->addWidget(new QLabel(QString::fromUtf8("Período de"), this));
  filtro->addWidget(Data1);
  filtro->addWidget(new QLabel(QString::fromUtf8("Até"), this));
  filtro->addWidget(data2);
  filtro->addWidget(new QLabel(QStringLiteral("Cliente"), this));
  filtro->addWidget(cbxCliente, 1);
  for (QPushButton* b : {btnIncluir, btnExcluir, btnImprimir, btnFiltrar}) filtro->addWidget(b);
  moldura.Layout->addLayout(filtro);

  // These are the fields handed over as editable. ID_CLIENTE is left out because it comes from the
  // customer search; the deposit, return and inclusion dates are grid columns too but are not in
  // this set.
  auto* modelo = new TModeloCheques(cad_.Cheques_local, {"FLAG", "CHEQUE", "BANCO", "AGENCIA", "CONTA", "VALOR",
                                                         "DATA_CHEQUE", "CPF_CNPJ", "CONTATO", "FONE", "RESPONSAVEL"});
  GridCheques = new TGradeEdicao(this, modelo, "cxGrid1",
                                {{"FLAG", " "},
                                 {"ID_CLIENTE", "Cód. Cliente"},
                                 {"CHEQUE", "Cheque"},
                                 {"BANCO", "Banco"},
                                 {"AGENCIA", "Agência"},
                                 {"CONTA", "Conta"},
                                 {"VALOR", "Valor"},
                                 {"DATA_CHEQUE", "Data Cheque"},
                                 {"CPF_CNPJ", "CPF / CNPJ"},
                                 {"CONTATO", "Nome Cheque"},
                                 {"FONE", "Fone"},
                                 {"RESPONSAVEL", "Responsável"},
                                 {"DATA_DEPOSITO", "Data Depósito"},
                                 {"DATA_DEVOLUCAO", "Data Devolução"},
                                 {"DATA_CAD", "Data Inclusão"}});
  // An editor opens on a double click or the edit key only, so selecting a cell or typing over it
  // by accident does not change a cheque.
  GridCheques->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  moldura.Layout->addWidget(GridCheques);
  // "Cód. Cliente" is picked, never typed.
  connect(GridCheques, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    // Only the column is taken from the click. The record that ClienteDoCheque changes is the one
    // the table currently stands on.
    const db::TField* campo = GridCheques->Modelo()->FieldOfColumn(i.column());
    if (campo && campo->FieldName() == "ID_CLIENTE") ClienteDoCheque();
  });

  auto* rodape = new QHBoxLayout();
  ckMarcaTodos = new QCheckBox(QStringLiteral("Marcar Todos"), this);
  ckMarcaTodos->setObjectName("ckMarcaTodos");
  EditDataMovimento = registrations::NovaData(this);
  EditDataMovimento->setObjectName("EditDataMovimento");
  cbxConta = new QComboBox(this);
  cbxConta->setObjectName("cbxConta");
  btnConfirma = NovoBotao(this, "Depositar", "btnConfirma");
  btnDevolver = NovoBotao(this, "Devolver", "AdvGlowButton3");
  btnSair = NovoBotao(this, "Sair", "btnSair");
  rodape->addWidget(ckMarcaTodos);
  rodape->addWidget(new QLabel(QStringLiteral("Data Movimento"), this));
  rodape->addWidget(EditDataMovimento);
  rodape->addWidget(new QLabel(QStringLiteral("Depoditar na Conta"), this));
  rodape->addWidget(cbxConta, 1);
  for (QPushButton* b : {btnConfirma, btnDevolver, btnSair}) rodape->addWidget(b);
  moldura.Layout->addLayout(rodape);

  connect(btnFiltrar, &QPushButton::clicked, this, &TFormCheque::AdvGlowButton1Click);
  connect(btnIncluir, &QPushButton::clicked, this, &TFormCheque::AdvGlowButton4Click);
  connect(btnExcluir, &QPushButton::clicked, this, &TFormCheque::AdvGlowButton5Click);
  connect(btnImprimir, &QPushButton::clicked, this, &TFormCheque::AdvGlowButton6Click);
  connect(ckMarcaTodos, &QCheckBox::clicked, this, &TFormCheque::ckMarcaTodosClick);
  connect(btnConfirma, &QPushButton::clicked, this, &TFormCheque::btnConfirmaClick);
  connect(btnDevolver, &QPushButton::clicked, this, &TFormCheque::AdvGlowButton3Click);
  connect(btnSair, &QPushButton::clicked, this, &TFormCheque::reject);
}

void TFormCheque::FormShow() {
  TFormPadrao::FormShow();
  // Fills a list from a query that must return the ID first and the text second. Clearing first
  // keeps entries from doubling when the form is shown again. The blank first entry carries 0,
  // which means no choice.
  const auto preencher = [this](QComboBox* lista, const char* sql) {
    lista->clear();
    lista->addItem(QString(), 0);
    db::TQuery q(dm_.RESTDataBase);
    q.SetSQL(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
      lista->addItem(Q(q.Fields(1).AsString()), static_cast<int>(q.Fields(0).AsInteger()));
  };
  preencher(cbxCliente, "SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = 1 ORDER BY RAZAOSOCIAL");
  preencher(cbxConta, "SELECT ID, DESCRICAO FROM CONTAS ORDER BY DESCRICAO");
  // The first listing is built here and does not read the filter controls; these count from the
  // first press of the filter button.
  TFiltroCheques abertos;
  abertos.Situacao = "EM ABERTO";
  Listar(abertos);
}

TFiltroCheques TFormCheque::Filtro() const {
  TFiltroCheques f;
  f.Situacao = cbxSituacao->currentText().toStdString();
  // The blank entry gives 0, and so does a list with nothing selected, because an invalid value
  // converts to 0.
  f.Cliente = cbxCliente->currentData().toInt();
  const rtl::Variant d1 = registrations::DataDe(Data1), d2 = registrations::DataDe(data2);
  // An empty date box leaves its end of the period as TFiltroCheques initialises it, so either
  // date can be given alone.
  if (!d1.IsNull()) f.Data1 = d1.AsDateTime();
  if (!d2.IsNull()) f.Data2 = d2.AsDateTime();
  return f;
}

void TFormCheque::Listar(const TFiltroCheques& filtro) {
  db::TTable& t = cad_.Cheques_local;
  // The order matters: the table is closed before its filter changes, and the old parameters are
  // cleared before CondicaoCheques receives the collection. Parameters of the previous filter
  // would otherwise remain beside the new ones.
  t.Close();
  t.Params().Clear();
  t.SetFilterSQL(CondicaoCheques(filtro, t.Params()));
  t.SetOrderBy("ID");
  t.Open();
}

void TFormCheque::AdvGlowButton1Click() { Listar(Filtro()); }

std::vector<int> TFormCheque::Listados() {
  db::TTable& t = cad_.Cheques_local;
  std::vector<int> ids;
  // Reads the rows by number instead of moving through the table, so the current record and the
  // grid's selection stay put. All loaded rows are returned whatever their FLAG: rows with IDs 4,
  // 9 and 12 give those three in that order.
  const int coluna = t.FieldByName("ID").Index();
  for (int linha = 0; linha < t.RecordCount(); ++linha)
    ids.push_back(static_cast<int>(t.RowValue(linha, coluna).AsInteger()));
  return ids;
}

void TFormCheque::AdvGlowButton4Click() {
  db::TTable& t = cad_.Cheques_local;
  // The new record is opened before the dialog, which then edits it in place on the same table.
  t.Append();
  TFormChequeCad cadastro(dm_, t, this);
  // Closing the dialog without accepting must not leave a half-filled record pending, so it is
  // cancelled. In the Browse state nothing is pending and there is nothing to cancel.
  if (ui::ShowModal(cadastro) != QDialog::Accepted && t.State() != db::TDataSetState::Browse) t.Cancel();
}

void TFormCheque::AdvGlowButton5Click() {
  db::TTable& t = cad_.Cheques_local;
  // Deletion acts on the table's current record and ignores the ticks, so a closed or empty table
  // leaves nothing to ask about.
  if (!t.Active() || t.IsEmpty()) return;
  if (!Confirma("Confirma Exclusão do Cheque?")) return;
  try {
    t.Delete();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao excluir: ", e);
  }
}

void TFormCheque::ClienteDoCheque() {
  db::TTable& t = cad_.Cheques_local;
  if (!t.Active() || t.IsEmpty()) return;
  // The search runs before Edit, so a cancelled choice leaves the record out of edit state and
  // untouched.
  const std::optional<TPessoaEscolhida> cliente = EscolherCliente();
  if (!cliente) return;
  try {
    t.Edit();
    // The customer's name replaces whatever was in CONTATO, and it is posted together with the ID
    // so the two cannot part.
    t.FieldByName("CONTATO").SetAsString(cliente->Nome);
    t.FieldByName("ID_CLIENTE").SetAsInteger(cliente->Id);
    t.Post();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao alterar: ", e);
  }
}

void TFormCheque::ckMarcaTodosClick() {
  db::TTable& t = cad_.Cheques_local;
  if (!t.Active()) return;
  try {
    for (t.First(); !t.Eof(); t.Next()) {
      t.Edit();
      // Flips each row on its own: "S" becomes "N", and any other value, a null included, becomes
      // "S". Each row is posted before moving to the next, and the loop moves the table's current
      // record.
      t.FieldByName("FLAG").SetAsString(t.FieldByName("FLAG").AsString() == "S" ? "N" : "S");
      t.Post();
    }
  } catch (const std::exception& e) {
    MostrarErro("Erro ao alterar: ", e);
  }
}

std::optional<rtl::TDateTime> TFormCheque::DataMovimento() {
  const rtl::Variant d = registrations::DataDe(EditDataMovimento);
  std::optional<rtl::TDateTime> data;
  // A missing date is passed on as an empty optional, so the rule function decides about it too
  // and no separate check is needed here.
  if (!d.IsNull()) data = d.AsDateTime();
  const std::string recusa = RecusaDataMovimento(data, HojeEstacao);
  // An empty text means there is no objection. Otherwise the user has already seen the reason and
  // the focus is on the date box, so callers just stop on nullopt and show nothing more.
  if (recusa.empty()) return data;
  Aviso(recusa);
  EditDataMovimento->setFocus();
  return std::nullopt;
}

void TFormCheque::btnConfirmaClick() {
  if (!Confirma("Confirmar Depósito?")) return;
  const std::optional<rtl::TDateTime> data = DataMovimento();
  if (!data) return;
  const int conta = cbxConta->currentData().toInt();
  // Catches the blank entry, which FormShow adds with 0, as well as a list without a selection.
  if (conta <= 0) {
    Aviso("Favor preencher a conta de destino.");
    return;
  }
  try {
    DepositarCheques(dm_, Listados(), *data, conta);
  } catch (const std::exception& e) {
    MostrarErro("Erro ao depositar: ", e);
  }
  // The deposit is given only IDs and works through dm_, so the open table has to be read again to
  // show its changes.
  cad_.Cheques_local.Refresh();
  core::TExec::ShowMess("Depósito concluído!", "Aviso", {"OK"}, core::MessConfirma);
}

void TFormCheque::AdvGlowButton3Click() {
  if (!Confirma("Confirmar DEVOLUÇÃO?")) return;
  // A return needs the same valid movement date as a deposit but no account, so cbxConta is not
  // looked at.
  const std::optional<rtl::TDateTime> data = DataMovimento();
  if (!data) return;
  try {
    DevolverCheques(dm_, Listados(), *data);
  } catch (const std::runtime_error& e) {
    Aviso(e.what());
    return;
  } catch (const std::exception& e) {
    MostrarErro("Erro ao devolver: ", e);
  }
  cad_.Cheques_local.Refresh();
  core::TExec::ShowMess("Devolução concluída!", "Aviso", {"OK"}, core::MessConfirma);
}

report::TPreparedReport TFormCheque::PrepararLista() {
  db::TTable& t = cad_.Cheques_local;
  // Twelve widths for twelve columns: the heading, the cheque rows and the total line each pass
  // twelve cells in the same order. Adding a column means changing all four places.
  TLinhasRelatorio l({12, 16, 18, 18, 22, 22, 22, 50, 26, 22, 22, 27}, report::TOrientation::Landscape);
  l.Titulo("Relatório de Cheques " + cbxSituacao->currentText().toStdString() + " de " +
           Data1->text().toStdString() + " até " + data2->text().toStdString());
  l.Branco();
  l.Linha({"ID", "Cliente", "Banco", "Agência", "Conta", "Cheque", "Data", "Nome", "Fone", "DT. Depós.",
           "DT. DEVOL.", "Valor"},
          true);
  // Gives an empty cell for a null date, as with a cheque not yet deposited or returned, instead
  // of formatting a date that does not exist.
  const auto data = [&t](const char* campo) {
    const db::TField& f = t.FieldByName(campo);
    return f.IsNull() ? std::string() : rtl::DateToStr(f.AsDateTime());
  };
  double total = 0;
  // Prints the rows the table holds now, in its ID order, and moves its current record while doing
  // so.
  for (t.First(); !t.Eof(); t.Next()) {
    l.Linha({t.FieldByName("ID").AsString(), t.FieldByName("ID_CLIENTE").AsString(), t.FieldByName("BANCO").AsString(),
             t.FieldByName("AGENCIA").AsString(), t.FieldByName("CONTA").AsString(),
             t.FieldByName("CHEQUE").AsString(), data("DATA_CHEQUE"), t.FieldByName("CONTATO").AsString(),
             t.FieldByName("FONE").AsString(), data("DATA_DEPOSITO"), data("DATA_DEVOLUCAO"),
             rtl::FormatFloat("###,###,##0.00", t.FieldByName("VALOR").AsFloat())});
    // Adds up the stored values, not the formatted texts: 100.50 and 49.50 give 150.00. With no
    // rows the total line still appears, with zero.
    total += t.FieldByName("VALOR").AsFloat();
  }
  l.Linha({"TOTAL", "", "", "", "", "", "", "", "", "", "", rtl::FormatFloat("###,###,##0.00", total)}, true);
  return l.Preparar();
}

void TFormCheque::AdvGlowButton6Click() {
  // Kept in a variable because MostrarRelatorio takes a non-const reference, which cannot bind to
  // a temporary.
  report::TPreparedReport r = PrepararLista();
  MostrarRelatorio(r);
}

}  // namespace cashier
