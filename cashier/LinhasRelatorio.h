#pragma once
// A printout made of lines: each line a text per column (the first column
// left-aligned, the others right-aligned), bold or not, over a fixed set of
// column widths; the first text runs on over the empty columns after it (a
// line of one text takes the whole width), a text wider than its columns
// goes on in more lines of its row. For the receipts
// and worksheet listings whose layout is a sequence of sections with their
// heads, rows and totals.

#include <string>
#include <vector>

#include "platform/report/PageSetup.h"
#include "platform/report/PreparedReport.h"

namespace cashier {

class TLinhasRelatorio {
public:
  // Widths in mm; the page's orientation.
  explicit TLinhasRelatorio(std::vector<double> larguras,
                            report::TOrientation orientacao = report::TOrientation::Portrait);

  void Linha(std::vector<std::string> textos, bool negrito = false);
  void Titulo(const std::string& texto) { Linha({texto}, true); }
  void Branco() { Linha({""}); }
  std::size_t Quantidade() const { return linhas_.size(); }

  // Appends the pages to `destino`; `rodape` lines at the foot of each page.
  void Preparar(report::TPreparedReport& destino, const std::vector<std::string>& rodape = {}) const;
  report::TPreparedReport Preparar(const std::vector<std::string>& rodape = {}) const;

private:
  int Estilo(std::size_t linha) const;

  std::vector<double> larguras_;
  report::TOrientation orientacao_;
  std::vector<std::vector<std::string>> linhas_;
  std::vector<bool> negrito_;
};

}  // namespace cashier
