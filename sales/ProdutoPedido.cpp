#include "sales/ProdutoPedido.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <utility>
#include <vector>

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

// A text the indexes answer exactly: upper-casing changes neither it nor a
// value that contains it.
bool BuscaIndexavel(const std::string& texto) {
  return !texto.empty() && rtl::UpperCase(texto) == texto && rtl::LowerCase(texto) == texto;
}

// The condition of the active product of least id whose columns contain the
// text :T (":P" the pattern): the equal values through each column's index,
// the longer ones through the index on its length, the least id taken over
// those few rows (an aggregate over the table itself would walk it in id
// order). One statement, so a scanned code is one round trip. The length is
// written as a number, not bound: a server's plan kept for the statement
// then knows from the index's statistics how few values are longer, and is
// used instead of planning each look-up again.
std::string MenorIdQueContem(const std::vector<const char*>& colunas, std::size_t tamanho) {
  std::string ramos;
  for (const char* coluna : colunas) {
    const std::string c = std::string("Q.") + coluna;
    for (const std::string& condicao :
         {c + " = :T", "LENGTH(" + c + ") > " + std::to_string(tamanho) + " AND " + c + " LIKE :P" +
                               db::Dialect::LikeEscape})
      ramos += std::string(ramos.empty() ? "" : " UNION ALL ") + "SELECT Q.ID FROM PRODUTOS Q WHERE " + condicao +
               " AND COALESCE(Q.INATIVO, 'N') <> 'S'";
  }
  return "P.ID = (SELECT MIN(C.ID) FROM (" + ramos + ") C)";
}

}  // namespace

int TipoDoProduto(const std::string& tipo) {
  long long numero = 0;
  return rtl::TryStrToInt(rtl::Trim(tipo), numero) ? static_cast<int>(numero) : kTipoPeca;
}

TProdutosPedido::TProdutosPedido(db::TCustomConnection& conexao) : conexao_(conexao) {}

TProdutosPedido::~TProdutosPedido() = default;

bool TProdutosPedido::Abrir(const std::string& sql, const db::TParamValues& parametros) {
  std::unique_ptr<db::TQuery>& consulta = consultas_[sql];
  if (!consulta) {
    consulta = std::make_unique<db::TQuery>(conexao_, "QryProduto");
    consulta->SetSQL(sql + " ORDER BY P.ID");
    consulta->Prepare();
  }
  qry_ = consulta.get();
  qry_->Close();
  for (const auto& [nome, valor] : parametros) qry_->ParamByName(nome).SetValue(valor);
  qry_->Open();
  return !qry_->IsEmpty();
}

TProdutoPedido TProdutosPedido::Atual(bool porBarras) const {
  const auto texto = [this](const char* campo) { return qry_->FieldByName(campo).AsString(); };
  const auto moeda = [this](const char* campo) { return qry_->FieldByName(campo).AsCurrency(); };
  const auto real = [this](const char* campo) { return qry_->FieldByName(campo).AsFloat(); };
  const auto inteiro = [this](const char* campo) { return qry_->FieldByName(campo).AsInteger(); };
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
  if (!qry_->FieldByName("G_ID_GRADE").IsNull()) {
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
  if (AbrirPorId(codigo)) return Atual(false);
  return std::nullopt;
}

bool TProdutosPedido::AbrirQueContem(const std::string& texto, bool referencia) {
  if (!BuscaIndexavel(texto)) {
    const char* condicao =
        referencia ? "(UPPER(P.EAN) LIKE :T ESCAPE '\\' OR UPPER(P.REFERENCIA) LIKE :T ESCAPE '\\')"
                   : "UPPER(P.EAN) LIKE :T ESCAPE '\\'";
    return Abrir(std::string(kProduto) + condicao, {{"T", db::Dialect::LikeContains(rtl::UpperCase(texto))}});
  }
  const std::vector<const char*> colunas =
      referencia ? std::vector<const char*>{"EAN", "REFERENCIA"} : std::vector<const char*>{"EAN"};
  return Abrir(std::string(kProduto) + MenorIdQueContem(colunas, rtl::Utf8Length(texto)),
               {{"T", texto}, {"P", db::Dialect::LikeContains(texto)}});
}

bool TProdutosPedido::AbrirPorId(std::int64_t id) {
  return Abrir(std::string(kProduto) + "P.ID = :ID", {{"ID", id}});
}

std::optional<TProdutoPedido> TProdutosPedido::PorBarrasOuReferencia(const std::string& texto, bool referencia) {
  if (!AbrirQueContem(texto, referencia)) return std::nullopt;
  return Atual(!referencia || qry_->FieldByName("REFERENCIA").AsString().empty());
}

std::optional<TProdutoPedido> TProdutosPedido::Localizar(const std::string& texto, bool lista) {
  std::optional<TProdutoPedido> achado;
  try {
    if (rtl::Utf8Length(texto) < kTamanhoBarras) {
      achado = PorCodigo(texto);
      if (!achado) achado = PorBarrasOuReferencia(texto, false);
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

bool TProdutosPedido::CodigoDeProduto(const std::string& texto) {
  if (rtl::Utf8Length(texto) >= kTamanhoBarras) return false;
  try {
    return PorCodigo(texto).has_value();
  } catch (const db::EDatabaseError&) {
    return false;
  }
}

std::optional<TProdutoPedido> TProdutosPedido::LocalizarGrade(const std::string& texto) {
  for (const char* coluna : {"G.ID_GRADE", "G.GRADE_BARRAS"})
    if (Abrir(std::string(kProdutoGrade) + coluna + " = :T", {{"T", texto}})) return Atual(false);
  return std::nullopt;
}

namespace {

// The characters that upper-case to a character of an upper-cased text, on
// both engines: itself, its lower case and the two letters whose upper case
// is a plain one (long s, dotless i).
std::vector<std::string> FormasDoCaractere(const std::string& maiusculo) {
  std::vector<std::string> formas = {maiusculo};
  if (const std::string minusculo = rtl::LowerCase(maiusculo); minusculo != maiusculo) formas.push_back(minusculo);
  if (maiusculo == "S") formas.emplace_back("\xC5\xBF");
  if (maiusculo == "I") formas.emplace_back("\xC4\xB1");
  return formas;
}

// Every text that upper-cases to the first `n` characters of `maiusculo`.
std::vector<std::string> Formas(const std::string& maiusculo, std::size_t n) {
  std::vector<std::string> formas = {""};
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t antes = rtl::Utf8Left(maiusculo, i).size();
    std::vector<std::string> seguintes;
    for (const std::string& caractere : FormasDoCaractere(rtl::Utf8Left(maiusculo, i + 1).substr(antes)))
      for (const std::string& inicio : formas) seguintes.push_back(inicio + caractere);
    formas = std::move(seguintes);
  }
  return formas;
}

// Rows whose composed name or reference can begin with the text. A name
// begins with the trimmed description, or with less of the text when the
// description is that short, or (blank description) with anything; a
// reference begins with the reference or the bar code. So the first one or
// two characters of those columns narrow the rows through their indexes.
class TFiltroIniciais {
public:
  explicit TFiltroIniciais(const std::string& maiusculo) {
    const std::size_t n = std::min<std::size_t>(rtl::Utf8Length(maiusculo), 2);
    const std::string formas = Lista(Formas(maiusculo, n));
    const std::string curtas = n > 1 ? Lista(Formas(maiusculo, 1)) : formas;
    const auto inicio = [n](const char* coluna) {
      return "COALESCE(SUBSTR(P." + std::string(coluna) + ", 1, " + std::to_string(n) + "), '') IN (";
    };
    Condicao = " AND (" + inicio("DESCRICAO") + formas + (n > 1 ? ", " + curtas : "") + ")" +
               " OR COALESCE(SUBSTR(P.DESCRICAO, 1, 1), '') IN (' ', '')" +
               " OR " + inicio("REFERENCIA") + formas + ") OR " + inicio("EAN") + formas + "))";
  }

  std::string Condicao;
  std::vector<std::pair<std::string, std::string>> Parametros;

private:
  std::string Lista(const std::vector<std::string>& valores) {
    std::string lista;
    for (const std::string& valor : valores) {
      const std::string nome = "I" + std::to_string(Parametros.size());
      lista += (lista.empty() ? ":" : ", :") + nome;
      Parametros.emplace_back(nome, valor);
    }
    return lista;
  }
};

}  // namespace

void TProdutosPedido::Pesquisar(db::TQuery& consulta, const std::string& texto, std::int64_t veiculo) {
  const std::string maiusculo = rtl::UpperCase(texto);
  const std::string filtro = std::string(kPesquisa) + (veiculo > 0 ? kPorVeiculo : "");
  const std::string fim = ") X WHERE UPPER(X.nome) LIKE :T ESCAPE '\\' OR UPPER(X.REFERENCIA) LIKE :T ESCAPE '\\' "
                          "ORDER BY X.nome, X.ID" +
                          consulta.Connection().StatementConnection().SQLDialect().Limit(kLinhasPesquisa);
  const auto abrir = [&](const std::string& condicao, const std::string& padrao,
                         const std::vector<std::pair<std::string, std::string>>& parametros) {
    consulta.Close();
    consulta.SetSQL(filtro + condicao + fim);
    consulta.ParamByName("T").SetAsString(padrao);
    if (veiculo > 0) consulta.ParamByName("VEICULO").SetAsInteger(veiculo);
    for (const auto& [nome, valor] : parametros) consulta.ParamByName(nome).SetAsString(valor);
    consulta.Open();
    return !consulta.IsEmpty();
  };
  if (!maiusculo.empty()) {
    const TFiltroIniciais iniciais(maiusculo);
    if (abrir(iniciais.Condicao, db::Dialect::LikeStartsWith(maiusculo), iniciais.Parametros)) return;
  } else if (abrir("", "%", {})) {
    return;
  }
  abrir("", db::Dialect::LikeContains(maiusculo), {});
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
