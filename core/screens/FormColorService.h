#pragma once
// "COLOR SERVICE": the description and price of a colour-service product
// line, asked by the order item entry, which reads both after an OK result.
// Created once at start-up and reused; nothing is reset between uses.

#include "core/screens/base/FormPadrao.h"

class QLineEdit;
class QPushButton;

namespace core {

class TFormColorService : public TFormPadrao {
  Q_OBJECT
public:
  explicit TFormColorService(Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* EditDescricao;
  QLineEdit* Valor;  // money, two decimals
  QPushButton* btnConfirma;
  QPushButton* btnCancelar;

  // The price typed (0 when empty or unreadable).
  double Preco() const;

  void btnConfirmaClick();
};

// The one instance, created at start-up.
extern TFormColorService* FormColorService;

}  // namespace core
