#pragma once
// "PEDIDOS": the order desk of one order type (pTipoPedido "O", "D", "P" or
// "R", set by the opener). It lists the orders of the type launched (or
// closed) from the calendar's day to today, narrowed by the search and the
// open / closed / cancelled choice, refreshes the list on a timer keeping
// the selection, and runs the desk's actions - each registered as a
// function and permission-tested - that launch and alter orders in the
// item entry. While it is shown it is the program's open order desk.

#include <functional>
#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/rtl/Currency.h"
#include "sales/CreditoPedido.h"
#include "sales/ServidorNfe.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

namespace devices {
class TFiscECF;
}
namespace report {
struct TPreparedReport;
}

namespace sales {

class Tdmpedido;
struct TEcfEstacao;
class TFormNovoPedido;

class TFormConsultaPedido : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormConsultaPedido(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);
  ~TFormConsultaPedido() override;

  // ---- set by the opener
  std::string pTipoPedido = "P";

  // ---- the desk
  QLabel* LabelTitulo;
  QCalendarWidget* dtDataFiltro;
  QCheckBox *chkCancelados, *chkFechados;  // "Mostrar Pedidos Cancelados" / "Fechados"
  QRadioButton *rbLancamento, *rbFechamento;  // "Filtro de Data"
  QComboBox* cbxPesquisa;                    // "Pesquisar por:"
  QLineEdit* txtPesquisa;
  core::TGridDados* cxGrid;
  QLabel* LabelRegistros;  // "Quantidade de Registros: 0000"
  QLabel *lblAbrirCaixa, *lblFecharCaixa, *lblSangria;
  // What to switch on in the station parameters for the closing and the
  // shift commands that are not shown (hidden when both are on).
  QLabel* LabelRequisitos;
  QTimer* Timer1;

  core::TActionManager* ActionManager1;
  core::TAction* acLancamento;
  core::TAction* acalteracao;
  core::TAction* acCancelaItem;
  core::TAction* acFecharConta;
  core::TAction* acCancelarPedido;
  core::TAction* acRelVendas;
  core::TAction* acRelComissao;
  core::TAction* acRelaixas;
  core::TAction* acGerarNFe;      // "Gerar NF-e" (every desk but the tables')
  core::TAction* acConvPrevenda;  // "Conv. Pré-Venda" / "Conv. OS" (budget desk)
  core::TAction* acLANCAMENTODESPESA;
  core::TAction* acDevolucao;
  core::TAction* acTransferencia;
  core::TAction* acImprimirPedido;

  // ---- operations
  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;

  // Builds and opens the list; a search text that does not fit its field
  // is told and leaves the list as it was.
  void Pesquisar();
  // The periodic refresh: unless closed orders are shown, the list again
  // with the same order (and item) selected. Errors are ignored.
  void Timer1Timer();

  void acLancamentoExecute();
  void acalteracaoExecute();
  // Cancels the current row of the item list for the item entry.
  void acCancelaItemExecute();
  void acFecharContaExecute();
  void acCancelarPedidoExecute();
  // "Gerar NF-e": the selected order handed to the invoicing (GerarNFe).
  void btnNfeClick();
  // "Conv. Pré-Venda": the selected budget copied into a pre-sale or, for a
  // service workshop, a service order.
  void btnPrevendaClick();
  // F7: the return screen of the desk's type (not on the restaurant desk).
  void acDevolucaoExecute();
  // F7 on the restaurant desk: lines moved between tables.
  void acTransferenciaExecute();
  // F8: the selected order printed; on the restaurant desk, a table's bill.
  void acImprimirPedidoExecute();
  // F2: a closed order opened again.
  void ReabrirPedido();
  // Ctrl+S: a bleeding of the user's open cashier of the day.
  void Sangria();
  // F10: the account receipts of a customer picked in the search dialog.
  void Recebimento();
  // An expense of the user's open cashier of the day; on a fiscal-printer
  // station its value is also withdrawn on the printer.
  void acLANCAMENTODESPESAExecute();

  // Creates the item entry of a launch or an alteration (tests replace it
  // to reach the screen before it is shown).
  std::function<std::unique_ptr<TFormNovoPedido>()> CriarNovoPedido;

  // Screens of the cashier subsystem, set by the program: the bleeding of
  // the user's opening (true when one was launched) and the cashier report
  // of an order type. Unset: the key or action does nothing.
  std::function<bool(QWidget*)> AbrirSangria;
  // Takes the outcome of the NF-e server check made on showing the desk
  // (the NF-e service flag, and why the server failed); `ServidorNfe` is
  // the server tested. A station that names no server runs no check.
  std::function<void(bool ok, const std::string& falha)> MarcarServidorNfe;
  TServidorNfe ServidorNfe;
  std::function<void(QWidget*, const std::string&)> AbrirRelCaixa;
  // The management reports' sales and commission reports.
  std::function<void(QWidget*)> AbrirRelVendas;
  std::function<void(QWidget*)> AbrirRelComissao;
  // The invoicing's NF-e from an order (its ID and TIPO_PEDIDO). Unset: the
  // action does nothing.
  std::function<void(QWidget*, long long, const std::string&)> GerarNFe;
  // The receipts screen of one customer's accounts.
  std::function<void(QWidget*, std::int64_t cliente)> AbrirRecebimento;
  // The expense entry of a cashier opening: the value saved, or nothing
  // when the user gave up. Unset, "Lançar Despesa" is not shown.
  std::function<std::optional<rtl::Currency>(QWidget*, std::int64_t caixa)> AbrirDespesa;
  // The instalment dialog the closing offers for a credit sale.
  TEscolherParcelas EscolherParcelas;

  // Shows a printed order (the preview unless replaced).
  std::function<void(report::TPreparedReport&)> MostrarDocumento;

  // The desk's fiscal printer (USAECF) and the station's printer row; both
  // empty when the printer did not start (the fiscal functions are off).
  std::unique_ptr<devices::TFiscECF> FiscECF1;
  std::unique_ptr<TEcfEstacao> EcfEstacao;
  // Creates the fiscal printer's driver (the stand-in beside the data unless
  // replaced); run when a desk is created on a fiscal-printer station.
  static std::function<std::unique_ptr<devices::TFiscECF>(core::Tdm&)> CriarFiscECF;

  // Ctrl+G: a pulse to the cash drawer on the receipt printer.
  void AbrirGaveta();
  // "Imp. Continuo": the selected order on the continuous form.
  void btnImpContinuoClick();
  QToolButton* btnImpContinuo;

private:
  void MontarTela();
  void IniciarFiscal();
  void PrepararModo();
  void MostrarRequisitos(bool caixaTurno);
  void AcompanharSelecao();
  bool CaixaDoTurnoAberto();
  bool PedidoSelecionado(const char* mensagem);
  bool PedidoFechado() const;
  int RamoDaEmpresa() const;
  std::unique_ptr<TFormNovoPedido> NovoPedido(const std::string& operacao, const std::string& mesa);
  bool PerguntarMesa(std::string& mesa, const std::string& padrao);
  void FimDaEdicao();
  void ImprimirConferenciaMesa();
  void ImprimirDocumento();
  void SelecionarPedido(long long id);

  Tdmpedido& pedido_;
  QToolButton* botaoDespesa_ = nullptr;
  QToolButton* botaoDevolucao_ = nullptr;
  QToolButton* botaoTransferencia_ = nullptr;
  QToolButton* botaoImprimir_ = nullptr;
};

}  // namespace sales
