/*
 * Checks Brazilian taxpayer numbers, state registrations and postal codes without looking anything
 * up outside its constant tables. Input is first reduced to a vector of digits, then tested for
 * length and, where a rule has one, prefix; after that weighted sums are reduced to check digits
 * and compared with those given. The summing helpers index without testing bounds, so a rule must
 * settle the length before it calls them. State registrations go through one dispatcher that picks
 * the rule by state code, and the message-producing method wraps that same dispatcher.
 */
#include "platform/validation/FiscValidador.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Strings.h"

namespace validation {

namespace {

using Digits = std::vector<int>;

// The value without punctuation; false when anything else but digits is left
// (a leading "P", the rural producer of São Paulo, is kept apart).
bool ToDigits(std::string_view value, Digits& out, bool* producer = nullptr) {
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c >= '0' && c <= '9') {
      out.push_back(c - '0');
    } else if (c == '.' || c == '-' || c == '/' || c == ' ') {
      continue;
    } else if (producer && (c == 'P' || c == 'p') && out.empty() && !*producer) {
      *producer = true;
    } else {
      return false;
    }
  }
  // Empty input, or input of punctuation alone, is refused here. On a false return the output may
  // still hold the digits read so far.
  return !out.empty();
}

// Sum of digits[from, from + weights.size()) times the weights.
int WeightedSum(const Digits& d, std::initializer_list<int> weights, std::size_t from = 0) {
  int sum = 0;
  std::size_t i = from;
  for (int w : weights) sum += d[i++] * w;
  return sum;
}

// Descending weights n..2 over the first n-1 digits.
int DescendingSum(const Digits& d, int top) {
  int sum = 0;
  // The top weight is one more than the count of digits read: 9 covers d[0] to d[7] and leaves
  // d[8] as the check digit to compare.
  for (int w = top, i = 0; w >= 2; --w, ++i) sum += d[static_cast<std::size_t>(i)] * w;
  return sum;
}

// 11 - remainder, 0 when that gives 10 or 11.
int Mod11(int sum) {
  // A sum of 24 leaves 2 and gives 9; remainders 0 and 1 would give 11 and 10, which are not
  // single digits.
  const int dv = 11 - sum % 11;
  return dv >= 10 ? 0 : dv;
}

// 0 for remainders 0 and 1, else 11 - remainder (same result as Mod11).
int Mod11Low(int sum) {
  const int r = sum % 11;
  return r <= 1 ? 0 : 11 - r;
}

bool StartsWith(const Digits& d, std::initializer_list<int> prefix) {
  std::size_t i = 0;
  for (int p : prefix) {
    if (i >= d.size() || d[i++] != p) return false;
  }
  return true;
}

// Leading zeros vanish in the result: the digits 0, 1, 0, 0, 1 become 1001. The caller guarantees
// that count digits exist.
long long Number(const Digits& d, std::size_t count) {
  long long n = 0;
  for (std::size_t i = 0; i < count; ++i) n = n * 10 + d[i];
  return n;
}

bool NineDigitsMod11(const Digits& d) {
  return d.size() == 9 && Mod11(DescendingSum(d, 9)) == d[8];
}

bool IeAC(const Digits& d) {
  if (d.size() != 13 || !StartsWith(d, {0, 1})) return false;
  // The second sum runs over twelve digits, so it includes the first check digit, already
  // confirmed by the left side of the &&.
  return Mod11(WeightedSum(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[11] &&
         Mod11(WeightedSum(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[12];
}

bool IeAL(const Digits& d) {
  if (d.size() != 9 || !StartsWith(d, {2, 4})) return false;
  // Multiplying by 10 before the modulo equals subtracting the remainder from 11: a sum of 24
  // gives 240 % 11 = 9, just as 11 - 2 does.
  const int dv = DescendingSum(d, 9) * 10 % 11;
  return (dv == 10 ? 0 : dv) == d[8];
}

bool IeAP(const Digits& d) {
  if (d.size() != 9 || !StartsWith(d, {0, 3})) return false;
  const long long n = Number(d, 8);
  int p = 0, fallback = 0;
  // The range of the first eight digits selects a constant added to the sum and the digit that
  // stands in for a result of 11. For 030123459 the constant is 5, the sum 74 + 5 = 79, the
  // remainder 2 and the check digit 9.
  if (n >= 3000001 && n <= 3017000) {
    p = 5;
  } else if (n >= 3017001 && n <= 3019022) {
    p = 9;
    fallback = 1;
  }
  int dv = 11 - (p + DescendingSum(d, 9)) % 11;
  if (dv == 10) dv = 0;
  if (dv == 11) dv = fallback;
  return dv == d[8];
}

bool IeAM(const Digits& d) {
  if (d.size() != 9) return false;
  const int sum = DescendingSum(d, 9);
  // Eight leading zeros give 11 here, which no digit equals, so a number of nine zeros is refused;
  // Mod11Low alone would accept it.
  const int dv = sum < 11 ? 11 - sum : Mod11Low(sum);
  return dv == d[8];
}

bool IeBA(const Digits& d) {
  if (d.size() != 8 && d.size() != 9) return false;
  const std::size_t n = d.size();
  // The digit that selects modulus 10 or 11 is the first of eight but the second of nine; 6, 7 and
  // 9 select modulus 11.
  const int key = n == 8 ? d[0] : d[1];
  const bool mod10 = key <= 5 || key == 8;
  auto dv = [&](int sum) {
    if (mod10) {
      const int r = sum % 10;
      return r == 0 ? 0 : 10 - r;
    }
    return Mod11Low(sum);
  };
  // The last digit is computed first, over the body alone.
  const std::size_t body = n - 2;
  // For 12345663 the key 1 selects modulus 10. The body 123456 with weights 7 to 2 sums to 77,
  // giving 3, the last digit. With weights 8 to 3 it sums to 98, plus 3 * 2 makes 104, giving 6,
  // the digit before it.
  int sum = 0;
  for (std::size_t i = 0; i < body; ++i) sum += d[i] * static_cast<int>(body + 1 - i);
  const int second = dv(sum);
  if (second != d[n - 1]) return false;
  sum = 0;
  for (std::size_t i = 0; i < body; ++i) sum += d[i] * static_cast<int>(body + 2 - i);
  sum += second * 2;
  return dv(sum) == d[n - 2];
}

bool IeDF(const Digits& d) {
  if (d.size() != 13 || !(StartsWith(d, {0, 7}) || StartsWith(d, {0, 8}))) return false;
  return Mod11(WeightedSum(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[11] &&
         Mod11(WeightedSum(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[12];
}

bool IeES(const Digits& d) { return d.size() == 9 && Mod11Low(DescendingSum(d, 9)) == d[8]; }

bool IeGO(const Digits& d) {
  if (d.size() != 9) return false;
  const int prefix = d[0] * 10 + d[1];
  if (prefix != 10 && prefix != 11 && prefix != 15 && (prefix < 20 || prefix > 29)) return false;
  const long long body = Number(d, 8);
  // This body sums to 111, remainder 1, and lies outside the range tested below, so the general
  // rule would accept 0 alone; the early return admits 1 as well.
  if (body == 11094402) return d[8] == 0 || d[8] == 1;
  const int r = DescendingSum(d, 9) % 11;
  int dv = 11 - r;
  if (r == 0) dv = 0;
  if (r == 1) dv = (body >= 10103105 && body <= 10119997) ? 1 : 0;
  return dv == d[8];
}

bool IeMA(const Digits& d) {
  return d.size() == 9 && StartsWith(d, {1, 2}) && Mod11Low(DescendingSum(d, 9)) == d[8];
}

bool IeMT(Digits d) {
  // Must precede the padding, since 11 - d.size() is unsigned and would wrap for longer input. The
  // parameter is a copy because it is padded: 130000019 becomes 00130000019, whose sum of 35
  // leaves 2 and gives 9.
  if (d.size() > 11) return false;
  d.insert(d.begin(), 11 - d.size(), 0);
  return Mod11Low(WeightedSum(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[10];
}

bool IeMS(const Digits& d) {
  if (d.size() != 9 || !(StartsWith(d, {2, 8}) || StartsWith(d, {5, 0}))) return false;
  const int r = DescendingSum(d, 9) % 11;
  int dv = r == 0 ? 0 : 11 - r;
  if (dv > 9) dv = 0;
  return dv == d[8];
}

bool IeMG(const Digits& d) {
  if (d.size() != 13) return false;
  // First digit: municipality code, a zero, the rest; weights 1,2,... with
  // the digits of each product added.
  Digits expanded(d.begin(), d.begin() + 3);
  expanded.push_back(0);
  expanded.insert(expanded.end(), d.begin() + 3, d.begin() + 11);
  int sum = 0;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    // For 0623079040081 the expanded digits are 062030790400; products 12 and 18 count as 3 and 9,
    // the sum is 32 and the first check digit 8.
    const int product = expanded[i] * (i % 2 == 0 ? 1 : 2);
    sum += product / 10 + product % 10;
  }
  // The outer modulo turns the 10 produced by a sum ending in zero into 0.
  const int first = (10 - sum % 10) % 10;
  if (first != d[11]) return false;
  return Mod11Low(WeightedSum(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == d[12];
}

bool IePA(const Digits& d) {
  return d.size() == 9 && StartsWith(d, {1, 5}) && Mod11Low(DescendingSum(d, 9)) == d[8];
}

bool IePR(const Digits& d) {
  if (d.size() != 10) return false;
  return Mod11Low(WeightedSum(d, {3, 2, 7, 6, 5, 4, 3, 2})) == d[8] &&
         Mod11Low(WeightedSum(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == d[9];
}

bool IePE(const Digits& d) {
  if (d.size() == 9) {
    // Two check digits close the nine-digit form: the eighth covers seven digits, the ninth covers
    // eight, including the eighth.
    return Mod11Low(DescendingSum(d, 8)) == d[7] && Mod11Low(DescendingSum(d, 9)) == d[8];
  }
  if (d.size() == 14) {
    int dv = 11 - WeightedSum(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // Here 10 becomes 0 and 11 becomes 1, unlike Mod11, which maps both to 0.
    if (dv > 9) dv -= 10;
    return dv == d[13];
  }
  return false;
}

bool IeRJ(const Digits& d) {
  return d.size() == 8 && Mod11Low(WeightedSum(d, {2, 7, 6, 5, 4, 3, 2})) == d[7];
}

bool IeRN(const Digits& d) {
  if ((d.size() != 9 && d.size() != 10) || !StartsWith(d, {2, 0})) return false;
  // The length doubles as the top weight, so both lengths weigh everything before the last digit.
  const int top = static_cast<int>(d.size());
  int dv = DescendingSum(d, top) * 10 % 11;
  if (dv == 10) dv = 0;
  return dv == d.back();
}

bool IeRS(const Digits& d) {
  return d.size() == 10 && Mod11(WeightedSum(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[9];
}

bool IeRO(const Digits& d) {
  int dv = 0;
  if (d.size() == 9) {
    // The first three digits of the nine-digit form do not enter the sum, so an error in them goes
    // unnoticed by this rule.
    dv = 11 - WeightedSum(d, {6, 5, 4, 3, 2}, 3) % 11;
  } else if (d.size() == 14) {
    dv = 11 - WeightedSum(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
  } else {
    return false;
  }
  if (dv >= 10) dv -= 10;
  return dv == d.back();
}

bool IeRR(const Digits& d) {
  // The remainder modulo 9 is itself the check digit: 240066281 sums to 154, which leaves 1.
  return d.size() == 9 && StartsWith(d, {2, 4}) &&
         WeightedSum(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == d[8];
}

bool IeSC(const Digits& d) { return d.size() == 9 && Mod11Low(DescendingSum(d, 9)) == d[8]; }

bool IeSP(const Digits& d, bool producer) {
  // Both forms have twelve digits: the rural producer's P, eight digits, the
  // check digit and three more; the others two check digits, 9th and 12th.
  if (d.size() != 12) return false;
  // The second modulo turns a remainder of 10 into 0: 110042490114 sums to 164, remainder 10, so
  // its ninth digit is 0.
  if (WeightedSum(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 != d[8]) return false;
  return producer || WeightedSum(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10 == d[11];
}

bool IeSE(const Digits& d) { return NineDigitsMod11(d); }

bool IeTO(const Digits& d) {
  if (d.size() == 9) return Mod11Low(DescendingSum(d, 9)) == d[8];
  if (d.size() != 11) return false;
  // The third and fourth digits form a kind (01, 02, 03 or 99) that is tested but left out of the
  // sum, so 29010227836 is summed as 29022783.
  const int kind = d[2] * 10 + d[3];
  if (kind != 1 && kind != 2 && kind != 3 && kind != 99) return false;
  Digits body{d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
  return Mod11Low(DescendingSum(body, 9)) == d[10];
}

constexpr std::array<std::string_view, 27> kUFs = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

struct CepRange {
  std::string_view uf;
  int first, last;  // the first five digits
};

// Bounds are inclusive, and a state may own several rows, as AM, DF and GO do, so a lookup must
// match state and interval together.
constexpr CepRange kCepRanges[] = {
    {"SP", 1000, 19999}, {"RJ", 20000, 28999}, {"ES", 29000, 29999}, {"MG", 30000, 39999},
    {"BA", 40000, 48999}, {"SE", 49000, 49999}, {"PE", 50000, 56999}, {"AL", 57000, 57999},
    {"PB", 58000, 58999}, {"RN", 59000, 59999}, {"CE", 60000, 63999}, {"PI", 64000, 64999},
    {"MA", 65000, 65999}, {"PA", 66000, 68899}, {"AP", 68900, 68999}, {"AM", 69000, 69299},
    {"RR", 69300, 69399}, {"AM", 69400, 69899}, {"AC", 69900, 69999}, {"DF", 70000, 72799},
    {"GO", 72800, 72999}, {"DF", 73000, 73699}, {"GO", 73700, 76799}, {"RO", 76800, 76999},
    {"TO", 77000, 77999}, {"MT", 78000, 78899}, {"MS", 79000, 79999}, {"PR", 80000, 87999},
    {"SC", 88000, 89999}, {"RS", 90000, 99999}};

// A number made of one repeated digit passes the check digits but is never issued.
bool OneRepeatedDigit(const Digits& d) {
  // Searches for the first neighbouring pair that differs; finding none means all digits are
  // equal.
  return std::adjacent_find(d.begin(), d.end(), std::not_equal_to<>()) == d.end();
}

}  // namespace

bool TFiscValidador::ValidaCPF(std::string_view value) {
  Digits d;
  if (!ToDigits(value, d) || d.size() != 11 || OneRepeatedDigit(d)) return false;
  // For 123.456.789-09 the first sum is 210, remainder 1, digit 0; the second, which includes that
  // 0, is 255, remainder 2, digit 9.
  return Mod11Low(DescendingSum(d, 10)) == d[9] && Mod11Low(DescendingSum(d, 11)) == d[10];
}

bool TFiscValidador::ValidaCNPJ(std::string_view value) {
  Digits d;
  if (!ToDigits(value, d) || d.size() != 14 || OneRepeatedDigit(d)) return false;
  return Mod11Low(WeightedSum(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[12] &&
         Mod11Low(WeightedSum(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[13];
}

bool TFiscValidador::ValidaUF(std::string_view uf) {
  return std::find(kUFs.begin(), kUFs.end(), uf) != kUFs.end();
}

std::string TFiscValidador::ProblemaIE(std::string_view ie, std::string_view uf) {
  // Both values are trimmed because ValidaIE compares the state code exactly. An empty return
  // means no problem was found; an unknown state gets the same message as a wrong check digit.
  const std::string inscricao = rtl::Trim(std::string(ie)), estado = rtl::Trim(std::string(uf));
  if (inscricao.empty()) return "a inscrição estadual não está preenchida";
  if (ValidaIE(inscricao, estado)) return {};
  return "a inscrição estadual " + inscricao + " não confere com os dígitos verificadores de " +
         (estado.empty() ? std::string("nenhuma UF") : estado);
}

bool TFiscValidador::ValidaIE(std::string_view ie, std::string_view uf) {
  Digits d;
  bool producer = false;
  // The producer flag is offered for SP alone; for other states a leading P makes ToDigits fail.
  // Codes are matched in upper case, and an unlisted one is refused at the end.
  if (!ToDigits(ie, d, uf == "SP" ? &producer : nullptr)) return false;
  if (uf == "AC") return IeAC(d);
  if (uf == "AL") return IeAL(d);
  if (uf == "AP") return IeAP(d);
  if (uf == "AM") return IeAM(d);
  if (uf == "BA") return IeBA(d);
  if (uf == "CE") return NineDigitsMod11(d);
  if (uf == "DF") return IeDF(d);
  if (uf == "ES") return IeES(d);
  if (uf == "GO") return IeGO(d);
  if (uf == "MA") return IeMA(d);
  if (uf == "MT") return IeMT(d);
  if (uf == "MS") return IeMS(d);
  if (uf == "MG") return IeMG(d);
  if (uf == "PA") return IePA(d);
  if (uf == "PB") return NineDigitsMod11(d);
  if (uf == "PR") return IePR(d);
  if (uf == "PE") return IePE(d);
  if (uf == "PI") return NineDigitsMod11(d);
  if (uf == "RJ") return IeRJ(d);
  if (uf == "RN") return IeRN(d);
  if (uf == "RS") return IeRS(d);
  if (uf == "RO") return IeRO(d);
  if (uf == "RR") return IeRR(d);
  if (uf == "SC") return IeSC(d);
  if (uf == "SP") return IeSP(d, producer);
  if (uf == "SE") return IeSE(d);
  if (uf == "TO") return IeTO(d);
  return false;
}

bool TFiscValidador::ValidaCEP(std::string_view cep, std::string_view uf) {
  Digits d;
  if (!ToDigits(cep, d) || d.size() != 8) return false;
  // 01001-000 gives 1001, inside the SP row that starts at 1000.
  const int prefix = static_cast<int>(Number(d, 5));
  return std::any_of(std::begin(kCepRanges), std::end(kCepRanges), [&](const CepRange& r) {
    return r.uf == uf && prefix >= r.first && prefix <= r.last;
  });
}

}  // namespace validation
