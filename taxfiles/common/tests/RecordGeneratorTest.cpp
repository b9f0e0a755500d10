// The generator against a small table that uses every field code and place.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/tests/Bloco_0.h"
#include "taxfiles/common/tests/Bloco_B.h"

namespace taxfiles::sample {
namespace {

// gtest builds a fresh fixture for each test, so records, lines, hooks and settings changed in one
// test do not reach the next.
class RecordGeneratorTest : public ::testing::Test {
protected:
  RecordGeneratorTest() {
    // The blocks are of different classes and a braced list needs one element type, hence the
    // casts to their shared base.
    for (taxfiles::TFiscSPED* b : {static_cast<taxfiles::TFiscSPED*>(&b0), static_cast<taxfiles::TFiscSPED*>(&bb)}) {
      b->Delimitador = "|";
      b->CurMascara = "#0.00";
      b->DT_INI = rtl::TDateTime::EncodeDate(2024, 1, 1);
    }
    bb.Bloco_0 = &b0;
  }
  // Declared before bb, which holds its address: members are destroyed in reverse order, so b0
  // outlives the block that points at it.
  TBloco_0 b0;
  TBloco_B bb;
};

TEST_F(RecordGeneratorTest, EveryFieldCode) {
  b0.Registro0000->VERSAO = TSampleVersao::v2;
  b0.Registro0000->NOME = "A B";
  b0.Registro0000->APELIDO = "XY";
  b0.Registro0000->INTERNO = "never written";
  b0.Registro0001->IND_MOV = TSampleMov::imComDados;
  auto* r = b0.Registro0100New();
  r->CODIGO = "7";
  r->QTD = 1.23456;
  r->PRECO = rtl::Currency::FromDouble(2.5);
  r->ALIQ = 1.5;
  r->BASE = 3;
  r->TIPO = TSampleTipo::tpC;
  r->TIPO_COD = TSampleTipo::tpB;
  r->NOVO = "N";
  r->ANTIGO = "A";
  r->DIA = rtl::TDateTime::EncodeDate(2024, 2, 29);
  // Shows what unset fields give: QTD and PRECO come out as zeros, ALIQ, BASE and DIA as nothing,
  // TIPO as 0.
  b0.Registro0100New();  // all empty
  b0.WriteRegistro0000();
  b0.WriteRegistro0001();
  b0.WriteRegistro0990();
  // NOME is filled to six places with "?", its inner blank included, and APELIDO to four with
  // blanks. QTD rounds 1.23456 to 1,235. TIPO writes the enum's ordinal, tpC as 2, where TIPO_COD
  // writes a code, tpB as B. With DT_INI in 2024 the line holds NOVO's N and not ANTIGO's A.
  // 30121899 is day zero of TDateTime, from a date left unset. The closing 0990 says 5 because it
  // counts itself after the four lines above it.
  EXPECT_EQ(b0.Conteudo(), (std::vector<std::string>{
                               "|0000|V2|A?B???|XY  |",
                               "|0001|0|",
                               "|0100|007|1,235|2,5000|1,5000|3,000||2|B|N|30121899|29022024||",
                               "|0100||0,000|0,0000||||0|||30121899|||",
                               "|0990|5|",
                           }));
  EXPECT_EQ(b0.Registro0100Count(), 2);
}

// A line built in place is trimmed as a line given whole: the blanks that
// fill its last field to the right go.
TEST_F(RecordGeneratorTest, TrimStringTrimsABuiltLineAsAGivenOne) {
  b0.TrimString = true;
  b0.Registro0000->VERSAO = TSampleVersao::v2;
  b0.Registro0000->NOME = "A B";
  b0.Registro0000->APELIDO = "XY";
  b0.WriteRegistro0000();
  EXPECT_EQ(b0.Conteudo(), (std::vector<std::string>{"|0000|V2|A?B???|XY|"}));
}

TEST_F(RecordGeneratorTest, ImpliedDecimalsWithoutAMask) {
  // With no decimals in the mask, QTD is written in thousandths without a separator and filled to
  // eight digits: 1.5 becomes 1500, then 00001500. PRECO keeps its comma.
  b0.CurMascara = "#";
  b0.Registro0001->IND_MOV = TSampleMov::imComDados;
  b0.Registro0100New()->QTD = 1.5;
  b0.WriteRegistro0001();
  EXPECT_EQ(b0.Conteudo().at(1), "|0100||00001500|0,0000||||0|||30121899|||");
}

TEST_F(RecordGeneratorTest, GatesHooksAndParents) {
  EXPECT_THROW(b0.Registro0110New(), ESampleException);
  b0.Registro0001->IND_MOV = TSampleMov::imComDados;
  b0.Registro0100New()->CODIGO = "A";
  // Goes under A, the last 0100 made so far; B is made afterwards and has no child.
  b0.Registro0110New()->TXT = "child";
  b0.Registro0100New()->CODIGO = "B";
  EXPECT_TRUE(b0.Registro0001->Registro0100.LocalizaRegistro("B"));
  EXPECT_FALSE(b0.Registro0001->Registro0100.LocalizaRegistro("C"));
  std::vector<std::string> seen;
  TEventsBloco_0 events(b0);
  events.SetOnBeforeWriteRegistro0100([&](std::string&) { seen.push_back("before"); });
  events.SetOnAfterWriteRegistro0100([&](std::string&) { seen.push_back("after"); });
  b0.WriteRegistro0001();
  // Per line: around each record and its children.
  EXPECT_EQ(seen, (std::vector<std::string>{"before", "after", "before", "after"}));
  ASSERT_EQ(b0.Conteudo().size(), 4u);
  EXPECT_EQ(b0.Conteudo()[2], "|0110|child|");

  // Drops the records and also the four lines already written, without which the size of 2 below
  // could not hold.
  b0.LimpaRegistros();
  b0.DT_INI = rtl::TDateTime::EncodeDate(2019, 12, 1);
  b0.Registro0001->IND_MOV = TSampleMov::imComDados;
  b0.Registro0100New();
  // The date does not stop the record from being made; its line is left out on writing.
  b0.Registro0110New();
  b0.WriteRegistro0001();
  EXPECT_EQ(b0.Conteudo().size(), 2u);  // 0110 only from 2020
}

// A line built in one go is looked at to its last byte, however long: a
// delimiter or a line break thousands of bytes in is found as in a short one.
TEST_F(RecordGeneratorTest, ALongLineIsLookedAtToItsEnd) {
  std::vector<std::string> messages;
  b0.OnError = [&](const std::string& m) { messages.push_back(m); };
  b0.Registro0001->IND_MOV = TSampleMov::imComDados;
  b0.Registro0100New()->CODIGO = "A";
  const std::string longo(5000, 'x');
  // 4096 delimiters: 256 at each place of a sixteen-byte look.
  for (const std::string& texto : {longo, longo + "|y", longo + "\ny", longo + "y", std::string(4096, '|')})
    b0.Registro0110New()->TXT = texto;
  b0.WriteRegistro0001();
  ASSERT_EQ(b0.Conteudo().size(), 7u);
  EXPECT_EQ(b0.Conteudo()[2], "|0110|" + longo + "|");
  EXPECT_EQ(b0.Conteudo()[3], "|0110||");
  // A line break becomes one blank and the rest of the field stays, whereas a delimiter empties
  // the whole field.
  EXPECT_EQ(b0.Conteudo()[4], "|0110|" + longo + " y|");
  EXPECT_EQ(b0.Conteudo()[5], "|0110|" + longo + "y|");
  EXPECT_EQ(b0.Conteudo()[6], "|0110||");
  // One message per refused field, not per delimiter: the 4096 delimiters of the last text give a
  // single one.
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& m : messages)
    EXPECT_TRUE(m.ends_with("\" contém o delimitador \"|\", que o arquivo não comporta; o campo foi deixado vazio.")) << m;
}

// Every byte of a line built in one go is looked at, wherever it falls in
// the look's steps: a delimiter or a line break at any place of a short or
// a longer line is found.
TEST_F(RecordGeneratorTest, EveryByteOfABuiltLineIsLookedAt) {
  int reports = 0;
  b0.OnError = [&](const std::string&) { ++reports; };
  b0.Registro0001->IND_MOV = TSampleMov::imComDados;
  b0.Registro0100New()->CODIGO = "A";
  std::vector<std::string> expected;
  // Lengths 1 to 40 give 820 places, and two characters at each make 1640 records, of which the
  // 820 with a delimiter are reported.
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (const char c : {'|', '\n'}) {
        std::string texto(length, 'x');
        texto[place] = c;
        b0.Registro0110New()->TXT = texto;
        // Turns texto into the result expected for a line break: an x, a break and an x become "x
        // x". The record was given the text before this change.
        texto[place] = ' ';
        expected.push_back(c == '|' ? "|0110||" : "|0110|" + texto + "|");
      }
    }
  }
  b0.WriteRegistro0001();
  const auto& lines = b0.Conteudo();
  ASSERT_EQ(lines.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected);
  EXPECT_EQ(reports, static_cast<int>(expected.size() / 2));  // each delimiter refused
}

TEST_F(RecordGeneratorTest, BlocksWrittenInPortions) {
  bb.RegistroB001->IND_MOV = TSampleMov::imComDados;
  bb.RegistroB100New()->X = "1";
  bb.RegistroB110New()->Y = "single";
  bb.WriteRegistroB001();
  // Written records leave the list, so the second call adds B100 2 without repeating B100 1 or the
  // B001 line.
  EXPECT_TRUE(bb.RegistroB001->RegistroB100.Empty());
  bb.RegistroB100New()->X = "2";
  bb.WriteRegistroB001();
  bb.WriteRegistroB990();
  // B110 comes out under the second B100 although none was made for it, hence the empty line and a
  // count of 2.
  EXPECT_EQ(bb.Conteudo(), (std::vector<std::string>{"|B001|0|", "|B100|1|", "|B110|single|", "|B100|2|",
                                                     "|B110||", "|B990|6|"}));
  EXPECT_EQ(bb.RegistroB100Count(), 2);
  EXPECT_EQ(bb.RegistroB110Count(), 2);
}

// A record written at once comes after what the block has written, its
// children after it, and each line counts for the closing record.
TEST_F(RecordGeneratorTest, ARecordWrittenAtOnce) {
  bb.RegistroB001->IND_MOV = TSampleMov::imComDados;
  bb.RegistroB100New()->X = "1";
  bb.WriteRegistroB001();
  TRegistroB200 nota;
  nota.N = "7";
  TRegistroB210 filhos[2];
  filhos[0].M = "a";
  filhos[1].M = "b";
  bb.WriteDiretoB200(nota, filhos);
  // The earlier line was built during the call, so the same object can be filled again.
  nota.N = "8";
  bb.WriteDiretoB200(nota, {});
  bb.WriteRegistroB001();
  bb.WriteRegistroB990();
  EXPECT_EQ(bb.Conteudo(), (std::vector<std::string>{"|B001|0|", "|B100|1|", "|B110||", "|B200|7|", "|B210|a|",
                                                     "|B210|b|", "|B200|8|", "|B990|8|"}));
  EXPECT_EQ(bb.RegistroB200Count(), 2);
  EXPECT_EQ(bb.RegistroB210Count(), 2);
}

TEST_F(RecordGeneratorTest, CheckHooksListChecksAndTheLayoutsOwnChecks) {
  std::vector<std::string> messages;
  bb.OnError = [&](const std::string& m) { messages.push_back(m); };
  bb.RegistroB001->IND_MOV = TSampleMov::imComDados;
  for (const char* x : {"1", "2", "3"}) bb.RegistroB100New()->X = x;
  auto* semValor = bb.registroB120New();
  semValor->Z = "-";
  auto* longo = bb.registroB120New();
  // Four characters against a limit of three: the text is reported but still written whole.
  longo->Z = "ABCD";
  longo->V = 2.5;
  bb.RegistroB130New()->W = "w";
  bb.registroB120New();  // Z required

  TChecksBloco_B checks(bb);
  std::vector<std::string> seen;
  checks.SetOnCheckRegistroB100([&](const taxfiles::TRegistro& r, bool& abortar) {
    const auto& b100 = static_cast<const TRegistroB100&>(r);
    seen.push_back(b100.X + (abortar ? "!" : ""));
    // Setting the flag leaves out the record's line and that of its B110; the closing count of 10
    // includes neither.
    abortar = b100.X == "2";  // the flag starts false again for the next record
  });
  TEventsBloco_B events(bb);
  // The hook gets the line before its closing delimiter, so adding "|*" to "|B100|1" ends as
  // "|B100|1|*|".
  events.SetOnWriteRegistroB100([](std::string& line) { line += "|*"; });
  bb.WriteRegistroB001();
  bb.WriteRegistroB990();
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(bb.Conteudo(), (std::vector<std::string>{"|B001|0|", "|B100|1|*|", "|B110||", "|B100|3|*|", "|B110||",
                                                     "|B120|-||", "|B120|ABCD|2,50|", "|B130|w|", "|B120||0,00|",
                                                     "|B990|10|"}));
  EXPECT_EQ(bb.RegistroB100Count(), 2);  // the passed-over record is not counted
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "(B-B100) três registros",
                          "Registro B120, campo Z: o texto tem 4 caracteres, mais que os 3 do leiaute.",
                          "Registro B120, campo Z: campo obrigatório não informado.",
                      }));
}

TEST_F(RecordGeneratorTest, ParentChecksNameEveryMissingLevel) {
  // Returns the text of the exception that make throws, or an empty string when it throws none,
  // which the last case relies on.
  auto message = [](auto make) {
    try {
      make();
    } catch (const ESampleException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { bb.registroB120New(); }),
            "O registro B120 deve ser filho do registro B100, e não existe nenhum B100 pai!");
  // With no B100 either, the message names both missing levels; once a B100 exists it names just
  // B120.
  EXPECT_EQ(message([&] { bb.RegistroB130New(); }),
            "O registro B130 deve ser filho de um registro B120 filho de um registro B100, e não existe nenhum B100 "
            "pai!");
  bb.RegistroB100New();
  EXPECT_EQ(message([&] { bb.RegistroB130New(); }),
            "O registro B130 deve ser filho do registro B120, e não existe nenhum B120 pai!");
  bb.registroB120New();
  EXPECT_EQ(message([&] { bb.RegistroB130New(); }), "");
}

}  // namespace

// The hand-written behaviour the sample table names.
void TBloco_B::CheckListaRegistroB100(const TRegistroB100List& list) {
  // Check reports when its condition is false, so a list of exactly three records gives the
  // message.
  Check(list.Count() != 3, "(B-B100) três registros");
}

// A record marked this way has V written empty: Z "-" gives "|B120|-||", where an unset Z gives
// "|B120||0,00|".
bool TBloco_B::SemValor(const TRegistroB120& r) const { return r.Z == "-"; }

}  // namespace taxfiles::sample
