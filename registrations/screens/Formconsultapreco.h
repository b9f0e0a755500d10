#pragma once
// "Consulta Produto": the counter's price look-up and product picker.
//
// A caller creates a fresh instance, sets the options, shows it modally and
// frees it:
//
//   TFormconsultapreco consulta(dm);
//   consulta.FConfirma = true;   // a chosen row closes with Accepted
//   consulta.vInativo = true;    // inactive products are listed too
//   if (ui::ShowModal(consulta) == QDialog::Accepted) {
//     db::TQuery& linha = consulta.sqlp();   // ID, ID_GRADE, DESC_GRADE, nome, valor_venda, ...
//   }
//
// Enter in "Código de Barras/Referência" finds by reference, bar code or
// code (TConsultaProdutos::PorCodigo); every change of "Descrição" finds by
// the beginning of the name. With FConfirma, a single row found closes the
// screen at once, and in the grid a double click or any character key
// chooses the current row. Esc and "X" close without a choice.

#include <memory>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "registrations/ConsultaProdutos.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace registrations {

class TFormconsultapreco : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormconsultapreco(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormconsultapreco() override;

  bool FConfirma = false;
  bool vInativo = false;

  QLineEdit* EditBarras = nullptr;
  QLineEdit* EditNome = nullptr;
  core::TGridDados* GridConsulta = nullptr;
  QLabel* LabelTitulo;
  QToolButton* btnFechar;

  // The result list; its current row is the choice.
  db::TQuery& sqlp() { return consulta_.Linhas(); }

  void EditBarrasEnter();
  void EditNomeChange();
  void Escolher();

  void FormKeyPress(QChar& Key) override;

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  TConsultaProdutos consulta_;
};

}  // namespace registrations
