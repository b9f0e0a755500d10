#pragma once
// "Edição de Página LMC": corrects one page of the fuel book — opening
// stock, receipts, nozzle readings and calibrations, the measured closing
// stock per tank and the notes — with the page's totals, the month-to-date
// losses and gains and the loss or gain as a share of the book stock.
// "Salvar" and "Sair" save the head and close with OK; the page list then
// recomputes the page. Enter and Esc keep their usual meaning in the grids.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class Tdm;
}
namespace cashier {
class TGradeEdicao;
}

namespace fuel {

class TDMLMC;

class TFormEditLMCNew : public QDialog {
  Q_OBJECT
public:
  // The page is the one open in the module (TDMLMC::AbrirPagina).
  TFormEditLMCNew(core::Tdm& dm, TDMLMC& lmc, QWidget* parent = nullptr);

  QLabel *LabelTitulo, *LabelProduto, *LabelPreco, *LabelData, *LabelPagina, *LabelPerdasGanhos;
  cashier::TGradeEdicao *GridAbertura, *GridCompras, *GridFechamento, *GridVendas;
  QPlainTextEdit* EditObservacao;
  // The head's figures, by column name, and the loss or gain percentage.
  QLineEdit* Campo(const std::string& coluna) const;
  QLineEdit* EditPercentual;
  // Shown while the page's book stock is negative.
  QLabel* LabelEscrituralNegativo;
  QPushButton *btnSalvar, *btnSair, *btnRecalcular;

  void Recalcular();
  // After a row is saved or deleted: the page computed again and its
  // closing rows and figures redrawn.
  void AtualizarPagina();
  void Salvar();
  // The page's figures read again into the fields.
  void MostrarTotais();
  void MostrarPercentual();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QWidget* Grupo(const char* titulo, cashier::TGradeEdicao* grade, QWidget* rodape);

  core::Tdm& dm_;
  TDMLMC& lmc_;
  std::vector<std::pair<std::string, QLineEdit*>> campos_;
};

}  // namespace fuel
