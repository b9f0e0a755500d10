#pragma once
// The product record's rules that the product screen and its lists share:
// the type and item-type lists, the tax columns copied from the product's
// classification, the sale-price calculation and the code of a new variant.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "registrations/ComandosCadastro.h"

namespace db {
class TCustomConnection;
class TDataSet;
}

namespace registrations {

// cbxTipo: an empty line, then "1-PADRÃO" ... "10-DERIVADO DE PETRÓLEO", so
// that an item's position is its type number.
const std::vector<std::string>& ItensTipoProduto();
// cbxTipoItem: "00-Mercadoria para Revenda" ... "99-Outras" (position 11).
const std::vector<std::string>& ItensTipoItem();

// The fuel types (2 fuel, 10 petroleum derivative) need an ANP code.
bool TipoComANP(int tipo);

// The 38 tax columns a product copies from its classification at each save.
const std::vector<std::string>& ColunasFiscaisProduto();
// Their values in the classification row given (codes as text, rates as numbers).
TColunasValores ValoresDaClassificacao(const db::TDataSet& classificacao);

// Cost plus the margin in percent, rounded to cents; nothing when the cost
// or the margin is 0 or less.
std::optional<double> CalcularPrecoVenda(double custo, double margem);

// The code of the product's next variant: the product code followed by six
// digits, one above the highest of the product's own variants (000001 for
// the first).
std::string ProximoCodigoGrade(db::TCustomConnection& conexao, std::int64_t produto);

}  // namespace registrations
