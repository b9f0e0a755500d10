#pragma once
// "Lançamento de Despesas": the list of payables of a period (by status and
// a prefix of the code, supplier or reference) and the entry of one payable
// in two tabs, its data and its payment. Opened by the menu ("Contas a
// Pagar"), by the order desk (Flag_pedido "S" with the open cashier opening
// in FID_CAIXA) and by the purchase import (FNota); the last two start a new
// entry at once. Payables are not deleted here.

#include <optional>
#include <string>

#include "core/screens/base/FormNewCadPadrao.h"
#include "finance/expenses/Despesas.h"
#include "registrations/screens/EditoresCadastro.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace registrations {
class TdmCadastros;
}

namespace finance {

class Tdmdespesas;

class TFormLancamentoDespesaNew : public core::TFormNewCadPadrao {
  Q_OBJECT
public:
  TFormLancamentoDespesaNew(core::Tdm& dm, Tdmdespesas& despesas, registrations::TdmCadastros& cad,
                            QWidget* parent = nullptr);

  bool FNota = false;
  int FID_CAIXA = 0;
  std::string Flag_pedido = "N";
  // The order module reports a fiscal printer in use (read after a save).
  bool FUsaECF = false;
  // The value of the last payable saved here (the order desk withdraws it on
  // the fiscal printer).
  std::optional<double> ValorGravado;

  // List filters.
  QLineEdit *dt1, *dt2;
  QComboBox* cbxStatus;
  QPushButton* btnBaixarVarios;

  // Edit page: tabs "DADOS" and "PAGAMENTO" chosen by the side buttons.
  QPushButton *btnDados, *btnPagamento;
  QTabWidget* PageControl;
  QWidget *tbDados, *tbPagamento;
  QLineEdit* EditID;
  registrations::TCampoCodigo Despesa, Fornecedor, Conta, Forma, ContaC;
  QComboBox *cbxTipo, *cbxGrupo;
  QLineEdit *EditReferencia, *dtVencimento, *dtPagamento, *EditNumeroNF, *EditSerieNF, *EditChaveNF;
  QDoubleSpinBox* EditValor;

  void FormShow() override;
  void btnPesquisaClick() override;
  void Ac_IncluirExecute() override;
  void Ac_EditarExecute() override;
  void Ac_SalvarExecute() override;

  void MostrarAba(QWidget* aba);
  void LimparCampos();
  void CarregarCampos();
  // What the editors hold.
  TLancamentoDespesa Lancamento() const;

  void EditDespesaExit();
  void EditFornecedorExit();
  void EditContaExit();
  void EditFormaExit();
  void EditContaCExit();
  void BaixarVariosClick();

private:
  void CriarPaginaCadastro();
  // Looks a code up; a missing one shows `mensagem` and empties the editor.
  void Sair(registrations::TCampoCodigo& campo, const std::optional<std::string>& descricao,
            const char* mensagem);
  void Pesquisar();
  void PickerDespesa();
  void PickerFornecedor();

  Tdmdespesas& despesas_;
  registrations::TdmCadastros& cad_;
};

}  // namespace finance
