#include "cashier/LinhasRelatorio.h"

#include <memory>

#include "platform/report/MemoryDataSource.h"
#include "platform/report/Report.h"

namespace cashier {

namespace {
constexpr double kAltura = 4.6;
// A line's band: bold, and alone (only its first text: it takes the whole
// width, so that an address, a registration or a long name is not cut at
// the first column), or a caption with its figure (only the first and the
// last texts: the caption takes the width up to the figure's column, so that
// "SALDO PARA O MÊS SEGUINTE" is not cut at the first column either).
constexpr int kNegrito = 1, kSozinho = 2, kRotulo = 4, kEstilos = 8;
}  // namespace

int TLinhasRelatorio::Estilo(std::size_t linha) const {
  const std::vector<std::string>& textos = linhas_[linha];
  bool meioVazio = true;
  for (std::size_t i = 1; i + 1 < textos.size(); ++i) meioVazio = meioVazio && textos[i].empty();
  const bool sozinho = meioVazio && (textos.size() < 2 || textos.back().empty());
  const bool rotulo = !sozinho && meioVazio && textos.size() > 2;
  return (negrito_[linha] ? kNegrito : 0) | (sozinho ? kSozinho : 0) | (rotulo ? kRotulo : 0);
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
  double inteira = 0;
  for (double l : larguras_) inteira += l;
  report::TReport rel;
  rel.Page = report::TPageSetup::A4(orientacao_);
  rel.Page.Margins = {10, 10, 10, 10};
  rel.AddDataSet("LINHAS", std::move(fonte));
  report::TSection& secao = rel.AddSection("LINHAS");
  for (int estilo = 0; estilo < kEstilos; ++estilo) {
    const bool negrito = (estilo & kNegrito) != 0, sozinho = (estilo & kSozinho) != 0,
               rotulo = (estilo & kRotulo) != 0;
    if (sozinho && rotulo) continue;
    report::TBand& b = secao.Detail.AddChild();
    b.Height = kAltura;
    b.PrintWhen = "ESTILO = " + std::to_string(estilo);
    const auto campo = [&](std::size_t i, double x, double largura) {
      report::TFieldElement& f = b.AddField({x, 0, largura, kAltura}, "C" + std::to_string(i));
      f.Font.Size = 8;
      f.Font.Bold = negrito;
      if (i > 0) f.HAlign = report::THAlign::Right;
    };
    if (sozinho) {
      campo(0, 0, inteira);
    } else if (rotulo) {
      campo(0, 0, inteira - larguras_.back());
      campo(larguras_.size() - 1, inteira - larguras_.back(), larguras_.back());
    } else {
      double x = 0;
      for (std::size_t i = 0; i < larguras_.size(); x += larguras_[i], ++i) campo(i, x, larguras_[i]);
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
