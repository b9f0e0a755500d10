#pragma once
// A bleeding of a cashier opening: one amount per payment form, each written
// as a CF_DESPESAS row of type "SANGRIA", and in the order desk the two
// receipts of each amount (the envelope's and the seller's).

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace cashier {

// The rows of the amount list, in order.
const std::vector<std::string>& FormasSangria();

// An amount as typed, read by the Brazilian convention whatever the
// machine's locale: "." groups thousands (every one is dropped), "," marks
// the decimals ("12,50", "1.250,00"). Text that is not a number, and an
// empty text, give 0.
double ValorSangria(const std::string& texto);

// What the receipt shows of the company record.
struct TEmpresaRecibo {
  std::string NomeFantasia, RazaoSocial, Cnpj, Ie, Endereco, Numero, Complemento, Bairro, Cidade, Uf, Fone;
};

// The receipt of one amount; `via` 1 goes in the envelope, 2 to the seller.
std::vector<std::string> ReciboSangria(const TEmpresaRecibo& empresa, int via, rtl::TDateTime emissao, int caixa,
                                       double valor, const std::string& forma);

}  // namespace cashier
