#include "taxfiles/common/FiscTXTClass.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cmath>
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
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    high |= x;
  }
  for (; i < s.size(); ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ULL) == 0;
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

// Eight bytes at a time: whether any is below 0x20, from 0x7F up (DEL, the
// C1 controls and, as false alarms, the other characters beyond ASCII) or
// the given byte.
bool SuspectWord(std::uint64_t x, unsigned char also) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kLow = 0x7F7F7F7F7F7F7F7FULL,
                          kHigh = 0x8080808080808080ULL;
  const std::uint64_t below = (x - kOnes * 0x20) & ~x;
  const std::uint64_t above = ((x & kLow) + kOnes) | x;
  const std::uint64_t same = x ^ (kOnes * also);
  const std::uint64_t equal = (same - kOnes) & ~same;
  return ((below | above | equal) & kHigh) != 0;
}

// Whether the text may hold a control character or the byte `also`; the
// usual text passes with one look at each byte.
bool Suspect(std::string_view s, unsigned char also) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    if (SuspectWord(x, also)) return true;
  }
  if (i == s.size()) return false;
  std::uint64_t x;
  if (s.size() >= 8) {
    // The tail as the last eight bytes, some of them looked at already.
    std::memcpy(&x, s.data() + s.size() - 8, 8);
  } else {
    // A short text in one word, padded with a letter that raises no alarm.
    x = also == 'A' ? 0x4242424242424242ULL : 0x4141414141414141ULL;
    for (; i < s.size(); ++i) x = (x << 8) | static_cast<unsigned char>(s[i]);
  }
  return SuspectWord(x, also);
}

// A character beyond Latin-1 (U+0100 up): in UTF-8 its lead byte is 0xC4 or
// above, a byte that no Latin-1 character's encoding holds.
bool BeyondLatin1(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0xC4) return true;
  return false;
}

bool HasControl(std::string_view s) {
  if (!Suspect(s, 0)) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (IsControlAt(s, i)) return true;
  return false;
}

// Sixteen bytes looked at side by side (a vector of GCC and clang): a
// comparison gives 0xFF in each byte where it holds, 0 elsewhere.
using TBytes16 = unsigned char __attribute__((vector_size(16)));

TBytes16 Load16(const unsigned char* bytes) {
  TBytes16 x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// Whether a built line holds exactly `delimiters` delimiter bytes and no
// control character, in one look at each byte.
bool OnlyItsDelimiters(std::string_view s, unsigned char delimiter, int delimiters) {
  const TBytes16 delimiterBytes = TBytes16{} + delimiter;
  // Below 0x20, or from 0x7F up: DEL, the C1 controls and, as false alarms,
  // the other characters beyond ASCII.
  TBytes16 suspect{};
  TBytes16 hits{};  // delimiters seen, per byte place (up to 255 looks)
  std::uint64_t count = 0;
  auto look = [&](TBytes16 x) {
    hits -= static_cast<TBytes16>(x == delimiterBytes);
    suspect |= static_cast<TBytes16>(x < 0x20) | static_cast<TBytes16>(x >= 0x7F);
  };
  auto tally = [&] {
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    for (const std::uint64_t half : halves) {
      // Eight counts in four sums of two, then the four added in the top sixteen bits.
      const std::uint64_t pairs = (half & 0x00FF00FF00FF00FFULL) + ((half >> 8) & 0x00FF00FF00FF00FFULL);
      count += (pairs * 0x0001000100010001ULL) >> 48;
    }
    hits = TBytes16{};
  };
  const auto* data = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  for (int looks = 0; i + 16 <= s.size(); i += 16) {
    look(Load16(data + i));
    if (++looks == 255) {
      tally();
      looks = 0;
    }
  }
  if (i < s.size()) {
    // The tail, with a letter that is neither a delimiter nor suspect in the
    // place of the bytes already seen (or missing, in a short line).
    const unsigned char letter = delimiter == 'A' ? 'B' : 'A';
    const TBytes16 pad = TBytes16{} + letter;
    if (s.size() >= 16) {
      constexpr TBytes16 kPlaces = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
      const auto seen = static_cast<TBytes16>(kPlaces < static_cast<unsigned char>(16 - (s.size() - i)));
      look((Load16(data + s.size() - 16) & ~seen) | (pad & seen));
    } else {
      unsigned char tail[16];
      std::memcpy(tail, &pad, sizeof tail);
      std::memcpy(tail, data, s.size());
      look(Load16(tail));
    }
  }
  tally();
  if (count != static_cast<std::uint64_t>(delimiters)) return false;
  std::uint64_t halves[2];
  std::memcpy(halves, &suspect, sizeof halves);
  // Beyond ASCII may still be a plain accented letter; a character the
  // file cannot carry is reported field by field.
  return (halves[0] | halves[1]) == 0 || (!HasControl(s) && !BeyondLatin1(s));
}

// The masks of 0 to 10 decimals, made once (a file writes one for nearly every number).
const std::array<std::string, 11> kMascarasDecimais = [] {
  std::array<std::string, 11> masks;
  for (std::size_t d = 0; d < masks.size(); ++d) masks[d] = d == 0 ? "#0" : "#0." + std::string(d, '0');
  return masks;
}();

std::size_t IndiceMascara(int decimals) { return static_cast<std::size_t>(std::clamp(decimals, 0, 10)); }

// Mask "#...#0" or "#...#0.0...0": its decimals; -1 for any other mask.
int SimpleMaskDecimals(std::string_view mask) {
  std::size_t i = 0;
  while (i < mask.size() && mask[i] == '#') ++i;
  if (i == mask.size() || mask[i] != '0') return -1;
  ++i;
  if (i == mask.size()) return 0;
  if (mask[i] != '.') return -1;
  const std::size_t decimals = mask.size() - i - 1;
  if (decimals == 0 || mask.find_first_not_of('0', i + 1) != std::string_view::npos) return -1;
  return static_cast<int>(decimals);
}

// SimpleMaskDecimals of the mask of a field of `decimal` places: the usual
// one, MascaraDecimais(decimal), is known by its place.
int MaskDecimalsOf(const std::string& mask, int decimal) {
  const std::size_t known = IndiceMascara(decimal);
  if (&mask == &kMascarasDecimais[known]) return static_cast<int>(known);
  return SimpleMaskDecimals(mask);
}

constexpr double kPowers10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// "00" to "99", for writing numbers two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of `n` (below 100) written ending at `end`; the first one's place.
char* PairBefore(char* end, std::uint64_t n) {
  end -= 2;
  std::memcpy(end, kDigitPairs + 2 * n, 2);
  return end;
}

// The digits of `n` written backwards ending at `end`; the first digit's place.
char* DigitsBefore(char* end, std::uint64_t n) {
  for (; n >= 100; n /= 100) end = PairBefore(end, n % 100);
  if (n >= 10) return PairBefore(end, n);
  *--end = static_cast<char>('0' + n);
  return end;
}

// `units` (an amount in units of 10^-decimals) written with its decimals
// after a comma, ending at `end`; the first character's place.
char* FixedBefore(char* end, std::uint64_t units, int decimals) {
  if (decimals > 0) {
    int left = decimals;
    for (; left >= 2; left -= 2, units /= 100) end = PairBefore(end, units % 100);
    if (left == 1) {
      *--end = static_cast<char>('0' + units % 10);
      units /= 10;
    }
    *--end = ',';
  }
  return DigitsBefore(end, units);
}

// Zero with `decimals` (0 to 6) after a comma: the commonest amount of a file.
std::string_view ZeroWith(int decimals) {
  constexpr std::string_view kZero = "0,000000";
  return decimals == 0 ? kZero.substr(0, 1) : kZero.substr(0, static_cast<std::size_t>(decimals) + 2);
}

// An amount held in ten-thousandths written with `decimals` (0 to 4) of
// them after a comma, rounded half away from zero: rtl::AppendScaled for the
// scale of money, the form of most of a file's fields, with constant divisors.
void AppendTenThousandths(std::string& line, std::int64_t scaled, int decimals) {
  const bool negative = scaled < 0;
  std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  switch (decimals) {
    case 0: m = (m + 5000) / 10000; break;
    case 1: m = (m + 500) / 1000; break;
    case 2: m = (m + 50) / 100; break;
    case 3: m = (m + 5) / 10; break;
    default: break;
  }
  if (m == 0) {
    line.append(ZeroWith(decimals));
    return;
  }
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* p = FixedBefore(end, m, decimals);
  if (negative) *--p = '-';
  line.append(p, static_cast<std::size_t>(end - p));
}

// A number with `decimals` places and a decimal comma, as rtl::AppendFixed
// writes it: the usual value, exactly some r / 10^decimals (18, 12.5, 0.25,
// 0), by its integer r; any other by rtl::AppendFixed itself.
void AppendDecimal(std::string& line, double value, int decimals) {
  if (decimals <= 6 && std::fabs(value) < 1e9) {
    const double power = kPowers10[decimals];
    // Rounded to the nearest integer (far below 2^53, so the sum is exact
    // enough); a value halfway between two is no r / 10^decimals anyway.
    const double scaled = value * power;
    const auto r = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (static_cast<double>(r) / power == value) {
      if (r == 0) {
        line.append(ZeroWith(decimals));
        return;
      }
      char buffer[32];
      char* const end = buffer + sizeof buffer;
      char* p = FixedBefore(end, static_cast<std::uint64_t>(r < 0 ? -r : r), decimals);
      if (r < 0) *--p = '-';
      line.append(p, static_cast<std::size_t>(end - p));
      return;
    }
  }
  rtl::AppendFixed(line, value, decimals, ',');
}

// ddmmyyyy of a date from year 1000 to 9999, as rtl::FormatDateTime writes it.
bool AppendDdMmYyyy(std::string& line, rtl::TDateTime value) {
  const rtl::DateParts d = value.DecodeDate();
  if (d.year < 1000 || d.year > 9999) return false;
  const char text[8] = {static_cast<char>('0' + d.day / 10),   static_cast<char>('0' + d.day % 10),
                        static_cast<char>('0' + d.month / 10), static_cast<char>('0' + d.month % 10),
                        static_cast<char>('0' + d.year / 1000), static_cast<char>('0' + d.year / 100 % 10),
                        static_cast<char>('0' + d.year / 10 % 10), static_cast<char>('0' + d.year % 10)};
  line.append(text, sizeof text);
  return true;
}

// The number a variant holds: the usual double read in place, any other by AsFloat.
double NumberOf(const rtl::Variant& v) {
  const double* d = v.Get<double>();
  return d ? *d : v.AsFloat();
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
TFiscTXTClass::~TFiscTXTClass() { Fecha(); }

void TFiscTXTClass::Materializa() const {
  std::size_t start = 0;
  while (start < pendente_.size()) {
    const std::size_t end = pendente_.find("\r\n", start);
    conteudo_.emplace_back(pendente_, start, end - start);
    start = end + 2;
  }
  pendente_.clear();
  pendentes_ = 0;
}

void TFiscTXTClass::Fecha() {
  if (arquivo_ >= 0) ::close(arquivo_);
  arquivo_ = -1;
}

void TFiscTXTClass::Flush(bool close) {
  if (nomeArquivo_.empty()) throw EFiscTXTClassErro("\"NomeArquivo\" não especificado");
  if (!conteudo_.empty()) {
    // Lines someone looked at go first, in the same form; from here on all
    // the lines are in pendente_.
    std::string text;
    for (const auto& line : conteudo_) (text += line) += "\r\n";
    text += pendente_;
    pendente_ = std::move(text);
    pendentes_ += static_cast<int>(conteudo_.size());
    conteudo_.clear();
  }
  std::string_view text = pendente_;
  if (!IsAscii(text)) {
    latin1_ = rtl::Utf8ToLatin1(text);
    text = latin1_;
  }
  if (arquivo_ < 0) {
    arquivo_ = ::open(nomeArquivo_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (arquivo_ < 0) RaiseFileError("abrir", nomeArquivo_);
  }
  while (!text.empty()) {
    const ssize_t n = ::write(arquivo_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      Fecha();
      errno = error;
      // The lines stay for another try, as they were.
      RaiseFileError("gravar", nomeArquivo_);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  if (close) Fecha();
  // Without a buffer size the lines stay until the caller clears them.
  if (linhasBuffer_ > 0) LimpaConteudo();
}

void TFiscTXTClass::WriteBuffer() { Flush(true); }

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
  pendente_.clear();
  pendentes_ = 0;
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
  Fecha();
  conteudo_.clear();
  pendente_.clear();
  pendentes_ = 0;
  if (nomeArquivo_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(nomeArquivo_, ec)) return;
  if (!std::filesystem::remove(nomeArquivo_, ec) || ec) {
    throw EFiscTXTClassErro("Não foi possível apagar o arquivo \"" + nomeArquivo_ + "\": " + ec.message());
  }
}

int TFiscTXTClass::Add(std::string AString, bool AddDelimiter) { return AddLine(AString, AddDelimiter); }

int TFiscTXTClass::AddLine(std::string_view line, bool addDelimiter, bool clean) {
  // A line given whole (by a hook) must not split into several either.
  std::string cleaned;
  if (!clean && HasControl(line)) {
    cleaned = WithoutControls(line);
    line = cleaned;
  }
  const std::size_t start = pendente_.size();
  pendente_.append(line);
  const int index = FechaLinha(start, addDelimiter);
  FlushSeCheio();
  return index;
}

int TFiscTXTClass::FechaLinha(std::size_t start, bool addDelimiter) {
  if (TrimString) {
    while (pendente_.size() > start && IsBlank(pendente_.back())) pendente_.pop_back();
    std::size_t first = start;
    while (first < pendente_.size() && IsBlank(pendente_[first])) ++first;
    if (first > start) pendente_.erase(start, first - start);
  }
  if (pendente_.size() == start) return -1;
  if (addDelimiter) pendente_.append(Delimitador);
  pendente_.append("\r\n");
  ++pendentes_;
  return static_cast<int>(conteudo_.size()) + pendentes_ - 1;
}

void TFiscTXTClass::FlushSeCheio() {
  if (linhasBuffer_ > 0 && static_cast<int>(conteudo_.size()) + pendentes_ >= linhasBuffer_) Flush(false);
}

// ------------------------------------------------------------------ reports

std::string TFiscTXTClass::DocumentoEscrito() const {
  return documento_ && nomeDocumento_ ? nomeDocumento_(*this, *documento_) : std::string();
}

void TFiscTXTClass::Reporta(std::string message, bool nomeia) const {
  if (!OnError) return;
  if (nomeia && documento_) {
    // A check's own message: the document it belongs to goes first, without
    // the preposition its name begins with ("NF-e 123 série 1: ...").
    if (const std::string documento = DocumentoEscrito(); !documento.empty())
      message = documento.substr(documento.find(' ') + 1) + ": " + message;
  }
  if (rapido_) {
    retidos_.push_back(std::move(message));
  } else {
    OnError(message);
  }
}

void TFiscTXTClass::Relata(const TCampo* campo, const std::string& texto) const {
  if (!OnError) return;
  if (!campo) {
    Reporta(texto);
    return;
  }
  std::string message = "Registro ";
  message += campo->Registro;
  if (const std::string documento = DocumentoEscrito(); !documento.empty()) (message += ' ') += documento;
  message += ", campo ";
  message += campo->Nome;
  message += ": ";
  message += texto;
  Reporta(std::move(message), false);
}

void TFiscTXTClass::ComecaLinhaRapida() const {
  // Only a one-byte delimiter can be counted in the whole line.
  rapido_ = Delimitador.size() == 1;
  delimitador1_ = rapido_ ? Delimitador[0] : 0;
  campos_ = 0;
  retidos_.clear();
}

bool TFiscTXTClass::LinhaConferida(std::string_view line) const {
  rapido_ = false;
  // One delimiter before the record code and one before each field, and no
  // control character: no value brought a delimiter or a line break of its own.
  const bool limpa =
      Delimitador.size() == 1 && OnlyItsDelimiters(line, static_cast<unsigned char>(Delimitador[0]), campos_ + 1);
  if (!limpa) retidos_.clear();
  return limpa;
}

void TFiscTXTClass::EnviaRetidos() const {
  for (auto& message : retidos_) OnError(message);
  retidos_.clear();
}

void TFiscTXTClass::ConfereLeiaute(std::string_view written, const TCampo& campo) const {
  if (campo.Obrigatorio && written.empty()) Relata(&campo, "campo obrigatório não informado.");
  // A text never has more characters than bytes.
  if (campo.Maximo > 0 && written.size() > static_cast<std::size_t>(campo.Maximo)) {
    const std::size_t length = rtl::Utf8Length(written);
    if (length > static_cast<std::size_t>(campo.Maximo)) {
      Relata(&campo, "o texto tem " + std::to_string(length) + " caracteres, mais que os " +
                         std::to_string(campo.Maximo) + " do leiaute.");
    }
  }
}

void TFiscTXTClass::RelataNaoNumero(double value, const TCampo* campo) const {
  Relata(campo, std::string("o valor não é um número (") + (std::isnan(value) ? "NAN" : "INF") +
                    "); o campo foi deixado vazio.");
}

// ------------------------------------------------------------------ fills

void TFiscTXTClass::AppendText(std::string& line, std::string_view value, int size, char fill, bool right,
                               const TCampo* campo) const {
  std::string cleaned;
  // The usual value holds neither a control character nor the delimiter.
  const bool suspect = Delimitador.size() != 1 || Suspect(value, static_cast<unsigned char>(Delimitador[0]));
  if (suspect && HasControl(value)) {
    cleaned = WithoutControls(value);
    value = cleaned;
  }
  if (suspect && !Delimitador.empty() && value.find(Delimitador) != std::string_view::npos) {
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
  if (TrimString && !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) value = Trimmed(value);
  if (suspect && BeyondLatin1(value)) {
    Relata(campo, "o texto \"" + std::string(value) +
                      "\" tem caracteres que o arquivo (Latin-1) não comporta, gravados como \"?\".");
  }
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

void TFiscTXTClass::PutTextCompleto(std::string& line, std::string_view value, int size, bool nulo, char fill,
                                    const TCampo* campo) const {
  Delimita(line);
  if (nulo && value.empty()) {
    ConfereCampo({}, campo);
    return;
  }
  // The usual field: no size, nothing to clean (in a line built in one go
  // the whole line is looked at once, at its end).
  if (size < 1 && (rapido_ || (Delimitador.size() == 1 && !Suspect(value, static_cast<unsigned char>(Delimitador[0]))))) {
    if (TrimString && !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) value = Trimmed(value);
    line.append(value);
    ConfereCampo(value, campo);
    return;
  }
  AppendText(line, value, size, fill, false, campo);
}

void TFiscTXTClass::PutRight(std::string& line, std::string_view value, int size, char fill,
                             const TCampo* campo) const {
  Delimita(line);
  const std::size_t start = line.size();
  AppendText(line, value, size, fill, true, campo);
  if (fill == '?') std::replace(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), ' ', '?');
}

void TFiscTXTClass::PutInt(std::string& line, std::int64_t value, int size, bool nulo, char fill,
                           const TCampo* campo) const {
  if (nulo && value == 0) {
    Delimita(line);
    ConfereCampo({}, campo);
    return;
  }
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PutText(line, std::string_view(digits, static_cast<std::size_t>(written - digits)), size, false, fill, campo);
}

void TFiscTXTClass::PutNumber(std::string& line, double value, int size, int decimal, bool nulo, char fill,
                              const std::string& mascara, const TCampo* campo) const {
  const std::string& mask = mascara.empty() ? CurMascara : mascara;
  if (!Finite(value, campo) || (nulo && value == 0)) {
    Delimita(line);
    ConfereCampo({}, campo);
    return;
  }
  if (PutNumeroUsual(line, value, decimal, mascara)) return;
  if (!mask.empty() && !(mask.size() == 1 && mask.front() == '#')) {
    // Fixed point first (ties to even), as money is held; at least the four
    // decimals of the currency type, more when the mask asks for them.
    const int decimals = MaskDecimalsOf(mask, decimal);
    const int scaleDigits = std::max(4, decimals < 0 ? MaskDecimals(mask) : decimals);
    const double scale = scaleDigits < 13 ? kPowers10[scaleDigits] : std::pow(10.0, scaleDigits);
    const double scaled = std::nearbyint(value * scale);
    Delimita(line);
    if (decimals >= 0 && decimals <= 4 && scaleDigits == 4 && std::fabs(scaled) < 1e15) {
      AppendTenThousandths(line, static_cast<std::int64_t>(scaled), decimals);
    } else if (decimals >= 0 && std::fabs(scaled) < 1e15) {
      // The amount is scaled / 10^scaleDigits exactly; written as the mask would.
      rtl::AppendScaled(line, static_cast<std::int64_t>(scaled), scaleDigits, decimals, ',');
    } else {
      line += rtl::FormatFloat(mask, scaled / scale);
    }
    return;
  }
  const int decimals = decimal < 1 ? 0 : decimal;
  std::string digits;
  rtl::AppendFixed(digits, value, decimals, ',');
  if (decimals > 0) digits.erase(digits.size() - static_cast<std::size_t>(decimals) - 1, 1);
  if (nulo) {
    PutInt(line, static_cast<std::int64_t>(std::stoll(digits)), size, true, fill, campo);
  } else {
    PutText(line, digits, size, false, fill, campo);
  }
}

void TFiscTXTClass::AppendDezMilesimos(std::string& line, std::int64_t scaled, int decimals) {
  AppendTenThousandths(line, scaled, decimals);
}


void TFiscTXTClass::PutMoneyCompleto(std::string& line, rtl::Currency value, int size, int decimal, bool nulo,
                                     char fill, const std::string& mascara, const TCampo* campo) const {
  // The usual form, as PutNumber writes it: a mask of up to four decimals.
  const std::string& mask = mascara.empty() ? CurMascara : mascara;
  const int decimals = mask.empty() || (mask.size() == 1 && mask.front() == '#') ? -1 : MaskDecimalsOf(mask, decimal);
  if (decimals < 0 || decimals > 4 || std::llabs(value.Scaled()) >= kMaiorDezMilesimos) {
    PutNumber(line, value.ToDouble(), size, decimal, nulo, fill, mascara, campo);
    return;
  }
  Delimita(line);
  if (nulo && value.Scaled() == 0) {
    ConfereCampo({}, campo);
    return;
  }
  AppendTenThousandths(line, value.Scaled(), decimals);
}

void TFiscTXTClass::PutDate(std::string& line, rtl::TDateTime value, const std::string& mask, bool nulo,
                            const TCampo* campo) const {
  Delimita(line);
  if (nulo && value.IsZero()) {
    ConfereCampo({}, campo);
    return;
  }
  if ((&mask == &kMascaraData || mask == kMascaraData) && AppendDdMmYyyy(line, value)) return;
  line += rtl::FormatDateTime(mask, value);
}

void TFiscTXTClass::PutDecimal(std::string& line, double value, int decimal, bool nulo,
                               const TCampo* campo) const {
  Delimita(line);
  if (!Finite(value, campo) || (nulo && value == 0)) {
    ConfereCampo({}, campo);
    return;
  }
  AppendDecimal(line, value, decimal < 1 ? 0 : decimal);
}

void TFiscTXTClass::PutVariantCompleto(std::string& line, const rtl::Variant& value, int size, int decimal,
                                       char fill, const std::string& mask, const TCampo* campo) const {
  switch (value.Type()) {
    case rtl::VarType::Null:
      Delimita(line);
      ConfereCampo({}, campo);
      return;
    case rtl::VarType::Integer:
    case rtl::VarType::Float:
    case rtl::VarType::Currency:
      PutNumber(line, NumberOf(value), size, decimal, false, fill, mask, campo);
      return;
    default:
      throw EFiscTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
  }
}

void TFiscTXTClass::PutVariantDecimal(std::string& line, const rtl::Variant& value, int decimal,
                                      const TCampo* campo) const {
  if (value.IsNull()) {
    Delimita(line);
    ConfereCampo({}, campo);
    return;
  }
  PutDecimal(line, NumberOf(value), decimal, false, campo);
}

const std::array<std::string, 11>& TFiscTXTClass::kMascarasDecimais = taxfiles::kMascarasDecimais;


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

void TFiscTXTClass::Check(bool Condicao, std::string_view Msg) const {
  if (!Condicao && OnError) Reporta(std::string(Msg));
}

void TFiscTXTClass::CheckNomeado(bool condicao, const std::string& msg) const {
  if (!condicao && OnError) Reporta(msg, false);
}

void TFiscTXTClass::Check(bool Condicao, std::string_view Msg,
                          std::initializer_list<std::string_view> Fmt) const {
  if (!Condicao && OnError) Reporta(Format(Msg, Fmt));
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
