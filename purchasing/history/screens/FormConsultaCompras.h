#pragma once
// "Consulta Compras": the purchases of one product, the items of the inbound
// notes (CTIPONFE "2") entered in a period, with the supplier, quantity,
// unit, purchase value, current cost, dates, number, series and variant.
// Read-only. The grade filter works on the loaded rows.

#include <cstdint>
#include <memory>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace ui {
class TDataSetModel;
}
namespace core {
class TGridDados;
}

namespace purchasing {

class TFormConsultaCompras : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormConsultaCompras(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormConsultaCompras() override;

  QLabel* LabelTitulo;
  QLineEdit *CodProd, *NomeProduto, *Data1, *data2, *EditGrade;
  QPushButton *btnPesquisaProduto, *btnFiltrar;
  core::TGridDados* Grid;

  // (Re)loads the list for the product and the period on screen; 0 empties it.
  void CarregaCompra(std::int64_t produto);

  void FormShow() override;
  void CodProdExit();
  void btnPesquisaProdutoClick();
  void FiltrarDadosClick();
  void EditGradeChange();

  db::TQuery& sqlCompras() { return compras_; }

private:
  std::int64_t CodigoDigitado() const;

  db::TQuery compras_;
  std::unique_ptr<ui::TDataSetModel> modelo_;
};

// The product screen's "Compras (F8)": the last 30 days of purchases of the
// product, shown modally.
void AbrirConsultaCompras(core::Tdm& dm, QWidget* pai, std::int64_t produto, const std::string& descricao);

}  // namespace purchasing
