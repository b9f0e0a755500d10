/*
 * Helpers for screen tests that need a supervisor's release: they insert profiles and users, type
 * a login as a person would, and read back what the screen and the audit log say. A test first
 * creates a profile, then a user pointing to its code, and then drives the login form with that
 * user's name and plain password.
 */
#include "tests/telas/Liberacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/PasswordHash.h"
#include "core/screens/base/FormLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace testing_telas {

// An empty `funcoes` makes a profile with no function granted.
void NovoPerfil(db::TConnection& conexao, int codigo, const std::string& descricao, std::initializer_list<int> funcoes) {
  conexao.ExecSQL("INSERT INTO PERFIL (CODIGO, DESCRICAO) VALUES (:C, :D)", {{"C", codigo}, {"D", descricao}});
  for (int funcao : funcoes)
    conexao.ExecSQL("INSERT INTO PERFIL_FUNCAO (ID_PERFIL, ID_FUNCAO, Ativo) VALUES (:P, :F, 'S')",
                    {{"P", codigo}, {"F", funcao}});
}

// The password is stored hashed, while DigitarLogin() types it in plain text. `nome` fills both
// the user name and the full name.
void NovoUsuario(db::TConnection& conexao, int id, const std::string& nome, const std::string& senha, int perfil,
                 int empresa) {
  conexao.ExecSQL(
      "INSERT INTO USUARIO (ID, NOMEUSUARIO, NOMECOMPLETO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE) "
      "VALUES (:ID, :NOME, :NOME, :SENHA, :PERFIL, :EMPRESA)",
      {{"ID", id}, {"NOME", nome}, {"SENHA", core::HashPassword(senha, 1000)}, {"PERFIL", perfil},
       {"EMPRESA", empresa}});
}

int DigitarLogin(core::TFormLogin& login, const std::string& usuario, const std::string& senha) {
  // Replaces the form's wait with one that returns at once, so attempts do not slow the test; it
  // stays replaced on this form.
  login.Esperar = [](std::chrono::milliseconds) {};
  // Clearing both fields lets the same form be used for several attempts in a row.
  login.edtUsuario->clear();
  login.edtSenha->clear();
  login.edtUsuario->setFocus();
  QTest::keyClicks(login.edtUsuario, QString::fromStdString(usuario));
  QTest::keyClick(login.edtUsuario, Qt::Key_Return);
  QTest::keyClicks(login.edtSenha, QString::fromStdString(senha));
  QTest::keyClick(login.edtSenha, Qt::Key_Return);
  return login.result();
}

// isVisibleTo() tells whether a label would show if the form were shown, so this works on a form
// never opened. The first match is given, or "" when no label speaks of a supervisor.
std::string AvisoDeLiberacao(const core::TFormLogin& login) {
  // Whatever label says it: the screen's own words, not its field names.
  for (const QLabel* rotulo : login.findChildren<QLabel*>())
    if (rotulo->isVisibleTo(&login) && rotulo->text().contains(QStringLiteral("supervisor")))
      return rotulo->text().toStdString();
  return {};
}

// Gives the entries of one function in the order of their IDs; no entry gives an empty list.
std::vector<std::string> LinhasDoLog(db::TConnection& auditoria, int tag) {
  db::TQuery q(auditoria, "qryLog");
  q.SetSQL("SELECT FUNCAO FROM LOG WHERE ID_FUNCAO = :T ORDER BY ID");
  q.ParamByName("T").SetAsInteger(tag);
  q.Open();
  std::vector<std::string> linhas;
  for (; !q.Eof(); q.Next()) linhas.push_back(q.FieldByName("FUNCAO").AsString());
  return linhas;
}

}  // namespace testing_telas
