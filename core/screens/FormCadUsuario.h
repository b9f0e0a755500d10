#pragma once
// "Usuários": the users of the current company (USUARIO through the
// master-data module's table): name, profile, linked seller, login and
// password. The search lists this company's users only, and a user of
// another company is never edited here, so a save never moves a user
// between companies. The password editor never shows the stored hash: a
// typed password is stored as a new salted hash, an empty one keeps the
// stored hash, and a new user needs one.

#include "core/screens/base/FormCadPadrao.h"

class QComboBox;

namespace registrations {
class TdmCadastros;
}

namespace core {

class TFormCadUsuario : public TFormCadPadrao {
  Q_OBJECT
public:
  TFormCadUsuario(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  QLineEdit* EditID;
  QLineEdit* EditNomeCompleto;
  QComboBox* cbxPerfil;
  QComboBox* cbxVendedor;
  QLineEdit* EditLogin;
  QLineEdit* EditSenha;

  // Iterations of the password hash (tests use fewer).
  int IteracoesSenha;

  void FormShow() override;
  void btnPesquisaClick() override;
  void Ac_EditarExecute() override;
  void Ac_SalvarExecute() override;

private:
  int EmpresaAtual() const;
  // The row in the table belongs to another company (message shown).
  bool DeOutraEmpresa();
  void CarregarListas();

  registrations::TdmCadastros& cad_;
};

}  // namespace core
