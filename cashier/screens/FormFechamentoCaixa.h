#pragma once
// "Seleção de Caixas": the cashier openings, filtered by date, number and
// conference status; closes an opening still open and opens the conference
// and the coupons of the selected one. The list is the main data module's
// openings list (sqlCaixa2); it shows what the last search loaded.

#include <functional>
#include <memory>

#include "core/screens/base/FormPadrao.h"

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class TGridDados;
}

namespace cashier {

class TFormFechamentoCaixa : public core::TFormPadrao {
  Q_OBJECT
public:
  // The shortage and surplus report that "Relatório de Faltas" opens; the
  // management reports register it. Without one the button is hidden.
  static std::function<std::unique_ptr<QDialog>(core::Tdm&, QWidget*)> RelatorioFaltas;

  explicit TFormFechamentoCaixa(core::Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QRadioButton *rbTodos, *rbPendente, *rbConferido;
  QDateEdit *DataInicial, *DataFinal;
  QLineEdit *EditNumeroInicial, *EditNumeroFinal;
  QPushButton *btnPesquisar, *btnConferencia, *btnFecharCaixa, *btnRelatorioFaltas, *btnCupons;
  core::TGridDados* GridCaixas;

  void FormShow() override;
  void Pesquisar();
  void FecharCaixa();
  void Conferencia();
  void Cupons();
  void RelatorioDeFaltas();

private:
  void AtualizarBotoes();
};

}  // namespace cashier
