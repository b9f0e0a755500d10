#pragma once
// "Geração de Etiquetas": products gathered into the shared label list and
// printed in one of five layouts, four on the label printer (its settings
// kept per station in params.ini) and one on A4 sheets.

#include "core/screens/base/FormPadrao.h"
#include "platform/db/Query.h"
#include "platform/devices/FiscETQ.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class TGridDados;
}

namespace purchasing {

class TFormGeracaoETQ : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormGeracaoETQ(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormGeracaoETQ() override;

  db::TQuery sqlProdutos, tblEtiqueta;
  devices::TFiscETQ ETQ;

  QLabel *LabelTitulo, *lblPesquisa, *lblImpressora;
  QRadioButton *rbGrupo, *rbDescricao, *rbEAN;
  QComboBox *cbxGrupoGeral, *cbxGrupo, *cxComboBox1;
  QLineEdit *eDITprODUTO, *eCopias;
  core::TGridDados *cxGrid2, *cxGrid1;
  QPushButton *btnGerar, *AdvGlowButton1, *AdvGlowButton2, *AdvGlowButton3;
  // The printer's settings.
  QComboBox *cbxPorta, *cbxModelo, *cbxDPI, *cbxBackFeed, *cbxPaginaCodigo, *cbxOrigem;
  QLineEdit *edtTemperatura, *edtMargem, *edtVelocidade, *edtAvanco;

  void FormShow() override;
  // Enter does not move between fields and Esc does not close.
  void FormKeyPress(QChar&) override {}

  void cxRadioGroup1Click();
  void PesquisarProdutos();
  // The chosen result row's product (double click or Enter in the results).
  void IncluirEscolhido();
  // "Incluir na Lista", "Apagar Selecionado", "Limpar Lista", "Imprimir".
  void btnGerarClick();
  void AdvGlowButton1Click();
  void AdvGlowButton2Click();
  void AdvGlowButton3Click();

  void LeConfigETQ();
  void GravaConfigETQ();

private:
  void LerLista();
  void ConfiguraImpressoraETQ();
};

}  // namespace purchasing
