#pragma once
// "Lançamento": the product-list picker (order type "X"). The opener empties
// the order module's cdsItem, may show the customer panel (vouchers), shows
// the screen and, on OK, reads the rows of cdsItem whose CANCELADO is not
// "S" and the customer, voucher, plate and KM boxes. Nothing is written to
// the database here.

#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"
#include "sales/ProdutoPedido.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace core {
class TGridDados;
}

namespace sales {

class TAjustesPedido;
class Tdmpedido;

class TFormNovoPedido2 : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormNovoPedido2(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);
  ~TFormNovoPedido2() override;

  // ---- set by the opener
  std::string pTipoPedido = "X";
  std::string pOperacao = "I";
  QWidget* PanelCliente;  // hidden unless the opener shows it (then a customer is required)

  QLabel* LabelTitulo;
  QLineEdit *EditCliente, *NomeCliente, *EditVAle, *pPlaca, *EditKM, *editBarras;
  QLabel *LabelProduto, *LabelTotal;
  QPushButton *btnPesquisaCliente, *btnNovoCliente, *btnOK, *btnSair;
  QPushButton *btnValor, *btnDesconto, *btnAcrescimo;  // F5, F7, F8
  core::TGridDados* Grid;
  core::TGridDados* GridClientes;  // the customers whose name begins with what is typed
  core::TGridDados* GridProdutos;  // the live search of the code box
  db::TQuery sqlProdutos, sqlBuscaClientes;
  double FTotal = 0;  // the live rows' total

  double FQtd = 1;    // the quantity typed with "*"
  double FPreco = 0;  // the amount typed with ",": the quantity follows from it

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void FormKeyPress(QChar& Key) override;

  void EditClienteExit();
  void btnPesquisaClienteClick();
  void NomeClienteChange();
  void EscolherClienteDaGrade();
  // "NOVO CLIENTE": the customer registration; nothing is taken back.
  void btnNovoClienteClick();
  // The code box: "n*" takes a quantity; Enter resolves the code.
  void editBarrasChange();
  void editBarrasExit();
  // F2 in the code box.
  void PesquisarProduto();
  // The live search's current row into the code box, resolved.
  void EscolherProdutoDaGrade();
  // F5, F7, F8: the adjustments of the item entry, within the profile's
  // discount limit (no supervisor login above it).
  void ValorFinalClick();
  void DescontoClick();
  void AcrescimoClick();
  // Delete: the current row cancelled after the question.
  void CancelarItem();
  // "(F3) SALVAR PEDIDO".
  void btnOKClick();

private:
  void AtualizarTotais();
  bool QuantidadeEPreco(const TProdutoPedido& produto, double& qtd, rtl::Currency& valor);
  void Acrescentar(const TProdutoPedido& produto, double qtd, rtl::Currency valor);
  void LimparCodigo();
  void MostrarPesquisa(bool mostrar);
  bool LiberarDesconto(rtl::Currency valor, rtl::Currency total);

  Tdmpedido& pedido_;
  TProdutosPedido produtos_;
  std::unique_ptr<TAjustesPedido> ajustes_;
};

}  // namespace sales
