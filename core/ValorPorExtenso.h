#pragma once
// An amount in Portuguese words ("trinta e um reais e cinco centavos"), with
// the currency's names written after the whole part; blank names give the
// number alone ("trinta e um").

#include <string>

namespace core {

enum class TTipoTexto { Minusculo, Maiusculo };

class TValorPorExtenso {
public:
  std::string MoedaNoSingular = "real";
  std::string MoedaNoPlural = "reais";
  TTipoTexto TipoDoTexto = TTipoTexto::Minusculo;

  // Refuses a negative value ("O valor deve ser sempre maior ou igual a 0,00").
  void SetValor(double valor);
  double Valor() const { return valor_; }
  const std::string& Texto() const { return texto_; }

private:
  double valor_ = 0;
  std::string texto_;
};

// The words of a whole number (0 to 999.999.999.999), lower case.
std::string NumeroPorExtenso(long long numero);

}  // namespace core
