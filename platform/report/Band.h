#pragma once
// A horizontal strip of a page holding elements. Which band it is (title,
// page header, group footer, detail ...) follows from where the report or
// the section keeps it; a band with no element and no height prints nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/report/BarcodeElement.h"
#include "platform/report/BoxElement.h"
#include "platform/report/ExpressionElement.h"
#include "platform/report/FieldElement.h"
#include "platform/report/LineElement.h"
#include "platform/report/PictureElement.h"
#include "platform/report/ReportObject.h"
#include "platform/report/TextElement.h"

namespace report {

class TBand : public TReportObject {
public:
  TBand();
  ~TBand() override;
  TBand(TBand&&) noexcept;
  TBand& operator=(TBand&&) noexcept;

  double Height = 0;  // design height (mm); stretching elements make it taller
  // A condition (Expression.h) evaluated for each row; false skips the band
  // and its children. Empty: always printed.
  std::string PrintWhen;
  // The dataset that unqualified field names refer to. Only report-level
  // bands (title, page header and footer, summary) read it; a section's
  // bands always belong to the section's dataset.
  std::string DataSet;
  // True: a band that does not fit in what is left of the page moves whole
  // to the next page (it is split only when it is taller than a page).
  // False: it fills the page and goes on at the top of the next one.
  bool KeepTogether = true;

  bool IsEmpty() const { return Height <= 0 && elements_.empty(); }

  TTextElement& AddText(TRect bounds, std::string text);
  TFieldElement& AddField(TRect bounds, std::string fieldName, std::string mask = {});
  TExpressionElement& AddExpression(TRect bounds, std::string expression, std::string mask = {});
  TLineElement& AddLine(TRect bounds);
  TBoxElement& AddBox(TRect bounds);
  TPictureElement& AddPicture(TRect bounds);
  TBarcodeElement& AddBarcode(TBarcodeKind kind, TRect bounds, std::string expression = {});

  const std::vector<std::unique_ptr<TElement>>& Elements() const { return elements_; }

  // Bands printed right after this one, in order, each with its own
  // condition: optional lines under a detail row, for example.
  TBand& AddChild(std::string name = {});
  const std::vector<std::unique_ptr<TBand>>& Children() const { return children_; }

private:
  template <class T> T& Keep(std::unique_ptr<T> element);

  std::vector<std::unique_ptr<TElement>> elements_;
  std::vector<std::unique_ptr<TBand>> children_;
};

}  // namespace report
