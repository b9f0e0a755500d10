#pragma once
// "Lançamento de Despesas" for the instalments of a note: the expense type,
// payment form, payment date and account the caller applies to the
// instalments it turns into payables. It writes nothing; the caller reads
// the choices after Accepted (they stay for the next use).

#include <optional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "finance/receivables/Duplicatas.h"
#include "platform/rtl/DateTime.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace finance {

class Tdmdespesas;

class TFormNFEDespesa : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormNFEDespesa(core::Tdm& dm, Tdmdespesas& despesas, QWidget* parent = nullptr);

  QComboBox *cbxDespesa, *cbxForma, *cbxConta;
  QLineEdit* Data;
  QPushButton *btnExportar, *btnFechar;

  void FormShow() override;
  void btnExportarClick();

  // ---- the choices
  int CodigoDespesa() const;  // 0 none
  std::string GrupoDespesa() const;
  std::string TipoDespesa() const;
  std::string Forma() const;  // the payment form's description; empty none
  int IdForma() const;        // 0 none
  std::optional<rtl::TDateTime> DataPagamento() const;
  int IdConta() const;  // 0 none

private:
  void CarregarListas();

  Tdmdespesas& despesas_;
};

// Shows the dialog and gives its choices as the instalment dialog takes them
// (TFormDuplicatas::EscolherDespesa); nothing without "Gravar".
std::optional<TDespesaDuplicatas> EscolherDespesa(TFormNFEDespesa& dialogo);

// The one dialog of the run (created at start-up, hidden between uses).
extern TFormNFEDespesa* FormNFEDespesa;

}  // namespace finance
