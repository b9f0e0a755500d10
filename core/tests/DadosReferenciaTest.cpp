// The reference data of a business database: the official code tables as the
// program ships them (checked against the shared files they were generated
// from), the first registry rows, the whole load as one transaction, the
// merge of a newer copy into a database whose codes are in use, and the
// worksheet's cash account given to a database made before it.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "core/DadosReferencia.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"
#include "tests/db/DatabaseTest.h"

namespace {

using core::AtualizarDadosReferencia;
using core::TCodigoOficial;
using core::TTabelasOficiais;

// The codes of a shared reference file: the first field of each row (the
// first two, CEST and NCM, when `campos` is 2). Codes are digits only and
// never quoted, so the fields are read up to their separators; the rows
// hold no line breaks. Empty when the shared folder is absent.
std::set<std::string> CodigosDoArquivo(const std::string& arquivo, int campos) {
  const auto caminho = testing_support::SharedDataFile("reference/" + arquivo);
  std::set<std::string> codigos;
  if (caminho.empty()) return codigos;
  std::ifstream in(caminho);
  std::string linha;
  std::getline(in, linha);  // header
  while (std::getline(in, linha)) {
    std::size_t fim = linha.find(';');
    if (campos == 2) fim = linha.find(';', fim + 1);
    codigos.insert(linha.substr(0, fim));
  }
  return codigos;
}

class DadosReferenciaTest : public db::fixture::DatabaseTest {
protected:
  long long Contar(const std::string& sql, const db::TParamValues& p = {}) {
    return Conn().ExecScalar(sql, p).AsInteger();
  }
  std::string Texto(const std::string& sql, const db::TParamValues& p = {}) {
    return Conn().ExecScalar(sql, p).AsString();
  }
  std::set<std::string> Lista(const std::string& sql) {
    db::TQuery q(Conn());
    q.SetSQL(sql);
    q.Open();
    std::set<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.insert(q.Fields(0).AsString());
    return out;
  }
};

TEST_F(DadosReferenciaTest, UmaBaseNovaRecebeAsTabelasOficiaisEOsPrimeirosCadastros) {
  ASSERT_TRUE(core::ReferenciaDesatualizada(Conn()));
  const core::TAtualizacaoReferencia r = AtualizarDadosReferencia(Conn());
  ASSERT_EQ(r.Tabelas.size(), 5u);
  EXPECT_TRUE(r.Cadastros);

  // Exactly the codes of the shared files: the short list the schema starts
  // with is part of them, and its two wrong CEST links are gone.
  const struct {
    const char* arquivo;
    int campos;
    const char* sql;
    std::size_t embutidos;
  } tabelas[] = {
      {"ncm.csv", 1, "SELECT NCM FROM COD_NCM", core::TabelasOficiais().Ncm.Codigos.size()},
      {"cest.csv", 2, "SELECT CEST || ';' || NCM FROM COD_CEST", core::TabelasOficiais().Cest.Codigos.size()},
      {"cfop.csv", 1, "SELECT CFOP FROM TCFOP", core::TabelasOficiais().Cfop.Codigos.size()},
      {"anp.csv", 1, "SELECT COD FROM COD_ANP", core::TabelasOficiais().Anp.Codigos.size()},
      {"anp-mono.csv", 1, "SELECT COD FROM COD_ANP_MONO", core::TabelasOficiais().AnpMono.Codigos.size()},
  };
  for (const auto& t : tabelas) {
    SCOPED_TRACE(t.arquivo);
    const std::set<std::string> naBase = Lista(t.sql);
    EXPECT_EQ(naBase.size(), t.embutidos);
    const std::set<std::string> doArquivo = CodigosDoArquivo(t.arquivo, t.campos);
    if (!doArquivo.empty()) {
      EXPECT_EQ(naBase, doArquivo);
    }
  }

  // The cash drawer's account, with the forms paid into it: a first day's
  // cash and cheques reach the cash book; deposited cheques leave account 1.
  // Account 2 is the station's cash, whose entries and exits the shift
  // worksheet counts.
  EXPECT_EQ(Lista("SELECT ID || ' ' || DESCRICAO FROM CONTAS"), (std::set<std::string>{"1 CAIXA", "2 CAIXA POSTO"}));
  EXPECT_EQ(Lista("SELECT DESCRICAO FROM TIPOS_PAG WHERE ID_CONTA = 1"),
            (std::set<std::string>{"DINHEIRO", "CHEQUE"}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TIPOS_PAG WHERE ID_CONTA IS NOT NULL"), 2);

  EXPECT_EQ(Texto("SELECT CDESCRICAO FROM TCFOP WHERE CFOP = 5102"),
            "Venda de mercadoria adquirida ou recebida de terceiros");
  EXPECT_EQ(Contar("SELECT BATIVO FROM TCFOP WHERE CFOP = 5102"), 1);
  EXPECT_TRUE(rtl::StartsText("Águas, incluindo as águas minerais",
                              Texto("SELECT DESCRICAO FROM COD_NCM WHERE NCM = '22021000'")));
  EXPECT_EQ(Texto("SELECT NCM FROM COD_CEST WHERE CEST = '0300700'"), "22021000");
  EXPECT_TRUE(rtl::StartsText("Águas minerais, potáveis ou naturais",
                              Texto("SELECT DESCRICAO FROM COD_CEST WHERE CEST = '0300700'")));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM COD_CEST WHERE CEST = '0600200' AND NCM = '22071090'"), 0);
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM COD_CEST WHERE CEST = '0600200'"), "Gasolina automotiva A, exceto Premium");
  EXPECT_EQ(Texto("SELECT PRODUTO FROM COD_ANP WHERE COD = '810102001'"), "ETANOL ANIDRO");
  EXPECT_EQ(Texto("SELECT PRODUTO FROM COD_ANP WHERE COD = '320102001'"), "GASOLINA C COMUM");
  // The single-phase fuels with the amounts in force from 2026: gasoline and
  // anhydrous ethanol 1,57/L, diesel and biodiesel 1,17/L, LPG 1,47/kg.
  const struct {
    const char* cod;
    double icms;
    const char* unidade;
  } monofasicos[] = {{"320102001", 1.57, "LT"}, {"810102001", 1.57, "LT"}, {"820101034", 1.17, "LT"},
                     {"820101001", 1.17, "LT"}, {"210203001", 1.47, "KG"}};
  for (const auto& m : monofasicos) {
    SCOPED_TRACE(m.cod);
    db::TQuery mono(Conn());
    mono.SetSQL("SELECT * FROM COD_ANP_MONO WHERE COD = :COD");
    mono.ParamByName("COD").SetAsString(m.cod);
    mono.Open();
    ASSERT_FALSE(mono.IsEmpty());
    EXPECT_DOUBLE_EQ(mono.FieldByName("ICMS").AsFloat(), m.icms);
    EXPECT_EQ(mono.FieldByName("UNIDADE").AsString(), m.unidade);
    EXPECT_EQ(mono.FieldByName("VIGENCIA_INICIO").AsDateTime().ToIsoDate(), "2026-01-01");
    EXPECT_TRUE(rtl::StartsText("Convênio ICMS ", mono.FieldByName("NORMA").AsString()));
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM COD_ANP_MONO WHERE COD = '810102005'"), 0) << "hydrated ethanol is ad valorem";

  // The longest official text reads back whole through a dataset, whose
  // field size follows the column's.
  const TCodigoOficial* longo = &core::TabelasOficiais().Ncm.Codigos.front();
  for (const TCodigoOficial& c : core::TabelasOficiais().Ncm.Codigos)
    if (std::string_view(c.Descricao).size() > std::string_view(longo->Descricao).size()) longo = &c;
  db::TQuery q(Conn());
  q.SetSQL("SELECT DESCRICAO FROM COD_NCM WHERE NCM = :NCM");
  q.ParamByName("NCM").SetAsString(longo->Codigo);
  q.Open();
  EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), longo->Descricao);

  // What a sale needs, as ordinary rows.
  const std::set<std::string> unidades = Lista("SELECT UNIDADE FROM UNIDADES");
  for (const char* u : {"UN", "LT", "KG", "CX", "PC", "M"}) EXPECT_TRUE(unidades.contains(u)) << u;
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM UNIDADES WHERE UNIDADE = 'LT'"), "LITRO");
  const std::set<std::string> formas = Lista("SELECT DESCRICAO FROM TIPOS_PAG");
  for (const char* f : {"DINHEIRO", "CHEQUE", "CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO", "VALE", "PIX", "BOLETO", "OUTROS"})
    EXPECT_TRUE(formas.contains(f)) << f;
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA"), 8);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA WHERE TAXA <> 0 OR PRAZO IS NULL"), 0);
  EXPECT_EQ(Contar("SELECT PRAZO FROM CF_BANDEIRA WHERE DESCRICAO = 'VISA CRÉDITO'"), 30);
  EXPECT_EQ(Contar("SELECT PRAZO FROM CF_BANDEIRA WHERE DESCRICAO = 'VISA DÉBITO'"), 1);

  const auto versoes = core::VersoesReferencia(Conn());
  EXPECT_EQ(versoes.at("NCM"), core::TabelasOficiais().Ncm.Data);
  EXPECT_EQ(versoes.at("CEST"), core::TabelasOficiais().Cest.Data);
  EXPECT_EQ(versoes.at("CFOP"), core::TabelasOficiais().Cfop.Data);
  EXPECT_EQ(versoes.at("ANP"), core::TabelasOficiais().Anp.Data);
  EXPECT_EQ(versoes.at("ANP_MONO"), "2025-09-08");
  EXPECT_TRUE(versoes.contains("CADASTROS"));

  // Opened again, the database is up to date.
  EXPECT_FALSE(core::ReferenciaDesatualizada(Conn()));
  EXPECT_TRUE(AtualizarDadosReferencia(Conn()).Nada());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA"), 8);
}

TEST_F(DadosReferenciaTest, UmaFalhaNoMeioDaCargaNaoDeixaNada) {
  // Refused first at the very end (the last registry), then in the middle
  // (the last code table): each time the database stays as the schema left it.
  for (const char* tabela : {"CF_BANDEIRA", "COD_ANP"}) {
    SCOPED_TRACE(tabela);
    RecusarInsercao(tabela);
    EXPECT_THROW(AtualizarDadosReferencia(Conn()), std::exception);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM COD_NCM"), 9);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM COD_CEST"), 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TCFOP"), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM UNIDADES"), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TIPOS_PAG"), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM DADOS_REFERENCIA"), 0);
    EXPECT_TRUE(core::ReferenciaDesatualizada(Conn()));
  }
}

// Two copies of the tables, an older and a newer one.
constexpr TCodigoOficial kNcmAntigo[] = {{"11111111", "CODIGO QUE SAIU DA TABELA"}, {"22222222", "TEXTO ANTIGO"}};
constexpr TCodigoOficial kNcmNovo[] = {{"22222222", "Texto novo"}, {"33333333", "Código novo"}};
constexpr TCodigoOficial kCestAntigo[] = {{"0100100", "CEST ANTIGO", "1111"}};
constexpr TCodigoOficial kCestNovo[] = {{"0100100", "Cest novo", "1111"}, {"0100100", "Cest novo", "2222"}};
constexpr TCodigoOficial kCfopAntigo[] = {{"5102", "VENDA ANTIGA"}, {"5929", "LANCAMENTO ANTIGO"}};
constexpr TCodigoOficial kCfopNovo[] = {{"5102", "Venda de mercadoria"}};
constexpr TCodigoOficial kAnp[] = {{"320102001", "GASOLINA C COMUM"}};
constexpr core::TMonofasicoOficial kMonoAntigo[] = {
    {"320102001", "GASOLINA C COMUM", 1.47, "LT", "2025-01-01", "Convênio ICMS 15/2023"},
    {"820101034", "OLEO DIESEL B S10 - COMUM", 1.12, "LT", "2025-01-01", "Convênio ICMS 199/2022"}};
constexpr core::TMonofasicoOficial kMonoNovo[] = {
    {"320102001", "GASOLINA C COMUM", 1.57, "LT", "2026-01-01", "Convênio ICMS 112/2025"},
    {"820101034", "OLEO DIESEL B S10 - COMUM", 1.17, "LT", "2026-01-01", "Convênio ICMS 113/2025"},
    {"210203001", "GLP", 1.47, "KG", "2026-01-01", "Convênio ICMS 113/2025"}};

const TTabelasOficiais kAntigas{{"NCM", "2020-01-31", kNcmAntigo},
                                {"CEST", "2020-01-31", kCestAntigo},
                                {"CFOP", "2020-01-31", kCfopAntigo},
                                {"ANP", "2020-01-31", kAnp},
                                {"ANP_MONO", "2020-01-31", kMonoAntigo}};
const TTabelasOficiais kNovas{{"NCM", "2021-06-30", kNcmNovo},
                              {"CEST", "2021-06-30", kCestNovo},
                              {"CFOP", "2021-06-30", kCfopNovo},
                              {"ANP", "2020-01-31", kAnp},
                              {"ANP_MONO", "2021-06-30", kMonoNovo}};
const TTabelasOficiais kMaisAntigas{{"NCM", "2019-01-01", kNcmAntigo},
                                    {"CEST", "2019-01-01", kCestAntigo},
                                    {"CFOP", "2019-01-01", kCfopAntigo},
                                    {"ANP", "2019-01-01", kAnp},
                                    {"ANP_MONO", "2019-01-01", kMonoAntigo}};

TEST_F(DadosReferenciaTest, UmaCopiaMaisNovaIncluiEAtualizaENuncaApagaOQueEstaEmUso) {
  AtualizarDadosReferencia(Conn(), kAntigas);
  // In use: a product with the NCM the newer copy drops, a note whose
  // operation is the CFOP it drops; the user's own CEST link; and the card
  // brands the user chose to remove.
  const long long handle5929 = Contar("SELECT HANDLE FROM TCFOP WHERE CFOP = 5929");
  const long long handle5102 = Contar("SELECT HANDLE FROM TCFOP WHERE CFOP = 5102");
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, NCM, CODIGOCFOP) VALUES (1, 'REFRIGERANTE', '11111111', 5929)");
  Conn().ExecSQL("INSERT INTO TNOTA (HANDLE, FK_NATOP) VALUES (1, :H)", {{"H", handle5929}});
  Conn().ExecSQL("INSERT INTO COD_CEST (CEST, NCM, DESCRICAO) VALUES ('0100100', '9999', 'DO USUARIO')");
  Conn().ExecSQL("DELETE FROM CF_BANDEIRA");
  // The accountant already typed diesel's amount for 2026 and a code of
  // their own; the older gasoline row is the shipped one.
  Conn().ExecSQL("UPDATE COD_ANP_MONO SET ICMS = 1.1712, VIGENCIA_INICIO = :D, NORMA = 'DO CONTADOR' "
                 "WHERE COD = '820101034'",
                 {{"D", rtl::TDateTime::EncodeDate(2026, 1, 1)}});
  Conn().ExecSQL("INSERT INTO COD_ANP_MONO (COD, PRODUTO, ICMS, UNIDADE) VALUES ('220102001', 'PROPANO', 1.47, 'KG')");

  ASSERT_TRUE(core::ReferenciaDesatualizada(Conn(), kNovas));
  const core::TAtualizacaoReferencia r = AtualizarDadosReferencia(Conn(), kNovas);

  ASSERT_EQ(r.Tabelas.size(), 4u) << "ANP has the same version";
  EXPECT_FALSE(r.Cadastros);
  const struct {
    const char* nome;
    int incluidos, alterados;
  } esperados[] = {{"NCM", 1, 1}, {"CEST", 1, 1}, {"CFOP", 0, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(esperados[i].nome);
    EXPECT_EQ(r.Tabelas[i].Nome, esperados[i].nome);
    EXPECT_EQ(r.Tabelas[i].Versao, "2021-06-30");
    EXPECT_EQ(r.Tabelas[i].Incluidos, esperados[i].incluidos);
    EXPECT_EQ(r.Tabelas[i].Alterados, esperados[i].alterados);
  }
  EXPECT_EQ(r.Tabelas[3].Nome, "ANP_MONO");
  EXPECT_EQ(r.Tabelas[3].Incluidos, 1);
  EXPECT_EQ(r.Tabelas[3].Alterados, 1);
  EXPECT_EQ(Lista("SELECT COD || '=' || CAST(ICMS AS VARCHAR(10)) || ' ' || COALESCE(NORMA, '-') FROM COD_ANP_MONO"),
            (std::set<std::string>{"320102001=1.57 Convênio ICMS 112/2025", "820101034=1.1712 DO CONTADOR",
                                   "210203001=1.47 Convênio ICMS 113/2025", "220102001=1.47 -"}));

  EXPECT_EQ(Lista("SELECT NCM FROM COD_NCM WHERE NCM IN ('11111111', '22222222', '33333333')"),
            (std::set<std::string>{"11111111", "22222222", "33333333"}));
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM COD_NCM WHERE NCM = '22222222'"), "Texto novo");
  EXPECT_EQ(Lista("SELECT NCM || '=' || DESCRICAO FROM COD_CEST WHERE CEST = '0100100'"),
            (std::set<std::string>{"1111=Cest novo", "2222=Cest novo", "9999=DO USUARIO"}));
  // The CFOP rows keep their keys, which notes point at.
  EXPECT_EQ(Contar("SELECT HANDLE FROM TCFOP WHERE CFOP = 5929"), handle5929);
  EXPECT_EQ(Contar("SELECT HANDLE FROM TCFOP WHERE CFOP = 5102"), handle5102);
  EXPECT_EQ(Texto("SELECT CDESCRICAO FROM TCFOP WHERE CFOP = 5102"), "Venda de mercadoria");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TCFOP"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA"), 0) << "the first rows go in once, never again";
  EXPECT_EQ(core::VersoesReferencia(Conn()).at("NCM"), "2021-06-30");
  EXPECT_EQ(core::VersoesReferencia(Conn()).at("ANP"), "2020-01-31");

  EXPECT_EQ(core::DescreverTabelas(kNovas), "NCM de 30/06/2021 (2 códigos), CEST de 30/06/2021 (1 código), "
                                            "CFOP de 30/06/2021 (1 código), ANP de 31/01/2020 (1 código), "
                                            "ANP monofásico de 30/06/2021 (3 códigos)");

  // A program with older tables leaves the newer ones alone.
  EXPECT_FALSE(core::ReferenciaDesatualizada(Conn(), kMaisAntigas));
  EXPECT_TRUE(AtualizarDadosReferencia(Conn(), kMaisAntigas).Nada());
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM COD_NCM WHERE NCM = '22222222'"), "Texto novo");
}

TEST_F(DadosReferenciaTest, OsPrimeirosCadastrosSoEntramNosCadastrosVazios) {
  Conn().ExecSQL("INSERT INTO UNIDADES (UNIDADE, DESCRICAO) VALUES ('UND', 'UNIDADE DO USUARIO')");
  Conn().ExecSQL("INSERT INTO TIPOS_PAG (DESCRICAO) VALUES ('A VISTA')");
  Conn().ExecSQL("INSERT INTO CONTAS (DESCRICAO) VALUES ('BANCO DO USUARIO')");

  EXPECT_TRUE(AtualizarDadosReferencia(Conn(), kAntigas).Cadastros);

  EXPECT_EQ(Lista("SELECT UNIDADE FROM UNIDADES"), (std::set<std::string>{"UND"}));
  EXPECT_EQ(Lista("SELECT DESCRICAO FROM TIPOS_PAG"), (std::set<std::string>{"A VISTA"}));
  EXPECT_EQ(Lista("SELECT DESCRICAO FROM CONTAS"), (std::set<std::string>{"BANCO DO USUARIO"}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TIPOS_PAG WHERE ID_CONTA IS NOT NULL"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRA"), 8);
}

// A database made before account 2 was the worksheet's cash gets "CAIXA
// POSTO" as account 2 only where that number is free; the accounts typed in
// afterwards take the numbers after the highest.
TEST_F(DadosReferenciaTest, UmaBaseAntigaGanhaACaixaDoPostoSoComAContaDoisLivre) {
  struct Caso {
    std::vector<std::pair<int, const char*>> antes;
    std::set<std::string> depois;
  } casos[] = {
      {{{1, "CAIXA"}}, {"1 CAIXA", "2 CAIXA POSTO"}},
      {{{1, "CAIXA"}, {2, "BANCO DO BRASIL"}}, {"1 CAIXA", "2 BANCO DO BRASIL"}},
      {{{1, "CAIXA"}, {3, "BANCO DO BRASIL"}}, {"1 CAIXA", "2 CAIXA POSTO", "3 BANCO DO BRASIL"}},
      {{}, {}},  // a new database: the first registry rows bring both
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.antes.size());
    Conn().ExecSQL("DELETE FROM CONTAS");
    for (const auto& [id, descricao] : c.antes)
      Conn().ExecSQL("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (:ID, :D)", {{"ID", id}, {"D", descricao}});
    Conn().ExecSQL("DELETE FROM SCHEMA_VERSION WHERE VERSAO = 1782");
    EXPECT_EQ(db::BringUpToDate(Conn(), db::DefaultSchemaFolder(), db::TSchemaSet::Main), std::vector<int>{1782});
    EXPECT_EQ(Lista("SELECT ID || ' ' || DESCRICAO FROM CONTAS"), c.depois);
    if (c.depois.empty()) continue;
    Conn().ExecSQL("INSERT INTO CONTAS (DESCRICAO) VALUES ('CONTA NOVA')");
    EXPECT_GT(Contar("SELECT ID FROM CONTAS WHERE DESCRICAO = 'CONTA NOVA'"),
              static_cast<long long>(c.depois.size()));
  }
}

}  // namespace
