/*
 * Prints fuel sales by day for a period, for one product or for all. The search button fills the
 * product code and name through EscolherCombustivel, the clear button empties them, and
 * ImprimirRelatorio reads the code back as the optional filter for LerVendasCombustivelDia.
 */
#include "fuel/screens/FrmRelVendasCombDia.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "fuel/screens/FiltroPeriodo.h"
#include "fuel/RelatoriosAbastecimento.h"
#include "platform/report/ReportError.h"

namespace fuel {

TFrmRelVendasCombDia::TFrmRelVendasCombDia(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Vendas de Combustíveis por Dia"));
  // Held as a replaceable function, so the search can be answered without opening its window.
  EscolherCombustivel = [this] { return cashier::PesquisarProduto(dm_, this, true); };
  // The helper builds the date fields and the layout; the product widgets are then added to that
  // same layout.
  const TFiltroPeriodo periodo = MontarFiltroPeriodo(pFiltro);
  Data1 = periodo.Data1;
  data2 = periodo.data2;
  EditCodProduto = new QLineEdit(pFiltro);
  EditCodProduto->setObjectName("EditCodProduto");
  EditProduto = new QLineEdit(pFiltro);
  EditProduto->setObjectName("EditProduto");
  // Read-only, so the code can only come from the search and always converts to a number.
  for (QLineEdit* e : {EditCodProduto, EditProduto}) e->setReadOnly(true);
  imgPesquisa = cashier::NovoBotao(pFiltro, "...", "imgPesquisa");
  imgLimpar = cashier::NovoBotao(pFiltro, "X", "imgLimpar");
  periodo.Layout->addWidget(new QLabel(QStringLiteral("Produto"), pFiltro));
  periodo.Layout->addWidget(EditCodProduto);
  periodo.Layout->addWidget(EditProduto, 1);
  periodo.Layout->addWidget(imgPesquisa);
  periodo.Layout->addWidget(imgLimpar);
  connect(imgPesquisa, &QPushButton::clicked, this, &TFrmRelVendasCombDia::imgPesquisaClick);
  connect(imgLimpar, &QPushButton::clicked, this, &TFrmRelVendasCombDia::imgLimparClick);
}

void TFrmRelVendasCombDia::imgPesquisaClick() {
  // A search closed without a choice leaves the earlier product in place.
  if (const auto produto = EscolherCombustivel()) {
    EditCodProduto->setText(QString::number(produto->Id));
    EditProduto->setText(cashier::Q(produto->Nome));
  }
}

void TFrmRelVendasCombDia::imgLimparClick() {
  EditCodProduto->clear();
  EditProduto->clear();
}

void TFrmRelVendasCombDia::ImprimirRelatorio() {
  std::optional<int> produto;
  // An empty code leaves produto unset, which asks for all fuels.
  if (!EditCodProduto->text().isEmpty()) produto = EditCodProduto->text().toInt();
  const std::vector<TVendaCombustivelDia> linhas =
      LerVendasCombustivelDia(dm_, DataDoFiltro(Data1), DataDoFiltro(data2), produto);
  if (linhas.empty()) throw report::EReportEmpty();
  QrTitulo->Text = "RELATORIO DE VENDAS DE COMBUSTIVEIS POR DIA";
  report::TPreparedReport paginas = PrepararVendasCombustivelDia(
      linhas, "PERIODO: " + TextoDoFiltro(Data1) + " A " + TextoDoFiltro(data2));
  EnviarPaginas(paginas);
}

}  // namespace fuel
