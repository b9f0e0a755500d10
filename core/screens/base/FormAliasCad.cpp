/*
 * Shows the editors for a new company profile beside a grid of the existing ones, both working on
 * dm_.cdsAlias. Saving appends a row from the editors and refuses a company name already in the
 * list; deleting removes the row selected in the grid. The editors are not bound to the data set:
 * they start empty and are read only on save, so selecting a company does not load its values into
 * them.
 */
#include "core/screens/base/FormAliasCad.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/dm.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/TitleBar.h"

namespace core {

namespace {

// The editor itself stops input at tamanho characters, pasted text included.
QLineEdit* NovoEdit(QWidget* parent, const char* name, int tamanho, bool senha = false) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(tamanho);
  if (senha) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

std::string Texto(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

TFormAliasCad::TFormAliasCad(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FormAliasCad");
  setWindowTitle(QStringLiteral("Cadastro de Empresa"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setStyleSheet("#FormAliasCad { border: 1px solid #202020; }");
  resize(820, 480);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  auto* titulo = new ui::TitleBar(this);
  btnFechar = titulo->AddButton(QStringLiteral("X"), "btnFechar");
  layout->addWidget(titulo);

  auto* corpo = new QHBoxLayout();
  corpo->setContentsMargins(10, 10, 10, 10);
  auto* esquerda = new QVBoxLayout();

  auto* dados = new QGroupBox(QStringLiteral("Dados"), this);
  dados->setObjectName("GroupDados");
  auto* formDados = new QFormLayout(dados);
  EditEmpresa = NovoEdit(dados, "EditEmpresa", 100);
  EditServidor = NovoEdit(dados, "EditServidor", 60);
  EditBase = NovoEdit(dados, "EditBase", 60);
  EditUsuario = NovoEdit(dados, "EditUsuario", 60);
  EditSenha = NovoEdit(dados, "EditSenha", 60, true);
  EditCAServidor = NovoEdit(dados, "EditCAServidor", 260);
  EditCAServidor->setToolTip(QStringLiteral(
      "Arquivo (.crt ou .pem) da autoridade certificadora que emitiu o certificado do servidor PostgreSQL. "
      "Informado, a conexão é cifrada (TLS) e só se faz com o servidor de nome e certificado verificados; "
      "vazio, o servidor não é verificado."));
  formDados->addRow(QStringLiteral("Empresa"), EditEmpresa);
  formDados->addRow(QStringLiteral("Servidor"), EditServidor);
  formDados->addRow(QStringLiteral("Base"), EditBase);
  formDados->addRow(QStringLiteral("Usuário"), EditUsuario);
  formDados->addRow(QStringLiteral("Senha"), EditSenha);
  formDados->addRow(QStringLiteral("Autoridade Certificadora (TLS)"), EditCAServidor);
  esquerda->addWidget(dados);

  auto* api = new QGroupBox(QStringLiteral("API"), this);
  api->setObjectName("GroupAPI");
  auto* formApi = new QFormLayout(api);
  EditAPIServer = NovoEdit(api, "EditAPIServer", 100);
  EditAPIPorta = NovoEdit(api, "EditAPIPorta", 50);
  EditAPIUser = NovoEdit(api, "EditAPIUser", 100);
  EditAPISenha = NovoEdit(api, "EditAPISenha", 100, true);
  formApi->addRow(QStringLiteral("Servidor"), EditAPIServer);
  formApi->addRow(QStringLiteral("Porta"), EditAPIPorta);
  formApi->addRow(QStringLiteral("Usuário"), EditAPIUser);
  formApi->addRow(QStringLiteral("Senha"), EditAPISenha);
  esquerda->addWidget(api);

  auto* modo = new QGroupBox(QStringLiteral("Modo de Operação"), this);
  modo->setObjectName("GroupModo");
  auto* layoutModo = new QHBoxLayout(modo);
  chkAbrePreVenda = new QCheckBox(QStringLiteral("Terminal de Pedidos"), modo);
  chkAbrePreVenda->setObjectName("chkAbrePreVenda");
  chkOnline = new QCheckBox(QStringLiteral("Terminal Online"), modo);
  chkOnline->setObjectName("chkOnline");
  layoutModo->addWidget(chkAbrePreVenda);
  layoutModo->addWidget(chkOnline);
  esquerda->addWidget(modo);

  auto* botoes = new QHBoxLayout();
  btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
  btnExcluir->setObjectName("btnExcluir");
  for (QPushButton* b : {btnSalvar, btnExcluir}) {
    b->setMinimumHeight(34);
    // With autoDefault on, Enter in an editor of the dialog would press one of these buttons; off,
    // saving and deleting need a press of their own.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    botoes->addWidget(b);
  }
  esquerda->addLayout(botoes);
  esquerda->addStretch();
  // The stretch of 3 against the grid's 2 gives the editors about three fifths of the width.
  corpo->addLayout(esquerda, 3);

  // The model works on the data module's own cdsAlias, not on a copy, so rows added or deleted
  // here change the list the profile chooser reads.
  model_ = new ui::TDataSetModel(&dm_.cdsAlias, this);
  // The grid marks the profile under the cursor, the one "Excluir" deletes.
  auto* grid = new TGridDados(model_, "GridEmpresas", this);
  // Only the names are listed; the connection values stay out of sight.
  grid->DefinirColunas({{"EMPRESA", "", 0}});
  grid->setCurrentIndex(model_->index(model_->CurrentRow(), model_->ColumnOfField("EMPRESA")));
  GridEmpresas = grid;
  corpo->addWidget(GridEmpresas, 2);
  layout->addLayout(corpo);

  // The two station modes exclude each other.
  connect(chkAbrePreVenda, &QCheckBox::toggled, this, [this](bool on) {
    // Only switching on clears the other box. Clearing it calls the other handler with false,
    // which does nothing, so the two never call each other in circles and both boxes may be off.
    if (on) chkOnline->setChecked(false);
  });
  connect(chkOnline, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chkAbrePreVenda->setChecked(false);
  });
  connect(btnSalvar, &QPushButton::clicked, this, &TFormAliasCad::btnSalvarClick);
  connect(btnExcluir, &QPushButton::clicked, this, &TFormAliasCad::btnExcluirClick);
  connect(btnFechar, &QToolButton::clicked, this, &QDialog::reject);
}

// Always adds a profile and never changes one. The company name must be unique because the chooser
// finds a profile by that name; a duplicate ends the save with a notice before anything is
// appended.
void TFormAliasCad::btnSalvarClick() {
  db::TClientDataSet& alias = dm_.cdsAlias;
  if (alias.Locate("EMPRESA", {Texto(EditEmpresa)})) {
    TExec::ShowMess("Empresa já está cadastrada!", "Aviso", {"OK"}, MessAviso);
    return;
  }
  try {
    // The new row stays pending from here to Post, and an exception at any step in between goes to
    // the handler below.
    alias.Append();
    alias.FieldByName("EMPRESA").SetAsString(Texto(EditEmpresa));
    alias.FieldByName("SERVIDOR").SetAsString(Texto(EditServidor));
    alias.FieldByName("BASE").SetAsString(Texto(EditBase));
    alias.FieldByName("USUARIO").SetAsString(Texto(EditUsuario));
    alias.FieldByName("CA_SERVIDOR").SetAsString(Texto(EditCAServidor));
    alias.FieldByName("API_SERVER").SetAsString(Texto(EditAPIServer));
    alias.FieldByName("API_PORTA").SetAsString(Texto(EditAPIPorta));
    alias.FieldByName("API_USER").SetAsString(Texto(EditAPIUser));
    // The two passwords go through the data module instead of being set here like the other
    // fields. The call passes no company name and is made between Append and Post, while the new
    // row is still open, so it should not be moved out of that span.
    dm_.GravarSegredosPerfil(Texto(EditSenha), Texto(EditAPISenha));
    // Both modes are stored as "S" or "N"; since the boxes clear each other, at most one of them
    // is "S".
    alias.FieldByName("PEDIDO").SetAsString(chkAbrePreVenda->isChecked() ? "S" : "N");
    alias.FieldByName("ONLINE").SetAsString(chkOnline->isChecked() ? "S" : "N");
    alias.Post();
  } catch (const std::exception& e) {
    // A failure after Append leaves a half-filled row in Insert state, and cancelling drops it.
    // When Append itself failed there may be nothing to cancel, hence the test of the state.
    if (alias.State() == db::TDataSetState::Insert) alias.Cancel();
    TExec::ShowMess(std::string("Erro ao salvar empresa: ") + e.what(), "Erro", {"OK"},
                    MessError);
  }
}

// Deletes the company selected in the grid after a confirmation; with an empty list it does not
// even ask.
void TFormAliasCad::btnExcluirClick() {
  db::TClientDataSet& alias = dm_.cdsAlias;
  if (alias.IsEmpty()) return;
  // The answer is the pressed button's position: 0 is "SIM", and any other value keeps the
  // profile.
  if (TExec::ShowMess("Deseja excluir empresa selecionada?", "Pergunta", {"SIM", "NÃO"},
                      MessPergunta) != 0)
    return;
  // Delete works on the data set's current row, so the grid's row is made current first. Without a
  // valid grid index the data set stays on the row it already has.
  const QModelIndex atual = GridEmpresas->currentIndex();
  if (atual.isValid()) model_->MoveToRow(atual.row());
  try {
    alias.Delete();
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Erro ao excluir empresa: ") + e.what(), "Erro", {"OK"},
                    MessError);
  }
}

}  // namespace core
