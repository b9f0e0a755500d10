#include "core/ValorPorExtenso.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

const char* const kUnidades[] = {"",        "UM",       "DOIS",      "TRES",      "QUATRO",
                                 "CINCO",   "SEIS",     "SETE",      "OITO",      "NOVE",
                                 "DEZ",     "ONZE",     "DOZE",      "TREZE",     "CATORZE",
                                 "QUINZE",  "DEZESSEIS", "DEZESSETE", "DEZOITO",  "DEZENOVE"};
const char* const kDezenas[] = {"",         "DEZ",      "VINTE",   "TRINTA",  "QUARENTA",
                                "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
const char* const kCentenas[] = {"",           "CENTO",      "DUZENTOS",  "TREZENTOS", "QUATROCENTOS",
                                 "QUINHENTOS", "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};

// The words of 0 to 999; 0 has none.
std::string Grupo(int n) {
  if (n == 0) return {};
  if (n < 20) return kUnidades[n];
  if (n < 100) return std::string(kDezenas[n / 10]) + (n % 10 ? std::string(" E ") + kUnidades[n % 10] : "");
  if (n == 100) return "CEM";
  const int resto = n % 100;
  return std::string(kCentenas[n / 100]) + (resto ? " E " + Grupo(resto) : "");
}

void Juntar(std::string& texto, const char* juncao, const std::string& parte) {
  if (!texto.empty()) texto += juncao;
  texto += parte;
}

}  // namespace

TValorPorExtenso::TValorPorExtenso() { Calcular(); }

std::string TValorPorExtenso::Extenso(double valor, const std::string& singular, const std::string& plural) {
  if (valor == 0) return "ZERO " + plural;
  // "1.110,25": the groups of three digits, the cents last.
  std::vector<int> grupos;
  for (const std::string& parte : rtl::Split(rtl::ReplaceAll(rtl::FormatFloat("#,##0.00", valor), ",", "."), '.'))
    grupos.push_back(static_cast<int>(rtl::StrToInt(parte)));
  const int centavos = grupos.back();
  grupos.pop_back();
  const std::size_t n = grupos.size();  // 1 to 4: units, thousands, millions, billions
  std::string texto;
  std::size_t i = 0;
  if (n >= 4) {
    texto = Grupo(grupos[i]) + (grupos[i] == 1 ? " BILHAO" : " BILHOES");
    ++i;
  }
  if (n >= 3) {
    if (grupos[i] != 0) Juntar(texto, ", ", Grupo(grupos[i]) + (grupos[i] == 1 ? " MILHAO" : " MILHOES"));
    ++i;
  }
  if (n >= 2) {
    if (grupos[i] != 0) Juntar(texto, ", ", Grupo(grupos[i]) + " MIL");
    ++i;
  }
  if (grupos[i] > 0) Juntar(texto, " E ", Grupo(grupos[i]));

  const double inteiro = std::trunc(std::round(valor * 100) / 100);
  if (inteiro == 1)
    texto += " " + singular;
  else if (inteiro == 1e6 || inteiro == 1e7 || inteiro == 1e8 || inteiro == 1e9)
    texto += " DE " + plural;
  else if (inteiro > 0)
    texto += " " + plural;

  if (centavos != 0) {
    if (inteiro > 0) texto += ", ";
    texto += Grupo(centavos) + (centavos == 1 ? " CENTAVO" : " CENTAVOS");
    if (inteiro == 0) texto += " DE " + singular;
  }
  return texto;
}

void TValorPorExtenso::Calcular() {
  const std::string texto = Extenso(valor_, singular_, plural_);
  texto_ = tipo_ == TTipoTexto::ttMaiuscula ? rtl::UpperCase(texto) : rtl::LowerCase(texto);
}

void TValorPorExtenso::SetValor(double valor) {
  if (valor < 0) throw std::invalid_argument("O valor deve ser sempre maior ou igual a 0,00");
  if (valor == valor_) return;
  valor_ = valor;
  Calcular();
}

void TValorPorExtenso::SetMoedaNoSingular(const std::string& moeda) {
  if (rtl::SameText(moeda, singular_)) return;
  singular_ = moeda;
  Calcular();
}

void TValorPorExtenso::SetMoedaNoPlural(const std::string& moeda) {
  if (rtl::SameText(moeda, plural_)) return;
  plural_ = moeda;
  Calcular();
}

void TValorPorExtenso::SetTipoDoTexto(TTipoTexto tipo) {
  if (tipo == tipo_) return;
  tipo_ = tipo;
  Calcular();
}

}  // namespace core
