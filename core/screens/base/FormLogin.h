#pragma once
// The one login screen: a user of the current company (the lowest company
// id) by login name or numeric id, with the password checked against the
// salted hash stored in USUARIO. It records nobody: on success the caller
// reads sqlUsuario and vIDEmpresa. Each failure is written to the function
// log, and repeated failures for a name make its next attempts wait
// (TTentativasLogin).

#include <chrono>
#include <functional>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace core {

// A database without a company or without users: what to do (the set-up of
// a new server database, which the embedded one gets at its installation).
inline constexpr const char* kBaseSemPreparo =
    "Esta base de dados ainda não foi preparada: não há empresa ou usuário cadastrado. Prepare-a neste "
    "terminal com \"trumoadm --init-server <servidor> <base>\", que cria a empresa e o usuário ADMIN "
    "(veja \"Several terminals on a PostgreSQL server\" no README).";

class TFormLogin : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormLogin(Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* edtUsuario;  // login name or id, upper case
  QLineEdit* edtSenha;
  QLabel* LabelTitulo;
  QLabel* LabelEmpresa;
  // Under the company's name while a supervisor is asked to release a
  // function (hidden otherwise).
  QLabel* LabelLiberacao;
  QLabel* ImageLogo;
  QLabel* Image3;  // background picture of the business kind
  QWidget* PanelEsquerdo;
  QPushButton* btnEntrar;
  QPushButton* btnCancelar;
  QToolButton* btnFechar;
  QToolButton* btnMinimizar;

  // After a successful login: ID, NOMEUSUARIO, ID_PERFIL and the profile's DESCRICAO.
  db::TQuery sqlUsuario;
  // ID and NOMEFANTASIA of every company, lowest id first; read again at
  // each attempt.
  db::TQuery sqlEmpresa;
  // The company of a successful login.
  int vIDEmpresa = 0;
  // Waits before an attempt is checked, the screen's input held meanwhile
  // (replaceable for tests).
  std::function<void(std::chrono::milliseconds)> Esperar;

  void FormShow() override;
  // Enter from the user field to the password, from the password to
  // "ENTRAR"; Esc and the base form's keys do nothing here.
  void FormKeyPress(QChar& Key) override;
  void btnEntrarClick();
  // The login is a supervisor's release of `funcao` (its caption as the
  // screen shows it): the screen says so, naming it.
  void PedirLiberacao(const std::string& funcao);

  // The picture of the business kind (Tdm::vTipoEmpresa), empty for none.
  static std::string FundoDoTipo(const std::string& pasta, int tipoEmpresa);

private:
  // Reads the companies again and shows the first one's name.
  void LerEmpresa();
  bool SemUsuarios();
  void EsperarNaTela(std::chrono::milliseconds espera);
  void RegistrarFalha(const std::string& usuario);
  // The company record of the master-data module shows that company only.
  void RestringirEmpresa(int empresa);
  // The first user of the company with that column value whose stored hash
  // matches the password; 0 when none does.
  int UsuarioValido(const std::string& condicao, const rtl::Variant& valor,
                    const std::string& senha, int empresa);
};

}  // namespace core
