#pragma once
// "Dados do Fornecedor": step 1 of the purchase import. Shows the note's
// counterpart (the supplier, or the customer of a note the company issued)
// for correction, takes the receipt date, the warehouse and the note's key,
// number and series as the user leaves them, registers or refreshes the
// counterpart and opens the products step. Accepted when the import was
// written by the last step.

#include <functional>

#include "core/screens/base/FormPadrao.h"
#include "purchasing/inbound/ImportacaoNFe.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace purchasing {

class TFormImportar : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormImportar(core::Tdm& dm, TImportacaoNFe& importacao, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLineEdit *editCNPJCPF, *editIE, *editxNome, *editCEP, *editxLgr, *editxBairro, *editxMun, *editUF;
  QCheckBox* chkIsento;
  QLineEdit* DtNota;  // dd/mm/yyyy
  QComboBox* cbxDeposito;
  QLineEdit *editChave, *EditProtocolo, *EditNumero, *editSerie;
  QPushButton* btnNext;

  void FormShow() override;
  void btnNextClick();
  // The products step; Accepted when the import was written.
  std::function<int(QWidget* pai)> AbrirProdutos;

private:
  const char* Rotulo() const;
  TImportacaoNFe& imp_;
};

}  // namespace purchasing
