/*
 * Checks the inventory block: its opening indicator decides whether the records are written, and
 * those written are grouped by kind whatever order they were added in. Tests fill the block
 * through the New calls, and Write produces H001 to H990, runs CheckLayout and returns the lines.
 * The counters are read after writing, since they tell what went into the file and not what was
 * added.
 */
#include "taxfiles/sef/Bloco_H.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/sef/tests/SefTestSupport.h"

namespace taxfiles::sef {
namespace {

using Lines = std::vector<std::string>;

class SefBlocoHTest : public ::testing::Test {
protected:
  SefBlocoHTest() { PrepareBlock(bh); }
  Lines Write() {
    bh.WriteRegistroH001();
    bh.WriteRegistroH990();
    CheckLayout(bh.Conteudo());
    return bh.Conteudo();
  }
  TBloco_H bh;
};

TEST_F(SefBlocoHTest, WithoutDataOnlyTheFrame) {
  EXPECT_EQ(bh.RegistroH001New()->IND_DAD, TSEFIIIndicadorConteudo::icSemConteudo);
  // Records under a "no data" indicator stay out of the file, so that its
  // count and 9900 list agree with the lines.
  bh.RegistroH020New();
  bh.RegistroH030New();
  EXPECT_EQ(Write(), (Lines{"|H001|1|", "|H990|2|"}));
  EXPECT_EQ(bh.RegistroH020Count(), 0);
  EXPECT_EQ(bh.RegistroH030Count(), 0);
}

TEST_F(SefBlocoHTest, InventoryInTheLayoutsOrder) {
  // Needed before writing: H001 starts as "no data", and under that value the records below would
  // be left out.
  bh.RegistroH001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  // Added interleaved; written kind by kind.
  bh.RegistroH060New()->COD_NCM = 27101259;
  auto* total = bh.RegistroH020New();
  total->DT_INV = rtl::TDateTime::EncodeDate(2024, 3, 31);
  total->VL_ESTQ = 81043.5;
  auto* gasolina = bh.RegistroH030New();
  gasolina->COD_PART = "Informante";
  gasolina->COD_NCM = 27101259;
  gasolina->COD_ITEM = "1";
  gasolina->UNID = "L";
  gasolina->VL_UNIT = 5.1;
  gasolina->QTD = 11990;
  gasolina->VL_ITEM = 61149;
  auto* oleo = bh.RegistroH030New();
  oleo->COD_NCM = 2710193;  // seven digits: one leading zero
  oleo->COD_ITEM = "3";
  oleo->UNID = "UNID";  // as the registration holds it
  oleo->VL_UNIT = 20.5;
  oleo->QTD = 970.5;
  oleo->VL_ITEM = 19895.25;
  // No date is set, so DT_INV is written blank while the amounts still appear as 0,00.
  bh.RegistroH020New()->IND_DT = 1;
  bh.RegistroH030New()->IND_POSSE = 12;
  bh.RegistroH040New()->VL_SUB_POSSE = 81043.5;
  bh.RegistroH050New()->VL_SUB_ITEM = 81043.5;
  bh.RegistroH060New()->COD_NCM = 27101932;
  // Ten records and H990 itself make the closing 11.
  EXPECT_EQ(Write(), (Lines{
                         "|H001|0|",
                         "|H020|0|31032024|81043,50|0,00|0,00|0,00|0,00|0,00|0,00|||",
                         "|H020|1||0,00|0,00|0,00|0,00|0,00|0,00|0,00|||",
                         "|H030|0|Informante|0|27101259|1|L|5,10|11990,00|61149,00|0,00||0,00|0,00|0,00||",
                         "|H030|0||0|02710193|3|UNID|20,50|970,50|19895,25|0,00||0,00|0,00|0,00||",
                         // A possession code too long for its field: reported, not cut; no NCM:
                         // empty and reported, never zeros.
                         "|H030|12||0||||0,00|0,00|0,00|0,00||0,00|0,00|0,00||",
                         "|H040|0|81043,50|",
                         "|H050|0|81043,50|",
                         "|H060|27101259|0,00|",
                         "|H060|27101932|0,00|",
                         "|H990|11|",
                     }));
  EXPECT_EQ(bh.RegistroH020Count(), 2);
  EXPECT_EQ(bh.RegistroH030Count(), 3);
  EXPECT_EQ(bh.RegistroH040Count(), 1);
  EXPECT_EQ(bh.RegistroH050Count(), 1);
  EXPECT_EQ(bh.RegistroH060Count(), 2);
}

TEST_F(SefBlocoHTest, IpiRecoverableIsEmptyWhenZero) {
  bh.RegistroH001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  // The inventory test above shows this field blank when left at zero; here a value is set, and
  // 12.345 must come out rounded to two decimals.
  bh.RegistroH030New()->VL_IPI_REC_I = 12.345;
  const auto f = Fields(Write()[1]);
  // Index 11 is VL_IPI_REC_I. Its neighbour at 12 was left at zero too, but is written as 0,00 and
  // not blank.
  EXPECT_EQ(f[11], "12,35");
  EXPECT_EQ(f[12], "0,00");
}

}  // namespace
}  // namespace taxfiles::sef
