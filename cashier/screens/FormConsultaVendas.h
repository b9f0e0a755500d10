#pragma once
// "Consulta Vendas": the front end's coupons of a cashier opening (vCupom
// "S") or one coupon (vCupom "N"), with items, tenders, card entries and
// wallet payments, and their corrections: change, add or delete a tender,
// change a card entry's brand and identify the customer and vehicle.

#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace core {
class TGridDados;
}

namespace cashier {

class TFormConsultaVendas : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormConsultaVendas(core::Tdm& dm, QWidget* parent = nullptr);

  std::string vCupom = "S";

  // The coupons, the current coupon's items and tenders (REST path), its
  // card entries and wallet payments.
  db::TQuery sqlVendas, sqlItens, sqlFormas, sqlBandeiras, sqlCarteiras;

  // List mode: every coupon of the opening.
  void AbrirCaixa(int idCaixa);
  // Single-coupon mode: the coupon alone, with the opener's labels.
  void AbrirCupom(int idCaixa, int coo, const std::string& serial, const std::string& cliente);

  QLabel* LabelTitulo;
  QWidget *PanelPesquisa, *PanelCupom;
  QLineEdit *EditCOO, *EditProduto, *EditNome, *EditNFCE;
  QLabel *LabelCOO, *LabelSerial, *LabelCliente;
  QTabWidget* PageControl;
  core::TGridDados *GridVendas, *GridItens, *GridFormas, *GridBandeiras, *GridCarteiras;
  QPushButton *btnMudarForma, *btnExcluirForma, *btnIncluirForma, *btnSair, *btnAlterarBandeira, *btnCliente;

  void FormShow() override;
  void dsVendasDataChange();
  void EditCOOChange();
  void EditNFCEChange();
  void EditNomeChange();
  void EditProdutoChange();
  void btnMudarFormaClick();
  void sstr();                // "Excluir Pagamento"
  void AdvGlowButton5Click();  // "Incluir Pagamento"
  void AdvGlowButton3Click();  // "Alterar Bandeira"
  void btnClienteClick();

private:
  void AbrirItensFormas();
  void RecarregarFormas();
  bool Localizar(const char* campo, const QString& texto);
  void AlterarForma(int item);

  int idCaixa_ = 0;
  bool carregando_ = false;
};

}  // namespace cashier
