/*
 * Fills SPED block F records in memory, writes them and compares the pipe-delimited lines and
 * record counts with literal expectations. The fixture opens F001 with data and one F010
 * establishment, so a test can start from the operations below it. Parents are created before
 * their children, because the New calls name no parent and the order of creation decides where a
 * child lands. WriteRegistroF001 writes the opening line and the records under it; the closing
 * F990 needs its own call afterwards. The regime in b0 and the start date in DT_INI decide whether
 * certain records are written.
 */
#include "taxfiles/contribuicoes/Bloco_F.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"
#include "tests/Money.h"

namespace taxfiles::contribuicoes {
namespace {

using testing_support::Money;

class BlocoFTest : public ::testing::Test {
protected:
  // PrepareBlock sets the period to March 2024, past the 2012 start of the revenue summaries, so
  // F500 and its relatives are written unless a test moves DT_INI back.
  BlocoFTest() {
    PrepareBlock(bf, errors);
    bf.Bloco_0 = &b0;
    bf.RegistroF001New()->IND_MOV = TFiscIndMov::imComDados;
    bf.RegistroF010New()->CNPJ = "11222333000181";
  }
  std::vector<std::string> Write() {
    // Drops the text but not the records, so the lines returned come from this call alone.
    bf.Conteudo().clear();
    bf.WriteRegistroF001();
    return bf.Conteudo();
  }
  // bf holds a pointer to b0, and members are destroyed in reverse order of declaration, so b0
  // must stay declared before bf to outlive it.
  TBloco_0 b0;
  TBloco_F bf;
  std::vector<std::string> errors;
};

// The indicator outranks the records: F010 and F100 exist, yet with imSemDados neither is written.
// F990 gives 2 because it counts F001 and itself.
TEST_F(BlocoFTest, WithoutData) {
  bf.RegistroF001->IND_MOV = TFiscIndMov::imSemDados;
  bf.RegistroF100New();
  bf.WriteRegistroF001();
  bf.WriteRegistroF990();
  EXPECT_EQ(bf.Conteudo(), (std::vector<std::string>{"|F001|1|", "|F990|2|"}));
}

TEST_F(BlocoFTest, OtherOperationsAndFixedAssets) {
  auto* op = bf.RegistroF100New();
  op->IND_OPER = TFiscIndTpOperacaoReceita::indRepReceitaAuferida;
  op->VL_OPER = Money(100);
  // Base 100 at 1.65 percent would make 1,65, but the PIS amount is expected as 0,00: the writer
  // prints amounts as given and computes no tax.
  op->VL_BC_PIS = Money(100);
  op->ALIQ_PIS = Money(1.65);
  op->NAT_BC_CRED = TFiscNatBcCred::bccVazio;
  op->IND_ORIG_CRED = TFiscIndOrigCred::opcVazio;
  bf.RegistroF111New()->IND_PROC = TFiscOrigemProcesso::opOutros;
  auto* dep = bf.RegistroF120New();
  dep->NAT_BC_CRED = TFiscNatBcCred::bccMaqCredDepreciacao;
  dep->IDENT_BEM_IMOB = TFiscIdentBemImob::iocInstalacoes;
  dep->VL_BC_PIS = Money(100);
  dep->ALIQ_PIS = Money(1.65);
  auto* aq = bf.RegistroF130New();
  aq->IND_NR_PARC = TFiscIndNrParc::inr48Meses;
  aq->MES_OPER_AQUIS = "012024";
  auto* est = bf.RegistroF150New();
  est->NAT_BC_CRED = TFiscNatBcCred::bccEstoqueAberturaBens;
  Write();
  EXPECT_EQ(LinesOf(bf, "F010").front(), "|F010|11222333000181|");
  // The base and rate of F100 with four decimals; F120's base with two.
  EXPECT_EQ(LinesOf(bf, "F100").front(),
            "|F100|1||||100,00|01|100,0000|1,6500|0,00|01|0,0000|0,0000|0,00||||||");
  // The unset process number stays empty here, whereas F509, F519 and F559 are filled with zeros
  // to 20 digits.
  EXPECT_EQ(LinesOf(bf, "F111").front(), "|F111||9|");
  EXPECT_EQ(LinesOf(bf, "F120").front(),
            "|F120|09|03|0|1|0,00|0,00|01|100,00|1,6500|0,00|01|0,00|0,0000|0,00||||");
  EXPECT_EQ(LinesOf(bf, "F130").front(),
            "|F130||01|0|1|012024|0,00||0,00|4|01|0,00|0,0000|0,00|01|0,00|0,0000|0,00||||");
  EXPECT_EQ(LinesOf(bf, "F150").front(), "|F150|18|0,00|0,00|0,00|0,00|01|0,0000|0,00|01|0,0000|0,00|||");
}

TEST_F(BlocoFTest, RealEstateCostOnlyOutsideTheCumulativeRegime) {
  for (const auto& [regime, escrito] : {std::pair{TFiscCodIncTrib::codEscrOpIncNaoCumulativo, true},
                                        std::pair{TFiscCodIncTrib::codEscrOpIncAmbos, true},
                                        std::pair{TFiscCodIncTrib::codEscrOpIncCumulativo, false}}) {
    // b0 is not cleared between rounds, so the newest 0110 has to be the one that decides the
    // regime.
    b0.Registro0110New()->COD_INC_TRIB = regime;
    bf.LimpaRegistros();
    bf.RegistroF010New();
    bf.RegistroF200New()->UNID_IMOB = "01";
    bf.RegistroF210New();
    bf.RegistroF211New();
    const auto lines = Write();
    // No call creates F205; it comes with F200. The six lines are F001, F010, F200, F205, F210 and
    // F211, and the cumulative regime drops F205 to leave five.
    EXPECT_EQ(LinesOf(bf, "F205").size(), escrito ? 1u : 0u);
    EXPECT_EQ(bf.RegistroF205Count(), escrito ? 1 : 0);
    EXPECT_EQ(lines.size(), escrito ? 6u : 5u);
  }
  // The last round was the cumulative one, so F210 is written even where F205 is not.
  EXPECT_EQ(LinesOf(bf, "F210").front(), "|F210|0,00|0,00|0,00|0,00|01|0,0000|0,00|01|0,0000|0,00|");
}

TEST_F(BlocoFTest, RevenueSummariesFrom2012) {
  for (const auto& [day, escrito] : {std::pair{rtl::TDateTime::EncodeDate(2011, 12, 31), false},
                                     std::pair{rtl::TDateTime::EncodeDate(2012, 1, 1), true}}) {
    bf.LimpaRegistros();
    // DT_FIN stays at the end of March 2024, so the cut is judged by the first day of the period:
    // 2011-12-31 is out, 2012-01-01 is in.
    bf.DT_INI = day;
    bf.RegistroF010New();
    bf.RegistroF500New();
    bf.RegistroF510New();
    bf.RegistroF525New();
    bf.RegistroF550New();
    bf.RegistroF559New();
    bf.RegistroF560New();
    Write();
    for (const char* reg : {"F500", "F510", "F525", "F550", "F559"})
      EXPECT_EQ(LinesOf(bf, reg).size(), escrito ? 1u : 0u) << reg;
    EXPECT_EQ(LinesOf(bf, "F560").size(), 1u);
    EXPECT_EQ(bf.RegistroF500Count(), escrito ? 1 : 0);
  }
}

TEST_F(BlocoFTest, RevenueSummaryLines) {
  auto* caixa = bf.RegistroF500New();
  caixa->VL_REC_CAIXA = Money(1000);
  caixa->VL_BC_PIS = Money(1000);
  caixa->ALIQ_PIS = Money(0.65);
  auto* caixa2 = bf.RegistroF500New();
  // An unset CFOP is left empty in F500 and F560 but comes out as 0000 in F510.
  caixa2->CFOP = 5102;
  // The processes of every summary are written under their own record.
  for (auto* r : {bf.RegistroF509New(), bf.RegistroF509New()}) r->NUM_PROC = "987";
  auto* quant = bf.RegistroF510New();
  quant->QUANT_BC_PIS = 1234.567;
  quant->ALIQ_PIS_QUANT = 0.1382;
  bf.RegistroF519New()->IND_PROC = TFiscOrigemProcesso::opJusticaFederal;
  bf.RegistroF525New()->IND_REC = TFiscInd_Rec::crOutros;
  bf.RegistroF550New();
  auto* p559 = bf.RegistroF559New();
  p559->NUM_PROC = "987";
  // F559 writes 0 for opNenhum, although CodigoOrigemProcesso gives an empty code for it.
  p559->IND_PROC = TFiscOrigemProcesso::opNenhum;
  auto* comp = bf.RegistroF560New();
  comp->QUANT_BC_PIS = Money(10.5);
  comp->ALIQ_PIS_QUANT = Money(0.1382);
  bf.RegistroF569New();
  bf.RegistroF560New();
  // One F569 under each F560: the count of 2 below runs across parents.
  bf.RegistroF569New();
  Write();
  EXPECT_EQ(LinesOf(bf, "F500"), (std::vector<std::string>{
                                     "|F500|1000,00|01|0,00|1000,00|0,6500|0,00|01|0,00|0,00|0,0000|0,00|||||",
                                     "|F500|0,00|01|0,00|0,00|0,0000|0,00|01|0,00|0,00|0,0000|0,00||5102|||"}));
  EXPECT_EQ(LinesOf(bf, "F509"), (std::vector<std::string>{"|F509|00000000000000000987|1|",
                                                           "|F509|00000000000000000987|1|"}));
  EXPECT_EQ(LinesOf(bf, "F510").front(),
            "|F510|0,00|01|0,00|1234,567|0,1382|0,00|01|0,00|0,000|0,0000|0,00||0000|||");
  EXPECT_EQ(LinesOf(bf, "F519").front(), "|F519|00000000000000000000|1|");
  EXPECT_EQ(LinesOf(bf, "F525").front(), "|F525|0,00|99||||0,00|01|01|||");
  EXPECT_EQ(LinesOf(bf, "F559").front(), "|F559|00000000000000000987|0|");
  EXPECT_EQ(LinesOf(bf, "F560").front(), "|F560|0,00|01|0,00|10,500|0,1382|0,00|01|0,00|0,000|0,0000|0,00|||||");
  EXPECT_EQ(LinesOf(bf, "F569").size(), 2u);
  EXPECT_EQ(bf.RegistroF509Count(), 2);
  EXPECT_EQ(bf.RegistroF569Count(), 2);
}

TEST_F(BlocoFTest, WithholdingsDeductionsAndEvents) {
  auto* ret = bf.RegistroF600New();
  ret->IND_NAT_RET = TFiscIndNatRetFonte::indRetPesJuridicasDireitoPri;
  ret->DT_RET = rtl::TDateTime::EncodeDate(2024, 3, 15);
  ret->VL_BC_RET = Money(1000);
  ret->VL_RET = Money(46.5);
  ret->COD_REC = "5952";
  ret->CNPJ = "00000000000191";
  ret->VL_RET_PIS = Money(6.5);
  ret->VL_RET_COFINS = Money(30);
  // A 9 is left empty in the line, while the first F600, which leaves the field unset, gets 0.
  bf.RegistroF600New()->IND_NAT_REC = 9;
  auto* ded = bf.RegistroF700New();
  ded->IND_ORI_DED = TFiscIndOrigemDiversas::indOutrasDeducoes;
  ded->IND_NAT_DED = TFiscIndNatDeducao::indAcumulativa;
  auto* ev = bf.RegistroF800New();
  ev->COD_CRED = TFiscCodCred::ccRNTMIOutros;
  ev->PA_CONT_CRED = "022024";
  Write();
  EXPECT_EQ(LinesOf(bf, "F600"), (std::vector<std::string>{
                                     "|F600|03|15032024|1000,0000|46,50|5952|0|00000000000191|6,50|30,00||",
                                     "|F600|01||0,0000|0,00||||0,00|0,00||"}));
  EXPECT_EQ(LinesOf(bf, "F700").front(), "|F700|99|1|0,00|0,00|0,00|||");
  EXPECT_EQ(LinesOf(bf, "F800").front(), "|F800||||022024|299|0,00|0,00|0,00|");
}

}  // namespace
}  // namespace taxfiles::contribuicoes
