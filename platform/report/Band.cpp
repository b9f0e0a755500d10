/*
 * Creates a band's elements and child bands and keeps ownership of them. The Add methods return a
 * reference so that the caller can set further properties after adding.
 */
#include "platform/report/Band.h"

namespace report {

TBand::TBand() = default;
TBand::~TBand() = default;
TBand::TBand(TBand&&) noexcept = default;
TBand& TBand::operator=(TBand&&) noexcept = default;

// The reference is taken before the pointer is moved away. It stays valid when the vector grows,
// because the element itself lives on the heap and does not move.
template <class T> T& TBand::Keep(std::unique_ptr<T> element) {
  T& result = *element;
  elements_.push_back(std::move(element));
  return result;
}

TTextElement& TBand::AddText(TRect bounds, std::string text) {
  return Keep(std::make_unique<TTextElement>(bounds, std::move(text)));
}

TFieldElement& TBand::AddField(TRect bounds, std::string fieldName, std::string mask) {
  return Keep(std::make_unique<TFieldElement>(bounds, std::move(fieldName), std::move(mask)));
}

TExpressionElement& TBand::AddExpression(TRect bounds, std::string expression, std::string mask) {
  return Keep(std::make_unique<TExpressionElement>(bounds, std::move(expression), std::move(mask)));
}

TLineElement& TBand::AddLine(TRect bounds) { return Keep(std::make_unique<TLineElement>(bounds)); }

TBoxElement& TBand::AddBox(TRect bounds) { return Keep(std::make_unique<TBoxElement>(bounds)); }

TPictureElement& TBand::AddPicture(TRect bounds) { return Keep(std::make_unique<TPictureElement>(bounds)); }

TBarcodeElement& TBand::AddBarcode(TBarcodeKind kind, TRect bounds, std::string expression) {
  auto& barcode = Keep(std::make_unique<TBarcodeElement>(kind, bounds));
  barcode.Expression = std::move(expression);
  return barcode;
}

// The child is also held by pointer, so its reference survives later AddChild calls. Children can
// have children of their own.
TBand& TBand::AddChild(std::string name) {
  children_.push_back(std::make_unique<TBand>());
  children_.back()->Name = std::move(name);
  return *children_.back();
}

}  // namespace report
