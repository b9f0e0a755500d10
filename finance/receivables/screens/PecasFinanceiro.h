#pragma once
// Small editors the finance screens share: a date typed into a dd/mm/yyyy
// mask (it may stay empty) and an amount with two decimals.

#include <QString>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/EditorData.h"

class QDoubleSpinBox;
class QWidget;

namespace finance {

QLineEdit* NovaData(QWidget* pai, const char* nome);
// Its date, false when the mask is empty or holds no real date; a zero date
// empties the mask.
using ui::LerData;
using ui::MostrarData;

// An amount of 0 or more, with a decimal comma.
QDoubleSpinBox* NovoValor(QWidget* pai, const char* nome);
rtl::Currency LerValor(const QDoubleSpinBox& edit);

}  // namespace finance
