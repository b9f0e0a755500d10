#pragma once
// "Geração de Planilha": the month's worksheet shifts in a tree by date, the
// current shift's nozzles, tanks, physical cash, shop sales, vouchers and
// entries/exits, the totals panel, and the closing that consolidates the
// shift into the cash book. A consolidated shift is read-only while the
// screen is locked; unlocking is a permission with the supervisor release.
// The state-changing actions are registered functions tested against the
// user's profile (a refused one asks for a supervisor).

#include <functional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "fuel/dmPlanilha.h"
#include "platform/report/PreparedReport.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace core {
class TActionManager;
class TAction;
class TGridDados;
}
namespace cashier {
class TGradeEdicao;
}

namespace fuel {

class TFormPlanilha : public core::TFormPadrao {
  Q_OBJECT
public:
  // Function ids of the worksheet's registered actions.
  enum TFuncao : int {
    kExcluirTurno = 6301,
    kExcluirVale = 6302,
    kFecharCaixa = 6303,
    kLancarMovimento = 6304,
    kDesbloquear = 6305,
  };

  TFormPlanilha(core::Tdm& dm, Tdmplanilha& planilha, QWidget* parent = nullptr);
  ~TFormPlanilha() override;

  QSpinBox* EditMes;
  QSpinBox* EditAno;
  QTreeWidget* ListaMenu;
  QPushButton* btnDesbloquear;
  QTabWidget* PageControl;
  cashier::TGradeEdicao* gBicos;
  cashier::TGradeEdicao* gTanques;
  cashier::TGradeEdicao* gCaixa;
  core::TGridDados* gProdutos = nullptr;
  core::TGridDados* gVales = nullptr;
  core::TGridDados* gContas = nullptr;
  QLabel* LabelTotaisContas;  // the sum of the entries and of the exits
  QLineEdit* EditPesquisar;
  QLabel* LabelFrentistas;
  QPushButton *btnMais, *btnMenos, *btnCalcularTanques, *btnRefletirTanques, *btnSalvar, *btnFecharCaixa;
  QPushButton *btnLancarVendas, *btnLancarVales;
  QPushButton *btnBaixarVales, *btnLancarMovimento, *btnIncluirMovimento, *btnExcluirTurno, *btnCalcularValores;
  QToolButton* btnMenuOperacao;
  QMenu* MenuOperacao;
  QLabel *lblA, *lblB, *lblC, *lblD, *lblE, *lblF, *lblResultado, *LabelResultado;
  QLabel* lblConta;  // the account whose entries and exits D and E count
  QLabel* LabelTitulo;
  core::TActionManager* Acoes;

  // Where the printed worksheet goes (the preview unless replaced).
  std::function<void(report::TPreparedReport&)> MostrarRelatorio;
  // "Baixar Vales": the customer whose titles are received (the search of
  // customers unless replaced); 0 when none was chosen.
  std::function<int()> EscolherCliente;
  // "Menu Operação" entries whose screens live in other folders; an entry is
  // shown only when the program gives its screen.
  std::function<void(QWidget*)> AbrirRelTransferencias, AbrirRelMovimentoEstoque, AbrirMovimentoFinanceiro;

  void FormShow() override;
  void CarregarTurnos();
  void EscolherTurno(int idTurno);
  void PeriodoMudou();

  void IncluirMovimentoClick();
  void ExcluirTurnoClick();
  void MaisClick();
  void MenosClick();
  void CalcularTanquesClick();
  void RefletirTanquesClick();
  void SalvarClick();
  void FecharCaixaClick();
  void AvisarFormasSemConta();
  void CalcularValoresClick();
  void BaixarValesClick();
  // "Lançar Vendas" / "Lançar Vales": the products picked in the order
  // desk's product-list picker become shop lines / vouchers of the shift.
  void LancarVendasClick();
  void LancarValesClick();
  void LancarMovimentoClick();
  void ExcluirValeClick();
  void ExcluirProdutoClick();
  void ExcluirContaClick();
  void DesbloquearClick();
  void RelatorioPlanilhaClick();
  void PesquisarChange();

  bool Bloqueado() const { return bloqueado_; }
  void CalcularTotais();
  const TTotaisTurno& Totais() const { return totais_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void MontarTela();
  QWidget* PaginaCombustiveis();
  QWidget* PaginaProdutos();
  QWidget* PaginaVales();
  QWidget* PaginaContas();
  QWidget* PainelTotais();
  void AplicarEstado();
  bool PodeAlterar() const;  // the lock allows changing the current shift
  bool Perguntar(const std::string& texto);
  void Executar(const std::function<void()>& operacao);
  // The picker's live rows (with the customer boxes when `vales`); empty
  // when nothing was picked.
  std::vector<TItemPlanilha> ItensEscolhidos(const char* titulo, bool vales);
  core::TAction* Acao(const char* nome, const char* caption, int tag, std::function<void()> handler);

  Tdmplanilha& planilha_;
  bool bloqueado_ = true;
  TTotaisTurno totais_;
};

}  // namespace fuel
