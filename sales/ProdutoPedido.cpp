#include "sales/ProdutoPedido.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace sales {

namespace {

constexpr std::size_t kTamanhoBarras = 13;

constexpr const char* kProduto =
    "SELECT P.*, NULL AS G_ID_GRADE, NULL AS G_DESCRICAO, NULL AS G_VALOR FROM PRODUTOS P "
    "WHERE COALESCE(P.INATIVO, 'N') <> 'S' AND ";
constexpr const char* kProdutoGrade =
    "SELECT P.*, G.ID_GRADE AS G_ID_GRADE, G.DESCRICAO AS G_DESCRICAO, G.VALOR AS G_VALOR "
    "FROM PRODUTOS P INNER JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID "
    "WHERE COALESCE(P.INATIVO, 'N') <> 'S' AND ";

constexpr const char* kPesquisa =
    "SELECT * FROM ("
    " SELECT P.ID, G.ID_GRADE,"
    "  TRIM(COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(G.DESCRICAO, '') || ' ' ||"
    "  COALESCE(P.COMPLEMENTO, '')) AS nome,"
    "  CASE WHEN G.VALOR > 0 THEN G.VALOR ELSE P.VALOR_VENDA END AS valor_venda,"
    "  P.VL_ATACADO,"
    "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.ESTOQUE ELSE P.ESTOQUE END AS estoque,"
    "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.DEPOSITO ELSE P.QTD_DEPOSITO END AS qtd_deposito,"
    "  P.INATIVO, P.LOCALIZACAO,"
    "  CASE WHEN COALESCE(P.REFERENCIA, '') <> '' THEN P.REFERENCIA ELSE P.EAN END AS REFERENCIA"
    " FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID"
    " WHERE COALESCE(P.INATIVO, 'N') <> 'S'";
constexpr const char* kPorVeiculo =
    " AND EXISTS (SELECT 1 FROM PRODUTOS_APLIC A WHERE A.ID_PRODUTO = P.ID AND A.ID_VEICULO = :VEICULO)";

bool NumeroInteiro(const std::string& texto, long long& numero) {
  return rtl::IsAllDigits(texto) && rtl::TryStrToInt(texto, numero);
}

}  // namespace

int TipoDoProduto(const std::string& tipo) {
  long long numero = 0;
  return rtl::TryStrToInt(rtl::Trim(tipo), numero) ? static_cast<int>(numero) : kTipoPeca;
}

bool TProdutosPedido::Abrir(const std::string& sql, const db::TParamValues& parametros) {
  qry_.Close();
  qry_.SetSQL(sql + " ORDER BY P.ID");
  for (const auto& [nome, valor] : parametros) qry_.ParamByName(nome).SetValue(valor);
  qry_.Open();
  return !qry_.IsEmpty();
}

TProdutoPedido TProdutosPedido::Atual(bool porBarras) const {
  const auto texto = [this](const char* campo) { return qry_.FieldByName(campo).AsString(); };
  const auto moeda = [this](const char* campo) { return qry_.FieldByName(campo).AsCurrency(); };
  const auto real = [this](const char* campo) { return qry_.FieldByName(campo).AsFloat(); };
  const auto inteiro = [this](const char* campo) { return qry_.FieldByName(campo).AsInteger(); };
  TProdutoPedido p;
  p.ID = inteiro("ID");
  p.EAN = texto("EAN");
  p.REFERENCIA = texto("REFERENCIA");
  p.DESCRICAO = texto("DESCRICAO");
  p.UNIDADE = texto("UNIDADE");
  p.TIPO = TipoDoProduto(texto("TIPO"));
  long long tipo = 0;
  p.TipoInformado = rtl::TryStrToInt(rtl::Trim(texto("TIPO")), tipo);
  p.VALOR_VENDA = moeda("VALOR_VENDA");
  p.VL_ATACADO = moeda("VL_ATACADO");
  p.VALOR_CUSTO = moeda("VALOR_CUSTO");
  p.ICMS_STB = texto("ICMS_STB");
  p.ICMS_ALIQ = real("ICMS_ALIQ");
  p.ISS_ALIQ = real("ISS_ALIQ");
  p.ESTOQUE = real("ESTOQUE");
  p.ESTOQUE_MIN = real("ESTOQUE_MIN");
  p.KM_GARANTIA = static_cast<int>(inteiro("KM_GARANTIA"));
  p.DT_GARANTIA = static_cast<int>(inteiro("DT_GARANTIA"));
  p.ID_VENDEDOR = inteiro("ID_VENDEDOR");
  p.PorBarras = porBarras;
  if (!qry_.FieldByName("G_ID_GRADE").IsNull()) {
    p.PorGrade = true;
    p.ID_GRADE = texto("G_ID_GRADE");
    p.DESC_GRADE = texto("G_DESCRICAO");
    p.VALOR_GRADE = moeda("G_VALOR");
  }
  return p;
}

std::optional<TProdutoPedido> TProdutosPedido::PorCodigo(const std::string& texto) {
  long long codigo = 0;
  if (!NumeroInteiro(texto, codigo)) return std::nullopt;
  if (Abrir(std::string(kProduto) + "P.ID = :ID", {{"ID", codigo}})) return Atual(false);
  return std::nullopt;
}

std::optional<TProdutoPedido> TProdutosPedido::PorBarrasOuReferencia(const std::string& texto, bool referencia) {
  const std::string padrao = "%" + rtl::UpperCase(texto) + "%";
  const char* condicao = referencia ? "(UPPER(P.EAN) LIKE :T OR UPPER(P.REFERENCIA) LIKE :T)" : "UPPER(P.EAN) LIKE :T";
  if (!Abrir(std::string(kProduto) + condicao, {{"T", padrao}})) return std::nullopt;
  return Atual(!referencia || qry_.FieldByName("REFERENCIA").AsString().empty());
}

std::optional<TProdutoPedido> TProdutosPedido::Localizar(const std::string& texto, bool lista) {
  std::optional<TProdutoPedido> achado;
  try {
    if (rtl::Utf8Length(texto) < kTamanhoBarras) {
      achado = PorCodigo(texto);
      if (!achado && Abrir(std::string(kProduto) + "UPPER(P.EAN) LIKE :T",
                           {{"T", "%" + rtl::UpperCase(texto) + "%"}}))
        achado = Atual(true);
    } else {
      achado = PorBarrasOuReferencia(texto, !lista);
      if (!achado) {
        long long codigo = 0;
        if (!NumeroInteiro(texto, codigo)) return std::nullopt;
        achado = PorCodigo(texto);
      }
    }
  } catch (const db::EDatabaseError&) {
    return std::nullopt;
  }
  if (achado) return achado;
  if (lista && Abrir(std::string(kProdutoGrade) + "G.ID_GRADE = :T", {{"T", rtl::Trim(texto)}})) return Atual(false);
  return lista ? std::nullopt : LocalizarGrade(rtl::Trim(texto));
}

std::optional<TProdutoPedido> TProdutosPedido::LocalizarGrade(const std::string& texto) {
  for (const char* coluna : {"G.ID_GRADE", "G.GRADE_BARRAS"})
    if (Abrir(std::string(kProdutoGrade) + coluna + " = :T", {{"T", texto}})) return Atual(false);
  return std::nullopt;
}

void TProdutosPedido::Pesquisar(db::TQuery& consulta, const std::string& texto, std::int64_t veiculo) {
  const std::string sql = std::string(kPesquisa) + (veiculo > 0 ? kPorVeiculo : "") +
                          ") X WHERE UPPER(X.nome) LIKE :T OR UPPER(X.REFERENCIA) LIKE :T ORDER BY X.nome, X.ID";
  const std::string maiusculo = rtl::UpperCase(texto);
  for (const std::string& padrao : {maiusculo + "%", "%" + maiusculo + "%"}) {
    consulta.Close();
    consulta.SetSQL(sql);
    consulta.ParamByName("T").SetAsString(padrao);
    if (veiculo > 0) consulta.ParamByName("VEICULO").SetAsInteger(veiculo);
    consulta.Open();
    if (!consulta.IsEmpty()) return;
  }
}

rtl::Currency TProdutosPedido::PrecoTabelaCliente(db::TCustomConnection& conexao, std::int64_t cliente,
                                                  std::int64_t produto) {
  return conexao.StatementConnection()
      .ExecScalar(
          "SELECT T.VALOR FROM TABELA_PRECO_PROD T INNER JOIN CLIENTES C ON C.TABELA = T.ID_TABELA "
          "WHERE C.ID = :CLIENTE AND T.ID_PRODUTO = :PRODUTO",
          {{"CLIENTE", cliente}, {"PRODUTO", produto}})
      .AsCurrency();
}

rtl::Currency TProdutosPedido::PrecoDeposito(db::TCustomConnection& conexao, std::int64_t produto, int deposito) {
  return conexao.StatementConnection()
      .ExecScalar("SELECT VALOR FROM PRODUTOS_DEPOSITO WHERE ID_PRODUTO = :PRODUTO AND ID_DEPOSITO = :DEPOSITO",
                  {{"PRODUTO", produto}, {"DEPOSITO", deposito}})
      .AsCurrency();
}

}  // namespace sales
