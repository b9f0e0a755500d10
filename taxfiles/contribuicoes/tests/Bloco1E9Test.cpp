// Blocks 1 (complementary operations) and 9 (the record counts).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/Bloco_1.h"
#include "taxfiles/contribuicoes/Bloco_9.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"

namespace taxfiles::contribuicoes {
namespace {

// Block 1 is given a pointer to block 0, so b0 is declared first and outlives b1. The block starts
// with data, and the test without data switches the indicator back.
class Bloco1Test : public ::testing::Test {
protected:
  Bloco1Test() {
    PrepareBlock(b1, errors);
    b1.Bloco_0 = &b0;
    b1.Registro1001New()->IND_MOV = TFiscIndMov::imComDados;
  }
  TBloco_0 b0;
  TBloco_1 b1;
  std::vector<std::string> errors;
};

TEST_F(Bloco1Test, WithoutData) {
  b1.Registro1001->IND_MOV = TFiscIndMov::imSemDados;
  // Created to show that it is neither written nor counted when the block states it has no data.
  b1.Registro1010New();
  b1.WriteRegistro1001();
  b1.WriteRegistro1990();
  EXPECT_EQ(b1.Conteudo(), (std::vector<std::string>{"|1001|1|", "|1990|2|"}));
  EXPECT_EQ(b1.Registro1010Count(), 0);
}

// A 1102 is created under each of the three documents, but only those of CST 56 and 63 are
// written. The one under 57 is dropped without a message being checked, and the count of 2 leaves
// it out too.
TEST_F(Bloco1Test, CreditSplitOnlyForSharedCredits) {
  b1.Registro1100New()->COD_CRED = 101;
  for (int cst : {56, 57, 63}) {
    auto* doc = b1.Registro1101New();
    doc->CST_PIS = cst;
    doc->VL_BC_PIS = rtl::Currency::FromDouble(100);
    doc->ALIQ_PIS = rtl::Currency::FromDouble(1.65);
    b1.Registro1102New()->VL_CRED_PIS_TRIB_MI = 1.0;
  }
  b1.WriteRegistro1001();
  std::vector<std::string> regs;
  for (const auto& l : b1.Conteudo()) regs.push_back(l.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"1001", "1100", "1101", "1102", "1101", "1101", "1102"}));
  EXPECT_EQ(b1.Registro1102Count(), 2);
  EXPECT_EQ(LinesOf(b1, "1102").front(), "|1102|1,00|||");
  // The base is written with three decimals and the rate with four: 100 gives 100,000 and 1.65
  // gives 1,6500.
  EXPECT_EQ(LinesOf(b1, "1101").front(), "|1101||||||0|||0,00|0000||0|56|100,000|1,6500|0,00||||000000||");
}

TEST_F(Bloco1Test, RecordLines) {
  auto* acao = b1.Registro1010New();
  acao->NUM_PROC = "P1";
  acao->IND_NAT_ACAO = 2;
  auto* ref = b1.Registro1011New();
  ref->CST_PIS = 1;
  // An assigned zero is written as 0,00, whereas the base and rate before it, never assigned, stay
  // empty.
  ref->VL_PIS = 0.0;
  auto* aj = b1.Registro1050New();
  aj->IND_AJ_BC = TFiscTabCodAjBaseCalcContrib::tcaOutrVlrsSemDecJudicial;
  aj->IND_APROP = TFiscIndicadorApropAjuste::iaaRefPisCofins;
  // Padded with zeros to the 14 digits of a CNPJ.
  aj->CNPJ = "191";
  // January 2023 as a number has no leading zero; the writer pads it to six digits, 012023.
  b1.Registro1200New()->PER_APUR_ANT = 12023;
  auto* det = b1.Registro1210New();
  det->CST_PIS = TFiscCstPis::stpisValorAliquotaNormal;
  det->ALIQ_PIS = rtl::Currency::FromDouble(1.65);
  auto* cred = b1.Registro1220New();
  cred->PER_APU_CRED = 12020;
  cred->ORIG_CRED = 1;
  cred->COD_CRED = 101;
  auto* ret = b1.Registro1800New();
  ret->INC_IMOB = "X";
  b1.Registro1809New()->IND_PROC = TFiscOrigemProcesso::opOutros;
  auto* sem = b1.Registro1900New();
  sem->COD_SIT = TFiscCodSitF::csfCancelado;
  auto* com = b1.Registro1900New();
  // Without a CFOP the field is empty, as in the cancelled record above; here 5102 is written and
  // the situation keeps its default 00.
  com->CFOP = 5102;
  b1.WriteRegistro1001();
  b1.WriteRegistro1990();
  EXPECT_EQ(LinesOf(b1, "1010"), (std::vector<std::string>{"|1010|P1|||02|||"}));
  EXPECT_EQ(LinesOf(b1, "1011"),
            (std::vector<std::string>{"|1011||||||0,00|01|||0,00|00||||00||||00|||||||"}));
  EXPECT_EQ(LinesOf(b1, "1050").front(),
            "|1050||42|00000000000191|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|01|||");
  EXPECT_EQ(LinesOf(b1, "1200").front(), "|1200|012023||0,00|0,00|0,00|0,00|0,00|0,00|0,00||");
  EXPECT_EQ(LinesOf(b1, "1210").front(), "|1210||01|||0,00|0,00|1,6500|0,00|||");
  EXPECT_EQ(LinesOf(b1, "1220").front(), "|1220|012020|01|101|0,00|");
  EXPECT_EQ(LinesOf(b1, "1809").front(), "|1809||9|");
  EXPECT_EQ(LinesOf(b1, "1900"), (std::vector<std::string>{"|1900|||||02|0,00|0|01|01||||",
                                                           "|1900|||||00|0,00|0|01|01|5102|||"}));
  // Eleven lines from 1001 to the second 1900, plus 1990 itself.
  EXPECT_EQ(b1.Conteudo().back(), "|1990|12|");

  // 8 has no adjustment code, so writing throws. This comes last because the buffer still holds
  // the earlier lines.
  b1.Registro1050New()->IND_AJ_BC = static_cast<TFiscTabCodAjBaseCalcContrib>(8);
  EXPECT_THROW(b1.WriteRegistro1001(), EFiscSPEDPisCofinsException);
}

TEST(Bloco9Test, LinesAndTheirCount) {
  std::vector<std::string> errors;
  TBloco_9 b9;
  PrepareBlock(b9, errors);
  b9.WriteRegistro9001();
  b9.WriteRegistro9900();
  b9.WriteRegistro9990();
  b9.WriteRegistro9999();
  // 9990 counts 9001, itself and the 9999 that is written after it, giving 3 even without any
  // 9900.
  EXPECT_EQ(b9.Conteudo(), (std::vector<std::string>{"|9001|0|", "|9990|3|", "|9999|0|"}));

  b9.LimpaRegistros();
  for (const char* reg : {"0000", "9001", "9900", "9990", "9999"}) {
    auto* e = b9.Registro9900New();
    e->REG_BLC = reg;
    e->QTD_REG_BLC = 1;
  }
  // The file's total is supplied from outside and written as given; block 9 does not derive it
  // from its own lines.
  b9.Registro9999->QTD_LIN = 42;
  b9.WriteRegistro9001();
  b9.WriteRegistro9900();
  b9.WriteRegistro9990();
  b9.WriteRegistro9999();
  EXPECT_EQ(b9.Conteudo().size(), 8u);
  EXPECT_EQ(b9.Conteudo()[1], "|9900|0000|1|");
  // One 9001, five 9900, 9990 and 9999 make 8.
  EXPECT_EQ(b9.Conteudo()[6], "|9990|8|");
  EXPECT_EQ(b9.Conteudo()[7], "|9999|42|");
}

}  // namespace
}  // namespace taxfiles::contribuicoes
