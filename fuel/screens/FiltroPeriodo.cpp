/*
 * Builds the two-date filter row on a report's panel, both edits starting at today, and turns an
 * edit's date into the date value or the text a report works with.
 */
#include "fuel/screens/FiltroPeriodo.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "cashier/screens/PecasTela.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"

namespace fuel {

TFiltroPeriodo MontarFiltroPeriodo(QWidget* pFiltro) {
  TFiltroPeriodo f;
  // Layout, labels and edits belong to pFiltro, so the returned struct holds plain pointers that
  // are valid only while the panel lives.
  f.Layout = new QHBoxLayout(pFiltro);
  f.Data1 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  f.data2 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  f.Data1->setObjectName("Data1");
  f.data2->setObjectName("data2");
  // The dates as the station writes them, with the calendar to pick from.
  for (QDateEdit* d : {f.Data1, f.data2}) {
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
  }
  f.Layout->addWidget(new QLabel(QString::fromUtf8("Período de"), pFiltro));
  f.Layout->addWidget(f.Data1);
  f.Layout->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro));
  f.Layout->addWidget(f.data2);
  return f;
}

rtl::TDateTime DataDoFiltro(const QDateEdit* data) { return ui::DataDe(data->date()); }

std::string TextoDoFiltro(const QDateEdit* data) { return rtl::DateToStr(DataDoFiltro(data)); }

}  // namespace fuel
