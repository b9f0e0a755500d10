// The XLSX export opened back as what it is: a ZIP of XML parts (minizip).
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "platform/report/MemoryDataSource.h"
#include "platform/report/ReportError.h"
#include "platform/report/XlsxExport.h"
#include "tests/TestSupport.h"

namespace {

using rtl::Variant;

// Returns one part of the ZIP, unpacked. A file that does not open or a part that is not found is
// recorded as a test failure and gives an empty string, so the caller runs on and simply finds no
// tags in it.
std::string ZipPart(const std::string& zip, const std::string& part) {
  unzFile file = unzOpen(zip.c_str());
  if (!file) {
    ADD_FAILURE() << "not a ZIP: " << zip;
    return {};
  }
  std::string content;
  if (unzLocateFile(file, part.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(file) == UNZ_OK) {
    char buffer[8192];
    int read = 0;
    while ((read = unzReadCurrentFile(file, buffer, sizeof buffer)) > 0) content.append(buffer, read);
    unzCloseCurrentFile(file);
  } else {
    ADD_FAILURE() << "no part " << part << " in " << zip;
  }
  unzClose(file);
  return content;
}

// One cell as the sheet states it. Style is an index into the workbook's cellXfs list, not a
// number format id; the reader's Format makes that second step.
struct TCell {
  std::string Type;   // t attribute: "s" shared string, "b" boolean, "" number
  int Style = 0;
  std::string Value;  // the <v> text; shared strings resolved
};

// The cells of the first sheet by reference ("B2"), with their number format.
class TWorkbookReader {
public:
  // Scans the parts for tags by plain text search. The shared strings must be read before the
  // sheet, because cells of type "s" hold only an index into them.
  explicit TWorkbookReader(const std::string& file) {
    const std::string shared = ZipPart(file, "xl/sharedStrings.xml");
    for (std::size_t at = 0; (at = shared.find("<si>", at)) != std::string::npos;) {
      // The search for '>' starts at "<t", so attributes on that tag are skipped. Strings are
      // pushed in file order, which makes their position the index that cells refer to.
      const std::size_t open = shared.find('>', shared.find("<t", at)) + 1;
      const std::size_t close = shared.find("</t>", open);
      strings_.push_back(Unescape(shared.substr(open, close - open)));
      at = close;
    }
    const std::string styles = ZipPart(file, "xl/styles.xml");
    for (std::size_t at = 0; (at = styles.find("<numFmt ", at)) != std::string::npos; ++at) {
      formats_[std::stoi(Attribute(styles, at, "numFmtId"))] = Unescape(Attribute(styles, at, "formatCode"));
    }
    // The scan is kept between these two tags because xf entries also occur in cellStyleXfs, and
    // counting those would shift every style index.
    const std::size_t xfs = styles.find("<cellXfs"), xfsEnd = styles.find("</cellXfs>");
    for (std::size_t at = xfs; (at = styles.find("<xf ", at)) != std::string::npos && at < xfsEnd; ++at) {
      xfFormats_.push_back(std::stoi(Attribute(styles, at, "numFmtId")));
    }
    // Cells are <c r="B2" s="1" t="s"><v>0</v></c> or, when empty, <c .../>.
    const std::string sheet = ZipPart(file, "xl/worksheets/sheet1.xml");
    // The space in the search text keeps out tags such as "<col" and "<cols>". A cell without an s
    // attribute takes style 0.
    for (std::size_t at = 0; (at = sheet.find("<c ", at)) != std::string::npos; ++at) {
      TCell c;
      c.Type = Attribute(sheet, at, "t");
      const std::string style = Attribute(sheet, at, "s");
      c.Style = style.empty() ? 0 : std::stoi(style);
      const std::size_t tagEnd = sheet.find('>', at);
      if (sheet[tagEnd - 1] != '/') {
        const std::size_t v = sheet.find("<v>", tagEnd), cellEnd = sheet.find("</c>", tagEnd);
        // The value must start before this cell's end, or a cell without one would take its
        // neighbour's. A missing "<v>" gives npos, the largest value, and fails the same test. For
        // "<v>17</v>" found at 10, the text starts at 13 and the end tag is at 15, so the length
        // is 15 - 10 - 3 = 2.
        if (v < cellEnd) c.Value = sheet.substr(v + 3, sheet.find("</v>", v) - v - 3);
      }
      if (c.Type == "s") c.Value = strings_.at(std::stoi(c.Value));
      cells_[Attribute(sheet, at, "r")] = c;
    }
  }

  // True for a cell element without a value too, so a false result means that the sheet has no
  // element at all for that reference.
  bool Has(const std::string& ref) const { return cells_.count(ref) > 0; }
  const TCell& Cell(const std::string& ref) const { return cells_.at(ref); }
  std::string Format(const std::string& ref) const {
    // Goes from the cell's style index to a format id, then to its code. Ids that the styles part
    // does not define itself come back as "builtin" and the number. An unknown cell or style
    // throws.
    const int id = xfFormats_.at(Cell(ref).Style);
    return formats_.count(id) ? formats_.at(id) : "builtin " + std::to_string(id);
  }
  std::size_t CellCount() const { return cells_.size(); }

private:
  // The value of an attribute of the tag that starts at `tag`; empty when absent.
  static std::string Attribute(const std::string& xml, std::size_t tag, const std::string& name) {
    const std::size_t end = xml.find('>', tag);
    // The leading space makes the name match whole, so "s" is not found at the end of a longer
    // attribute name. The 3 added below covers that space, the equals sign and the opening quote.
    const std::size_t at = xml.find(" " + name + "=\"", tag);
    if (at == std::string::npos || at > end) return {};
    const std::size_t open = at + name.size() + 3;
    return xml.substr(open, xml.find('"', open) - open);
  }

  static std::string Unescape(std::string s) {
    for (auto [from, to] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
      for (std::size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, std::strlen(from), to);
    }
    return s;
  }

  std::vector<std::string> strings_;
  std::map<int, std::string> formats_;
  std::vector<int> xfFormats_;
  std::map<std::string, TCell> cells_;
};

report::TMemoryDataSource Products() {
  report::TMemoryDataSource data({"CODIGO", "DESCRICAO", "PRECO", "PESO", "DATA", "ALTERADO", "ATIVO", "NULO", "SENHA"});
  data.SetLabel(0, "Código");
  data.SetLabel(1, "Descrição");
  data.SetVisible(8, false);
  data.AddRow({Variant(17), Variant("Óleo & Filtro <5W30>"), Variant(rtl::Currency::FromDouble(1234.5)), Variant(0.75),
               Variant(rtl::TDateTime::EncodeDate(2024, 3, 15)),
               Variant(rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 30, 0)), Variant(true), Variant(),
               Variant("segredo")});
  data.AddRow({Variant(18), Variant("Aditivo"), Variant(rtl::Currency::FromInt(9)), Variant(1.5),
               Variant(rtl::TDateTime::EncodeDate(2023, 12, 31)), Variant(), Variant(false), Variant(), Variant("x")});
  return data;
}

TEST(Xlsx, TypedCellsWithHeaderFormatsAndProperties) {
  testing_support::TempDir dir;
  report::TMemoryDataSource data = Products();
  const std::string file = dir.File("RelExcel.xlsx");
  report::ExportXlsx(data, file, {"Produtos", "Documento XLSX", "Equipe Trumo"});
  const TWorkbookReader book(file);

  EXPECT_EQ(book.Cell("A1").Value, "Código");
  EXPECT_EQ(book.Cell("B1").Value, "Descrição");
  EXPECT_EQ(book.Cell("C1").Value, "PRECO");
  EXPECT_EQ(book.Cell("H1").Value, "NULO");
  EXPECT_FALSE(book.Has("I1")) << "hidden fields stay out";

  EXPECT_EQ(book.Cell("A2").Type, "");
  EXPECT_EQ(book.Cell("A2").Value, "17");
  EXPECT_EQ(book.Cell("B2").Type, "s");
  EXPECT_EQ(book.Cell("B2").Value, "Óleo & Filtro <5W30>");
  EXPECT_EQ(book.Cell("C2").Value, "1234.5");
  EXPECT_EQ(book.Format("C2"), "#,##0.00");
  EXPECT_EQ(book.Cell("D2").Value, "0.75");
  // A date cell holds the day number as a whole number, so the cast drops the decimals that
  // to_string would print for a double.
  EXPECT_EQ(book.Cell("E2").Value, std::to_string(static_cast<int>(rtl::TDateTime::EncodeDate(2024, 3, 15).Value())));
  EXPECT_EQ(book.Format("E2"), "dd/mm/yyyy");
  EXPECT_EQ(book.Format("F2"), "dd/mm/yyyy hh:mm:ss");
  // 14:30 is 52200 of 86400 seconds, or 0.604166... of a day, which has no exact decimal text. The
  // tolerance of 1e-9 days is about 0.09 milliseconds.
  EXPECT_NEAR(std::stod(book.Cell("F2").Value), rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 30, 0).Value(), 1e-9);
  EXPECT_EQ(book.Cell("G2").Type, "b");
  EXPECT_EQ(book.Cell("G2").Value, "1");
  EXPECT_FALSE(book.Has("H2")) << "null leaves the cell empty";
  EXPECT_EQ(book.Cell("G3").Value, "0");
  // The header is row 1 and the two records are rows 2 and 3, so nothing may follow.
  EXPECT_FALSE(book.Has("A4"));

  const std::string core = ZipPart(file, "docProps/core.xml");
  EXPECT_NE(core.find("<dc:title>Documento XLSX</dc:title>"), std::string::npos) << core;
  EXPECT_NE(core.find("<dc:creator>Equipe Trumo</dc:creator>"), std::string::npos) << core;
  EXPECT_NE(ZipPart(file, "xl/workbook.xml").find("name=\"Produtos\""), std::string::npos);
}

// A field's number mask is the column's format, written as the workbook
// reads it; a field without one keeps the general format.
TEST(Xlsx, NumbersTakeTheirFieldsMasks) {
  testing_support::TempDir dir;
  report::TMemoryDataSource data({"VALOR", "SALDO", "TOTAL", "QTD", "PRECO", "ZERO"});
  // Field counts from 0. Field 3 is left out on purpose of the check for a missing mask below. The
  // expected codes show what changes: a leading comma gains a "#", and text in single quotes gets
  // double quotes.
  const struct {
    int Field;
    const char* Mask;
    const char* Workbook;
  } casos[] = {
      {0, "###,###,##0.00", "###,###,##0.00"},
      {1, ",0.00;-,0.00", "#,0.00;-#,0.00"},
      {2, "#,0.00;(#,0.00)", "#,0.00;(#,0.00)"},
      {4, "#,##0.00", "#,##0.00"},
      {5, "0.00;-0.00;'zero'", "0.00;-0.00;\"zero\""},
  };
  for (const auto& c : casos) data.SetNumberFormat(c.Field, c.Mask);
  data.AddRow({Variant(5), Variant(2.5), Variant(-3.0), Variant(1.25), Variant(rtl::Currency::FromDouble(4.5)),
               Variant(0)});
  const std::string file = dir.File("RelExcel.xlsx");
  report::ExportXlsx(data, file, {});
  const TWorkbookReader book(file);
  const char* colunas = "ABCDEF";
  // The field number picks the column letter, so field 4 is checked in E2, the first row below the
  // header.
  for (const auto& c : casos)
    EXPECT_EQ(book.Format(std::string(1, colunas[c.Field]) + "2"), c.Workbook) << c.Mask;
  EXPECT_EQ(book.Format("D2"), "builtin 0") << "no mask: the general format";
  EXPECT_EQ(book.Cell("A2").Value, "5") << "the number itself, not its text";
}

// Exports twice to the same path, then once into a folder that does not exist. Finding "segunda"
// in A2 shows that the second export replaced the first.
TEST(Xlsx, ReplacesTheFileAndLeavesNothingBehindOnFailure) {
  testing_support::TempDir dir;
  const std::string file = dir.File("RelExcel.xlsx");
  report::TMemoryDataSource first({"A"});
  first.AddRow({Variant("primeira")});
  report::ExportXlsx(first, file);
  report::TMemoryDataSource second({"A"});
  second.AddRow({Variant("segunda")});
  second.AddRow({Variant(std::string(40000, 'x'))});  // longer than a cell holds: cut, not refused
  report::ExportXlsx(second, file);
  const TWorkbookReader book(file);
  EXPECT_EQ(book.Cell("A2").Value, "segunda");
  // A cell holds at most 32767 characters, so 7233 of the 40000 are dropped.
  EXPECT_EQ(book.Cell("A3").Value.size(), 32767u);
  // No file with the added ".tmp" suffix may remain beside the target, neither after a successful
  // export nor after the failed one below.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

  const std::string missing = dir.File("nao-existe/RelExcel.xlsx");
  EXPECT_THROW(report::ExportXlsx(second, missing), report::EReportError);
  EXPECT_FALSE(std::filesystem::exists(missing + ".tmp"));
}

}  // namespace
