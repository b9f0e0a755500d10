#pragma once
// A JPEG, PNG or BMP picture. Where it comes from, first match wins: a
// dataset field (a blob holds the picture, a text holds a file name), the
// bytes in Data, the file FileName. An empty source draws nothing; a file
// that is missing or bytes that are no picture stop the preparation with a
// message.

#include <string>

#include "platform/report/Element.h"
#include "platform/rtl/Variant.h"

namespace report {

enum class TPictureFit {
  Proportional,  // as large as the bounds allow, proportions kept, centred
  Stretch        // fills the bounds
};

class TPictureElement : public TElement {
public:
  explicit TPictureElement(TRect bounds) : TElement(bounds) {}
  TElementKind Kind() const override { return TElementKind::Picture; }

  std::string FileName;
  rtl::Blob Data;
  std::string DataSet;  // empty: the band's dataset
  std::string FieldName;
  TPictureFit Fit = TPictureFit::Proportional;
};

}  // namespace report
