#pragma once
// "Sangria": a bleeding of a cashier opening, one amount per payment form.
// In the order desk (pOperacao "P") it goes to the logged-in user's open
// opening of today and two receipts per amount are printed; from the
// conference (pOperacao empty) it goes to the conferred opening (FID_CAIXA)
// with the attendant preset. Accepted once every amount was written.

#include <functional>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "platform/rtl/DateTime.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cashier {

class TFormSangria : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormSangria(core::Tdm& dm, QWidget* parent = nullptr);

  std::string pOperacao;
  int vVendedor = 0;
  // Conference mode: the conferred opening's id as text.
  std::string FID_CAIXA;
  // Receipt printing; the print dispatch of the main data module unless replaced.
  std::function<void(const std::vector<std::string>&)> Imprimir;
  // The pause after each receipt, so the printer can cut.
  int PausaImpressaoMs = 200;

  QLabel* LabelTitulo;
  QComboBox* cbxVendedor;
  QTableWidget* Lista;
  QPushButton* btnGravar;
  QPushButton* btnSair;

  void FormShow() override;
  void GravarClick();
  // The typed amount of a row of the list (by its description).
  void DefinirValor(const std::string& forma, const std::string& texto);
  std::string Valor(const std::string& forma) const;

private:
  int LinhaDe(const std::string& forma) const;
  void Gravar(int caixa, rtl::TDateTime dataCaixa);
};

}  // namespace cashier
