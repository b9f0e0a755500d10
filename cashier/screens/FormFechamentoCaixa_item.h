#pragma once
// The conference of a cashier opening: the attendant tree, the result page
// (sales against the cash accounted for, and the difference), the detail
// pages and the nozzle-reading page, whose rows a worker thread creates and
// recomputes each time the screen is shown.
//
// The opener sets the caption, FID_CAIXA (the opening id), FDATAS (its
// date, dd/mm/yyyy), FNomesCaixas and whether BtnSalvarConferencia is
// enabled (not for an opening already conferred), then shows it modally.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "cashier/ConferenciaCaixa.h"
#include "cashier/LeiturasCaixa.h"
#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/FormaEmissao.h"
#include "core/screens/base/GridDados.h"
#include "platform/report/ReportOutput.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace cashier {

class TFormFechamentoCaixa_item : public core::TFormPadrao {
  Q_OBJECT
public:
  explicit TFormFechamentoCaixa_item(core::Tdm& dm, QWidget* parent = nullptr);
  ~TFormFechamentoCaixa_item() override;

  // ---- set by the opener
  std::string FID_CAIXA;
  std::string FNomesCaixas;
  std::string FDATAS;

  // ---- the selected attendant
  int vID = 0;
  int FID_Frentista = 0;
  std::string FNomeFrentista;

  TConferenciaCaixa& Conferencia() { return conferencia_; }

  // ---- controls
  QLabel* LabelTitulo;
  QTreeWidget* ListaFrentista;
  QStackedWidget* PageControl;
  QWidget *TabCaixa, *TabSangria, *TabFaltaSobra, *TabVales, *TabCartoes, *TabVendasFormas, *TabProdutos,
      *TabCombustivel, *TabEncerrantes, *TabCarteiras;
  QLabel *LabelTotalVendas, *LabelTotalFisico, *LabelDiferenca, *LabelEncerrantes;
  QPushButton *btnResultado, *btnSangria, *btnFaltaSobra, *btnVales, *btnCartoes, *btnVendasPG, *btnProdutos,
      *btnCombustivel, *btnEncerrantes, *btnCarteiras;
  QPushButton *BtnSalvarConferencia, *BtnEncInicial, *BtnIncSangria, *BtnExcSangria, *BtnLancaFalta, *BtnExcFalta,
      *BtnMudaPG, *BtnImprimir, *BtnImprimirCartoes, *BtnImprimirCarteiras;
  QCheckBox *chkImprimeVales, *chkImprimirProdutos, *chkImprimeEncerrantes;
  core::TGridDados *GridEntradas, *GridFinanceiro, *GridEncerrantes, *GridVendasFormas, *GridSangrias;

  void FormShow() override;
  // Selecting a node of the attendant tree (the first node is "TODOS").
  void SelecionarFrentista(QTreeWidgetItem* no);
  void CalcularResultado(int vendedor);
  void CarregarFrentistas();
  void AjustarEncerranteInicial();
  void SalvarConferencia();
  // Waits for the nozzle-reading worker and applies its completion.
  void AguardarEncerrantes();

  // "O que deseja lançar?": a bleeding (the bleeding screen) or an expense
  // (the operation dialog), with the selected attendant.
  void LancarSangria();
  void ExcluirSangria();
  // A shortage or surplus entry of the opening, on an account the user picks.
  void LancarFaltaSobra();
  void ExcluirFaltaSobra();
  // The conference report, sent to SaidaCaixa; the card and wallet lists,
  // to the output the user picks.
  void ImprimirCaixa();
  void ImprimirCartoes();
  void ImprimirCarteiras();
  // Where "Imprimir Caixa" sends the report: the preview, with its print button.
  report::TOutputRequest SaidaCaixa;
  // The tender maintenance of the sale selected on "Vendas / Forma de Pagamento".
  void AlterarPagamento();

private:
  TCaixaConferido Caixa() const;
  void LancarDespesa();
  void ImprimirLista(bool cartoes);
  void MostrarPagina(QWidget* pagina);
  void Carregar(QWidget* pagina, const std::function<void()>& carga);
  void EncerrantesConcluidos(const std::string& erro);
  void AtualizarRodapes();
  QWidget* NovaPaginaLista(const char* nome, db::TDataSet& dados, const char* grade,
                           std::vector<core::TGridDados::TColuna> colunas, const std::string& campoSoma,
                           bool comQuantidade, core::TGridDados** gradeCriada = nullptr);

  TConferenciaCaixa conferencia_;
  TAtualizacaoEncerrantes atualizacao_;
  bool salvarPermitido_ = true;
  core::TFormaEmissao formaEmissao_;
  std::vector<std::pair<QLabel*, std::function<std::string()>>> rodapes_;
};

}  // namespace cashier
