#pragma once
// The order adjustments of the item-entry screens on the order module's
// cdsItem: "Inf. Valor (F5)", "Desconto (F7)" and "Acréscimo (F8)". Each
// first clears the shares of an earlier adjustment, asks the amount and
// spreads it over the live rows in proportion to their totals; a discount
// passes the screen's limit first.

#include <functional>

#include "platform/rtl/Currency.h"

class QWidget;

namespace db {
class TClientDataSet;
}

namespace sales {

class TAjustesPedido {
public:
  // `total` is the live rows' total as last drawn by `redesenhar`.
  TAjustesPedido(QWidget* tela, db::TClientDataSet& itens, std::function<double()> total,
                 std::function<void()> redesenhar);

  // Run on the current row before it is posted with a changed share (the
  // item entry marks a loaded row changed); unset: nothing.
  std::function<void()> LinhaAlterada;
  // Whether a discount of `valor` on `total` may be given; false once it has
  // told the user why. Unset: any discount.
  std::function<bool(rtl::Currency valor, rtl::Currency total)> LiberarDesconto;

  void Desconto();
  void Acrescimo();
  void ValorFinal();
  // Spreads `valor` as a discount ('D') or a surcharge ('A'); false when the
  // discount was refused.
  bool Ratear(char tipo, rtl::Currency valor);
  void ZerarRateio();

private:
  QWidget* tela_;
  db::TClientDataSet& itens_;
  std::function<double()> total_;
  std::function<void()> redesenhar_;
};

// Whether `valor` is within `percentual` % of `total`, both to the cent.
bool DescontoCabe(double percentual, rtl::Currency valor, rtl::Currency total);

}  // namespace sales
