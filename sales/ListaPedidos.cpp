/*
 * Assembles one SELECT over QX_PEDIDO from fixed pieces of text, binds its parameters and opens it
 * on the caller's query. The pieces go in order: type, date range, optional search condition,
 * state, sorting. Everything that can refuse the typed text runs before the query is touched.
 */
#include "sales/ListaPedidos.h"

#include <stdexcept>

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace sales {

namespace {

// The WHERE is already open here, so each later piece starts with AND. The LEFT JOIN keeps orders
// without a seller, and COALESCE gives 0 to an order with no live item.
constexpr const char* kColunas =
    "SELECT P.*, "
    "COALESCE((SELECT SUM(I.TOTAL) FROM QX_PEDIDO_ITEM I WHERE I.ID = P.ID AND I.TIPO_PEDIDO = P.TIPO_PEDIDO "
    "AND I.ID_LOJA = P.ID_LOJA AND I.CANCELADO = 'N'), 0) AS TOTAL, "
    "V.NOME AS Vendedor "
    "FROM QX_PEDIDO P LEFT JOIN VENDEDOR V ON V.ID = P.ID_VENDEDOR "
    "WHERE P.TIPO_PEDIDO = :TIPO";

long long Numero(const std::string& texto) {
  long long numero = 0;
  if (!rtl::TryStrToInt(texto, numero)) throw std::invalid_argument("Favor informar um número para a pesquisa.");
  return numero;
}

}  // namespace

void AbrirListaPedidos(db::TQuery& sqlPedido, const TFiltroPedidos& filtro) {
  std::string sql = kColunas;
  sql += filtro.PorFechamento ? " AND P.DATA_PAG BETWEEN :D1 AND :D2" : " AND P.DATA_CADASTRO BETWEEN :D1 AND :D2";

  const std::string texto = rtl::Trim(filtro.Texto);
  // Stays null when the text is blank; then :BUSCA is not in the statement and must not be bound
  // below.
  rtl::Variant valor;
  if (!texto.empty()) {
    switch (filtro.Busca) {
      case TBuscaPedido::Pedido:
        sql += " AND P.ID = :BUSCA";
        valor = Numero(texto);
        break;
      case TBuscaPedido::Cliente:
        sql += " AND P.ID_CLIENTE = :BUSCA";
        valor = Numero(texto);
        break;
      case TBuscaPedido::CpfCnpj:
        sql += " AND P.CPF_CNPJ = :BUSCA";
        valor = texto;
        break;
      case TBuscaPedido::Nome:
        sql += " AND UPPER(P.NOME) LIKE :BUSCA" + std::string(db::Dialect::LikeEscape);
        valor = db::Dialect::LikeStartsWith(rtl::UpperCase(texto));
        break;
      case TBuscaPedido::Placa:
        sql += " AND UPPER(P.PLACA) = :BUSCA";
        valor = rtl::UpperCase(texto);
        break;
      case TBuscaPedido::Mesa:
        sql += " AND UPPER(P.MESA) = :BUSCA";
        valor = rtl::UpperCase(texto);
        break;
    }
  }

  // Cancelados wins over Fechados when both are set. A null CANCELADO counts as cancelled, so such
  // an order appears only in this list.
  if (filtro.Cancelados)
    sql += " AND COALESCE(P.CANCELADO, 'S') <> 'N'";
  else if (filtro.Fechados)
    sql += " AND P.CANCELADO = 'N' AND (P.COO IS NOT NULL OR P.DATA_PAG IS NOT NULL)";
  else
    sql += " AND P.CANCELADO = 'N' AND P.COO IS NULL AND P.DATA_PAG IS NULL";
  sql += " ORDER BY P.ID";

  sqlPedido.Close();
  sqlPedido.SetSQL(sql);
  sqlPedido.ParamByName("TIPO").SetAsString(filtro.TipoPedido);
  sqlPedido.ParamByName("D1").SetAsDateTime(filtro.Inicio.DateOnly());
  // 86399/86400 of a day is 23:59:59, so BETWEEN takes in the whole last day.
  sqlPedido.ParamByName("D2").SetAsDateTime(filtro.Fim.DateOnly() + (86399.0 / 86400.0));
  if (!valor.IsNull()) sqlPedido.ParamByName("BUSCA").SetValue(valor);
  sqlPedido.SetFieldType("TOTAL", db::TFieldType::Currency);
  sqlPedido.Open();
  sqlPedido.FieldByName("TOTAL").DisplayFormat = "###,###,##0.00";
}

}  // namespace sales
