#pragma once
// "LMC": the fuel movement book. The generation page lists the month's pages
// and generates ("Incluir"), edits ("Editar") and deletes ("Excluir") a day's
// pages; the print page prints one fuel's book of the month with its
// opening and closing terms.

#include <functional>
#include <string>

#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/FormaEmissao.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/DateTime.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace core {
class TGridDados;
}

namespace fuel {

class TDMLMC;

class TFormLMCNew : public core::TFormPadrao {
  Q_OBJECT
public:
  TFormLMCNew(core::Tdm& dm, TDMLMC& lmc, QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QPushButton *btnGeracao, *btnImpressao, *btnFechar;
  QStackedWidget* Paginas;
  QWidget *TabGeracao, *TabImpressao;
  QSpinBox *EditMes, *EditAno;
  QPushButton *btnPesquisar, *btnIncluir, *btnEditar, *btnExcluir;
  core::TGridDados* GridPaginas;
  // The listed pages whose book stock is negative, named under the list.
  QLabel* LabelAviso;
  QComboBox* cbxProduto;
  QPushButton* btnPesquisarImpressao;
  QLineEdit *EditOrdem, *EditDistribuidor, *EditResponsavel, *EditCapacidade, *EditPaginas;
  QCheckBox* chkContador;
  QPushButton *btnTermoAbertura, *btnTermoFechamento, *btnImprimirLivro;

  // Where a print goes; the real output unless a test replaces it.
  std::function<void(report::TPreparedReport&, const report::TOutputRequest&)> Enviar;

  void FormShow() override;
  // "P": the month's list; "I": the chosen fuel's pages of the month.
  void CarregarPaginas(char tipo);
  void Incluir();
  void Editar();
  void Excluir();
  void PesquisarImpressao();
  // The chosen fuel's pages of the month, loaded again first.
  void ImprimirLivro();
  void ImprimirTermo(int tipo);
  // Every fuel's pages of a date on screen.
  void ImprimirPaginasData(rtl::TDateTime dia);

private:
  int Mes() const;
  int Ano() const;
  bool Perguntar(const QString& titulo, const QString& rotulo, QString& valor);
  void MostrarTermo();
  void MostrarAvisos();
  // sqlLMC: the pages of the fuel chosen on the print page; false (with the
  // message) without a choice.
  bool CarregarLivroEscolhido();
  void Imprimir(report::TPreparedReport& relatorio, const std::string& documento);

  TDMLMC& lmc_;
  core::TFormaEmissao formaEmissao_;
};

}  // namespace fuel
