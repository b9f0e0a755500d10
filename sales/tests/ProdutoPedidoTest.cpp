// What a typed code resolves to, the live search and the dependent prices.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"
#include "sales/ProdutoPedido.h"
#include "sales/tests/PedidoFixture.h"

namespace {

using rtl::Currency;

class ProdutoPedidoTest : public PedidoFixture {
protected:
  sales::TProdutosPedido Produtos() { return sales::TProdutosPedido(Dm().Conexao); }
};

TEST_F(ProdutoPedidoTest, CodeCascade) {
  const long long porId = NovoProduto("PORCA", 1, "7890000000017");
  const long long comRef = NovoProduto("CORREIA", 50, "7891111111115", "7891111111115");
  const long long curto = NovoProduto("CABO", 9, "55512");
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, GRADE_BARRAS) "
                 "VALUES (:P, 'G000001', 'AZUL M', 12, '2000000000015')",
                 {{"P", porId}});
  sales::TProdutosPedido p = Produtos();

  auto achado = p.Localizar(std::to_string(porId));
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, porId);
  EXPECT_FALSE(achado->PorBarras);

  achado = p.Localizar("55512");  // not a code: a bar code that contains it
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, curto);
  EXPECT_TRUE(achado->PorBarras);

  achado = p.Localizar("7890000000017");
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, porId);
  EXPECT_TRUE(achado->PorBarras);

  achado = p.Localizar("7891111111115");  // has a reference: counts as typed
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, comRef);
  EXPECT_FALSE(achado->PorBarras);

  achado = p.Localizar("G000001");
  ASSERT_TRUE(achado);
  EXPECT_TRUE(achado->PorGrade);
  EXPECT_EQ(achado->ID_GRADE, "G000001");
  EXPECT_EQ(achado->DESC_GRADE, "AZUL M");
  EXPECT_EQ(achado->VALOR_GRADE, Currency::FromDouble(12));

  achado = p.Localizar("2000000000015");
  ASSERT_TRUE(achado);
  EXPECT_TRUE(achado->PorGrade);

  EXPECT_FALSE(p.Localizar("NAO EXISTE NADA"));
  EXPECT_FALSE(p.Localizar("' OR 1=1 --"));

  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE ID = :ID", {{"ID", curto}});
  EXPECT_FALSE(p.Localizar(std::to_string(curto)));
}

// The first active product by code whose bar code (or reference) contains
// the text: the "contains" search over the whole table that the look-ups
// answered with before they went through the indexes.
long long PrimeiroQueContem(db::TConnection& conn, const std::string& texto, bool referencia) {
  const std::string sql = std::string("SELECT P.ID FROM PRODUTOS P WHERE COALESCE(P.INATIVO, 'N') <> 'S' AND ") +
                          (referencia ? "(UPPER(P.EAN) LIKE :T ESCAPE '\\' OR UPPER(P.REFERENCIA) LIKE :T ESCAPE '\\')"
                                      : "UPPER(P.EAN) LIKE :T ESCAPE '\\'") +
                          " ORDER BY P.ID" + conn.SQLDialect().Limit(1);
  const rtl::Variant id = conn.ExecScalar(sql, {{"T", db::Dialect::LikeContains(rtl::UpperCase(texto))}});
  return id.IsNull() ? 0 : id.AsInteger();
}

TEST_F(ProdutoPedidoTest, IndexedLookupsAnswerAsTheContainsSearch) {
  const long long caixa = NovoProduto("CAIXA 12", 60, "17891000000013");  // holds the unit's code
  const long long unidade = NovoProduto("UNIDADE", 5, "7891000000013");
  const long long inativo = NovoProduto("INATIVO", 5, "77892000000019");
  const long long ativo = NovoProduto("ATIVO", 5, "7892000000019");
  const long long longo = NovoProduto("CONTEM EAN8", 5, "7891234500011");
  const long long ean8 = NovoProduto("EAN8", 5, "78912345");
  const long long porReferencia = NovoProduto("REF LONGA", 5, "", "XR7893000000015");
  const long long porEan = NovoProduto("EAN IGUAL", 5, "7893000000015");
  const long long minusculas = NovoProduto("MINUSCULAS", 5, "", "abcdefghijklmn");
  const long long espaco = NovoProduto("ESPACO", 5, "7894 000000012");
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE ID = :ID", {{"ID", inativo}});
  sales::TProdutosPedido p = Produtos();

  struct Caso {
    const char* texto;
    bool lista;  // the product-list picker: no reference
    long long id;
    bool porBarras;
  };
  const Caso casos[] = {
      {"7891000000013", false, caixa, true},           // a longer code of a lower product wins
      {"7892000000019", false, ativo, true},           // an inactive product is never found
      {"78912345", false, longo, true},                // short: within a 13-digit code
      {"7893000000015", false, porReferencia, false},  // a reference holds it: typed
      {"7893000000015", true, porEan, true},           // the picker looks at bar codes only
      {"ABCDEFGHIJKLMN", false, minusculas, false},    // letters compare upper-cased
      {"abcdefghijklmn", false, minusculas, false},
      {"7894 000000012", false, espaco, true},
      {"4 0000000", false, espaco, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    const auto achado = caso.lista ? p.LocalizarNaLista(caso.texto) : p.Localizar(caso.texto);
    ASSERT_TRUE(achado);
    EXPECT_EQ(achado->ID, caso.id);
    EXPECT_EQ(achado->PorBarras, caso.porBarras);
    const bool referencia = !caso.lista && rtl::Utf8Length(caso.texto) >= 13;
    EXPECT_EQ(achado->ID, PrimeiroQueContem(Conn(), caso.texto, referencia));
  }
  for (const long long codigo : {unidade, ean8}) EXPECT_EQ(p.Localizar(std::to_string(codigo))->ID, codigo);
  EXPECT_FALSE(p.Localizar("7899999999999"));

  // The statements stay prepared between look-ups; what they find does not.
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE ID = :ID", {{"ID", caixa}});
  EXPECT_EQ(p.Localizar("7891000000013")->ID, unidade);
  const long long novo = NovoProduto("NOVO", 5, "7899999999999");
  ASSERT_TRUE(p.Localizar("7899999999999"));
  EXPECT_EQ(p.Localizar("7899999999999")->ID, novo);
}

// "%", "_" and "\" typed in the code box or the live search are characters
// like any other: "%" sold the product of least id, and listed every row.
TEST_F(ProdutoPedidoTest, TypedWildcardsAreCharacters) {
  const long long primeiro = NovoProduto("PARAFUSO", 1, "7890000000017");
  const long long porcento = NovoProduto("DESCONTO 50%", 1, "12%45");
  const long long sublinhado = NovoProduto("CABO_USB", 1, "", "A_B");
  const long long barra = NovoProduto("BARRA\\INVERTIDA", 1, "98\\76");
  sales::TProdutosPedido p = Produtos();
  struct Caso {
    const char* texto;
    long long id;  // 0: nothing
  };
  for (const Caso& caso : {Caso{"%", porcento}, Caso{"_", 0}, Caso{"\\", barra}, Caso{"2%4", porcento},
                           Caso{"7_9", 0}, Caso{"789000000001_", 0}, Caso{"%%%%%%%%%%%%%", 0},
                           Caso{"_____________", 0}}) {
    SCOPED_TRACE(caso.texto);
    const auto achado = p.Localizar(caso.texto);
    EXPECT_EQ(achado ? achado->ID : 0, caso.id);
  }
  db::TQuery consulta(Dm().Conexao);
  struct Busca {
    const char* texto;
    std::vector<long long> ids;
  };
  for (const Busca& busca : {Busca{"%", {porcento}}, Busca{"_", {sublinhado}}, Busca{"\\", {barra}},
                             Busca{"50%", {porcento}}, Busca{"PARA%", {}}, Busca{"C_BO", {}}, Busca{"A_", {sublinhado}}}) {
    SCOPED_TRACE(busca.texto);
    sales::TProdutosPedido::Pesquisar(consulta, busca.texto, 0);
    std::vector<long long> ids;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) ids.push_back(consulta.FieldByName("ID").AsInteger());
    EXPECT_EQ(ids, busca.ids);
  }
  EXPECT_EQ(p.Localizar(std::to_string(primeiro))->ID, primeiro);
}

TEST_F(ProdutoPedidoTest, KindOfAProduct) {
  EXPECT_EQ(sales::TipoDoProduto("8"), 8);
  EXPECT_EQ(sales::TipoDoProduto(""), 1);
  EXPECT_EQ(sales::TipoDoProduto("X"), 1);
}

TEST_F(ProdutoPedidoTest, LiveSearchByNameOrReferenceAndVehicle) {
  const long long oleo = NovoProduto("OLEO MOTOR 5W30", 40, "", "OL-530");
  const long long filtro = NovoProduto("FILTRO DE OLEO", 25, "789123");
  Conn().ExecSQL("INSERT INTO VEICULOS (ID, MARCA, MODELO) VALUES (7, 'FIAT', 'UNO')");
  Conn().ExecSQL("INSERT INTO PRODUTOS_APLIC (ID_PRODUTO, ID_VEICULO, DESCRICAO) VALUES (:P, 7, 'MOTOR 1.0')",
                 {{"P", filtro}});
  db::TQuery consulta(Dm().Conexao);
  sales::TProdutosPedido::Pesquisar(consulta, "oleo", 0);
  ASSERT_EQ(consulta.RecordCount(), 1);  // beginning first
  EXPECT_EQ(consulta.FieldByName("ID").AsInteger(), oleo);
  sales::TProdutosPedido::Pesquisar(consulta, "DE OLEO", 0);
  ASSERT_EQ(consulta.RecordCount(), 1);  // then anywhere
  EXPECT_EQ(consulta.FieldByName("ID").AsInteger(), filtro);
  EXPECT_EQ(consulta.FieldByName("REFERENCIA").AsString(), "789123");  // the bar code without a reference
  sales::TProdutosPedido::Pesquisar(consulta, "OL-5", 0);
  EXPECT_EQ(consulta.RecordCount(), 1);
  sales::TProdutosPedido::Pesquisar(consulta, "O", 7);
  ASSERT_EQ(consulta.RecordCount(), 1);
  EXPECT_EQ(consulta.FieldByName("ID").AsInteger(), filtro);
}

// The live search as it ran before it was narrowed by the indexes: every
// row, first by the text as a beginning, then anywhere (the text's "%", "_"
// and "\" taken as they are).
std::vector<std::string> PesquisaAntes(db::TConnection& conn, const std::string& texto, long long veiculo) {
  const std::string sql =
      "SELECT * FROM ("
      " SELECT P.ID, G.ID_GRADE,"
      "  TRIM(COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(G.DESCRICAO, '') || ' ' ||"
      "  COALESCE(P.COMPLEMENTO, '')) AS nome,"
      "  CASE WHEN COALESCE(P.REFERENCIA, '') <> '' THEN P.REFERENCIA ELSE P.EAN END AS REFERENCIA"
      " FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID"
      " WHERE COALESCE(P.INATIVO, 'N') <> 'S'" +
      std::string(veiculo > 0 ? " AND EXISTS (SELECT 1 FROM PRODUTOS_APLIC A WHERE A.ID_PRODUTO = P.ID AND "
                                "A.ID_VEICULO = :VEICULO)"
                              : "") +
      ") X WHERE UPPER(X.nome) LIKE :T ESCAPE '\\' OR UPPER(X.REFERENCIA) LIKE :T ESCAPE '\\' ORDER BY X.nome, X.ID";
  const std::string maiusculo = rtl::UpperCase(texto);
  std::vector<std::string> linhas;
  for (const std::string& padrao : {db::Dialect::LikeStartsWith(maiusculo), db::Dialect::LikeContains(maiusculo)}) {
    db::TQuery q(conn);
    q.SetSQL(sql);
    q.ParamByName("T").SetAsString(padrao);
    if (veiculo > 0) q.ParamByName("VEICULO").SetAsInteger(veiculo);
    for (q.Open(); !q.Eof(); q.Next())
      linhas.push_back(q.FieldByName("ID").AsString() + "/" + q.FieldByName("ID_GRADE").AsString() + " " +
                       q.FieldByName("nome").AsString());
    if (!linhas.empty()) break;
  }
  return linhas;
}

std::vector<std::string> Linhas(db::TQuery& q) {
  std::vector<std::string> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back(q.FieldByName("ID").AsString() + "/" + q.FieldByName("ID_GRADE").AsString() + " " +
                     q.FieldByName("nome").AsString());
  return linhas;
}

TEST_F(ProdutoPedidoTest, NarrowedLiveSearchListsWhatTheWholeTableDid) {
  NovoProduto("  OLEO COM ESPACOS", 10);
  NovoProduto("oleo minusculo", 10);
  NovoProduto("ÓLEO ACENTO", 10);
  NovoProduto("óleo acento", 10);
  NovoProduto("OLEO INATIVO", 10);
  const long long semNome = NovoProduto("", 10);
  const long long camisa = NovoProduto("CAMISA", 10);
  const long long curto = NovoProduto("O", 10);
  NovoProduto("FILTRO", 10, "", "OL-530");
  NovoProduto("PALHETA", 10, "ol123");
  NovoProduto("sabão", 10);
  NovoProduto("FILTRO DE OLEO 5W30", 10, "789123");
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE DESCRICAO = 'OLEO INATIVO'");
  Conn().ExecSQL("UPDATE PRODUTOS SET COMPLEMENTO = 'LEO' WHERE ID = :ID", {{"ID", curto}});
  Conn().ExecSQL("UPDATE PRODUTOS SET DESCRICAO = NULL WHERE ID = :ID", {{"ID", semNome}});
  for (const auto& [produto, grade, descricao] :
       {std::tuple{semNome, "G1", "OLEO DA GRADE"}, std::tuple{camisa, "G2", "AZUL"}, std::tuple{camisa, "G3", "VERDE"}})
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR) VALUES (:P, :G, :D, 0)",
                   {{"P", produto}, {"G", std::string(grade)}, {"D", std::string(descricao)}});
  Conn().ExecSQL("INSERT INTO VEICULOS (ID, MARCA, MODELO) VALUES (7, 'FIAT', 'UNO')");
  Conn().ExecSQL("INSERT INTO PRODUTOS_APLIC (ID_PRODUTO, ID_VEICULO, DESCRICAO) VALUES (:P, 7, 'X')",
                 {{"P", camisa}});

  db::TQuery consulta(Dm().Conexao);
  for (const char* texto : {"oleo", "OLEO D", "ÓLEO", "ó", "CAMISA AZ", "CAMISA", "O ", "OL", "S",
                            "SABÃ", "DE OLEO", "5W", "OL_5", "%", " ", "NADA"}) {
    SCOPED_TRACE(texto);
    sales::TProdutosPedido::Pesquisar(consulta, texto, 0);
    EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0));
  }
  sales::TProdutosPedido::Pesquisar(consulta, "CAMISA AZ", 0);
  EXPECT_EQ(Linhas(consulta), std::vector<std::string>{std::to_string(camisa) + "/G2 CAMISA AZUL"});
  sales::TProdutosPedido::Pesquisar(consulta, "c", 7);
  EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), "c", 7));
  EXPECT_EQ(consulta.RecordCount(), 2);
}

TEST_F(ProdutoPedidoTest, LiveSearchListsTheFirstRowsByName) {
  const int total = static_cast<int>(sales::TProdutosPedido::kLinhasPesquisa) + 5;
  for (int i = total; i >= 1; --i) NovoProduto("PARAFUSO " + std::to_string(1000 + i), 1);
  db::TQuery consulta(Dm().Conexao);
  sales::TProdutosPedido::Pesquisar(consulta, "para", 0);
  std::vector<std::string> antes = PesquisaAntes(Conn(), "para", 0);
  ASSERT_EQ(antes.size(), static_cast<std::size_t>(total));
  antes.resize(static_cast<std::size_t>(sales::TProdutosPedido::kLinhasPesquisa));
  EXPECT_EQ(Linhas(consulta), antes);
}

TEST_F(ProdutoPedidoTest, CustomerTableAndDepositPrices) {
  const long long produto = NovoProduto("PNEU", 300);
  Conn().ExecSQL("INSERT INTO TABELA_PRECO (ID, DESCRICAO) VALUES (4, 'FROTAS')");
  Conn().ExecSQL("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (:P, 4, 280)",
                 {{"P", produto}});
  const long long frota = NovoCliente("FROTA LTDA", 4);
  const long long avulso = NovoCliente("AVULSO");
  EXPECT_EQ(sales::TProdutosPedido::PrecoTabelaCliente(Dm().Conexao, frota, produto), Currency::FromDouble(280));
  EXPECT_EQ(sales::TProdutosPedido::PrecoTabelaCliente(Dm().Conexao, avulso, produto), Currency());
  EXPECT_EQ(sales::TProdutosPedido::PrecoTabelaCliente(Dm().Conexao, 0, produto), Currency());
  Conn().ExecSQL("INSERT INTO PRODUTOS_DEPOSITO (ID_PRODUTO, ID_DEPOSITO, QTD, VALOR) VALUES (:P, 2, 5, 310)",
                 {{"P", produto}});
  EXPECT_EQ(sales::TProdutosPedido::PrecoDeposito(Dm().Conexao, produto, 2), Currency::FromDouble(310));
  EXPECT_EQ(sales::TProdutosPedido::PrecoDeposito(Dm().Conexao, produto, 3), Currency());
}

}  // namespace
