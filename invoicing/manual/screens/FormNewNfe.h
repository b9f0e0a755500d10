#pragma once
// "Nota Fiscal Eletrônica - Cabeçalho": the head of a note keyed in by hand
// (party, series, number, dates, purpose, payment form, referenced key or
// the note's own key and protocol, bank tariff, guarantee date). "Avançar"
// writes it into the working copy and opens the item screen; nothing
// reaches the database here. With a head already in the copy (a note being
// redone) "Avançar" changes that head; otherwise it creates one.

#include "core/screens/base/FormPadrao.h"
#include "invoicing/manual/screens/EditorNFe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace invoicing::manual {

class TFormNewNfe : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormNewNfe(TEditorNFe& editor, QWidget* parent = nullptr);

  QComboBox *cbxTipoNota, *cbxDepositoO, *cbxFinalidade, *cbxFormaPag, *cbxTipoImpressao;
  QLabel *LabelDeposito, *LabelCliente;
  // The key field's caption: the referenced note's key on an outbound note,
  // the supplier's note's own access key on an inbound one.
  QLabel* LabelChave;
  QLineEdit *EditCliente, *NomeCliente, *EditSerie, *editNumero, *dtEmissao, *DtNota, *DtGarantia;
  QLineEdit *EditTarifa, *editChaveReferenciada, *EditProtocolo, *EditCFOP, *NatDescricao;
  QToolButton* btnCliente;
  QPushButton *btnAvancar, *btnVisualizar, *btnFechar;

  void FormShow() override;
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) override;
  void btnClienteClick();
  void EditClienteExit();
  void btnVisualizarClick();
  void btnFecharClick();
  void limpar();
  // False when a check refused the head (its message shown).
  bool btnAvancarClick();

  // The item screen confirmed a new note: this screen closes too.
  bool NotaGravada = false;

private:
  bool ValidaCampos();
  void EscreverColunas(bool novo);
  void AbrirItens(bool novo);
  bool Saida() const;

  TEditorNFe& editor_;
};

}  // namespace invoicing::manual
