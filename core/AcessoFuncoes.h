#pragma once
// The statements of the access control: functions (FUNCOES) registered by the
// screens' actions, their stored shortcuts, the profiles' permissions
// (PERFIL_FUNCAO) and numeric limits (PERFIL). Tdm runs them on its own
// connections; the main menu's registration thread on a connection of its own.

#include <optional>
#include <string>

namespace db {
class TCustomConnection;
}

namespace core {

// What the database says of one action's function.
struct TRegistroFuncao {
  std::optional<int> Chave;  // stored shortcut key (virtual-key code)
  bool Ctrl = false;         // the stored shortcut is Ctrl + key
  bool Permitida = true;     // the profile may use it (true when nothing was checked)
};

class TAcessoFuncoes {
public:
  // rest: the path of the function, permission and profile reads; direta: the
  // direct connection (shortcut update, a user's profile). May be the same.
  TAcessoFuncoes(db::TCustomConnection& rest, db::TCustomConnection& direta);

  // Inserts the function when it is new; an existing row is never changed.
  // Tag 0 registers nothing.
  void CadastrarFuncao(int pTag, int pGrupo, const std::string& pDescricao);
  // Profile 1 may use every function; any other only those whose row says "S".
  bool VerificaFuncao(int pTag, int pPerfil);
  // Updates an existing permission row only.
  void SalvarFuncao(int pTag, int pPerfil, const std::string& sAtivo);
  void SalvarTecla(int pTag, int pTecla, const std::string& sCtrl);
  // The user's profile; 0 when there is no such user.
  int RetornaPerfilUsuario(int vID);
  // A numeric limit column of the profile's row (0 when there is no row or
  // no value). Raises std::invalid_argument for a name that is not one of them.
  double LimitePerfil(int vPerfil, const std::string& vCampo);

  // Registers one action's function, reads its stored shortcut and, when
  // perfil is not 0, tests the profile's permission.
  TRegistroFuncao Registrar(int tag, int grupo, const std::string& descricao, int perfil);

  static constexpr std::size_t kTamanhoDescricao = 100;

private:
  db::TCustomConnection& rest_;
  db::TCustomConnection& direta_;
};

}  // namespace core
