#pragma once
// The writes of the registration screens: an insert of the columns given
// (returning the key the database assigned) and an update of only the
// columns given, on a statement dataset of the master-data module. Column
// and table names come from the screens' fixed lists and are checked to be
// plain identifiers; every value goes in as a parameter.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Variant.h"

namespace db {
class TQuery;
}

namespace registrations {

using TColunasValores = std::vector<std::pair<std::string, rtl::Variant>>;

// Inserts the row and returns the value of `chave` the database gave it.
std::int64_t InserirRetornando(db::TQuery& comando, const std::string& tabela, const TColunasValores& colunas,
                               const std::string& chave);
// Inserts the row (a table whose key is typed).
void Inserir(db::TQuery& comando, const std::string& tabela, const TColunasValores& colunas);
// Updates the columns given of the rows that match every pair of `onde`;
// returns the rows changed. Nothing to write changes nothing.
std::int64_t Alterar(db::TQuery& comando, const std::string& tabela, const TColunasValores& colunas,
                     const TColunasValores& onde);

// The values of `novos` that differ from those of `carregados` (a column
// missing there counts as changed), in the order of `novos`.
TColunasValores Alterados(const TColunasValores& novos, const TColunasValores& carregados);

}  // namespace registrations
