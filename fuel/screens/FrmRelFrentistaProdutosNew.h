#pragma once
// "Relatório de vendas por frentista e produtos": the period's sales of each
// attendant (fuel through the attendant's card, shop items through the
// item's seller) beside the amount each one handed in. The attendant sheet
// belongs to this screen, rebuilt each time it is shown.

#include <vector>

#include "core/screens/base/frmFiltroRelatorio.h"
#include "fuel/VendasFrentistas.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace fuel {

class TFrmRelFrentistaProdutosNew : public core::TfrmFiltroRelatorio {
  Q_OBJECT
public:
  explicit TFrmRelFrentistaProdutosNew(core::Tdm& dm, QWidget* parent = nullptr);

  QDateEdit *Data1, *data2;
  QLineEdit *EditHoraI, *EditHoraF, *EditCaixa;
  QComboBox *opRel, *opRel2;
  QPushButton* btnPesquisaCliente;  // "F2"
  QCheckBox* CheckBox1;             // "Selecionar Todos"
  QTableWidget* gFrentistas;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void ImprimirRelatorio() override;
  void btnPesquisaClienteClick();
  void CheckBox1Click(bool marcado);
  // The sheet as typed.
  std::vector<TFrentistaConf> Frentistas() const;
  TFiltroFrentistas Filtro() const;

private:
  std::vector<TFrentistaConf> frentistas_;
};

}  // namespace fuel
