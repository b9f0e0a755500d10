#pragma once
// "Consulta de Recebimento": the title payments of customer receipts in a
// period, and the second copy of the current row's receipt.

#include <functional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"
#include "platform/report/PreparedReport.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace core {
class TGridDados;
}

namespace cashier {

class TFormConsultaRecebimento : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormConsultaRecebimento(core::Tdm& dm, QWidget* parent = nullptr);

  // "0": every customer; otherwise the customer's id.
  std::string IDCliente = "0";

  db::TQuery sqlRecebimentos;
  core::TGridDados* GridRecebimentos;
  QDateEdit *Data1, *data2;
  QPushButton *btnFiltrar, *btnImprimir;
  QLabel* LabelTitulo;

  // Shows the second copy (the preview unless replaced).
  std::function<void(report::TPreparedReport&)> MostrarRecibo;

  void FormShow() override;
  void sBitBtn2Click();          // "&Filtrar"
  void AdvGlassButton1Click();   // "Imprimir"
};

}  // namespace cashier
