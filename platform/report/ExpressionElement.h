#pragma once
// The value of an expression (see Expression.h for the language), formatted
// with a display mask like a field.

#include <string>

#include "platform/report/TextElement.h"

namespace report {

class TExpressionElement : public TTextElement {
public:
  TExpressionElement(TRect bounds, std::string expression, std::string mask = {})
      : TTextElement(bounds), Expression(std::move(expression)), Mask(std::move(mask)) {}
  TElementKind Kind() const override { return TElementKind::Expression; }

  std::string Expression;
  std::string Mask;
};

}  // namespace report
