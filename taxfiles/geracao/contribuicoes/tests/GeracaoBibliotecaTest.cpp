#include "taxfiles/geracao/contribuicoes/GeracaoBiblioteca.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

  // Nothing the layout refuses: block M is assessed from block C, the
  // petrol's revenue (CST 04) bearing no contribution under its product's
  // nature of revenue.
  EXPECT_EQ(r.Situacao, TResultadoGeracao::Sucesso) << Ler(Arquivo("erro.txt"));
  EXPECT_EQ(r.Mensagem, "Arquivo gerado com sucesso " + Arquivo("Sped.txt"));
  EXPECT_EQ(Ler(Arquivo("erro.txt")), "");
  EXPECT_TRUE(r.Avisos.empty()) << testing::PrintToString(r.Avisos);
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
  // The petrol of the NFC-e (60.00) and of the purchase is not revenue.
  EXPECT_EQ(f["M410"], (std::vector<std::vector<std::string>>{{"M410", "101", "60,00", "", ""}}));
  EXPECT_EQ(f["M810"], (std::vector<std::vector<std::string>>{{"M810", "101", "60,00", "", ""}}));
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

// The natures of revenue reach the library as M400/M410 and M800/M810 calls
// between M001 and M990 (the block C lines do not carry them): it writes
// them under block C's totals, and lists in erro.txt natures that do not add
// up to them (writing the CST's revenue with the nature empty); a nature
// passed before any CST is refused.
TEST_F(GeracaoBibliotecaTest, TheNaturesOfRevenueArePassedAndCheckedAgainstBlockC) {
  // Passes the run's calls to the library, the M410 ones as the case has them.
  class TBibliotecaAlterada : public IBibliotecaContribuicoes {
  public:
    explicit TBibliotecaAlterada(std::function<std::vector<std::string>(std::vector<std::string>)> m410)
        : m410_(std::move(m410)) {}
    std::int32_t Inicia_SPED(const char* p, const char* e) override { return lib.Inicia_SPED(p, e); }
    std::int32_t Registro(const std::string& registro, const std::vector<const char*>& campos) override {
      if (registro == "M001") chamadas.clear();
      if (registro.starts_with("M")) chamadas.push_back(registro);
      if (registro != "M410") return lib.Registro(registro, campos);
      std::vector<std::string> texto;
      for (const char* c : campos) texto.push_back(c ? c : "");
      texto = m410_(texto);
      std::vector<const char*> alterados;
      for (const std::string& t : texto) alterados.push_back(t.empty() ? nullptr : t.c_str());
      return lib.Registro(registro, alterados);
    }
    std::int32_t Finaliza_SPED() override { return lib.Finaliza_SPED(); }
    TBibliotecaContribuicoes lib;
    std::vector<std::string> chamadas;

  private:
    std::function<std::vector<std::string>(std::vector<std::string>)> m410_;
  };
  struct Caso {
    const char* nome;
    std::function<std::vector<std::string>(std::vector<std::string>)> m410;
    std::string erros;  // erro.txt, in UTF-8
    const char* linha;  // the M410 written
  };
  const std::string vazio = "Registro M990: Registro M410, campo NAT_REC: campo obrigatório não informado.\r\n";
  const Caso casos[] = {
      {"as the run passes it", [](std::vector<std::string> c) { return c; }, "", "|M410|101|60,00|||"},
      {"a cent short",
       [](std::vector<std::string> c) {
         c[1] = "59,99";
         return c;
       },
       "Registro M990: Registro M400 do CST 04: as naturezas da receita somam 59,99, e a receita sem contribuição "
       "do CST nos registros do bloco C é 60,00.\r\n" + vazio,
       "|M410||60,00|||"},
  };
  for (const Caso& c : casos) {
    TBibliotecaAlterada lib(c.m410);
    const TResultadoGeracao r = Gerar(lib, Opcoes());
    EXPECT_EQ(lib.chamadas, (std::vector<std::string>{"M001", "M400", "M410", "M800", "M810", "M990"})) << c.nome;
    EXPECT_EQ(rtl::Latin1ToUtf8(Ler(Arquivo("erro.txt"))), c.erros) << c.nome;
    EXPECT_EQ(r.Situacao, c.erros.empty() ? TResultadoGeracao::Sucesso : TResultadoGeracao::ComErro) << c.nome;
    const TLinhasSped f(Arquivo("Sped.txt"));
    std::vector<std::string> m410;
    for (const std::string& l : f.Linhas())
      if (l.starts_with("|M410|")) m410.push_back(l);
    EXPECT_EQ(m410, std::vector<std::string>{c.linha}) << c.nome;
  }

  // An M410 with no M400 before it is refused.
  TBibliotecaContribuicoes lib;
  ASSERT_EQ(lib.Inicia_SPED(TempFolder().c_str(), TempFolder().c_str()), 0);
  EXPECT_EQ(lib.Registro("M410", {"101", "60,00", nullptr, nullptr}), -1);
  EXPECT_EQ(rtl::Latin1ToUtf8(Ler(Arquivo("erro.txt"))), "Registro M410: sem o registro M400 do seu CST\r\n");
}

TEST(AjustePorAnoTest, TheYearOfThePeriodsEndSetsTheLayout) {
  EXPECT_EQ(AjustePorAno(2012)->Versao, "002");
  EXPECT_EQ(AjustePorAno(2013)->IndiceRegCum, 3);
  EXPECT_FALSE(AjustePorAno(2024));
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
