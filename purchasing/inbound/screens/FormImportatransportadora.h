#pragma once
// "Transportador": step 3 of the purchase import. Shows the note's carrier
// (registered on the finish when it is new) and instalments, optionally
// turns the instalments into payables, and writes the purchase note; a
// write that fails keeps the wizard open with the work done so far.
// "Associar Pedido" makes the import take the place of a recorded inbound
// note; "(+) NF-e Garantia" marks the note that sent the goods for warranty.

#include <functional>
#include <optional>

#include "core/screens/base/FormPadrao.h"
#include "finance/receivables/Duplicatas.h"
#include "purchasing/inbound/ImportacaoNFe.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace purchasing {

class TFormAssociaNota;

class TFormImportatransportadora : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormImportatransportadora(core::Tdm& dm, TImportacaoNFe& importacao, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLineEdit *editCNPJCPF_TRANSP, *editIE_TRANSP, *editxNome_transp, *editxEnder_TRANSP, *editxMun_TRANSP,
      *editUF_transp;
  QCheckBox* chkIsento;
  QTableWidget* gridDuplicatas;
  QDoubleSpinBox* editTarifa;
  QCheckBox* chkcontas;  // "Lançar na Despesa"
  QPushButton *cxButton1, *AdvGlowButton1, *btnVoltar, *btnNext;

  bool NaoAtualizaCusto = false;
  int FHandleGarantia = 0;

  void FormShow() override;
  void btnNextClick();
  void chkcontasClick();
  void cxButton1Click();      // "Associar Pedido"
  void AdvGlowButton1Click();  // "(+) NF-e Garantia"

  // The expense dialog: the payable data of the instalments, nothing when
  // the user gives up. Without one "Lançar na Despesa" stays disabled.
  std::function<std::optional<finance::TDespesaDuplicatas>(QWidget* pai)> EscolherDespesa;
  // The note picker: the chosen note's handle, nothing when closed without a choice.
  std::function<std::optional<int>(QWidget* pai, bool garantia)> EscolherNota;

private:
  // The typed carrier and instalments into the note; false, after its
  // message, when an instalment's value is no amount.
  bool LerTela();
  bool Finalizar(int substituida);

  TImportacaoNFe& imp_;
  std::optional<finance::TDespesaDuplicatas> despesa_;
};

}  // namespace purchasing
