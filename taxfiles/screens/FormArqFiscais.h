#pragma once
// "Arquivos Fiscais": the company's tax files for a period. The side actions
// switch pages; the EFD ICMS/IPI page takes the period, the file's purpose,
// profile and activity, the blocks to fill and the inventory, and "Gerar
// Arquivo" writes the file into the data folder's "FISCAL" folder through
// the generation library, with its status lines, progress and every check
// message of the writer in the memo.

#include <functional>
#include <memory>
#include <string>

#include "core/FormPadrao.h"
#include "taxfiles/screens/GeracaoSpedFiscal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

namespace taxfiles::screens {

class TFormArqFiscais : public core::TFormPadrao {
  Q_OBJECT
public:
  enum : int { kTagSpedFiscal = 15101, kTagSpedContrib, kTagSintegra, kTagNFCE, kTagGeraFiscal };

  explicit TFormArqFiscais(core::Tdm& dm, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QLabel* LabelEmpresa;
  QStackedWidget* pcPrincipal;
  QWidget *TabInicial, *TabSFiscal, *TabSContrib, *TabSintegra;
  core::TAction *acSpedFiscal, *acSpedContrib, *acSintegra, *acNFCE, *acGeraFiscal;

  QDateEdit *DtIniSFiscal, *DtFimSFiscal;
  QRadioButton *rbArqOriginal, *rbArqSubstituto;
  QRadioButton *rbPerfilA, *rbPerfilB, *rbPerfilC;
  QRadioButton *rbAtInd, *rbAtOutros;
  QCheckBox *ckBlocoC, *ckZeraIcmsEnt, *ckBlocoD, *ckBlocoE, *ckBloco1, *ckBlocoH;
  QDateEdit* dtEditInventario;
  QComboBox* cbxMotivoInv;
  QRadioButton *rbPrecoCusto, *rbCustoMedio, *rbPrecoVenda;
  QPlainTextEdit* MemoSFiscal;

  QDateEdit *DtIniSContrib, *DtFimSContrib;
  QPlainTextEdit* MemoSContrib;

  // Opens the NFC-e query screen; the "NFCE" action stays disabled without it.
  std::function<void(QWidget* pai)> AbrirConsultaNFCE;
  // "Today" of the period and inventory pickers (the workstation's date).
  std::function<rtl::TDateTime()> Hoje = [] { return rtl::TDateTime::Today(); };

  void FormShow() override;
  void acSpedFiscalExecute();
  void acSpedContribExecute();
  void acGeraFiscalExecute();
  void ckBlocoHClick();

  // The options of the EFD ICMS/IPI page as the generation takes them.
  TOpcoesSpedFiscal OpcoesSpedFiscal() const;

private:
  QWidget* CriarPaginaFiscal();
  QWidget* CriarPaginaContribuicoes();
  void Linha(QPlainTextEdit* memo, const std::string& texto, bool progresso);
  int RamoEmpresa() const;

  bool ultimaProgresso_ = false;
};

}  // namespace taxfiles::screens
