#pragma once
// The value of a dataset field, formatted with a display mask: numbers by
// rtl::FormatFloat ("###,###,##0.00"), dates by rtl::FormatDateTime
// ("dd/mm/yyyy"). Without a mask numbers and dates take their plain
// Brazilian text. A null value prints nothing.

#include <string>

#include "platform/report/TextElement.h"

namespace report {

class TFieldElement : public TTextElement {
public:
  TFieldElement(TRect bounds, std::string fieldName, std::string mask = {})
      : TTextElement(bounds), FieldName(std::move(fieldName)), Mask(std::move(mask)) {}
  TElementKind Kind() const override { return TElementKind::Field; }

  // Empty: the dataset of the band (a section's dataset, or the band's own).
  std::string DataSet;
  std::string FieldName;
  std::string Mask;
};

}  // namespace report
