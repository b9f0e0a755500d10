#pragma once
// "Inutilização de NF-e": the voiding requests listed and edited, one sent
// to the tax authority and its receipt printed.

#include <memory>
#include <optional>

#include "core/screens/base/FormPadrao.h"
#include "invoicing/ExclusaoNFe.h"

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace core {
class TGridDados;
}

namespace invoicing {

class TdmNFE;

class TFormInutilizar : public core::TFormPadrao {
  Q_OBJECT
public:
  enum : int {
    kTagNovo = 9510, kTagAlterar, kTagSalvar, kTagCancelar, kTagExcluir, kTagInutilizar, kTagComprovante
  };

  TFormInutilizar(core::Tdm& dm, TdmNFE& dmNFE, QWidget* parent = nullptr);
  ~TFormInutilizar() override;

  void FormShow() override;
  // Opens on a new request for the number, as "&Novo" with its year, series
  // and range typed, the justification still to be written.
  void ProporFaixa(const TNumeroSemUso& numero);
  void btnNovoClick();
  void btnAlterarClick();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  void btnInutilizarClick();
  void btnComprovanteCancClick();
  // The buttons and fields by the current row and the edit mode.
  void dsInutilizarDataChange();

  QStackedWidget* Paginas;
  core::TGridDados* Grid;
  QLineEdit *edtAno, *edtModelo, *edtSerie, *edtNumeroInicial, *edtNumeroFinal, *edtJustificativa;
  QLineEdit *edtProtocolo, *edtMensagem;
  core::TAction *actNovo, *actAlterar, *actSalvar, *actCancelar, *actExcluir, *actInutilizar, *actComprovante;
  // Why "Inutilizar" is off while the NF-e service is, under the buttons
  // (hidden otherwise).
  QLabel* LabelSemServico;

private:
  void Editar(bool editando);
  void CarregarCampos();
  long long IdAtual() const;
  // The current request as the function log names it.
  std::string FaixaDaLinha() const;

  TdmNFE& dmNFE_;
  bool editando_ = false;
  std::optional<TNumeroSemUso> proposta_;
};

}  // namespace invoicing
