// The layout on prepared pages: pagination, bands, groups, aggregates,
// sub-sections, stretching and splitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/detail/LayoutEngine.h"
#include "platform/report/detail/TextMeasurer.h"
#include "platform/report/tests/ReportTestSupport.h"
#include "tests/TestSupport.h"

namespace {

using report::TPreparedReport;
using report::TReport;
using report_test::kMoney;
using report_test::PageHas;
using report_test::PageLines;
using rtl::Variant;

// The shape of most management reports: title, page header, column header,
// one group with its totals, page footer with "page/total".
void BuildSalesReport(TReport& rep, double detailHeight = 5) {
  // Heights are in millimetres and add up predictably. Page header and page footer take 6 mm each
  // from a page, the column header another 6, and each group 12 for its own header and footer.
  // With the default detail height, a group of 20 rows needs 20 * 5 + 12 = 112 mm.
  rep.Title.Height = 12;
  rep.Title.AddText({0, 0, 190, 10}, "Relatório de Vendas");
  rep.PageHeader.Height = 6;
  rep.PageHeader.AddText({0, 0, 100, 6}, "Posto Modelo");
  rep.PageFooter.Height = 6;
  rep.PageFooter.AddExpression({150, 0, 40, 6}, "Page() + '/' + TotalPages()");

  // The caller has to register its data under the name "Vendas". A section over an unregistered
  // name stops Prepare, as the test of design faults shows.
  auto& sales = rep.AddSection("Vendas");
  sales.ColumnHeader.Height = 6;
  sales.ColumnHeader.AddText({0, 0, 60, 6}, "Produto");
  auto& group = sales.AddGroup("GRUPO");
  group.Header.Height = 6;
  group.Header.AddExpression({0, 0, 100, 6}, "'Grupo: ' + GRUPO");
  group.Footer.Height = 6;
  // The same Sum(VALOR) stands here and in the summary below. The band it is in decides what it
  // covers: the rows of one group here, the rows of the whole report there.
  group.Footer.AddExpression({0, 0, 100, 6}, "'Total ' + GRUPO + ': ' + FormatFloat('" + std::string(kMoney) + "', Sum(VALOR))");
  sales.Detail.Height = detailHeight;
  sales.Detail.AddField({0, 0, 60, detailHeight}, "PRODUTO");
  sales.Detail.AddField({60, 0, 30, detailHeight}, "VALOR", kMoney);
  rep.Summary.Height = 6;
  rep.Summary.AddExpression({0, 0, 100, 6}, "'Total geral: ' + FormatFloat('" + std::string(kMoney) + "', Sum(VALOR))");
}

// Returns the index of the first page that holds the text, or -1. A check for >= 0 therefore means
// "on some page", and a check for 1 means the second page.
int PageWith(const TPreparedReport& prepared, const std::string& text) {
  for (int i = 0; i < prepared.PageCount(); ++i) {
    if (PageHas(prepared.Pages[i], text)) return i;
  }
  return -1;
}

TEST(Pagination, TitleOnceHeadersAndFootersOnEveryPageNumbersOfTotal) {
  // VALOR is the row number, so the totals can be worked out: rows 1 to 20 give 210, 21 to 40 give
  // 610, 41 to 60 give 1010, together 1830. The rows alone take 60 * 5 = 300 mm, more than one A4
  // page.
  auto data = report_test::Sales(60, 3);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildSalesReport(rep);
  const TPreparedReport prepared = rep.Prepare();

  ASSERT_EQ(prepared.PageCount(), 2);
  EXPECT_TRUE(PageHas(prepared.Pages[0], "Relatório de Vendas"));
  EXPECT_FALSE(PageHas(prepared.Pages[1], "Relatório de Vendas"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(PageHas(prepared.Pages[i], "Posto Modelo"));
    EXPECT_TRUE(PageHas(prepared.Pages[i], "Produto")) << "column header repeats on page " << i + 1;
    EXPECT_TRUE(PageHas(prepared.Pages[i], std::to_string(i + 1) + "/2"));
  }
  // 1..20, 21..40, 41..60 and all of them
  EXPECT_GE(PageWith(prepared, "Total Grupo 1: 210,00"), 0);
  EXPECT_GE(PageWith(prepared, "Total Grupo 2: 610,00"), 0);
  EXPECT_EQ(PageWith(prepared, "Total Grupo 3: 1.010,00"), 1);
  EXPECT_EQ(PageWith(prepared, "Total geral: 1.830,00"), 1);
  // every row printed once, in order
  std::vector<std::string> rows;
  for (const auto& page : prepared.Pages) {
    for (const auto& line : PageLines(page)) {
      // The test for a prefix includes the space, which keeps out the column header "Produto" and
      // counts just the rows "Produto 1" to "Produto 60".
      if (line.rfind("Produto ", 0) == 0) rows.push_back(line);
    }
  }
  ASSERT_EQ(rows.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(rows[i], "Produto " + std::to_string(i + 1));
}

TEST(Pagination, ContentStaysBetweenHeaderAndFooter) {
  auto data = report_test::Sales(200, 4);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildSalesReport(rep);
  const TPreparedReport prepared = rep.Prepare();
  // Positions on a prepared page start at the top margin, not at the paper's edge. The usable
  // height is therefore the sheet's 297 mm less both margins, and a Top of 0 is the first
  // printable position.
  const double content = 297 - rep.Page.Margins.Top - rep.Page.Margins.Bottom;
  for (const auto& page : prepared.Pages) {
    for (const auto& item : page.Items) {
      const auto* text = std::get_if<report::TPreparedText>(&item);
      if (!text) continue;
      EXPECT_GE(text->Bounds.Top, -1e-6);
      // The page footer is allowed below the limit, so it has to be told apart. Its "page/total"
      // is the one text in this report with a slash.
      const bool footer = text->Lines.size() == 1 && text->Lines[0].Text.find('/') != std::string::npos;
      if (!footer) {
        EXPECT_LE(text->Bounds.Bottom(), content - rep.PageFooter.Height + 1e-6) << text->Lines[0].Text;
      }
    }
  }
}

// Whatever the band heights, a group header is never the last thing of a
// page: it stays with the group's first row. A header that is asked to repeat
// and falls at the top of a page shows there once.
TEST(Pagination, GroupHeaderKeepsWithFirstRow) {
  int headersAtPageEnd = 0;  // where the header would have been the page's last band
  for (bool repeat : {false, true}) {
  for (int groups : {12, 17}) {
  // Small steps move the page breaks across the rows and groups. 0.25 is exact in binary, so the
  // loop reaches 9.0 and covers 25 heights for each pair of group count and repeat setting.
  for (double height = 3.0; height <= 9.0; height += 0.25) {
    auto data = report_test::Sales(120, groups);
    TReport rep;
    rep.AddDataSet("Vendas", *data);
    BuildSalesReport(rep, height);
    rep.Sections()[0]->Groups()[0]->RepeatHeader = repeat;
    const TPreparedReport prepared = rep.Prepare();
    for (const auto& page : prepared.Pages) {
      const auto lines = PageLines(page);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Grupo: ", 0) != 0) continue;
        // Has to be an ASSERT: the next statement reads lines[i + 1], which would be out of range
        // if the header were the last line.
        ASSERT_LT(i + 1, lines.size()) << "height " << height;
        // a repeated header may open a page that holds only the group's footer
        const bool next = lines[i + 1].rfind("Produto ", 0) == 0 || (repeat && lines[i + 1].rfind("Total ", 0) == 0);
        EXPECT_TRUE(next) << "height " << height << " after " << lines[i] << ": " << lines[i + 1];
        // The same header text twice on one page would mean that a repeated header and the group's
        // own header were both printed at the top.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[i]), 1) << "height " << height << " " << lines[i];
      }
      // the first body line of a following page shows where a break fell
      if (!repeat && &page != &prepared.Pages.front() && lines.size() > 3 && lines[2].rfind("Grupo: ", 0) == 0) {
        // On a following page, lines[0] is the page header and lines[1] the column header, so
        // lines[2] is the first thing of the body. A group header there means that the break fell
        // just before it.
        ++headersAtPageEnd;
      }
    }
  }
  }
  }
  // Without this check the test could pass with layouts in which no group header ever came near a
  // page break.
  EXPECT_GT(headersAtPageEnd, 0) << "no layout put a group header at a page break";
}

// The header keeps with its first row as that row is laid out: a row whose
// text wraps over several lines takes its header along to the next page.
TEST(Pagination, StretchedFirstRowTakesItsGroupHeaderAlong) {
  report::TMemoryDataSource data({"G", "OBS"});
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "palavra ";
  for (int i = 0; i < 60; ++i) {
    // i / 3 makes 20 groups of three rows. The first row of each has 30 words and wraps in its 40
    // mm column, the other two have one word, so the row that matters to the header is the tall
    // one.
    data.AddRow({Variant("G" + std::to_string(i / 3)), Variant(i % 3 == 0 ? longText : std::string("curta"))});
  }
  int breaksBeforeHeader = 0;
  for (double title = 1; title < 60; title += 2) {  // moves every break over the rows
    TReport rep;
    rep.Title.Height = title;
    rep.AddDataSet("D", data);
    auto& section = rep.AddSection("D");
    auto& group = section.AddGroup("G");
    group.Header.Height = 6;
    group.Header.AddExpression({0, 0, 100, 6}, "'Grupo: ' + G");
    section.Detail.Height = 5;
    auto& obs = section.Detail.AddField({0, 0, 40, 5}, "OBS");
    // Both are needed: WordWrap breaks the text into lines, and AutoStretch lets the element and
    // its band grow to hold them.
    obs.WordWrap = obs.AutoStretch = true;
    const TPreparedReport prepared = rep.Prepare();
    for (const auto& page : prepared.Pages) {
      const auto lines = PageLines(page);
      ASSERT_FALSE(lines.empty());
      // This report has no page footer, so the last line of a page comes from its last band and
      // can be compared directly.
      EXPECT_NE(lines.back().rfind("Grupo: ", 0), 0u) << "title " << title << ": " << lines.back();
      if (&page != &prepared.Pages.front() && lines.front().rfind("Grupo: ", 0) == 0) ++breaksBeforeHeader;
    }
  }
  // Proves that the sweep of title heights reached the case: at least one later page starts with a
  // group header.
  EXPECT_GT(breaksBeforeHeader, 0) << "no layout broke the page before a group";
}

// A header whose condition hides it takes no room in what its group keeps together.
TEST(Pagination, HiddenHeaderTakesNoRoom) {
  auto data = report_test::Sales(10, 2);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildSalesReport(rep);
  // Grouping by PRODUTO puts each row into a group of its own. If the hidden 250 mm header counted
  // in what is kept together, hardly a row would fit beside the rest and the report would run over
  // several pages. Without it the ten rows and their bands need about 110 mm, so one page has to
  // be enough.
  auto& inner = rep.Sections()[0]->AddGroup("PRODUTO");
  inner.Header.Height = 250;
  inner.Header.PrintWhen = "false";
  inner.Header.AddText({0, 0, 50, 5}, "oculto");
  const TPreparedReport prepared = rep.Prepare();
  ASSERT_EQ(prepared.PageCount(), 1);
  EXPECT_TRUE(PageHas(prepared.Pages[0], "Grupo: Grupo 1"));
  EXPECT_FALSE(PageHas(prepared.Pages[0], "oculto"));
}

TEST(Pagination, GroupHeaderRepeatsOnlyWhenAsked) {
  for (bool repeat : {false, true}) {
    // 100 rows of 5 mm in a single group fill more than one page, so page 2 starts in the middle
    // of the group and shows a header there if it is repeated.
    auto data = report_test::Sales(100, 1);
    TReport rep;
    rep.AddDataSet("Vendas", *data);
    BuildSalesReport(rep);
    rep.Sections()[0]->Groups()[0]->RepeatHeader = repeat;
    const TPreparedReport prepared = rep.Prepare();
    ASSERT_GE(prepared.PageCount(), 2);
    EXPECT_EQ(PageHas(prepared.Pages[1], "Grupo: Grupo 1"), repeat);
  }
}

TEST(Pagination, TotalPagesIsKnownOnEveryPage) {
  auto data = report_test::Sales(150, 3);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  BuildSalesReport(rep);
  rep.PageFooter.AddExpression({0, 0, 100, 6}, "'Página ' + Page() + ' de ' + TotalPages()");
  const TPreparedReport prepared = rep.Prepare();
  ASSERT_GE(prepared.PageCount(), 3);
  const std::string total = std::to_string(prepared.PageCount());
  // The first page is checked as well: its footer needs a total that is not known until the last
  // page has been laid out.
  for (int i = 0; i < prepared.PageCount(); ++i) {
    EXPECT_TRUE(PageHas(prepared.Pages[i], "Página " + std::to_string(i + 1) + " de " + total));
  }
}

TEST(Pagination, PrepareIntoAddsPagesWithTheirOwnNumbers) {
  TPreparedReport all;
  // Source and report end with each pass of the loop while the pages in "all" are read after it,
  // so prepared pages have to hold their own content.
  for (int note = 0; note < 3; ++note) {
    auto data = report_test::Sales(60, 3);
    TReport rep;
    rep.AddDataSet("Vendas", *data);
    BuildSalesReport(rep);
    rep.PrepareInto(all);
  }
  ASSERT_EQ(all.PageCount(), 6);
  // Each report makes two pages and numbers them by itself: the six footers read 1/2, 2/2, 1/2,
  // 2/2, 1/2, 2/2, not 1/6 to 6/6.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(PageHas(all.Pages[i], std::to_string(i % 2 + 1) + "/2"));
}

TEST(PageSetup, LandscapeAndRoll) {
  auto data = report_test::Sales(30, 1);
  {
    TReport rep;
    // Landscape swaps the sides of the sheet, so the width is the 297 mm that an upright A4 page
    // has as its height.
    rep.Page = report::TPageSetup::A4(report::TOrientation::Landscape);
    rep.AddDataSet("Vendas", *data);
    BuildSalesReport(rep);
    const TPreparedReport prepared = rep.Prepare();
    EXPECT_EQ(prepared.Pages[0].Width, 297);
    EXPECT_EQ(prepared.Pages[0].Height, 210);
  }
  TReport roll;
  // A roll has a fixed width and no fixed height. The 80 mm paper keeps a margin of 3 mm on each
  // side, which leaves the 74 mm used by the elements below.
  roll.Page = report::TPageSetup::Roll(80);
  roll.AddDataSet("Vendas", *data);
  roll.Title.Height = 10;
  roll.Title.AddText({0, 0, 74, 10}, "CUPOM");
  roll.AddSection("Vendas").Detail.Height = 4;
  roll.Sections()[0]->Detail.AddField({0, 0, 74, 4}, "PRODUTO");
  roll.PageFooter.Height = 5;
  roll.PageFooter.AddText({0, 0, 74, 5}, "Obrigado");
  const TPreparedReport prepared = roll.Prepare();
  ASSERT_EQ(prepared.PageCount(), 1);  // the roll grows instead of breaking
  EXPECT_EQ(prepared.Pages[0].Width, 80);
  // Top margin 3, title 10, 30 rows of 4, footer 5 and bottom margin 3 make 141 mm.
  EXPECT_NEAR(prepared.Pages[0].Height, 3 + 10 + 30 * 4 + 5 + 3, 1e-6);
  EXPECT_EQ(PageLines(prepared.Pages[0]).back(), "Obrigado");
}

TEST(Aggregates, ScopesOfGroupSectionReportAndDetail) {
  auto data = report_test::Sales(30, 3);  // groups of 10 rows: 1..10, 11..20, 21..30
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  auto& sales = rep.AddSection("Vendas");
  auto& group = sales.AddGroup("GRUPO");
  group.Header.Height = 5;
  // The header prints before its rows, yet it shows their sum and count, so these have to be
  // worked out before the group is laid out. Group 1 gives 1 + ... + 10 = 55.
  group.Header.AddExpression({0, 0, 190, 5}, "'Cab ' + GRUPO + ' soma ' + Sum(VALOR) + ' n ' + Count()");
  group.Footer.Height = 5;
  group.Footer.AddExpression({0, 0, 190, 5},
                             "'Rod ' + GRUPO + ' media ' + Avg(VALOR) + ' min ' + Min(VALOR) + ' max ' + Max(VALOR)");
  sales.Detail.Height = 5;
  // In a detail band Sum covers the innermost group, so each row shows its share of its group. Row
  // 1 gives 1 / 55 = 1.8%, row 11 gives 11 / 155 = 7.1%, row 30 gives 30 / 255 = 11.8%. Line()
  // runs on over the groups, from 1 to 30.
  sales.Detail.AddExpression({0, 0, 190, 5}, "Line() + ': ' + FormatFloat('0.0', VALOR / Sum(VALOR) * 100)");
  sales.Footer.Height = 5;
  sales.Footer.AddExpression({0, 0, 190, 5}, "'Secao ' + Sum(VALOR)");
  rep.Summary.Height = 5;
  rep.Summary.AddExpression({0, 0, 190, 5}, "'Relatorio ' + Sum(VALOR) + ' de ' + Count()");
  rep.Title.Height = 5;
  rep.Title.AddExpression({0, 0, 190, 5}, "'Titulo ' + Sum(VALOR)");  // known before the rows print
  const std::string text = report_test::AllText(rep.Prepare());

  for (const char* expected :
       {"Titulo 465", "Cab Grupo 1 soma 55 n 10", "Cab Grupo 3 soma 255 n 10", "Rod Grupo 2 media 15,5 min 11 max 20",
        "1: 1,8", "11: 7,1", "30: 11,8", "Secao 465", "Relatorio 465 de 30"}) {
    // The line break added to the expected text pins the end of the line, so "Secao 465" does not
    // match a longer number such as 4650.
    EXPECT_NE(text.find(std::string(expected) + "\n"), std::string::npos) << expected << "\n" << text;
  }
}

TEST(Aggregates, NestedGroupsCloseInnerFirst) {
  report::TMemoryDataSource data({"UF", "CIDADE", "VALOR"});
  data.AddRow({Variant("MG"), Variant("BH"), Variant(1)});
  data.AddRow({Variant("MG"), Variant("BH"), Variant(2)});
  data.AddRow({Variant("MG"), Variant("Uberaba"), Variant(4)});
  data.AddRow({Variant("SP"), Variant("Santos"), Variant(8)});
  TReport rep;
  rep.AddDataSet("D", data);
  auto& section = rep.AddSection("D");
  // Groups nest in the order they are added: UF is the outer one and the city the inner one. When
  // UF changes, the city's footer has to come first.
  auto& uf = section.AddGroup("UF");
  auto& city = section.AddGroup("Upper(CIDADE)");  // an expression groups as well as a field
  uf.Footer.Height = city.Footer.Height = section.Detail.Height = 5;
  uf.Footer.AddExpression({0, 0, 100, 5}, "UF + '=' + Sum(VALOR)");
  // The group compares the upper-case name, but its footer prints CIDADE as stored. It prints
  // "Uberaba=4", not "Santos", so a closing group has to read its own last row, not the row that
  // ended it.
  city.Footer.AddExpression({0, 0, 100, 5}, "CIDADE + '=' + Sum(VALOR)");
  section.Detail.AddField({0, 0, 100, 5}, "VALOR");
  const auto lines = PageLines(rep.Prepare().Pages[0]);
  // BH is 1 + 2 = 3, and MG adds Uberaba's 4 to make 7. The end of the data closes both open
  // groups, again the inner one first.
  const std::vector<std::string> expected{"1", "2", "BH=3", "4", "Uberaba=4", "MG=7", "8", "Santos=8", "SP=8"};
  EXPECT_EQ(lines, expected);
}

// A note and its items: the items of each note under it, totals per note
// and over the whole report; a note without items prints no item header.
TEST(SubSections, MasterDetailByLinkFields) {
  report::TMemoryDataSource notes({"ID", "SERIE", "NUMERO"});
  notes.AddRow({Variant(1), Variant("1"), Variant("NF 100")});
  notes.AddRow({Variant(2), Variant("1"), Variant("NF 101")});
  notes.AddRow({Variant(3), Variant("2"), Variant("NF 102")});
  report::TMemoryDataSource items({"NOTA", "SERIE", "DESCR", "VALOR"});
  items.AddRow({Variant(1), Variant("1"), Variant("Item A"), Variant(rtl::Currency::FromInt(10))});
  items.AddRow({Variant(3), Variant("2"), Variant("Item B"), Variant(rtl::Currency::FromInt(5))});
  items.AddRow({Variant(1), Variant("1"), Variant("Item C"), Variant(rtl::Currency::FromInt(7))});
  // NOTA matches note 3 but SERIE does not, so this item belongs to no note. Its large value would
  // stand out in any total that took it in.
  items.AddRow({Variant(3), Variant("1"), Variant("Item D"), Variant(rtl::Currency::FromInt(1000))});  // other series

  TReport rep;
  rep.AddDataSet("Notas", notes);
  rep.AddDataSet("Itens", items);
  auto& master = rep.AddSection("Notas");
  master.Detail.Height = 5;
  master.Detail.AddField({0, 0, 50, 5}, "NUMERO");
  auto& detail = master.AddSubSection("Itens");
  // The two lists are paired by position: ID with NOTA, SERIE with SERIE. A row belongs to the
  // note when both pairs are equal, and lists of different length are refused by Prepare.
  detail.MasterFields = "ID;SERIE";
  detail.DetailFields = "NOTA;SERIE";
  detail.ColumnHeader.Height = 5;
  detail.ColumnHeader.AddText({0, 0, 50, 5}, "Itens:");
  detail.Detail.Height = 5;
  // A plain name is looked up in the sub-section's own dataset. The qualified one reads the note
  // that is being printed at that moment.
  detail.Detail.AddExpression({5, 0, 80, 5}, "DESCR + ' ' + Notas.NUMERO");
  detail.Footer.Height = 5;
  detail.Footer.AddExpression({5, 0, 80, 5}, "'Soma ' + FormatFloat('0.00', Sum(VALOR))");
  rep.Summary.Height = 5;
  // Sum(Itens.VALOR) adds the items printed under the notes: 17 + 5 = 22, without the 1000 of Item
  // D. Count() without an argument counts the notes, including the one that has no items.
  rep.Summary.AddExpression({0, 0, 80, 5}, "'Todos ' + FormatFloat('0.00', Sum(Itens.VALOR)) + ' em ' + Count()");

  const auto lines = PageLines(rep.Prepare().Pages[0]);
  // Item C follows Item A although Item B stands between them in the source, so the items need not
  // be sorted by note. NF 101 has no items and prints neither "Itens:" nor a sum.
  const std::vector<std::string> expected{"NF 100", "Itens:", "Item A NF 100", "Item C NF 100", "Soma 17,00", "NF 101",
                                          "NF 102", "Itens:", "Item B NF 102", "Soma 5,00", "Todos 22,00 em 3"};
  EXPECT_EQ(lines, expected);
}

TEST(SubSections, SectionsFollowEachOtherWithTheirOwnTotals) {
  // VALOR counts the rows from 1, so the sections add up to 1 + 2 + 3 = 6 and 1 + 2 + 3 + 4 = 10,
  // and the summary to 16.
  auto fuel = report_test::Sales(3, 1);
  auto shop = report_test::Sales(4, 1);
  TReport rep;
  rep.AddDataSet("Combustiveis", *fuel);
  rep.AddDataSet("Produtos", *shop);
  for (const char* name : {"Combustiveis", "Produtos"}) {
    auto& section = rep.AddSection(name);
    section.Detail.Height = 5;
    section.Detail.AddField({0, 0, 50, 5}, "PRODUTO");
    section.Footer.Height = 5;
    // Builds an expression with the name as a quoted literal, for example 'Combustiveis ' +
    // FormatFloat('0.00', Sum(VALOR)). The plain Sum(VALOR) covers this section's own dataset.
    section.Footer.AddExpression({0, 0, 50, 5}, std::string("'") + name + " ' + FormatFloat('0.00', Sum(VALOR))");
  }
  rep.Summary.Height = 5;
  rep.Summary.AddExpression({0, 0, 190, 5},
                            "'Lucro ' + FormatFloat('0.00', Sum(Combustiveis.VALOR) + Sum(Produtos.VALOR))");
  const auto lines = PageLines(rep.Prepare().Pages[0]);
  const std::vector<std::string> expected{"Produto 1", "Produto 2", "Produto 3", "Combustiveis 6,00", "Produto 1",
                                          "Produto 2", "Produto 3", "Produto 4", "Produtos 10,00", "Lucro 16,00"};
  EXPECT_EQ(lines, expected);
}

TEST(Bands, ChildBandsAndConditionsPerRow) {
  auto data = report_test::Sales(10, 1);  // QTD = 1..5, 1..5
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  rep.SetVariable("Mostrar", Variant("N"));
  auto& section = rep.AddSection("Vendas");
  section.Detail.Height = 5;
  section.Detail.AddField({0, 0, 50, 5}, "PRODUTO");
  auto& alert = section.Detail.AddChild("Alerta");
  alert.Height = 4;
  // Evaluated for each row with that row's values: QTD runs 1 to 5 twice, so the alert prints
  // after rows 5 and 10.
  alert.PrintWhen = "QTD > 4";
  alert.AddExpression({0, 0, 50, 4}, "'Atenção ' + PRODUTO");
  auto& hidden = section.Detail.AddChild();
  hidden.Height = 4;
  hidden.PrintWhen = "Mostrar = 'S'";
  hidden.AddText({0, 0, 50, 4}, "oculto");
  const std::string text = report_test::AllText(rep.Prepare());
  // A child band belongs to its row: the alert has to stand between Produto 5 and Produto 6, not
  // after the whole list.
  EXPECT_NE(text.find("Produto 5\nAtenção Produto 5\nProduto 6\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Atenção Produto 10\n"), std::string::npos);
  EXPECT_EQ(text.find("Atenção Produto 4"), std::string::npos);
  EXPECT_EQ(text.find("oculto"), std::string::npos);

  // The condition is read again on each Prepare, so changing the variable is enough and the report
  // need not be built anew.
  rep.SetVariable("Mostrar", Variant("S"));
  EXPECT_NE(report_test::AllText(rep.Prepare()).find("oculto"), std::string::npos);
}

TEST(Bands, BeforePrintHandlerChangesNamedObjects) {
  auto data = report_test::Sales(4, 1);
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  rep.PageHeader.Name = "PageHeader1";
  rep.PageHeader.Height = 5;
  rep.PageHeader.AddText({0, 0, 50, 5}, "cabeçalho");
  auto& section = rep.AddSection("Vendas");
  section.Detail.Height = 5;
  auto& memo = section.Detail.AddText({0, 0, 50, 5}, "");
  memo.Name = "Memo25";
  // Names are matched without regard to case, and the result is the element itself, so the
  // addresses can be compared. An unknown name gives a null pointer.
  ASSERT_EQ(rep.FindObject("memo25"), &memo);
  ASSERT_EQ(rep.FindObject("PageHeader1"), &rep.PageHeader);
  EXPECT_EQ(rep.FindObject("Nada"), nullptr);

  int row = 0;
  // Called before an object prints, for bands as well as for elements. What the handler changes
  // takes effect in that same printing.
  rep.OnBeforePrint = [&](report::TReportObject& object) {
    if (object.Name == "PageHeader1") object.Visible = false;
    // The counter goes up with each call for this element. Four lines numbered 1 to 4 show that
    // the handler ran once per row.
    if (&object == &memo) memo.Text = "linha " + std::to_string(++row);
  };
  const auto lines = PageLines(rep.Prepare().Pages[0]);
  const std::vector<std::string> expected{"linha 1", "linha 2", "linha 3", "linha 4"};
  EXPECT_EQ(lines, expected);
}

TEST(Bands, WrappedTextStretchesItsBandAndMovesWhatIsBelow) {
  report::TMemoryDataSource data({"OBS"});
  data.AddRow({Variant("curta")});
  data.AddRow({Variant("uma observação bem mais longa que a largura da coluna e que precisa de várias linhas")});
  TReport rep;
  rep.AddDataSet("D", data);
  auto& detail = rep.AddSection("D").Detail;
  detail.Height = 10;
  auto& obs = detail.AddField({0, 0, 30, 5}, "OBS");
  obs.WordWrap = obs.AutoStretch = true;
  detail.AddText({0, 5, 30, 5}, "abaixo");
  // The box covers the whole band of 10 mm and is told to follow its height, so it shows how far
  // the band has grown.
  auto& frame = detail.AddBox({0, 0, 30, 10});
  frame.StretchToBand = true;

  const TPreparedReport prepared = rep.Prepare();
  const auto& page = prepared.Pages[0];
  std::vector<const report::TPreparedText*> texts;
  std::vector<const report::TPreparedBox*> boxes;
  for (const auto& item : page.Items) {
    if (const auto* t = std::get_if<report::TPreparedText>(&item)) texts.push_back(t);
    if (const auto* b = std::get_if<report::TPreparedBox>(&item)) boxes.push_back(b);
  }
  // Two rows with two texts each. Items come in print order, so texts[0] and texts[1] belong to
  // the first row, texts[2] is the long text and texts[3] the "abaixo" below it.
  ASSERT_EQ(texts.size(), 4u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(texts[0]->Lines.size(), 1u);
  EXPECT_NEAR(texts[1]->Bounds.Top, 5, 1e-6);  // first row: nothing moved
  EXPECT_NEAR(boxes[0]->Bounds.Height, 10, 1e-6);
  const auto* longText = texts[2];
  ASSERT_GE(longText->Lines.size(), 4u);
  for (const auto& line : longText->Lines) EXPECT_LE(line.X, 30);
  // What the long text needs beyond its designed 5 mm. If it came to 20 mm, growth would be 15:
  // the second "abaixo" would move from 15 to 30 mm and the frame would grow from 10 to 25.
  const double growth = longText->Bounds.Height - 5;
  EXPECT_GT(growth, 5);
  EXPECT_NEAR(texts[3]->Bounds.Top, 10 + 5 + growth, 1e-6);      // moved down by the growth
  EXPECT_NEAR(boxes[1]->Bounds.Height, 10 + growth, 1e-6);        // the frame follows the band
  EXPECT_NEAR(boxes[1]->Bounds.Top, 10, 1e-6);
}

TEST(Bands, AlignmentAndClipping) {
  report::TMemoryDataSource data({"V"});
  data.AddRow({Variant(1.0)});
  data.AddRow({Variant(1000.0)});
  TReport rep;
  rep.AddDataSet("D", data);
  auto& detail = rep.AddSection("D").Detail;
  detail.Height = 5;
  auto& right = detail.AddField({100, 0, 40, 5}, "V", kMoney);
  right.HAlign = report::THAlign::Right;
  rep.Summary.Height = 5;
  // Three lines in an element 5 mm high: with Clip set, the lines that do not fit are dropped, and
  // one is left.
  auto& clipped = rep.Summary.AddText({0, 0, 40, 5}, "um\ndois\ntrês");
  clipped.Clip = true;
  const TPreparedReport prepared = rep.Prepare();
  const auto& page = prepared.Pages[0];
  const auto& small = std::get<report::TPreparedText>(page.Items[0]);
  const auto& large = std::get<report::TPreparedText>(page.Items[1]);
  EXPECT_EQ(small.Lines[0].Text, "1,00");
  EXPECT_EQ(large.Lines[0].Text, "1.000,00");
  // X is where a line starts. Under right alignment the shorter "1,00" has to start further right
  // than "1.000,00".
  EXPECT_GT(small.Lines[0].X, large.Lines[0].X);  // right edges line up
  EXPECT_EQ(std::get<report::TPreparedText>(page.Items[2]).Lines.size(), 1u);
}

// A text that shrinks to fit takes a smaller font only when its line is
// wider than the element: a price of thousands stays whole and on one line,
// a short one keeps its size.
TEST(Bands, ShrinkToFitTakesASmallerFontOnlyForALineTooWide) {
  TReport rep;
  rep.Title.Height = 20;
  // Adds a bold price of 17 points in a box of 30 x 10 mm. Both calls differ in text and position
  // alone, so a difference in font size comes from the length of the text.
  const auto preco = [&rep](double y, const char* texto) {
    auto& e = rep.Title.AddText({0, y, 30, 10}, texto);
    e.Font.Size = 17;
    e.Font.Bold = true;
    e.HAlign = report::THAlign::Right;
    e.ShrinkToFit = true;
  };
  preco(0, "R$ 5,00");
  preco(10, "R$ 1.234,56");
  const TPreparedReport prepared = rep.Prepare();
  const auto& curto = std::get<report::TPreparedText>(prepared.Pages[0].Items[0]);
  const auto& longo = std::get<report::TPreparedText>(prepared.Pages[0].Items[1]);
  EXPECT_EQ(curto.Font.Size, 17);
  EXPECT_LT(longo.Font.Size, 17);
  ASSERT_EQ(longo.Lines.size(), 1u);
  EXPECT_EQ(longo.Lines[0].Text, "R$ 1.234,56");
  EXPECT_GE(longo.Lines[0].X, 0) << "the line starts inside the element";
  report::detail::TTextMeasurer medida;
  // Measures the line in the font it was given, with a width of 1e9 and no wrapping so that it
  // stays in one piece. Start plus width must not pass the 30 mm of the element; 1e-6 allows for
  // rounding.
  EXPECT_LE(longo.Lines[0].X + medida.Break(longo.Lines[0].Text, longo.Font, 1e9, false).front().Width, 30 + 1e-6);
}

// A band taller than what is left goes on at the top of the next page
// without losing or repeating a line; a band kept together moves whole.
TEST(Splitting, LongTextRunsOverPagesLineByLine) {
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "linha " + std::to_string(i) + "\n";
  // Takes off the last line break, which would otherwise leave an empty line after the 150.
  text.pop_back();
  for (bool keep : {true, false}) {
    report::TMemoryDataSource data({"OBS"});
    data.AddRow({Variant(text)});
    TReport rep;
    rep.AddDataSet("D", data);
    // A title this high leaves part of the first page free. There the two settings differ: the
    // band may begin in that space or has to go to the next page.
    rep.Title.Height = 100;
    rep.Title.AddText({0, 0, 50, 5}, "topo");
    auto& detail = rep.AddSection("D").Detail;
    detail.KeepTogether = keep;
    detail.Height = 5;
    auto& obs = detail.AddField({0, 0, 100, 5}, "OBS");
    obs.AutoStretch = true;
    // A vertical rule as high as the band. When the band is split, the rule has to be split with
    // it, which the checks at the end look at.
    detail.AddLine({110, 0, 0, 5}).StretchToBand = true;
    const TPreparedReport prepared = rep.Prepare();
    std::vector<std::string> lines;
    for (const auto& page : prepared.Pages) {
      for (const auto& line : PageLines(page)) {
        if (line != "topo") lines.push_back(line);
      }
    }
    ASSERT_EQ(lines.size(), 150u) << "keep " << keep;
    for (int i = 0; i < 150; ++i) EXPECT_EQ(lines[i], "linha " + std::to_string(i + 1));
    // kept together it starts on page 2; otherwise it fills the first page
    const auto first = PageLines(prepared.Pages[0]);
    // With KeepTogether the first page holds just "topo", one line. Without it, lines of the long
    // text follow on the same page.
    EXPECT_EQ(first.size() > 1, !keep) << "keep " << keep;
    ASSERT_GE(prepared.PageCount(), 2);
    for (const auto& page : prepared.Pages) {
      for (const auto& item : page.Items) {
        if (const auto* rule = std::get_if<report::TPreparedRule>(&item)) {
          // 277 mm is the content height of an upright A4 page, its 297 mm less the margins. A
          // piece of the rule beyond it would run into the margin.
          EXPECT_LE(std::max(rule->Y1, rule->Y2), 277 + 1e-6);
          EXPECT_GE(std::min(rule->Y1, rule->Y2), -1e-6);
        }
      }
    }
  }
}

TEST(Data, EmptySectionsPrintNothingAndEmptyReportsSaySo) {
  report::TMemoryDataSource empty({"A"});
  TReport rep;
  EXPECT_TRUE(rep.IsEmpty());  // no section at all
  rep.AddDataSet("D", empty);
  auto& section = rep.AddSection("D");
  section.ColumnHeader.Height = 5;
  section.ColumnHeader.AddText({0, 0, 50, 5}, "cabeçalho");
  section.Footer.Height = 5;
  section.Footer.AddText({0, 0, 50, 5}, "rodapé");
  EXPECT_TRUE(rep.IsEmpty());
  const TPreparedReport prepared = rep.Prepare();
  // Preparing an empty report is no error here: it gives one page without text. Column header and
  // footer stay away as well, since the section has no row.
  ASSERT_EQ(prepared.PageCount(), 1);
  EXPECT_TRUE(PageLines(prepared.Pages[0]).empty());
  // The row goes into a source that is already registered, and IsEmpty sees it at once, so the
  // report reads the source and not a copy made earlier.
  empty.AddRow({Variant(1)});
  EXPECT_FALSE(rep.IsEmpty());
}

TEST(Data, SingleRowDatasetsReadAnywhere) {
  auto data = report_test::Sales(3, 1);
  report::TMemoryDataSource company({"RAZAOSOCIAL", "CNPJ"});
  company.AddRow({Variant("Auto Posto Exemplo Ltda"), Variant("12.345.678/0001-90")});
  TReport rep;
  rep.AddDataSet("Vendas", *data);
  rep.AddDataSet("Contribuinte", company);
  rep.Title.Height = 10;
  // Sets the dataset in which the title's plain names are looked up. The detail below belongs to
  // "Vendas" and has to write Contribuinte.RAZAOSOCIAL instead.
  rep.Title.DataSet = "Contribuinte";
  rep.Title.AddField({0, 0, 100, 5}, "RAZAOSOCIAL");
  rep.Title.AddExpression({0, 5, 100, 5}, "'CNPJ: ' + CNPJ");
  auto& section = rep.AddSection("Vendas");
  section.Detail.Height = 5;
  section.Detail.AddExpression({0, 0, 190, 5}, "PRODUTO + ' - ' + Contribuinte.RAZAOSOCIAL");
  const auto lines = PageLines(rep.Prepare().Pages[0]);
  // Two lines from the title and three rows.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Auto Posto Exemplo Ltda");
  EXPECT_EQ(lines[1], "CNPJ: 12.345.678/0001-90");
  EXPECT_EQ(lines[4], "Produto 3 - Auto Posto Exemplo Ltda");
}

// One way to spoil a report that is otherwise good: Break applies the fault, and Fragment is the
// text that must appear in the error so that the author can find the place.
struct TDesignFault {
  const char* Name;
  std::function<void(TReport&)> Break;
  const char* Fragment;
};

TEST(Data, DesignFaultsStopThePreparationWithTheirName) {
  testing_support::TempDir dir;
  // This file exists but holds plain text, so the fault is found when its content is read. The
  // case of a missing file is tested apart.
  testing_support::WriteFile(dir.File("nao-imagem.png"), "isto não é uma imagem");
  const std::vector<TDesignFault> faults{
      {"unknown dataset", [](TReport& r) { r.AddSection("Outro"); }, "'Outro'"},
      {"unknown field", [](TReport& r) { r.Sections()[0]->Detail.AddField({0, 0, 5, 5}, "PRECO"); }, "Vendas.PRECO"},
      {"bad expression", [](TReport& r) { r.Summary.AddExpression({0, 0, 5, 5}, "Sum(VALOR"); }, "sumário"},
      {"missing picture", [](TReport& r) { r.Title.AddPicture({0, 0, 5, 5}).FileName = "/nao/existe/logo.bmp"; },
       "/nao/existe/logo.bmp"},
      {"not a picture",
       [&](TReport& r) { r.Title.AddPicture({0, 0, 5, 5}).FileName = dir.File("nao-imagem.png"); }, "nao-imagem.png"},
      {"bad code 128", [](TReport& r) { r.Title.AddBarcode(report::TBarcodeKind::Code128, {0, 0, 50, 5}, "'ação'"); },
       "ação"},
      {"nesting too deep",
       [](TReport& r) { r.Summary.AddExpression({0, 0, 5, 5}, std::string(300, '(') + "1" + std::string(300, ')')); },
       "níveis"},
      {"link of different sizes",
       [](TReport& r) {
         // Two master fields against one detail field: GRUPO has its partner and PRODUTO has none,
         // so the link cannot be formed.
         auto& sub = r.Sections()[0]->AddSubSection("Vendas");
         sub.MasterFields = "GRUPO;PRODUTO";
         sub.DetailFields = "GRUPO";
       },
       "ligação"},
  };
  for (const TDesignFault& fault : faults) {
    // Each fault gets a fresh report, so an error can come from that fault alone and not from an
    // earlier one.
    auto data = report_test::Sales(3, 1);
    TReport rep;
    rep.AddDataSet("Vendas", *data);
    BuildSalesReport(rep);
    rep.Title.Height = 10;
    fault.Break(rep);
    try {
      rep.Prepare();
      ADD_FAILURE() << fault.Name << " was accepted";
    } catch (const report::EReportError& e) {
      EXPECT_NE(std::string(e.what()).find(fault.Fragment), std::string::npos) << fault.Name << ": " << e.what();
    }
  }
}

// A value that cannot be computed or printed stops the preparation with the
// report's error, naming the expression and where it stands.
TEST(Data, EvaluationFaultsNameTheirBandAndElement) {
  struct TFault {
    const char* Name;
    std::function<void(TReport&)> Break;
    // All of them have to be in the message: the expression, and the band or element where it
    // stands.
    std::vector<std::string> Fragments;
  };
  auto detailExpression = [](std::string text) {
    // Captures the text by value, because the returned function is called after the parameter is
    // gone. The name "Validade" is what the error has to give for the element.
    return [text](TReport& r) {
      r.Sections()[0]->Detail.AddExpression({90, 0, 40, 5}, text).Name = "Validade";
    };
  };
  // In the integer sum each row still fits: QTD is 1, 2 and 3, and 3 * 3074457345618258602 is
  // 9223372036854775806, one below the largest integer. Rows 1 and 2 together reach the same
  // value, and adding row 3 goes beyond it. So it is the running total that has to be checked, not
  // just the product.
  const std::vector<TFault> faults{
      {"date beyond the calendar in a condition", detailExpression("DATA + 2608301080 or 1"),
       {"\"DATA + 2608301080 or 1\"", "banda 'Detalhe'", "elemento 'Validade'"}},
      {"date beyond the calendar printed", detailExpression("DATA + 2608301080"),
       {"não se pode imprimir", "banda 'Detalhe'", "elemento 'Validade'"}},
      {"integer overflow", detailExpression("9223372036854775807 + QTD"),
       {"inteiros", "\"9223372036854775807 + QTD\"", "elemento 'Validade'"}},
      {"money overflow in a group total",
       [](TReport& r) {
         // The largest money value there is: any positive sum added to it in the group's footer
         // leaves the range.
         r.SetVariable("Teto", Variant(rtl::Currency::FromScaled(std::numeric_limits<std::int64_t>::max())));
         r.Sections()[0]->Groups()[0]->Footer.AddExpression({90, 0, 40, 5}, "Teto + Sum(VALOR)").Name = "Total";
       },
       {"intervalo de moeda", "\"Teto + Sum(VALOR)\"", "elemento 'Total'"}},
      {"integer sum overflow",
       [](TReport& r) { r.Summary.AddExpression({90, 0, 40, 5}, "Sum(QTD * 3074457345618258602)"); },
       {"Soma fora do intervalo", "Sum(QTD * 3074457345618258602)"}},
      {"condition of a band",
       [](TReport& r) {
         r.Summary.Name = "Resumo";
         r.Summary.PrintWhen = "DATA + 2608301080 or 1";
       },
       {"DATA + 2608301080 or 1", "banda 'Resumo'"}},
      {"group value",
       [](TReport& r) { r.Sections()[0]->Groups()[0]->Expression = "FormatDateTime('dd', DATA + 2608301080)"; },
       {"Erro ao calcular expressão", "grupo"}},
  };
  for (const TFault& fault : faults) {
    auto data = report_test::Sales(3, 1);
    TReport rep;
    rep.AddDataSet("Vendas", *data);
    BuildSalesReport(rep);
    // Gives the detail band the name that the messages are expected to quote.
    rep.Sections()[0]->Detail.Name = "Detalhe";
    fault.Break(rep);
    try {
      rep.Prepare();
      ADD_FAILURE() << fault.Name << " was accepted";
    } catch (const report::EReportError& e) {
      for (const std::string& fragment : fault.Fragments) {
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << fault.Name << ": " << e.what();
      }
    } catch (const std::exception& e) {
      // An error of another type would reach the user without band or element, so it counts as a
      // failure too.
      ADD_FAILURE() << fault.Name << " raised another error: " << e.what();
    }
  }
}

TEST(Bands, BeforePrintHandlerMayChangeMaskAndFontPerRow) {
  report::TMemoryDataSource data({"V"});
  for (int i = 0; i < 4; ++i) data.AddRow({Variant(1000.0)});
  TReport rep;
  rep.AddDataSet("D", data);
  auto& detail = rep.AddSection("D").Detail;
  detail.Height = 5;
  auto& value = detail.AddField({0, 0, 60, 5}, "V", "#,##0.00");
  value.HAlign = report::THAlign::Right;
  int row = 0;
  rep.OnBeforePrint = [&](report::TReportObject& object) {
    if (&object != &value) return;
    // row holds 0 to 3 before the increment, so the second and fourth rows are odd and take the
    // short mask.
    const bool odd = row++ % 2 == 1;
    value.Mask = odd ? "0.0" : "#,##0.00";
    // row has already been raised here, so the third and fourth rows are bold. Mask and weight are
    // set on each call because a change stays on the element for the following rows.
    value.Font.Bold = row > 2;
  };
  const TPreparedReport prepared = rep.Prepare();
  EXPECT_EQ(PageLines(prepared.Pages[0]), (std::vector<std::string>{"1.000,00", "1000,0", "1.000,00", "1000,0"}));
  std::vector<double> x;
  for (const auto& item : prepared.Pages[0].Items) x.push_back(std::get<report::TPreparedText>(item).Lines[0].X);
  ASSERT_EQ(x.size(), 4u);
  // Rows 1 and 3 have the same text and mask and differ in weight alone, and so do rows 2 and 4.
  // Under right alignment a wider line starts at a smaller X.
  EXPECT_GT(x[0], x[2]) << "the bold text is wider: it starts further left";
  EXPECT_GT(x[1], x[3]);
}

// Every text item as text, positions to the last bit.
std::string Items(const std::vector<report::TPreparedPage>& pages) {
  std::string out;
  char number[64];
  auto add = [&](double v) {
    // 17 significant digits are enough to tell any two doubles apart, so equal strings mean equal
    // positions. The result is far shorter than the 64 characters of the buffer.
    std::snprintf(number, sizeof number, " %.17g", v);
    out += number;
  };
  for (const auto& page : pages) {
    out += "page\n";
    for (const auto& item : page.Items) {
      const auto* text = std::get_if<report::TPreparedText>(&item);
      if (!text) continue;
      add(text->Bounds.Left), add(text->Bounds.Top), add(text->Bounds.Width), add(text->Bounds.Height);
      for (const auto& line : text->Lines) {
        // Start and baseline of each line go in as well, so a difference inside a text shows even
        // when its bounds agree.
        add(line.X), add(line.Baseline);
        out += " " + line.Text;
      }
      out += "\n";
    }
  }
  return out;
}

// Widths worked out once per text and font and masks read once per element
// lay out the very pages that measuring and reading every time gives.
TEST(Bands, ReusedWidthsAndMasksLayOutTheSamePages) {
  report::TMemoryDataSource data({"G", "OBS", "V", "D"});
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "palavra çãé ";
  for (int i = 0; i < 120; ++i) {
    // The other rows share four short texts, so the same text comes back many times and stored
    // widths are really used again. The break inside them tests lines that do not come from
    // wrapping.
    const std::string obs = i % 3 == 0 ? longText : "linha\r\nnova " + std::to_string(i % 4);
    // Days stop at 28, so every combination of day and month is a valid date.
    const auto when = rtl::TDateTime::EncodeDateTime(2024, 1 + i % 12, 1 + i % 28, i % 24, 0, 0);
    // i % 11 gives zero in every eleventh row and a negative amount in the others, which brings
    // the last two sections of the mask "#,##0.00;(#,##0.00);zero" into play.
    data.AddRow({Variant("G" + std::to_string(i / 9)), Variant(obs), Variant(-1234.5 * (i % 11) / 7), Variant(when)});
  }
  TReport rep;
  rep.AddDataSet("D", data);
  rep.PageFooter.Height = 6;
  rep.PageFooter.AddExpression({0, 0, 100, 6}, "Page() + '/' + TotalPages()");
  auto& section = rep.AddSection("D");
  auto& group = section.AddGroup("G");
  group.Header.Height = 6;
  group.Header.AddExpression({0, 0, 100, 6}, "'Grupo: ' + G").Font.Italic = true;
  section.Detail.Height = 5;
  auto& obs = section.Detail.AddField({0, 0, 40, 5}, "OBS");
  obs.WordWrap = obs.AutoStretch = true;
  section.Detail.AddField({40, 0, 30, 5}, "V", "#,##0.00;(#,##0.00);zero").HAlign = report::THAlign::Right;
  section.Detail.AddField({70, 0, 60, 5}, "D", "dddd, dd 'de' mmmm 'de' yyyy").Font.Bold = true;
  section.Detail.AddField({130, 0, 30, 5}, "D", "c").HAlign = report::THAlign::Center;
  auto& sum = section.Detail.AddExpression({0, 5, 180, 5}, "FormatFloat('000.0000', V) + ' ' + OBS");
  sum.WordWrap = sum.AutoStretch = true;
  sum.Font.Size = 7;
  // LayOut is called directly, with the datasets listed by name, because the test has to pass it
  // the switches for reuse.
  const report::detail::TDataSetList dataSets{{"D", rep.FindDataSet("D")}};
  const auto reused = report::detail::LayOut(rep, dataSets);
  const auto fresh = report::detail::LayOut(rep, dataSets, {.TextWidths = false, .Masks = false});
  // Several pages make sure that stored widths and masks are also used after a page break.
  ASSERT_GT(reused.size(), 3u);
  EXPECT_EQ(Items(reused), Items(fresh));
}

}  // namespace
