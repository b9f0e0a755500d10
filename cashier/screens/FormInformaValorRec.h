#pragma once
// "Formas de recebimento": the second step of a customer receipt. First page:
// the amount received, an optional discount within the user's (or a
// supervisor's) limit and the card fee; second page: the amount split over
// payment forms, cheques and the customer's credit notes. Accepted once the
// tenders cover the amount. Credit notes chosen here are only reserved on
// their line: the receipt consumes them when it is concluded.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cashier/RecebimentoContas.h"
#include "core/screens/base/FormPadrao.h"

class QComboBox;
class QDateEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace cashier {

// An open credit note of the customer.
struct TNotaCredito {
  int Id = 0;
  double Saldo = 0;
  std::string Descricao;
};

class TFormInformaValorRec : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormInformaValorRec(core::Tdm& dm, QWidget* parent = nullptr);

  std::string IDCliente;

  QLineEdit* EdTotal;
  QLineEdit* EdDesconto;
  QLineEdit* EdSubTotal;
  QLineEdit* EdTaxa;
  QLineEdit* EdValor;
  QStackedWidget* Paginas;
  QLabel* pValor;
  QLabel* EditSaldo;
  QComboBox* cbxForma;
  QLineEdit* Valor_pag;
  QWidget* PanelCheque;
  QLineEdit* EdBanco;
  QLineEdit* EdAgencia;
  QLineEdit* EdConta;
  QLineEdit* EdCheque;
  QCheckBox* chkVencimento;
  QDateEdit* EdVencimento;
  QTableWidget* Grade;
  QPushButton* btnInserir;
  QPushButton* btnVoltar;
  QPushButton* btnConfirma;
  QLabel* LabelTitulo;

  // The caller's amounts: the total owed (also the subtotal) and the card fee.
  void DefinirTotal(double total);

  // The credit-note picker: the customer's name and open notes in, the
  // chosen ones (in the order chosen) out; nothing when cancelled.
  std::function<std::optional<std::vector<TNotaCredito>>(const std::string& nome,
                                                         const std::vector<TNotaCredito>& notas)>
      EscolherNotas;

  void FormShow() override;
  // Enter belongs to the field it is typed in (see the Enter handlers below);
  // Esc closes the dialog.
  void FormKeyPress(QChar& Key) override;
  // Tab out of "Valor a receber" confirms the amount as Enter does.
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void EdDescontoExit();
  // Enter on "Valor a receber": to the payment page when the amount may pass.
  bool EdValorEnter();
  void cbxFormaChange();
  void AdicionarPagamento();
  void btnVoltarClick();
  void btnConfirmaClick();

  // What the receipt reads after OK.
  double Total() const;
  double Desconto() const;
  double SubTotal() const;
  double Taxa() const;
  double ValorRecebido() const;
  double Saldo() const { return saldo_; }
  const std::vector<TLinhaRecebimento>& Linhas() const { return linhas_; }

private:
  struct TForma {
    int Id = 0;
    std::string Descricao;
    int Conta = 0;
  };
  void CarregarFormas();
  const TForma* FormaDe(const std::string& descricao) const;
  void AnexarLinha(TLinhaRecebimento linha);
  void LimparEntrada();
  double LimiteDesconto(double limite) const;  // round(total x limit / 100)
  bool NotaCredito(TLinhaRecebimento& linha, double& valor);

  std::vector<TForma> formas_;
  std::vector<TLinhaRecebimento> linhas_;
  double saldo_ = 0;
};

}  // namespace cashier
