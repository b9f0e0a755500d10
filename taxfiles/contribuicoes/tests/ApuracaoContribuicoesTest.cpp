#include "taxfiles/contribuicoes/ApuracaoContribuicoes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/Bloco_C.h"
#include "taxfiles/contribuicoes/NaturezasDaReceita.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"

namespace taxfiles::contribuicoes {
namespace {

using rtl::Currency;
using rtl::Variant;

// The fields of a line, REG first.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 1;
  for (std::size_t end; (end = line.find('|', start)) != std::string::npos; start = end + 1)
    out.push_back(line.substr(start, end - start));
  return out;
}

// Cents of a written amount ("1.234,56" or "1234,56").
long long Cents(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '.' && c != ',') digits += c;
  return digits.empty() ? 0 : std::stoll(digits);
}
long long Cents(double value) { return std::llround(value * 100); }

struct Linha {
  bool saida;
  const char* cstPis;
  double valor, base, aliqPis, aliqCofins;
};

// A station's month: fuel sold monophasic (04), shop goods at the general
// rate (01), a differentiated rate, fuel bought for resale (CST 50 credit) and
// an acquisition without credit (70).
const std::vector<Linha> kMes = {
    {true, "04", 5000.00, 0, 0, 0},       {true, "04", 1234.56, 0, 0, 0},     {true, "01", 100.00, 100.00, 1.65, 7.6},
    {true, "01", 250.10, 250.10, 1.65, 7.6}, {true, "02", 80.00, 80.00, 2.10, 9.65}, {true, "06", 40.00, 0, 0, 0},
    {false, "50", 300.00, 300.00, 1.65, 7.6}, {false, "70", 900.00, 0, 0, 0},
};

class ApuracaoTest : public ::testing::Test {
protected:
  ApuracaoTest() {
    PrepareBlock(bm, errors);
    bm.Bloco_0 = &b0;
    b0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
    PrepareBlock(bc, errors);
    bc.Bloco_0 = &b0;
  }

  // Each case line as a C170 of its own note, summed as the file's lines are.
  void SomaNotas(TApuracaoContribuicoes& a, const std::vector<Linha>& linhas) {
    bc.RegistroC010New();
    for (const auto& l : linhas) {
      auto* doc = bc.RegistroC100New();
      doc->IND_OPER = l.saida ? TFiscIndTipoOper::tpSaidaPrestacao : TFiscIndTipoOper::tpEntradaAquisicao;
      auto* i = bc.RegistroC170New();
      i->VL_ITEM = Currency::FromDouble(l.valor);
      for (int c = 0; c <= static_cast<int>(TFiscCstPis::stpisNenhum); ++c) {
        if (CodigoCstPis(static_cast<TFiscCstPis>(c)) == l.cstPis) {
          i->CST_PIS = static_cast<TFiscCstPis>(c);
          i->CST_COFINS = static_cast<TFiscCstCofins>(c);
        }
      }
      if (l.base != 0) {
        i->VL_BC_PIS = i->VL_BC_COFINS = l.base;
        i->ALIQ_PIS_PERC = l.aliqPis;
        i->ALIQ_COFINS_PERC = l.aliqCofins;
      }
      a.Soma(*doc, *i);
    }
  }

  std::vector<std::string> Write(const TApuracaoContribuicoes& a) {
    a.Preenche(bm);
    bm.WriteRegistroM001();
    bm.WriteRegistroM990();
    return bm.Conteudo();
  }
  std::vector<std::string> Lines(const std::string& reg) const { return LinesOf(bm, reg); }

  TBloco_0 b0;
  TBloco_C bc;
  TBloco_M bm;
  std::vector<std::string> errors;
};

TEST_F(ApuracaoTest, AMonthWithoutDocumentsStillAssessesBothContributions) {
  TApuracaoContribuicoes a(TFiscCodIncTrib::codEscrOpIncNaoCumulativo);
  const auto lines = Write(a);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "|M001|0|");
  EXPECT_EQ(Lines("M200").size(), 1u);
  EXPECT_EQ(Lines("M600").size(), 1u);
  EXPECT_EQ(lines.back(), "|M990|4|");
}

TEST_F(ApuracaoTest, NonCumulativeMonthAddsUpFromItsLines) {
  TApuracaoContribuicoes a(TFiscCodIncTrib::codEscrOpIncNaoCumulativo);
  SomaNotas(a, kMes);
  Write(a);

  // Recomputed here from the case rows: contributions by code and rate.
  std::map<std::pair<std::string, double>, std::pair<double, double>> devidas;  // -> revenue, base
  std::map<std::string, double> semContribuicao;
  double credito = 0;
  for (const auto& l : kMes) {
    const std::string cst = l.cstPis;
    if (l.saida && (cst == "01" || cst == "02"))
      devidas[{cst == "01" ? "01" : "02", l.aliqPis}].first += l.valor, devidas[{cst == "01" ? "01" : "02", l.aliqPis}].second += l.base;
    if (l.saida && (cst == "04" || cst == "06")) semContribuicao[cst] += l.valor;
    if (!l.saida && cst == "50") credito += l.base * l.aliqPis / 100;
  }

  const auto m210 = Lines("M210");
  ASSERT_EQ(m210.size(), devidas.size());
  long long devidaTotal = 0;
  auto it = devidas.begin();
  for (const auto& line : m210) {
    const auto f = Fields(line);
    ASSERT_EQ(f.size(), 16u) << line;  // REG and 15 fields from layout 3.10 on
    EXPECT_EQ(f[1], it->first.first) << line;
    EXPECT_EQ(Cents(f[2]), Cents(it->second.first)) << line;   // VL_REC_BRT
    EXPECT_EQ(Cents(f[3]), Cents(it->second.second)) << line;  // VL_BC_CONT
    EXPECT_EQ(Cents(f[6]), Cents(it->second.second)) << line;  // VL_BC_CONT_AJUS
    const long long apurada = Cents(it->second.second * it->first.second / 100);
    EXPECT_EQ(Cents(f[10]), apurada) << line;  // VL_CONT_APUR
    EXPECT_EQ(Cents(f[15]), apurada) << line;  // VL_CONT_PER
    devidaTotal += apurada;
    ++it;
  }

  // The credit of the purchase discounts from what is due.
  const auto m100 = Lines("M100");
  ASSERT_EQ(m100.size(), 1u);
  const auto c = Fields(m100[0]);
  EXPECT_EQ(c[1], "101");
  EXPECT_EQ(Cents(c[7]), Cents(credito));  // VL_CRED
  const long long descontado = std::min(Cents(credito), devidaTotal);
  EXPECT_EQ(Cents(c[13]), descontado);                    // VL_CRED_DESC
  EXPECT_EQ(Cents(c[14]), Cents(credito) - descontado);  // SLD_CRED
  const auto m105 = Lines("M105");
  ASSERT_EQ(m105.size(), 1u);
  EXPECT_EQ(Fields(m105[0])[1], "01");
  EXPECT_EQ(Fields(m105[0])[2], "50");

  const auto t = Fields(Lines("M200").at(0));
  EXPECT_EQ(Cents(t[1]), devidaTotal);               // VL_TOT_CONT_NC_PER
  EXPECT_EQ(Cents(t[2]), descontado);                // VL_TOT_CRED_DESC
  EXPECT_EQ(Cents(t[4]), devidaTotal - descontado);  // VL_TOT_CONT_NC_DEV
  EXPECT_EQ(Cents(t[8]), 0);                         // nothing cumulative
  EXPECT_EQ(Cents(t[12]), devidaTotal - descontado);  // VL_TOT_CONT_REC

  // Revenues that bear no contribution, by CST, each with its nature line.
  const auto m400 = Lines("M400");
  ASSERT_EQ(m400.size(), semContribuicao.size());
  auto s = semContribuicao.begin();
  for (const auto& line : m400) {
    EXPECT_EQ(Fields(line)[1], s->first);
    EXPECT_EQ(Cents(Fields(line)[2]), Cents(s->second));
    ++s;
  }
  EXPECT_EQ(Lines("M410").size(), m400.size());
  EXPECT_EQ(Lines("M800").size(), m400.size());

  // Cofins mirrors it at its own rates.
  const auto m610 = Lines("M610");
  ASSERT_EQ(m610.size(), 2u);
  EXPECT_EQ(Cents(Fields(m610[0])[10]), Cents(350.10 * 7.6 / 100));
  EXPECT_EQ(Fields(Lines("M500").at(0))[1], "101");
}

TEST_F(ApuracaoTest, CumulativeRegimeTakesNoCreditsAndItsOwnCodes) {
  TApuracaoContribuicoes a(TFiscCodIncTrib::codEscrOpIncCumulativo);
  SomaNotas(a, {{true, "01", 1000.00, 1000.00, 0.65, 3.0}, {false, "50", 300.00, 300.00, 1.65, 7.6}});
  Write(a);
  EXPECT_TRUE(Lines("M100").empty());
  ASSERT_EQ(Lines("M210").size(), 1u);
  EXPECT_EQ(Fields(Lines("M210")[0])[1], "51");
  const auto t = Fields(Lines("M200").at(0));
  EXPECT_EQ(Cents(t[1]), 0);
  EXPECT_EQ(Cents(t[8]), 650);   // VL_TOT_CONT_CUM_PER
  EXPECT_EQ(Cents(t[12]), 650);  // VL_TOT_CONT_REC
}

TEST_F(ApuracaoTest, BothRegimesTellTheRevenuesApartByRate) {
  TApuracaoContribuicoes a(TFiscCodIncTrib::codEscrOpIncAmbos);
  SomaNotas(a, {{true, "01", 1000.00, 1000.00, 0.65, 3.0}, {true, "01", 200.00, 200.00, 1.65, 7.6}});
  Write(a);
  const auto m210 = Lines("M210");
  ASSERT_EQ(m210.size(), 2u);
  EXPECT_EQ(Fields(m210[0])[1], "01");
  EXPECT_EQ(Fields(m210[1])[1], "51");
}

TEST_F(ApuracaoTest, ConsumerNoteGroupsAreRevenue) {
  TApuracaoContribuicoes a(TFiscCodIncTrib::codEscrOpIncNaoCumulativo);
  bc.RegistroC010New();
  bc.RegistroC100New();
  auto* g = bc.RegistroC175New();
  g->VL_OPR = Currency::FromDouble(60);
  g->VL_DESC = Currency::FromDouble(10);
  g->CST_PIS = TFiscCstPis::stpisMonofaticaAliquotaZero;
  g->CST_COFINS = TFiscCstCofins::stcofinsMonofaticaAliquotaZero;
  a.Soma(*g);
  Write(a);
  // The group's amount is net already: its discount is not taken off again.
  ASSERT_EQ(Lines("M400").size(), 1u);
  EXPECT_EQ(Lines("M400")[0], "|M400|04|60,00|||");
  // No product carries its nature-of-revenue code: the field is reported.
  EXPECT_EQ(Lines("M410")[0], "|M410||60,00|||");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Registro M410, campo NAT_REC: campo obrigatório não informado."), 1);
}

// The natures the caller tallied give each M400/M800 its M410/M810 when they
// add up to the CST's revenue of the lines; otherwise the CST keeps one line
// of its whole revenue with the nature empty, and what did not add up is
// reported.
TEST_F(ApuracaoTest, EachNatureOfRevenueThatAddsUpHasItsLine) {
  struct Caso {
    const char* nome;
    std::vector<std::tuple<const char*, const char*, double>> naturezas;  // CST, nature, revenue
    std::vector<std::string> m410;
    std::vector<std::string> relatos;
  };
  const std::string naoSoma = "Registro M400 do CST 04: as naturezas da receita somam 6.000,00, e a receita sem "
                              "contribuição do CST nos registros do bloco C é 6.234,56.";
  const Caso casos[] = {
      {"petrol and diesel",
       {{"04", "101", 5000.00}, {"04", "102", 1234.56}, {"06", "", 40.00}},
       {"|M410|101|5000,00|||", "|M410|102|1234,56|||", "|M410||40,00|||"},
       {}},
      {"a cent short",
       {{"04", "101", 5000.00}, {"04", "102", 1000.00}, {"06", "", 40.00}},
       {"|M410||6234,56|||", "|M410||40,00|||"},
       {naoSoma}},
      {"a CST of no such revenue",
       {{"04", "101", 6234.56}, {"06", "305", 40.00}, {"08", "401", 1.00}},
       {"|M410|101|6234,56|||", "|M410|305|40,00|||"},
       {"Registro M400 do CST 08: as naturezas da receita somam 1,00, e a receita sem contribuição do CST nos "
        "registros do bloco C é 0,00."}},
      {"none tallied", {}, {"|M410||6234,56|||", "|M410||40,00|||"}, {}},
  };
  for (const Caso& c : casos) {
    errors.clear();
    bm.LimpaRegistros();
    TApuracaoContribuicoes a(TFiscCodIncTrib::codEscrOpIncNaoCumulativo);
    SomaNotas(a, kMes);
    TNaturezasDaReceita naturezas;
    for (const auto& [cst, natureza, valor] : c.naturezas)
      naturezas.Soma(cst, "01", natureza, Currency::FromDouble(valor));
    a.Preenche(bm, naturezas);
    bm.WriteRegistroM001();
    EXPECT_EQ(Lines("M410"), c.m410) << c.nome;
    // Cofins has no natures here: one empty line of each CST's revenue.
    EXPECT_EQ(Lines("M810"), (std::vector<std::string>{"|M810||6234,56|||", "|M810||40,00|||"})) << c.nome;
    std::vector<std::string> relatos;
    std::copy_if(errors.begin(), errors.end(), std::back_inserter(relatos),
                 [](const std::string& e) { return e.starts_with("Registro M400 do CST"); });
    EXPECT_EQ(relatos, c.relatos) << c.nome;
  }
}

// Only the codes of revenue without contribution go to M400/M800 with
// their nature: 04, 06, 07, 08 and 09, as the code is written.
TEST(CstSemContribuicaoTest, OnlyTheCodesOfRevenueWithoutContribution) {
  const std::pair<const char*, bool> casos[] = {
      {"04", true}, {"06", true}, {"07", true}, {"08", true}, {"09", true}, {"01", false}, {"02", false},
      {"05", false}, {"49", false}, {"50", false}, {"99", false}, {"4", false}, {"004", false}, {"", false},
      {"0", false}, {"14", false}, {" 4", false},
  };
  for (const auto& [cst, semContribuicao] : casos) EXPECT_EQ(CstSemContribuicao(cst), semContribuicao) << cst;
}

}  // namespace
}  // namespace taxfiles::contribuicoes
