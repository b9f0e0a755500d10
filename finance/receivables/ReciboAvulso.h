#pragma once
// The manual receipt of the receivables screen: an A4 page with the
// company's identification, "RECIBO", its number, the amount and the
// declaration that it was received, the place and date, and a signature
// line. Nothing of it is stored.

#include <memory>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace report {
class TReport;
}

namespace finance {

struct TEmpresaRecibo {
  std::string RAZAOSOCIAL, CNPJ, IE, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE1, EMAIL;
};

struct TReciboAvulso {
  TEmpresaRecibo Empresa;
  long long Numero = 0;
  rtl::Currency Valor;
  std::string ValorPorExtenso;
  std::string Cliente;
  std::string Referencia;
  rtl::TDateTime Data;
  std::string Logo;  // a picture file; empty: none

  // "Nº 12"
  std::string TextoNumero() const;
  // "R$ 1.234,50"
  std::string TextoValor() const;
  // "Declaramos para os devidos fins, que recebemos de <cliente> a importância
  // de 1.234,50(<in words>) referente a <referência>, pelo qual dou a plena
  // irrevogável quitação."
  std::string Declaracao() const;
  // "CURITIBA, 5 de março de 2025"
  std::string LocalData() const;
};

std::unique_ptr<report::TReport> MontarReciboAvulso(const TReciboAvulso& recibo);

}  // namespace finance
