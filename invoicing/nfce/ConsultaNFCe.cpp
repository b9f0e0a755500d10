/*
 * Turns a filter into the SQL that lists fiscal coupons, derives from three stored texts which
 * actions a coupon permits, and adds a cash tender to a coupon that has none. The list query is
 * built as text first and bound afterwards, so the parameters set at the end must match the
 * conditions added on the way. The action rules touch no database: protocol, cancel mark and
 * returned XML go in as strings and a set of flags comes out. The three functions share no state
 * and can be called in any order.
 */
#include "invoicing/nfce/ConsultaNFCe.h"

#include "core/dm.h"
#include "invoicing/nfce/PedidosNFCe.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace invoicing::nfce {

void PesquisarNFCe(db::TQuery& q, const TFiltroNFCe& filtro) {
  std::string sql =
      "SELECT C.COO, C.SERIAL, C.NUMERONFCE, C.SERIENFCE, C.CANCELADO, C.MSG_RETORNO, C.XML_CANCELAMENTO, "
      "C.INFADICIONALNFCE, C.DATAHORA, C.DATA_MOVIMENTO, C.ID_CAIXA, C.XML_RETORNO, C.CHAVENFCE, C.PROTOCOLONFCE, "
      "C.PROTOCOLONFCECANCEL, C.ID_CLIENTE, C.CPF_CNPJ, C.NOME, C.ENDERECO, C.NUMERO, C.BAIRRO, C.CEP, C.COMPLEMENTO, "
      "C.UF, C.CIDADE, C.CODMUN, C.ID_CONTRIBUINTE, "
      "(SELECT COALESCE(SUM(I.VALOR_LIQ), 0) FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL AND "
      "COALESCE(I.CANCELADO, 'N') <> 'S') AS TOTALCUPOM, "
      "(SELECT MIN(P.ID) FROM QX_PEDIDO P WHERE P.COO = C.COO AND P.SERIAL = C.SERIAL) AS PEDIDO "
      "FROM CF_CUPOM C WHERE C.DATA_MOVIMENTO >= :DataI AND C.DATA_MOVIMENTO < :DataF AND COALESCE(C.NAOFISCAL, 'N') <> 'S' AND "
      "EXISTS (SELECT 1 FROM CF_CUPOM_ITEM I WHERE I.COO = C.COO AND I.SERIAL = C.SERIAL)";
  // The search text is trimmed once here, and both the number conversion and the key prefix below
  // use the trimmed form.
  const std::string busca = rtl::Trim(filtro.Busca);
  long long numero = 0;
  switch (filtro.Pesquisa) {
    case TPesquisaNFCe::Todos: break;
    case TPesquisaNFCe::Sequencial:
    case TPesquisaNFCe::NumeroNFCe:
      // A text that is no number matches no coupon.
      sql += rtl::TryStrToInt(busca, numero)
                 ? std::string(filtro.Pesquisa == TPesquisaNFCe::Sequencial ? " AND C.COO = :BUSCA"
                                                                            : " AND C.NUMERONFCE = :BUSCA")
                 : std::string(" AND 1 = 0");
      break;
    // LikeEscape goes with the pattern LikeStartsWith builds at binding time; keep the two
    // together, or the escaping in the pattern loses its meaning.
    case TPesquisaNFCe::ChaveNFCe: sql += " AND C.CHAVENFCE LIKE :BUSCA" + std::string(db::Dialect::LikeEscape); break;
  }
  switch (filtro.Situacao) {
    case TSituacaoNFCe::Todos: break;
    case TSituacaoNFCe::Autorizado:
      sql += " AND COALESCE(C.PROTOCOLONFCE, '') <> '' AND COALESCE(C.CANCELADO, 'N') <> 'S'";
      break;
    case TSituacaoNFCe::Pendente:
      // A null or blank protocol counts as pending and a null CANCELADO as not cancelled. A coupon
      // marked 'S' is left out of both this list and the authorised one.
      sql += " AND COALESCE(C.PROTOCOLONFCE, '') = '' AND COALESCE(C.CANCELADO, 'N') <> 'S'";
      break;
    case TSituacaoNFCe::Cancelado: sql += " AND C.CANCELADO = 'S'"; break;
  }
  q.Close();
  q.SetSQL(sql + " ORDER BY C.COO DESC, C.SERIAL");
  // The whole last day, whatever time the stored dates carry.
  q.ParamByName("DataI").SetAsDateTime(filtro.Inicio.DateOnly());
  // The upper bound is exclusive: an end of 31/01 at 14:00 becomes 01/02 at 00:00, and the
  // condition is "less than".
  q.ParamByName("DataF").SetAsDateTime(filtro.Fim.DateOnly().IncDay(1));
  // BUSCA is bound only if the text holds it. A number search on "abc" ends in "1 = 0" and has no
  // such parameter.
  if (filtro.Pesquisa == TPesquisaNFCe::ChaveNFCe)
    q.ParamByName("BUSCA").SetAsString(db::Dialect::LikeStartsWith(busca));
  else if (sql.find(":BUSCA") != std::string::npos)
    q.ParamByName("BUSCA").SetAsInteger(numero);
  q.Open();
}

// Blank and space-only texts count as missing. With no protocol and CANCELADO 'N', everything but
// Cancelar is on; with a protocol, an XML and 'N', only Cancelar is.
TAcoesNFCe AcoesDoCupom(const std::string& protocolo, const std::string& cancelado, const std::string& xmlRetorno) {
  const bool autorizado = !rtl::Trim(protocolo).empty();
  const bool cancelada = rtl::Trim(cancelado) == "S";
  TAcoesNFCe a;
  a.Cancelar = autorizado && !cancelada;
  a.Transmitir = !autorizado && !cancelada;
  // The second half leaves the query open to an authorised coupon whose XML is missing, even when
  // it is cancelled.
  a.Consultar = (!autorizado && !cancelada) || (autorizado && rtl::Trim(xmlRetorno).empty());
  a.Informar = !autorizado && !cancelada;
  // Depends on the protocol alone, so a cancelled coupon that was never authorised keeps this
  // action.
  a.Pagamentos = !autorizado;
  return a;
}

bool IncluirPagamentoDinheiro(core::Tdm& dm, const TCupomNFCe& cupom, double total, const rtl::Variant& empresa) {
  db::TConnection& c = dm.Conexao;
  const db::TParamValues chave = {{"COO", cupom.COO}, {"SERIAL", cupom.SERIAL}};
  // The count ignores CANCELADO, so a cancelled tender also prevents the insert.
  if (c.ExecScalar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = :COO AND SERIAL = :SERIAL", chave).AsInteger() > 0)
    return false;
  db::TParamValues params = chave;
  params.emplace_back("VALOR", total);
  params.emplace_back("EMPRESA", empresa);
  // ITEM and INDICE can be fixed at 1 because the count above found no other tender for this
  // coupon.
  c.ExecSQL("INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, DESCRICAO, VALOR, CANCELADO, INDICE, ID_CONTRIBUINTE) "
            "VALUES (:COO, :SERIAL, 1, 'DINHEIRO', :VALOR, 'N', 1, :EMPRESA)",
            params);
  return true;
}

}  // namespace invoicing::nfce
