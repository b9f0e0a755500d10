/*
 * Tests the numbers and codes of fiscal notes by table lookup, by check-digit arithmetic and, for
 * the RE and drawback numbers, by the current year. CNPJ and CPF are passed on to the shared
 * validator, while the other check digits are worked out here. The helpers do no checking of their
 * own, so each public test settles length and digits before it converts or indexes the text.
 * Nothing is kept between calls.
 */
#include "nfe/model/ValidadoresDFe.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/Strings.h"
#include "platform/validation/FiscValidador.h"

namespace nfe {

namespace {

// Searched from end to end, so the order is free. CodigoMunicipioValido uses the same list for its
// first two digits, so a state added here also admits its municipalities.
constexpr std::array<int, 29> kCodigosUF = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25,
                                            41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17, 90, 91};

constexpr std::array<std::string_view, 28> kSiglasUF = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};

// Municipalities created with a code whose check digit does not hold.
constexpr std::array<int, 9> kMunicipiosExcecao = {2201919, 2202251, 2201988, 2611533, 3117836,
                                                   3152131, 4305871, 5203939, 5203962};

// BACEN country table.
constexpr std::array<int, 254> kPaises = {
    9946, 132,  7560, 175,  230,  370,  400,  418,  434,  477,  531,  590,  639,  647,  655,  698,
    728,  736,  779,  809,  9950, 817,  833,  850,  876,  884,  2291, 906,  973,  990,  981,  1015,
    1058, 1082, 1112, 310,  1155, 1198, 1279, 1457, 1414, 1490, 1511, 1546, 1376, 1538, 7889, 1589,
    1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775, 8885, 1830, 1872, 1902, 1937, 1961, 1988, 1953,
    1996, 2003, 2321, 7838, 2356, 2402, 6874, 2445, 2399, 2437, 2470, 2461, 2453, 2496, 2518, 7544,
    2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050,
    3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450, 3514, 3557, 3573, 3611, 3654,
    3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111, 4200, 4235, 4260, 4278,
    4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 3595,
    4723, 4740, 4766, 4774, 4855, 4880, 4885, 4936, 930,  4995, 4901, 5053, 4944, 4952, 4979, 4985,
    5010, 5070, 5088, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 9970, 5665, 5738,
    5754, 5780, 5800, 5452, 5762, 5860, 5894, 5932, 5991, 6033, 6114, 6076, 9903, 6238, 6254, 6289,
    6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777, 6904, 6912, 6971, 7102, 7153, 6955, 6980,
    6998, 699,  7005, 7200, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7595, 7600, 7641, 7676,
    7706, 7722, 7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273, 8281,
    8311, 8338, 8451, 8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653, 8958};

template <class Container, class T>
bool Contem(const Container& c, const T& v) {
  return std::find(std::begin(c), std::end(c), v) != std::end(c);
}

// The digits of a document number written with or without its mask; empty
// when anything else is in the text.
// Check digit of the CNPJ and CPF rules: weights rising from 2 at the right,
// restarting after `pesoMaximo`; 0 for remainders below 2.
int DigitoDocumento(std::string_view digitos, int pesoMaximo) {
  // With "12345678" and a maximum of 9 the products add up to 156; 156 % 11 is 2, so the digit is
  // 9. Remainders 0 and 1 would give 11 and 10, which do not fit in one digit.
  int soma = 0, peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == pesoMaximo ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

// The date comes from the system clock in UTC, so the year turns at midnight UTC, not local time.
int AnoCorrenteDoisDigitos() {
  const auto hoje = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day ymd(hoje);
  return static_cast<int>(ymd.year()) % 100;
}

// Takes digits only, and few enough for an int; the callers here pass two or three. Empty text
// gives 0.
int Numero(std::string_view digitos) {
  int n = 0;
  for (char c : digitos) n = n * 10 + (c - '0');
  return n;
}

// Mod-11 digit whose weights run 1, 2, 3, ... from the right.
int DigitoPesosCrescentes(std::string_view digitos) {
  // Unlike DigitoDocumento, the weights never restart: a text of 19 digits reaches weight 19. For
  // "12" the sum is 2*1 + 1*2 = 4 and the digit 7.
  long soma = 0;
  int peso = 1;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it, ++peso) soma += (*it - '0') * peso;
  const int resto = static_cast<int>(soma % 11);
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

int DigitoModulo11(std::string_view digitos) { return DigitoDocumento(digitos, 9); }

bool CNPJValido(std::string_view CNPJ) { return validation::TFiscValidador::ValidaCNPJ(CNPJ); }

bool CPFValido(std::string_view CPF) { return validation::TFiscValidador::ValidaCPF(CPF); }

bool CNPJouCPFValido(std::string_view documento) {
  // Digits are counted without the mask: "123.456.789-09" has 14 characters but 11 digits, so it
  // is tested as a CPF.
  return rtl::OnlyDigits(documento).size() > 11 ? CNPJValido(documento) : CPFValido(documento);
}

bool CodigoUFValido(int cUF) { return Contem(kCodigosUF, cUF); }

// Of each first letter of a sigla, one bit for each second letter it takes.
constexpr std::array<std::uint32_t, 26> kSegundasLetrasUF = [] {
  // "SP" sets bit 15 of entry 18. The siglas must be two capital letters, since they index the
  // table directly.
  std::array<std::uint32_t, 26> letras{};
  for (const std::string_view sigla : kSiglasUF) letras[sigla[0] - 'A'] |= std::uint32_t{1} << (sigla[1] - 'A');
  return letras;
}();

bool SiglaUFValida(std::string_view UF) {
  if (UF.size() != 2) return false;
  // Unsigned arithmetic turns a character below 'A' into a huge number, so the single test against
  // 26 covers both ends and also guards the index and the shift. Lower case fails too: 'a' gives
  // 32.
  const unsigned primeira = static_cast<unsigned char>(UF[0]) - 'A', segunda = static_cast<unsigned char>(UF[1]) - 'A';
  return primeira < 26 && segunda < 26 && (kSegundasLetrasUF[primeira] >> segunda & 1) != 0;
}

bool AnoMesValido(std::string_view AAMM) {
  if (AAMM.size() != 4 || !rtl::IsAllDigits(AAMM)) return false;
  const int mes = Numero(AAMM.substr(2, 2));
  return mes >= 1 && mes <= 12;
}

bool CodigoMunicipioValido(int cMun) {
  // Accepted ahead of the state test, which would refuse its prefix 99.
  if (cMun == 9999999) return true;
  // Compared without the last digit, so a listed municipality passes only with its listed digit,
  // even where the formula below would give another.
  for (int excecao : kMunicipiosExcecao)
    if (cMun / 10 == excecao / 10) return cMun == excecao;
  // Leaves exactly seven digits, which the fixed positions below rely on.
  if (cMun < 1000000 || cMun > 9999999) return false;
  const std::string d = std::to_string(cMun);
  if (!CodigoUFValido(Numero(d.substr(0, 2))) || d.substr(2, 4) == "0000") return false;
  // The last weight is 0 to leave the check digit out. For 3550308 the products are 3, 10, 5, 0,
  // 3, 0; adding their digits, 10 counts as 1, gives 12, and 10 - 2 is the final 8.
  static constexpr int kPesos[7] = {1, 2, 1, 2, 1, 2, 0};
  int total = 0;
  for (int i = 0; i < 7; ++i) {
    const int produto = (d[i] - '0') * kPesos[i];
    total += produto / 10 + produto % 10;
  }
  const int s = total % 10;
  return d[6] - '0' == (s == 0 ? 0 : 10 - s);
}

int CodigoPaisValido(int cPais) { return Contem(kPaises, std::abs(cPais) % 10000) ? 1 : 0; }

bool ModeloRefNFValido(int modelo, double versao) {
  return versao < 4.0 ? modelo == 1 : (modelo == 1 || modelo == 2);
}

bool NumeroREValido(std::string_view nRE) {
  if (nRE.empty() || nRE == "000000000000") return true;
  if (nRE.size() != 12 || !rtl::IsAllDigits(nRE)) return false;
  const int ano = Numero(nRE.substr(0, 2));
  const int sequencia = Numero(nRE.substr(9, 3));
  // The year may be one off the current one: in 2025, 24 to 26 pass. The sequence 000 is refused.
  return std::abs(ano - AnoCorrenteDoisDigitos()) <= 1 && sequencia >= 1 && sequencia <= 999;
}

bool NumeroDrawbackValido(std::string_view nDraw) {
  std::string d = rtl::OnlyDigits(nDraw);
  // The longer form has two more digits in front; without them the year is again the first two:
  // "20250012345" becomes "250012345".
  if (d.size() == 11) d = d.substr(2);
  if (d.size() != 9) return false;
  const int ano = Numero(d.substr(0, 2));
  return std::abs(ano - AnoCorrenteDoisDigitos()) <= 2 && DigitoModulo11(d.substr(0, 8)) == d[8] - '0';
}

bool NumeroRECOPIValido(std::string_view nRECOPI) {
  const std::string d = rtl::OnlyDigits(nRECOPI);
  if (d.size() != 20) return false;
  // The second check digit also covers the first one.
  return DigitoPesosCrescentes(d.substr(0, 18)) == d[18] - '0' &&
         DigitoPesosCrescentes(d.substr(0, 19)) == d[19] - '0';
}

bool NVEValido(std::string_view NVE) {
  if (NVE.size() != 6) return false;
  const auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return letra(NVE[0]) && letra(NVE[1]) && rtl::IsAllDigits(NVE.substr(2));
}

bool TextoSoDeDigitos(std::string_view texto) { return rtl::IsAllDigits(texto); }

std::string ValidarGTIN(std::string_view GTIN) {
  const std::string_view codigo = rtl::TrimView(GTIN);
  if (!rtl::IsAllDigits(codigo)) return "GTIN inválido: só são aceitos dígitos";
  const std::size_t n = codigo.size();
  // Also refuses an empty code, so n - 1 cannot wrap below.
  if (n != 8 && n != 12 && n != 13 && n != 14) return "GTIN inválido: deve ter 8, 12, 13 ou 14 dígitos";
  // Weights 3 and 1 alternate from the digit next to the check digit.
  int soma = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const int peso = (n - 1 - i) % 2 == 1 ? 3 : 1;
    soma += (codigo[i] - '0') * peso;
  }
  // For "12345670" the weighted sum is 60; 10 - 0 gives 10, which the outer remainder turns into
  // the digit 0.
  const int digito = (10 - soma % 10) % 10;
  return codigo[n - 1] - '0' == digito ? std::string() : "GTIN inválido: dígito verificador não confere";
}

std::string GTINDoItem(std::string_view cEAN) {
  std::string codigo = rtl::Trim(cEAN);
  // Only the comparison uses upper case; a real code comes back trimmed but not validated, which
  // is ValidarGTIN's work.
  return rtl::UpperCase(codigo) == kSemGTIN ? std::string() : codigo;
}

}  // namespace nfe
