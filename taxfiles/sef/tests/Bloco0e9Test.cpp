/*
 * Checks the exact text that blocks 0 and 9 write. The block 0 tests fill records through the
 * RegistroXxxxNew operations, write the block through the fixture and compare whole lines or
 * single fields. Messages that the writer reports on the way are gathered through OnError, since a
 * doubtful value is reported and still written. The block 9 test builds its own block and calls
 * the write operations one by one, in file order.
 */
#include "taxfiles/sef/Bloco_0.h"
#include "taxfiles/sef/Bloco_9.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/sef/tests/SefTestSupport.h"

namespace taxfiles::sef {
namespace {

using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so records, text and counts never pass from one
// test to the next.
class SefBloco0Test : public ::testing::Test {
protected:
  SefBloco0Test() { PrepareBlock(b0); }

  // Writes the opening record, then 0001 with its children, then the closing 0990, which has to
  // come last because it states the number of lines. The text is cleared first so that a test can
  // write twice: OpeningRecord does, and LineOf would otherwise find the line of the first pass.
  Lines Write() {
    b0.Conteudo().clear();
    b0.WriteRegistro0000();
    b0.WriteRegistro0001();
    b0.WriteRegistro0990();
    CheckLayout(b0.Conteudo());
    return b0.Conteudo();
  }
  // The line of record `reg` (the first one).
  std::string LineOf(const std::string& reg) const {
    // rfind with position 0 matches at the start of the line alone, and the closing bar keeps the
    // code from matching a longer one.
    for (const auto& l : b0.Conteudo())
      if (l.rfind("|" + reg + "|", 0) == 0) return l;
    // A record that was not written gives an empty text, so a comparison with its expected line
    // fails plainly.
    return {};
  }
  TBloco_0 b0;
};

TEST_F(SefBloco0Test, OpeningRecord) {
  auto* r = b0.Registro0000New();
  r->DT_INI = b0.DT_INI;
  r->DT_FIN = b0.DT_FIN;
  // The spaces around the name are there to show that the writer trims them.
  r->NOME_EMPR = "  POSTO TRUMO LTDA ";
  r->CNPJ = "11222333000181";
  r->UF = "PE";
  r->IE = "032141840";
  r->COD_MUN = "261160";  // six digits: one leading zero
  r->IM = "12345";
  r->COD_CTD = TSEFIIConteudArquivo::caResumosInfConsolidadas;
  r->PAIS = "Brasil";
  r->FANTASIA = "POSTO TRUMO";
  Write();
  EXPECT_EQ(LineOf("0000"),
            "|0000|LFPD|01032024|31032024|POSTO TRUMO LTDA|11222333000181|PE|032141840|0261160|12345||"
            "|2000|0|30|Brasil|POSTO TRUMO||||");
  // The record stays alive after a write, so the same pointer is changed and written again.
  r->COD_FIN = TSEFIICodFinalidade::raSubstituto;
  r->NIRE = "2620000001";
  r->CPF = "52998224725";
  Write();
  const auto f = Fields(LineOf("0000"));
  // Field 0 is the record code, so 13 is COD_FIN, written as its ordinal: raSubstituto gives 1.
  EXPECT_EQ(f[13], "1");
  // Ten digits are given and the field takes eleven, hence the leading zero.
  EXPECT_EQ(f[17], "02620000001");
  EXPECT_EQ(f[18], "52998224725");
  EXPECT_EQ(f[10], "");
  EXPECT_EQ(f[19], "");
}

TEST_F(SefBloco0Test, ChildrenInTheirOrderWithTheirCodes) {
  // 0001 is a single record: asking for it again returns the one the block already holds.
  EXPECT_EQ(b0.Registro0001New(), b0.Registro0001.get());
  EXPECT_EQ(b0.Registro0001New(), b0.Registro0001New());
  auto* resp = b0.Registro0005New();
  resp->NOME_RESP = "JOSE DA SILVA";
  resp->COD_ASSIN = TSEFIIQualiAssinante::qaAdmJudicialPessoaJuridica;
  resp->CPF_RESP = "52998224725";
  resp->CEP = "50030230";
  resp->ENDERECO = "RUA DO SOL";
  resp->NUM = "10";
  resp->BAIRRO = "SANTO ANTONIO";
  auto* bf = b0.Registro0025New();
  // The two benefit fields treat a missing code differently: bfNenhum gives an empty field, while
  // the ISS text AB, not being a number, gives 0.
  bf->COD_BF_ICMS = TSEFIIBeniFiscalICMS::bfNenhum;
  bf->COD_BF_ISS = "AB";
  auto* perfil = b0.Registro0030New();
  perfil->IND_ED = TIndicadorDados::entImportacao;
  // This enumeration has no code routine and is written as its ordinal, here 5.
  perfil->IND_ARQ = TIndicadorDocArquivo::arqLivrosResultadosObrigacoes;
  perfil->PRF_ISS = TIndicadorExigeEscrImposto::impNaoObrigado;
  perfil->PRF_ICMS = TIndicadorExigeEscrImposto::impSimRegimeIntegral;
  perfil->PRF_LMC = TIndicadorExigeDiversas::exSim;
  // exVazio shows up as the one empty field among the zeros of the 0030 line.
  perfil->PRF_RV = TIndicadorExigeDiversas::exVazio;
  perfil->IND_EC = TIndicadorEscrContabil::esNaoObrigado;
  auto* cont = b0.Registro0100New();
  cont->NOME = "MARIA CONTADORA";
  cont->COD_ASSIN = TSEFIIQualiAssinante::qaContador;
  cont->CRC = "PE012345O1";
  // Seven digits, to show the padding to eight: 05003023.
  cont->CEP = "5003023";
  cont->UF = "PE";
  auto* p1 = b0.Registro0150New();
  p1->COD_PART = "12";
  p1->NOME = "TRANSPORTES RECIFE LTDA";
  p1->COD_PAIS = "1058";
  p1->CNPJ = "00000000000191";
  p1->UF = "PE";
  p1->COD_MUN = 2611606;
  // Unlike 0001, each call for 0150 adds a record. This one gets a code and nothing else, to bring
  // out the reports on missing data.
  auto* p2 = b0.Registro0150New();
  p2->COD_PART = "13";
  EXPECT_NE(p1, p2);
  auto* i1 = b0.Registro0200New();
  i1->COD_ITEM = "1";
  i1->DESCR_ITEM = "GASOLINA COMUM";
  i1->COD_GEN = "27";
  auto* i2 = b0.Registro0200New();
  i2->COD_ITEM = "2";
  // An empty COD_GEN is written as 00, while an empty COD_LST stays empty, as the line of item 1
  // shows.
  i2->COD_GEN = "";
  i2->COD_LST = "14";
  auto* i3 = b0.Registro0200New();
  i3->COD_ITEM = "3";
  i3->COD_GEN = "271";
  auto* nat = b0.Registro0400New();
  nat->COD_NAT = "5656";
  nat->DESCR_NAT = "VENDA DE COMBUSTIVEL";
  nat->COP = "SP10";

  Lines errors;
  // Set before the write, because the messages are raised while the lines are being made.
  b0.OnError = [&](const std::string& m) { errors.push_back(m); };
  const Lines lines = Write();
  // The first line is compared with itself, since OpeningRecord covers 0000. The 13 in 0990 counts
  // the thirteen lines of the block, 0000 and 0990 included.
  EXPECT_EQ(lines, (Lines{
                       lines[0],
                       "|0001|0|",
                       "|0005|JOSE DA SILVA|222|52998224725|50030230|RUA DO SOL|10||SANTO ANTONIO||||||",
                       "|0025||0|",
                       "|0030|1|5|9|2|0|0|0||0|9|0|0|0|0|0|0|0|",
                       "|0100|MARIA CONTADORA|900|||PE012345O1|05003023|||||PE|||||||",
                       "|0150|12|TRANSPORTES RECIFE LTDA|01058|00000000000191|||PE|||2611606|||",
                       "|0150|13||00000||||||||||",  // no municipality: empty, reported
                       "|0200|1|GASOLINA COMUM|27||",
                       "|0200|2||00|0014|",
                       "|0200|3||271||",  // too long for its field: reported, not cut
                       "|0400|5656|VENDA DE COMBUSTIVEL|SP10|",
                       "|0990|13|",
                   }));
  // Counting exact texts tells a message given once from one repeated or absent.
  const auto reported = [&errors](const std::string& m) { return std::count(errors.begin(), errors.end(), m); };
  EXPECT_EQ(reported("Registro 0200 do item 3, campo COD_GEN: o valor \"271\" não cabe nas 2 posições do campo e "
                     "foi mantido inteiro."),
            1);
  // The layout's required fields left empty are reported, and written all the same.
  EXPECT_EQ(reported("Registro 0150 do participante 13, campo NOME: campo obrigatório não informado."), 1);
  EXPECT_EQ(reported("Registro 0200 do item 2, campo DESCR_ITEM: campo obrigatório não informado."), 1);
  EXPECT_EQ(reported("Registro 0200 do item 3, campo DESCR_ITEM: campo obrigatório não informado."), 1);
  EXPECT_EQ(reported("Registro 0150, campo COD_PART: campo obrigatório não informado."), 0);
  // The two spaces after the dash come from the participant's empty name.
  EXPECT_EQ(reported("Registro 0150, campo COD_MUN: o participante 13 -  não tem município; o campo fica vazio."), 1);
  EXPECT_EQ(reported("Registro 0150, campos CNPJ e CPF: o participante 13 -  não tem CNPJ nem CPF."), 1);
  EXPECT_EQ(reported("Registro 0150, campos CNPJ e CPF: o participante 12 - TRANSPORTES RECIFE LTDA não tem CNPJ nem "
                     "CPF."),
            0);
  EXPECT_EQ(b0.Registro0005Count(), 1);
  EXPECT_EQ(b0.Registro0025Count(), 1);
  EXPECT_EQ(b0.Registro0030Count(), 1);
  EXPECT_EQ(b0.Registro0100Count(), 1);
  EXPECT_EQ(b0.Registro0150Count(), 2);
  EXPECT_EQ(b0.Registro0200Count(), 3);
  EXPECT_EQ(b0.Registro0400Count(), 1);
}

TEST_F(SefBloco0Test, AccountantPostOfficeBoxAndIssBenefit) {
  auto* cont = b0.Registro0100New();
  cont->COD_MUN = 2611606;
  cont->CEP_CP = 50001970;
  cont->CP = 123;
  auto* bf = b0.Registro0025New();
  bf->COD_BF_ICMS = TSEFIIBeniFiscalICMS::bfProdepe;
  // Trimmed before it is read as a number, so it is written as 12.
  bf->COD_BF_ISS = " 12 ";
  Write();
  EXPECT_EQ(LineOf("0025"), "|0025|PE001|12|");
  const auto f = Fields(LineOf("0100"));
  // Left unset, these same three fields are empty in the 0100 line of the previous test.
  EXPECT_EQ(f[12], "2611606");
  EXPECT_EQ(f[13], "50001970");
  EXPECT_EQ(f[14], "123");
  EXPECT_EQ(b0.Registro0025New(), bf);  // one 0025 per file
}

TEST_F(SefBloco0Test, WithoutDataOnlyTheFrame) {
  b0.Registro0001New()->IND_MOV = TSEFIIIndicadorConteudo::icSemConteudo;
  b0.Registro0150New()->COD_PART = "1";
  b0.Registro0025New();
  EXPECT_EQ(Write(), (Lines{"|0000|LFPD|||||||||||2000|0|20||||||", "|0001|1|", "|0990|3|"}));
  // The counts tell lines written, not records held: the participant exists in memory but stayed
  // out of the file.
  EXPECT_EQ(b0.Registro0150Count(), 0);
  EXPECT_EQ(b0.Registro0005Count(), 0);
}

TEST_F(SefBloco0Test, EmptyRecordsStillWriteTheirLinesAndClearingStartsAfresh) {
  Lines lines = Write();
  // 0005, 0030 and 0100 are written though nobody asked for them; 0025 and the lists appear only
  // once created. The assertion stops the test before a short result is indexed.
  ASSERT_EQ(lines.size(), 6u);  // 0000, 0001, 0005, 0030, 0100, 0990
  // 203 is the code of qaDiretor, the first member of its enumeration.
  EXPECT_EQ(lines[2], "|0005||203||||||||||||");
  EXPECT_EQ(lines[5], "|0990|6|");
  b0.Registro0150New();
  b0.LimpaRegistros();
  EXPECT_TRUE(b0.Conteudo().empty());
  EXPECT_EQ(b0.LinesWritten(), 0);
  EXPECT_EQ(b0.Registro0005Count(), 0);
  // 0001 itself is there again after the clearing, so its children can be looked at without a call
  // to Registro0001New.
  EXPECT_TRUE(b0.Registro0001->Registro0150.Empty());
  EXPECT_FALSE(b0.Registro0001->Registro0025);
}

TEST(SefBloco9Test, ControlRecords) {
  TBloco_9 b9;
  PrepareBlock(b9);
  for (const char* reg : {"0000", "0990"}) {
    auto* e = b9.Registro9900New();
    e->REG_BLC = reg;
    e->QTD_REG_BLC = 1;
  }
  b9.WriteRegistro9001();
  b9.WriteRegistro9900();
  // The 9990 count includes the 9999 line still to come: 9001, two 9900, 9990 and 9999 make 5.
  b9.WriteRegistro9990();
  // The file's total is given by the caller and written as it stands.
  b9.Registro9999->QTD_LIN = 7;
  b9.WriteRegistro9999();
  EXPECT_EQ(b9.Conteudo(),
            (Lines{"|9001|0|", "|9900|0000|1|", "|9900|0990|1|", "|9990|5|", "|9999|7|"}));
}

}  // namespace
}  // namespace taxfiles::sef
