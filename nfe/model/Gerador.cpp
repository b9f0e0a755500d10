#include "nfe/model/Gerador.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

#include "nfe/model/CodePage.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

constexpr std::string_view kNenhumValor = "Nenhum valor informado";
constexpr std::string_view kMenorQueMinimo = "Tamanho menor que o mínimo permitido";
constexpr std::string_view kMaiorQueMaximo = "Tamanho maior que o máximo permitido";
constexpr std::string_view kConteudoInvalido = "Conteúdo inválido";

// True when one item of a "|a|b|" list is a prefix of the tag text.
bool NaLista(std::string_view tag, std::string_view lista) {
  std::size_t inicio = 0;
  while (inicio < lista.size()) {
    std::size_t fim = lista.find('|', inicio);
    if (fim == std::string_view::npos) fim = lista.size();
    const std::string_view item = lista.substr(inicio, fim - inicio);
    if (!item.empty() && tag.substr(0, item.size()) == item) return true;
    inicio = fim + 1;
  }
  return false;
}

std::string ComoTexto(const rtl::Variant& v) {
  if (const auto* s = v.Get<std::string>()) return *s;
  try {
    return v.AsString();
  } catch (const std::exception&) {
    return {};
  }
}

void PreencherZeros(std::string& texto, int min) {
  if (min > 0 && static_cast<int>(texto.size()) < min)
    texto.insert(0, static_cast<std::size_t>(min) - texto.size(), '0');
}

// Integer value of a field; false when the value is not an integer in range.
// An empty text or a null counts as 0.
bool ComoInteiro(const rtl::Variant& v, bool sessentaEQuatro, std::int64_t& n) {
  const std::int64_t minimo = sessentaEQuatro ? std::numeric_limits<std::int64_t>::min()
                                              : std::numeric_limits<std::int32_t>::min();
  const std::int64_t maximo = sessentaEQuatro ? std::numeric_limits<std::int64_t>::max()
                                              : std::numeric_limits<std::int32_t>::max();
  n = 0;
  if (v.IsNull()) return true;
  if (const auto* i = v.Get<std::int64_t>()) {
    n = *i;
  } else if (const auto* d = v.Get<double>()) {
    if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 9.2e18) return false;
    n = static_cast<std::int64_t>(*d);
  } else if (const auto* c = v.Get<rtl::Currency>()) {
    if (c->Scaled() % rtl::Currency::Scale != 0) return false;
    n = c->Scaled() / rtl::Currency::Scale;
  } else if (const auto* s = v.Get<std::string>()) {
    const std::string t = rtl::Trim(*s);
    if (t.empty()) return true;
    const char* inicio = t.data();
    if (*inicio == '+') ++inicio;
    const auto [fim, erro] = std::from_chars(inicio, t.data() + t.size(), n);
    if (erro != std::errc() || fim != t.data() + t.size()) return false;
  } else {
    return false;
  }
  return n >= minimo && n <= maximo;
}

// Real value of a field; false when the value is not a number.
bool ComoReal(const rtl::Variant& v, double& x) {
  x = 0;
  if (v.IsNull()) return true;
  if (const auto* d = v.Get<double>()) {
    x = *d;
    return std::isfinite(x);
  }
  if (const auto* i = v.Get<std::int64_t>()) {
    x = static_cast<double>(*i);
    return true;
  }
  if (const auto* c = v.Get<rtl::Currency>()) {
    x = c->ToDouble();
    return true;
  }
  if (const auto* dt = v.Get<rtl::TDateTime>()) {
    x = dt->Value();
    return true;
  }
  if (const auto* s = v.Get<std::string>()) {
    const std::string t = rtl::Trim(*s);
    if (t.empty()) return true;
    return rtl::TryStrToFloat(t, x) && std::isfinite(x);
  }
  return false;
}

std::string SemSinalNoZero(std::string texto) {
  if (!texto.empty() && texto[0] == '-' && texto.find_first_not_of("-0.,") == std::string::npos)
    texto.erase(0, 1);
  return texto;
}

// Fixed decimals without groups; halves away from zero. Currency values are
// formatted from their scaled integer so that no binary rounding creeps in.
std::string FormatarDecimal(const rtl::Variant& v, double x, int casas, char separador) {
  std::string texto;
  if (const auto* c = v.Get<rtl::Currency>()) {
    std::int64_t escalado = c->Scaled();
    const bool negativo = escalado < 0;
    std::uint64_t absoluto = negativo ? 0 - static_cast<std::uint64_t>(escalado)
                                      : static_cast<std::uint64_t>(escalado);
    int casasEscala = 4;
    if (casas < 4) {
      std::uint64_t divisor = 1;
      for (int i = casas; i < 4; ++i) divisor *= 10;
      absoluto = (absoluto + divisor / 2) / divisor;  // one rounding step, half away from zero
      casasEscala = casas;
    }
    std::string digitos = std::to_string(absoluto);
    PreencherZeros(digitos, casasEscala + 1);
    const std::size_t corte = digitos.size() - static_cast<std::size_t>(casasEscala);
    texto = (negativo ? "-" : "") + digitos.substr(0, corte);
    if (casas > 0) {
      texto += separador;
      texto += digitos.substr(corte);
      texto.append(static_cast<std::size_t>(casas - casasEscala), '0');
    }
  } else {
    // Written from the decimal form: the double's binary expansion would show
    // noise past the 15th digit (1234567.8899999999 for 1234567.89).
    texto = rtl::FormatFixed(x, casas, separador);
  }
  return SemSinalNoZero(std::move(texto));
}

bool ComoDataHora(const rtl::Variant& v, rtl::TDateTime& dt) {
  dt = rtl::TDateTime();
  if (v.IsNull()) return true;
  if (const auto* d = v.Get<rtl::TDateTime>()) {
    dt = *d;
    return true;
  }
  if (const auto* x = v.Get<double>()) {
    dt = rtl::TDateTime(*x);
    return std::isfinite(*x);
  }
  if (const auto* i = v.Get<std::int64_t>()) {
    dt = rtl::TDateTime(static_cast<double>(*i));
    return true;
  }
  if (const auto* s = v.Get<std::string>()) {
    const std::string t = rtl::Trim(*s);
    if (t.empty()) return true;
    return rtl::TryStrToDateTime(t, dt) || rtl::TDateTime::TryParseIso(t, dt);
  }
  return false;
}

std::string DoisDigitos(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

std::string QuatroDigitos(int n) {
  std::string s = std::to_string(n);
  PreencherZeros(s, 4);
  return s;
}

bool DataZero(rtl::TDateTime dt) { return std::trunc(dt.Value()) == 0; }

struct ValorFormatado {
  std::string texto;
  bool vazio = false;
  bool invalido = false;  // the value could not be taken as the field's type
};

ValorFormatado FormatarData(TdfTipoCampo tipo, const rtl::Variant& valor) {
  ValorFormatado r;
  rtl::TDateTime dt;
  r.invalido = !ComoDataHora(valor, dt);
  const rtl::DateParts d = dt.DecodeDate();
  const rtl::TimeParts h = dt.DecodeTime();
  const std::string ano = QuatroDigitos(d.year), mes = DoisDigitos(d.month), dia = DoisDigitos(d.day);
  const std::string hora = DoisDigitos(h.hour), min = DoisDigitos(h.minute), seg = DoisDigitos(h.second);
  switch (tipo) {
    case TdfTipoCampo::tcDat: r.texto = ano + "-" + mes + "-" + dia; break;
    case TdfTipoCampo::tcDatCFe: r.texto = ano + mes + dia; break;
    case TdfTipoCampo::tcDatVcto:
    case TdfTipoCampo::tcDatBol: r.texto = dia + "/" + mes + "/" + ano; break;
    case TdfTipoCampo::tcDatHor: r.texto = ano + "-" + mes + "-" + dia + "T" + hora + ":" + min + ":" + seg; break;
    case TdfTipoCampo::tcDatHorCFe: r.texto = ano + mes + dia + hora + min + seg; break;
    case TdfTipoCampo::tcHor: r.texto = hora + ":" + min + ":" + seg; break;
    default: r.texto = hora + min + seg; break;  // tcHorCFe
  }
  const bool soHora = tipo == TdfTipoCampo::tcHor || tipo == TdfTipoCampo::tcHorCFe;
  r.vazio = soHora ? (h.hour == 0 && h.minute == 0 && h.second == 0) : DataZero(dt);
  return r;
}

int CasasDecimais(TdfTipoCampo tipo) {
  switch (tipo) {
    case TdfTipoCampo::tcDe1: return 1;
    case TdfTipoCampo::tcDe2: return 2;
    case TdfTipoCampo::tcDe3: return 3;
    case TdfTipoCampo::tcDe4: return 4;
    case TdfTipoCampo::tcDe5: return 5;
    case TdfTipoCampo::tcDe6: return 6;
    case TdfTipoCampo::tcDe7: return 7;
    case TdfTipoCampo::tcDe8: return 8;
    case TdfTipoCampo::tcDe10: return 10;
    default: return -1;
  }
}

std::size_t Comprimento(std::string_view texto) { return rtl::Utf8Length(texto); }

// Latin-1 letters C0..FF with their accent-free replacements.
constexpr std::string_view kSemAcento = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
static_assert(kSemAcento.size() == 64);

// C0 controls other than tab, line feed and carriage return: XML 1.0 has no
// way to carry them, not even as character references. Nothing above them can
// come back from the code page.
bool ProibidoEmXml(char32_t c) { return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D; }

}  // namespace

std::string TGerador::PrepararTextoXML(std::string_view entrada) const {
  // 1 and 2: accents out (or the text confined to the code page), characters
  // that XML forbids dropped, then escaped.
  std::string texto;
  texto.reserve(entrada.size() + 16);
  for (std::size_t pos = 0; pos < entrada.size();) {
    const char32_t cp = LerCodePoint(entrada, pos);
    const unsigned char byte = CodePointParaCp1252(cp);
    char32_t saida = Cp1252ParaCodePoint(byte);
    if (Opcoes.RetirarAcentos) {
      unsigned char c = byte >= 0xC0 ? static_cast<unsigned char>(kSemAcento[byte - 0xC0]) : byte;
      if ((c < 0x20 || c > 0x7E) && c != 8 && c != 10 && c != 13) c = ' ';
      saida = c;
    }
    if (ProibidoEmXml(saida)) continue;
    switch (saida) {
      case '&': texto += "&amp;"; break;
      case '<': texto += "&lt;"; break;
      case '>': texto += "&gt;"; break;
      case '"': texto += "&quot;"; break;
      case '\'': texto += "&#39;"; break;
      default: AcrescentarUtf8(texto, saida);
    }
  }
  // 3: runs of spaces.
  if (Opcoes.RetirarEspacos && texto.find("  ") != std::string::npos) {
    std::string unico;
    unico.reserve(texto.size());
    for (char c : texto)
      if (!(c == ' ' && !unico.empty() && unico.back() == ' ')) unico += c;
    texto.swap(unico);
  }
  // 4: line breaks.
  if (texto.find_first_of("\r\n") != std::string::npos && !rtl::Trim(texto).empty()) {
    texto = rtl::ReplaceAll(std::move(texto), "\r\n", "\n");
    texto = rtl::ReplaceAll(std::move(texto), "\r", "\n");
    if (Opcoes.QuebraLinha != "\n") texto = rtl::ReplaceAll(std::move(texto), "\n", Opcoes.QuebraLinha);
  }
  return rtl::Trim(texto);
}

void TGerador::Identacao() {
  if (Opcoes.IdentarXML && Opcoes.NivelIdentacao > 0)
    ArquivoFormatoXML.append(static_cast<std::size_t>(Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), ' ');
}

void TGerador::FimDeLinha() {
  if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";
}

void TGerador::wGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  const bool fecha = !TAG.empty() && TAG.front() == '/';
  const std::string_view nome = fecha ? TAG.substr(1) : TAG;
  const std::string tag = (fecha ? "/" : "") + Prefixo + std::string(nome);
  IDNivel = rtl::UpperCase(ID);

  if (!NaLista(tag, IgnorarTagNivel)) {
    if (!fecha) {
      TagNivel += "<" + tag + ">";
    } else if (nome.substr(0, 3) == "det") {
      // An item group is opened with its attributes; cut back to it.
      const auto pos = TagNivel.find("<det");
      if (pos != std::string::npos) TagNivel.erase(pos);
    } else {
      // A group opened with attributes is found by its name and a blank, so
      // that closing it leaves nothing behind to grow run after run.
      const std::string aberto = "<" + tag.substr(1);
      std::size_t pos = TagNivel.find(aberto + ">");
      std::size_t fim = pos == std::string::npos ? pos : pos + aberto.size() + 1;
      if (pos == std::string::npos) {
        pos = TagNivel.find(aberto + " ");
        fim = pos == std::string::npos ? pos : TagNivel.find('>', pos);
        if (fim != std::string::npos) ++fim;
      }
      if (pos != std::string::npos && fim != std::string::npos) TagNivel.erase(pos, fim - pos);
    }
  }

  const bool foraDoNivel = NaLista(tag, IgnorarTagIdentacao);
  if (Identar && fecha) --Opcoes.NivelIdentacao;
  if (foraDoNivel) --Opcoes.NivelIdentacao;
  Identacao();
  ArquivoFormatoXML += "<" + tag + ">";
  FimDeLinha();
  if (foraDoNivel) ++Opcoes.NivelIdentacao;
  if (Identar && !fecha) ++Opcoes.NivelIdentacao;
}

void TGerador::wCampo(TdfTipoCampo Tipo, std::string_view IDArg, std::string_view TAGArg, int min,
                      int max, int ocorrencias, const rtl::Variant& valor, std::string_view Descricao,
                      bool ParseTextoXML, std::string_view Atributo) {
  if (ocorrencias < 0) return;
  const std::string ID = rtl::Trim(IDArg);
  const std::string atributo = rtl::Trim(Atributo);
  const std::string TAG = Prefixo + rtl::Trim(TAGArg);

  ValorFormatado v;
  const int casas = CasasDecimais(Tipo);
  switch (Tipo) {
    case TdfTipoCampo::tcStr:
    case TdfTipoCampo::tcEsp:
      v.texto = rtl::Trim(ComoTexto(valor));
      v.vazio = v.texto.empty();
      if (Tipo == TdfTipoCampo::tcEsp && !rtl::IsAllDigits(v.texto))
        wAlerta(ID, TAG, Descricao, kConteudoInvalido);
      break;
    case TdfTipoCampo::tcStrOrig:
      v.texto = ComoTexto(valor);
      v.vazio = v.texto.empty();
      break;
    case TdfTipoCampo::tcNumStr:
      v.texto = rtl::Trim(ComoTexto(valor));
      v.vazio = v.texto.empty();
      PreencherZeros(v.texto, min);
      break;
    case TdfTipoCampo::tcInt:
    case TdfTipoCampo::tcInt64: {
      std::int64_t n = 0;
      v.invalido = !ComoInteiro(valor, Tipo == TdfTipoCampo::tcInt64, n);
      if (v.invalido) n = 0;
      v.texto = std::to_string(n);
      v.vazio = n == 0 && ocorrencias == 0;
      PreencherZeros(v.texto, min);
      break;
    }
    case TdfTipoCampo::tcBoolStr: {
      bool b = false;
      try {
        b = valor.AsBoolean();
      } catch (const std::exception&) {
        v.invalido = true;
      }
      v.texto = b ? "true" : "false";
      break;
    }
    default:
      if (casas >= 0) {
        double x = 0;
        v.invalido = !ComoReal(valor, x);
        if (v.invalido) {
          v.texto = std::string("0") + Opcoes.DecimalChar + "00";
        } else if (Opcoes.SuprimirDecimais && std::trunc(x) == x && std::fabs(x) < 9e18) {
          v.texto = std::to_string(static_cast<std::int64_t>(x));
        } else {
          v.texto = FormatarDecimal(valor, x, casas, Opcoes.DecimalChar);
        }
        v.vazio = x == 0 && ocorrencias == 0;
        if (!Opcoes.SuprimirDecimais) {
          ++min;
          ++max;
        }
        PreencherZeros(v.texto, min);
      } else {
        v = FormatarData(Tipo, valor);
      }
      break;
  }
  if (v.invalido) wAlerta(ID, TAG, Descricao, std::string(kConteudoInvalido) + " [" + ComoTexto(valor) + "]");

  const auto tamanho = Comprimento(v.texto);
  std::string alerta;
  if (ocorrencias == 1 && v.vazio && min > 0)
    alerta = kNenhumValor;
  else if (static_cast<int>(tamanho) < min && !v.vazio)
    alerta = kMenorQueMinimo;
  if (static_cast<int>(tamanho) > max) alerta = kMaiorQueMaximo;
  if (!alerta.empty() && alerta != kNenhumValor && !v.vazio) alerta += " [" + ComoTexto(valor) + "]";
  wAlerta(ID, TAG, Descricao, alerta);

  if (Opcoes.SomenteValidar) return;
  const std::string abertura = atributo.empty() ? TAG : TAG + " " + atributo;
  if (ocorrencias == 1 && v.vazio) {
    Identacao();
    ArquivoFormatoXML += Opcoes.TagVaziaNoFormatoResumido ? "<" + abertura + "/>"
                                                          : "<" + abertura + "></" + TAG + ">";
    FimDeLinha();
  } else if (ocorrencias == 1 || !v.vazio) {
    Identacao();
    ArquivoFormatoXML += '<';
    ArquivoFormatoXML += abertura;
    ArquivoFormatoXML += '>';
    ArquivoFormatoXML += ParseTextoXML ? PrepararTextoXML(v.texto) : v.texto;
    ArquivoFormatoXML += "</";
    ArquivoFormatoXML += TAG;
    ArquivoFormatoXML += '>';
    FimDeLinha();
  }
}

void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
  std::string numero = rtl::OnlyDigits(rtl::Trim(CNPJCPF));
  std::size_t n = numero.size();
  const int ocorrencias = obrigatorio ? 1 : 0;
  if (n == 0 || n > 11) {
    if (PreencheZeros && n != 14 && (obrigatorio || n > 0)) {
      numero = numero.size() < 14 ? std::string(14 - numero.size(), '0') + numero : numero.substr(0, 14);
      n = 14;
    }
    wCampo(TdfTipoCampo::tcStr, ID1, "CNPJ", 0, 14, ocorrencias, numero, "");
    if (n > 0 && !CNPJValido(numero)) wAlerta(ID1, "CNPJ", "CNPJ", kConteudoInvalido);
  } else {
    if (PreencheZeros && n != 11) {
      numero = std::string(11 - n, '0') + numero;
      n = 11;
    }
    wCampo(TdfTipoCampo::tcStr, ID2, "CPF", 0, 11, ocorrencias, numero, "");
    if (!CPFValido(numero)) wAlerta(ID2, "CPF", "CPF", kConteudoInvalido);
  }
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", kConteudoInvalido);
}

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio) {
  if (cPais == 1058) {
    const std::string numero = rtl::OnlyDigits(rtl::Trim(CNPJ));
    wCampo(TdfTipoCampo::tcEsp, ID, "CNPJ", 14, 14, obrigatorio ? 1 : 0, numero, "CNPJ(MF)");
    if (!CNPJValido(numero)) wAlerta(ID, "CNPJ", "CNPJ(MF)", kConteudoInvalido);
  } else {
    wCampo(TdfTipoCampo::tcStr, ID, "CNPJ", 0, 0, 1, "", "CNPJ(MF)");
  }
}

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                       std::string_view Alerta) {
  if (rtl::Trim(Alerta).empty()) return;
  std::string linha = Opcoes.FormatoAlerta;
  linha = rtl::ReplaceAll(std::move(linha), "%TAGNIVEL%", TagNivel);
  linha = rtl::ReplaceAll(std::move(linha), "%TAG%", TAG);
  linha = rtl::ReplaceAll(std::move(linha), "%ID%", ID);
  linha = rtl::ReplaceAll(std::move(linha), "%MSG%", Alerta);
  linha = rtl::ReplaceAll(std::move(linha), "%DESCRICAO%", rtl::Trim(Descricao));
  ListaDeAlertas.push_back(std::move(linha));
}

namespace {

// The declaration at the start of the text says UTF-8.
bool DeclaraUtf8(std::string_view texto) {
  const auto inicio = texto.find_first_not_of(" \t\r\n");
  if (inicio == std::string_view::npos || texto.substr(inicio, 5) != "<?xml") return false;
  const auto fim = texto.find("?>", inicio);
  const std::string declaracao = rtl::LowerCase(texto.substr(inicio, fim - inicio));
  return declaracao.find("encoding=\"utf-8\"") != std::string::npos ||
         declaracao.find("encoding='utf-8'") != std::string::npos;
}

}  // namespace

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TdfFormatoGravacao) const {
  std::ofstream arquivo(CaminhoArquivo, std::ios::binary | std::ios::trunc);
  if (!arquivo) throw EFiscDFeException("Não foi possível gravar o arquivo " + CaminhoArquivo);
  if (DeclaraUtf8(ArquivoFormatoXML))
    arquivo << ArquivoFormatoXML;
  else
    arquivo << Utf8ParaCp1252(ArquivoFormatoXML);
  arquivo << '\n';
  arquivo.flush();
  if (!arquivo) throw EFiscDFeException("Não foi possível gravar o arquivo " + CaminhoArquivo);
  return true;
}

}  // namespace nfe
