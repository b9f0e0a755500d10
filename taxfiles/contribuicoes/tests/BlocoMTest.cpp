/*
 * Builds block M records for credits, contributions, adjustments and payroll, then checks the
 * written lines, their order and their counts. Record 0000 in b0 supplies the layout version and
 * the nature of the company, which settle how many fields M210 has and whether M211 and M611
 * appear. M200 and M600 are written without being created by a test. Write empties the text and
 * keeps the records, so a test can add to the block and write it again, and LimpaRegistros is the
 * call that starts over.
 */
#include "taxfiles/contribuicoes/Bloco_M.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"
#include "tests/Money.h"

namespace taxfiles::contribuicoes {
namespace {

using testing_support::Money;

class BlocoMTest : public ::testing::Test {
protected:
  BlocoMTest() {
    PrepareBlock(bm, errors);
    bm.Bloco_0 = &b0;
    // Record 0000 must exist before the contribution test, which changes its version and nature in
    // place through the Registro0000 pointer.
    b0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
    bm.RegistroM001New()->IND_MOV = TFiscIndMov::imComDados;
  }
  std::vector<std::string> Write() {
    bm.Conteudo().clear();
    bm.WriteRegistroM001();
    return bm.Conteudo();
  }
  std::vector<std::string> Regs() const {
    std::vector<std::string> regs;
    // Skips the leading delimiter and takes the four characters of the record code: "|M100|101|"
    // gives M100. An empty line would make substr throw std::out_of_range.
    for (const auto& l : bm.Conteudo()) regs.push_back(l.substr(1, 4));
    return regs;
  }
  TBloco_0 b0;
  TBloco_M bm;
  std::vector<std::string> errors;
};

TEST_F(BlocoMTest, WithoutDataAndWithoutRecords) {
  bm.RegistroM001->IND_MOV = TFiscIndMov::imSemDados;
  bm.RegistroM100New();
  bm.WriteRegistroM001();
  bm.WriteRegistroM990();
  EXPECT_EQ(bm.Conteudo(), (std::vector<std::string>{"|M001|1|", "|M990|2|"}));
  // LimpaRegistros empties the text too, which is why the next expectation starts at M001 without
  // a clear. M001 now says 0, with data, though no record was created, because the M200 and M600
  // totals are written with twelve zero amounts each. M990 counts those three lines and itself.
  bm.LimpaRegistros();
  bm.WriteRegistroM001();
  bm.WriteRegistroM990();
  const std::string zeros = "0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
  EXPECT_EQ(bm.Conteudo(), (std::vector<std::string>{"|M001|0|", "|M200|" + zeros, "|M600|" + zeros, "|M990|4|"}));
  EXPECT_EQ(bm.RegistroM200Count(), 1);
  EXPECT_EQ(bm.RegistroM350Count(), 0);
}

TEST_F(BlocoMTest, CreditsOfThePeriod) {
  auto* cred = bm.RegistroM100New();
  cred->COD_CRED = "101";
  cred->ALIQ_PIS = 1.65;
  cred->QUANT_BC_PIS = 1.5;
  cred->VL_CRED = Money(16.5);
  cred->IND_DESC_CRED = TFiscIndDescCred::idcParcial;
  auto* base = bm.RegistroM105New();
  base->NAT_BC_CRED = TFiscNatBcCred::bccVazio;
  base->CST_PIS = TFiscCstPis::stpisOperCredExcRecTribMercInt;
  base->VL_BC_PIS_TOT = 1000.0;
  base->QUANT_BC_PIS = 2.0;
  auto* aj = bm.RegistroM110New();
  aj->IND_AJ = TFiscIndAJ::indAjAcressimo;
  // This adjustment has no code in M110, so its field is empty; the second M110 leaves COD_AJ
  // unset and gets 01.
  aj->COD_AJ = TFiscCodAj::codAjCPRBAdicValDifPerAnt;
  auto* det = bm.RegistroM115New();
  det->DET_VALOR_AJ = Money(1);
  det->CST_PIS = TFiscCstPis::stpisNenhum;
  det->DET_BC_CRED = Money(123.456);
  det->DET_ALIQ = Money(1.65);
  // Created after the M115, so it is a second adjustment of the same M100. The order M110, M115,
  // M110 shows the detail staying with its own adjustment.
  bm.RegistroM110New()->DT_REF = rtl::TDateTime::EncodeDate(2024, 2, 29);
  Write();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"M001", "M100", "M105", "M110", "M115", "M110", "M200", "M600"}));
  // Unset variants are empty, amounts zero.
  EXPECT_EQ(LinesOf(bm, "M100").front(), "|M100|101|0||1,6500|1,500||16,50|0,00|0,00|0,00|0,00|1||0,00|");
  EXPECT_EQ(LinesOf(bm, "M105").front(), "|M105||50|1000,00|||||2,000||");
  EXPECT_EQ(LinesOf(bm, "M110"), (std::vector<std::string>{"|M110|1|0,00|||||", "|M110|0|0,00|01|||29022024|"}));
  // The detail of an adjustment keeps its three and four decimals.
  EXPECT_EQ(LinesOf(bm, "M115").front(), "|M115|1,00||123,456|1,6500|||||");
}

TEST_F(BlocoMTest, ContributionByLayoutVersionAndNature) {
  struct Case {
    TFiscCodVer versao;
    TFiscIndNatPJ natureza;
    std::size_t campos;  // after REG
    bool cooperativa;
  };
  // The first two cases differ in version and the last in nature: 2.02 gives 12 fields and the
  // later two give 15, while the cooperative alone adds M211 and M611.
  for (const Case c : {Case{TFiscCodVer::vlVersao202, TFiscIndNatPJ::indNatPJSocEmpresariaGeral, 12, false},
                       Case{TFiscCodVer::vlVersao310, TFiscIndNatPJ::indNatPJSocEmpresariaGeral, 15, false},
                       Case{TFiscCodVer::vlVersao320, TFiscIndNatPJ::indNatPJSocCooperativa, 15, true}}) {
    b0.Registro0000->COD_VER = c.versao;
    b0.Registro0000->IND_NAT_PJ = c.natureza;
    bm.LimpaRegistros();
    auto* pis = bm.RegistroM210New();
    pis->COD_CONT = TFiscCodCont::ccNaoAcumAliqBasica;
    pis->VL_BC_CONT = Money(1000);
    pis->ALIQ_PIS = 1.65;
    auto* cofins = bm.RegistroM610New();
    cofins->COD_CONT = TFiscCodCont::ccAcumAliqBasica;
    Write();
    const auto m210 = LinesOf(bm, "M210").front();
    // A line has one delimiter before the code, one after it and one after each field, so 14
    // delimiters less 2 make the 12 fields of the oldest layout.
    EXPECT_EQ(static_cast<std::size_t>(std::count(m210.begin(), m210.end(), '|') - 2), c.campos) << m210;
    // The first three fields are the same in the layouts tested, so one prefix serves the three
    // rounds.
    EXPECT_EQ(m210.rfind("|M210|01|0,00|1000,00|", 0), 0u) << m210;
    EXPECT_EQ(LinesOf(bm, "M610").front().substr(0, 12), "|M610|51|0,0");
    EXPECT_EQ(LinesOf(bm, "M211").size(), c.cooperativa ? 1u : 0u);
    EXPECT_EQ(LinesOf(bm, "M611").size(), c.cooperativa ? 1u : 0u);
    EXPECT_EQ(bm.RegistroM211Count(), c.cooperativa ? 1 : 0);
  }
  // The text still holds the last round, the cooperative one. M211 and M611 were not created by
  // the test; they follow their M210 and M610.
  EXPECT_EQ(LinesOf(bm, "M211").front(), "|M211|01|0,00|0,00|0,00|0,00|");
  EXPECT_EQ(Regs(), (std::vector<std::string>{"M001", "M200", "M210", "M211", "M600", "M610", "M611"}));
}

TEST_F(BlocoMTest, AdjustmentsDeferralsAndPayroll) {
  auto* deb = bm.RegistroM205New();
  // Short codes are filled with zeros on the left: "5" becomes 05, and the empty COD_REC becomes
  // 000000.
  deb->NUM_CAMPO = "5";
  deb->COD_REC = "";
  auto* longo = bm.RegistroM205New();
  longo->NUM_CAMPO = "12";
  longo->COD_REC = "6912011";
  bm.RegistroM210New();
  auto* ajbc = bm.RegistroM215New();
  ajbc->IND_AJ_BC = TFiscIndAJ::indAjReducao;
  ajbc->COD_AJ_BC = TFiscTabCodAjBaseCalcContrib::tcaVendasCanceladas;
  bm.RegistroM220New()->COD_AJ = TFiscCodAj::codAjEstorno;
  bm.RegistroM225New()->CST_PIS = TFiscCstPis::stpisNenhum;
  bm.RegistroM230New()->CNPJ = "00000000000191";
  auto* dif = bm.RegistroM300New();
  dif->COD_CONT = TFiscCodCont::ccPISPasepSalarios;
  dif->NAT_CRED_DESC = TFiscNatCredDesc::ncdPresAgroindustria;
  dif->PER_APUR = "022024";
  // M350 is written for a payroll above zero: 0 and -1 give no line, 5000 gives one. Nothing is
  // cleared between rounds, so the earlier records must not add lines later.
  for (double folha : {0.0, -1.0, 5000.0}) {
    bm.RegistroM350New()->VL_TOT_FOL = Money(folha);
    Write();
    EXPECT_EQ(LinesOf(bm, "M350").size(), folha > 0 ? 1u : 0u);
  }
  EXPECT_EQ(LinesOf(bm, "M350").front(), "|M350|5000,00|0,00|0,00|0,00|0,00|");
  auto* rec = bm.RegistroM400New();
  rec->CST_PIS = TFiscCstPis::stpisAliquotaZero;
  bm.RegistroM410New()->NAT_REC = "401";
  bm.RegistroM800New();
  bm.RegistroM810New();
  // Created after M800 and M810 but expected before them: the block writes by record code, not by
  // order of creation.
  bm.RegistroM700New()->COD_CONT = TFiscCodCont::ccApuradaPorSTManaus;
  Write();
  // A code too long for its field is reported and written whole, never cut into another code.
  EXPECT_EQ(LinesOf(bm, "M205"), (std::vector<std::string>{"|M205|05|000000|0,00|", "|M205|12|6912011|0,00|"}));
  EXPECT_EQ(LinesOf(bm, "M215").front(), "|M215|0|0,00|01|||||||");
  EXPECT_EQ(LinesOf(bm, "M220").front(), "|M220|0|0,00|06||||");
  EXPECT_EQ(LinesOf(bm, "M225").front(), "|M225|0,00||0,000|0,0000|||||");
  EXPECT_EQ(LinesOf(bm, "M300").front(), "|M300|99|0,00|04|0,00|0,00|022024||");
  EXPECT_EQ(LinesOf(bm, "M400").front(), "|M400|06|0,00|||");
  EXPECT_EQ(LinesOf(bm, "M410").front(), "|M410|401|0,00|||");
  EXPECT_EQ(LinesOf(bm, "M700").front(), "|M700|32|0,00|01|0,00|0,00|||");
  EXPECT_EQ(Regs(), (std::vector<std::string>{"M001", "M200", "M205", "M205", "M210", "M215", "M220", "M225", "M230",
                                              "M300", "M350", "M400", "M410", "M600", "M700", "M800", "M810"}));

  // 20 is not a member of the enumeration, and the conversion raises instead of writing a wrong
  // code. The record stays in the block, so this check has to come last.
  bm.RegistroM300New()->COD_CONT = static_cast<TFiscCodCont>(20);
  EXPECT_THROW(Write(), EFiscSPEDPisCofinsException);
}

}  // namespace
}  // namespace taxfiles::contribuicoes
