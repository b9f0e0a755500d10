/*
 * Compiles a report expression into a tree and evaluates that tree against a context. TParser
 * reads one token at a time, resolves field, dataset and variable names to numbers through the
 * scope, and checks argument counts, so those mistakes appear when compiling. TEvaluator then
 * walks the tree, fetching fields, variables, page data and aggregates from the context.
 * TExpression joins the two and puts the expression's text in front of evaluation errors.
 * TAggregateCall wraps an aggregate's node, so that the context can evaluate its argument as it
 * needs.
 */
#include "platform/report/Expression.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <vector>

#include "platform/report/ReportError.h"
#include "platform/report/detail/Values.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace report {

using rtl::Variant;
using rtl::VarType;

namespace detail {

enum class TOp { Literal, Field, Variable, Neg, Not, Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Call };

enum class TFn { Sum, Count, Avg, Min, Max, Page, TotalPages, Line, Now, IIf, IsNull, Trim, Upper, FormatFloat, FormatDateTime };

// Op decides which members count: a literal uses Value, a field DataSet and Index, a variable
// Index, and a call Fn and Args. Operators keep their operands in Args, left before right.
struct TExprNode {
  TOp Op = TOp::Literal;
  TFn Fn = TFn::Sum;
  Variant Value;
  int DataSet = -1;  // fields; the target of an aggregate
  int Index = -1;    // field or variable id
  int Depth = 1;     // levels of the tree from this node down
  std::vector<std::unique_ptr<TExprNode>> Args;
};

}  // namespace detail

namespace {

using detail::TExprNode;
using detail::TFn;
using detail::TOp;

struct TFunctionInfo {
  const char* Name;
  TFn Fn;
  int MinArgs;
  int MaxArgs;
};

// Names are matched without regard to case, and the argument counts are checked while parsing. A
// new function needs an entry here, a TFn value and a case in TEvaluator::Call.
constexpr TFunctionInfo kFunctions[] = {
    {"Sum", TFn::Sum, 1, 1},
    {"Count", TFn::Count, 0, 1},
    {"Avg", TFn::Avg, 1, 1},
    {"Min", TFn::Min, 1, 1},
    {"Max", TFn::Max, 1, 1},
    {"Page", TFn::Page, 0, 0},
    {"TotalPages", TFn::TotalPages, 0, 0},
    {"Line", TFn::Line, 0, 0},
    {"Now", TFn::Now, 0, 0},
    {"IIf", TFn::IIf, 3, 3},
    {"IsNull", TFn::IsNull, 1, 1},
    {"Trim", TFn::Trim, 1, 1},
    {"Upper", TFn::Upper, 1, 1},
    {"FormatFloat", TFn::FormatFloat, 2, 2},
    {"FormatDateTime", TFn::FormatDateTime, 2, 2},
};

// Deeper expressions are refused: parsing, evaluating and freeing them
// recurse once per level, and no report needs more.
constexpr int kMaxDepth = 256;

bool IsAggregate(TFn fn) {
  return fn == TFn::Sum || fn == TFn::Count || fn == TFn::Avg || fn == TFn::Min || fn == TFn::Max;
}

// ------------------------------------------------------------------ tokens

enum class TTok { End, Number, String, Name, Symbol };

// For a string, Text holds the content without quotes and with doubled quotes already reduced. Pos
// counts bytes from 0.
struct TToken {
  TTok Kind = TTok::End;
  std::string Text;
  std::size_t Pos = 0;
};

// Bytes from 0x80 up count as letters, so accented UTF-8 names are read whole without being
// decoded.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c); }

// A recursive descent parser with one token of lookahead: token_ is the next token not yet used.
// From loosest to tightest, the rules are or, and, not, comparison, + and -, * and /, unary minus.
// The text is held as a view and the scope by reference, so both must outlive the parser.
class TParser {
public:
  TParser(std::string_view text, const TExpressionScope& scope) : text_(text), scope_(scope) { Advance(); }

  std::unique_ptr<TExprNode> ParseAll() {
    auto node = ParseOr();
    // Whatever is left after a complete expression is an error, as in "1 2" or the second "=" of
    // "a = b = c".
    if (token_.Kind != TTok::End) Fail("símbolo inesperado '" + token_.Text + "'");
    return node;
  }

  // Set as soon as the function appears anywhere in the text, even in a branch of IIf that may not
  // be evaluated.
  bool UsesTotalPages = false;
  bool UsesPage = false;

private:
  // The position shown counts from 1 and in bytes, so an accented letter before it counts as two.
  [[noreturn]] void Fail(const std::string& detail) const {
    throw EReportError("Expressão inválida \"" + std::string(text_) + "\": " + detail + " (posição " +
                       std::to_string(token_.Pos + 1) + ")");
  }

  void Advance() {
    std::size_t i = pos_;
    while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
    // The token is set to End at this position first, so the end of the text and the errors raised
    // below both report the right place.
    token_ = TToken{TTok::End, {}, i};
    if (i >= text_.size()) {
      pos_ = i;
      return;
    }
    const unsigned char c = static_cast<unsigned char>(text_[i]);
    if (std::isdigit(c)) {
      std::size_t j = i;
      while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j;
      // A point belongs to the number only when a digit follows: "1.5" is one token, while "1." is
      // a number and then a symbol. A sign is not part of the number.
      if (j + 1 < text_.size() && text_[j] == '.' && std::isdigit(static_cast<unsigned char>(text_[j + 1]))) {
        ++j;
        while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j;
      }
      token_ = {TTok::Number, std::string(text_.substr(i, j - i)), i};
      pos_ = j;
    } else if (c == '\'') {
      std::string value;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= text_.size()) {
          token_.Pos = i;
          Fail("texto sem aspa de fechamento");
        }
        if (text_[j] == '\'') {
          // Two quotes in a row stand for one inside the text, so 'D''Ajuda' reads as D'Ajuda.
          if (j + 1 < text_.size() && text_[j + 1] == '\'') {
            value += '\'';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += text_[j++];
      }
      token_ = {TTok::String, std::move(value), i};
      pos_ = j;
    } else if (IsNameStart(c)) {
      std::size_t j = i;
      while (j < text_.size() && IsNameChar(static_cast<unsigned char>(text_[j]))) ++j;
      token_ = {TTok::Name, std::string(text_.substr(i, j - i)), i};
      pos_ = j;
    } else {
      // The two-character symbols are tried first; otherwise "<=" would be read as "<" and then
      // "=".
      static const char* const kTwo[] = {"<>", "<=", ">="};
      for (const char* two : kTwo) {
        if (text_.substr(i, 2) == two) {
          token_ = {TTok::Symbol, two, i};
          pos_ = i + 2;
          return;
        }
      }
      if (std::string_view("+-*/()=<>,.").find(static_cast<char>(c)) == std::string_view::npos) {
        Fail(std::string("caractere inválido '") + static_cast<char>(c) + "'");
      }
      token_ = {TTok::Symbol, std::string(1, static_cast<char>(c)), i};
      pos_ = i + 1;
    }
  }

  bool IsSymbol(std::string_view s) const { return token_.Kind == TTok::Symbol && token_.Text == s; }
  // The words of the language arrive as ordinary name tokens and match in either case; a quoted
  // 'and' is a string and does not match.
  bool IsWord(std::string_view w) const { return token_.Kind == TTok::Name && rtl::SameText(token_.Text, w); }

  void Expect(std::string_view symbol) {
    if (!IsSymbol(symbol)) Fail("esperado '" + std::string(symbol) + "'");
    Advance();
  }

  [[noreturn]] void FailTooDeep() const {
    Fail("expressão aninhada em mais de " + std::to_string(kMaxDepth) + " níveis");
  }

  // Counts a level of the parser's descent (a parenthesis, an argument list, a
  // unary operator) for as long as the rule runs.
  class TLevel {
  public:
    explicit TLevel(TParser& parser) : parser_(parser) {
      // When this throws, the destructor does not run and depth_ stays one too high. That has no
      // effect, because the error ends the parse.
      if (++parser_.depth_ > kMaxDepth) parser_.FailTooDeep();
    }
    ~TLevel() { --parser_.depth_; }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

  private:
    TParser& parser_;
  };

  // Takes the operands under a new node; a chain of operators ("1 + 1 + ...")
  // deepens the tree without deepening the descent.
  std::unique_ptr<TExprNode> Adopt(std::unique_ptr<TExprNode> node, std::unique_ptr<TExprNode> arg) const {
    // In "1 + 1 + 1" the literals have depth 1, the first sum 2 and the second 3. A chain of 255
    // such operators reaches the limit of 256, and one more is refused.
    node->Depth = std::max(node->Depth, arg->Depth + 1);
    if (node->Depth > kMaxDepth) FailTooDeep();
    node->Args.push_back(std::move(arg));
    return node;
  }

  std::unique_ptr<TExprNode> MakeUnary(TOp op, std::unique_ptr<TExprNode> a) const {
    auto node = std::make_unique<TExprNode>();
    node->Op = op;
    return Adopt(std::move(node), std::move(a));
  }

  std::unique_ptr<TExprNode> MakeBinary(TOp op, std::unique_ptr<TExprNode> a, std::unique_ptr<TExprNode> b) const {
    // The first operand goes in through MakeUnary and the second through Adopt, so Args[0] is the
    // left side and Args[1] the right.
    return Adopt(MakeUnary(op, std::move(a)), std::move(b));
  }

  std::unique_ptr<TExprNode> ParseOr() {
    // Parentheses and arguments come back through this rule, so the level counted here covers
    // both. The outermost expression is level 1.
    const TLevel level(*this);
    auto left = ParseAnd();
    while (IsWord("or")) {
      Advance();
      left = MakeBinary(TOp::Or, std::move(left), ParseAnd());
    }
    return left;
  }

  // Binds tighter than "or": "a or b and c" means a or (b and c).
  std::unique_ptr<TExprNode> ParseAnd() {
    auto left = ParseNot();
    while (IsWord("and")) {
      Advance();
      left = MakeBinary(TOp::And, std::move(left), ParseNot());
    }
    return left;
  }

  // Stands above comparison, so "not a = b" means not (a = b).
  std::unique_ptr<TExprNode> ParseNot() {
    if (IsWord("not")) {
      // "not not x" repeats this rule without passing through ParseOr, so it needs a level of its
      // own.
      const TLevel level(*this);
      Advance();
      return MakeUnary(TOp::Not, ParseNot());
    }
    return ParseComparison();
  }

  // Takes one comparison at most. A second comparison sign is left unread, and the caller then
  // reports it as unexpected.
  std::unique_ptr<TExprNode> ParseComparison() {
    auto left = ParseAdditive();
    static const std::pair<const char*, TOp> kOps[] = {{"=", TOp::Eq},  {"<>", TOp::Ne}, {"<", TOp::Lt},
                                                       {"<=", TOp::Le}, {">", TOp::Gt},  {">=", TOp::Ge}};
    for (const auto& [symbol, op] : kOps) {
      if (IsSymbol(symbol)) {
        Advance();
        return MakeBinary(op, std::move(left), ParseAdditive());
      }
    }
    return left;
  }

  // The loop groups from the left: "10 - 4 - 3" is (10 - 4) - 3 = 3.
  std::unique_ptr<TExprNode> ParseAdditive() {
    auto left = ParseMultiplicative();
    while (IsSymbol("+") || IsSymbol("-")) {
      // The operator is read before Advance, which replaces the token.
      const TOp op = IsSymbol("+") ? TOp::Add : TOp::Sub;
      Advance();
      left = MakeBinary(op, std::move(left), ParseMultiplicative());
    }
    return left;
  }

  // Also groups from the left, so "12 / 3 * 2" is 8 and not 2.
  std::unique_ptr<TExprNode> ParseMultiplicative() {
    auto left = ParseUnary();
    while (IsSymbol("*") || IsSymbol("/")) {
      const TOp op = IsSymbol("*") ? TOp::Mul : TOp::Div;
      Advance();
      left = MakeBinary(op, std::move(left), ParseUnary());
    }
    return left;
  }

  // Operands of * and / come through here, so "2 * -3" needs no parentheses.
  std::unique_ptr<TExprNode> ParseUnary() {
    if (IsSymbol("-")) {
      const TLevel level(*this);
      Advance();
      return MakeUnary(TOp::Neg, ParseUnary());
    }
    return ParsePrimary();
  }

  static std::unique_ptr<TExprNode> MakeLiteral(Variant value) {
    auto node = std::make_unique<TExprNode>();
    node->Value = std::move(value);
    return node;
  }

  // A whole number stays an integer while it fits 64 bits. With a decimal point or beyond
  // 9223372036854775807 it becomes a float.
  std::unique_ptr<TExprNode> ParseNumber() {
    // This refers to the current token's text, so Advance may be called only after its last use.
    const std::string& text = token_.Text;
    if (text.find('.') == std::string::npos) {
      std::int64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec == std::errc() && end == text.data() + text.size()) {
        Advance();
        return MakeLiteral(Variant(value));
      }
    }
    const double value = std::stod(text);  // digits and one "." only: locale-free here
    Advance();
    return MakeLiteral(Variant(value));
  }

  // A name is tried as true, false or null first, then as a function when "(" follows, then as a
  // dataset when "." follows, and last as a field or variable on its own.
  std::unique_ptr<TExprNode> ParsePrimary() {
    switch (token_.Kind) {
      case TTok::End: Fail("expressão incompleta");
      case TTok::Number: return ParseNumber();
      case TTok::String: {
        auto node = MakeLiteral(Variant(token_.Text));
        Advance();
        return node;
      }
      case TTok::Symbol:
        if (IsSymbol("(")) {
          Advance();
          auto node = ParseOr();
          Expect(")");
          return node;
        }
        Fail("símbolo inesperado '" + token_.Text + "'");
      case TTok::Name: break;
    }
    if (IsWord("true") || IsWord("false")) {
      auto node = MakeLiteral(Variant(IsWord("true")));
      Advance();
      return node;
    }
    if (IsWord("null")) {
      Advance();
      return MakeLiteral(Variant());
    }
    // The name is copied because the token after it decides what it means, and reading that token
    // overwrites this one.
    const TToken name = token_;
    Advance();
    if (IsSymbol("(")) return ParseCall(name);
    if (IsSymbol(".")) {
      Advance();
      if (token_.Kind != TTok::Name) Fail("esperado o nome de um campo depois de '" + name.Text + ".'");
      const TToken field = token_;
      const int dataSet = scope_.FindDataSet(name.Text);
      if (dataSet < 0) Fail("conjunto de dados desconhecido '" + name.Text + "'");
      const int index = scope_.FindField(dataSet, field.Text);
      if (index < 0) Fail("campo desconhecido '" + name.Text + "." + field.Text + "'");
      // The field's token is passed only after both lookups succeed, so their errors point at the
      // field name.
      Advance();
      return MakeField(dataSet, index);
    }
    return ResolveName(name);
  }

  static std::unique_ptr<TExprNode> MakeField(int dataSet, int index) {
    auto node = std::make_unique<TExprNode>();
    node->Op = TOp::Field;
    node->DataSet = dataSet;
    node->Index = index;
    return node;
  }

  // A field of the default dataset hides a variable of the same name. Without a default dataset, a
  // bare name can only be a variable.
  std::unique_ptr<TExprNode> ResolveName(const TToken& name) {
    const int dataSet = scope_.DefaultDataSet();
    if (dataSet >= 0) {
      const int index = scope_.FindField(dataSet, name.Text);
      if (index >= 0) return MakeField(dataSet, index);
    }
    const int variable = scope_.FindVariable(name.Text);
    if (variable < 0) Fail("campo ou variável desconhecido '" + name.Text + "'");
    auto node = std::make_unique<TExprNode>();
    node->Op = TOp::Variable;
    node->Index = variable;
    return node;
  }

  std::unique_ptr<TExprNode> ParseCall(const TToken& name) {
    const TFunctionInfo* info = nullptr;
    for (const TFunctionInfo& f : kFunctions) {
      if (rtl::SameText(f.Name, name.Text)) info = &f;
    }
    if (!info) Fail("função desconhecida '" + name.Text + "'");
    Expect("(");
    auto node = std::make_unique<TExprNode>();
    node->Op = TOp::Call;
    node->Fn = info->Fn;
    const bool aggregate = IsAggregate(info->Fn);
    // The flag stays set while the arguments are parsed, so an aggregate deeper inside is refused
    // too, as in Sum(IIf(a, Count(), 0)).
    if (aggregate && insideAggregate_) Fail("agregado dentro de outro agregado");
    insideAggregate_ = insideAggregate_ || aggregate;
    if (!IsSymbol(")")) {
      node = Adopt(std::move(node), ParseOr());
      while (IsSymbol(",")) {
        Advance();
        node = Adopt(std::move(node), ParseOr());
      }
    }
    // Only the aggregate that set the flag clears it; a plain function inside an aggregate leaves
    // it set for the arguments that follow.
    if (aggregate) insideAggregate_ = false;
    const int count = static_cast<int>(node->Args.size());
    if (count < info->MinArgs || count > info->MaxArgs) {
      Fail(std::string("número de argumentos errado para ") + info->Name);
    }
    Expect(")");
    if (info->Fn == TFn::TotalPages) UsesTotalPages = true;
    if (info->Fn == TFn::Page) UsesPage = true;
    // Done once the arguments are parsed, since the fields in them decide the dataset.
    if (aggregate) node->DataSet = AggregateTarget(*node, info->Name);
    return node;
  }

  static void CollectDataSets(const TExprNode& node, std::set<int>& out) {
    if (node.Op == TOp::Field) out.insert(node.DataSet);
    for (const auto& arg : node.Args) CollectDataSets(*arg, out);
  }

  // The default dataset wins when the argument names no field, as in Count(), or uses at least one
  // of its fields. With a default of 0, fields from 0 and 1 give 0, and fields from 1 alone give
  // 1. Fields from 1 and 2 without 0 are refused as ambiguous.
  int AggregateTarget(const TExprNode& node, const char* name) const {
    std::set<int> used;
    for (const auto& arg : node.Args) CollectDataSets(*arg, used);
    const int own = scope_.DefaultDataSet();
    if (used.empty() || used.count(own)) {
      if (own < 0) Fail(std::string(name) + " sem conjunto de dados");
      return own;
    }
    if (used.size() > 1) Fail(std::string(name) + " sobre mais de um conjunto de dados");
    return *used.begin();
  }

  std::string_view text_;
  const TExpressionScope& scope_;
  std::size_t pos_ = 0;
  TToken token_;
  bool insideAggregate_ = false;
  int depth_ = 0;
};

// ------------------------------------------------------------- evaluation

// TExpression::Evaluate puts the expression in front of the detail.
[[noreturn]] void EvalFail(const std::string& detail) { throw EReportError(detail); }

[[noreturn]] void IntegerOverflow() { EvalFail("resultado fora do intervalo dos números inteiros"); }

// The built-ins report an overflow instead of letting it happen, which for signed numbers would be
// undefined behaviour. An operator other than Add or Sub is treated as a multiplication.
std::int64_t Checked(TOp op, std::int64_t x, std::int64_t y) {
  std::int64_t result = 0;
  const bool overflow = op == TOp::Add   ? __builtin_add_overflow(x, y, &result)
                        : op == TOp::Sub ? __builtin_sub_overflow(x, y, &result)
                                         : __builtin_mul_overflow(x, y, &result);
  if (overflow) IntegerOverflow();
  return result;
}

// Refuses booleans, blobs and texts. A date gets through, so Binary deals with dates before it
// reaches plain arithmetic.
void CheckArithmetic(const Variant& v) {
  const VarType t = v.Type();
  if (t == VarType::Boolean || t == VarType::Blob) EvalFail("operação aritmética com valor '" + v.AsString() + "'");
  if (t == VarType::Text) EvalFail("operação aritmética com o texto '" + v.AsString() + "'");
}

// Integer, money or float, by the rule of the header.
Variant Arithmetic(TOp op, const Variant& a, const Variant& b) {
  const VarType ta = a.Type(), tb = b.Type();
  const bool ints = ta == VarType::Integer && tb == VarType::Integer;
  const bool exact = (ta == VarType::Integer || ta == VarType::Currency) &&
                     (tb == VarType::Integer || tb == VarType::Currency);
  switch (op) {
    case TOp::Add:
    case TOp::Sub: {
      if (ints) return Variant(Checked(op, *a.Get<std::int64_t>(), *b.Get<std::int64_t>()));
      // Money with money or with an integer is added as Currency, without going through floating
      // point. One float operand makes the result a float.
      if (exact) {
        const rtl::Currency x = a.AsCurrency(), y = b.AsCurrency();
        return Variant(op == TOp::Add ? x + y : x - y);
      }
      const double x = a.AsFloat(), y = b.AsFloat();
      return Variant(op == TOp::Add ? x + y : x - y);
    }
    case TOp::Mul:
      if (ints) return Variant(Checked(op, *a.Get<std::int64_t>(), *b.Get<std::int64_t>()));
      // Money times an integer stays money, on either side. Money times money, or times a float,
      // gives a float.
      if (ta == VarType::Currency && tb == VarType::Integer) return Variant(*a.Get<rtl::Currency>() * b.AsFloat());
      if (tb == VarType::Currency && ta == VarType::Integer) return Variant(*b.Get<rtl::Currency>() * a.AsFloat());
      return Variant(a.AsFloat() * b.AsFloat());
    case TOp::Div: {
      const double divisor = b.AsFloat();
      // A zero divisor gives null instead of an error. Two integers also divide as floats, so 7 /
      // 2 is 3.5.
      if (divisor == 0) return {};
      return Variant(a.AsFloat() / divisor);
    }
    default: break;
  }
  EvalFail("operador desconhecido");
}

// Supplies the zero used in place of a null operand, in the other operand's type, so that null
// plus a money value stays money. For other types it is the integer 0, so null plus a date is that
// date.
Variant ZeroLike(const Variant& other) {
  if (other.Type() == VarType::Currency) return Variant(rtl::Currency());
  if (other.Type() == VarType::Float) return Variant(0.0);
  return Variant(0);
}

Variant Binary(TOp op, const Variant& a, const Variant& b) {
  // One text operand is enough to make "+" join the two. Grouping from the left still applies: 1 +
  // 2 + ' un' adds first and gives "3 un".
  if (op == TOp::Add && (a.Type() == VarType::Text || b.Type() == VarType::Text)) {
    return Variant(a.AsString() + b.AsString());
  }
  // Two nulls give null, while a single null counts as zero.
  if (a.IsNull() && b.IsNull()) return {};
  const Variant x = a.IsNull() ? ZeroLike(b) : a;
  const Variant y = b.IsNull() ? ZeroLike(a) : b;
  const bool dateX = x.Type() == VarType::DateTime, dateY = y.Type() == VarType::DateTime;
  if (dateX || dateY) {
    // The difference of two dates is a plain number of days, not a date.
    if (dateX && dateY && op == TOp::Sub) return Variant(x.AsFloat() - y.AsFloat());
    // Exactly one side is a date, and the other counts as days in either order.
    if (op == TOp::Add && dateX != dateY) {
      const Variant& days = dateX ? y : x;
      CheckArithmetic(days);
      return Variant(rtl::TDateTime(x.AsFloat() + y.AsFloat()));
    }
    if (op == TOp::Sub && dateX) {
      CheckArithmetic(y);
      return Variant(rtl::TDateTime(x.AsFloat() - y.AsFloat()));
    }
    // What remains is a date plus a date, a number minus a date, or a date multiplied or divided.
    EvalFail("operação inválida com datas");
  }
  CheckArithmetic(x);
  CheckArithmetic(y);
  return Arithmetic(op, x, y);
}

// Recurses once per level of the tree, which the parser keeps within kMaxDepth. The nodes are only
// read, so one tree can be evaluated many times.
class TEvaluator {
public:
  explicit TEvaluator(TExpressionContext& context) : context_(context) {}

  Variant Eval(const TExprNode& node) {
    switch (node.Op) {
      case TOp::Literal: return node.Value;
      case TOp::Field: return context_.FieldValue(node.DataSet, node.Index);
      case TOp::Variable: return context_.VariableValue(node.Index);
      case TOp::Neg: {
        const Variant v = Eval(*node.Args[0]);
        if (v.IsNull()) return {};
        CheckArithmetic(v);
        // Negation is worked out as zero minus the value. That keeps the value's type, catches the
        // overflow of the lowest integer, and refuses a date.
        return Binary(TOp::Sub, ZeroLike(v), v);
      }
      case TOp::Not: return Variant(!detail::IsTrue(Eval(*node.Args[0])));
      // The right side is evaluated only when the left one is true, so an error in it does not
      // come up otherwise. Or does the same when the left one is false.
      case TOp::And: return Variant(detail::IsTrue(Eval(*node.Args[0])) && detail::IsTrue(Eval(*node.Args[1])));
      case TOp::Or: return Variant(detail::IsTrue(Eval(*node.Args[0])) || detail::IsTrue(Eval(*node.Args[1])));
      case TOp::Eq: return Variant(detail::Compare(Eval(*node.Args[0]), Eval(*node.Args[1])) == 0);
      case TOp::Ne: return Variant(detail::Compare(Eval(*node.Args[0]), Eval(*node.Args[1])) != 0);
      case TOp::Lt: return Variant(detail::Compare(Eval(*node.Args[0]), Eval(*node.Args[1])) < 0);
      case TOp::Le: return Variant(detail::Compare(Eval(*node.Args[0]), Eval(*node.Args[1])) <= 0);
      case TOp::Gt: return Variant(detail::Compare(Eval(*node.Args[0]), Eval(*node.Args[1])) > 0);
      case TOp::Ge: return Variant(detail::Compare(Eval(*node.Args[0]), Eval(*node.Args[1])) >= 0);
      case TOp::Add:
      case TOp::Sub:
      case TOp::Mul:
      case TOp::Div: return Binary(node.Op, Eval(*node.Args[0]), Eval(*node.Args[1]));
      case TOp::Call: return Call(node);
    }
    EvalFail("nó desconhecido");
  }

private:
  Variant Call(const TExprNode& node) {
    switch (node.Fn) {
      case TFn::Sum:
      case TFn::Count:
      case TFn::Avg:
      case TFn::Min:
      // The argument is not evaluated here: the context receives the call and works out the
      // result, asking for the argument through EvaluateArgument.
      case TFn::Max: return context_.Aggregate(TAggregateCall(node));
      case TFn::Page: return Variant(context_.PageNumber());
      case TFn::TotalPages: return Variant(context_.TotalPages());
      case TFn::Line: return Variant(context_.LineNumber());
      case TFn::Now: return Variant(context_.Now());
      // Only the chosen branch is evaluated, so the other one cannot raise an error.
      case TFn::IIf: return detail::IsTrue(Eval(*node.Args[0])) ? Eval(*node.Args[1]) : Eval(*node.Args[2]);
      case TFn::IsNull: return Variant(Eval(*node.Args[0]).IsNull());
      case TFn::Trim: return Variant(rtl::Trim(Eval(*node.Args[0]).AsString()));
      case TFn::Upper: return Variant(rtl::UpperCase(Eval(*node.Args[0]).AsString()));
      case TFn::FormatFloat: {
        const std::string mask = Eval(*node.Args[0]).AsString();
        const Variant v = Eval(*node.Args[1]);
        // Money has its own formatter, so it is not turned into a float first.
        if (v.Type() == VarType::Currency) return Variant(rtl::FormatCurr(mask, *v.Get<rtl::Currency>()));
        if (!v.IsNull()) CheckArithmetic(v);
        return Variant(rtl::FormatFloat(mask, v.AsFloat()));
      }
      case TFn::FormatDateTime: {
        const std::string mask = Eval(*node.Args[0]).AsString();
        const Variant v = Eval(*node.Args[1]);
        // A null date shows as empty text.
        if (v.IsNull()) return Variant(std::string());
        try {
          return Variant(rtl::FormatDateTime(mask, v.AsDateTime()));
        } catch (const rtl::EVariantError& e) {
          EvalFail(e.what());
        }
      }
    }
    EvalFail("função desconhecida");
  }

  TExpressionContext& context_;
};

}  // namespace

// ------------------------------------------------------------- public side

TAggregateFunction TAggregateCall::Function() const {
  switch (node_->Fn) {
    case TFn::Count: return TAggregateFunction::Count;
    case TFn::Avg: return TAggregateFunction::Avg;
    case TFn::Min: return TAggregateFunction::Min;
    case TFn::Max: return TAggregateFunction::Max;
    // Sum comes through here as well. TEvaluator::Call wraps only the five aggregates, so no other
    // function arrives.
    default: break;
  }
  return TAggregateFunction::Sum;
}

int TAggregateCall::DataSet() const { return node_->DataSet; }

bool TAggregateCall::HasArgument() const { return !node_->Args.empty(); }

Variant TAggregateCall::EvaluateArgument(TExpressionContext& context) const {
  // Count() has no argument, so a constant stands in that is not null on any row.
  if (node_->Args.empty()) return Variant(1);
  return TEvaluator(context).Eval(*node_->Args[0]);
}

TExpression::TExpression() = default;
TExpression::~TExpression() = default;
TExpression::TExpression(const TExpression&) = default;
TExpression& TExpression::operator=(const TExpression&) = default;

// Names are turned into numbers here, so the context used later must number datasets, fields and
// variables as this scope does.
TExpression TExpression::Compile(std::string_view text, const TExpressionScope& scope) {
  TExpression result;
  result.text_ = std::string(text);
  // Blank text is not an error: it leaves no tree, and Evaluate then returns null.
  if (rtl::Trim(text).empty()) return result;
  // The parser keeps a view, so it is given the text stored in the result.
  TParser parser(result.text_, scope);
  result.root_ = parser.ParseAll();
  result.usesTotalPages_ = parser.UsesTotalPages;
  result.usesPage_ = parser.UsesPage;
  return result;
}

Variant TExpression::Evaluate(TExpressionContext& context) const {
  if (!root_) return {};
  try {
    return TEvaluator(context).Eval(*root_);
  } catch (const std::exception& e) {
    // Conversions and money arithmetic of the value types raise their own
    // errors; the report shows them all as its own, with the expression.
    throw EReportError("Erro ao calcular expressão \"" + text_ + "\": " + e.what());
  }
}

}  // namespace report
