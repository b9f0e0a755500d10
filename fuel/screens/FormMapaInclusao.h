#pragma once
// "Inclusão de Movimento": creates the LPG map month of a gas product for the
// map screen's year, with its distributor, installation and capacity.

#include <functional>
#include <optional>

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class TGridDados;
}
namespace registrations {
class TdmCadastros;
}

namespace fuel {

class TFormMapaInclusao : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormMapaInclusao(core::Tdm& dm, registrations::TdmCadastros& cad, int ano, QWidget* parent = nullptr);

  QLineEdit *EditCliente, *NomeCliente, *CodProd, *NomeProduto, *EditCNP, *EditCapacidade, *EditPeso;
  QComboBox *cbxMes, *cbxTipo;
  QPushButton *btnCliente, *btnProduto, *btnGravar, *btnFechar;
  // The suppliers whose name begins with what is typed in the name box.
  db::TQuery sqlFornecedores;
  core::TGridDados* GridFornecedores;

  // Asks the balance carried in when the previous month gives none
  // ("Informe o Estoque Anterior"); nullopt when cancelled.
  std::function<std::optional<double>()> PerguntarSaldo;

  void btnClienteClick();   // F2 on the distributor
  bool EditClienteExit();   // false when the code names no supplier
  void NomeClienteChange();  // typing in the name box
  void EscolherFornecedor(); // the grid's current row becomes the distributor
  void btnProdutoClick();   // F2 on the product
  bool CodProdExit();       // false when the code names no product
  bool btnGravarClick();    // true once the month is created

  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void FormKeyPress(QChar& Key) override;

private:
  registrations::TdmCadastros& cad_;
  int ano_;
};

}  // namespace fuel
