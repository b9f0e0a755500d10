#pragma once
// "Arquivos Fiscais": the company's tax files for a period. The side actions
// switch pages; the EFD ICMS/IPI page takes the period, the file's purpose,
// profile and activity, the blocks to fill and the inventory, and "Gerar
// Arquivo" writes the file into the data folder's "FISCAL" folder through
// the generation library, with its status lines, progress and every check
// message of the writer in the memo. The EFD-Contribuições page takes the
// period and the file's settings; "Gerar Arquivo" writes its file through
// the EFD-Contribuições generation and "Atualizar Impostos" first brings the
// period's unauthorised note items in line with the products' settings.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/screens/base/FormPadrao.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

namespace taxfiles::contribuicoes {
class TFiscSPEDPisCofins;
}
namespace taxfiles::contribuicoes_dados {
struct TOpcoesContribuicoes;
}

namespace taxfiles::screens {

class TFormArqFiscais : public core::TFormPadrao {
  Q_OBJECT
public:
  enum : int {
    kTagSpedFiscal = 15101, kTagSpedContrib, kTagSintegra, kTagNFCE, kTagGeraFiscal, kTagGerarContribuicoes,
    kTagCalculaImp
  };

  explicit TFormArqFiscais(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormArqFiscais() override;

  QLabel* LabelTitulo;
  QLabel* LabelEmpresa;
  QStackedWidget* pcPrincipal;
  QWidget *TabInicial, *TabSFiscal, *TabSContrib, *TabSintegra;
  core::TAction *acSpedFiscal, *acSpedContrib, *acSintegra, *acNFCE, *acGeraFiscal;
  core::TAction *acGerarContribuicoes, *acCalculaImp;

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
  QComboBox *cbVersaoSContrib, *cbEscrituracaoSContrib, *cbSitEspSContrib, *cbNatSContrib, *cbAtividadeSContrib;
  QComboBox *cbIndApuracaoSContrib, *cbIndIncidTribSContrib, *cbMetAproSContrib, *cbTipContSContrib, *cbIndCriSContrib;
  // The revenues of the file's 0111 (written under the proportional method).
  QLineEdit *EditReceitaBruta, *EditReceitaBrutaAli0, *EditReceitaNaoCumulaEX, *EditReceitaBruCulmu,
      *EditReceitaBruTotal;
  QPlainTextEdit* MemoSContrib;

  // The EFD-Contribuições writer; it lives as long as the screen and every
  // run starts it afresh.
  std::unique_ptr<contribuicoes::TFiscSPEDPisCofins> FiscSPEDPisCofins;

  // Opens the NFC-e query screen; the "NFCE" action stays disabled without it.
  std::function<void(QWidget* pai)> AbrirConsultaNFCE;
  // "Today" of the period and inventory pickers and of the EFD ICMS/IPI
  // run's period check (the workstation's date).
  std::function<rtl::TDateTime()> Hoje = [] { return rtl::TDateTime::Today(); };

  void FormShow() override;
  void acSpedFiscalExecute();
  void acSpedContribExecute();
  void acGeraFiscalExecute();
  void acGerarContribuicoesExecute();
  void acCalculaImpExecute();
  void ckBlocoHClick();

  // The options of the EFD ICMS/IPI page as the generation takes them.
  TOpcoesSpedFiscal OpcoesSpedFiscal() const;
  // The EFD-Contribuições page's settings, as item positions, and its revenues
  // (std::invalid_argument naming a revenue field that holds no amount).
  contribuicoes_dados::TOpcoesContribuicoes OpcoesContribuicoes() const;

private:
  QWidget* CriarPaginaFiscal();
  QWidget* CriarPaginaContribuicoes();
  void Linha(QPlainTextEdit* memo, const std::string& texto, bool progresso);
  int RamoEmpresa() const;
  std::string PastaDados() const;

  // What a run leaves: the file written, or the failure; and the writer's
  // check messages either way.
  struct TResultadoExecucao {
    std::string Arquivo, Falha;
    std::vector<std::string> Verificacoes;
  };
  // Runs `trabalho` behind the wait window with `acao` blocked; a failure
  // lands in r.Falha.
  void Executar(core::TAction& acao, TResultadoExecucao& r, const std::function<void()>& trabalho);
  // The check messages into the memo, then the final message.
  void Relatar(QPlainTextEdit* memo, const TResultadoExecucao& r);

  bool ultimaProgresso_ = false;
};

}  // namespace taxfiles::screens
