#pragma once
// "Dados da Transportadora": the note's carrier, who pays the freight, the
// vehicle, volumes and weights, the note's total freight, and the delivery
// and pickup places. Each field edits the note row of the working copy;
// "Gravar" posts it and shares the freight over the items (their ICMS and
// ICMS-ST computed again), "Fechar" drops what was typed.

#include "core/screens/base/FormPadrao.h"
#include "invoicing/manual/screens/EditorNFe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace invoicing::manual {

class TFormItem;

class TFormDadostransportadora : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormDadostransportadora(TEditorNFe& editor, TFormItem& itens, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLineEdit *CodProd, *NomeProduto, *EditCliente2, *NomeCliente2, *EditCliente, *NomeCliente;
  QComboBox* cbxModalidade;
  QLineEdit *EditPlaca, *EditUF, *EditRNTC, *EditQtdVolume, *EditEspecie, *EditMarca;
  QLineEdit *EditPesoBruto, *EditPesoLiquido, *EditFrete;
  QToolButton *btnTransportadora, *btnEntrega, *btnRetirada;
  QPushButton *btnGravar, *btnFechar;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  // The code lookups: carrier, delivery place, pickup place.
  void CodProdExit();
  void EditCliente2Exit();
  void EditClienteExit();
  void Pesquisar(QLineEdit* codigo);
  void btnGravarClick();
  void btnFecharClick();

private:
  void Buscar(QLineEdit* codigo, QLineEdit* nome, bool transportadora);
  void Escrever(QLineEdit* campo);
  void Editar();

  TEditorNFe& editor_;
  TFormItem& itens_;
};

}  // namespace invoicing::manual
