/*
 * Writes a dataset to a workbook with one sheet, using libxlsxwriter. ExportXlsx picks the visible
 * fields, opens a workbook on a temporary file, writes the labels and then the records, and sets
 * the column widths from what it saw on the way. The workbook must be closed before the
 * replacement is committed, as closing is what writes the file. Errors of the library and of the
 * file replacement leave as EReportError.
 */
#include "platform/report/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/report/ReportError.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Strings.h"

namespace report {

namespace {

constexpr int kMaxRows = 1048576;       // rows of a worksheet, header included
constexpr std::size_t kMaxText = 32767;  // characters of a cell
constexpr double kMaxColumnWidth = 60;

// Owns the workbook until it is closed, so that an error frees it.
class TWorkbook {
public:
  explicit TWorkbook(const std::string& fileName) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    book_ = workbook_new_opt(fileName.c_str(), &options);
    if (!book_) throw EReportError("Não foi possível criar a planilha " + fileName);
  }
  ~TWorkbook() {
    if (book_) workbook_close(book_);  // only after a failure: the file is discarded
  }
  lxw_workbook* Get() const { return book_; }
  void Close(const std::string& fileName) {
    const lxw_error error = workbook_close(book_);
    // Cleared before the error is tested: workbook_close frees the workbook even when it fails,
    // and the destructor must not close it a second time.
    book_ = nullptr;
    if (error != LXW_NO_ERROR) {
      throw EReportError("Não foi possível gravar a planilha " + fileName + ": " + lxw_strerror(error));
    }
  }

private:
  lxw_workbook* book_ = nullptr;
};

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw EReportError(std::string("Erro ao escrever a planilha: ") + lxw_strerror(error));
}

std::string SheetName(const std::string& wanted) {
  // Excel refuses these characters and names over 31 characters.
  std::string name;
  // The replacement keeps the length, so "A/B: C" becomes "A_B_ C". A name that is empty or holds
  // only blanks ends up as "Dados".
  for (char c : wanted) name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
  name = rtl::Utf8Left(name, 31);
  return rtl::Trim(name).empty() ? "Dados" : name;
}

// A FormatFloat mask as the workbook writes it: its quoted texts in double
// quotes, and a group separator that comes before any digit of its section
// given one (the workbook would take it for a literal comma).
std::string WorkbookMask(const std::string& mask) {
  // A mask ",0.00;-,0.00" becomes "#,0.00;-#,0.00": the semicolon starts a new section, so digit
  // is reset and the second comma gets its own placeholder. A quoted text is copied without
  // looking at its characters, and one left open runs to the end of the mask and is closed there.
  std::string out;
  bool digit = false;  // a digit placeholder seen in this section
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = mask.find(c, i + 1);
      const std::size_t stop = end == std::string::npos ? mask.size() : end;
      out += '"' + mask.substr(i + 1, stop - i - 1) + '"';
      i = stop;
      continue;
    }
    if (c == ',' && !digit) out += '#';
    if (c == '0' || c == '#') digit = true;
    if (c == ';') digit = false;
    out += c;
  }
  return out;
}

}  // namespace

void ExportXlsx(TDataSource& source, const std::string& fileName, const TXlsxOptions& options) {
  // Maps sheet columns to field indexes: with fields 0, 1 and 2 and field 1 hidden it holds 0 and
  // 2, so field 2 goes to sheet column 1.
  std::vector<int> columns;
  for (int i = 0; i < source.FieldCount(); ++i) {
    if (source.FieldVisible(i)) columns.push_back(i);
  }
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder)) {
    throw EReportError("Não foi possível gravar o arquivo " + fileName + ": a pasta não existe");
  }
  // The workbook goes to a file beside and replaces the old one when whole.
  std::unique_ptr<rtl::TFileReplacement> replacement;
  try {
    replacement = std::make_unique<rtl::TFileReplacement>(fileName);
  } catch (const std::runtime_error& e) {
    throw EReportError(e.what());
  }
  {
    // Declared after the replacement and in an inner block, so on an error the workbook is closed
    // before the replacement is destroyed.
    TWorkbook book(replacement->TemporaryName());
    // The library takes non-const pointers but only copies the texts.
    std::string title = options.Title, author = options.Author;
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.author = author.data();
    Check(workbook_set_properties(book.Get(), &properties));
    lxw_worksheet* sheet = workbook_add_worksheet(book.Get(), SheetName(options.SheetName).c_str());
    if (!sheet) throw EReportError("Nome de planilha inválido: " + options.SheetName);

    lxw_format* header = workbook_add_format(book.Get());
    format_set_bold(header);
    lxw_format* money = workbook_add_format(book.Get());
    format_set_num_format(money, "#,##0.00");
    lxw_format* date = workbook_add_format(book.Get());
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book.Get());
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    // Each column's own number format, where its field has a mask.
    std::vector<lxw_format*> numbers(columns.size(), nullptr);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string mask = source.FieldNumberFormat(columns[c]);
      if (mask.empty()) continue;
      // A column without a mask keeps a null entry here; its plain numbers are then written
      // without a format and its currency values with the money format.
      numbers[c] = workbook_add_format(book.Get());
      format_set_num_format(numbers[c], WorkbookMask(mask).c_str());
    }

    std::vector<double> widths(columns.size(), 8);
    auto widen = [&](std::size_t column, std::size_t characters) {
      // Two characters of margin are added and the result stays between 8 and 60: a text of 20
      // gives 22, one of 80 gives 60. A width never goes back down.
      widths[column] = std::min(kMaxColumnWidth, std::max(widths[column], static_cast<double>(characters) + 2));
    };
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string label = source.FieldLabel(columns[c]);
      Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), label.c_str(), header));
      widen(c, rtl::Utf8Length(label));
    }

    lxw_row_t row = 1;
    for (source.First(); !source.Eof(); source.Next(), ++row) {
      // Row 0 holds the labels, so records use rows 1 to 1048575. The error comes before anything
      // is written past the sheet, and the old file stays as it was.
      if (row >= kMaxRows) {
        throw EReportError("A planilha comporta no máximo " + std::to_string(kMaxRows - 1) + " linhas");
      }
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const rtl::Variant value = source.Value(columns[c]);
        const auto col = static_cast<lxw_col_t>(c);
        switch (value.Type()) {
          // Nulls and binary values leave the cell empty and do not affect the width.
          case rtl::VarType::Null:
          case rtl::VarType::Blob: break;
          case rtl::VarType::Integer:
          case rtl::VarType::Float:
            Check(worksheet_write_number(sheet, row, col, value.AsFloat(), numbers[c]));
            // A mask can add separators and decimals that AsString does not show, hence the three
            // extra characters.
            widen(c, value.AsString().size() + (numbers[c] ? 3 : 0));
            break;
          case rtl::VarType::Currency:
            Check(worksheet_write_number(sheet, row, col, value.AsFloat(), numbers[c] ? numbers[c] : money));
            widen(c, value.AsString().size() + 3);
            break;
          case rtl::VarType::DateTime: {
            // Serial days since 1899-12-30: the same count the workbook uses.
            const rtl::TDateTime moment = *value.Get<rtl::TDateTime>();
            // Decided cell by cell, so one column may mix both formats. A moment at exactly
            // midnight shows as a date alone. The widths 19 and 10 are the lengths of the two
            // formats.
            const bool withTime = moment.TimeOnly().Value() != 0;
            Check(worksheet_write_number(sheet, row, col, moment.Value(), withTime ? dateTime : date));
            widen(c, withTime ? 19 : 10);
            break;
          }
          case rtl::VarType::Boolean:
            Check(worksheet_write_boolean(sheet, row, col, value.AsBoolean() ? 1 : 0, nullptr));
            break;
          case rtl::VarType::Text: {
            std::string text = value.AsString();
            // size() counts bytes, which are never fewer than the characters, so a text within the
            // limit passes without being counted.
            if (text.size() > kMaxText) text = rtl::Utf8Left(text, kMaxText);
            Check(worksheet_write_string(sheet, row, col, text.c_str(), nullptr));
            widen(c, rtl::Utf8Length(text));
            break;
          }
        }
      }
    }
    // Done after the last record, when the widest text of each column is known.
    for (std::size_t c = 0; c < columns.size(); ++c) {
      Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    book.Close(fileName);
  }
  try {
    replacement->Commit();
  } catch (const std::runtime_error& e) {
    throw EReportError(e.what());
  }
}

}  // namespace report
