#pragma once
// A non-negative amount in Portuguese words with its currency names, as
// receipts and the fuel book's terms write it ("UM MIL E CENTO E DEZ REAIS,
// VINTE E CINCO CENTAVOS"). The text follows every change of the amount,
// the currency names and the letter case.

#include <string>

namespace core {

enum class TTipoTexto { ttMaiuscula, ttMinuscula };

class TValorPorExtenso {
public:
  TValorPorExtenso();

  double Valor() const { return valor_; }
  // A negative amount raises std::invalid_argument "O valor deve ser sempre
  // maior ou igual a 0,00" and keeps the current one.
  void SetValor(double valor);

  const std::string& MoedaNoSingular() const { return singular_; }
  const std::string& MoedaNoPlural() const { return plural_; }
  void SetMoedaNoSingular(const std::string& moeda);
  void SetMoedaNoPlural(const std::string& moeda);

  TTipoTexto TipoDoTexto() const { return tipo_; }
  void SetTipoDoTexto(TTipoTexto tipo);

  const std::string& Texto() const { return texto_; }

  // The words of a non-negative amount (below one trillion).
  static std::string Extenso(double valor, const std::string& singular, const std::string& plural);

private:
  void Calcular();

  double valor_ = 0;
  std::string singular_ = "REAL";
  std::string plural_ = "REAIS";
  TTipoTexto tipo_ = TTipoTexto::ttMaiuscula;
  std::string texto_;
};

}  // namespace core
