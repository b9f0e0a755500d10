/*
 * Checks how block F writes a fuel book whose records nest several levels deep: products (F210)
 * hold days (F215), days hold tanks (F220) and nozzle readings (F230), and tanks hold delivery
 * notes (F225). A New call hangs its record on the latest parent, so tests build the tree simply
 * by calling in order. Write then turns the tree into lines, and the tests compare the text, the
 * record codes, the counters or the tree itself.
 */
#include "taxfiles/sef/Bloco_F.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/sef/tests/SefTestSupport.h"

namespace taxfiles::sef {
namespace {

using Lines = std::vector<std::string>;

class SefBlocoFTest : public ::testing::Test {
protected:
  SefBlocoFTest() { PrepareBlock(bf); }
  Lines Write() {
    bf.WriteRegistroF001();
    bf.WriteRegistroF990();
    CheckLayout(bf.Conteudo());
    return bf.Conteudo();
  }
  // Codes of the lines, in order.
  Lines Codes() const {
    // Reads what the block already holds, so Write has to run first.
    Lines out;
    for (const auto& l : bf.Conteudo()) out.push_back(Fields(l).at(0));
    return out;
  }
  TBloco_F bf;
};

TEST_F(SefBlocoFTest, AFullDayOfOneProduct) {
  EXPECT_EQ(bf.RegistroF001New()->IND_DAD, TSEFIIIndicadorConteudo::icSemConteudo);
  // A second F001New does not add a second F001: the file opens with one line carrying the
  // indicator set here.
  bf.RegistroF001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  auto* livro = bf.RegistroF200New();
  livro->IND_LMC = 0;
  // The block's own period, which the expected F200 line shows to be 1 to 31 March 2024.
  livro->DT_INI = bf.DT_INI;
  livro->DT_FIN = bf.DT_FIN;
  for (const char* bomba : {"01", "02"}) {
    auto* b = bf.RegistroF205New();
    b->BOMBA = bomba;
    b->EQP_FAB = "WAYNE";
    b->EQP_CNPJ = "00000000000191";
    b->EQP_MOD = "3G";
    b->IND_BOMB = 1;
  }
  auto* prod = bf.RegistroF210New();
  prod->COD_ITEM = "1";
  prod->COD_INF_OBS = "GASOLINA COMUM";
  auto* dia = bf.RegistroF215New();
  dia->DT_MOV = rtl::TDateTime::EncodeDate(2024, 3, 1);
  // The figures agree with one another: 10000 + 5000 - 3000.5 = 11999.5 by the books, less a loss
  // of 9.5 gives the 11990 measured.
  dia->ESTQ_INI = 10000;
  dia->ENTRADAS = 5000;
  dia->SAIDAS = 3000.5;
  dia->ESTQ_FIN = 11999.5;
  dia->ESTQ_FECH = 11990;
  dia->PERDAS = 9.5;
  dia->VL_UNIT = 5.89;
  dia->VL_SAID = 17672.94;
  auto* tanque = bf.RegistroF220New();
  tanque->TANQUE = "001";
  tanque->VOL_INI = 10000;
  tanque->VOL_ENTR = 5000;
  tanque->VOL_SAID = 3000.5;
  tanque->VOL_FECH = 11990;
  tanque->VOL_PRD = 9.5;
  auto* nota = bf.RegistroF225New();
  nota->IND_OPER = 0;
  nota->IND_EMIT = "1";
  nota->CNPJ = "33000167000101";
  nota->IE = "0123456789";
  nota->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
  nota->SER = "1";
  nota->NUM_DOC = 98765;
  nota->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 1);
  nota->VL_DOC = 29450;
  nota->VOL = 5000;
  // Readings belong to the day, not to the tank or the note added just before them, so both come
  // out after the F225 as children of the F215.
  for (const char* bico : {"01", "02"}) {
    auto* leitura = bf.RegistroF230New();
    leitura->BOMBA = "01";
    leitura->BICO = bico;
    leitura->ENC_FIN = 123456.789;
    leitura->ENC_INI = 122000.125;
    leitura->VOL_AFER = 20;
  }
  // Volumes and the unit price carry three decimals, money and VOL_AFER two. The closing 11 is the
  // ten lines above it plus F990 itself.
  EXPECT_EQ(Write(), (Lines{
                         "|F001|0|",
                         "|F200|0|01032024|31032024|",
                         "|F205|01|WAYNE|00000000000191|3G|1|",
                         "|F205|02|WAYNE|00000000000191|3G|1|",
                         "|F210|1|GASOLINA COMUM|",
                         "|F215|0|01032024|10000,000|5000,000|3000,500|11999,500|11990,000|9,500||5,890|17672,94|",
                         "|F220|001|10000,000|5000,000|3000,500|11990,000|9,500||",
                         "|F225|0|1|33000167000101||0123456789|55|1|98765|01032024|29450,00|||5000,000||",
                         "|F230|01|01|123456,789|122000,125|20,00|",
                         "|F230|01|02|123456,789|122000,125|20,00|",
                         "|F990|11|",
                     }));
  EXPECT_EQ(bf.RegistroF200Count(), 1);
  EXPECT_EQ(bf.RegistroF205Count(), 2);
  EXPECT_EQ(bf.RegistroF210Count(), 1);
  EXPECT_EQ(bf.RegistroF215Count(), 1);
  EXPECT_EQ(bf.RegistroF220Count(), 1);
  EXPECT_EQ(bf.RegistroF225Count(), 1);
  EXPECT_EQ(bf.RegistroF230Count(), 2);
}

TEST_F(SefBlocoFTest, EachDayFollowsItsProductAndEachTankItsDay) {
  for (const char* produto : {"1", "2"}) {
    bf.RegistroF210New()->COD_ITEM = produto;
    for (int dia = 1; dia <= 2; ++dia) {
      bf.RegistroF215New()->DT_MOV = rtl::TDateTime::EncodeDate(2024, 3, dia);
      // The tag names product and day, so a tank hung on the wrong day would show up as the wrong
      // text.
      bf.RegistroF220New()->TANQUE = std::string(produto) + "-" + std::to_string(dia);
      bf.RegistroF225New()->NUM_DOC = dia;
      bf.RegistroF230New()->BICO = std::to_string(dia);
    }
  }
  EXPECT_EQ(bf.RegistroF001->RegistroF210[1]->RegistroF215[1]->RegistroF220[0]->TANQUE, "2-2");
  Write();
  // Two products of one F210 and two days of four records make 18 lines; F001 and F990 bring them
  // to the 20 checked below.
  EXPECT_EQ(Codes(), (Lines{"F001", "F210", "F215", "F220", "F225", "F230", "F215", "F220", "F225", "F230",
                            "F210", "F215", "F220", "F225", "F230", "F215", "F220", "F225", "F230", "F990"}));
  EXPECT_EQ(Fields(bf.Conteudo()[7])[1], "1-2");
  EXPECT_EQ(Fields(bf.Conteudo().back())[1], "20");
}

TEST_F(SefBlocoFTest, EachRecordNeedsItsParents) {
  // With no product at all, the four calls below fail on the same link, the highest one missing,
  // whichever record was asked for.
  const std::string f215SemF210 = "O registro F215 deve ser filho do registro F210, e não existe nenhum F210 pai!";
  ExpectRaises([&] { bf.RegistroF215New(); }, f215SemF210);
  ExpectRaises([&] { bf.RegistroF220New(); }, f215SemF210);
  ExpectRaises([&] { bf.RegistroF225New(); }, f215SemF210);
  ExpectRaises([&] { bf.RegistroF230New(); }, f215SemF210);
  bf.RegistroF210New();
  // Once a product exists, the missing link moves one level down to the day, for the tank and for
  // the reading alike.
  ExpectRaises([&] { bf.RegistroF220New(); },
               "O registro F220 deve ser filho do registro F215, e não existe nenhum F215 pai!");
  ExpectRaises([&] { bf.RegistroF230New(); },
               "O registro F230 deve ser filho do registro F215, e não existe nenhum F215 pai!");
  bf.RegistroF215New();
  // A note needs a tank, not just a day.
  ExpectRaises([&] { bf.RegistroF225New(); },
               "O registro F225 deve ser filho do registro F220, e não existe nenhum F220 pai!");
  bf.RegistroF220New();
  bf.RegistroF225New();
  EXPECT_EQ(bf.RegistroF001->RegistroF210[0]->RegistroF215[0]->RegistroF220[0]->RegistroF225.Count(), 1);
}

TEST_F(SefBlocoFTest, WithoutDataTheBookIsStillWritten) {
  // The indicator is written as set; what the block holds is written and counted.
  bf.RegistroF200New();
  bf.RegistroF210New()->COD_ITEM = "1";
  // F001 was never touched and so keeps its "no data" value, written as 1. The unset period of
  // F200 gives blank dates.
  EXPECT_EQ(Write(), (Lines{"|F001|1|", "|F200|0|||", "|F210|1||", "|F990|4|"}));
  EXPECT_EQ(bf.RegistroF210Count(), 1);
}

}  // namespace
}  // namespace taxfiles::sef
