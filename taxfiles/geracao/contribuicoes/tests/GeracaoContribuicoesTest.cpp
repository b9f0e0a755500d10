#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/contribuicoes/AtualizacaoImpostos.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/geracao/contribuicoes/tests/MesPosto.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "tests/TestSupport.h"

namespace taxfiles::contribuicoes_dados {
namespace {

class GeracaoContribuicoesTest : public MesPostoTest {
protected:
  void TearDown() override {
    dados_.reset();
    MesPostoTest::TearDown();
  }
  TOpcoesContribuicoes Opcoes(rtl::TDateTime inicio = Inicio(), rtl::TDateTime fim = Fim()) const {
    TOpcoesContribuicoes o;
    o.Inicio = inicio;
    o.Fim = fim;
    o.Atividade = 2;  // trade
    o.IncidenciaTributaria = 0;
    return o;
  }
  std::string Gerar(const TOpcoesContribuicoes& o) {
    if (!dados_) dados_ = std::make_unique<TdmSPEDPIS>(Dm().RESTDataBase);
    TStatusGeracao status{[this](const std::string& l) { linhas_.push_back(l); },
                          [this](const std::string& l) { progresso_ = l; }};
    return GerarContribuicoes(*dados_, sped_, 1, TempFolder(), o, status);
  }
  // Coupon 104 read in two rows, under serials that are one ("NFCE01" and
  // "NFCE01 "), coupon 105 (7.00 of `produto`) read between them: its first
  // item of `produto` for `valor`, its second of `produtoDepois` for 3.00.
  void CupomQueSeSepara(int produto, double valor, int produtoDepois) {
    Cupom(104, "NFCE01", "NFC-E", "126240000000104", "N");
    CupomItem(104, "NFCE01", 1, produto, 1, valor, valor, 0, nullptr);
    Cupom(105, "NFCE01", "NFC-E", "126240000000105", "N");
    CupomItem(105, "NFCE01", 1, produto, 1, 7, 7, 0, nullptr);
    Cupom(104, "NFCE01 ", "NFC-E", "126240000000106", "N");
    CupomItem(104, "NFCE01 ", 1, produtoDepois, 1, 3, 3, 0, nullptr);
  }

  std::unique_ptr<TdmSPEDPIS> dados_;
  contribuicoes::TFiscSPEDPisCofins sped_;
  std::vector<std::string> linhas_;
  std::string progresso_;
};

TEST_F(GeracaoContribuicoesTest, TheSeededMonthPassesTheLineChecksWithHandComputedFigures) {
  AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());
  const std::string arquivo = Gerar(Opcoes());

  EXPECT_EQ(std::filesystem::path(arquivo).filename().string(),
            "SPEDContribuicao_POSTO AGUIA LTDA_01032024_31032024.txt");
  const TLinhasSped f(arquivo);
  testing_support::CheckSpedFrame(f.Linhas());
  EXPECT_EQ(f["0000"].at(0)[1], "006");
  EXPECT_EQ(f["0000"].at(0)[13], "2");
  // The parties the records name: the cancelled sale's customer (10) is none of them.
  ASSERT_EQ(f.Conta("0150"), 2u);
  EXPECT_EQ(f["0150"][0][1], "11");
  EXPECT_EQ(f["0150"][1][6], "110042490114");
  EXPECT_EQ(f["0200"][0][6], "00");
  EXPECT_EQ(f["0200"][1][6], "07");
  EXPECT_EQ(f["0200"][1][11], "17,50");
  EXPECT_EQ(f["0500"][0][2], "01");
  EXPECT_EQ(f["0500"][0][3], "A");
  EXPECT_EQ(f["C010"].at(0)[2], "2");

  ASSERT_EQ(f.Conta("C100"), 5u);  // the note never authorised is none
  EXPECT_EQ(f["C100"][0][16], "9");  // NF-e without freight
  EXPECT_EQ(f["C100"][0][12], "0");  // paid in cash
  EXPECT_EQ(f["C100"][2][5], "02");
  EXPECT_EQ(f["C100"][2][3], "");
  EXPECT_EQ(f["C100"][3][11], "118,00");
  EXPECT_EQ(f["C100"][3][15], "120,00");
  EXPECT_EQ(f["C100"][3][16], "9");
  // The authorised sale as stored and the rewritten purchase.
  ASSERT_EQ(f.Conta("C170"), 2u);
  EXPECT_EQ(f["C170"][0][25], "50,00");
  EXPECT_EQ(f["C170"][0][26], "1,6500");
  EXPECT_EQ(f["C170"][0][27], "");  // a percent code carries no quantity base
  EXPECT_EQ(f["C170"][0][29], "0,83");
  EXPECT_EQ(f["C170"][0][36], "3.1.01");
  EXPECT_EQ(f["C170"][1][24], "70");
  EXPECT_EQ(f["C170"][1][9], "061");
  EXPECT_EQ(f["C170"][1][36], "1.1.01");
  ASSERT_EQ(f.Conta("C175"), 2u);
  EXPECT_EQ(f["C175"][0][2], "58,00");
  EXPECT_EQ(f["C175"][0][5], "58,00");
  EXPECT_EQ(f["C175"][0][9], "0,96");
  EXPECT_EQ(f["C175"][0][11], "58,00");
  EXPECT_EQ(f["C175"][0][15], "4,41");
  EXPECT_EQ(f["C175"][0][16], "3.1.01");
  EXPECT_EQ(f.Conta("C400"), 0u);
  for (const char* vazio : {"A001", "D001", "F001", "1001", "P001"}) EXPECT_EQ(f[vazio].at(0)[1], "1") << vazio;

  // Block M assessed from the file's own revenue lines, recomputed here from them:
  // the bases of CST 01 by rate, each rate's contribution rounded to the cent.
  EXPECT_EQ(f["M001"].at(0)[1], "0");
  ASSERT_EQ(f.Conta("M200"), 1u);
  ASSERT_EQ(f.Conta("M600"), 1u);
  const auto numero = [](std::string t) {
    std::erase(t, '.');
    std::replace(t.begin(), t.end(), ',', '.');
    return t.empty() ? 0.0 : std::stod(t);
  };
  std::map<double, double> bases;  // PIS rate -> base
  for (const auto& i : f["C170"])
    if (i[24] == "01") bases[numero(i[26])] += numero(i[25]);
  for (const auto& g : f["C175"])
    if (g[4] == "01") bases[numero(g[6])] += numero(g[5]);
  ASSERT_FALSE(bases.empty());
  long long devido = 0;
  for (const auto& [aliquota, base] : bases) devido += std::llround(base * aliquota);
  EXPECT_EQ(f.Conta("M210"), bases.size());
  EXPECT_EQ(std::llround(numero(f["M200"][0][1]) * 100), devido);  // VL_TOT_CONT_NC_PER
  long long porCodigo = 0;
  for (const auto& m : f["M210"]) porCodigo += std::llround(numero(m[15]) * 100);
  EXPECT_EQ(porCodigo, devido);
  EXPECT_EQ(f["M200"][0][12], f["M200"][0][7]);  // all of it non-cumulative and payable
  EXPECT_EQ(f.Conta("I001"), 1u);  // from 2014 on

  EXPECT_EQ(linhas_.front(), "Início da Geração do Arquivo...");
  EXPECT_EQ(linhas_.back(), "Arquivo Gerado...");
  EXPECT_EQ(progresso_, "Inserindo (5 de 5)...");
}

// Block M's revenues are the sums of the revenue lines of block C: a C170 its
// item less its discount, a C175 its amount, which is already net. Coupons
// with discounts on taxed (01) and single-phase (04) items show it.
TEST_F(GeracaoContribuicoesTest, BlockMRevenuesAreTheSumsOfTheRevenueLines) {
  Cupom(103, "NFCE01", "NFC-E", "126240000000103", "N");
  CupomItem(103, "NFCE01", 1, 1, 10, 6, 55, 5, nullptr);  // petrol, 5.00 off
  CupomItem(103, "NFCE01", 2, 2, 2, 40, 77, 3, nullptr);  // two oils, 3.00 off
  const TLinhasSped f(Gerar(Opcoes()));
  const auto cents = [](std::string t) {
    std::erase(t, '.');
    std::erase(t, ',');
    return t.empty() ? 0LL : std::stoll(t);
  };
  std::map<std::string, long long> receitas;  // by PIS CST
  bool saida = false;
  for (const std::string& texto : f.Linhas()) {
    const std::vector<std::string> l = testing_support::SpedFields(texto);
    if (l[0] == "C100") saida = l[1] == "1";
    if (l[0] == "C170" && saida) receitas[l[24]] += cents(l[6]) - cents(l[7]);
    if (l[0] == "C175") receitas[l[4]] += cents(l[2]);
  }
  ASSERT_GT(f.Conta("C175"), 2u);
  long long tributada = 0;
  for (const auto& m : f["M210"]) {
    tributada += cents(m[2]);
    EXPECT_GE(cents(m[2]), cents(m[3])) << "gross revenue below its base: " << m[2] << " < " << m[3];
  }
  EXPECT_EQ(tributada, receitas["01"]);
  ASSERT_EQ(f.Conta("M400"), 1u);
  EXPECT_EQ(f["M400"][0][1], "04");
  EXPECT_EQ(cents(f["M400"][0][2]), receitas["04"]);
  EXPECT_EQ(cents(f["M800"].at(0)[2]), receitas["04"]);
  EXPECT_EQ(receitas["04"], 60'00 + 55'00);
}

TEST_F(GeracaoContribuicoesTest, APeriodWithoutDocumentsHasTheCompanyAndEmptyBlocks) {
  const TLinhasSped f(Gerar(Opcoes(rtl::TDateTime::EncodeDate(2024, 6, 1), rtl::TDateTime::EncodeDate(2024, 6, 30))));
  testing_support::CheckSpedFrame(f.Linhas());
  for (const char* r : {"0000", "0001", "0100", "0110", "0140", "C001", "C010", "C990", "M200", "M600"})
    EXPECT_EQ(f.Conta(r), 1u) << r;
  EXPECT_EQ(f["M200"][0][12], "0,00");  // nothing due
  EXPECT_EQ(f.Conta("0500"), 2u);
  EXPECT_EQ(f.Conta("0150") + f.Conta("0200") + f.Conta("C100"), 0u);
}

TEST_F(GeracaoContribuicoesTest, TwoRunsLeaveTwoWholeFiles) {
  const std::string marco = Gerar(Opcoes());
  const std::string abril = Gerar(Opcoes(rtl::TDateTime::EncodeDate(2024, 4, 1), rtl::TDateTime::EncodeDate(2024, 4, 30)));
  EXPECT_NE(marco, abril);
  testing_support::CheckSpedFrame(TLinhasSped(marco).Linhas());
  const TLinhasSped f(abril);
  testing_support::CheckSpedFrame(f.Linhas());
  EXPECT_EQ(f.Conta("C100"), 1u);  // note 6
}

// A run that stops names the record and the document, and the file of the
// name keeps what the run before wrote.
TEST_F(GeracaoContribuicoesTest, AStoppedRunLeavesTheFileBeforeIt) {
  if (Engine() != db::TEngine::SQLite) GTEST_SKIP() << "a NUMERIC(18,4) column refuses an amount beyond the money range";
  const std::string arquivo = Gerar(Opcoes());
  const std::string antes = testing_support::ReadFile(arquivo);
  Sql("UPDATE TNOTA SET NTVNF = 1e20 WHERE HANDLE = 1");
  try {
    Gerar(Opcoes());
    ADD_FAILURE() << "written";
  } catch (const screens::EGeracaoInterrompida& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Registro C100 da NF-e de saída ", 0), 0u) << e.what();
  }
  EXPECT_EQ(testing_support::ReadFile(arquivo), antes);
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(arquivo).parent_path()))
    EXPECT_EQ(f.path().string().find(".txt.tmp"), std::string::npos) << f.path();
}

// Negative amounts and quantities, which the layout does not take, stop the
// run naming the record, the document and the field; the old file stays.
TEST_F(GeracaoContribuicoesTest, NegativeAmountsStopTheRunNamingTheDocument) {
  struct Case {
    const char* sql;
    const char* undo;  // the generation reads through a connection of its own: no transaction to roll back
    const char* message;
  };
  const Case cases[] = {
      {"UPDATE TNOTA SET NTVFRETE = -1 WHERE HANDLE = 1", "UPDATE TNOTA SET NTVFRETE = 0 WHERE HANDLE = 1",
       "Registro C100 da NF-e de saída 1001 série 1: campo VL_FRT: valor negativo (-1,00), que o leiaute não aceita. "
       "Corrija o documento e gere o arquivo de novo."},
      {"UPDATE TNOTAITEM SET NVLRBRUTOPRODUTO = -NVLRBRUTOPRODUTO WHERE HANDLE = 11",
       "UPDATE TNOTAITEM SET NVLRBRUTOPRODUTO = -NVLRBRUTOPRODUTO WHERE HANDLE = 11",
       "Registro C170 (item 1) da NF-e de saída 1001 série 1: campo VL_ITEM: valor negativo (-50,00), que o leiaute "
       "não aceita. Corrija o documento e gere o arquivo de novo."},
      {"UPDATE TNOTAITEM SET NQTDECOMERCIALIZADA = -NQTDECOMERCIALIZADA WHERE HANDLE = 11",
       "UPDATE TNOTAITEM SET NQTDECOMERCIALIZADA = -NQTDECOMERCIALIZADA WHERE HANDLE = 11",
       "Registro C170 (item 1) da NF-e de saída 1001 série 1: campo QTD: valor negativo (-2,00), que o leiaute não "
       "aceita. Corrija o documento e gere o arquivo de novo."},
      {"UPDATE CF_CUPOM_ITEM SET VALOR_LIQ = -100 WHERE COO = 100 AND ITEM = 1",
       "UPDATE CF_CUPOM_ITEM SET VALOR_LIQ = 60 WHERE COO = 100 AND ITEM = 1",
       "Registro C100 da NFC-e 100 série 1: campo VL_DOC: valor negativo (-42,00), que o leiaute não aceita. "
       "Corrija o documento e gere o arquivo de novo."},
  };
  const std::string arquivo = Gerar(Opcoes());
  const std::string antes = testing_support::ReadFile(arquivo);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Sql(c.sql);
    try {
      Gerar(Opcoes());
      ADD_FAILURE() << "written";
    } catch (const screens::EGeracaoInterrompida& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    Sql(c.undo);
    EXPECT_EQ(testing_support::ReadFile(arquivo), antes);
  }
  EXPECT_EQ(testing_support::ReadFile(Gerar(Opcoes())), antes) << "the month as seeded again";
}

// The writer's own reports name the document they belong to: an NFC-e with
// its coupon, a note with its series.
TEST_F(GeracaoContribuicoesTest, TheWritersReportsNameTheirDocument) {
  std::vector<std::string> avisos;
  sped_.SetOnError([&avisos](const std::string& m) { avisos.push_back(m); });
  Sql("UPDATE CF_CUPOM SET NUMERONFCE = 1234567890 WHERE COO = 100");
  Sql("UPDATE TNOTAITEM SET CCFOP = '51020' WHERE HANDLE = 11");
  Gerar(Opcoes());
  for (const char* aviso :
       {"Registro C100 da NFC-e 1234567890 série 1 (cupom 100), campo NUM_DOC: o texto tem 10 caracteres, mais que "
        "os 9 do leiaute.",
        "Registro C170 da NF-e de saída 1001 série 1, campo CFOP: o valor \"51020\" não cabe nas 4 posições do campo "
        "e foi mantido inteiro."})
    EXPECT_EQ(std::count(avisos.begin(), avisos.end(), aviso), 1) << aviso;
}

// An NFC-e's amounts are its items' sums taken exactly and rounded once: the
// oil's PIS (1.65 %) on 0.10 + 0.87 + 9.03 is 0.165, half a cent, which a sum
// of the three binary products (0.16499999999999998) would put below; its
// COFINS (7.6 %) is 0.76.
TEST_F(GeracaoContribuicoesTest, AnNfceSumLandingOnHalfACentRoundsUp) {
  Cupom(103, "NFCE01", "NFC-E", "126240000000103", "N");
  const double liquidos[] = {0.10, 0.87, 9.03};
  for (int i = 0; i < 3; ++i) CupomItem(103, "NFCE01", i + 1, 2, 1, liquidos[i], liquidos[i], 0, nullptr);
  const TLinhasSped f(Gerar(Opcoes()));
  const auto c100 = std::find_if(f["C100"].begin(), f["C100"].end(), [](const auto& c) { return c[7] == "103"; });
  ASSERT_NE(c100, f["C100"].end());
  EXPECT_EQ((*c100)[11], "10,00");  // VL_DOC
  EXPECT_EQ((*c100)[15], "10,00");  // VL_MERC
  EXPECT_EQ((*c100)[25], "0,17");   // VL_PIS
  EXPECT_EQ((*c100)[26], "0,76");   // VL_COFINS
  // Its one C175 follows it.
  const auto c175 = f["C175"].back();
  EXPECT_EQ(c175[2], "10,00");
  EXPECT_EQ(c175[9], "0,17");
  EXPECT_EQ(c175[15], "0,76");
}

// A note of model 65 keeps its own amounts: only a coupon's are its items' sums.
TEST_F(GeracaoContribuicoesTest, ANoteOfModel65KeepsItsOwnAmounts) {
  const auto nota = [](const TLinhasSped& f) {
    const auto c = std::find_if(f["C100"].begin(), f["C100"].end(), [](const auto& c) { return c[7] == "1001"; });
    return c == f["C100"].end() ? std::vector<std::string>() : *c;
  };
  const std::vector<std::string> antes = nota(TLinhasSped(Gerar(Opcoes())));
  ASSERT_FALSE(antes.empty());
  Sql("UPDATE TNOTA SET CMODELONF = '65' WHERE HANDLE = 1");
  const std::vector<std::string> depois = nota(TLinhasSped(Gerar(Opcoes())));
  ASSERT_FALSE(depois.empty());
  EXPECT_EQ(depois[4], "65");
  for (std::size_t i : {11u, 13u, 15u, 25u, 26u}) EXPECT_EQ(depois[i], antes[i]) << i;
}

// The exact sums: ten-thousandths and products of six decimals add up
// without rounding, and round half away from zero once.
TEST(SomaExataTest, AddsExactlyAndRoundsOnceHalfAwayFromZero) {
  struct Caso {
    std::vector<std::pair<double, double>> parcelas;  // value, factor (1: the value itself)
    std::int64_t moeda;                               // in ten-thousandths
    double valor;
  };
  const Caso casos[] = {
      {{{0.10, 0.0165}, {0.87, 0.0165}, {9.03, 0.0165}}, 1650, 0.165},
      {{{0.0001, 0.5}, {0.0001, 0.5}}, 1, 0.0001},  // two halves of the last place make one
      {{{0.0001, 0.5}}, 1, 0.00005},                 // half of it goes up
      {{{-0.0001, 0.5}}, -1, -0.00005},              // and down below zero
      {{{12.3456, 1}, {0.0044, 1}}, 123500, 12.35},
      {{{6.00, 20.123}}, 1207380, 120.738},          // a price times litres
  };
  for (const Caso& c : casos) {
    TSomaExata soma;
    for (const auto& [valor, fator] : c.parcelas)
      soma.SomaProduto(rtl::Currency::FromDouble(valor), Milionesimos(fator));
    EXPECT_EQ(soma.Moeda().Scaled(), c.moeda) << c.valor;
    EXPECT_DOUBLE_EQ(soma.Valor(), c.valor);
  }
  EXPECT_EQ(MilionesimosDaTaxa(1.65), 16500);
  TSomaExata grande;
  grande.Soma(rtl::Currency::FromInt(900000000));
  EXPECT_THROW(grande.Soma(rtl::Currency::FromInt(900000000)), std::overflow_error);
}

// A month of more items than one look-up takes lists them all, by ID, with
// their units.
TEST_F(GeracaoContribuicoesTest, ItemsBeyondOneLookUpAreAllListedInOrder) {
  const int produtos = static_cast<int>(TdmSPEDPIS::kProdutosPorConsulta) + 20;
  Sql("INSERT INTO UNIDADES (UNIDADE, DESCRICAO) VALUES ('CX', 'CAIXA'), ('PC', 'PECA')");
  Cupom(103, "NFCE01", "NFC-E", "126240000000103", "N");
  for (int i = 0; i < produtos; ++i) {
    // From the highest ID down, so that the items do not come in the order of their IDs.
    const int id = 1000 + produtos - i;
    Sql("INSERT INTO PRODUTOS (ID, DESCRICAO, UNIDADE, CODIGOCFOP, PIS_CST, PIS_ALIQ, COFINS_CST, COFINS_ALIQ)"
        " VALUES (:ID, 'ITEM', :U, 5102, '01', 1.65, '01', 7.6)",
        {{"ID", id}, {"U", std::string(id == 1001 ? "PC" : "UN")}});
    CupomItem(103, "NFCE01", i + 1, id, 1, 1, 1, 0, nullptr);
  }
  const TLinhasSped f(Gerar(Opcoes()));
  ASSERT_EQ(f.Conta("0200"), static_cast<std::size_t>(produtos) + 2);
  for (std::size_t i = 1; i < f.Conta("0200"); ++i)
    EXPECT_LT(std::stoi(f["0200"][i - 1][1]), std::stoi(f["0200"][i][1])) << i;
  std::vector<std::string> unidades;
  for (const auto& u : f["0190"]) unidades.push_back(u[1]);
  // The coupons' own unit (KG), the products' (L, UN and PC); CX is no one's.
  EXPECT_EQ(unidades, (std::vector<std::string>{"KG", "L", "PC", "UN"}));
  const auto c100 = std::find_if(f["C100"].begin(), f["C100"].end(), [](const auto& c) { return c[7] == "103"; });
  ASSERT_NE(c100, f["C100"].end());
  EXPECT_EQ((*c100)[11], std::to_string(produtos) + ",00");
}

// A coupon whose items come apart, another coupon's read between them (its
// printer's serial stored once with a trailing blank), is summed whole all
// the same: each of its rows states all its items, the coupon between only
// its own. An authorised coupon without items is no document.
TEST_F(GeracaoContribuicoesTest, ACouponsItemsThatComeApartAreSummedWhole) {
  Cupom(103, "NFCE01", "NFC-E", "126240000000103", "N");
  CupomQueSeSepara(2, 2, 2);
  const TLinhasSped f(Gerar(Opcoes()));
  std::map<std::string, std::vector<std::string>> documentos, grupos;  // VL_DOC and VL_OPR by number
  std::string numero;
  for (const std::string& texto : f.Linhas()) {
    const std::vector<std::string> linha = testing_support::SpedFields(texto);
    if (linha[0] == "C100") documentos[numero = linha[7]].push_back(linha[11]);
    if (linha[0] == "C175") grupos[numero].push_back(linha[2]);
  }
  EXPECT_EQ(documentos["104"], (std::vector<std::string>{"5,00", "5,00"}));
  EXPECT_EQ(grupos["104"], (std::vector<std::string>{"5,00", "5,00"}));
  EXPECT_EQ(documentos["105"], std::vector<std::string>{"7,00"});
  EXPECT_EQ(grupos["105"], std::vector<std::string>{"7,00"});
  EXPECT_FALSE(documentos.contains("103"));
}

// A coupon whose items come apart keeps each item's nature of revenue in its
// group, as its C175 states the group: petrol (101) and diesel (102) of one
// CFOP and code, the coupon read twice (its two serials are one), another
// coupon read between its rows.
TEST_F(GeracaoContribuicoesTest, TheNaturesOfACouponsItemsThatComeApartAreItsGroups) {
  Sql("INSERT INTO PRODUTOS (ID, DESCRICAO, UNIDADE, CODIGOCFOP, COD_NATUREZA, PIS_CST, PIS_ALIQ, COFINS_CST,"
      " COFINS_ALIQ) VALUES (3, 'OLEO DIESEL S10', 'L', 5656, 102, '04', 0, '04', 0)");
  CupomQueSeSepara(1, 10, 3);
  std::vector<std::string> avisos;
  sped_.SetOnError([&avisos](const std::string& m) { avisos.push_back(m); });
  const TLinhasSped f(Gerar(Opcoes()));
  // Coupon 100's petrol (60.00), each 104 with both fuels (13.00), 105's petrol.
  std::vector<std::string> c175, m400;
  for (const std::string& l : f.Linhas()) {
    if (l.starts_with("|C175|5656|")) c175.push_back(l.substr(0, l.find('|', 11) + 1));
    if (l.starts_with("|M4")) m400.push_back(l);
  }
  EXPECT_EQ(c175, (std::vector<std::string>{"|C175|5656|60,00|", "|C175|5656|13,00|", "|C175|5656|13,00|",
                                            "|C175|5656|7,00|"}));
  EXPECT_EQ(m400, (std::vector<std::string>{"|M400|04|93,00|||", "|M410|101|87,00|||", "|M410|102|6,00|||"}));
  EXPECT_TRUE(avisos.empty()) << testing::PrintToString(avisos);
}

// A coupon's items take their product's ICMS, PIS and COFINS codes and
// rates from the registry: an item without a rate of its own takes its
// product's ICMS rate, and one without a product, or of a product not
// registered, has none of them (the two in one group).
TEST_F(GeracaoContribuicoesTest, ACouponsItemsTakeTheirProductsCodesAndRates) {
  Cupom(106, "NFCE01", "NFC-E", "126240000000106", "N");
  CupomItem(106, "NFCE01", 1, 2, 1, 10, 10, 0, nullptr);
  CupomItem(106, "NFCE01", 2, 2, 1, 20, 20, 0, nullptr);
  CupomItem(106, "NFCE01", 3, 2, 1, 5, 5, 0, nullptr);
  CupomItem(106, "NFCE01", 4, 2, 1, 7, 7, 0, nullptr);
  Sql("UPDATE PRODUTOS SET ICMS_ORIG = '0', ICMS_CST = '00' WHERE ID = 2");
  Sql("UPDATE CF_CUPOM_ITEM SET ALIQ = NULL WHERE COO = 106 AND ITEM = 1");
  Sql("UPDATE CF_CUPOM_ITEM SET ID_PRODUTO = NULL WHERE COO = 106 AND ITEM = 3");
  Sql("UPDATE CF_CUPOM_ITEM SET ID_PRODUTO = 999 WHERE COO = 106 AND ITEM = 4");
  const TLinhasSped f(Gerar(Opcoes()));
  std::vector<std::string> documento, grupos;
  bool do106 = false;
  for (const std::string& texto : f.Linhas()) {
    const std::vector<std::string> linha = testing_support::SpedFields(texto);
    if (linha[0] == "C100") do106 = linha[7] == "106";
    if (do106 && linha[0] == "C100") documento = linha;
    if (do106 && linha[0] == "C175") grupos.push_back(texto);
  }
  ASSERT_FALSE(documento.empty());
  // VL_DOC, VL_BC_ICMS, VL_ICMS, VL_PIS and VL_COFINS.
  EXPECT_EQ((std::vector<std::string>{documento[11], documento[20], documento[21], documento[25], documento[26]}),
            (std::vector<std::string>{"42,00", "42,00", "7,51", "0,50", "2,28"}));
  // 10.00 at 17.5 %, 20.00 at 18 % and 12.00 at 18 %; the product's PIS and COFINS at 1.65 % and 7.6 %.
  // (The group without a CFOP comes first or last as the database sorts empty values.)
  std::sort(grupos.begin(), grupos.end());
  EXPECT_EQ(grupos, (std::vector<std::string>{"|C175|0000|12,00|0,00|07|0,00|0,0000|||0,00|07|0,00|0,0000|||0,00|3.1.01||",
                                              "|C175|5102|30,00|0,00|01|30,00|1,6500|||0,50|01|30,00|7,6000|||2,28|3.1.01||"}));
}

// A group's net value split among its natures of revenue in cents that add
// up to the group's: what rounding each part took or added goes to the
// largest.
TEST(GrupoNFCeTest, TheNaturesOfAGroupAddUpToItInCents) {
  using P = std::vector<TParteNatureza>;
  const auto c = [](double v) { return rtl::Currency::FromDouble(v); };
  struct Caso {
    P partes, emCentavos;
  };
  const Caso casos[] = {
      {{{"101", c(60)}}, {{"101", c(60)}}},
      {{{"101", c(10.005)}, {"102", c(5.005)}}, {{"101", c(10.00)}, {"102", c(5.01)}}},
      {{{"101", c(0.333)}, {"102", c(0.333)}, {"", c(0.334)}}, {{"101", c(0.33)}, {"102", c(0.33)}, {"", c(0.34)}}},
      {{}, {}},
  };
  for (const Caso& caso : casos) {
    rtl::Currency total;
    for (const TParteNatureza& p : caso.partes) total += p.valor;
    const TGrupoNFCe g = GrupoNFCe("5656", "04", "04", 0, 0, total, {}, caso.partes);
    EXPECT_EQ(g.Naturezas, caso.emCentavos) << testing::PrintToString(total.ToDouble());
    EXPECT_DOUBLE_EQ(g.VlOpr, total.Round(2).ToDouble());
  }
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
