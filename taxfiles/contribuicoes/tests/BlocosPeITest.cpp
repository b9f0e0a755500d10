// Blocks P (contribution on gross revenue) and I (financial institutions).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/Bloco_I.h"
#include "taxfiles/contribuicoes/Bloco_P.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"

namespace taxfiles::contribuicoes {
namespace {

// Reduces the lines to their four-character record codes, so a test can compare the order of
// records apart from their fields. It takes the common base class and serves both blocks.
std::vector<std::string> Regs(const taxfiles::TFiscSPED& bloco) {
  std::vector<std::string> regs;
  for (const auto& l : bloco.Conteudo()) regs.push_back(l.substr(1, 4));
  return regs;
}

TEST(BlocoPTest, RevenueContribution) {
  std::vector<std::string> errors;
  TBloco_0 b0;
  TBloco_P bp;
  PrepareBlock(bp, errors);
  bp.Bloco_0 = &b0;
  // With the indicator at imSemDados the P010 created next is ignored, and P990 counts P001 and
  // itself.
  bp.RegistroP001New()->IND_MOV = TFiscIndMov::imSemDados;
  bp.RegistroP010New();
  bp.WriteRegistroP001();
  bp.WriteRegistroP990();
  EXPECT_EQ(bp.Conteudo(), (std::vector<std::string>{"|P001|1|", "|P990|2|"}));

  bp.LimpaRegistros();
  // LimpaRegistros removes the written lines along with the records, so the block can be reused
  // without clearing Conteudo.
  EXPECT_TRUE(bp.Conteudo().empty());
  bp.WriteRegistroP001();
  bp.WriteRegistroP990();
  EXPECT_EQ(bp.Conteudo(), (std::vector<std::string>{"|P001|1|", "|P990|2|"}));  // no record: without data

  bp.LimpaRegistros();
  // Fifteen digits fail two separate tests, the validity of the CNPJ and the 14 positions of the
  // field, hence the two messages expected below.
  bp.RegistroP010New()->CNPJ = "112223330001810";
  auto* atividade = bp.RegistroP100New();
  atividade->VL_REC_TOT_EST = rtl::Currency::FromDouble(1000);
  atividade->COD_ATIV_ECON = "47318000";
  atividade->ALIQ_CONT = rtl::Currency::FromDouble(1.5);
  // The line still begins with P100: the writer does not take the record code from this field.
  atividade->REG = "never written";
  auto* det = bp.RegistroP110New();
  det->NUM_CAMPO = "08";
  bp.RegistroP199New()->IND_PROC = "9";
  bp.RegistroP100New();
  // P200 belongs to the block, not to an establishment. It is created between the two P010
  // records, yet it is written after both.
  auto* consolidado = bp.RegistroP200New();
  consolidado->PER_REF = "032024";
  consolidado->COD_REC = "2985";
  bp.RegistroP210New()->IND_AJ = "0";
  bp.RegistroP010New()->CNPJ = "";
  bp.WriteRegistroP001();
  EXPECT_EQ(Regs(bp), (std::vector<std::string>{"P001", "P010", "P100", "P110", "P199", "P100", "P010", "P200", "P210"}));
  EXPECT_EQ(bp.Conteudo()[1], "|P010|112223330001810|");  // too long: reported, not cut
  EXPECT_EQ(bp.Conteudo()[2], "|P100|||1000,00|47318000|0,00|0,00|0,00|1,5000|0,00|||");
  EXPECT_EQ(bp.Conteudo()[3], "|P110|08||0,00||");
  EXPECT_EQ(bp.Conteudo()[4], "|P199||9|");
  // An empty CNPJ is filled with 14 zeros.
  EXPECT_EQ(bp.Conteudo()[6], "|P010|00000000000000|");
  EXPECT_EQ(bp.Conteudo()[7], "|P200|032024|0,00|0,00|0,00|0,00|2985|");
  EXPECT_EQ(bp.Conteudo()[8], "|P210|0|0,00|||||");
  EXPECT_EQ(bp.RegistroP100Count(), 2);
  EXPECT_EQ(bp.RegistroP110Count(), 1);
  // The check sees the value as given; the empty CNPJ passes.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "(P-010) ESTABELECIMENTO: O CNPJ \"112223330001810\" digitado é inválido!",
                        "Registro P010, campo CNPJ: o valor \"112223330001810\" não cabe nas 14 posições do campo e foi "
                        "mantido inteiro."}));
  errors.clear();
  bp.LimpaRegistros();
  // The right digits are 81: the weighted sum for the last one is 120, which leaves 10 when
  // divided by 11, and 11 - 10 = 1. Ending in 0 it is reported but still written, and as it fits
  // the field there is a single message.
  bp.RegistroP010New()->CNPJ = "11222333000180";
  bp.WriteRegistroP001();
  EXPECT_EQ(errors, (std::vector<std::string>{"(P-010) ESTABELECIMENTO: O CNPJ \"11222333000180\" digitado é inválido!"}));
  EXPECT_EQ(bp.Conteudo()[1], "|P010|11222333000180|");
}

// Fixture for block I, which can be written in stages: WriteRegistroI001 may be called repeatedly
// and appends what was added since the last call. The tests therefore leave Conteudo alone between
// writes.
class BlocoITest : public ::testing::Test {
protected:
  BlocoITest() {
    PrepareBlock(bi, errors);
    bi.Bloco_0 = &b0;
    bi.RegistroI001New()->IND_MOV = TFiscIndMov::imComDados;
  }
  // Adds a revenue to the establishment created last, so an I010 must exist first. Fill it before
  // the next write, which takes the revenue out of its list.
  TRegistroI100* Receita(double valor) {
    auto* r = bi.RegistroI100New();
    r->VL_REC = valor;
    return r;
  }
  TBloco_0 b0;
  TBloco_I bi;
  std::vector<std::string> errors;
};

TEST_F(BlocoITest, WithoutDataOrEstablishments) {
  bi.RegistroI001->IND_MOV = TFiscIndMov::imSemDados;
  bi.WriteRegistroI001();
  // The second call adds nothing: the opening line is written once.
  bi.WriteRegistroI001();
  bi.WriteRegistroI990();
  EXPECT_EQ(bi.Conteudo(), (std::vector<std::string>{"|I001|1|", "|I990|2|"}));
  // With data but no record yet: the opening line waits; closing without any writes it without data.
  bi.LimpaRegistros();
  bi.WriteRegistroI001();
  EXPECT_TRUE(bi.Conteudo().empty());
  bi.WriteRegistroI990();
  EXPECT_EQ(bi.Conteudo(), (std::vector<std::string>{"|I001|1|", "|I990|2|"}));
}

TEST_F(BlocoITest, WrittenAsTheEstablishmentsAreFilled) {
  auto* banco = bi.RegistroI010New();
  banco->CNPJ = "11222333000181";
  banco->IND_ATIV = 1;
  Receita(100);
  Receita(200);
  bi.WriteRegistroI001();
  Receita(300);
  // Only the revenue of 300 is appended; the I010 line is not repeated, because its establishment
  // is still the last one written.
  bi.WriteRegistroI001();
  EXPECT_EQ(Regs(bi), (std::vector<std::string>{"I001", "I010", "I100", "I100", "I100"}));
  EXPECT_EQ(bi.RegistroI010Count(), 1);
  EXPECT_EQ(bi.RegistroI100Count(), 3);
  bi.RegistroI010New()->CNPJ = "11222333000262";
  bi.RegistroI010New()->CNPJ = "11222333000343";
  Receita(400);
  bi.WriteRegistroI001();
  EXPECT_EQ(Regs(bi), (std::vector<std::string>{"I001", "I010", "I100", "I100", "I100", "I010", "I010", "I100"}));
  EXPECT_EQ(bi.RegistroI010Count(), 3);
  EXPECT_EQ(bi.Conteudo()[1], "|I010|11222333000181|01||");
  EXPECT_EQ(bi.Conteudo()[2], "|I100|100,00|01|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||");

  // A revenue added later to the first establishment is written under its own line.
  bi.RegistroI001->RegistroI010.GetItem(0)->RegistroI100.New()->VL_REC = 500;
  // The text has moved on to the third establishment, so the I010 of the first is written again
  // before the 500. That makes ten lines, and I990 counts itself as the eleventh.
  bi.WriteRegistroI001();
  EXPECT_EQ(bi.Conteudo()[8], "|I010|11222333000181|01||");
  EXPECT_EQ(bi.Conteudo()[9].substr(0, 13), "|I100|500,00|");
  EXPECT_EQ(bi.RegistroI100Count(), 5);
  bi.WriteRegistroI990();
  EXPECT_EQ(bi.Conteudo().back(), "|I990|11|");
}

TEST_F(BlocoITest, DetailsAndProcesses) {
  bi.RegistroI010New()->CNPJ = "11222333000180";
  auto* r = Receita(1000);
  r->CST_PIS_COFINS = TFiscCstPisCofins::stpiscofinsOutrasDespesas;
  r->ALIQ_PIS = 0.65;
  // I199 writes 0 for opNenhum, not the empty code that CodigoOrigemProcesso gives.
  bi.RegistroI199New()->IND_PROC = TFiscOrigemProcesso::opNenhum;
  auto* det = bi.RegistroI200New();
  det->NUM_CAMPO = "123";
  // The same "123" fits the five positions of COD_DET and becomes 00123, but overflows the two of
  // NUM_CAMPO.
  det->COD_DET = "123";
  bi.RegistroI299New()->IND_PROC = TFiscOrigemProcesso::opSecexRFB;
  bi.RegistroI300New()->COD_COMP = "C";
  bi.RegistroI399New()->NUM_PROC = "P";
  bi.WriteRegistroI001();
  EXPECT_EQ(Regs(bi), (std::vector<std::string>{"I001", "I010", "I100", "I199", "I200", "I299", "I300", "I399"}));
  EXPECT_EQ(bi.Conteudo()[2], "|I100|1000,00|99|0,00|0,00|0,00|0,65|0,00|0,00|0,00|0,00||");
  EXPECT_EQ(bi.Conteudo()[3], "|I199||0|");
  EXPECT_EQ(bi.Conteudo()[4], "|I200|123|00123|0,00|||");  // too long: reported, not cut
  EXPECT_EQ(bi.Conteudo()[5], "|I299||3|");
  EXPECT_EQ(bi.Conteudo()[7], "|I399|P|1|");
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "(I-010) ESTABELECIMENTO: O CNPJ \"11222333000180\" digitado é inválido!",
                        "Registro I200, campo NUM_CAMPO: o valor \"123\" não cabe nas 2 posições do campo e foi mantido "
                        "inteiro."}));
  // Written revenues leave the tree, which keeps a later write from repeating them. The lines and
  // the counters remain, so I399 still counts 1.
  EXPECT_TRUE(bi.RegistroI001->RegistroI010.Last()->RegistroI100.Empty());
  EXPECT_EQ(bi.RegistroI399Count(), 1);
}

}  // namespace
}  // namespace taxfiles::contribuicoes
