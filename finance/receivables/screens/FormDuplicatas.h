#pragma once
// "Duplicatas": the modal dialog that splits an amount into an optional
// entry and instalments with due dates, for whichever screen needs them (the
// receivables launch, the NF-e editor, the order closing). It writes no
// database row: it fills the caller's instalment list (Duplicatas.h) and
// the entry of the caller's note, and the caller stores the rows.
//
//   db::TClientDataSet lista;
//   finance::CriarDuplicatas(lista);
//   finance::TNotaDuplicatas nota{idCliente};
//   finance::TFormDuplicatas dialogo(dm, lista, nota, this);
//   dialogo.FTotalNota = total;
//   dialogo.Panel1->setText("TOTAL " + ...);
//   if (ui::ShowModal(dialogo) == QDialog::Accepted) { /* store each row of lista */ }
//
// Only a change of the instalment count regenerates the list; rows stay
// editable afterwards (due date, value, boleto flag).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "finance/receivables/Duplicatas.h"
#include "platform/rtl/Currency.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace db {
class TClientDataSet;
}

namespace finance {

class TFormDuplicatas : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormDuplicatas(core::Tdm& dm, db::TClientDataSet& cdsDuplicatas, TNotaDuplicatas& nota,
                  QWidget* parent = nullptr);

  // The amount to split; set before showing.
  rtl::Currency FTotalNota;
  // The expense dialog behind "ENVIAR PARA DESPESAS": the payable data, or
  // nothing when the user gives up. Without one the box stays disabled.
  std::function<std::optional<TDespesaDuplicatas>(QWidget* dialogo)> EscolherDespesa;

  QLabel* LabelTitulo;
  QLabel* Panel1;
  QDoubleSpinBox* ValEntrada;
  QLineEdit* VencEntrada;
  QLineEdit* Venc;
  QSpinBox* Intervalo;
  QSpinBox* QtdParc;
  QComboBox* conta;
  QCheckBox* ckGeraBoleto;
  QCheckBox* chkcontas;
  QTableView* Grid;
  QLabel* LabelRodape;
  QPushButton* cxButton1;  // "Confirmar"
  QPushButton* BitBtn12;   // "Cancelar"

  void FormShow() override;
  void ValEntradaExit();
  void QtdParcPropertiesEditValueChanged();
  void chkcontasClick();
  void cxButton1Click();
  void BitBtn12Click();

private:
  void CarregarContas();
  void AtualizarRodape();
  rtl::TDateTime HojeServidor();

  struct TConta {
    int Id;
    std::string Conta;
  };
  std::vector<TConta> contas_;  // by the list's index - 1 (the first item is "no account")
  db::TClientDataSet& cdsDuplicatas_;
  TNotaDuplicatas& nota_;
  std::optional<TDespesaDuplicatas> despesa_;
};

}  // namespace finance
