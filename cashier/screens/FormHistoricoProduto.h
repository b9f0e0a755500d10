#pragma once
// The frame both product history screens share: the product's code and
// name, the period, the grade filter, "Filtrar Dados" and the list; and the
// opener the product registration screen calls.

#include <string>
#include <vector>

#include "cashier/HistoricoProduto.h"
#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/db/Query.h"

class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace cashier {

class TFormHistoricoProduto : public core::TFormPadrao {
  Q_OBJECT
public:
  db::TQuery sqlConsulta;

  QLineEdit *CodProd, *NomeProduto, *EditGrade;
  QDateEdit *Data1, *data2;
  QPushButton *btnPesquisaProduto, *btnFiltrar;
  core::TGridDados* GridConsulta;

  // Reloads the list for the product and the period on screen.
  void CarregaCompra(int produto);
  void AdvGlowButton11Click();  // "Filtrar Dados"
  void EditGradePropertiesChange();

protected:
  TFormHistoricoProduto(core::Tdm& dm, const char* nome, const char* titulo, QWidget* parent);
  // The grid's columns; called once by the derived screen's constructor.
  void MontarGrade(std::vector<core::TGridDados::TColuna> colunas);
  TPeriodoProduto Periodo(int produto) const;
  // The code as typed, 0 when it is not a whole number.
  int CodigoDigitado() const;

  QVBoxLayout* layout_;
  QHBoxLayout* rodape_;

private:
  virtual void Abrir(const TPeriodoProduto& periodo) = 0;
};

enum class THistoricoProduto { Vendas, Devolucoes };

// The product registration screen's history buttons: the sales (or returns)
// of the product over the last 30 days, shown modally.
void AbrirHistoricoProduto(core::Tdm& dm, QWidget* pai, THistoricoProduto tipo, int produto,
                           const std::string& descricao);

}  // namespace cashier
