#pragma once
// "Contas à Receber": a customer's debts that do not come from an invoice.
// The user picks a customer, launches a debt split into instalments (each a
// voucher or a boleto at the payment provider), and works the open vouchers
// (receive, dispense, receipts) and the open boletos (open, cancel, read the
// provider's status, settle by hand, move the due date, send again) of a
// period. The money actions are registered functions, tested against the
// user's profile.

#include <functional>
#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/ClientDataSet.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace core {
class TGridDados;
}
namespace report {
class TReport;
struct TOutputRequest;
}

namespace finance {

class TdmBoleto;
struct TBoletoLinha;

class TFormContaRec : public core::TFormPadrao {
  Q_OBJECT
public:
  // Function ids of the screen's actions.
  enum TFuncao {
    kLancaCobranca = 120,
    kRecCobranca = 121,
    kDispensaCob = 122,
    kReciboManual = 125,
    kRecibo2Via = 126,
    kCancelarBoleto = 127,
    kBaixaManual = 128,
    kAlterarVencimento = 129,
    kReenviarBoleto = 130,
  };

  TFormContaRec(core::Tdm& dm, TdmBoleto& boleto, QWidget* parent = nullptr);
  ~TFormContaRec() override;

  // The chosen customer's id; "0": none.
  std::string IDCliente = "0";

  QLabel* LabelTitulo;
  QDateEdit* dtInicio;
  QDateEdit* dtFim;
  QComboBox* cbxConta;
  QToolButton* imgLimparConta;
  QToolButton* imgBuscaCli;
  QLineEdit* EditCliente;
  QToolButton* imgLimpar;
  QToolButton* imgPesquisa;
  QPushButton* btnLancarCobranca;
  QPushButton* btnVales;
  QPushButton* btnBoletos;
  QStackedWidget* PageControl;
  QWidget* tbVales;
  QWidget* tbBoletos;
  core::TGridDados* GridVales;
  core::TGridDados* GridBoletos;
  QPushButton* btnReceber;
  QPushButton* btnDispensar;
  QPushButton* btnReciboManual;
  QPushButton* btnRecibo2Via;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;
  QPushButton* btnLerRetorno;
  QPushButton* btnBaixaManual;
  QPushButton* btnAlterarVencimento;
  QPushButton* btnReenviar;

  core::TActionManager* ActionManager1;
  core::TAction* acLancaCobranca;
  core::TAction* acRecCobranca;
  core::TAction* acDispensaCob;
  core::TAction* acReciboManual;
  core::TAction* acRecibo2Via;
  core::TAction* acCancelarBoleto;
  core::TAction* acBaixaManual;
  core::TAction* acAlterarVencimento;
  core::TAction* acReenviarBoleto;

  // The instalments of a launch, filled by the instalment dialog.
  db::TClientDataSet cdsDuplicatas{"cdsDuplicatas"};
  // The last manual receipt shown, and where it goes (the preview; tests
  // write a PDF).
  std::unique_ptr<report::TReport> ppRecibo;
  std::function<void(report::TReport&, const report::TOutputRequest&)> Enviar;

  // The cashier's customer receipt screen and its receipts query, opened
  // modally for a customer id ("0": every customer). While a screen is
  // missing, its action stays disabled.
  using TTelaCliente = std::function<void(QWidget* pai, const std::string& idCliente)>;
  void SetTelasRecebimento(TTelaCliente recebimento, TTelaCliente consulta);
  // The cashier's receipt screen (TFormRecebimento) for the chosen customer.
  static TTelaCliente RecebimentoDoCaixa(core::Tdm& dm);
  // A picture file "logomarca.bmp" of the data folder, when there is one.
  std::string Logo;

  void FormShow() override;
  // Both lists, again, by the period, the customer and the account.
  void CarregarCobrancas();
  void imgBuscaCliClick();
  void imgLimparClick();
  void imgLimparContaClick();

  void acLancaCobrancaExecute();
  void acRecCobrancaExecute();
  void acDispensaCobExecute();
  void acReciboManualExecute();
  void acRecibo2ViaExecute();

  void btnImprimirClick();
  void acCancelarBoletoExecute();
  void btnLerRetornoClick();
  void acBaixaManualExecute();
  void acAlterarVencimentoExecute();
  void acReenviarBoletoExecute();

private:
  void CriarAcoes();
  QWidget* CriarFiltros();
  QWidget* CriarPaginaVales();
  QWidget* CriarPaginaBoletos();
  bool ClienteEscolhido() const;
  int Cliente() const;
  void Aviso(const std::string& texto);
  // Both lists with their current statements.
  void Atualizar();
  // "Não há cobranças na lista" when the boleto list is empty.
  bool TemBoleto();
  // The status query and its synchronisation for the boleto row.
  void LerRetorno(const TBoletoLinha& linha);

  TdmBoleto& boleto_;
  TTelaCliente telaRecebimento_, telaConsultaRecebimento_;
};

}  // namespace finance
