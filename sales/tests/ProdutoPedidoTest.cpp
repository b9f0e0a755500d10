// What a typed code resolves to, the live search and the dependent prices.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/db/Dialect.h"
#include "platform/db/IndicesDeTexto.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "sales/ProdutoPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "tests/TestSupport.h"
#include "tests/db/DatabaseTest.h"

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
  const long long letras = NovoProduto("LETRAS", 5, "xç-ab12cd");
  const long long comCodigo = NovoProduto("CODIGO DO INATIVO", 5, "7895432100001");
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S', ID = 54321 WHERE ID = :ID", {{"ID", inativo}});
  sales::TProdutosPedido p = Produtos();

  struct Caso {
    const char* texto;
    bool lista;  // the product-list picker: no reference
    long long id;  // 0: nothing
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
      {"54321", false, comCodigo, true},  // an inactive product's code: a bar code that holds it
      {"B12C", false, letras, true},
      {"b12c", false, letras, true},
      {"Ç-A", false, letras, true},
      {"ç-a", false, letras, true},
      {"X", false, letras, true},
      {"ZZ9", false, 0, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    const auto achado = caso.lista ? p.LocalizarNaLista(caso.texto) : p.Localizar(caso.texto);
    const bool referencia = !caso.lista && rtl::Utf8Length(caso.texto) >= 13;
    EXPECT_EQ(achado ? achado->ID : 0, PrimeiroQueContem(Conn(), caso.texto, referencia));
    if (!caso.id) {
      EXPECT_FALSE(achado);
      continue;
    }
    ASSERT_TRUE(achado);
    EXPECT_EQ(achado->ID, caso.id);
    EXPECT_EQ(achado->PorBarras, caso.porBarras);
  }
  for (const long long codigo : {unidade, ean8}) EXPECT_EQ(p.Localizar(std::to_string(codigo))->ID, codigo);
  EXPECT_FALSE(p.Localizar("7899999999999"));

  // The statements stay prepared between look-ups; what they find does not.
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE ID = :ID", {{"ID", caixa}});
  EXPECT_EQ(p.Localizar("7891000000013")->ID, unidade);
  const long long novo = NovoProduto("NOVO", 5, "7899999999999");
  ASSERT_TRUE(p.Localizar("7899999999999"));
  EXPECT_EQ(p.Localizar("7899999999999")->ID, novo);
  EXPECT_EQ(p.Localizar("99999999")->ID, novo);
  Conn().ExecSQL("UPDATE PRODUTOS SET EAN = '7898888888888' WHERE ID = :ID", {{"ID", novo}});
  EXPECT_FALSE(p.Localizar("99999999"));
  EXPECT_EQ(p.Localizar("88888888")->ID, novo);
  Conn().ExecSQL("DELETE FROM PRODUTOS WHERE ID = :ID", {{"ID", novo}});
  EXPECT_FALSE(p.Localizar("88888888"));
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

// A search row as the grid shows it.
std::vector<std::string> Linhas(db::TQuery& q) {
  std::vector<std::string> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back(q.FieldByName("ID").AsString() + "/" + q.FieldByName("ID_GRADE").AsString() + " " +
                     q.FieldByName("nome").AsString() + " " +
                     rtl::FormatFloat("0.##", q.FieldByName("valor_venda").AsFloat()) + " " +
                     rtl::FormatFloat("0.##", q.FieldByName("estoque").AsFloat()) + " " +
                     q.FieldByName("REFERENCIA").AsString());
  return linhas;
}

// The live search as it ran over the whole product table, before the search
// had its own indexed table: every row, first by the text as a beginning,
// then anywhere (the text's "%", "_" and "\" taken as they are); the rows of
// one product with the same name by variant.
std::vector<std::string> PesquisaAntes(db::TConnection& conn, const std::string& texto, long long veiculo,
                                       std::int64_t linhas = sales::TProdutosPedido::kLinhasPesquisa) {
  const std::string sql =
      "SELECT * FROM ("
      " SELECT P.ID, G.ID_GRADE,"
      "  TRIM(COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(G.DESCRICAO, '') || ' ' ||"
      "  COALESCE(P.COMPLEMENTO, '')) AS nome,"
      "  CASE WHEN G.VALOR > 0 THEN G.VALOR ELSE P.VALOR_VENDA END AS valor_venda,"
      "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.ESTOQUE ELSE P.ESTOQUE END AS estoque,"
      "  CASE WHEN COALESCE(P.REFERENCIA, '') <> '' THEN P.REFERENCIA ELSE P.EAN END AS REFERENCIA"
      " FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID"
      " WHERE COALESCE(P.INATIVO, 'N') <> 'S'" +
      std::string(veiculo > 0 ? " AND EXISTS (SELECT 1 FROM PRODUTOS_APLIC A WHERE A.ID_PRODUTO = P.ID AND "
                                "A.ID_VEICULO = :VEICULO)"
                              : "") +
      ") X WHERE UPPER(X.nome) LIKE :T ESCAPE '\\' OR UPPER(X.REFERENCIA) LIKE :T ESCAPE '\\' "
      "ORDER BY X.nome, X.ID, X.ID_GRADE" +
      conn.SQLDialect().Limit(linhas);
  const std::string maiusculo = rtl::UpperCase(texto);
  std::vector<std::string> achadas;
  for (const std::string& padrao : {db::Dialect::LikeStartsWith(maiusculo), db::Dialect::LikeContains(maiusculo)}) {
    db::TQuery q(conn);
    q.SetSQL(sql);
    q.ParamByName("T").SetAsString(padrao);
    if (veiculo > 0) q.ParamByName("VEICULO").SetAsInteger(veiculo);
    q.Open();
    achadas = Linhas(q);
    if (!achadas.empty()) break;
  }
  return achadas;
}

// The search's answers for a table of texts on products and variants with
// accents, mixed case, blanks, wildcards, digits and references, each read
// every way the search reads (the candidates through the indexes, the rows
// in name order, and a screenful of fewer rows than match).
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
  NovoProduto("Coração de Frango", 12, "7891000100103");
  NovoProduto("CORAÇÃO BOVINO", 12, "7891000100110", "REF-9");
  NovoProduto("ÁGUA MINERAL 500ML", 2, "7894900011517");
  NovoProduto("agua de coco", 4, "", "ref-90");
  NovoProduto("DESCONTO 50%", 1, "50%");
  NovoProduto("CABO_USB \\ 2M", 15, "", "C_B");
  NovoProduto("TUBO 1/2\" PVC", 7);
  NovoProduto("ÓLEO ACENTO", 11);  // the same name as another: by code
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE DESCRICAO = 'OLEO INATIVO'");
  Conn().ExecSQL("UPDATE PRODUTOS SET COMPLEMENTO = 'LEO' WHERE ID = :ID", {{"ID", curto}});
  Conn().ExecSQL("UPDATE PRODUTOS SET DESCRICAO = NULL WHERE ID = :ID", {{"ID", semNome}});
  for (const auto& [produto, grade, descricao] :
       {std::tuple{semNome, "G1", "OLEO DA GRADE"}, std::tuple{camisa, "G2", "AZUL"}, std::tuple{camisa, "G3", "VERDE"},
        std::tuple{camisa, "G4", "AZUL"}})
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR) VALUES (:P, :G, :D, 0)",
                   {{"P", produto}, {"G", std::string(grade)}, {"D", std::string(descricao)}});
  Conn().ExecSQL("INSERT INTO VEICULOS (ID, MARCA, MODELO) VALUES (7, 'FIAT', 'UNO')");
  Conn().ExecSQL("INSERT INTO PRODUTOS_APLIC (ID_PRODUTO, ID_VEICULO, DESCRICAO) VALUES (:P, 7, 'X')",
                 {{"P", camisa}});

  db::TQuery consulta(Dm().Conexao);
  using TLimites = sales::TProdutosPedido::TLimitesPesquisa;
  for (const TLimites& limites :
       {TLimites{}, TLimites{200, 1}, TLimites{200, 1000}, TLimites{2, 1}, TLimites{2, 1000}, TLimites{3, 3}}) {
    for (const char* texto :
         {"oleo", "OLEO D", "ÓLEO", "ó", "óleo acento", "CAMISA AZ", "CAMISA", "O ", "OL", "S", "SABÃ", "DE OLEO",
          "5W", "OL_5", "%", "50%", "_", "\\", "_B", " ", "NADA", "coração", "CORA", "çã", "ÇÃO", "Ç", "água", "agua",
          "GUA", "7", "789", "7891000", "100103", "00", "REF", "ref-9", "EF-9", "500ML", "C", "CO", "COR", "A",
          "\"", "LEO", "E", "/2\" P", "2\"", "O 1/2\""}) {
      SCOPED_TRACE(std::string(texto) + " with " + std::to_string(limites.Linhas) + " rows, " +
                   std::to_string(limites.CandidatosDoInicio) + " candidates");
      sales::TProdutosPedido::Pesquisar(consulta, texto, 0, limites);
      EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0, limites.Linhas));
    }
    sales::TProdutosPedido::Pesquisar(consulta, "c", 7, limites);
    EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), "c", 7, limites.Linhas));
  }
  sales::TProdutosPedido::Pesquisar(consulta, "CAMISA AZ", 0);
  EXPECT_EQ(Linhas(consulta), (std::vector<std::string>{std::to_string(camisa) + "/G2 CAMISA AZUL 10 0 ",
                                                        std::to_string(camisa) + "/G4 CAMISA AZUL 10 0 "}));
  sales::TProdutosPedido::Pesquisar(consulta, "c", 7);
  EXPECT_EQ(consulta.RecordCount(), 3);
}

// The search's rows are the database's: what one terminal saves, changes,
// splits into variants, inactivates or deletes is what the next keystroke
// on another terminal lists, once it is committed.
TEST_F(ProdutoPedidoTest, AProductSavedOnOneTerminalIsFoundByTheNextKeystrokeOnAnother) {
  TEstacao outra = NovaEstacao();
  db::TQuery consulta(outra.dm->Conexao);
  const auto lista = [&](const char* texto) {
    sales::TProdutosPedido::Pesquisar(consulta, texto, 0);
    EXPECT_EQ(Linhas(consulta), PesquisaAntes(outra.dm->Conexao, texto, 0)) << texto;
    return Linhas(consulta);
  };
  EXPECT_TRUE(lista("PARAF").empty());

  long long produto = 0;
  {
    db::TTransaction gravacao(Conn());
    produto = NovoProduto("PARAFUSO SEXTAVADO", 2, "7890000000123");
    EXPECT_TRUE(lista("PARAF").empty()) << "not before it is committed";
    gravacao.Commit();
  }
  const std::string codigo = std::to_string(produto);
  EXPECT_EQ(lista("PARAF"), std::vector<std::string>{codigo + "/ PARAFUSO SEXTAVADO 2 10 7890000000123"});
  EXPECT_EQ(lista("SEXTA"), lista("PARAF"));
  EXPECT_EQ(lista("0000000123"), lista("PARAF"));

  Conn().ExecSQL("UPDATE PRODUTOS SET DESCRICAO = 'PORCA', COMPLEMENTO = 'M8', REFERENCIA = 'PC-8' WHERE ID = :ID",
                 {{"ID", produto}});
  EXPECT_TRUE(lista("PARAF").empty());
  EXPECT_EQ(lista("porca"), std::vector<std::string>{codigo + "/ PORCA  M8 2 10 PC-8"});  // no variant: two blanks
  EXPECT_TRUE(lista("0000000123").empty()) << "the reference is searched, not the bar code behind it";

  for (const char* grade : {"G1", "G2"})
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE) "
                   "VALUES (:P, :G, :D, 3, 1)",
                   {{"P", produto}, {"G", std::string(grade)}, {"D", std::string("TAM ") + grade}});
  EXPECT_EQ(lista("PORCA"), (std::vector<std::string>{codigo + "/G1 PORCA TAM G1 M8 3 1 PC-8",
                                                      codigo + "/G2 PORCA TAM G2 M8 3 1 PC-8"}));
  Conn().ExecSQL("UPDATE PRODUTOS_GRADE SET DESCRICAO = 'GRANDE', ESTOQUE = 5 WHERE ID_GRADE = 'G2'");
  EXPECT_EQ(lista("PORCA G"), std::vector<std::string>{codigo + "/G2 PORCA GRANDE M8 3 5 PC-8"});
  Conn().ExecSQL("DELETE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :P", {{"P", produto}});
  EXPECT_EQ(lista("PORCA"), std::vector<std::string>{codigo + "/ PORCA  M8 2 10 PC-8"});

  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 7, VALOR_VENDA = 4 WHERE ID = :ID", {{"ID", produto}});
  EXPECT_EQ(lista("PORCA"), std::vector<std::string>{codigo + "/ PORCA  M8 4 7 PC-8"});
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE ID = :ID", {{"ID", produto}});
  EXPECT_TRUE(lista("PORCA").empty());
  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'N' WHERE ID = :ID", {{"ID", produto}});
  EXPECT_EQ(lista("PC-"), std::vector<std::string>{codigo + "/ PORCA  M8 4 7 PC-8"});
  Conn().ExecSQL("DELETE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto}});
  EXPECT_TRUE(lista("PORCA").empty());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_PESQUISA"), 0);
}

// A database made before the search had its own table: the update that
// brings it up to date gives its products their search rows.
class PesquisaDeAntesTest : public db::fixture::DatabaseTest {
protected:
  PesquisaDeAntesTest() { applyMainSchema_ = false; }

  // Brings the database up to the migrations that `aplicar` takes.
  void Migrar(const std::function<bool(int)>& aplicar) {
    const std::filesystem::path pasta = std::filesystem::path(TempFolder()) / "main";
    std::filesystem::create_directories(pasta);
    for (const auto& arquivo : std::filesystem::directory_iterator(testing_support::SourceDir() / "schema" / "main"))
      if (arquivo.path().extension() == ".sql" && aplicar(std::stoi(arquivo.path().filename().string())))
        std::filesystem::copy_file(arquivo.path(), pasta / arquivo.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    db::MigrationRunner(Conn(), pasta.string()).Update();
  }
};

TEST_F(PesquisaDeAntesTest, TheUpdateGivesTheProductsTheirSearchRows) {
  constexpr int kPesquisa = 1810;
  Migrar([](int versao) { return versao < kPesquisa; });
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, COMPLEMENTO, REFERENCIA, EAN, VALOR_VENDA, ESTOQUE, INATIVO) "
                 "VALUES (1, 'ÓLEO 20W50', '1L', NULL, '7891000100103', 32, 10, 'N'), "
                 "(2, 'CAMISA', NULL, 'CM-1', NULL, 50, 9, NULL), (3, 'OLEO VELHO', NULL, NULL, NULL, 1, 0, 'S'), "
                 "(4, 'agua', 'sem gás', NULL, '789', 2, 1, 'N')");
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE) VALUES "
                 "(2, '2000001', 'P', 0, 4), (2, '2000002', 'G', 55, 5)");
  Migrar([](int versao) { return versao >= kPesquisa; });
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM PRODUTOS_PESQUISA").AsInteger(), 4);
  db::TQuery consulta(Conn());
  for (const char* texto : {"óleo", "LEO 2", "1L", "CAMISA", "camisa g", "CM", "agua", "GÁS", "789", "0100", "A"}) {
    SCOPED_TRACE(texto);
    sales::TProdutosPedido::Pesquisar(consulta, texto, 0);
    EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0));
    EXPECT_FALSE(Linhas(consulta).empty());
  }
}

// A server where the database's owner may not add pg_trgm (an older
// PostgreSQL, or the extension installed apart): the update goes on without
// the trigram indexes and the search finds the same rows by reading the table.
TEST_F(PesquisaDeAntesTest, WithoutTheTrigramExtensionTheSearchReadsTheTable) {
  if (Engine() != db::TEngine::PostgreSQL) GTEST_SKIP() << "an extension of PostgreSQL";
  // The refusal a server without the rights gives, from an event trigger of
  // this database only.
  Conn().ExecSQL("CREATE FUNCTION RECUSA_EXTENSAO() RETURNS EVENT_TRIGGER AS $$ BEGIN "
                 "RAISE EXCEPTION 'permission denied to create extension'; END $$ LANGUAGE plpgsql");
  Conn().ExecSQL("CREATE EVENT TRIGGER SEM_EXTENSOES ON ddl_command_start WHEN TAG IN ('CREATE EXTENSION') "
                 "EXECUTE FUNCTION RECUSA_EXTENSAO()");
  Migrar([](int) { return true; });
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM pg_extension WHERE extname = 'pg_trgm'").AsInteger(), 0);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'produtos_pesquisa' "
                              "AND indexdef LIKE '%gin_trgm_ops%'")
                .AsInteger(),
            0);
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, COMPLEMENTO, REFERENCIA, EAN, VALOR_VENDA, ESTOQUE, INATIVO) "
                 "VALUES (1, 'ÓLEO 20W50', '1L', NULL, '7891000100103', 32, 10, 'N'), "
                 "(2, 'FILTRO DE ÓLEO', NULL, 'FO-20', NULL, 25, 3, 'N'), (3, 'SUCO 100% UVA', NULL, NULL, NULL, 9, 1, 'N')");
  db::TQuery consulta(Conn());
  for (const char* texto : {"óleo", "LEO", "20", "100%", "o-2", "0W5"}) {
    SCOPED_TRACE(texto);
    sales::TProdutosPedido::Pesquisar(consulta, texto, 0);
    EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0));
    EXPECT_FALSE(Linhas(consulta).empty());
  }
}

TEST_F(ProdutoPedidoTest, LiveSearchListsTheFirstRowsByName) {
  const int total = static_cast<int>(sales::TProdutosPedido::kLinhasPesquisa) + 5;
  for (int i = total; i >= 1; --i) NovoProduto("PARAFUSO " + std::to_string(1000 + i), 1);
  db::TQuery consulta(Dm().Conexao);
  sales::TProdutosPedido::Pesquisar(consulta, "para", 0);
  std::vector<std::string> antes = PesquisaAntes(Conn(), "para", 0, total);
  ASSERT_EQ(antes.size(), static_cast<std::size_t>(total));
  antes.resize(static_cast<std::size_t>(sales::TProdutosPedido::kLinhasPesquisa));
  EXPECT_EQ(Linhas(consulta), antes);
}

// A text inside many names lists the first of them by name through an
// index whose rows follow name order, however the products came: saved in
// name order, against it, all at one place, renamed, or with a row the
// database left out of order.
TEST_F(ProdutoPedidoTest, ATextInsideManyNamesListsTheFirstByName) {
  const auto emOrdem = [this] {
    return Contar("SELECT COUNT(*) FROM (SELECT ORDEM, LAG(ORDEM) OVER (ORDER BY NOME, ID_PRODUTO, ID_GRADE) AS A "
                  "FROM PRODUTOS_PESQUISA WHERE ORDEM >= 0) WHERE ORDEM <= A") == 0;
  };
  std::vector<long long> produtos;
  const auto novos = [&](const std::string& nome, int de, int ate, int passo) {
    for (int i = de; i != ate + passo; i += passo) produtos.push_back(NovoProduto(nome + std::to_string(i), 1));
  };
  novos("PARAFUSO M", 300, 201, -1);  // each before the one saved last
  novos("PARAFUSO M", 1, 40, 1);
  novos("PORCA PARAFUSO ", 500, 440, -1);
  novos("ARRUELA PARA PARAFUSO ", 1, 30, 1);
  novos("PARAFUSO M0", 1, 70, 1);  // between two names saved before
  Conn().ExecSQL("UPDATE PRODUTOS SET DESCRICAO = 'ABRACADEIRA E PARAFUSO' WHERE ID = :ID", {{"ID", produtos[150]}});
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR) VALUES (:P, 'G1', 'A', 0), "
                 "(:P, 'G2', 'B', 0)",
                 {{"P", produtos[7]}});
  const bool sqlite = Engine() == db::TEngine::SQLite;
  if (sqlite) {
    EXPECT_TRUE(emOrdem());
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_PESQUISA WHERE ORDEM IS NULL OR ORDEM < 0"), 0);
    Conn().ExecSQL("INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (PRODUTOS_PESQUISA_TRIGRAMAS) VALUES ('integrity-check')");
  }
  db::TQuery consulta(Dm().Conexao);
  const auto comoAntes = [&] {
    for (const std::int64_t linhas : {std::int64_t{1}, std::int64_t{5}, sales::TProdutosPedido::kLinhasPesquisa})
      for (const char* texto : {"RAFUSO", "AFUSO M1", "A PARA", "USO 4", "M0", "RUELA", "M293 A"}) {
        SCOPED_TRACE(std::string(texto) + " in " + std::to_string(linhas) + " rows");
        sales::TProdutosPedido::Pesquisar(consulta, texto, 0, {linhas, 3000});
        EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0, linhas));
      }
  };
  comoAntes();
  if (!sqlite) return;
  // Rows the database could not number in order are read apart.
  Conn().ExecSQL("UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID WHERE NOME IN ('ARRUELA PARA PARAFUSO 1', "
                 "'PARAFUSO M293 A', 'PARAFUSO M01', 'PARAFUSO M1', 'PARAFUSO M300')");
  comoAntes();
  Conn().ExecSQL("INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (PRODUTOS_PESQUISA_TRIGRAMAS) VALUES ('integrity-check')");
  // The upkeep numbers them again among their neighbours, a few at a step.
  int passos = 0;
  for (std::int64_t de = std::numeric_limits<std::int64_t>::min(); sales::TProdutosPedido::OrdenarPesquisa(Conn(), de);)
    ++passos;
  EXPECT_GE(passos, 1);
  EXPECT_TRUE(emOrdem());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_PESQUISA WHERE ORDEM IS NULL OR ORDEM < 0"), 0);
  Conn().ExecSQL("INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (PRODUTOS_PESQUISA_TRIGRAMAS) VALUES ('integrity-check')");
  comoAntes();
}

// Rows that found no free number between their neighbours, where names were
// saved close together: a step numbers one of them again with the rows
// around it, as many as give room, until all are in order; the first row of
// all, the last, and a table whose every number is taken included.
TEST_F(ProdutoPedidoTest, RowsSavedOutOfOrderAreNumberedAgainAmongTheirNeighbours) {
  if (Engine() != db::TEngine::SQLite) {
    std::int64_t de = 0;
    EXPECT_FALSE(sales::TProdutosPedido::OrdenarPesquisa(Conn(), de)) << "PostgreSQL keeps no order numbers";
    return;
  }
  for (int i = 1; i <= 150; ++i) NovoProduto("ARRUELA " + std::to_string(1000 + i), 1);
  const auto emOrdem = [this] {
    return Contar("SELECT COUNT(*) FROM (SELECT ORDEM, LAG(ORDEM) OVER (ORDER BY NOME, ID_PRODUTO, ID_GRADE) AS A "
                  "FROM PRODUTOS_PESQUISA) WHERE ORDEM < 0 OR ORDEM <= A") == 0;
  };
  const auto ordenar = [&] {
    int passos = 0;
    for (std::int64_t de = std::numeric_limits<std::int64_t>::min(); sales::TProdutosPedido::OrdenarPesquisa(Conn(), de);)
      ++passos;
    EXPECT_TRUE(emOrdem());
    Conn().ExecSQL("INSERT INTO PRODUTOS_PESQUISA_TRIGRAMAS (PRODUTOS_PESQUISA_TRIGRAMAS) VALUES ('integrity-check')");
    db::TQuery consulta(Dm().Conexao);
    for (const char* texto : {"RUELA", "UELA 11", "A 1150", "LA 1"}) {
      sales::TProdutosPedido::Pesquisar(consulta, texto, 0, {5, 3000});
      EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0, 5)) << texto;
    }
    return passos;
  };
  // Packed: consecutive numbers, no room between any two, and some rows
  // out of order among them, at both ends and in the middle.
  Conn().ExecSQL("UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID");
  Conn().ExecSQL("UPDATE PRODUTOS_PESQUISA SET ORDEM = R.N FROM (SELECT ID, ROW_NUMBER() OVER (ORDER BY NOME) AS N "
                 "FROM PRODUTOS_PESQUISA) R WHERE R.ID = PRODUTOS_PESQUISA.ID");
  Conn().ExecSQL("UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID WHERE NOME IN ('ARRUELA 1001', 'ARRUELA 1075', "
                 "'ARRUELA 1076', 'ARRUELA 1150')");
  EXPECT_FALSE(emOrdem());
  EXPECT_GE(ordenar(), 1);
  // Every row out of order: a bounded number of rows a step.
  Conn().ExecSQL("UPDATE PRODUTOS_PESQUISA SET ORDEM = -ID");
  EXPECT_GT(ordenar(), 1);
  EXPECT_EQ(ordenar(), 0) << "nothing left";
}

// Products saved one by one leave the trigram indexes of the search in
// pieces; merged step by step (as the program does in the background) they
// pass their integrity check and the search lists what the table holds.
TEST_F(ProdutoPedidoTest, TheSearchIndexesSavedProductByProductAreMergedAndListAsBefore) {
  for (int i = 90; i >= 1; --i)
    NovoProduto((i % 3 == 0 ? "ÓLEO MOTOR " : i % 3 == 1 ? "filtro de óleo " : "PARAFUSO 5W30 ") + std::to_string(i),
                1, "78900000" + std::to_string(1000 + i), i % 2 == 0 ? "REF-" + std::to_string(i) : "");
  if (Engine() != db::TEngine::SQLite) {
    EXPECT_FALSE(db::CompactarIndicesDeTexto(Conn())) << "PostgreSQL keeps its own";
    return;
  }
  const auto segmentos = [this] {
    return Contar("SELECT COUNT(DISTINCT segid) FROM PRODUTOS_PESQUISA_TRIGRAMAS_idx") +
           Contar("SELECT COUNT(DISTINCT segid) FROM PRODUTOS_CODIGOS_TRIGRAMAS_idx");
  };
  const long long antes = segmentos();
  int passos = 0;
  while (db::CompactarIndicesDeTexto(Conn())) ++passos;
  EXPECT_GT(passos, 0);
  EXPECT_LT(segmentos(), antes);
  EXPECT_LE(segmentos(), 4) << "about one segment for each order of size, per index";
  for (const char* indice : {"PRODUTOS_PESQUISA_TRIGRAMAS", "PRODUTOS_CODIGOS_TRIGRAMAS"})
    Conn().ExecSQL(std::string("INSERT INTO ") + indice + " (" + indice + ") VALUES ('integrity-check')");
  db::TQuery consulta(Dm().Conexao);
  for (const char* texto : {"LEO", "ÓLEO M", "DE ÓLEO", "5W30 4", "USO", "EF-8", "REF-", "0001", "OTOR 9"}) {
    SCOPED_TRACE(texto);
    sales::TProdutosPedido::Pesquisar(consulta, texto, 0);
    EXPECT_EQ(Linhas(consulta), PesquisaAntes(Conn(), texto, 0));
  }
  EXPECT_EQ(PrimeiroQueContem(Conn(), "0001090", false), Produtos().Localizar("0001090")->ID);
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
