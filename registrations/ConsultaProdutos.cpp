/*
 * Searches products by code or by name and leaves the result open in sqlp_. The joins give one row
 * per combination, so a product with 2 variants and 3 applications appears 6 times. The query is
 * wrapped in an outer SELECT so that conditions can use computed columns such as nome.
 */
#include "registrations/ConsultaProdutos.h"

#include "platform/db/Dialect.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace registrations {

namespace {

// Products joined to their variants and to their applications' vehicles.
constexpr const char* kLinhas =
    "SELECT * FROM ("
    " SELECT P.ID, G.ID_GRADE,"
    "  COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(G.DESCRICAO, '') || ' ' || COALESCE(P.COMPLEMENTO, '') ||"
    "  ' ' || COALESCE(V.MODELO, '') || ' ' || COALESCE(A.DESCRICAO, '') AS nome,"
    "  CASE WHEN G.VALOR > 0 THEN G.VALOR ELSE P.VALOR_VENDA END AS valor_venda,"
    "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.ESTOQUE ELSE P.ESTOQUE END AS estoque,"
    "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.DEPOSITO ELSE P.QTD_DEPOSITO END AS qtd_deposito,"
    "  P.INATIVO, P.REFERENCIA, P.EAN, P.ID_FATOR, P.LOCALIZACAO, G.DESCRICAO AS DESC_GRADE"
    " FROM PRODUTOS P"
    " LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID"
    " LEFT JOIN PRODUTOS_APLIC A ON A.ID_PRODUTO = P.ID"
    " LEFT JOIN VEICULOS V ON V.ID = A.ID_VEICULO"
    ") X WHERE ";

}  // namespace

TConsultaProdutos::TConsultaProdutos(db::TCustomConnection& conexao) : sqlp_(conexao, "sqlp") {}

// `condicao` goes into the SQL as it stands and must contain the parameter named. AND follows it,
// so an OR inside would need its own parentheses. A NULL INATIVO counts as active.
void TConsultaProdutos::Abrir(const std::string& condicao, const std::string& parametro, const std::string& valor) {
  std::string sql = kLinhas + condicao;
  if (!vInativo) sql += " AND COALESCE(INATIVO, 'N') <> 'S'";
  sql += " ORDER BY nome, ID";
  sqlp_.Close();
  sqlp_.SetSQL(sql);
  sqlp_.ParamByName(parametro).SetAsString(valor);
  sqlp_.Open();
}

// Tries REFERENCIA, then EAN, each first as a prefix and then anywhere in the text; the first
// search with rows wins.
void TConsultaProdutos::PorCodigo(const std::string& texto) {
  for (const char* coluna : {"REFERENCIA", "EAN"}) {
    const std::string condicao = std::string("COALESCE(") + coluna + ", '') <> '' AND UPPER(" + coluna +
                                 ") LIKE :REFERENCIA" + db::Dialect::LikeEscape;
    const std::string maiusculo = rtl::UpperCase(texto);
    for (const std::string& padrao : {db::Dialect::LikeStartsWith(maiusculo), db::Dialect::LikeContains(maiusculo)}) {
      Abrir(condicao, "REFERENCIA", padrao);
      if (!sqlp_.IsEmpty()) return;
    }
  }
  // The code itself: among the products that have a bar code.
  Abrir("COALESCE(EAN, '') <> '' AND EAN LIKE :REFERENCIA", "REFERENCIA", "%");
  // Text that is not a number becomes 0. If no row has that ID, the cursor goes to the first row
  // and the whole list stays open.
  const long long codigo = rtl::StrToIntDef(rtl::Trim(texto), 0);
  if (!sqlp_.Locate("ID", {codigo})) sqlp_.First();
}

// Matches from the start of the composed name, so "CAMISETA AZUL" finds the variant AZUL P of
// CAMISETA, but "AZUL" alone does not.
void TConsultaProdutos::PorNome(const std::string& texto) {
  Abrir("UPPER(nome) LIKE :nome" + std::string(db::Dialect::LikeEscape), "nome",
        db::Dialect::LikeStartsWith(rtl::UpperCase(texto)));
}

}  // namespace registrations
