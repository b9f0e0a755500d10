#include "taxfiles/common/FiscTXTClass.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace taxfiles {

namespace {

// Decimals a mask asks for: the digit places after its ".", first section only.
int MaskDecimals(std::string_view mask) {
  const auto section = mask.substr(0, mask.find(';'));
  const auto dot = section.find('.');
  if (dot == std::string_view::npos) return 0;
  int count = 0;
  for (char c : section.substr(dot + 1)) {
    if (c == '0' || c == '#') ++count;
  }
  return count;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

[[noreturn]] void RaiseFileError(const std::string& action, const std::string& file) {
  throw EFiscTXTClassErro("Não foi possível " + action + " o arquivo \"" + file + "\": " +
                          std::strerror(errno));
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trimmed(std::string_view s) {
  std::size_t first = 0, last = s.size();
  while (first < last && IsBlank(s[first])) ++first;
  while (last > first && IsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// Bytes that are control characters in the file: C0 and DEL, and the lead
// byte of a C1 character (U+0080 to U+009F, which Latin-1 writes as raw
// control bytes).
bool IsControlAt(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x20 || c == 0x7F) return true;
  return c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

bool HasControl(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (IsControlAt(s, i)) return true;
  return false;
}

// Every control character becomes one blank.
std::string WithoutControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsControlAt(s, i)) {
      if (static_cast<unsigned char>(s[i]) == 0xC2) ++i;
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

TFiscTXTClass::TFiscTXTClass() = default;
TFiscTXTClass::~TFiscTXTClass() = default;

void TFiscTXTClass::WriteBuffer() {
  if (nomeArquivo_.empty()) throw EFiscTXTClassErro("\"NomeArquivo\" não especificado");
  std::string text;
  for (const auto& line : conteudo_) {
    if (IsAscii(line)) {
      text += line;
    } else {
      text += rtl::Utf8ToLatin1(line);
    }
    text += "\r\n";
  }
  std::FILE* file = std::fopen(nomeArquivo_.c_str(), "ab");
  if (!file) RaiseFileError("abrir", nomeArquivo_);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) RaiseFileError("gravar", nomeArquivo_);
  if (linhasBuffer_ > 0) conteudo_.clear();
}

void TFiscTXTClass::LoadFromFile() {
  if (nomeArquivo_.empty()) throw EFiscTXTClassErro("\"Nome do Arquivo\" não especificado");
  std::ifstream in(nomeArquivo_, std::ios::binary);
  if (!in) RaiseFileError("abrir", nomeArquivo_);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (data.starts_with(kBom)) {
    data.erase(0, kBom.size());
  } else {
    data = rtl::Latin1ToUtf8(data);
  }
  conteudo_.clear();
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::size_t stop = end;
    if (stop > start && data[stop - 1] == '\r') --stop;
    conteudo_.emplace_back(data, start, stop - start);
    start = end + 1;
  }
}

void TFiscTXTClass::Reset() {
  conteudo_.clear();
  if (nomeArquivo_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(nomeArquivo_, ec)) return;
  if (!std::filesystem::remove(nomeArquivo_, ec) || ec) {
    throw EFiscTXTClassErro("Não foi possível apagar o arquivo \"" + nomeArquivo_ + "\": " + ec.message());
  }
}

int TFiscTXTClass::Add(std::string AString, bool AddDelimiter) {
  // A line given whole (by a hook) must not split into several either.
  if (HasControl(AString)) AString = WithoutControls(AString);
  if (TrimString) {
    const std::string_view kept = Trimmed(AString);
    if (kept.size() != AString.size()) AString = std::string(kept);
  }
  if (AString.empty()) return -1;
  if (AddDelimiter) AString += Delimitador;
  conteudo_.push_back(std::move(AString));
  const int index = static_cast<int>(conteudo_.size()) - 1;
  if (linhasBuffer_ > 0 && static_cast<int>(conteudo_.size()) >= linhasBuffer_) WriteBuffer();
  return index;
}

// ------------------------------------------------------------------ reports

void TFiscTXTClass::Relata(const TCampo* campo, const std::string& texto) const {
  if (!OnError) return;
  if (!campo) {
    OnError(texto);
    return;
  }
  std::string message = "Registro ";
  message += campo->Registro;
  message += ", campo ";
  message += campo->Nome;
  message += ": ";
  message += texto;
  OnError(message);
}

void TFiscTXTClass::ConfereCampo(std::string_view written, const TCampo* campo) const {
  if (!campo) return;
  if (campo->Obrigatorio && written.empty()) Relata(campo, "campo obrigatório não informado.");
  if (campo->Maximo > 0) {
    const std::size_t length = rtl::Utf8Length(written);
    if (length > static_cast<std::size_t>(campo->Maximo)) {
      Relata(campo, "o texto tem " + std::to_string(length) + " caracteres, mais que os " +
                        std::to_string(campo->Maximo) + " do leiaute.");
    }
  }
}

bool TFiscTXTClass::Finite(double value, const TCampo* campo) const {
  if (std::isfinite(value)) return true;
  Relata(campo, std::string("o valor não é um número (") + (std::isnan(value) ? "NAN" : "INF") +
                    "); o campo foi deixado vazio.");
  return false;
}

// ------------------------------------------------------------------ fills

void TFiscTXTClass::AppendText(std::string& line, std::string_view value, int size, char fill, bool right,
                               const TCampo* campo) const {
  std::string cleaned;
  if (HasControl(value)) {
    cleaned = WithoutControls(value);
    value = cleaned;
  }
  if (!Delimitador.empty() && value.find(Delimitador) != std::string_view::npos) {
    if (ReplaceDelimitador) {
      cleaned = rtl::ReplaceAll(std::string(value), Delimitador, "");
      value = cleaned;
    } else {
      Relata(campo, "o texto \"" + std::string(value) + "\" contém o delimitador \"" + Delimitador +
                        "\", que o arquivo não comporta; o campo foi deixado vazio.");
      ConfereCampo({}, campo);
      return;
    }
  }
  if (TrimString) value = Trimmed(value);
  const std::size_t start = line.size();
  if (size >= 1) {
    const auto width = static_cast<std::size_t>(size);
    const std::size_t length = IsAscii(value) ? value.size() : rtl::Utf8Length(value);
    if (length > width) {
      // Cut, it would read as another value (a city code one digit short is another city).
      Relata(campo, "o valor \"" + std::string(value) + "\" não cabe nas " + std::to_string(width) +
                        " posições do campo e foi mantido inteiro.");
    } else if (length < width && !right) {
      line.append(width - length, fill);
    }
    line.append(value);
    if (length < width && right) line.append(width - length, fill);
  } else {
    line.append(value);
  }
  ConfereCampo(std::string_view(line).substr(start), campo);
}

void TFiscTXTClass::PutText(std::string& line, std::string_view value, int size, bool nulo, char fill,
                            const TCampo* campo) const {
  line += Delimitador;
  if (nulo && value.empty()) {
    ConfereCampo({}, campo);
    return;
  }
  AppendText(line, value, size, fill, false, campo);
}

void TFiscTXTClass::PutRight(std::string& line, std::string_view value, int size, char fill,
                             const TCampo* campo) const {
  line += Delimitador;
  const std::size_t start = line.size();
  AppendText(line, value, size, fill, true, campo);
  if (fill == '?') std::replace(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), ' ', '?');
}

void TFiscTXTClass::PutInt(std::string& line, std::int64_t value, int size, bool nulo, char fill,
                           const TCampo* campo) const {
  if (nulo && value == 0) {
    line += Delimitador;
    ConfereCampo({}, campo);
    return;
  }
  PutText(line, std::to_string(value), size, false, fill, campo);
}

void TFiscTXTClass::PutNumber(std::string& line, double value, int size, int decimal, bool nulo, char fill,
                              const std::string& mascara, const TCampo* campo) const {
  const std::string& mask = mascara.empty() ? CurMascara : mascara;
  if (!Finite(value, campo) || (nulo && value == 0)) {
    line += Delimitador;
    ConfereCampo({}, campo);
    return;
  }
  if (!mask.empty() && mask != "#") {
    // Fixed point first (ties to even), as money is held; at least the four
    // decimals of the currency type, more when the mask asks for them.
    const double scale = std::pow(10.0, std::max(4, MaskDecimals(mask)));
    const double amount = std::nearbyint(value * scale) / scale;
    line += Delimitador;
    line += rtl::FormatFloat(mask, amount);
    return;
  }
  const int decimals = decimal < 1 ? 0 : decimal;
  std::string digits = rtl::FormatFixed(value, decimals, ',');
  if (decimals > 0) digits.erase(digits.size() - static_cast<std::size_t>(decimals) - 1, 1);
  if (nulo) {
    PutInt(line, static_cast<std::int64_t>(std::stoll(digits)), size, true, fill, campo);
  } else {
    PutText(line, digits, size, false, fill, campo);
  }
}

void TFiscTXTClass::PutDate(std::string& line, rtl::TDateTime value, const std::string& mask, bool nulo,
                            const TCampo* campo) const {
  line += Delimitador;
  if (nulo && value.IsZero()) {
    ConfereCampo({}, campo);
    return;
  }
  line += rtl::FormatDateTime(mask, value);
}

void TFiscTXTClass::PutDecimal(std::string& line, double value, int decimal, bool nulo,
                               const TCampo* campo) const {
  line += Delimitador;
  if (!Finite(value, campo) || (nulo && value == 0)) {
    ConfereCampo({}, campo);
    return;
  }
  line += rtl::FormatFixed(value, decimal < 1 ? 0 : decimal, ',');
}

void TFiscTXTClass::PutVariant(std::string& line, const rtl::Variant& value, int size, int decimal, char fill,
                               const std::string& mask, const TCampo* campo) const {
  switch (value.Type()) {
    case rtl::VarType::Null:
      line += Delimitador;
      ConfereCampo({}, campo);
      return;
    case rtl::VarType::Integer:
    case rtl::VarType::Float:
    case rtl::VarType::Currency:
      PutNumber(line, value.AsFloat(), size, decimal, false, fill, mask, campo);
      return;
    default:
      throw EFiscTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
  }
}

void TFiscTXTClass::PutVariantDecimal(std::string& line, const rtl::Variant& value, int decimal,
                                      const TCampo* campo) const {
  if (value.IsNull()) {
    line += Delimitador;
    ConfereCampo({}, campo);
    return;
  }
  PutDecimal(line, value.AsFloat(), decimal, false, campo);
}

std::string TFiscTXTClass::LFill(std::string_view Value, int Size, bool Nulo, char Caracter,
                                 const TCampo* Campo) const {
  std::string out;
  PutText(out, Value, Size, Nulo, Caracter, Campo);
  return out;
}

std::string TFiscTXTClass::LFill(double Value, int Size, int Decimal, bool Nulo, char Caracter,
                                 const std::string& Mascara, const TCampo* Campo) const {
  std::string out;
  PutNumber(out, Value, Size, Decimal, Nulo, Caracter, Mascara, Campo);
  return out;
}

std::string TFiscTXTClass::LFill(std::int64_t Value, int Size, bool Nulo, char Caracter,
                                 const TCampo* Campo) const {
  std::string out;
  PutInt(out, Value, Size, Nulo, Caracter, Campo);
  return out;
}

std::string TFiscTXTClass::LFill(rtl::TDateTime Value, const std::string& Mask, bool Nulo,
                                 const TCampo* Campo) const {
  std::string out;
  PutDate(out, Value, Mask, Nulo, Campo);
  return out;
}

std::string TFiscTXTClass::RFill(std::string_view Value, int Size, char Caracter, const TCampo* Campo) const {
  std::string out;
  PutRight(out, Value, Size, Caracter, Campo);
  return out;
}

std::string TFiscTXTClass::DFill(double Value, int Decimal, bool Nulo, const TCampo* Campo) const {
  std::string out;
  PutDecimal(out, Value, Decimal, Nulo, Campo);
  return out;
}

std::string TFiscTXTClass::VLFill(const rtl::Variant& Value, int Size, int Decimal, char Caracter,
                                  const std::string& Mascara, const TCampo* Campo) const {
  std::string out;
  PutVariant(out, Value, Size, Decimal, Caracter, Mascara, Campo);
  return out;
}

std::string TFiscTXTClass::VDFill(const rtl::Variant& Value, int Decimal, const TCampo* Campo) const {
  std::string out;
  PutVariantDecimal(out, Value, Decimal, Campo);
  return out;
}

void TFiscTXTClass::Check(bool Condicao, const std::string& Msg) const {
  if (!Condicao && OnError) OnError(Msg);
}

void TFiscTXTClass::Check(bool Condicao, const std::string& Msg,
                          std::initializer_list<std::string_view> Fmt) const {
  if (!Condicao && OnError) OnError(Format(Msg, Fmt));
}

std::string TFiscTXTClass::Format(std::string_view Msg, std::initializer_list<std::string_view> Fmt) {
  std::string out;
  auto arg = Fmt.begin();
  for (std::size_t i = 0; i < Msg.size(); ++i) {
    if (Msg[i] == '%' && i + 1 < Msg.size() && Msg[i + 1] == 's' && arg != Fmt.end()) {
      out += *arg++;
      ++i;
    } else {
      out += Msg[i];
    }
  }
  return out;
}

}  // namespace taxfiles
