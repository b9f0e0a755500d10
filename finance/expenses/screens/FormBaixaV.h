#pragma once
// "Baixar Várias Despesas por seleção": the open payables of a period and
// supplier; the user marks some or all and settles the marked ones with one
// payment date and payment form. The marks are this screen's own (another
// station's marks never reach it), and a settlement is one transaction.

#include <set>

#include "core/screens/base/FormPadrao.h"
#include "registrations/screens/EditoresCadastro.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace registrations {
class TdmCadastros;
}

namespace finance {

class Tdmdespesas;

class TFormBaixaV : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormBaixaV(core::Tdm& dm, Tdmdespesas& despesas, registrations::TdmCadastros& cad, QWidget* parent = nullptr);

  QLineEdit *Data1, *Data2, *data_pag;
  registrations::TCampoCodigo Fornecedor, Forma;
  QTableWidget* gDados;  // the mark, then "Código", "Fornecedor", "Vencimento", "Valor", "Referência", "Grupo"
  QCheckBox* ckMarcaTodos;
  QPushButton *BtnPesquisar, *BtnSalvar, *BtnCancelar;
  // The workstation's date that bounds the payment date.
  rtl::TDateTime HojeEstacao = rtl::TDateTime::Today();

  void FormShow() override;
  void BtnPesquisarClick();
  void BtnSalvarClick();
  void EditFornecedorExit();
  void EditFormaExit();
  // Marks or unmarks a listed payable (its key).
  void Marcar(int codigo, bool marcado);
  void ckMarcaTodosClick();
  const std::set<int>& Marcados() const { return marcados_; }

private:
  void Preencher();
  void MarcaMudou(int linha);

  Tdmdespesas& despesas_;
  registrations::TdmCadastros& cad_;
  std::set<int> marcados_;
  bool preenchendo_ = false;
};

}  // namespace finance
