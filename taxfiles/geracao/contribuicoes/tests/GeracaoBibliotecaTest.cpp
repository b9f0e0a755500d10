#include "taxfiles/geracao/contribuicoes/GeracaoBiblioteca.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "taxfiles/geracao/contribuicoes/AtualizacaoImpostos.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/geracao/contribuicoes/tests/MesPosto.h"

namespace taxfiles::contribuicoes_dados {
namespace {

// Records the calls instead of writing a file.
class TBibliotecaGravada : public IBibliotecaContribuicoes {
public:
  std::int32_t Inicia_SPED(const char*, const char*) override { return inicio; }
  std::int32_t Registro(const std::string& registro, const std::vector<const char*>& campos) override {
    std::vector<std::string> texto;
    for (const char* c : campos) texto.push_back(c ? rtl::Latin1ToUtf8(c) : "<nulo>");
    chamadas.emplace_back(registro, texto);
    return registro == falha ? -1 : 0;
  }
  std::int32_t Finaliza_SPED() override {
    ++finalizacoes;
    return 0;
  }
  std::vector<std::vector<std::string>> Argumentos(const std::string& registro) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& [r, a] : chamadas)
      if (r == registro) out.push_back(a);
    return out;
  }
  std::vector<std::string> Ordem() const {
    std::vector<std::string> out;
    for (const auto& c : chamadas) out.push_back(c.first);
    return out;
  }

  std::int32_t inicio = 0;
  std::string falha;
  int finalizacoes = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> chamadas;
};

class GeracaoBibliotecaTest : public MesPostoTest {
protected:
  TOpcoesGeracao Opcoes() const {
    TOpcoesGeracao o;
    o.DataInicial = Inicio();
    o.DataFinal = Fim();
    o.Versao = "006";
    o.Versao = "006";
    o.IndAtiv = "2";
    o.IndEscri = "2";
    o.CodIncTrib = "1";
    o.CodTipoCont = "1";
    return o;
  }
  TResultadoGeracao Gerar(IBibliotecaContribuicoes& lib, const TOpcoesGeracao& o) {
    if (!dados_) dados_ = std::make_unique<TdmSPEDPIS>(Dm().RESTDataBase);
    TGeracaoBiblioteca g(*dados_, lib, 1, TempFolder());
    g.AvisarErroItem = [this](const std::string& m) { avisos_.push_back(m); };
    g.PedirRecibo = [this] { return recibo_; };
    return g.Gerar(o);
  }
  std::string Arquivo(const char* nome) const { return (std::filesystem::path(TempFolder()) / nome).string(); }
  static std::string Ler(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void TearDown() override {
    dados_.reset();  // its queries go before the connection
    MesPostoTest::TearDown();
  }

  std::unique_ptr<TdmSPEDPIS> dados_;
  std::vector<std::string> avisos_;
  std::optional<std::string> recibo_;
};

TEST_F(GeracaoBibliotecaTest, TheSeededMonthMakesAFileThatPassesTheLineChecksWithHandComputedFigures) {
  AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());
  TBibliotecaContribuicoes lib;
  const TResultadoGeracao r = Gerar(lib, Opcoes());

  // Block M is assessed from block C: the petrol's revenue (CST 04) bears no
  // contribution, and its M410/M810 lack the nature-of-revenue code that
  // products do not carry, which the layout requires.
  EXPECT_EQ(r.Situacao, TResultadoGeracao::ComErro) << Ler(Arquivo("erro.txt"));
  EXPECT_EQ(r.Mensagem, "Arquivo gerado com Erro " + Arquivo("Sped.txt"));
  EXPECT_EQ(Ler(Arquivo("erro.txt")),
            "Registro M990: Registro M410, campo NAT_REC: campo obrigat\xF3rio n\xE3o informado.\r\n"
            "Registro M990: Registro M810, campo NAT_REC: campo obrigat\xF3rio n\xE3o informado.\r\n");
  const TLinhasSped f(Arquivo("Sped.txt"));
  testing_support::CheckSpedFrame(f.Linhas());

  // Participants the records name (the cancelled sale's customer is none of
  // them): CNPJ and CPF apart, each registration by its own state.
  ASSERT_EQ(f.Conta("0150"), 2u);
  EXPECT_EQ(f["0150"][0][5], "52998224725");
  EXPECT_EQ(f["0150"][0][6], "");  // "Isento"
  EXPECT_EQ(f["0150"][0][10], "0");  // blank number
  EXPECT_EQ(f["0150"][1][4], "00000000000191");
  EXPECT_EQ(f["0150"][1][6], "110042490114");  // valid in São Paulo
  EXPECT_EQ(f["0150"][1][10], "");  // "S/N"
  // Units of notes, coupons and products; items with their own type and rate.
  ASSERT_EQ(f.Conta("0190"), 3u);
  ASSERT_EQ(f.Conta("0200"), 2u);
  EXPECT_EQ(f["0200"][1][6], "07");
  EXPECT_EQ(f["0200"][1][11], "17,50");
  EXPECT_EQ(f.Conta("0206"), 1u);
  EXPECT_EQ(f.Conta("0400"), 0u);  // the items carry no nature of operation
  EXPECT_EQ(f.Conta("0500"), 2u);

  // Documents: notes 1, 3 and 4, then the NFC-e 100 and 101; the note never
  // authorised is none.
  ASSERT_EQ(f.Conta("C100"), 5u);
  EXPECT_EQ(f["C100"][0][12], "0");  // paid in cash
  EXPECT_EQ(f["C100"][2][5], "02");  // the cancelled note
  EXPECT_EQ(f["C100"][2][3], "");
  EXPECT_EQ(f["C100"][4][5], "02");  // the cancelled NFC-e
  const auto& nfce = f["C100"][3];
  EXPECT_EQ(nfce[4], "65");
  EXPECT_EQ(nfce[12], "0");     // IND_PGTO
  EXPECT_EQ(nfce[11], "118,00");  // the cancelled item left out
  EXPECT_EQ(nfce[13], "2,00");
  EXPECT_EQ(nfce[15], "120,00");
  EXPECT_EQ(nfce[16], "9");
  // C170: the authorised sale as stored and the rewritten purchase.
  ASSERT_EQ(f.Conta("C170"), 2u);
  EXPECT_EQ(f["C170"][0][9], "000");
  EXPECT_EQ(f["C170"][0][25], "50,00");
  EXPECT_EQ(f["C170"][0][29], "0,83");
  EXPECT_EQ(f["C170"][0][36], "3.1.01");
  EXPECT_EQ(f["C170"][1][9], "061");
  EXPECT_EQ(f["C170"][1][24], "70");
  EXPECT_EQ(f["C170"][1][36], "1.1.01");
  // C175: oil (two items, 58.00 net) and petrol; PIS and COFINS on the same base.
  ASSERT_EQ(f.Conta("C175"), 2u);
  EXPECT_EQ(f["C175"][0][1], "5102");
  EXPECT_EQ(f["C175"][0][2], "58,00");
  EXPECT_EQ(f["C175"][0][5], "58,00");
  EXPECT_EQ(f["C175"][0][9], "0,96");
  EXPECT_EQ(f["C175"][0][11], "58,00");
  EXPECT_EQ(f["C175"][0][15], "4,41");
  EXPECT_EQ(f["C175"][0][7], "");  // no quantity base
  EXPECT_EQ(f["C175"][1][2], "60,00");
  EXPECT_EQ(f["C175"][1][9], "0,00");
  // Only the registered fiscal printer, with its reduction and lines.
  ASSERT_EQ(f.Conta("C400"), 1u);
  EXPECT_EQ(f["C400"][0][3], "ECF001");
  ASSERT_EQ(f.Conta("C405"), 1u);
  EXPECT_EQ(f["C405"][0][2], "007");
  EXPECT_EQ(f.Conta("C481"), 1u);
  EXPECT_EQ(f.Conta("C485"), 1u);
  for (const char* vazio : {"A001", "D001", "F001", "1001"}) EXPECT_EQ(f[vazio].at(0)[1], "1") << vazio;
  EXPECT_EQ(f["M001"].at(0)[1], "0");
  EXPECT_EQ(f.Conta("M200"), 1u);
  EXPECT_EQ(f.Conta("M600"), 1u);
  ASSERT_EQ(f.Conta("M400"), 1u);
  EXPECT_EQ(f["M400"][0][1], "04");
}

// The library is handed an NFC-e's exact sums: the oil's PIS (1.65 %) on
// 0.10 + 0.87 + 9.03 is 0.165, which rounds up to 0.17.
TEST_F(GeracaoBibliotecaTest, AnNfceSumLandingOnHalfACentRoundsUp) {
  Cupom(103, "NFCE01", "NFC-E", "126240000000103", "N");
  const double liquidos[] = {0.10, 0.87, 9.03};
  for (int i = 0; i < 3; ++i) CupomItem(103, "NFCE01", i + 1, 2, 1, liquidos[i], liquidos[i], 0, nullptr);
  TBibliotecaGravada lib;
  Gerar(lib, Opcoes());
  const auto c100 = lib.Argumentos("C100");
  const auto nfce = std::find_if(c100.begin(), c100.end(), [](const auto& c) { return c[6] == "103"; });
  ASSERT_NE(nfce, c100.end());
  EXPECT_EQ((*nfce)[10], "10,00");  // VL_DOC
  EXPECT_EQ((*nfce)[24], "0,17");   // VL_PIS
  EXPECT_EQ((*nfce)[25], "0,76");   // VL_COFINS
  const auto c175 = lib.Argumentos("C175").back();
  EXPECT_EQ(c175[1], "10,00");
  EXPECT_EQ(c175[8], "0,17");
}

TEST_F(GeracaoBibliotecaTest, CallsFollowTheLibrarysConvention) {
  TBibliotecaGravada lib;
  TOpcoesGeracao o = Opcoes();
  o.IndRegCum = "0";
  o.CodTipoCont = "0";
  o.UsarRateio = true;
  o.Receitas = {"100", "0", "0", "0", "100"};
  Gerar(lib, o);

  const std::vector<std::string> ordem = lib.Ordem();
  ASSERT_GE(ordem.size(), 10u);
  EXPECT_EQ(ordem.front(), "0000");
  EXPECT_EQ(ordem.back(), "9999");
  EXPECT_EQ(lib.finalizacoes, 1);
  const auto zero = lib.Argumentos("0000").at(0);
  EXPECT_EQ(zero[1], "0");
  EXPECT_EQ(zero[3], " ");  // no receipt: a single blank
  EXPECT_EQ(zero[4], "01/03/2024");
  EXPECT_EQ(lib.Argumentos("0110").size(), 0u);
  const auto regime = lib.Argumentos("0110_SEM_CAMPO05").at(0);
  EXPECT_EQ(regime[2], "<nulo>");  // "0 - Nenhum": an empty field is a null pointer
  const auto rateio = lib.Argumentos("0111").at(0);
  EXPECT_EQ(rateio[1], "0");
  EXPECT_EQ(rateio[3], "<nulo>");
  // The cancelled note keeps its identification only.
  const auto cancelada = lib.Argumentos("C100").at(2);
  EXPECT_EQ(cancelada[4], "02");
  EXPECT_EQ(cancelada[2], "<nulo>");
  EXPECT_EQ(cancelada[8], "<nulo>");
  EXPECT_EQ(cancelada[10], "<nulo>");
  EXPECT_EQ(cancelada[6], "1004");
}

TEST_F(GeracaoBibliotecaTest, ARefusedRecordMarksTheRunFailedAndEveryBlockIsStillPassed) {
  TBibliotecaGravada lib;
  lib.falha = "C170";
  const TResultadoGeracao r = Gerar(lib, Opcoes());
  EXPECT_EQ(r.Situacao, TResultadoGeracao::ComErro);
  EXPECT_EQ(r.Mensagem, "Arquivo gerado com Erro " + Arquivo("Sped.txt"));
  EXPECT_EQ(r.ArquivoErros, std::filesystem::absolute(Arquivo("erro.txt")).string());
  EXPECT_EQ(lib.Ordem().back(), "9999");
  EXPECT_EQ(lib.finalizacoes, 1);
}

TEST_F(GeracaoBibliotecaTest, AnItemTheLibraryRefusesIsListedAndFailsTheRun) {
  Sql("UPDATE TNOTAITEM SET CCFOP = '51020' WHERE HANDLE = 11");  // a CFOP has four digits
  TBibliotecaContribuicoes lib;
  const TResultadoGeracao r = Gerar(lib, Opcoes());
  EXPECT_EQ(r.Situacao, TResultadoGeracao::ComErro);
  EXPECT_NE(Ler(Arquivo("erro.txt")).find("Registro C170"), std::string::npos);
  EXPECT_NE(Ler(Arquivo("erro.txt")).find("da NF-e de sa\xED" "da 1001 s\xE9" "rie 1"), std::string::npos)
      << Ler(Arquivo("erro.txt"));
}

TEST_F(GeracaoBibliotecaTest, AFailedStartOrAnAbandonedReceiptStopsTheRun) {
  TBibliotecaGravada lib;
  lib.inicio = -1;
  TResultadoGeracao r = Gerar(lib, Opcoes());
  EXPECT_EQ(r.Situacao, TResultadoGeracao::Interrompida);
  EXPECT_EQ(r.Mensagem, "Erro durante chamada da função Inicia_SPED.");
  EXPECT_TRUE(lib.chamadas.empty());

  TBibliotecaGravada retificadora;
  TOpcoesGeracao o = Opcoes();
  o.Retificadora = true;
  for (std::optional<std::string> resposta : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    recibo_ = resposta;
    r = Gerar(retificadora, o);
    EXPECT_EQ(r.Situacao, TResultadoGeracao::Interrompida);
    EXPECT_TRUE(retificadora.chamadas.empty());
  }
  recibo_ = "1234567890";
  Gerar(retificadora, o);
  EXPECT_EQ(retificadora.Argumentos("0000").at(0)[3], "1234567890");
  EXPECT_EQ(retificadora.Argumentos("0000").at(0)[1], "1");
}

TEST(AjustePorAnoTest, TheYearOfThePeriodsEndSetsTheLayout) {
  EXPECT_EQ(AjustePorAno(2012)->Versao, "002");
  EXPECT_EQ(AjustePorAno(2013)->IndiceRegCum, 3);
  EXPECT_FALSE(AjustePorAno(2024));
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
