#pragma once
// "Relatório do Caixa": the closing report of the order desk's cashier, as
// the detailed A4 report or the 40-column closing text for the receipt
// printer; with "Caixa Físico" the counted cash of the opening is entered
// and printed beside the calculated amounts. The order desk opens it with
// its order type (pTipoPedido).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace cashier {

class TFormRelCaixaPedidos : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TFormRelCaixaPedidos(core::Tdm& dm, QWidget* parent = nullptr);

  std::string pTipoPedido;
  // The order desk's one-cashier-per-shift setting (CAIXATURNOPV).
  bool FCaixaturnoPV = false;
  // The closing text's way to the receipt printer.
  std::function<void(const std::vector<std::string>&)> EnviarImpressao;

  QDateEdit *Data1, *data2;
  QLabel* LabelCaixa;
  QLineEdit* EditCaixa;
  QCheckBox* chkCaixaFisico;
  QRadioButton *rbDetalhado, *rbSimples;
  QPushButton* btnCaixaFisico;

  void FormShow() override;
  void ImprimirRelatorio() override;
  void InformarCaixaFisico();

private:
  // The opening of "Nº Caixa"; false (with a message) when the text is no whole number.
  bool LerCaixa(std::optional<int>& caixa);
  void MontarDetalhado(const struct TFechamentoPedidos& f, bool comFisico);
};

// "Informar Caixa Físico": the counted amount of each payment form of the
// opening, beside what the sales give.
class TFormCaixaFisicoPedido : public QDialog {
  Q_OBJECT
public:
  TFormCaixaFisicoPedido(core::Tdm& dm, QWidget* parent = nullptr);
  core::TGridDados* Grid;
  QPushButton *btnSalvar, *btnCancelar;

private:
  core::Tdm& dm_;
};

}  // namespace cashier
