/*
 * Copies the current stock of products and fuel tanks into dated rows, each copy made by one
 * INSERT ... SELECT inside the database. The worker-thread overloads open their own connection,
 * take the server's date and call the overloads that work on a given connection; both pairs end in
 * Inserir. One mutex per table serialises the runs of one object, while the NOT EXISTS test and
 * the conflict clause deal with rows written by other stations.
 */
#include "core/SnapshotsEstoque.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace core {

namespace {

// A product without variants counts once, with variant "0"; the variant's
// own price wins when it has one.
constexpr const char* kInsereProdutos =
    "INSERT INTO PRODUTOS_MES (DATA, ID_PRODUTO, COD_GRADE, DESCRICAO, QTD_ESTOQUE, QTD_DEPOSITO, "
    "VALOR_VENDA, VALOR_CUSTO) "
    "SELECT :DATA, P.ID, COALESCE(G.ID_GRADE, '0'), "
    "COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(G.DESCRICAO, ''), "
    "CASE WHEN G.ID_GRADE IS NULL THEN P.ESTOQUE ELSE G.ESTOQUE END, "
    "P.QTD_DEPOSITO, "
    "CASE WHEN COALESCE(G.VALOR, 0) > 0 THEN G.VALOR ELSE P.VALOR_VENDA END, "
    "P.VALOR_CUSTO "
    "FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID "
    "WHERE COALESCE(P.INATIVO, 'N') <> 'S' "
    "AND NOT EXISTS (SELECT 1 FROM PRODUTOS_MES M WHERE M.DATA = :DATA AND M.ID_PRODUTO = P.ID "
    "AND M.COD_GRADE = COALESCE(G.ID_GRADE, '0')) "
    "ON CONFLICT (DATA, ID_PRODUTO, COD_GRADE) DO NOTHING";

// The inner join leaves out a tank whose product is not registered. Prices come from the product;
// description, quantity and volume come from the tank.
constexpr const char* kInsereTanques =
    "INSERT INTO TANQUES_ESTOQUE (DATA, NRTANQUE, ID_PRODUTO, DESCRICAO, QTD_ESTOQUE, VALOR_VENDA, "
    "VALOR_CUSTO, VOLUME) "
    "SELECT :DATA, T.NRTANQUE, T.ID_PRODUTO, T.DESCRICAO, T.QTD_ESTOQUE, P.VALOR_VENDA, "
    "P.VALOR_CUSTO, T.VOLUME "
    "FROM TANQUES T INNER JOIN PRODUTOS P ON P.ID = T.ID_PRODUTO "
    "WHERE NOT EXISTS (SELECT 1 FROM TANQUES_ESTOQUE E WHERE E.DATA = :DATA "
    "AND E.ID_PRODUTO = T.ID_PRODUTO AND E.NRTANQUE = T.NRTANQUE) "
    "ON CONFLICT (DATA, ID_PRODUTO, NRTANQUE) DO NOTHING";

std::int64_t Inserir(db::TConnection& conexao, std::mutex& execucao, const char* sql,
                     rtl::TDateTime data) {
  // Held until the statement ends, not until a surrounding transaction commits; a row inserted
  // meanwhile on another connection is left to the conflict clause.
  std::lock_guard<std::mutex> vez(execucao);
  db::TQuery insere(conexao, "sqlSalvarEstoque");
  insere.SetSQL(sql);
  // The time is dropped so that runs at 14:30 and 18:00 look for the same day's rows.
  insere.ParamByName("DATA").SetAsDate(data.DateOnly());
  return insere.ExecSQL();
}

rtl::TDateTime DataDoServidor(db::TConnection& conexao) {
  db::TQuery hoje(conexao, "sqlDataHoje");
  hoje.SetSQL("SELECT " + conexao.SQLDialect().CurrentDate() + " AS DATA");
  hoje.SetFieldType("DATA", db::TFieldType::Date);
  hoje.Open();
  return hoje.FieldByName("DATA").AsDateTime();
}

}  // namespace

std::int64_t TSnapshotsEstoque::SalvarEstoque(db::TConnection& conexao, rtl::TDateTime data) {
  return Inserir(conexao, produtos_, kInsereProdutos, data);
}

std::int64_t TSnapshotsEstoque::SalvarEstoqueCombustivel(db::TConnection& conexao,
                                                        rtl::TDateTime data) {
  return Inserir(conexao, tanques_, kInsereTanques, data);
}

void TSnapshotsEstoque::SalvarEstoque() {
  db::TConnection propria(conexao_.Params());
  propria.Open();
  // The date is read before the wait in Inserir, so a run held up over midnight still writes the
  // day it read.
  SalvarEstoque(propria, DataDoServidor(propria));
}

void TSnapshotsEstoque::SalvarEstoqueCombustivel() {
  db::TConnection propria(conexao_.Params());
  propria.Open();
  SalvarEstoqueCombustivel(propria, DataDoServidor(propria));
}

}  // namespace core
