#pragma once
// "Cheques": the register of cheques received, with its filter, new cheques,
// the customer of a cheque, marks, deposit, return, deletion and the list's
// printout.

#include <functional>
#include <optional>
#include <vector>

#include "cashier/Cheques.h"
#include "cashier/screens/PecasTela.h"
#include "core/screens/base/FormPadrao.h"
#include "platform/report/PreparedReport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace registrations {
class TdmCadastros;
}

namespace cashier {

class TFormCheque : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormCheque(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  QComboBox *cbxSituacao, *cbxCliente, *cbxConta;
  QLineEdit *Data1, *data2, *EditDataMovimento;
  QCheckBox* ckMarcaTodos;
  core::TGridDados* GridCheques;
  QPushButton *btnIncluir, *btnExcluir, *btnImprimir, *btnFiltrar, *btnConfirma, *btnDevolver, *btnSair;

  // Seams: the customer chosen for the current cheque, the printout, the
  // workstation's date.
  std::function<std::optional<TPessoaEscolhida>()> EscolherCliente;
  std::function<void(report::TPreparedReport&)> MostrarRelatorio;
  rtl::TDateTime HojeEstacao = rtl::TDateTime::Today();

  void FormShow() override;
  TFiltroCheques Filtro() const;
  void AdvGlowButton1Click();  // "&Filtrar"
  void AdvGlowButton4Click();  // "Incluir Cheque"
  void AdvGlowButton5Click();  // "Excluir Cheque"
  void ClienteDoCheque();      // the button of "Cód. Cliente"
  void ckMarcaTodosClick();
  void btnConfirmaClick();     // "Depositar"
  void AdvGlowButton3Click();  // "Devolver"
  void AdvGlowButton6Click();  // "Imprimir"
  report::TPreparedReport PrepararLista();

private:
  void Listar(const TFiltroCheques& filtro);
  std::vector<int> Listados();
  std::optional<rtl::TDateTime> DataMovimento();

  registrations::TdmCadastros& cad_;
};

}  // namespace cashier
