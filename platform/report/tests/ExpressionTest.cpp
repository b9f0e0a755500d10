/*
 * Tests the report's expression language: values, result types, errors, overflow and nesting
 * limits. TFakeScope plays both parts an expression needs, resolving names while it compiles and
 * supplying values while it is evaluated, and its Eval runs the two steps in a row. Two
 * parameterised suites carry tables of expressions, one with expected results and one with
 * expected messages, and the single tests after them cover what a table cannot show. Page numbers,
 * clock and row values are fixed, so the expected results can be worked out by hand.
 */
#include "platform/report/Expression.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <ostream>
#include <vector>

#include "platform/report/ReportError.h"
#include "platform/rtl/Strings.h"

namespace {

using report::EReportError;
using report::TExpression;
using rtl::Currency;
using rtl::TDateTime;
using rtl::Variant;

// Two datasets: "Venda" (the default) with one current row and "Param".
class TFakeScope : public report::TExpressionScope, public report::TExpressionContext {
public:
  // Names and values are parallel lists: FindField returns a position here, and FieldValue uses
  // the same position in the row. Adding a field means extending both.
  std::vector<std::string> venda{"VALOR", "QTD", "NOME", "DATA", "VAZIO", "PRECO", "FLAG"};
  std::vector<Variant> vendaRow{Variant(2.5), Variant(3), Variant("Gasolina"),
                                Variant(TDateTime::EncodeDate(2024, 3, 15)), Variant(),
                                Variant(Currency::FromDouble(10.25)), Variant("S")};
  std::vector<std::string> param{"CASAS", "TITULO"};
  std::vector<Variant> paramRow{Variant(2), Variant("Relatório")};
  std::vector<std::pair<std::string, Variant>> variables{
      {"PossuiNFe", Variant("S")},
      {"Teto", Variant(Currency::FromScaled(std::numeric_limits<std::int64_t>::max()))}};
  // Counts the calls to Aggregate, so a test can tell whether an aggregate was evaluated at all.
  int aggregates = 0;

  // Datasets are known by number after this lookup: 0 for Venda, 1 for Param, -1 for an unknown
  // name. The comparison ignores case, and so do the lookups of fields and variables.
  int FindDataSet(std::string_view name) const override {
    if (rtl::SameText(name, "Venda")) return 0;
    if (rtl::SameText(name, "Param")) return 1;
    return -1;
  }
  int DefaultDataSet() const override { return 0; }
  int FindField(int dataSet, std::string_view field) const override {
    const auto& names = dataSet == 0 ? venda : param;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (rtl::SameText(names[i], field)) return static_cast<int>(i);
    }
    return -1;
  }
  int FindVariable(std::string_view name) const override {
    for (std::size_t i = 0; i < variables.size(); ++i) {
      if (rtl::SameText(variables[i].first, name)) return static_cast<int>(i);
    }
    return -1;
  }

  // Indexes the row without a check, so the numbers have to come from FindDataSet and FindField
  // and must not be -1.
  Variant FieldValue(int dataSet, int field) const override {
    return dataSet == 0 ? vendaRow[field] : paramRow[field];
  }
  Variant VariableValue(int variable) const override { return variables[variable].second; }
  int PageNumber() const override { return 3; }
  int TotalPages() const override { return 7; }
  int LineNumber() const override { return 12; }
  // A fixed moment keeps the result of Now() the same on every run.
  TDateTime Now() const override { return TDateTime::EncodeDateTime(2024, 1, 2, 10, 30, 0); }
  // A stand-in aggregate: the argument's value on the current row, times 10.
  Variant Aggregate(const report::TAggregateCall& call) override {
    ++aggregates;
    const Variant v = call.EvaluateArgument(*this);
    // Adding the dataset number makes the target visible in the result: Sum(VALOR) gives 2.5 * 10
    // + 0 = 25, and Sum(Param.CASAS) gives 2 * 10 + 1 = 21. Count() is expected to give 10, so its
    // argument has to evaluate to 1.
    return Variant(v.AsFloat() * 10 + call.DataSet());
  }

  // The same object is passed twice, first as the scope that resolves names and then as the
  // context that supplies values.
  Variant Eval(const std::string& text) { return TExpression::Compile(text, *this).Evaluate(*this); }
};

struct TCase {
  const char* Text;
  Variant Expected;
};

// GoogleTest finds this overload by argument lookup and prints the expression in a failure, where
// it would otherwise print the bytes of the struct.
void PrintTo(const TCase& c, std::ostream* out) { *out << c.Text; }

// Test names from the expression text: "1 + 2 * 3" is "n0_1_2_3".
template <class T> std::string CaseName(const ::testing::TestParamInfo<T>& info) {
  // GoogleTest wants unique names made of letters, digits and underscores. The index keeps
  // expressions apart that reduce to the same letters, such as "VALOR / 0" and "VALOR * 0".
  std::string name = "n" + std::to_string(info.index) + "_";
  for (const char* p = info.param.Text; *p; ++p) {
    // The cast matters for accented text: its UTF-8 bytes can be negative as char, and
    // std::isalnum is undefined for such values.
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    else if (name.back() != '_') name += '_';
  }
  return name;
}

class ExpressionValues : public ::testing::TestWithParam<TCase> {};

TEST_P(ExpressionValues, EvaluatesToExpectedValueAndType) {
  TFakeScope scope;
  const TCase& c = GetParam();
  const Variant result = scope.Eval(c.Text);
  // The type is compared apart from the value, because a sum of money that came back as a plain
  // number could still compare equal.
  EXPECT_EQ(result.Type(), c.Expected.Type()) << c.Text << " gave " << result.AsString();
  EXPECT_EQ(result, c.Expected) << c.Text << " gave " << result.AsString();
}

// The expected values follow from TFakeScope's row. VALOR * QTD is 2.5 * 3 = 7.5; PRECO * QTD is
// 10.25 * 3 = 30.75 and stays money; DATA + 20 goes from 15 March over the 31st to 4 April.
INSTANTIATE_TEST_SUITE_P(
    Language, ExpressionValues,
    ::testing::Values(
        // literals and precedence
        TCase{"1 + 2 * 3", Variant(7)}, TCase{"(1 + 2) * 3", Variant(9)}, TCase{"7 / 2", Variant(3.5)},
        TCase{"-2 - -3", Variant(1)}, TCase{"'it''s'", Variant("it's")}, TCase{"Null", Variant()},
        TCase{"true and not false", Variant(true)}, TCase{"1 < 2 or 1 / 0 = 1", Variant(true)},
        // fields, qualified fields, variables
        TCase{"VALOR * QTD", Variant(7.5)}, TCase{"valor * qtd", Variant(7.5)},
        TCase{"Param.TITULO + ': ' + NOME", Variant("Relatório: Gasolina")},
        TCase{"PossuiNFe = 'S'", Variant(true)},
        // text joins: numbers in Brazilian form
        TCase{"Page() + '/' + TotalPages()", Variant("3/7")}, TCase{"'Total ' + VALOR", Variant("Total 2,5")},
        // money stays money under + and -, integer times money is money
        TCase{"PRECO + PRECO", Variant(Currency::FromDouble(20.5))},
        TCase{"PRECO * QTD", Variant(Currency::FromDouble(30.75))},
        TCase{"PRECO - 1", Variant(Currency::FromDouble(9.25))},
        // dates move by days; date differences are days
        TCase{"DATA + 20", Variant(TDateTime::EncodeDate(2024, 4, 4))},
        TCase{"DATA - DATA", Variant(0.0)},
        // null: zero in arithmetic, empty in comparisons; division by zero has no value
        TCase{"VAZIO + 5", Variant(5)}, TCase{"VAZIO = ''", Variant(true)}, TCase{"VAZIO = 0", Variant(true)},
        TCase{"VAZIO > 0", Variant(false)}, TCase{"VALOR / 0", Variant()}, TCase{"IsNull(VAZIO)", Variant(true)},
        TCase{"IsNull(VALOR)", Variant(false)},
        // comparisons across number kinds
        TCase{"PRECO = 10.25", Variant(true)}, TCase{"QTD >= 3.0", Variant(true)}, TCase{"NOME <> 'Diesel'", Variant(true)},
        // functions
        TCase{"IIf(FLAG, 'sim', 'não')", Variant("sim")}, TCase{"IIf(QTD > 5, 1, 2)", Variant(2)},
        TCase{"Trim('  a b  ')", Variant("a b")}, TCase{"Upper('ação')", Variant("AÇÃO")},
        TCase{"FormatFloat('###,###,##0.00', 1234.5)", Variant("1.234,50")},
        TCase{"FormatFloat('###,###,##0.00', VAZIO)", Variant("0,00")},
        TCase{"FormatFloat('#,0.00;(#,0.00)', -3)", Variant("(3,00)")},
        TCase{"FormatDateTime('dd/mm/yyyy', DATA)", Variant("15/03/2024")},
        TCase{"FormatDateTime('dd/mm/yyyy hh:nn', Now())", Variant("02/01/2024 10:30")},
        TCase{"Line()", Variant(12)},
        // aggregates go to the context with their target dataset
        TCase{"Sum(VALOR)", Variant(25.0)}, TCase{"Sum(Param.CASAS)", Variant(21.0)},
        TCase{"Sum(VALOR * Param.CASAS)", Variant(50.0)}, TCase{"Count()", Variant(10.0)}),
    CaseName<TCase>);

struct TErrorCase {
  const char* Text;
  const char* Fragment;  // part of the message
};

void PrintTo(const TErrorCase& c, std::ostream* out) { *out << c.Text; }

class ExpressionErrors : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ExpressionErrors, CompileRefusesWithClearMessage) {
  TFakeScope scope;
  const TErrorCase& c = GetParam();
  try {
    TExpression::Compile(c.Text, scope);
    FAIL() << c.Text << " compiled";
  } catch (const EReportError& e) {
    // A message has to say what is wrong and also quote the whole expression, so that a user can
    // find it in the report.
    EXPECT_NE(std::string(e.what()).find(c.Fragment), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Language, ExpressionErrors,
    ::testing::Values(TErrorCase{"1 +", "incompleta"}, TErrorCase{"(1 + 2", "esperado ')'"},
                      TErrorCase{"'aberto", "aspa"}, TErrorCase{"1 # 2", "caractere inválido"},
                      TErrorCase{"FALTA + 1", "desconhecido 'FALTA'"}, TErrorCase{"Outro.X", "conjunto de dados desconhecido"},
                      TErrorCase{"Param.NADA", "campo desconhecido 'Param.NADA'"},
                      TErrorCase{"Media(VALOR)", "função desconhecida"}, TErrorCase{"IIf(1, 2)", "argumentos"},
                      TErrorCase{"Sum(Sum(VALOR))", "agregado dentro"}, TErrorCase{"1 2", "inesperado"}),
    CaseName<TErrorCase>);

TEST(ExpressionRuntime, WrongTypesRaiseAtEvaluation) {
  // Eval compiles and evaluates in one call, so these checks accept the error from either step.
  TFakeScope scope;
  EXPECT_THROW(scope.Eval("NOME * 2"), EReportError);
  EXPECT_THROW(scope.Eval("IIf(NOME, 1, 2)"), EReportError);  // "Gasolina" is no condition
  EXPECT_THROW(scope.Eval("true + 1"), EReportError);
}

// Integer and money results beyond their range, and values the value types
// cannot convert, are the report's error naming the expression; nothing wraps
// round into a wrong total.
TEST(ExpressionRuntime, OverflowsAndConversionFaultsRaiseTheReportError) {
  TFakeScope scope;
  // 9223372036854775807 is the largest 64-bit integer. 3037000500 squared is 9223372037000250000,
  // just above it. In "-(-9223372036854775807 - 1)" the inner part is the smallest integer and
  // still computes, but its negation has no 64-bit value. "Teto" holds the largest money value, so
  // adding anything to it has to fail.
  for (const char* text :
       {"9223372036854775807 + 1", "-9223372036854775807 - 2", "3037000500 * 3037000500",
        "-(-9223372036854775807 - 1)", "Teto + PRECO", "-Teto - PRECO - PRECO", "Teto + 1",
        "PRECO + 922337203685478", "Teto * 2", "DATA + 2608301080 or 1",
        "FormatDateTime('dd/mm/yyyy', DATA + 2608301080)"}) {
    try {
      scope.Eval(text);
      ADD_FAILURE() << text << " gave a value";
    } catch (const EReportError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
    } catch (const std::exception& e) {
      // Another exception type is recorded as a failure for this text, and the loop goes on with
      // the next one.
      ADD_FAILURE() << text << " raised another error: " << e.what();
    }
  }
  // the edges of the ranges still compute
  EXPECT_EQ(scope.Eval("9223372036854775806 + 1"), Variant(std::numeric_limits<std::int64_t>::max()));
  // The smallest integer has no positive counterpart, so it is reached by subtraction from
  // -9223372036854775807.
  EXPECT_EQ(scope.Eval("-9223372036854775807 - 1"), Variant(std::numeric_limits<std::int64_t>::min()));
  // Evaluation from left to right matters here: subtracting first makes room, whereas Teto + PRECO
  // would already be out of range.
  EXPECT_EQ(scope.Eval("Teto - PRECO + PRECO"), scope.variables[1].second);
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Parsing, evaluating and freeing recurse once per level: expressions nested
// deeper than the limit are refused before they can exhaust the stack.
TEST(ExpressionLimits, DeepNestingIsRefused) {
  TFakeScope scope;
  // Each text nests in another way: parentheses, signs, "not", a chain of sums, function
  // arguments. The chain counts too, because every "+" puts the sum so far one level deeper. The
  // last text, with 300 parentheses, lies just beyond the limit of 256.
  for (const std::string& text :
       {Repeat("(", 10000) + "1" + Repeat(")", 10000), Repeat("-", 50000) + "1", Repeat("not ", 50000) + "true",
        "1" + Repeat(" + 1", 100000), Repeat("IIf(true, ", 5000) + "1" + Repeat(", 0)", 5000),
        Repeat("(", 300) + "1" + Repeat(")", 300)}) {
    try {
      TExpression::Compile(text, scope);
      ADD_FAILURE() << text.substr(0, 40) << "... compiled";
    } catch (const EReportError& e) {
      // The message quotes the expression, which may be 400,000 characters long, so the failure
      // output is cut to 200.
      EXPECT_NE(std::string(e.what()).find("256 níveis"), std::string::npos) << std::string(e.what()).substr(0, 200);
    }
  }
  EXPECT_EQ(scope.Eval(Repeat("(", 200) + "1" + Repeat(")", 200)), Variant(1));
  // Below the limit the results still have to be right: 200 minus signs are an even number and
  // cancel out to 1, and 200 times "+ 1" on 0 gives 200.
  EXPECT_EQ(scope.Eval(Repeat("-", 200) + "1"), Variant(1));
  EXPECT_EQ(scope.Eval("0" + Repeat(" + 1", 200)), Variant(200));
}

TEST(ExpressionRuntime, ReportsPageUseAndEmptyText) {
  TFakeScope scope;
  // UsesTotalPages is known from compiling alone, before anything is evaluated. Page() by itself
  // must not set it.
  EXPECT_TRUE(TExpression::Compile("Page() + '/' + TotalPages()", scope).UsesTotalPages());
  EXPECT_FALSE(TExpression::Compile("Page()", scope).UsesTotalPages());
  // Text made of blanks compiles without an error into an empty expression, whose value is null.
  const TExpression empty = TExpression::Compile("   ", scope);
  EXPECT_TRUE(empty.Empty());
  EXPECT_TRUE(empty.Evaluate(scope).IsNull());
}

TEST(ExpressionRuntime, IIfEvaluatesOnlyTheChosenBranch) {
  TFakeScope scope;
  // Sum stands in the branch that is not taken. Evaluating it would raise scope.aggregates to 1.
  scope.Eval("IIf(true, 1, Sum(VALOR))");
  EXPECT_EQ(scope.aggregates, 0);
}

}  // namespace
