#pragma once
// "Lançamento de Itens": a purchase order's items gathered in the order
// module's item list and saved as one order. The code box takes a quantity
// ("3*"), an amount of money ("10,00"), a product code, bar code or variant
// code, and searches as the user types. The price proposed is the product's
// last inbound note's, else its purchase price, else asked.

#include <cstdint>
#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"
#include "sales/ProdutoPedido.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TDataSetModel;
}
namespace core {
class TGridDados;
}
namespace sales {
class Tdmpedido;
}

namespace purchasing {

class TFormComprasItem : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormComprasItem(core::Tdm& dm, sales::Tdmpedido& pedido, QWidget* parent = nullptr);
  ~TFormComprasItem() override;

  std::string pOperacao = "I";  // "I" new order, "A" alteration of FID
  std::int64_t FID = 0;
  double FPreco = 0;  // the amount typed for the next item
  double FQTD = 1;    // the quantity for the next item
  double FTotal = 0;
  bool FSalvou = false;

  QLabel *LabelTitulo, *LabelTotal, *LabelQtd;
  QLineEdit *editBarras, *EditObs;
  QPushButton *btnOK, *btnSair;
  core::TGridDados *Grid, *GridPesquisa;

  // An alteration: the order's note and live items; false when it is gone.
  bool CarregarPedido(std::int64_t id);

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void FormKeyPress(QChar& Key) override;
  void editBarrasChange();
  void editBarrasExit();
  // Chooses the search list's current row.
  void GridPesquisaEscolher();
  void btnOKClick();
  // The close check: unsaved items are offered to be saved.
  void reject() override;

  db::TQuery& Pesquisa() { return pesquisa_; }

private:
  void Adicionar(const std::string& texto, bool soGrade = false);
  bool EscolherGrade(sales::TProdutoPedido& produto);
  bool PrecoDeCompra(const sales::TProdutoPedido& produto, double& preco, std::int64_t& fornecedor);
  void Acrescentar(const sales::TProdutoPedido& produto, double qtd, double preco, std::int64_t fornecedor);
  void AtualizarTotais();
  void MostrarQtd();
  void EsconderPesquisa();
  void PorCodigo(const QString& texto);
  void LimparCodigo();

  sales::Tdmpedido& pedido_;
  sales::TProdutosPedido produtos_;
  db::TQuery pesquisa_;
  std::unique_ptr<ui::TDataSetModel> modeloItens_, modeloPesquisa_;
};

}  // namespace purchasing
