/*
 * Edits the users of the current company on top of TFormCadPadrao. The constructor binds the
 * editors to cad.USUARIO, and FormShow fills the profile and seller lists and then shows the row's
 * values in them. Searching adds a company condition, while editing and saving first pass through
 * DeOutraEmpresa, which stops them on another company's row. The password travels outside the
 * field binding: Ac_SalvarExecute hashes what was typed and puts it in the row just before the
 * base class saves.
 */
#include "core/screens/FormCadUsuario.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "core/Exec.h"
#include "core/PasswordHash.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/Tag.h"
#include "registrations/RegrasCadastro.h"
#include "registrations/dmCadastros.h"

namespace core {

namespace {

// Creates an empty list owned by pai and tagged like the other editable fields; its items come
// later, from CarregarListas.
QComboBox* NovaLista(QWidget* pai, const char* nome) {
  auto* lista = new QComboBox(pai);
  lista->setObjectName(nome);
  ui::SetTag(lista, TFormCadPadrao::kTagEdicao);
  return lista;
}

}  // namespace

TFormCadUsuario::TFormCadUsuario(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormCadPadrao(dm, cad.USUARIO, parent), IteracoesSenha(kPasswordIterations), cad_(cad) {
  setObjectName("FormCadUsuario");
  setWindowTitle(QStringLiteral("Cadastro de Usuários"));

  auto* campos = new QFormLayout(pnlCadastro);
  EditID = new QLineEdit(pnlCadastro);
  EditID->setObjectName("EditID");
  EditID->setReadOnly(true);
  EditNomeCompleto = new QLineEdit(pnlCadastro);
  EditNomeCompleto->setObjectName("EditNomeCompleto");
  cbxPerfil = NovaLista(pnlCadastro, "cbxPerfil");
  cbxVendedor = NovaLista(pnlCadastro, "cbxVendedor");
  EditLogin = new QLineEdit(pnlCadastro);
  EditLogin->setObjectName("EditLogin");
  ui::DigitarMaiusculas(EditLogin);  // the login screen types names in upper case
  EditSenha = new QLineEdit(pnlCadastro);
  EditSenha->setObjectName("EditSenha");
  EditSenha->setEchoMode(QLineEdit::Password);
  for (QLineEdit* editor : {EditNomeCompleto, EditLogin, EditSenha}) ui::SetTag(editor, kTagEdicao);
  campos->addRow(QStringLiteral("ID"), EditID);
  campos->addRow(QStringLiteral("Nome Completo"), EditNomeCompleto);
  campos->addRow(QStringLiteral("Perfil"), cbxPerfil);
  campos->addRow(QStringLiteral("Vendedor Vinculado"), cbxVendedor);
  campos->addRow(QStringLiteral("Login"), EditLogin);
  campos->addRow(QStringLiteral("Senha"), EditSenha);

  // EditSenha is left out of these bindings on purpose: bound to PASSWORD, it would show the
  // stored hash and could write plain text back.
  VincularCampo(EditID, "ID");
  VincularCampo(EditNomeCompleto, "NOMECOMPLETO");
  VincularCampo(cbxPerfil, "ID_PERFIL");
  VincularCampo(cbxVendedor, "ID_VENDEDOR");
  VincularCampo(EditLogin, "NOMEUSUARIO");
  FSetfocus = EditNomeCompleto;

  DefinirPesquisa("USUARIO",
                  {{"CÓD.", "ID", TComparacao::Numero},
                   {"NOME", "NOMECOMPLETO", TComparacao::Prefixo},
                   {"LOGIN", "NOMEUSUARIO", TComparacao::Prefixo}},
                  "ID");
  // The list never reads the password's hash; each column it shows has a title.
  DefinirColunasPesquisa({"ID", "NOMECOMPLETO", "NOMEUSUARIO", "ID_PERFIL", "ID_VENDEDOR", "ID_CONTRIBUINTE",
                          "ADMINISTRADOR", "BLOQUEADO"});
  // Names the same eight columns, in the same order, as the list above; a column added to one
  // belongs in the other too.
  GridPesquisa->DefinirColunas({{"ID", "ID"},
                                {"NOMECOMPLETO", "Nome Completo"},
                                {"NOMEUSUARIO", "Login"},
                                {"ID_PERFIL", "Perfil"},
                                {"ID_VENDEDOR", "Vendedor Vinculado"},
                                {"ID_CONTRIBUINTE", "Empresa"},
                                {"ADMINISTRADOR", "Administrador"},
                                {"BLOQUEADO", "Bloqueado"}});
  cbxPesquisa->setCurrentIndex(1);
  SecaoDados().Detail.Height = 6;
  SecaoDados().Detail.AddField({0, 0, 20, 6}, "ID");
  SecaoDados().Detail.AddField({22, 0, 100, 6}, "NOMECOMPLETO");
  SecaoDados().Detail.AddField({124, 0, 66, 6}, "NOMEUSUARIO");
}

int TFormCadUsuario::EmpresaAtual() const { return cad_.Regras().EmpresaAtual(); }

void TFormCadUsuario::CarregarListas() {
  // Every profile: another screen may have left the list narrowed.
  db::TTable& perfis = cad_.PERFIL;
  // The table is shared through cad_, so it is reopened without a filter before it is read.
  perfis.Close();
  perfis.SetFilterSQL("");
  perfis.Open();
  cbxPerfil->clear();
  // Each item shows the description and carries CODIGO as its data, the value that ID_PERFIL
  // refers to.
  for (perfis.First(); !perfis.Eof(); perfis.Next())
    cbxPerfil->addItem(QString::fromStdString(perfis.FieldByName("DESCRICAO").AsString()),
                       QString::fromStdString(perfis.FieldByName("CODIGO").AsString()));
  // The loop leaves the shared table past its last row, so it is put back on the first.
  perfis.First();

  db::TQuery vendedores(dm_.RESTDataBase, "sqlVendedores");
  vendedores.SetSQL("SELECT ID, NOME FROM VENDEDOR ORDER BY NOME");
  vendedores.Open();
  cbxVendedor->clear();
  // No First() is needed, as a query just opened stands on its first row.
  for (; !vendedores.Eof(); vendedores.Next())
    cbxVendedor->addItem(QString::fromStdString(vendedores.FieldByName("NOME").AsString()),
                         QString::fromStdString(vendedores.FieldByName("ID").AsString()));
}

// A failure to load the lists is reported and the screen still opens, with whatever items were
// added before the error.
void TFormCadUsuario::FormShow() {
  TFormCadPadrao::FormShow();
  try {
    CarregarListas();
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Não foi possivel Fazer a Consulta ") + e.what(), "Erro", {"OK"}, MessError);
  }
  // The lists were refilled: show the row's values in them again.
  MostrarCampo(cbxPerfil, dsDados.Active() ? dsDados.FindField("ID_PERFIL") : nullptr);
  MostrarCampo(cbxVendedor, dsDados.Active() ? dsDados.FindField("ID_VENDEDOR") : nullptr);
}

// The condition is rebuilt on every click, so it follows the current company: for company 3 it
// reads "ID_CONTRIBUINTE = 3".
void TFormCadUsuario::btnPesquisaClick() {
  DefinirCondicaoPesquisa("ID_CONTRIBUINTE = " + std::to_string(EmpresaAtual()));
  TFormCadPadrao::btnPesquisaClick();
}

bool TFormCadUsuario::DeOutraEmpresa() {
  // A row being inserted has no stored company to compare, so it passes, as does a closed or empty
  // table.
  if (!dsDados.Active() || dsDados.IsEmpty() || dsDados.State() == db::TDataSetState::Insert) return false;
  // OldValue is the company before any pending edit, so changing the field in memory can't get a
  // row past this check. A null company counts as another company.
  const rtl::Variant empresa = dsDados.FieldByName("ID_CONTRIBUINTE").OldValue();
  if (!empresa.IsNull() && empresa.AsInteger() == EmpresaAtual()) return false;
  TExec::ShowMess("Este usuário pertence a outra empresa.", "Aviso", {"OK"}, MessAviso);
  return true;
}

void TFormCadUsuario::Ac_EditarExecute() {
  if (DeOutraEmpresa()) return;
  // Text left over from an earlier row would otherwise be hashed as this user's new password on
  // the next save.
  EditSenha->clear();
  TFormCadPadrao::Ac_EditarExecute();
}

// All checks come before the row is touched, so a refused save leaves it unchanged and puts the
// focus on the field to fill in.
void TFormCadUsuario::Ac_SalvarExecute() {
  if (DeOutraEmpresa()) return;
  const std::string senha = EditSenha->text().toStdString();
  // Trimming is only for this test, so a login of blanks is refused. The password is not trimmed:
  // spaces count as a typed password.
  if (rtl::Trim(EditLogin->text().toStdString()).empty()) {
    TExec::ShowMess("Favor informar o login do usuário.", "Aviso", {"OK"}, MessAviso);
    EditLogin->setFocus();
    return;
  }
  const bool novo = dsDados.State() == db::TDataSetState::Insert || dsDados.IsEmpty();
  if (novo && senha.empty()) {
    TExec::ShowMess("Favor informar a senha do usuário.", "Aviso", {"OK"}, MessAviso);
    EditSenha->setFocus();
    return;
  }
  // The row must be in edit state before PASSWORD can be set; this covers a save asked for without
  // Ac_EditarExecute first.
  if (!Editando() && !dsDados.IsEmpty()) dsDados.Edit();
  // Set before the base save so that the hash is stored together with the other fields; with
  // nothing typed, PASSWORD is not touched.
  if (!senha.empty()) dsDados.FieldByName("PASSWORD").SetAsString(HashPassword(senha, IteracoesSenha));
  TFormCadPadrao::Ac_SalvarExecute();
  EditSenha->clear();
}

}  // namespace core
