#pragma once
// "Lançamento": the product-list picker (order type "X"). The opener empties
// the order module's cdsItem, may show the customer panel (vouchers), shows
// the screen and, on OK, reads the rows of cdsItem whose CANCELADO is not
// "S" and the customer, voucher, plate and KM boxes. Nothing is written to
// the database here.

#include <string>

#include "core/FormPadrao.h"
#include "sales/ProdutoPedido.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace core {
class TGridDados;
}

namespace sales {

class Tdmpedido;

class TFormNovoPedido2 : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormNovoPedido2(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);

  // ---- set by the opener
  std::string pTipoPedido = "X";
  std::string pOperacao = "I";
  QWidget* PanelCliente;  // hidden unless the opener shows it (then a customer is required)

  QLabel* LabelTitulo;
  QLineEdit *EditCliente, *EditVAle, *pPlaca, *EditKM, *editBarras;
  QLabel *NomeCliente, *LabelProduto, *LabelTotal;
  QPushButton *btnPesquisaCliente, *btnOK, *btnSair;
  core::TGridDados* Grid;

  double FQtd = 1;    // the quantity typed with "*"
  double FPreco = 0;  // the amount typed with ",": the quantity follows from it

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void FormKeyPress(QChar& Key) override;

  void EditClienteExit();
  void btnPesquisaClienteClick();
  // The code box: "n*" takes a quantity; Enter resolves the code.
  void editBarrasChange();
  void editBarrasExit();
  // F2 in the code box.
  void PesquisarProduto();
  // Delete: the current row cancelled after the question.
  void CancelarItem();
  // "(F3) SALVAR PEDIDO".
  void btnOKClick();

private:
  void AtualizarTotais();
  bool QuantidadeEPreco(const TProdutoPedido& produto, double& qtd, rtl::Currency& valor);
  void Acrescentar(const TProdutoPedido& produto, double qtd, rtl::Currency valor);
  void LimparCodigo();

  Tdmpedido& pedido_;
  TProdutosPedido produtos_;
};

}  // namespace sales
