/*
 * Builds a two-date filter and turns the fuellings between those dates into prepared pages, which
 * are handed on for output; the loaded rows stay in the form between calls.
 */
#include "fuel/screens/FormRelListaAbast.h"

#include <QHBoxLayout>
#include <stdexcept>

#include "fuel/screens/FiltroPeriodo.h"
#include "platform/report/ReportError.h"

namespace fuel {

TFormRelListaAbast::TFormRelListaAbast(core::Tdm& dm, QWidget* parent) : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QStringLiteral("Lista de Abastecimento"));
  const TFiltroPeriodo periodo = MontarFiltroPeriodo(pFiltro);
  Data1 = periodo.Data1;
  data2 = periodo.data2;
  periodo.Layout->addStretch();
}

void TFormRelListaAbast::ImprimirRelatorio() {
  if (xpTipo == "V") carregados_ = LerListaAbastecimentos(dm_, DataDoFiltro(Data1), DataDoFiltro(data2));
  // Stops both a period with no fuellings and an output requested before any "V" run, since the
  // list starts empty; the title is not yet touched.
  if (carregados_.empty()) throw report::EReportEmpty();
  const std::string titulo = "Lista de Abastecimentos de " + TextoDoFiltro(Data1) + " até " + TextoDoFiltro(data2);
  QrTitulo->Text = titulo;
  report::TPreparedReport paginas = PrepararListaAbastecimentos(carregados_, titulo);
  EnviarPaginas(paginas);
}

}  // namespace fuel
