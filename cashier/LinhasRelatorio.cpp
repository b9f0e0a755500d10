#include "cashier/LinhasRelatorio.h"

#include <memory>

#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"

namespace cashier {

namespace {
constexpr double kAltura = 4.6;
}  // namespace

// A line's band: bold or not, and how many columns its first text takes.
// The first text runs on over the empty columns after it, so that an
// address, a registration, a long name or a caption ("SALDO PARA O MÊS
// SEGUINTE", "Total por Dia" before its figures) is not cut at the first
// column.
int TLinhasRelatorio::Estilo(std::size_t linha) const {
  const std::vector<std::string>& textos = linhas_[linha];
  std::size_t alcance = 1;
  while (alcance < textos.size() && textos[alcance].empty()) ++alcance;
  return static_cast<int>(alcance) * 2 + (negrito_[linha] ? 1 : 0);
}

TLinhasRelatorio::TLinhasRelatorio(std::vector<double> larguras, report::TOrientation orientacao)
    : larguras_(std::move(larguras)), orientacao_(orientacao) {}

void TLinhasRelatorio::Linha(std::vector<std::string> textos, bool negrito) {
  textos.resize(larguras_.size());
  linhas_.push_back(std::move(textos));
  negrito_.push_back(negrito);
}

void TLinhasRelatorio::Preparar(report::TPreparedReport& destino, const std::vector<std::string>& rodape) const {
  std::vector<std::string> campos;
  for (std::size_t i = 0; i < larguras_.size(); ++i) campos.push_back("C" + std::to_string(i));
  campos.push_back("ESTILO");
  auto fonte = std::make_unique<report::TMemoryDataSource>(campos);
  for (std::size_t l = 0; l < linhas_.size(); ++l) {
    std::vector<rtl::Variant> valores;
    for (const std::string& t : linhas_[l]) valores.emplace_back(t);
    valores.emplace_back(Estilo(l));
    fonte->AddRow(valores);
  }
  report::TReport rel;
  rel.Page = report::TPageSetup::A4(orientacao_);
  rel.Page.Margins = {10, 10, 10, 10};
  rel.AddDataSet("LINHAS", std::move(fonte));
  report::TSection& secao = rel.AddSection("LINHAS");
  for (std::size_t alcance = 1; alcance <= larguras_.size(); ++alcance) {
    for (bool negrito : {false, true}) {
      report::TBand& b = secao.Detail.AddChild();
      b.Height = kAltura;
      b.PrintWhen = "ESTILO = " + std::to_string(alcance * 2 + (negrito ? 1 : 0));
      const auto campo = [&](std::size_t i, double x, double largura) {
        report::TFieldElement& f = b.AddField({x, 0, largura, kAltura}, "C" + std::to_string(i));
        f.Font.Size = 8;
        f.Font.Bold = negrito;
        if (i > 0) f.HAlign = report::THAlign::Right;
        // A text still wider than its columns ("ESTOQUE ABERTURA" over a
        // column of figures) goes on in more lines of the row.
        f.WordWrap = f.AutoStretch = true;
      };
      double x = 0;
      for (std::size_t i = 0; i < alcance; ++i) x += larguras_[i];
      campo(0, 0, x);
      for (std::size_t i = alcance; i < larguras_.size(); x += larguras_[i], ++i) campo(i, x, larguras_[i]);
    }
  }
  if (!rodape.empty()) {
    double largura = 0;
    for (double l : larguras_) largura += l;
    rel.PageFooter.Height = 5.0 * static_cast<double>(rodape.size());
    double y = 0;
    for (const std::string& texto : rodape) {
      report::TTextElement& r = rel.PageFooter.AddText({0, y, largura, 5}, texto);
      r.Font.Size = 8;
      y += 5;
    }
  }
  rel.PrepareInto(destino);
}

report::TPreparedReport TLinhasRelatorio::Preparar(const std::vector<std::string>& rodape) const {
  report::TPreparedReport destino;
  Preparar(destino, rodape);
  return destino;
}

}  // namespace cashier
