/*
 * Builds the amount and date editors of the finance dialogs, each owned by its parent widget and
 * carrying an object name, and reads an amount back as Currency.
 */
#include "finance/receivables/screens/PecasFinanceiro.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>

#include "platform/ui/EditorData.h"

namespace finance {

QLineEdit* NovaData(QWidget* pai, const char* nome) {
  auto* edit = new ui::TMaskedDateEdit(pai);
  edit->setObjectName(QString::fromUtf8(nome));
  return edit;
}

QDoubleSpinBox* NovoValor(QWidget* pai, const char* nome) {
  auto* edit = new QDoubleSpinBox(pai);
  edit->setObjectName(QString::fromUtf8(nome));
  edit->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
  edit->setDecimals(2);
  edit->setRange(0, 999999999.99);
  edit->setGroupSeparatorShown(true);
  edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
  return edit;
}

// Rounding to cents lets amounts be compared and added without the binary remainders of a double.
rtl::Currency LerValor(const QDoubleSpinBox& edit) { return rtl::Currency::FromDouble(edit.value()).Round(2); }

}  // namespace finance
