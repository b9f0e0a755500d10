#pragma once
// "Geração SPED PISCOFINS CONTRIBUIÇÕES": the EFD-Contribuições file handed
// record by record to the outside library (TGeracaoBiblioteca), and the
// rewrite of the period's note taxes from the products' settings. Both
// buttons run permission-tested actions.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <array>

#include "core/screens/base/FormPadrao.h"
#include "taxfiles/geracao/contribuicoes/GeracaoBiblioteca.h"

namespace taxfiles::contribuicoes_dados {

class TFormGeracao : public core::TFormPadrao {
  Q_OBJECT
public:
  static constexpr int kFuncao = 131;  // the menu entry's function
  enum : int { kGerar = kFuncao * 100 + 1, kAtualizarImpostos = kFuncao * 100 + 2 };

  explicit TFormGeracao(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormGeracao() override;

  QDateEdit *EDataI, *EDataF;
  QLineEdit* EditVersao;
  QComboBox *cbxTipo, *cbxIndEsp, *cbxNatureza, *cbxAtividade, *cbxIndApuracao;
  QComboBox *cbx0110_1, *cbx0110_2, *cbx0110_3, *cbx0110_4;
  std::array<QLineEdit*, 5> Edit0111;
  QCheckBox* chkRateio;
  QPushButton *cxButton1, *cxButton3;
  QProgressBar* ProgressB;

  // The folder where the library writes Sped.txt and erro.txt: the data
  // folder's tax-file folder, beside the other tax files (tests point it
  // elsewhere).
  std::string Pasta;

  void cxButton1Click();
  void cxButton3Click();
  void EDataFExit();
  // The version of the layout of the period's start (the table of versions),
  // set whenever a date changes; typed over, it is checked at the run.
  void VersaoDoPeriodo();
  // The settings as the file's codes, cut from the chosen items' texts.
  TOpcoesGeracao Opcoes() const;

private:
  void MontarTela();
  core::TActionManager* acoes_ = nullptr;
};

}  // namespace taxfiles::contribuicoes_dados
