#pragma once
// "Pedido de Compras": the purchase orders registered in a period (or the
// one numbered), the items of the current one, and the entry screen for a
// new order ("LANÇAMENTO") or for the current order ("ALTERAÇÃO").

#include <memory>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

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

class TFormComprasItem;

class TFormCompras : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormCompras(core::Tdm& dm, sales::Tdmpedido& pedido, QWidget* parent = nullptr);
  ~TFormCompras() override;

  QLabel *LabelTitulo, *LabelRegistros;
  QLineEdit *pData, *pData2, *pNumero;
  QPushButton *btnLancamento, *btnAlteracao;
  core::TGridDados *Grid, *GridItens;

  void FormShow() override;
  // Enter does not move on and Esc does not close this screen.
  void FormKeyPress(QChar& Key) override {}
  void CarregarCompras();
  void btnLancamentoClick();
  void btnAlteracaoClick();

  db::TQuery& sqlCompra() { return compras_; }
  db::TQuery& sqlCompraItem() { return itens_; }

private:
  void MostrarItens();
  void Lancar(TFormComprasItem& entrada);

  sales::Tdmpedido& pedido_;
  db::TQuery compras_, itens_;
  std::unique_ptr<ui::TDataSetModel> modeloCompras_, modeloItens_;
};

}  // namespace purchasing
