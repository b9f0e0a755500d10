/*
 * Prints the calibration pours of a period: the constructor keeps the filter's two date edits, and
 * ImprimirRelatorio reads them at each run, loads the rows, builds the pages and sends them out.
 */
#include "fuel/screens/frmRelAfericao.h"

#include <QHBoxLayout>
#include <stdexcept>

#include "fuel/screens/FiltroPeriodo.h"
#include "fuel/RelatoriosAbastecimento.h"
#include "platform/report/ReportError.h"

namespace fuel {

TfrmRelAfericao::TfrmRelAfericao(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de Aferições"));
  const TFiltroPeriodo periodo = MontarFiltroPeriodo(pFiltro);
  Data1 = periodo.Data1;
  data2 = periodo.data2;
  periodo.Layout->addStretch();
}

void TfrmRelAfericao::ImprimirRelatorio() {
  const std::vector<TAbastecimento> linhas = LerAfericoes(dm_, DataDoFiltro(Data1), DataDoFiltro(data2));
  // An empty period leaves by exception here, before the title changes or a page is built.
  if (linhas.empty()) throw report::EReportEmpty();
  const std::string titulo = "Relatório de Aferições de " + TextoDoFiltro(Data1) + " até " + TextoDoFiltro(data2);
  QrTitulo->Text = titulo;
  report::TPreparedReport paginas = PrepararAfericoes(linhas, titulo);
  EnviarPaginas(paginas);
}

}  // namespace fuel
