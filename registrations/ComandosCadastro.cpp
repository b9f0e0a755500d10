/*
 * Builds and runs parameterised INSERT and UPDATE statements from lists of column and value pairs.
 * Table and column names become part of the SQL text and so pass through Nome, while values are
 * bound by Parametros under the column's name. The caller's query object is reused: each write
 * closes it and replaces its SQL. Alterados reduces a set of values to the changed ones, a result
 * that suits Alterar, which does nothing for an empty list.
 */
#include "registrations/ComandosCadastro.h"

#include <stdexcept>

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Insert.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace registrations {

namespace {

// Throws std::invalid_argument before any SQL is run when the name is not a plain identifier.
const std::string& Nome(const std::string& nome) {
  if (!db::Dialect::IsIdentifier(nome)) throw std::invalid_argument("nome inválido no comando: '" + nome + "'");
  return nome;
}

std::string TextoInsercao(const std::string& tabela, const TColunasValores& colunas) {
  std::vector<std::string> nomes;
  for (const auto& [coluna, valor] : colunas) nomes.push_back(Nome(coluna));
  return db::InsertSql(Nome(tabela), nomes);
}

void Parametros(db::TQuery& comando, const TColunasValores& valores, const std::string& sufixo = "") {
  for (const auto& [coluna, valor] : valores) comando.ParamByName(coluna + sufixo).SetValue(valor);
}

}  // namespace

std::int64_t InserirRetornando(db::TQuery& comando, const std::string& tabela, const TColunasValores& colunas,
                               const std::string& chave) {
  comando.Close();
  const db::Dialect& dialeto = comando.Connection().StatementConnection().SQLDialect();
  comando.SetSQL(TextoInsercao(tabela, colunas) + dialeto.Returning(Nome(chave)));
  Parametros(comando, colunas);
  // Opened rather than executed, because the RETURNING clause makes the insert yield a row; its
  // only field is the new key.
  comando.Open();
  const std::int64_t id = comando.Fields(0).AsInteger();
  comando.Close();
  return id;
}

void Inserir(db::TQuery& comando, const std::string& tabela, const TColunasValores& colunas) {
  comando.Close();
  comando.SetSQL(TextoInsercao(tabela, colunas));
  Parametros(comando, colunas);
  comando.ExecSQL();
}

// `onde` needs at least one pair, since WHERE is written regardless. A null value in it matches no
// row, as SQL's = is not true for NULL. Changing the key ID gives "SET ID = :ID WHERE ID = :ID_W".
std::int64_t Alterar(db::TQuery& comando, const std::string& tabela, const TColunasValores& colunas,
                     const TColunasValores& onde) {
  if (colunas.empty()) return 0;
  std::vector<std::string> sets, condicoes;
  for (const auto& [coluna, valor] : colunas) sets.push_back(Nome(coluna) + " = :" + coluna);
  // The key's parameters carry a suffix: the key itself may be among the
  // columns changed.
  for (const auto& [coluna, valor] : onde) condicoes.push_back(Nome(coluna) + " = :" + coluna + "_W");
  comando.Close();
  comando.SetSQL("UPDATE " + Nome(tabela) + " SET " + rtl::Join(sets, ", ") + " WHERE " +
                 rtl::Join(condicoes, " AND "));
  Parametros(comando, colunas);
  Parametros(comando, onde, "_W");
  return comando.ExecSQL();
}

// Columns found only in `carregados` are ignored, and if one appears there twice, its first value
// is compared.
TColunasValores Alterados(const TColunasValores& novos, const TColunasValores& carregados) {
  TColunasValores alterados;
  for (const auto& [coluna, valor] : novos) {
    bool igual = false;
    for (const auto& [c, v] : carregados)
      if (c == coluna) {
        igual = v == valor;
        break;
      }
    if (!igual) alterados.emplace_back(coluna, valor);
  }
  return alterados;
}

}  // namespace registrations
