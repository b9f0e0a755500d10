#pragma once
// "Devolução / Troca de Mercadoria": the return of goods of a paid order
// (of the desk's type) or of an NFC-e. The operator chooses how much of each
// line comes back; "Gravar" grants the credit note, puts the goods back
// into stock, records the return on the sold lines and prints the note.

#include <functional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "platform/rtl/Currency.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class TGridDados;
}
namespace report {
struct TPreparedReport;
}

namespace sales {

class Tdmpedido;

class TFormTroca : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormTroca(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent = nullptr);

  // ---- set by the opener
  std::string pTipoPedido = "P";

  QLabel* LabelTitulo;
  QLineEdit *pNumero, *pCOO, *pECF, *EditCliente;
  QLabel* NomeCliente;
  QPushButton *btnPesquisaCliente, *BtnPesquisar, *btnExportar, *btnFechar;
  core::TGridDados* Grid;

  // Shows the printed credit note (the preview unless replaced).
  std::function<void(report::TPreparedReport&)> MostrarNota;

  void FormShow() override;

  // Enter in "Cliente": the customer looked up by its code.
  void EditClienteEnter();
  void btnPesquisaClienteClick();
  void BtnPesquisarClick();
  // "Gravar".
  void btnExportarClick();

private:
  bool ClienteValido();
  void ImprimirNota(std::int64_t nota, rtl::Currency credito);

  Tdmpedido& pedido_;
};

}  // namespace sales
