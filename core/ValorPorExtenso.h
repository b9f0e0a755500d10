#pragma once
// An amount in Portuguese words with a currency name, as receipts and the
// fuel book's terms write it ("UM MIL E CENTO E DEZ REAIS, VINTE E CINCO
// CENTAVOS"). The text follows every change of the amount, the currency words
// or the letter case, and an associated label always shows it.
//
//   core::TValorPorExtenso extenso;
//   extenso.SetValor(1110.25);
//   extenso.Texto();  // "UM MIL E CENTO E DEZ REAIS, VINTE E CINCO CENTAVOS"

#include <QPointer>
#include <stdexcept>
#include <string>

class QLabel;
class QObject;

namespace core {

enum class TTipoTexto { ttMaiuscula, ttMinuscula };

// A refused amount (negative, or beyond the largest the words cover); the
// amount and the text stay as they were.
class EValorPorExtenso : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

class TValorPorExtenso {
public:
  // 999.999.999.999,99: the words go up to the billions.
  static constexpr long double kMaiorValor = 999999999999.99L;

  TValorPorExtenso();

  long double Valor() const { return valor_; }
  void SetValor(long double valor);

  const std::string& MoedaNoSingular() const { return singular_; }
  void SetMoedaNoSingular(const std::string& moeda);
  const std::string& MoedaNoPlural() const { return plural_; }
  void SetMoedaNoPlural(const std::string& moeda);

  TTipoTexto TipoDoTexto() const { return tipo_; }
  void SetTipoDoTexto(TTipoTexto tipo);

  // The label follows the text until it is destroyed.
  QLabel* LabelAssociado() const;
  void SetLabelAssociado(QLabel* label);

  const std::string& Texto() const { return texto_; }

  // The words of an amount of cents with these currency words, upper case.
  static std::string Extenso(long long centavos, const std::string& singular, const std::string& plural);

protected:
  // Computes the text from the amount, currency words and case.
  virtual void Calcular();

private:
  void Mostrar();

  long double valor_ = 0;
  std::string singular_ = "REAL";
  std::string plural_ = "REAIS";
  TTipoTexto tipo_ = TTipoTexto::ttMaiuscula;
  QPointer<QObject> label_;  // a QLabel; QPointer drops it when it is destroyed
  std::string texto_;
};

}  // namespace core
