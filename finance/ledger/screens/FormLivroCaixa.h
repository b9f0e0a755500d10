#pragma once
// "Livro Caixa": one month at a time — the days that have movements, the
// chosen day's movements by operation, and every account's balance at the
// end of that day; deletes a movement, adds manual ones ("Inclusão Manual")
// and prints the month.

#include <functional>
#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "finance/ledger/LivroCaixa.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace core {
class TAction;
class TGridDados;
}
namespace report {
class TReport;
struct TOutputRequest;
}

namespace finance {

class TFormLivroCaixa : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormLivroCaixa(core::Tdm& dm, QWidget* parent = nullptr);

  TLivroCaixa Livro;
  QSpinBox *EditMes, *EditAno;
  QLineEdit* Edit1;
  core::TGridDados *DBGrid1, *gMovimento, *gSaldo;
  QLabel *LabelTotais, *LabelSaldo, *LabelTitulo;
  core::TAction *Ac_Incluir, *Ac_Excluir, *Ac_Imprimir;
  // "logomarca.bmp" of the data folder, when there is one.
  std::string Logo;
  // Where the printed month goes (asks "Forma de Emissão" unless replaced).
  std::function<void(report::TReport&)> Enviar;

  void FormShow() override;
  void EditMesClick();
  void Edit1Change();
  void Ac_IncluirExecute();
  void Ac_ExcluirExecute();
  void Ac_ImprimirExecute();

private:
  void DiaMudou();
  void AtualizarRodapes();
};

class TFormIncluirMovimento : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormIncluirMovimento(core::Tdm& dm, TLivroCaixa& livro, int mesLivro, int anoLivro, QWidget* parent = nullptr);

  QComboBox *cbxOp, *cbxConta, *cbxForma;
  QLineEdit *data, *EditHistorico;
  QDoubleSpinBox* EdValor;

  void FormShow() override;
  void Ac_SalvarExecute();
  TMovimentoManual Movimento() const;

private:
  TLivroCaixa& livro_;
  int mes_, ano_;
};

}  // namespace finance
