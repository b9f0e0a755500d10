#pragma once
// "Recebimento": the open titles of one customer; the user selects some,
// enters the amount and tenders ("&Receber") and the receipt is concluded
// and shown as "RECIBO DE PAGAMENTO". The screen closes after a receipt,
// concluded or not.

#include <functional>
#include <vector>

#include "cashier/RecebimentoContas.h"
#include "cashier/Sangria.h"
#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"
#include "platform/report/PreparedReport.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace core {
class TGridDados;
}

namespace cashier {

class TFormInformaValorRec;

// The printed receipt.
report::TPreparedReport PrepararRecibo(const TEmpresaRecibo& empresa, const TReciboRecebimento& recibo);

class TFormRecebimento : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormRecebimento(core::Tdm& dm, QWidget* parent = nullptr);

  std::string IDCliente;

  // The customer's open titles with their interest, fine and corrected balance.
  db::TQuery SqlValesCR;
  core::TGridDados* GridAb;
  QLabel* LabelSelecionados;
  QLabel* LabelTotal;
  QCheckBox* chkMarcarTodos;
  QPushButton* btnReceber;
  QLabel* LabelTitulo;

  // Fills the tender dialog before it is shown (tests type into it there).
  std::function<void(TFormInformaValorRec&)> AntesDoPagamento;
  // Shows the printed receipt (the preview unless replaced).
  std::function<void(report::TPreparedReport&)> MostrarRecibo;
  // The workstation's date (interest; the due date of an overdue title's remainder).
  rtl::TDateTime HojeEstacao = rtl::TDateTime::Today();

  void FormShow() override;
  void AbrirTitulos();
  void SelecaoMudou();
  void MarcarTodos(bool marcar);
  void btnReceberClick();
  std::vector<int> LinhasSelecionadas() const;

private:
  void Concluir(const TFormInformaValorRec& pagamento, const std::vector<int>& linhas);
  void AvisarFormasSemConta(const std::vector<TLinhaRecebimento>& linhas);

  TRegraJuros regra_;
};

}  // namespace cashier
