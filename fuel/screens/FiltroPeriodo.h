#pragma once
// The period filter of the fuel reports: "Período de" Data1 and "Até" data2
// on the report screen's filter panel.

#include <string>

#include "platform/rtl/DateTime.h"

class QDateEdit;
class QHBoxLayout;
class QWidget;

namespace fuel {

struct TFiltroPeriodo {
  QDateEdit *Data1, *data2;
  QHBoxLayout* Layout;  // the panel's layout, for the screen's own controls
};
TFiltroPeriodo MontarFiltroPeriodo(QWidget* pFiltro);

rtl::TDateTime DataDoFiltro(const QDateEdit* data);
// "dd/mm/yyyy" of the edit's date.
std::string TextoDoFiltro(const QDateEdit* data);

}  // namespace fuel
