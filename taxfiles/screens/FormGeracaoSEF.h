#pragma once
// "SEF2012 e EDOC": the company's SEF II / eDoc file for a period. The
// content type chooses between the books (blocks E, F and H as marked) and
// the eDoc extract (block C; the list of books is then closed to block E);
// "Gerar" writes the file into the data folder's "FISCAL" folder through
// TGeracaoSEF and says where, or why it could not.

#include <functional>
#include <memory>

#include "core/screens/base/FormPadrao.h"
#include "taxfiles/geracao/GeracaoSEF.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace taxfiles::sef {
class TFiscSEF2;
}

namespace taxfiles::screens {

class TFormGeracaoSEF : public core::TFormPadrao {
  Q_OBJECT
public:
  static constexpr int kFuncao = 132;  // the menu entry's function
  enum : int { kGerar = kFuncao * 100 + 1, kPerfil = kFuncao * 100 + 2 };
  // The items of the content type and of the list of books.
  enum : int { kConteudoEdoc = 3 };
  enum : int { kItemE = 0, kItemF = 1, kItemImpressao = 2, kItemH = 3 };

  explicit TFormGeracaoSEF(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormGeracaoSEF() override;

  QComboBox *cbxFinalidade, *cbxBeneficioICMS, *cbxVersaoSEF;
  QLineEdit *EditBISS, *EditNorma;
  QDateEdit *EDataI, *EDataF;
  QButtonGroup* rgConteudoArquivo;
  QListWidget* chkBlocos;
  QToolButton *cxButton1, *cxButton2;

  // Opens the company registration ("Perfil"); the button stays disabled without it.
  std::function<void(QWidget* pai)> AbrirEmpresa;
  // "Today" of the date edits (the workstation's date).
  std::function<rtl::TDateTime()> Hoje = [] { return rtl::TDateTime::Today(); };

  void FormShow() override;
  void rgConteudoArquivoClick();
  void cxButton1Click();
  void cxButton2Click();
  // The screen's settings as the generation takes them.
  TOpcoesSEF Opcoes() const;

private:
  void MontarTela();
  bool Marcado(int item) const;

  core::TActionManager* acoes_ = nullptr;
  core::TAction* acPerfil_ = nullptr;
  core::TAction* acGerar_ = nullptr;
  // The writer lives as long as the screen; every run ends it.
  std::unique_ptr<sef::TFiscSEF2> FiscSEF2;
};

}  // namespace taxfiles::screens
