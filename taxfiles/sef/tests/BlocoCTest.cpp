/*
 * Checks the lines of block C: its opening record, the C020 documents with their C300 items, and
 * the closing count. A test adds documents and items through the block's New operations, writes
 * once and compares the text. Items carry no reference to their document, as the block hangs each
 * one under the last C020 added, so the order of the calls decides the parent.
 */
#include "taxfiles/sef/Bloco_C.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/sef/tests/SefTestSupport.h"
#include "tests/Money.h"

namespace taxfiles::sef {
namespace {

using Lines = std::vector<std::string>;

using testing_support::Money;

class SefBlocoCTest : public ::testing::Test {
protected:
  SefBlocoCTest() { PrepareBlock(bc); }
  // The text is not cleared first, unlike in the block 0 fixture; each test here writes at most
  // once.
  Lines Write() {
    bc.WriteRegistroC001();
    bc.WriteRegistroC990();
    CheckLayout(bc.Conteudo());
    return bc.Conteudo();
  }
  TBloco_C bc;
};

TEST_F(SefBlocoCTest, WithoutDataTheDocumentsStayOut) {
  // With this indicator the three documents added next are left out, and C990 counts just C001 and
  // itself.
  bc.RegistroC001New()->IND_DAD = TSEFIIIndicadorConteudo::icSemConteudo;
  for (int i = 0; i < 3; ++i) bc.RegistroC020New();
  EXPECT_EQ(Write(), (Lines{"|C001|1|", "|C990|2|"}));
  EXPECT_EQ(bc.RegistroC020Count(), 0);
}

TEST_F(SefBlocoCTest, DocumentWithItsItems) {
  EXPECT_EQ(bc.RegistroC001New()->IND_DAD, TSEFIIIndicadorConteudo::icContConteudo);
  auto* d = bc.RegistroC020New();
  d->IND_OPER = TIndiceOperacao::SefioSaida;
  d->IND_EMIT = TIndiceEmissao::SefiePropria;
  d->COD_PART = "12";
  d->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
  d->COD_SIT = TCodigoSituacao::SefcsEmissaonormal;
  d->SER = "1";
  d->NUM_DOC = 1234;
  d->CHV_NFE = "26240311222333000181550010000012341000012345";
  d->DT_EMIS = rtl::TDateTime::EncodeDate(2024, 3, 5);
  d->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 6);
  d->COD_NAT = "5656";
  // Written as 1, the code from its table, although the member's ordinal is 2.
  d->IND_PGTO = TIndicePagamento::SefAPrazo;
  d->VL_DOC = Money(6030.5);
  d->VL_MERC = Money(6000);
  d->VL_FRT = Money(30.5);
  d->VL_BC_ICMS = Money(6000);
  d->VL_ICMS = Money(1080);
  auto* i1 = bc.RegistroC300New();
  i1->NUM_ITEM = 1;
  i1->COD_ITEM = "2";
  i1->UNID = "L";
  // Unit price and quantity carry three decimals (6,000 and 1000,000); the amounts carry two.
  i1->VL_UNIT = Money(6.0);
  i1->QTD = 1000;
  i1->VL_ITEM = Money(6000);
  i1->COD_NCM = "27101921";
  i1->CST = "000";
  i1->CFOP = 5656;
  i1->VL_BC_ICMS_I = Money(6000);
  i1->ALIQ_ICMS = 18;
  i1->VL_ICMS_I = Money(1080);
  // An item with nothing but its number still gets a line: numbers are written as zeros and texts
  // stay empty.
  bc.RegistroC300New()->NUM_ITEM = 2;  // all zero

  EXPECT_EQ(Write(), (Lines{
                         "|C001|0|",
                         "|C020|1|0|12|55|00|001|1234|26240311222333000181550010000012341000012345|05032024|"
                         "06032024|5656|1|6030,50|0,00|0,00|6000,00|30,50|0,00|0,00||6000,00|1080,00||||||",
                         "|C300|1|2|L|6,000|1000,000|0,00|0,00|6000,00|27101921|000|5656|6000,00|18,00|1080,00|"
                         "0,00||0,00||||",
                         "|C300|2|||0,000|0,000|0,00|0,00|0,00|||0|0,00||0,00|0,00||0,00||||",
                         "|C990|5|",
                     }));
  EXPECT_EQ(bc.RegistroC020Count(), 1);
  EXPECT_EQ(bc.RegistroC300Count(), 2);
}

TEST_F(SefBlocoCTest, EachDocumentCarriesItsOwnCodes) {
  struct Case {
    std::string ser;
    TSEFIIDocFiscalReferenciado mod;
    TCodigoSituacao sit;
    TIndicePagamento pgto;
    Lines expected;  // SER, COD_MOD, COD_SIT, IND_PGTO
  };
  // The cases cover the padding of the series: 1 becomes 001, an empty one becomes 000, and 1234
  // is kept whole.
  const std::vector<Case> cases = {
      {"1", TSEFIIDocFiscalReferenciado::SrefNFe, TCodigoSituacao::SefcsOperacancelada,
       TIndicePagamento::SefNenhum, {"001", "55", "90", ""}},
      {"1234", TSEFIIDocFiscalReferenciado::SrefNFCe, TCodigoSituacao::SefcsEmissaonormal,
       TIndicePagamento::SefipAVista, {"1234", "65", "00", "0"}},  // too long: reported, not cut
      {"", TSEFIIDocFiscalReferenciado::SrefCCF, TCodigoSituacao::SefcsEmissaoavulsa,
       TIndicePagamento::SefNaoOnerada, {"000", "2D", "10", "2"}},
  };
  // The documents go into one block and are written together, so a code carried over from one to
  // the next would show.
  for (const auto& c : cases) {
    auto* d = bc.RegistroC020New();
    d->SER = c.ser;
    d->COD_MOD = c.mod;
    d->COD_SIT = c.sit;
    d->IND_PGTO = c.pgto;
  }
  const Lines lines = Write();
  // The two extra lines are C001 and C990.
  ASSERT_EQ(lines.size(), cases.size() + 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto f = Fields(lines[i + 1]);
    // Picked in the order of the expected values, not of the record, where the series is field 6
    // and follows model and situation.
    EXPECT_EQ((Lines{f[6], f[4], f[5], f[12]}), cases[i].expected) << lines[i + 1];
  }
}

TEST_F(SefBlocoCTest, AnItemNeedsADocument) {
  ExpectRaises([&] { bc.RegistroC300New(); },
               "O registro C300 deve ser filho do registro C020, e não existe nenhum C020 pai!");
  // The refused call must not leave a document behind as a makeshift parent.
  EXPECT_TRUE(bc.RegistroC001->RegistroC020.Empty());
}

TEST_F(SefBlocoCTest, LaterItemsGoUnderTheLastDocument) {
  bc.RegistroC020New()->NUM_DOC = 1;
  bc.RegistroC020New()->NUM_DOC = 2;
  auto* last = bc.RegistroC020New();
  last->NUM_DOC = 3;
  bc.RegistroC300New()->NUM_ITEM = 7;
  EXPECT_EQ(last->RegistroC300.Count(), 1);
  EXPECT_TRUE(bc.RegistroC001->RegistroC020[0]->RegistroC300.Empty());
  const Lines lines = Write();
  EXPECT_EQ(Fields(lines[3])[7], "3");
  EXPECT_EQ(Fields(lines[4])[0], "C300");
}

}  // namespace
}  // namespace taxfiles::sef
