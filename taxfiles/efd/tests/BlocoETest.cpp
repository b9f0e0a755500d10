/*
 * Fills block E of the EFD ICMS/IPI in memory, has it written and compares the resulting lines,
 * field by field where a code or a position matters. The fixture opens the block with data, the
 * tests add records through the creation calls, and Write produces the text that the shared base
 * then searches by record code. Parents must be created before their children, since creation
 * throws without them.
 */
#include "taxfiles/efd/Bloco_E.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/ObjectList.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"
#include "taxfiles/efd/tests/BlocoTestSupport.h"

namespace taxfiles::efd {
namespace {

using V = TFiscVersaoLeiauteSPEDFiscal;
using rtl::TDateTime;

class BlocoETest : public BlocoTest<TBloco_E> {
protected:
  // Without this indicator the records below E001 are left out. LimpaRegistros drops it, so a test
  // that clears the block sets it again.
  BlocoETest() { b.RegistroE001New()->IND_MOV = TFiscIndMov::imComDados; }

  // E001 goes first and carries the records below it; E990 goes last because it counts the lines
  // before it plus itself.
  std::vector<std::string> Write() {
    b.WriteRegistroE001();
    b.WriteRegistroE990();
    return b.Conteudo();
  }
};

// E110 is a member of E100, not a list entry, so RegistroE110New returns the address of the one
// already there. With no amounts set it still writes fourteen times 0,00. E990 says 4: E001, E100,
// E110 and itself.
TEST_F(BlocoETest, TheStationsSettlement) {
  auto* e100 = b.RegistroE100New();
  e100->DT_INI = TDateTime::EncodeDate(2024, 3, 1);
  e100->DT_FIN = TDateTime::EncodeDate(2024, 3, 31);
  EXPECT_EQ(b.RegistroE110New(), &e100->RegistroE110);
  EXPECT_EQ(Write(), (std::vector<std::string>{"|E001|0|", "|E100|01032024|31032024|",
                                               Line("E110", std::vector<std::string>(14, "0,00")), "|E990|4|"}));
  EXPECT_EQ(b.RegistroE100Count(), 1);
  EXPECT_EQ(b.RegistroE110Count(), 1);
}

// Fields after REG of every record, as the layout of 2024 lists them.
const std::map<std::string, int> kBlocoEFields2024 = {
    {"E001", 1},  {"E100", 2}, {"E110", 14}, {"E111", 3}, {"E112", 5}, {"E113", 9}, {"E115", 3},
    {"E116", 9},  {"E200", 3}, {"E210", 14}, {"E220", 3}, {"E230", 5}, {"E240", 9}, {"E250", 9},
    {"E300", 3},  {"E310", 21}, {"E311", 3}, {"E312", 5}, {"E313", 9}, {"E316", 9}, {"E500", 3},
    {"E510", 5},  {"E520", 7}, {"E530", 6}, {"E531", 9}, {"E990", 1}};

// Parents come before children. E110 needs no call because it comes with E100; E001 is set up by
// the fixture or the caller, and E990 arises in writing.
void FillEveryRecord(TBloco_E& b) {
  b.RegistroE100New();
  b.RegistroE111New();
  b.RegistroE112New();
  b.RegistroE113New();
  b.RegistroE115New();
  b.RegistroE116New();
  b.RegistroE200New();
  b.RegistroE210New();
  b.RegistroE220New();
  b.RegistroE230New();
  b.RegistroE240New();
  b.RegistroE250New();
  b.RegistroE300New();
  b.RegistroE310New();
  b.RegistroE311New();
  b.RegistroE312New();
  b.RegistroE313New();
  b.RegistroE316New();
  b.RegistroE500New();
  b.RegistroE510New();
  b.RegistroE520New();
  b.RegistroE530New();
  b.RegistroE531New();
}

// CheckFieldCounts returns the number of distinct codes seen, so equality with the map's 26
// entries also shows that no record type was left out.
TEST_F(BlocoETest, EveryRecordHasTheFieldsOfTheLayout) {
  FillEveryRecord(b);
  const auto lines = Write();
  EXPECT_EQ(CheckFieldCounts(lines, kBlocoEFields2024), kBlocoEFields2024.size());
  EXPECT_EQ(lines.back(), "|E990|" + std::to_string(lines.size()) + "|");
}

TEST_F(BlocoETest, OlderLayouts) {
  struct Case {
    const char* what;
    int year;
    V version;
    std::map<std::string, int> fields;  // 0: not written
  };
  const std::vector<Case> cases = {
      {"2016, 010", 2016, V::vlVersao109, {{"E113", 8}, {"E116", 9}, {"E240", 9}, {"E250", 9}, {"E310", 13}}},
      {"2015, 008", 2015, V::vlVersao107, {{"E300", 0}, {"E310", 0}, {"E316", 0}}},
      {"2010, 004", 2010, V::vlVersao103, {{"E240", 8}, {"E250", 9}, {"E116", 9}}},
      {"2009, 003", 2009, V::vlVersao102, {{"E113", 9}, {"E116", 8}, {"E250", 8}}},
      {"2008, 002", 2008, V::vlVersao101, {{"E116", 0}, {"E250", 0}}},
  };
  for (const auto& k : cases) {
    b.LimpaRegistros();
    b.RegistroE001New()->IND_MOV = TFiscIndMov::imComDados;
    SetPeriod(k.year, 12);
    Versao(k.version);
    FillEveryRecord(b);
    b.RegistroE001->RegistroE100.Last()->RegistroE110.RegistroE111.Last()->RegistroE113.Last()->CHV_DOCe = "KEY";
    Write();
    for (const auto& [reg, fields] : k.fields) {
      const auto lines = LinesOf(reg);
      if (fields == 0) {
        EXPECT_TRUE(lines.empty()) << k.what << " " << reg;
        continue;
      }
      ASSERT_FALSE(lines.empty()) << k.what << " " << reg;
      EXPECT_EQ(FieldCount(lines[0]), fields) << k.what << " " << lines[0];
    }
    // REG is element 0 of FieldsOf, so at(7) is the seventh field; two more follow it in this
    // nine-field E113.
    if (k.version == V::vlVersao102) {
      EXPECT_EQ(FieldsOf(LineOf("E113")).at(7), "KEY");  // right after the date
    }
  }
  // The key is E113's last field from 2017.
  b.LimpaRegistros();
  b.RegistroE001New()->IND_MOV = TFiscIndMov::imComDados;
  // Just the period changes here: Versao isn't called again, so COD_VER keeps the vlVersao101 of
  // the last case.
  SetPeriod(2017, 1);
  FillEveryRecord(b);
  b.RegistroE001->RegistroE100.Last()->RegistroE110.RegistroE111.Last()->RegistroE113.Last()->CHV_DOCe = "KEY";
  Write();
  EXPECT_EQ(FieldsOf(LineOf("E113")).back(), "KEY");
}

TEST_F(BlocoETest, CodesOfTheSettlement) {
  b.RegistroE100New();
  b.RegistroE111New();
  b.RegistroE112New()->IND_PROC = TFiscOrigemProcesso::opNenhum;
  b.RegistroE112New()->IND_PROC = TFiscOrigemProcesso::opOutros;
  b.RegistroE200New();
  b.RegistroE210New()->IND_MOV_ST = TFiscMovimentoST::mstComOperacaoST;
  b.RegistroE220New();
  // The same opNenhum that leaves the field empty in E112 is written as 9 in E230.
  b.RegistroE230New()->IND_PROC = TFiscOrigemProcesso::opNenhum;
  b.RegistroE250New()->IND_PROC = TFiscOrigemProcesso::opSecexRFB;
  auto* ipi = b.RegistroE500New();
  ipi->IND_APUR = TFiscApuracaoIPI::iaNenhum;
  // The field has four positions: 510 is filled up to 0510, while 51011 is too long, stays whole
  // and is reported once through OnError.
  b.RegistroE510New()->CFOP = "510";
  b.RegistroE510New()->CFOP = "51011";
  b.RegistroE520New();
  auto* ajuste = b.RegistroE530New();
  ajuste->IND_DOC = TFiscOrigemDocto::odOutros;
  ajuste->IND_AJ = TFiscTipoAjuste::ajCredito;
  Write();
  EXPECT_EQ(LinesOf("E112"), (std::vector<std::string>{"|E112||||||", "|E112|||9|||"}));
  EXPECT_EQ(FieldsOf(LineOf("E210")).at(1), "1");
  EXPECT_EQ(LineOf("E230"), "|E230|||9|||");
  EXPECT_EQ(FieldsOf(LineOf("E250")).at(6), "3");
  EXPECT_EQ(FieldsOf(LineOf("E500")).at(1), "2");
  EXPECT_EQ(FieldsOf(LinesOf("E510").at(0)).at(1), "0510");
  EXPECT_EQ(FieldsOf(LinesOf("E510").at(1)).at(1), "51011");  // reported, not cut into another CFOP
  EXPECT_EQ(FieldsOf(LineOf("E530")).at(1), "1");
  EXPECT_EQ(FieldsOf(LineOf("E530")).at(4), "9");
  EXPECT_EQ(std::count(errors.begin(), errors.end(),
                       "Registro E510, campo CFOP: o valor \"51011\" não cabe nas 4 posições do campo e foi mantido "
                       "inteiro."),
            1);
}

// A missing parent gives the format's own message, but a call that must first reach through an
// empty list higher up ends in the list error: E112 does so without any E100. Once E100 exists,
// its built-in E110 can be reached and the same call reports the missing E111.
TEST_F(BlocoETest, CreationNeedsTheParents) {
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { b.RegistroE111New(); }, "O registro E111 deve ser filho do registro E110, e não existe nenhum E110 pai!"},
      {[&] { b.RegistroE115New(); }, "O registro E115 deve ser filho do registro E110, e não existe nenhum E110 pai!"},
      {[&] { b.RegistroE112New(); }, "list"},
      {[&] { b.RegistroE110New(); }, "list"},
      {[&] { b.RegistroE210New(); }, "O registro E210 deve ser filho do registro E200, e não existe nenhum E200 pai!"},
      {[&] { b.RegistroE220New(); }, "list"},
      {[&] { b.RegistroE310New(); }, "O registro E310 deve ser filho do registro E300, e não existe nenhum E300 pai!"},
      {[&] { b.RegistroE510New(); }, "O registro E510 deve ser filho do registro E500, e não existe nenhum E500 pai!"},
  };
  for (const auto& [make, expected] : cases) EXPECT_EQ(CreationMessage(make), expected);
  b.RegistroE100New();
  EXPECT_EQ(CreationMessage([&] { b.RegistroE112New(); }),
            "O registro E112 deve ser filho do registro E111, e não existe nenhum E111 pai!");
  b.RegistroE200New();
  EXPECT_EQ(CreationMessage([&] { b.RegistroE220New(); }),
            "O registro E220 deve ser filho do registro E210, e não existe nenhum E210 pai!");
}

// The text from the before hook becomes a line of its own, closed with the delimiter, and is
// counted: E001, ANTES and E990 make 3.
TEST_F(BlocoETest, ClosingHooksAndABlockWithoutData) {
  TEventsBloco_E events(b);
  events.SetOnBeforeWriteRegistroE990([](std::string& line) { line = "|ANTES"; });
  Write();
  // Asked with data, but with no record the block is written without data.
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|E001|1|", "|ANTES|", "|E990|3|"}));
  b.LimpaRegistros();
  b.RegistroE100New();  // without data nothing below E001 is written
  events.SetOnBeforeWriteRegistroE990(nullptr);
  // A line cleared by this hook is dropped whole, with no bare delimiter left in its place.
  events.SetOnWriteRegistroE990([](std::string& line) { line.clear(); });
  Write();
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|E001|1|"}));
}

}  // namespace
}  // namespace taxfiles::efd
