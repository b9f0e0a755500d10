/*
 * Reads column A of one named sheet of an xlsx workbook into a list of texts, from the first row
 * down to the first empty cell. The orcus parser drives the work: it calls TFabrica, which hands
 * it a collector for the wanted sheet and a throwaway one for the others. String cells arrive as
 * indexes into the shared-string table and are turned into text only when LerColunaA walks the
 * rows after parsing. Failures reach the caller as std::runtime_error.
 */
#include "finance/sms/PlanilhaSMS.h"

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/rtl/Format.h"

namespace finance {

namespace {

namespace ss = orcus::spreadsheet;

// The texts of the workbook's shared-string table; rich-text runs joined.
class TTextos : public ss::iface::import_shared_strings {
public:
  std::vector<std::string> Lista;

  // The returned id is the position in the table, which is what the cells refer to. Repeated texts
  // must therefore keep their own entries: in A, B, A, C the text C has to stay number 3.
  size_t append(std::string_view s) override {
    Lista.emplace_back(s);
    return Lista.size() - 1;
  }
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { segmentos_ += s; }
  // The buffer is cleared for the next string, which would otherwise begin with this one's runs.
  size_t commit_segments() override {
    const size_t id = append(segmentos_);
    segmentos_.clear();
    return id;
  }

private:
  std::string segmentos_;
};

// Column A of one worksheet: row -> text (string cells by their table index
// until the table is complete).
class TColunaA : public ss::iface::import_sheet {
public:
  explicit TColunaA(const TTextos& textos) : textos_(textos) {}
  std::map<ss::row_t, std::string> Texto;
  std::map<ss::row_t, size_t> Indice;

  void set_auto(ss::row_t r, ss::col_t c, std::string_view s) override {
    if (c == 0) Texto[r] = std::string(s);
  }
  void set_string(ss::row_t r, ss::col_t c, ss::string_id_t id) override {
    if (c == 0) Indice[r] = id;
  }
  void set_value(ss::row_t r, ss::col_t c, double v) override {
    if (c != 0) return;
    // Phones typed as numbers read as their digits.
    Texto[r] = std::floor(v) == v && std::fabs(v) < 1e15 ? std::to_string(static_cast<long long>(v))
                                                          : rtl::FloatToStr(v);
  }
  void set_bool(ss::row_t r, ss::col_t c, bool v) override {
    if (c == 0) Texto[r] = v ? "VERDADEIRO" : "FALSO";
  }
  // Day and month are not padded and the time is dropped: 5 March 2024 reads "5/3/2024".
  void set_date_time(ss::row_t r, ss::col_t c, int a, int m, int d, int, int, double) override {
    if (c == 0) Texto[r] = std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(a);
  }
  void set_format(ss::row_t, ss::col_t, size_t) override {}
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

  // Valid once parsing has ended, when the string table is complete. A missing cell and an index
  // outside the table both give an empty text, which ends the list in LerColunaA.
  std::string Celula(ss::row_t r) const {
    if (auto t = Texto.find(r); t != Texto.end()) return t->second;
    if (auto i = Indice.find(r); i != Indice.end() && i->second < textos_.Lista.size()) return textos_.Lista[i->second];
    return {};
  }

private:
  const TTextos& textos_;
};

// "A1" references of the sheet's parts (dimensions, merged cells): the cells
// themselves are not looked up through them.
class TReferencias : public ss::iface::import_reference_resolver {
public:
  // Letters count in base 26 with A as 1, so zero can mean that none were found; the result is
  // then made zero-based. "AB12" gives 1 * 26 + 2 = 28, hence column 27, and row 11. Leftover
  // characters, as in "$A$1", throw.
  ss::src_address_t resolve_address(std::string_view texto) override {
    ss::src_address_t a{0, 0, 0};
    std::size_t i = 0;
    for (; i < texto.size() && std::isalpha(static_cast<unsigned char>(texto[i])); ++i)
      a.column = a.column * 26 + (std::toupper(static_cast<unsigned char>(texto[i])) - 'A' + 1);
    for (; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i)
      a.row = a.row * 10 + (texto[i] - '0');
    if (i != texto.size() || a.column == 0 || a.row == 0) throw std::invalid_argument("referência inválida");
    --a.column;
    --a.row;
    return a;
  }
  // A reference without a colon becomes a range of one cell.
  ss::src_range_t resolve_range(std::string_view texto) override {
    const std::size_t dois = texto.find(':');
    const ss::src_address_t primeiro = resolve_address(texto.substr(0, dois));
    return {primeiro, dois == std::string_view::npos ? primeiro : resolve_address(texto.substr(dois + 1))};
  }
};

// Owns the string table that the collectors refer to, so Escolhida can be read only while the
// factory lives.
class TFabrica : public ss::iface::import_factory {
public:
  explicit TFabrica(std::string nome) : nome_(std::move(nome)) {}
  std::unique_ptr<TColunaA> Escolhida;

  ss::iface::import_shared_strings* get_shared_strings() override { return &textos_; }
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
    return &referencias_;
  }
  // The name must match exactly, and the first match is kept. Other sheets get a real collector
  // instead of null, so the parser has somewhere to send their cells.
  ss::iface::import_sheet* append_sheet(ss::sheet_t indice, std::string_view nome) override {
    if (nome == nome_ && !Escolhida) {
      Escolhida = std::make_unique<TColunaA>(textos_);
      indice_ = indice;
      return Escolhida.get();
    }
    return &ignorada_;
  }
  ss::iface::import_sheet* get_sheet(std::string_view nome) override {
    return nome == nome_ && Escolhida ? static_cast<ss::iface::import_sheet*>(Escolhida.get()) : &ignorada_;
  }
  ss::iface::import_sheet* get_sheet(ss::sheet_t indice) override {
    return Escolhida && indice == indice_ ? static_cast<ss::iface::import_sheet*>(Escolhida.get()) : &ignorada_;
  }
  void finalize() override {}

private:
  std::string nome_;
  TTextos textos_;
  TReferencias referencias_;
  TColunaA ignorada_{textos_};
  ss::sheet_t indice_ = -1;
};

}  // namespace

std::vector<std::string> LerColunaA(const std::string& arquivo, const std::string& planilha) {
  TFabrica fabrica(planilha);
  try {
    orcus::orcus_xlsx leitor(&fabrica);
    leitor.read_file(arquivo);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("planilha ilegível: ") + e.what());
  }
  // Stands outside the try block so that a missing sheet keeps its own message instead of being
  // reported as an unreadable file.
  if (!fabrica.Escolhida) throw std::runtime_error("a planilha não tem a folha " + planilha);
  std::vector<std::string> celulas;
  // A gap ends the list: with A1, A2 and A4 filled, only the first two texts are returned. A
  // heading in A1 counts as a text like the others.
  for (ss::row_t r = 0;; ++r) {
    std::string texto = fabrica.Escolhida->Celula(r);
    if (texto.empty()) break;
    celulas.push_back(std::move(texto));
  }
  return celulas;
}

}  // namespace finance
