/*
 * Lists one product's sales and returns over a period and rewrites the cost stored with its
 * movements. Both listings go through Abrir with the parameters from Parametros, and share SQL
 * fragments so that they return the same column names. FiltrarGrade narrows a list in memory,
 * without another query. AlterarCustoProduto applies the same range of days to coupon items, order
 * items and nozzle history.
 */
#include "cashier/HistoricoProduto.h"

#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

// The period as a half-open range of days, so that a time on the last day counts.
db::TParams Parametros(const TPeriodoProduto& p) {
  db::TParams params;
  params.Add("PRODUTO").SetAsInteger(p.Produto);
  params.Add("DATA1").SetAsDate(p.Data1.DateOnly());
  // For 1 to 31 March the limits are 1 March and 1 April, and the queries compare with "<", so 31
  // March 23:59 is included.
  params.Add("DATA2").SetAsDate(p.Data2.DateOnly().IncDay(1));
  return params;
}

void Abrir(db::TQuery& q, const std::string& sql, const TPeriodoProduto& p) {
  q.Close();
  q.SetSQL(sql);
  q.Params() = Parametros(p);
  // Each query passed in must therefore return a column named DATA_PAG, by alias if need be.
  q.SetFieldType("DATA_PAG", db::TFieldType::DateTime);
  q.Open();
}

constexpr const char* kColunasPedido =
    "SELECT P.ID AS NUMEROPEDIDO, P.NOME, P.ID_CLIENTE, I.DESCRICAO_ADIC, I.ID_GRADE, I.VL_CUSTO, ";
// Each part is made 0 before adding, because null plus a number is null in SQL: a DESCONTO of 5
// with a null DESCONTO_RAT gives 5.
constexpr const char* kDescontosPedido =
    "I.VALOR, COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0) AS DESCONTO, "
    "COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0) AS ACRESCIMO, ";
// An item belongs to the order with the same ID and TIPO_PEDIDO. The fragment already opens the
// WHERE clause, so callers continue it with AND.
constexpr const char* kJuncaoPedido =
    "FROM QX_PEDIDO_ITEM I JOIN QX_PEDIDO P ON P.ID = I.ID AND P.TIPO_PEDIDO = I.TIPO_PEDIDO "
    "WHERE I.ID_PRODUTO = :PRODUTO";

}  // namespace

// UNION ALL pairs columns by position and takes the names from the first SELECT: a coupon's COO
// arrives as NUMEROPEDIDO, VALOR_LIQ as TOTAL and SERIAL as TIPO_PEDIDO. A column added to one
// half needs its counterpart at the same place in the other. Cancelled rows are returned with
// their flags, not filtered out.
void AbrirVendasProduto(db::TQuery& q, const TPeriodoProduto& p) {
  Abrir(q,
        std::string(kColunasPedido) + "I.QTD, I.UN, " + kDescontosPedido +
            "I.TOTAL, P.DATA_PAG, I.CANCELADO, P.CANCELADO AS PEDIDOCANC, P.TIPO_PEDIDO " + kJuncaoPedido +
            " AND P.DATA_PAG >= :DATA1 AND P.DATA_PAG < :DATA2 AND P.DATA_EMISSAO IS NULL "
            "UNION ALL "
            "SELECT C.COO, C.NOME, C.ID_CLIENTE, I.DESCRICAO_ADIC, I.ID_GRADE, I.VL_CUSTO, I.QTD, I.UNIDADE, I.VALOR, "
            "COALESCE(I.DESCONTO, 0) + COALESCE(I.DESCONTO_RAT, 0), "
            "COALESCE(I.ACRESCIMO, 0) + COALESCE(I.ACRESCIMO_RAT, 0), I.VALOR_LIQ, "
            "C.DATA_MOVIMENTO, I.CANCELADO, C.CANCELADO, C.SERIAL "
            "FROM CF_CUPOM_ITEM I JOIN CF_CUPOM C ON C.COO = I.COO AND C.SERIAL = I.SERIAL "
            "WHERE I.ID_PRODUTO = :PRODUTO AND C.DATA_MOVIMENTO >= :DATA1 AND C.DATA_MOVIMENTO < :DATA2",
        p);
}

// The period applies to the return date, not the payment: an item paid in January and returned in
// March is listed in March. Orders without a payment date are left out.
void AbrirDevolucoesProduto(db::TQuery& q, const TPeriodoProduto& p) {
  Abrir(q,
        std::string(kColunasPedido) + "I.QTD_DEVOLUCAO AS QTD, I.UN, " + kDescontosPedido +
            "I.VALOR_DEVOLUCAO AS TOTAL, I.DATA_DEVOLUCAO AS DATA_PAG, I.CANCELADO, P.CANCELADO AS PEDIDOCANC, "
            "P.TIPO_PEDIDO " +
            kJuncaoPedido +
            " AND I.DATA_DEVOLUCAO >= :DATA1 AND I.DATA_DEVOLUCAO < :DATA2 AND P.DATA_PAG IS NOT NULL",
        p);
}

void FiltrarGrade(db::TDataSet& lista, const std::string& grade) {
  const std::string texto = rtl::UpperCase(rtl::Trim(grade));
  if (texto.empty()) {
    lista.SetFiltered(false);
    return;
  }
  // The text may stand anywhere in the description, so "az" finds "Azul". It is captured by value
  // because the dataset uses the filter after this function has returned.
  lista.SetFilter([texto](const db::TDataSet& d) {
    return rtl::UpperCase(d.FieldByName("DESCRICAO_ADIC").AsString()).find(texto) != std::string::npos;
  });
  lista.SetFiltered(true);
}

void AlterarCustoProduto(core::Tdm& dm, const TPeriodoProduto& p, double custo) {
  db::TParams params = Parametros(p);
  params.Add("CUSTO").SetAsFloat(custo);
  // Opened before the first update and committed after the last, so an exception in between skips
  // the commit for all three tables.
  db::TTransaction transacao(dm.Conexao);
  dm.Conexao.ExecSQL("UPDATE CF_CUPOM_ITEM SET VL_CUSTO = :CUSTO WHERE ID_PRODUTO = :PRODUTO AND EXISTS "
                     "(SELECT 1 FROM CF_CUPOM C WHERE C.COO = CF_CUPOM_ITEM.COO AND C.SERIAL = CF_CUPOM_ITEM.SERIAL "
                     "AND C.DATA_MOVIMENTO >= :DATA1 AND C.DATA_MOVIMENTO < :DATA2)",
                     params);
  dm.Conexao.ExecSQL("UPDATE QX_PEDIDO_ITEM SET VL_CUSTO = :CUSTO WHERE ID_PRODUTO = :PRODUTO AND EXISTS "
                     "(SELECT 1 FROM QX_PEDIDO P WHERE P.ID = QX_PEDIDO_ITEM.ID "
                     "AND P.TIPO_PEDIDO = QX_PEDIDO_ITEM.TIPO_PEDIDO "
                     "AND P.DATA_PAG >= :DATA1 AND P.DATA_PAG < :DATA2)",
                     params);
  // The history rows are reached through BICOS, so the product a nozzle has there now decides
  // which rows get the cost.
  dm.Conexao.ExecSQL("UPDATE BICOSABASTHIST SET VL_CUSTO = :CUSTO WHERE DATA >= :DATA1 AND DATA < :DATA2 "
                     "AND NRBICO IN (SELECT B.NRBICO FROM BICOS B WHERE B.CODIGO = :PRODUTO)",
                     params);
  transacao.Commit();
}

}  // namespace cashier
