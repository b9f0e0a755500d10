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

}  // namespace

TFiscTXTClass::TFiscTXTClass() = default;
TFiscTXTClass::~TFiscTXTClass() = default;

std::string TFiscTXTClass::TrimText(std::string_view s) const {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0, last = s.size();
  while (first < last && blank(s[first])) ++first;
  while (last > first && blank(s[last - 1])) --last;
  return std::string(s.substr(first, last - first));
}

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
  if (TrimString) AString = TrimText(AString);
  if (AString.empty()) return -1;
  if (AddDelimiter) AString += Delimitador;
  conteudo_.push_back(std::move(AString));
  const int index = static_cast<int>(conteudo_.size()) - 1;
  if (linhasBuffer_ > 0 && static_cast<int>(conteudo_.size()) >= linhasBuffer_) WriteBuffer();
  return index;
}

std::string TFiscTXTClass::LFill(std::string_view Value, int Size, bool Nulo, char Caracter) const {
  if (Nulo && Value.empty()) return Delimitador;
  std::string text(Value);
  if (ReplaceDelimitador && !Delimitador.empty()) text = rtl::ReplaceAll(std::move(text), Delimitador, "");
  if (TrimString) text = TrimText(text);
  if (Size >= 1) {
    const auto size = static_cast<std::size_t>(Size);
    const std::size_t length = rtl::Utf8Length(text);
    if (length > size) {
      text = rtl::Utf8Left(text, size);
    } else if (length < size) {
      text.insert(0, size - length, Caracter);
    }
  }
  return Delimitador + text;
}

std::string TFiscTXTClass::LFill(double Value, int Size, int Decimal, bool Nulo, char Caracter,
                                 const std::string& Mascara) const {
  const std::string& mask = Mascara.empty() ? CurMascara : Mascara;
  if (Nulo && Value == 0) return Delimitador;
  if (!mask.empty() && mask != "#") {
    // Fixed point first (ties to even), as money is held; at least the four
    // decimals of the currency type, more when the mask asks for them.
    const double scale = std::pow(10.0, std::max(4, MaskDecimals(mask)));
    const double amount = std::nearbyint(Value * scale) / scale;
    return Delimitador + rtl::FormatFloat(mask, amount);
  }
  const int decimals = Decimal < 1 ? 0 : Decimal;
  std::string digits = rtl::FormatFixed(Value, decimals, ',');
  if (decimals > 0) digits.erase(digits.size() - static_cast<std::size_t>(decimals) - 1, 1);
  if (Nulo) return LFill(static_cast<std::int64_t>(std::stoll(digits)), Size, true, Caracter);
  return LFill(std::string_view(digits), Size, false, Caracter);
}

std::string TFiscTXTClass::LFill(std::int64_t Value, int Size, bool Nulo, char Caracter) const {
  if (Nulo && Value == 0) return Delimitador;
  return LFill(std::string_view(std::to_string(Value)), Size, false, Caracter);
}

std::string TFiscTXTClass::LFill(rtl::TDateTime Value, const std::string& Mask, bool Nulo) const {
  if (Nulo && Value.IsZero()) return Delimitador;
  return Delimitador + rtl::FormatDateTime(Mask, Value);
}

std::string TFiscTXTClass::RFill(std::string_view Value, int Size, char Caracter) const {
  std::string text = TrimString ? TrimText(Value) : std::string(Value);
  if (Size >= 1) {
    const auto size = static_cast<std::size_t>(Size);
    const std::size_t length = rtl::Utf8Length(text);
    if (length > size) {
      text = rtl::Utf8Left(text, size);
    } else if (length < size) {
      text.append(size - length, Caracter);
    }
  }
  if (Caracter == '?') std::replace(text.begin(), text.end(), ' ', '?');
  return Delimitador + text;
}

std::string TFiscTXTClass::DFill(double Value, int Decimal, bool Nulo) const {
  if (Nulo && Value == 0) return Delimitador;
  return Delimitador + rtl::FormatFixed(Value, Decimal < 1 ? 0 : Decimal, ',');
}

std::string TFiscTXTClass::VLFill(const rtl::Variant& Value, int Size, int Decimal, char Caracter,
                                  const std::string& Mascara) const {
  switch (Value.Type()) {
    case rtl::VarType::Null:
      return Delimitador;
    case rtl::VarType::Integer:
    case rtl::VarType::Float:
    case rtl::VarType::Currency:
      return LFill(Value.AsFloat(), Size, Decimal, false, Caracter, Mascara);
    default:
      throw EFiscTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
  }
}

std::string TFiscTXTClass::VDFill(const rtl::Variant& Value, int Decimal) const {
  if (Value.IsNull()) return Delimitador;
  return DFill(Value.AsFloat(), Decimal, false);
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
