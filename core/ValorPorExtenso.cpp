#include "core/ValorPorExtenso.h"

#include <QLabel>
#include <cmath>

#include "platform/rtl/Strings.h"

namespace core {

namespace {

constexpr const char* kUnidades[] = {"",        "UM",       "DOIS",      "TRES",      "QUATRO",
                                     "CINCO",   "SEIS",     "SETE",      "OITO",      "NOVE",
                                     "DEZ",     "ONZE",     "DOZE",      "TREZE",     "CATORZE",
                                     "QUINZE",  "DEZESSEIS", "DEZESSETE", "DEZOITO",  "DEZENOVE"};
constexpr const char* kDezenas[] = {"",         "DEZ",      "VINTE",    "TRINTA",  "QUARENTA",
                                    "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
constexpr const char* kCentenas[] = {"",             "CENTO",     "DUZENTOS",  "TREZENTOS",
                                     "QUATROCENTOS", "QUINHENTOS", "SEISCENTOS", "SETECENTOS",
                                     "OITOCENTOS",   "NOVECENTOS"};

// Words of a group of up to three digits; nothing for 0.
std::string Grupo(int n) {
  if (n == 0) return {};
  if (n == 100) return "CEM";
  std::string texto;
  const int centena = n / 100;
  const int resto = n % 100;
  if (centena > 0) {
    texto = kCentenas[centena];
    if (resto > 0) texto += " E ";
  }
  if (resto == 0) return texto;
  if (resto < 20) return texto + kUnidades[resto];
  texto += kDezenas[resto / 10];
  if (resto % 10 != 0) texto += std::string(" E ") + kUnidades[resto % 10];
  return texto;
}

// The scale words of a group: singular for exactly one.
std::string Escala(int n, const char* singular, const char* plural) {
  return Grupo(n) + (n == 1 ? singular : plural);
}

}  // namespace

TValorPorExtenso::TValorPorExtenso() { Calcular(); }

std::string TValorPorExtenso::Extenso(long long centavos, const std::string& singular,
                                      const std::string& plural) {
  if (centavos == 0) return "ZERO " + plural;
  const long long inteiro = centavos / 100;
  const int bilhoes = static_cast<int>(inteiro / 1000000000LL);
  const int milhoes = static_cast<int>(inteiro / 1000000 % 1000);
  const int milhares = static_cast<int>(inteiro / 1000 % 1000);
  const int unidades = static_cast<int>(inteiro % 1000);
  const int cents = static_cast<int>(centavos % 100);

  std::string texto;
  auto juntar = [&texto](const char* junta, const std::string& parte) {
    if (!texto.empty()) texto += junta;
    texto += parte;
  };
  if (bilhoes > 0) texto = Escala(bilhoes, " BILHAO", " BILHOES");
  if (milhoes > 0) juntar(", ", Escala(milhoes, " MILHAO", " MILHOES"));
  if (milhares > 0) juntar(", ", Grupo(milhares) + " MIL");
  if (unidades > 0) juntar(" E ", Grupo(unidades));

  if (inteiro == 1)
    texto += " " + singular;
  else if (inteiro == 1000000 || inteiro == 10000000 || inteiro == 100000000 || inteiro == 1000000000)
    texto += " DE " + plural;
  else if (inteiro > 0)
    texto += " " + plural;

  if (cents > 0) {
    if (inteiro > 0) texto += ", ";
    texto += Escala(cents, " CENTAVO", " CENTAVOS");
    if (inteiro == 0) texto += " DE " + singular;
  }
  return texto;
}

void TValorPorExtenso::Calcular() {
  // The words and the currency follow the amount rounded to cents, as it is
  // shown: 0,999 reads as one real, never as "UM" with no currency.
  const long long centavos = std::llround(valor_ * 100);
  const std::string texto = Extenso(centavos, singular_, plural_);
  texto_ = tipo_ == TTipoTexto::ttMaiuscula ? rtl::UpperCase(texto) : rtl::LowerCase(texto);
}

QLabel* TValorPorExtenso::LabelAssociado() const { return static_cast<QLabel*>(label_.data()); }

void TValorPorExtenso::Mostrar() {
  Calcular();
  if (QLabel* label = LabelAssociado()) label->setText(QString::fromStdString(texto_));
}

void TValorPorExtenso::SetValor(long double valor) {
  if (valor < 0 || std::isnan(valor)) throw EValorPorExtenso("O valor deve ser sempre maior ou igual a 0,00");
  if (valor > kMaiorValor)
    throw EValorPorExtenso("O valor deve ser menor que 1.000.000.000.000,00");
  if (valor == valor_) return;
  valor_ = valor;
  Mostrar();
}

void TValorPorExtenso::SetMoedaNoSingular(const std::string& moeda) {
  if (rtl::SameText(moeda, singular_)) return;
  singular_ = moeda;
  Mostrar();
}

void TValorPorExtenso::SetMoedaNoPlural(const std::string& moeda) {
  if (rtl::SameText(moeda, plural_)) return;
  plural_ = moeda;
  Mostrar();
}

void TValorPorExtenso::SetTipoDoTexto(TTipoTexto tipo) {
  if (tipo == tipo_) return;
  tipo_ = tipo;
  Mostrar();
}

void TValorPorExtenso::SetLabelAssociado(QLabel* label) {
  label_ = label;
  if (label) label->setText(QString::fromStdString(texto_));
}

}  // namespace core
