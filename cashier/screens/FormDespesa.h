#pragma once
// "Operação": the entry of one cash operation of a cashier opening or a
// worksheet shift — group, seller, description and value — that the caller
// reads and writes; the dialog itself writes nothing. The account is hidden
// unless the caller asks for it (ExigirConta), and then it must be chosen.

#include <string>

#include "core/screens/base/FormPadrao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cashier {

class TFormDespesa : public core::TFormPadrao {
  Q_OBJECT
public:
  // The group list, by position: 2 and 3 are credits, every other one a debit.
  static const std::vector<std::string>& Grupos();

  explicit TFormDespesa(core::Tdm& dm, QWidget* parent = nullptr);

  // A seller id the caller may preset (shown selected) or store.
  int vVendedor = 0;

  QLabel* LabelTitulo;
  QComboBox *cbxGrupo, *cbxVendedor, *cbxConta;
  QLineEdit *EditHistorico, *EditValor;
  QPushButton *btnOK, *btnCancelar;

  void FormShow() override;
  // Shows the account list and refuses "OK" until an account is chosen.
  void ExigirConta();

  // ---- what was entered
  int IndiceGrupo() const;          // -1 when no group was chosen
  std::string Grupo() const;        // empty when none
  std::string TipoGrupo() const;    // "C" or "D"
  int IdVendedor() const;           // 0 when none
  int IdConta() const;              // 0 when none
  std::string Historico() const;
  double Valor() const;

  void OKClick();

private:
  bool exigirConta_ = false;
};

}  // namespace cashier
