#pragma once
// "Lançamento Financeiro": the financial movements of a period (and group)
// with the balance before and after each row, chained per account-plan code
// and group by the worksheet module; "Calcular" chains the listed rows
// again, "Incluir" adds movements one after another, "Imprimir" prints the
// period. "Informações Financeiras": the payables and the customers'
// instalments due today or earlier.

#include <functional>
#include <memory>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class TGridDados;
}
namespace fuel {
class Tdmplanilha;
}
namespace report {
class TReport;
}

namespace finance {

class TFormLancamentoFinanceiro : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormLancamentoFinanceiro(core::Tdm& dm, fuel::Tdmplanilha& planilha, QWidget* parent = nullptr);

  QComboBox* cbxGrupo;
  QLineEdit *Data1, *data2;
  QPushButton *btnNext, *btnIncluir, *btnImprimir, *btnCalcular;
  core::TGridDados* gMovimento;
  QLabel* LabelTotais;
  // Where the printed period goes (asks "Forma de Emissão" unless replaced).
  std::function<void(report::TReport&)> Enviar;

  void btnNextClick();
  void IncluirClick();
  void ImprimirClick();
  void CalcularClick();

private:
  void AtualizarRodape();

  fuel::Tdmplanilha& planilha_;
};

class TFOrmLancamentoFinanceiroIncluir : public core::TFormPadrao {
  Q_OBJECT
public:
  TFOrmLancamentoFinanceiroIncluir(core::Tdm& dm, fuel::Tdmplanilha& planilha, QWidget* parent = nullptr);

  QComboBox* cbxGrupo;
  QLineEdit *EditData, *EditConta, *EditHistorico;
  QLabel* NomeCliente;
  QDoubleSpinBox *Valor_c, *Valor_d;
  QPushButton *btnPesquisaCliente, *btnConfirma;

  void FormShow() override;
  void EditContaExit();
  void PesquisarConta();
  void btnConfirmaClick();

private:
  fuel::Tdmplanilha& planilha_;
};

class TFormInfFinanceira : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormInfFinanceira(core::Tdm& dm, QWidget* parent = nullptr);

  db::TQuery sqldespesa, sqlReceita;
  core::TGridDados *gDespesas, *gReceitas;

  void FormShow() override;
};

// The general groups into a lookup list (an empty first entry: no group).
void CarregarGrupos(core::Tdm& dm, QComboBox* lista);

}  // namespace finance
