#pragma once
// Small editors the finance screens share: a date typed into a dd/mm/yyyy
// mask (it may stay empty) and an amount with two decimals.

#include <QString>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

class QDoubleSpinBox;
class QLineEdit;
class QWidget;

namespace finance {

QLineEdit* NovaData(QWidget* pai, const char* nome);
// False when the mask is empty or holds no real date.
bool LerData(const QLineEdit& edit, rtl::TDateTime& data);
// A zero date empties the mask.
void MostrarData(QLineEdit& edit, rtl::TDateTime data);

// An amount of 0 or more, with a decimal comma.
QDoubleSpinBox* NovoValor(QWidget* pai, const char* nome);
rtl::Currency LerValor(const QDoubleSpinBox& edit);

}  // namespace finance
