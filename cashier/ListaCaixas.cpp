/*
 * Turns the id text into whole numbers and writes the condition that goes with them. Condicao and
 * Vincular both number parameters by position, so they must be given the same list and prefix.
 */
#include "cashier/ListaCaixas.h"

#include <stdexcept>

#include "platform/db/Dialect.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// The prefix becomes part of the statement text, so anything but an identifier raises.
void ExigirIdentificador(const std::string& prefixo) {
  if (!db::Dialect::IsIdentifier(prefixo)) throw std::invalid_argument("prefixo inválido: " + prefixo);
}

}  // namespace

TListaCaixas::TListaCaixas(const std::string& texto) {
  for (const std::string& parte : rtl::Split(texto, ',')) {
    long long id = 0;
    // "12, x, 13" gives 12 and 13.
    if (rtl::TryStrToInt(rtl::Trim(parte), id)) ids_.push_back(static_cast<int>(id));
  }
}

std::string TListaCaixas::Condicao(const std::string& coluna, const std::string& prefixo) const {
  ExigirIdentificador(prefixo);
  // An IN with no values is not standard SQL; Vincular adds no parameters in this case.
  if (ids_.empty()) return "1 = 0";
  std::vector<std::string> marcas;
  for (std::size_t i = 0; i < ids_.size(); ++i) marcas.push_back(":" + prefixo + std::to_string(i));
  return coluna + " IN (" + rtl::Join(marcas, ", ") + ")";
}

void TListaCaixas::Vincular(db::TParams& params, const std::string& prefixo) const {
  for (std::size_t i = 0; i < ids_.size(); ++i) params.Add(prefixo + std::to_string(i)).SetAsInteger(ids_[i]);
}

}  // namespace cashier
