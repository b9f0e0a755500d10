/*
 * Checks the lines block E writes for documents (E020 with their E025 values) and for summaries
 * (E060 with their E065 values). The fixture prepares the block, a test adds records to it, and
 * Write asks for the opening and closing records, passes the lines through CheckLayout and returns
 * them for comparison. An E025 or E065 hangs on a parent added before it, so the order of the New
 * calls matters within such a pair but not between the two kinds.
 */
#include "taxfiles/sef/Bloco_E.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/sef/tests/SefTestSupport.h"

namespace taxfiles::sef {
namespace {

using Lines = std::vector<std::string>;

class SefBlocoETest : public ::testing::Test {
protected:
  SefBlocoETest() { PrepareBlock(be); }
  // E001 goes before E990: the records held by the block come out between the two, and E990 counts
  // the lines, its own included.
  Lines Write() {
    be.WriteRegistroE001();
    be.WriteRegistroE990();
    CheckLayout(be.Conteudo());
    return be.Conteudo();
  }
  TBloco_E be;
};

TEST_F(SefBlocoETest, WithoutEntries) {
  be.RegistroE001New()->IND_DAD = TSEFIIIndConteudoDocumento::idDocSemLancamento;
  EXPECT_EQ(Write(), (Lines{"|E001|1|", "|E990|2|"}));
}

TEST_F(SefBlocoETest, DocumentsThenSummariesEachWithItsValuesPerCfop) {
  // Added out of the file's order: the summary first.
  auto* z = be.RegistroE060New();
  z->COD_MOD = TSEFIIDocFiscalReferenciado::SrefCCF;
  z->ECF_CX = 1;
  z->ECF_FAB = "BE091010100011200054";
  z->CRO = 2;
  z->CRZ = 415;
  z->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 4);
  z->NUM_DOC_INI = 1200;
  z->NUM_DOC_FIN = 1350;
  z->GT_INI = 100000;
  z->GT_FIN = 102500.75;
  z->VL_BRT = 2500.75;
  z->VL_LIQ = 2500.75;
  z->VL_BC_ICMS = 2500.75;
  z->VL_ICMS = 450.14;
  // Hangs on the E060 just added; without one the call would raise.
  auto* zc = be.RegistroE065New();
  zc->CFOP = "5102";
  zc->VL_BC_ICMS_P = 2500.75;
  zc->ALIQ_ICMS = 18;
  zc->VL_ICMS_P = 450.14;
  auto* d = be.RegistroE020New();
  d->IND_OPER = TIndiceOperacao::SefioSaida;
  d->COD_PART = "12";
  d->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
  d->COD_SIT = TCodigoSituacao::SefcsOperacancelada;
  d->SER = "1";
  d->NUM_DOC = 1234;
  d->CHV_NFE = "26240311222333000181550010000012341000012345";
  d->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 6);
  d->COD_NAT = "5656";
  d->COP = "SP10";
  d->NUM_LCTO = "0";
  d->IND_PGTO = TIndicePagamento::SefipAVista;
  d->VL_BC_ICMS = 6000;
  d->VL_ICMS = 1080;
  auto* p1 = be.RegistroE025New();
  p1->VL_CONT_P = 3000;
  p1->CFOP = "5656";
  p1->VL_BC_ICMS_P = 3000;
  p1->ALIQ_ICMS = 18;
  p1->VL_ICMS_P = 540;
  p1->IND_IMUN = 1;
  // With only the CFOP set, the amounts come out as 0,00 but the rate stays blank. A rate set to 0
  // is a different case: the next test sees it written as 0,00 in an E065.
  auto* p2 = be.RegistroE025New();
  p2->CFOP = "5405";

  // The total of 7 is E001, one E020, two E025, one E060, one E065 and E990 itself. DT_EMIS was
  // not set, hence the blank between the key and 06032024.
  EXPECT_EQ(Write(), (Lines{
                         "|E001|0|",
                         "|E020|1|0|12|55|90|1|1234|26240311222333000181550010000012341000012345||06032024|5656|"
                         "SP10|0|0|0,00|0,00|6000,00|1080,00|||||0,00|0,00||||||",
                         "|E025|3000,00|0,00|5656|3000,00|18,00|540,00|||||||||0|1|",
                         "|E025|0,00|0,00|5405|0,00||0,00|||||||||0||",
                         "|E060|2D|1|BE091010100011200054|2|415|04032024|1200|1350|100000,00|102500,75|2500,75|"
                         "0,00|0,00|0,00|0,00|2500,75|2500,75|450,14|0,00|0,00|0,00||",
                         "|E065|5102|2500,75|18,00|450,14||",
                         "|E990|7|",
                     }));
  EXPECT_EQ(be.RegistroE020Count(), 1);
  EXPECT_EQ(be.RegistroE025Count(), 2);
  EXPECT_EQ(be.RegistroE060Count(), 1);
  EXPECT_EQ(be.RegistroE065Count(), 1);
}

TEST_F(SefBlocoETest, EmptyAndZeroFields) {
  be.RegistroE020New()->COD_SIT = TCodigoSituacao::SefcsEmissaocontingencia;
  be.RegistroE060New();
  be.RegistroE065New()->ALIQ_ICMS = 0;
  const Lines lines = Write();
  // Fields puts the record code at index 0, so index 5 is COD_SIT and index 15 is VL_CONT.
  const auto e020 = Fields(lines[1]);
  EXPECT_EQ(e020[5], "01");  // a one-character code padded
  EXPECT_EQ(e020[9], "");    // no emission date
  EXPECT_EQ(e020[15], "0,00");
  EXPECT_EQ(e020[19], "");   // VL_ICMS_ST
  EXPECT_EQ(Fields(lines[3]), (Lines{"E065", "", "0,00", "0,00", "0,00", ""}));
}

TEST_F(SefBlocoETest, ValuesNeedTheirDocument) {
  ExpectRaises([&] { be.RegistroE025New(); },
               "O registro E025 deve ser filho do registro E020, e não existe nenhum E020 pai!");
  ExpectRaises([&] { be.RegistroE065New(); },
               "O registro E065 deve ser filho do registro E060, e não existe nenhum E060 pai!");
  // An E020 is enough for an E025 but does not serve as parent of an E065, which still asks for an
  // E060.
  be.RegistroE020New();
  be.RegistroE025New();
  ExpectRaises([&] { be.RegistroE065New(); },
               "O registro E065 deve ser filho do registro E060, e não existe nenhum E060 pai!");
}

}  // namespace
}  // namespace taxfiles::sef
