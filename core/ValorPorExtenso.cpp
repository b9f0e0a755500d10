/*
 * Spells whole numbers and money amounts in Portuguese. A number is cut into three-digit groups
 * from billions down, and each group is worded by one helper and joined to the text so far. An
 * amount is rounded to cents, and its whole part and cents go through that same path separately.
 * The finished text is stored, so currency names and letter case must be set before SetValor is
 * called.
 */
#include "core/ValorPorExtenso.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/rtl/Strings.h"

namespace core {

namespace {

const char* const kUnidades[] = {"",         "um",       "dois",      "três",      "quatro",
                                 "cinco",    "seis",     "sete",      "oito",      "nove",
                                 "dez",      "onze",     "doze",      "treze",     "quatorze",
                                 "quinze",   "dezesseis", "dezessete", "dezoito", "dezenove"};
// Indexes 0 and 1 stay blank because remainders below 20 are taken whole from kUnidades.
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",  "trezentos", "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1 to 999.
std::string Centena(int n) {
  // Exactly 100 is "cem"; "cento" serves 101 to 199, so 121 gives "cento e vinte e um".
  if (n == 100) return "cem";
  std::vector<std::string> partes;
  if (n >= 100) partes.push_back(kCentenas[n / 100]);
  const int resto = n % 100;
  if (resto >= 20) {
    partes.push_back(kDezenas[resto / 10]);
    if (resto % 10) partes.push_back(kUnidades[resto % 10]);
  } else if (resto > 0) {
    partes.push_back(kUnidades[resto]);
  }
  return rtl::Join(partes, " e ");
}

}  // namespace

std::string NumeroPorExtenso(long long numero) {
  if (numero == 0) return "zero";
  struct TGrupo {
    long long divisor;
    const char *singular, *plural;
  };
  const TGrupo grupos[] = {{1000000000LL, "bilhão", "bilhões"}, {1000000, "milhão", "milhões"}, {1000, "mil", "mil"},
                           {1, "", ""}};
  std::string texto;
  long long resto = numero;
  for (const TGrupo& g : grupos) {
    const int parte = static_cast<int>(resto / g.divisor);
    resto %= g.divisor;
    if (parte == 0) continue;
    // One thousand is plain "mil", without "um"; 2100 gives "dois mil e cem".
    std::string palavras = g.divisor == 1000 && parte == 1 ? "mil" : Centena(parte);
    if (g.divisor == 1000 && parte > 1) palavras += " mil";
    if (g.divisor > 1000) palavras += std::string(" ") + (parte == 1 ? g.singular : g.plural);
    if (!texto.empty()) {
      // The last group joins with "e" when it is below a hundred or whole
      // hundreds: "mil e cem", "um milhão e quinhentos mil", but "mil
      // duzentos e trinta", "um milhão quinhentos e vinte mil".
      const bool ultimo = resto == 0;
      texto += ultimo && (parte < 100 || parte % 100 == 0) ? " e " : " ";
    }
    texto += palavras;
  }
  return texto;
}

void TValorPorExtenso::SetValor(double valor) {
  // Both checks come before any assignment, so a refused value leaves the previous amount and text
  // in place.
  if (valor < 0 || std::isnan(valor)) throw std::invalid_argument("O valor deve ser sempre maior ou igual a 0,00");
  // Rounded to cents, as the words read it.
  if (std::llround(valor * 100) > std::llround(kMaiorValor * 100))
    throw std::invalid_argument("O valor deve ser menor que 1.000.000.000.000,00");
  valor_ = valor;
  const long long centavosTotais = std::llround(valor * 100);
  const long long inteiro = centavosTotais / 100;
  const int centavos = static_cast<int>(centavosTotais % 100);
  std::string texto;
  // The whole part is skipped when there are only cents: 0.50 reads "cinquenta centavos", while 0
  // still reads "zero reais".
  if (inteiro > 0 || centavos == 0) {
    texto = NumeroPorExtenso(inteiro);
    const std::string& moeda = inteiro == 1 ? MoedaNoSingular : MoedaNoPlural;
    // Whole millions take "de": 2000000 gives "dois milhões de reais", but 1500000 ends in "mil
    // reais".
    if (!moeda.empty()) texto += (inteiro % 1000000 == 0 && inteiro > 0 ? " de " : " ") + moeda;
  }
  if (centavos > 0) {
    if (!texto.empty()) texto += " e ";
    texto += NumeroPorExtenso(centavos) + (centavos == 1 ? " centavo" : " centavos");
  }
  texto_ = TipoDoTexto == TTipoTexto::Maiusculo ? rtl::UpperCase(texto) : texto;
}

}  // namespace core
