#pragma once
// Profiles, users and the supervisor's login of the tests of who may do
// what: a profile with the functions it is allowed, a user of it, the login
// typed as a user types it, and the function log's rows of one function.

#include <initializer_list>
#include <string>
#include <vector>

namespace core {
class TFormLogin;
}
namespace db {
class TConnection;
}

namespace testing_telas {

// Profile `codigo` with "S" for each of `funcoes` (and no row for any other).
void NovoPerfil(db::TConnection& conexao, int codigo, const std::string& descricao, std::initializer_list<int> funcoes);
// A user of company `empresa` with a cheaply hashed password.
void NovoUsuario(db::TConnection& conexao, int id, const std::string& nome, const std::string& senha, int perfil,
                 int empresa);
// Types the user and the password into emptied fields, Enter after each; the
// login's result. The delay after failures is not waited for.
int DigitarLogin(core::TFormLogin& login, const std::string& usuario, const std::string& senha);
// The text of the login screen's notice of a supervisor's release; empty
// while it is hidden.
std::string AvisoDeLiberacao(const core::TFormLogin& login);
// The FUNCAO texts of the LOG rows of function `tag`, oldest first.
std::vector<std::string> LinhasDoLog(db::TConnection& auditoria, int tag);

}  // namespace testing_telas
