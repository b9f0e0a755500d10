#pragma once
// "Senha": the seller's password on the order screens. The caller compares
// what was typed with the seller's stored hash (SenhaVendedorConfere).

#include <string>

#include "core/screens/base/FormPadrao.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace sales {

class TFormSenhaPedido : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormSenhaPedido(core::Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLineEdit* Password;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

  void FormShow() override;
  // Enter in the password confirms it, as "OK" does.
  void FormKeyPress(QChar& Key) override;
};

// Whether the typed password is the one whose salted hash the seller has.
bool SenhaVendedorConfere(const std::string& digitada, const std::string& armazenada);

// What became of one password prompt.
enum class TSenhaDigitada { Correta, Errada, Vazia, Cancelada };

// Shows the prompt with an empty box; a wrong non-empty password is told
// ("Senha incorreta").
TSenhaDigitada PedirSenhaVendedor(core::Tdm& dm, QWidget* pai, const std::string& armazenada);

}  // namespace sales
