#pragma once
// The expression language of the reports: field elements, expression
// elements, group values, band conditions and bar-code contents.
//
//   Literals     12   3.75   'texto' ('' inside for a quote)   True  False  Null
//   Names        FIELD            a field of the band's dataset, else a
//                                 report variable (TReport::SetVariable)
//                DataSet.FIELD    a field of a named dataset
//                Names are case-insensitive.
//   Operators    - (negation)  * /  + -  = <> < <= > >=  not  and  or
//                (in rising order of binding from "or"; parentheses group)
//   Functions    Sum(x) Avg(x) Min(x) Max(x) Count() Count(x)
//                Page() TotalPages() Line() Now()
//                IIf(condition, a, b)  IsNull(x)  Trim(s)  Upper(s)
//                FormatFloat(mask, x)  FormatDateTime(mask, x)
//
// Values are rtl::Variant. "+" joins texts when either side is text
// (numbers in their Brazilian form: Page() + '/' + TotalPages() gives "1/2");
// a number added to a date moves it by days. Integer arithmetic stays
// integer, money stays money under + and -, anything else is a float; an
// integer or money result beyond its range is an error, never wrapped round.
// Division by zero gives null ("no value"). In arithmetic and comparisons a
// null counts as the empty value of the other side: 0, '' or False.
// Conditions accept booleans, numbers and the texts "S"/"N".
//
// Aggregates run over rows of one dataset: the dataset their argument's
// fields belong to (the band's own when the argument names it or no field),
// and over the rows of the band's scope:
//   - in a group header or footer: the rows of that group;
//   - in a detail band: the rows of its innermost group, else of its section;
//   - in a column header or section footer: the rows of the section (for a
//     sub-section, those of the current master row);
//   - in a report-level band, or over another dataset than the band's: every
//     row the report prints of that dataset (all its rows when no section
//     prints it).
// Count() counts rows, Count(x) the rows where x is not null. Sum and Count
// of no rows give 0; Avg, Min and Max of no rows give null;
// nulls are skipped. Page() and TotalPages() count the pages of the current
// preparation (TotalPages() makes the layout run twice); Line() is the
// position of the current row in its section (from 1); Now() is the moment
// the preparation began.

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace report {

namespace detail {
struct TExprNode;
}

class TExpressionContext;

enum class TAggregateFunction { Sum, Count, Avg, Min, Max };

// What names mean while an expression is compiled.
class TExpressionScope {
public:
  virtual ~TExpressionScope() = default;
  // Ids of a named dataset; -1 when there is none.
  virtual int FindDataSet(std::string_view name) const = 0;
  // The band's dataset; -1 when the band has none.
  virtual int DefaultDataSet() const = 0;
  // Field id within a dataset; -1 when unknown.
  virtual int FindField(int dataSet, std::string_view field) const = 0;
  // Variable id; -1 when unknown.
  virtual int FindVariable(std::string_view name) const = 0;
};

// One aggregate call met while evaluating; the context decides its rows.
class TAggregateCall {
public:
  TAggregateFunction Function() const;
  int DataSet() const;
  bool HasArgument() const;
  // The argument on the row the context has made current.
  rtl::Variant EvaluateArgument(TExpressionContext& context) const;
  // Identifies the call within its compiled expression (for caching).
  const void* Key() const { return node_; }

  explicit TAggregateCall(const detail::TExprNode& node) : node_(&node) {}

private:
  const detail::TExprNode* node_;
};

// What an expression reads while it is evaluated.
class TExpressionContext {
public:
  virtual ~TExpressionContext() = default;
  virtual rtl::Variant FieldValue(int dataSet, int field) const = 0;
  virtual rtl::Variant VariableValue(int variable) const = 0;
  virtual int PageNumber() const = 0;
  virtual int TotalPages() const = 0;
  virtual int LineNumber() const = 0;
  virtual rtl::TDateTime Now() const = 0;
  virtual rtl::Variant Aggregate(const TAggregateCall& call) = 0;
};

class TExpression {
public:
  TExpression();
  ~TExpression();
  TExpression(const TExpression&);
  TExpression& operator=(const TExpression&);

  // Raises EReportError naming the expression and the fault: a syntax error,
  // an unknown name or function, a wrong number of arguments, an aggregate
  // inside another, nesting deeper than 256 levels (parentheses, arguments,
  // unary operators, and each operator of a chain such as "1 + 1 + ...").
  static TExpression Compile(std::string_view text, const TExpressionScope& scope);

  bool Empty() const { return !root_; }
  // An empty expression evaluates to null. Every failure raises EReportError
  // naming the expression.
  rtl::Variant Evaluate(TExpressionContext& context) const;
  const std::string& Text() const { return text_; }
  bool UsesTotalPages() const { return usesTotalPages_; }
  bool UsesPage() const { return usesPage_; }

private:
  std::string text_;
  std::shared_ptr<const detail::TExprNode> root_;
  bool usesTotalPages_ = false;
  bool usesPage_ = false;
};

}  // namespace report
