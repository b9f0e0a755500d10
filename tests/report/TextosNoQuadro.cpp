#include "tests/report/TextosNoQuadro.h"

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "platform/report/PageRenderer.h"
#include "platform/report/detail/TextMeasurer.h"

namespace report_test {

namespace {

constexpr double kMmPorPolegada = 25.4;
constexpr double kFolgaMm = 3;  // white around the frame and the line
constexpr double kSemLimite = 1e9;  // a width no line reaches: lines measured as they stand
constexpr int kTinta = 160;     // a dot darker than this is ink, not the edge of a smoothed glyph

// The columns of the image that hold ink, [primeira, ultima]; nothing: ultima < primeira.
std::pair<int, int> ColunasComTinta(const QImage& imagem) {
  int primeira = imagem.width(), ultima = -1;
  for (int y = 0; y < imagem.height(); ++y) {
    const auto* linha = reinterpret_cast<const QRgb*>(imagem.constScanLine(y));
    for (int x = 0; x < imagem.width(); ++x) {
      if (qGray(linha[x]) >= kTinta) continue;
      primeira = std::min(primeira, x);
      ultima = std::max(ultima, x);
    }
  }
  return {primeira, ultima};
}

std::string Mm(double mm) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.1f", mm);
  std::string s = texto;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// The one line of the text on a sheet of its own, with white around its
// frame as wide as the line may pass it: the frame at the margins' corner,
// nothing clipped, black on white.
report::TPreparedPage FolhaDaLinha(const report::TPreparedText& texto, const report::TPreparedLine& linha,
                                   double folga) {
  report::TPreparedText so = texto;
  so.Bounds.Left = 0;
  so.Bounds.Top = 0;
  so.Clip = false;
  so.Color = report::clBlack;
  so.Lines = {linha};
  report::TPreparedPage folha;
  folha.Width = texto.Bounds.Width + 2 * folga;
  folha.Height = std::max(texto.Bounds.Height, linha.Baseline + texto.Descent) + 2 * kFolgaMm;
  folha.Margins.Left = folga;
  folha.Margins.Top = kFolgaMm;
  folha.Items.emplace_back(std::move(so));
  return folha;
}

}  // namespace

std::vector<std::string> TextosForaDoQuadro(const report::TPreparedReport& relatorio) {
  report::TPageRenderer desenho;
  report::detail::TTextMeasurer medida;
  std::vector<std::string> fora;
  // Reports print the same captions and values on many rows: each is drawn once.
  std::set<std::tuple<std::string, std::string, double, bool, bool, double, double>> vistas;
  for (std::size_t pagina = 0; pagina < relatorio.Pages.size(); ++pagina) {
    for (const report::TPreparedItem& item : relatorio.Pages[pagina].Items) {
      const auto* texto = std::get_if<report::TPreparedText>(&item);
      if (!texto) continue;
      for (const report::TPreparedLine& linha : texto->Lines) {
        const report::TFont& f = texto->Font;
        if (!vistas.emplace(linha.Text, f.Family, f.Size, f.Bold, f.Italic, texto->Bounds.Width, linha.X).second)
          continue;
        const double largura = medida.Break(linha.Text, f, kSemLimite, false).front().Width;
        const double folga = kFolgaMm + std::abs(linha.X) + largura;
        const report::TPreparedPage folha = FolhaDaLinha(*texto, linha, folga);
        for (double dpi : kResolucoesDeDesenho) {
          const double pxPorMm = dpi / kMmPorPolegada;
          const auto [primeira, ultima] = ColunasComTinta(desenho.Render(folha, dpi));
          if (ultima < primeira) continue;
          // A dot of slack on each side: the frame's edges fall between dots.
          const double esquerda = folga * pxPorMm - 1, direita = (folga + texto->Bounds.Width) * pxPorMm + 1;
          std::string onde;
          if (primeira < esquerda) onde = Mm((esquerda - primeira) / pxPorMm) + " mm past the left edge";
          if (ultima + 1 > direita) onde = Mm((ultima + 1 - direita) / pxPorMm) + " mm past the right edge";
          if (onde.empty()) continue;
          fora.push_back("page " + std::to_string(pagina + 1) + ", " + std::to_string(static_cast<int>(dpi)) +
                         " dpi: \"" + linha.Text + "\" " + onde);
          break;
        }
      }
    }
  }
  return fora;
}

}  // namespace report_test
