/*
 * Reads receipt text once from left to right and turns it into printer bytes through a
 * TEscPosBuilder. Run collects plain text until a line feed or a known tag, flushes it, and lets
 * Apply carry out the tag. Font and QR settings changed by tags last for the rest of the job or
 * until another tag resets them. On the plain text model the tags send no formatting commands,
 * though line feeds, rules and QR text still come out.
 */
#include "platform/devices/PosTagTranslator.h"

#include "platform/devices/MonoImage.h"
#include "platform/devices/PosPrinterException.h"

#include <array>
#include <cctype>
#include <charconv>

namespace devices {
namespace {

enum class TTag {
  Zera, Centro, Esquerda, Direita, NegritoOn, NegritoOff, CondensadaOn, CondensadaOff,
  ExpandidaOn, ExpandidaOff, FonteNormal, LineFeed, Logo, LinhaSimples, Corte, PularLinhas,
  ModoPaginaOn, ModoPaginaOff,
  // Tags with content up to their closing form:
  Bmp, QrTipo, QrError, QrLargura, QrCode, RegiaoModoPagina,
};

struct TTagInfo {
  std::string_view texto;
  TTag tag;
  std::string_view fechamento;  // non-empty for tags that enclose content
};

// Texts must be in lower case, because only the input is lowered when comparing. The array size
// must equal the number of rows: a spare element would have an empty text, which matches
// everywhere. The closing ">" in each entry keeps "<qrcode>" from matching "<qrcode_tipo>".
constexpr std::array<TTagInfo, 26> kTags{{
    {"</zera>", TTag::Zera, ""},
    {"</ce>", TTag::Centro, ""},
    {"</ae>", TTag::Esquerda, ""},
    {"</ad>", TTag::Direita, ""},
    {"<n>", TTag::NegritoOn, ""},
    {"</n>", TTag::NegritoOff, ""},
    {"<b>", TTag::NegritoOn, ""},
    {"</b>", TTag::NegritoOff, ""},
    {"<c>", TTag::CondensadaOn, ""},
    {"</c>", TTag::CondensadaOff, ""},
    {"<e>", TTag::ExpandidaOn, ""},
    {"</e>", TTag::ExpandidaOff, ""},
    {"</fn>", TTag::FonteNormal, ""},
    {"</lf>", TTag::LineFeed, ""},
    {"</logo>", TTag::Logo, ""},
    {"</linha_simples>", TTag::LinhaSimples, ""},
    {"</corte>", TTag::Corte, ""},
    {"</pular_linhas>", TTag::PularLinhas, ""},
    {"<mp>", TTag::ModoPaginaOn, ""},
    {"</mp>", TTag::ModoPaginaOff, ""},
    {"<bmp>", TTag::Bmp, "</bmp>"},
    {"<qrcode_tipo>", TTag::QrTipo, "</qrcode_tipo>"},
    {"<qrcode_error>", TTag::QrError, "</qrcode_error>"},
    {"<qrcode_largura>", TTag::QrLargura, "</qrcode_largura>"},
    {"<qrcode>", TTag::QrCode, "</qrcode>"},
    {"<mp_regiao>", TTag::RegiaoModoPagina, "</mp_regiao>"},
}};

// pos must not exceed the text's size, or the unsigned subtraction wraps. prefixo is expected in
// lower case.
bool StartsWithNoCase(std::string_view texto, std::size_t pos, std::string_view prefixo) {
  if (texto.size() - pos < prefixo.size()) return false;
  for (std::size_t i = 0; i < prefixo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(texto[pos + i])) != prefixo[i]) return false;
  return true;
}

std::size_t FindNoCase(std::string_view texto, std::size_t from, std::string_view alvo) {
  for (std::size_t pos = from; pos + alvo.size() <= texto.size(); ++pos)
    if (StartsWithNoCase(texto, pos, alvo)) return pos;
  return std::string_view::npos;
}

// The whole text must be a number apart from surrounding spaces: " 4 " gives 4, while "4x", an
// empty text or an overflowing value gives the fallback.
int ParseInt(std::string_view s, int fallback) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : fallback;
}

}  // namespace

// The state of one job: the builder, the current font and the QR settings the
// tags changed.
class TPosTagTranslator::TJob {
public:
  // The QR settings are copied, so tags change them for this job only and leave the caller's
  // configuration alone.
  TJob(const TPosPrinterSettings& s, bool codificar)
      : s_(s), codificar_(codificar), texto_(s.EhModeloTexto()), qr_(s.ConfigQRCode), out_(s.PaginaDeCodigo) {}

  std::string Run(std::string_view texto) {
    // The page is selected before the first character, so that the printer reads the encoded text
    // in the page it was encoded for.
    if (codificar_ && !texto_) out_.SelecionarPaginaCodigo();
    std::size_t pos = 0;
    // Text waits here until a line feed, a tag or the end, so it goes out in one piece under the
    // font in force when it was read.
    std::string pendente;
    while (pos < texto.size()) {
      const char c = texto[pos];
      if (c == '\n') {
        Flush(pendente);
        out_.AvancarLinha();
        ++pos;
        continue;
      }
      if (c == '<') {
        // When no tag is recognised, "<" falls through and prints as an ordinary character.
        if (std::size_t fim = TryTag(texto, pos, pendente); fim != std::string_view::npos) {
          pos = fim;
          continue;
        }
      }
      pendente += c;
      ++pos;
    }
    Flush(pendente);
    return out_.Extrair();
  }

private:
  // Carries out the tag at `pos`; the position after it, or npos when no known tag starts there.
  std::size_t TryTag(std::string_view texto, std::size_t pos, std::string& pendente) {
    for (const TTagInfo& info : kTags) {
      if (!StartsWithNoCase(texto, pos, info.texto)) continue;
      std::size_t depois = pos + info.texto.size();
      std::string_view conteudo;
      if (!info.fechamento.empty()) {
        // Content is taken as it stands, with no tags carried out inside it. In
        // "<qrcode>abc</qrcode>" it runs from 8 to 11, and reading resumes at 20.
        std::size_t fecha = FindNoCase(texto, depois, info.fechamento);
        // Without its closing form the opening tag is printed as text; nothing has been flushed or
        // applied yet.
        if (fecha == std::string_view::npos) return std::string_view::npos;
        conteudo = texto.substr(depois, fecha - depois);
        depois = fecha + info.fechamento.size();
      }
      // Must come before Apply: otherwise the text ahead of "<n>" would already come out bold.
      Flush(pendente);
      Apply(info.tag, conteudo);
      return depois;
    }
    return std::string_view::npos;
  }

  void Flush(std::string& pendente) {
    if (pendente.empty()) return;
    out_.Texto(pendente, codificar_);
    pendente.clear();
  }

  // The font is remembered on the text model too, because ColunasAtuais takes the width of a rule
  // from it.
  void SetFonte(const TPosFonte& fonte) {
    fonte_ = fonte;
    if (!texto_) out_.Fonte(fonte_);
  }

  void Alinhar(TPosAlinhamento a) {
    if (!texto_) out_.Alinhar(a);
  }

  // With 48 columns, condensed gives 64, expanded 24, and both together 32.
  int ColunasAtuais() const {
    int cols = fonte_.Condensada ? s_.ColunasFonteCondensada() : s_.ColunasFonteNormal();
    return fonte_.Expandida ? cols / 2 : cols;
  }

  void TerminarLinha() {
    if (!out_.InicioDeLinha()) out_.AvancarLinha();
  }

  // An unfinished line is ended first, so the requested feed comes in addition to that line's own
  // end.
  void Avancar(int linhas) {
    TerminarLinha();
    if (texto_) out_.AvancarLinha(linhas);
    else out_.AvancarPapel(linhas);
  }

  bool ModoPagina() const { return !texto_ && s_.SuportaModoPagina(); }

  void Apply(TTag tag, std::string_view conteudo) {
    // Each font tag changes one attribute of this copy, and SetFonte then sends the complete font,
    // so bold survives a switch to condensed.
    TPosFonte f = fonte_;
    switch (tag) {
      case TTag::Zera:
        if (!texto_) {
          out_.Inicializar();
          // Page and spacing are sent after the initialisation, so they are in force for the text
          // that follows.
          if (codificar_) out_.SelecionarPaginaCodigo();
          out_.EspacoEntreLinhas(s_.EspacoEntreLinhas);
        }
        fonte_ = {};
        // Values set by the QR tags hold for all later symbols until this reset, not just for the
        // next one.
        qr_ = s_.ConfigQRCode;
        break;
      case TTag::Centro: Alinhar(TPosAlinhamento::Centro); break;
      case TTag::Esquerda: Alinhar(TPosAlinhamento::Esquerda); break;
      case TTag::Direita: Alinhar(TPosAlinhamento::Direita); break;
      case TTag::NegritoOn: f.Negrito = true; SetFonte(f); break;
      case TTag::NegritoOff: f.Negrito = false; SetFonte(f); break;
      case TTag::CondensadaOn: f.Condensada = true; SetFonte(f); break;
      case TTag::CondensadaOff: f.Condensada = false; SetFonte(f); break;
      case TTag::ExpandidaOn: f.Expandida = true; SetFonte(f); break;
      case TTag::ExpandidaOff: f.Expandida = false; SetFonte(f); break;
      case TTag::FonteNormal: SetFonte({}); break;
      case TTag::LineFeed: out_.AvancarLinha(); break;
      case TTag::Logo:
        if (!texto_) out_.LogoArmazenado(s_.ConfigLogo);
        break;
      // The rule fills a line in the current font but does not end it; a line feed has to follow
      // in the receipt.
      case TTag::LinhaSimples: out_.Texto(std::string(static_cast<std::size_t>(ColunasAtuais()), '-'), false); break;
      case TTag::Corte:
        if (s_.CortaPapel && !texto_) {
          // An unfinished line is ended before the cut command goes out.
          TerminarLinha();
          out_.Cortar();
        } else {
          Avancar(s_.LinhasEntreCupons);
        }
        break;
      case TTag::PularLinhas: Avancar(s_.LinhasEntreCupons); break;
      case TTag::ModoPaginaOn:
        // On models without page mode the tag is dropped, and the enclosed text prints in the
        // normal flow.
        if (ModoPagina()) out_.ModoPagina();
        break;
      case TTag::ModoPaginaOff:
        if (ModoPagina()) out_.ImprimirPagina();
        break;
      case TTag::Bmp:
        // Unrecognised content throws here and ends the whole translation. The text model skips
        // the picture without examining it.
        if (!texto_) out_.ImagemRaster(TMonoImage::FromTagContent(conteudo));
        break;
      // For these three tags, content that is not a number keeps the value already in force.
      case TTag::QrTipo: qr_.Tipo = ParseInt(conteudo, qr_.Tipo); break;
      case TTag::QrError: qr_.ErrorLevel = ParseInt(conteudo, qr_.ErrorLevel); break;
      case TTag::QrLargura: qr_.LarguraModulo = ParseInt(conteudo, qr_.LarguraModulo); break;
      case TTag::QrCode:
        // A text printer cannot draw the symbol; its text at least lets the reader type it.
        if (texto_) out_.Texto(conteudo, false);
        else out_.QRCode(qr_, conteudo);
        break;
      case TTag::RegiaoModoPagina: Regiao(conteudo); break;
    }
  }

  void Regiao(std::string_view conteudo) {
    if (!ModoPagina()) return;
    // Missing or unreadable numbers stay 0 and anything after the fifth is ignored: "10,20" gives
    // 10, 20, 0, 0, 0.
    std::array<int, 5> v{0, 0, 0, 0, 0};
    std::size_t i = 0;
    while (i < v.size()) {
      std::size_t virgula = conteudo.find(',');
      v[i++] = ParseInt(conteudo.substr(0, virgula), 0);
      if (virgula == std::string_view::npos) break;
      conteudo.remove_prefix(virgula + 1);
    }
    out_.RegiaoModoPagina(v[0], v[1], v[2], v[3], v[4]);
  }

  // Held by reference, so the settings must outlive the job; Traduzir runs it as a temporary
  // within one expression.
  const TPosPrinterSettings& s_;
  const bool codificar_;
  const bool texto_;
  TPosFonte fonte_;
  TConfigQRCode qr_;
  TEscPosBuilder out_;
};

std::string TPosTagTranslator::Traduzir(std::string_view texto, bool decodificarTags, bool codificarPagina) const {
  if (!decodificarTags) {
    // Without tag decoding the text is the caller's own byte stream.
    std::string bruto;
    // Only a carriage return directly before a line feed is dropped: "a\r\nb" becomes "a\nb",
    // while a lone one stays. On this path no command selecting the code page is added, even when
    // the text is encoded.
    for (std::size_t i = 0; i < texto.size(); ++i)
      if (!(texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')) bruto += texto[i];
    return codificarPagina ? CodificarTexto(bruto, settings_.PaginaDeCodigo) : bruto;
  }
  return TJob(settings_, codificarPagina).Run(texto);
}

}  // namespace devices
