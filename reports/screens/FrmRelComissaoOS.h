#pragma once
// "Relatório de Comissão por Vendedor": the sellers' commission over the
// order and coupon sales of a period, per product, per seller or per sale.
// A sale's exchanges (tenders paid with a credit note) are deducted once,
// shared among its items by value, and the commission is on what remains.

#include <string>

#include "reports/screens/RelatorioGerencial.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace reports {

// The items of the period's sold orders and, unless `semCupons`, sold
// coupons, one row each: ORIGEM, CHAVE (the sale), VENDA (the order id, or the order of the
// coupon when there is one), DATA, ID_VENDEDOR, NOME, ID_PRODUTO,
// DESCRICAO, TIPOPRODUTO ("PRODUTOS", "SERVICOS", "COZINHA"), QTD, VLBRUTO,
// ACRESCIMO, DESCONTO, TOTAL, TAXA (the commission rate in percent) and
// TROCA (the item's share of its sale's exchanges). `condicoes` is added to
// both parts (aliases I item, P product, V seller), `pedidos` to the order
// part only (alias Q the order) and `cupons` to the coupon part only (alias
// C the coupon); parameters D1, D2 (dates), T1, T2 (the period's first
// instant and the next day's), EMPRESA, and those of the conditions.
std::string ItensVendidos(bool semCupons, const std::string& condicoes, const std::string& pedidos = {},
                          const std::string& cupons = {});

class TFrmRelComissaoOS : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelComissaoOS(core::Tdm& dm, QWidget* parent = nullptr);

  QLineEdit* EditVendedor;
  QLabel* lblVendedor;
  QPushButton* btnVendedor;
  QLineEdit *EditIDGrupo, *EditIDSubGrupo;
  QLabel *lblGrupo, *lblSubGrupo;
  QPushButton *btnGrupo, *btnSubGrupo;
  QLineEdit* eDITprODUTO;
  QCheckBox* chkNaoContem;
  QComboBox* opRel;  // "Detalhado", "Simples", "Por Venda"
  QCheckBox* chkCupom;

  void ImprimirRelatorio() override;

private:
  void VendedorSaiu();
  void PesquisaVendedor();
};

}  // namespace reports
