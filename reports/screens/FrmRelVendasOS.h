#pragma once
// "Relatório de Vendas" of the order desk: the products sold on orders and
// coupons in a period (optionally of one cashier opening) by kind, the sales
// per seller less their exchanges, and the totals per tender with the net
// after the tenders paid with credit notes.

#include "platform/db/Query.h"
#include "reports/screens/RelatorioGerencial.h"

class QLabel;
class QLineEdit;

namespace reports {

class TFrmRelVendasOS : public TRelatorioGerencial {
  Q_OBJECT
public:
  explicit TFrmRelVendasOS(core::Tdm& dm, QWidget* parent = nullptr);

  // Shown only when the order terminal works with one opening per shift.
  QLabel* lblCaixa;
  QLineEdit* EditCaixa;
  QPushButton* btnPesquisaCliente;  // "F2": the cashier-opening picker

  // The sellers and tenders sections (sqlRelatorio holds the products).
  db::TQuery sqlvendedor, sqlPagos;
  // Of the last print: all tender totals, and those paid with credit notes.
  double FTotalGeral = 0;
  double FValorNota = 0;

  void FormShow() override;
  void ImprimirRelatorio() override;

private:
  void MontarSecoes();
  void SomarPagos();
};

}  // namespace reports
