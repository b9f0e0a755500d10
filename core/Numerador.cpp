/*
 * Draws new key values by updating a counter row and reading the result back in the same
 * statement.
 */
#include "core/Numerador.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"

namespace core {

int TNumerador::Incremento(std::string_view vTabela) {
  // The match is case-sensitive: a listed name in lower case gets 1.
  return vTabela == "TNOTADUPLICATA" || vTabela == "CF_DESPESAS" || vTabela == "CF_BANDEIRAS_FPG" ? 2 : 1;
}

std::int64_t TNumerador::CreateID(db::TConnection& conexao, const std::string& vTabela) {
  // The value returned is the last one reserved: for CF_DESPESAS a stored 10 becomes 12, which
  // also covers 11.
  const rtl::Variant valor = conexao.ExecScalar(
      "UPDATE NUMERADOR SET SEQUENCIAL = SEQUENCIAL + :INCREMENTO WHERE TABELA = :TABELA "
      "RETURNING SEQUENCIAL",
      {{"INCREMENTO", Incremento(vTabela)}, {"TABELA", vTabela}});
  // Handing out 0 would give every caller the same key.
  if (valor.IsNull())
    throw db::EDatabaseError("A sequência \"" + vTabela + "\" não está cadastrada na tabela NUMERADOR");
  return valor.AsInteger();
}

}  // namespace core
