// Tdm: the functions the screens register, the profiles' permissions and
// numeric limits, and the supervisor release of a limit.

#include "core/AcessoFuncoes.h"
#include "core/Dialogos.h"
#include "core/Exec.h"
#include "core/dm.h"

namespace core {

namespace {
// Built anew for each call from the module's two connections, so no state is kept between calls.
TAcessoFuncoes Acesso(Tdm& dm) { return TAcessoFuncoes(dm.RESTDataBase, dm.Conexao); }
}  // namespace

void Tdm::CadastrarFuncao(int pTag, int pGrupo, const std::string& pDescricao) {
  Acesso(*this).CadastrarFuncao(pTag, pGrupo, pDescricao);
}

bool Tdm::VerificaFuncao(int pTag, int pPerfil) {
  return Acesso(*this).VerificaFuncao(pTag, pPerfil);
}

void Tdm::SalvarFuncao(int pTag, int pPerfil, const std::string& sAtivo) {
  Acesso(*this).SalvarFuncao(pTag, pPerfil, sAtivo);
}

void Tdm::SalvarTecla(int pTag, int pTecla, const std::string& sCtrl) {
  Acesso(*this).SalvarTecla(pTag, pTecla, sCtrl);
}

int Tdm::RetornaPerfilUsuario(int vID) { return Acesso(*this).RetornaPerfilUsuario(vID); }

double Tdm::ValidaLiberacao(const std::string& vCampo, int vPerfil, int& FIDUsuarioLib,
                            std::string& FUsuarioLib) {
  // Cleared first, so that a caller reusing its variables never sees the supervisor of an earlier
  // release.
  FUsuarioLib.clear();
  FIDUsuarioLib = 0;
  TAcessoFuncoes acesso = Acesso(*this);
  const double proprio = acesso.LimitePerfil(vPerfil, vCampo);
  // A profile with its own limit above zero is answered without any login.
  if (proprio > 0) return proprio;

  const auto& login = Dialogos().Login;
  const std::optional<TUsuarioLogado> supervisor = login ? login(*this) : std::nullopt;
  // With no dialog installed or the login cancelled, the result is zero or less and both outputs
  // stay empty.
  if (!supervisor) return proprio;
  FUsuarioLib = supervisor->NOMEUSUARIO;
  FIDUsuarioLib = supervisor->ID;
  // The supervisor's profile decides now: own limit 0 and supervisor's 10 give 10. The outputs
  // name the supervisor even when this limit is refused, so callers must judge by the returned
  // value.
  const double limite = acesso.LimitePerfil(RetornaPerfilUsuario(FIDUsuarioLib), vCampo);
  if (limite <= 0) TExec::ShowMess("Acesso negado!", "Aviso", {"OK"}, MessAviso);
  return limite;
}

}  // namespace core
