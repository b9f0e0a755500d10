#pragma once
// "Pagamento": the closing of one open order. Each tender button takes the
// typed amount as one line of the tender list (cdsForma); the tender that
// completes the payment finishes the order at once: the tenders, card
// slips, cheque data and credit-sale receivables are written as one unit,
// then the fiscal coupon or the receipt is printed, the drawer opened and
// the change shown.
//
// Also here: the card brand picker "Selecione a Bandeira" and the change
// display.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "sales/CreditoPedido.h"
#include "sales/FechamentoPedido.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class TDataSet;
}
namespace devices {
class TFiscECF;
}

namespace sales {

class Tdmpedido;
struct TEcfEstacao;

class TFormBandeira : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormBandeira(core::Tdm& dm, QWidget* parent = nullptr);
  static constexpr const char* kSemBandeiras =
      "Nenhuma bandeira de cartão cadastrada. As bandeiras são cadastradas em Movimento → Planilha de "
      "Automação → Menu Operação → Relatório de Lucro → \"Taxa Cartões\".";
  // One button per brand of CF_BANDEIRA, named "B" + its ID.
  std::vector<QPushButton*> Botoes;
  // Shown in place of the buttons when there is no brand.
  QLabel* LabelSemBandeiras = nullptr;
  // The brand chosen (valid after an OK result).
  std::int64_t ID = 0;
  std::string DESCRICAO;
  int PRAZO = 0;
};

class TFormTroco : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormTroco(core::Tdm& dm, QWidget* parent = nullptr);
  QLabel* LabelTroco;
  void FormKeyPress(QChar& Key) override;
};

// "Escolha a nota de crédito disponível": the customer's notes with a
// balance, and those of returns that named no customer (the bearer's);
// several may be chosen.
class TFormCredito : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormCredito(core::Tdm& dm, std::int64_t cliente, QWidget* parent = nullptr);
  QLabel* LanelNome;
  db::TQuery NOTA_CREDITO;
  core::TGridDados* DBGrid3;
  QPushButton *btnTodos, *btnConfirmar, *btnCancelar;
  // The chosen notes with their balances, in ascending ID.
  std::vector<std::pair<std::int64_t, rtl::Currency>> Selecionadas() const;
};

class TFormConfirmaPedido : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormConfirmaPedido(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);

  // ---- set by the opener
  std::int64_t FID = 0;
  std::string pTipoPedido = "P";
  bool FTarifa = false;
  // The desk's fiscal printer and its printer row (USAECF), and its drawer.
  devices::TFiscECF* FiscECF1 = nullptr;
  const TEcfEstacao* EcfEstacao = nullptr;
  std::function<void()> AbrirGaveta;
  // The instalment dialog behind "PARCELADO" (finance's, set by the desk);
  // unset, a credit sale takes one due date only.
  TEscolherParcelas EscolherParcelas;

  double FTroco = 0;
  // The order was paid (the finish committed).
  bool FBaixado = false;

  QLabel* LabelTitulo;
  QLineEdit* ValorPag;
  QPushButton *btnDin, *btnCartao, *AdvGlowButton3, *btnVale, *AdvGlowButton1, *btnAltera, *btnVoltar;
  QLabel *LabelTotalBruto, *lTotalPago, *TotalRestante;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;

  void btnDinClick();
  void btnCartaoClick();
  void AdvGlowButton3Click();  // cheque
  void btnValeClick();         // credit sale
  void AdvGlowButton1Click();  // credit note
  // "Alterar Pedido": the tenders taken so far are dropped and the order
  // altered in the item entry, then read again.
  void btnAlteraClick();

private:
  void LerItensPedido();
  void LerPedido();
  void AtualizarPagamento();
  void BaixarPedido();
  void Imprimir();
  rtl::Currency Falta() const;
  // Steps 1 to 3 of every tender; false when refused.
  bool ValorDaForma(bool limitadoAoSaldo, rtl::Currency& valor, rtl::Currency& falta);
  // Appends a tender line as it stands.
  void AcrescentarLinha(const std::string& descricao, rtl::Currency valor,
                        const std::function<void(db::TDataSet&)>& extra = {});
  // Appends a tender line (the change kept when cash pays more) and updates.
  void AdicionarForma(const std::string& descricao, rtl::Currency valor, rtl::Currency falta,
                      const std::function<void(db::TDataSet&)>& extra = {});
  void ProntoParaOutra();
  bool LiberarCredito(const char* flag);
  rtl::Currency ValeNoFechamento() const;

  Tdmpedido& pedido_;
  rtl::Currency total_;
  std::int64_t cliente_ = 0;
  // The notes the credit-note tenders take; consumed by the finish.
  std::vector<TUsoCredito> creditos_;
};

}  // namespace sales
