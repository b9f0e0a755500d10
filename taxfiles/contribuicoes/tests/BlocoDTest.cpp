/*
 * Checks the text that block D writes and the messages its CNPJ and document model checks produce.
 * Tests build the tree with the New methods, each child going to the last parent added, and then
 * write it. Unlike blocks A and C, block D keeps its records after writing, so a repeated write
 * gives the full text again. A failed check only adds a message; the record is written anyway.
 */
#include "taxfiles/contribuicoes/Bloco_D.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"

namespace taxfiles::contribuicoes {
namespace {

class BlocoDTest : public ::testing::Test {
protected:
  BlocoDTest() {
    PrepareBlock(bd, errors);
    // Block 0 is prepared too, because the test of the freight code sets a date on it. Both blocks
    // are given the same error list.
    PrepareBlock(b0, errors);
    bd.Bloco_0 = &b0;
    bd.RegistroD001New()->IND_MOV = TFiscIndMov::imComDados;
  }
  // Clears the text but not the tree, so each call returns the complete block as it stands. The
  // result is a copy and is not affected by later writes.
  std::vector<std::string> Write() {
    bd.Conteudo().clear();
    bd.WriteRegistroD001();
    return bd.Conteudo();
  }
  TBloco_0 b0;
  TBloco_D bd;
  std::vector<std::string> errors;
};

// Without data the establishment is neither written nor counted, and the total is 2. With data and
// a single establishment it is 3: D001, D010 and D990.
TEST_F(BlocoDTest, FrameWithAndWithoutData) {
  bd.RegistroD001->IND_MOV = TFiscIndMov::imSemDados;
  bd.RegistroD010New();
  bd.RegistroD200New();
  bd.WriteRegistroD001();
  bd.WriteRegistroD990();
  EXPECT_EQ(bd.Conteudo(), (std::vector<std::string>{"|D001|1|", "|D990|2|"}));
  EXPECT_EQ(bd.RegistroD010Count(), 0);
  bd.LimpaRegistros();
  bd.RegistroD001->IND_MOV = TFiscIndMov::imComDados;
  bd.RegistroD010New()->CNPJ = "987";
  bd.WriteRegistroD001();
  bd.WriteRegistroD990();
  EXPECT_EQ(bd.Conteudo(), (std::vector<std::string>{"|D001|0|", "|D010|00000000000987|", "|D990|3|"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"(D-010) ESTABELECIMENTO: O CNPJ \"987\" digitado é inválido!"}));
}

// The same tree is written for two periods to show that the freight code follows the date: 0 up to
// 30 June 2012 and 2 from 1 July. This holds for the cancelled document as well.
TEST_F(BlocoDTest, TransportDocuments) {
  bd.RegistroD010New()->CNPJ = "123456789012345";
  for (const auto sit : {TFiscCodSit::sdfRegular, TFiscCodSit::sdfCancelado}) {
    auto* cte = bd.RegistroD100New();
    cte->IND_OPER = "0";
    cte->IND_EMIT = TFiscIndEmit::iedfTerceiro;
    cte->COD_MOD = "57";
    cte->COD_SIT = sit;
    cte->IND_FRT = TFiscIndFrt::tfPorContaTerceiros;
  }
  // The children go to the last D100, which is the cancelled one; they are written in full
  // although its own amounts are blank.
  auto* pis = bd.RegistroD101New();
  pis->NAT_BC_CRED = TFiscNatBcCred::bccAqBensRevenda;
  // Written as 9; the second D101 leaves it unset and gets 0.
  pis->IND_NAT_FRT = TFiscNaturezaFrtContratado::nfcOutras;
  pis->ALIQ_PIS = rtl::Currency::FromDouble(1.65);
  bd.RegistroD101New()->NAT_BC_CRED = TFiscNatBcCred::bccVazio;
  bd.RegistroD105New();
  bd.RegistroD111New()->NUM_PROC = "P";
  for (const auto& [day, frete] : {std::pair{rtl::TDateTime::EncodeDate(2012, 6, 30), "0"},
                                   std::pair{rtl::TDateTime::EncodeDate(2012, 7, 1), "2"}}) {
    // The date comes from block 0, not from bd, and is read at each write, so changing it between
    // writes is enough.
    b0.DT_INI = day;
    const auto lines = Write();
    // D001, D010, two D100, two D101, D105 and D111. A different number ends the test before the
    // indexing.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "|D010|123456789012345|");  // too long: reported, not cut
    EXPECT_EQ(lines[2], std::string("|D100|0|1||57|00|||||||||0,00|0,00|") + frete + "|0,00|0,00|0,00|0,00|||");
    // Cancelled: the amounts are empty.
    EXPECT_EQ(lines[3], std::string("|D100|0|1||57|02|||||||||||") + frete + "|||||||");
  }
  const auto lines = Write();
  EXPECT_EQ(lines[4], "|D101|9|0,00|01|01|0,00|1,6500|0,00||");
  EXPECT_EQ(lines[5], "|D101|0|0,00|01||0,00|0,0000|0,00||");
  EXPECT_EQ(lines[6], "|D105|0|0,00|01||0,00|0,0000|0,00||");
  EXPECT_EQ(lines[7], "|D111|P|1|");
}

// Runs each document kind with a model it accepts and at least one it rejects. Models are specific
// to the record: 57 passes in D100 but not in D300, and 18 passes in D300 but not in D350.
TEST_F(BlocoDTest, DocumentModelChecks) {
  struct Case {
    // Hides which record type is added, so that one loop can serve all six.
    std::function<void(const std::string&)> add;
    const char* modelo;
    const char* message;  // nullptr: accepted
  };
  const auto d100 = [this](const std::string& m) { bd.RegistroD100New()->COD_MOD = m; };
  const auto d200 = [this](const std::string& m) { bd.RegistroD200New()->COD_MOD = m; };
  const auto d300 = [this](const std::string& m) { bd.RegistroD300New()->COD_MOD = m; };
  const auto d350 = [this](const std::string& m) { bd.RegistroD350New()->COD_MOD = m; };
  const auto d500 = [this](const std::string& m) { bd.RegistroD500New()->COD_MOD = m; };
  const auto d600 = [this](const std::string& m) { bd.RegistroD600New()->COD_MOD = m; };
  const Case cases[] = {
      {d100, "57", nullptr},
      {d100, "99", "(D-100) O Modelo do Documento \"99\" é inválido!"},
      {d100, "", "(D-100) O Modelo do Documento \"\" é inválido!"},
      {d100, "8", "(D-100) O Modelo do Documento \"8\" é inválido!"},  // a part of "08" is no model
      {d200, "8B", nullptr},
      {d200, "21", "(D-200) O Modelo do Documento \"21\" é inválido!"},
      {d300, "18", nullptr},
      {d300, "57", "(D-300) O Modelo do Documento \"57\" é inválido!"},
      {d350, "2E", nullptr},
      {d350, "18", "(D-350) O Modelo do Documento \"18\" é inválido!"},
      {d500, "21", nullptr},
      {d500, "06", "(D-500) O Modelo do Documento \"06\" é inválido!"},
      {d600, "22", nullptr},
      {d600, "2", "(D-600) O Modelo do Documento \"2\" é inválido!"},
  };
  for (const auto& c : cases) {
    bd.LimpaRegistros();
    // Its CNPJ stays unset, which raises no message, so the list holds only what the model check
    // says.
    bd.RegistroD010New();
    errors.clear();
    c.add(c.modelo);
    const auto lines = Write();
    EXPECT_EQ(lines.size(), 3u) << c.modelo;  // written whatever the check says
    if (c.message) {
      EXPECT_EQ(errors, (std::vector<std::string>{c.message}));
    } else {
      // The streamed text is evaluated only when the expectation fails, so front() is not called
      // on an empty list.
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
  }
}

TEST_F(BlocoDTest, SummariesAndCommunication) {
  bd.RegistroD010New();
  auto* resumo = bd.RegistroD200New();
  resumo->COD_SIT = TFiscCodSit::sdfCancelado;  // no code in D200
  // The width depends on the record: 987 becomes 000000987 in D200 and 000987 in the D300 below.
  resumo->NUM_DOC_INI = 987;
  resumo->CFOP = 5351;
  bd.RegistroD201New()->ALIQ_PIS = rtl::Currency::FromDouble(0.65);
  bd.RegistroD205New();
  bd.RegistroD209New();
  auto* bilhete = bd.RegistroD300New();
  bilhete->NUM_DOC_INI = 987;
  bilhete->SUB = 1;
  bd.RegistroD309New();
  auto* ecf = bd.RegistroD350New();
  ecf->ALIQ_PIS = 1.65;
  ecf->QUANT_BC_PIS = 2.5;
  ecf->GT_FIN = rtl::Currency::FromDouble(1000);
  bd.RegistroD359New();
  auto* inut = bd.RegistroD500New();
  // This situation has a code in D500, 05, while the sdfDenegado of the next document leaves the
  // field blank.
  inut->COD_SIT = TFiscCodSit::sdfInutilizado;
  inut->NUM_DOC = 12;
  bd.RegistroD500New()->COD_SIT = TFiscCodSit::sdfDenegado;
  bd.RegistroD501New()->NAT_BC_CRED = TFiscNatBcCred::bccAluguelPredios;
  bd.RegistroD505New();
  bd.RegistroD509New();
  auto* fatura = bd.RegistroD600New();
  fatura->COD_MUN = 3550308;
  fatura->IND_REC = TFiscIndRec::irOutras;
  // Padded to ten digits here, 0000000012, unlike the quantity in C600, which is written without
  // zeros.
  fatura->QTD_CONS = 12;
  auto* item = bd.RegistroD601New();
  // A number padded to four digits: 101 becomes 0101.
  item->COD_CLASS = 101;
  item->VL_ITEM = 10.0;
  bd.RegistroD605New();
  bd.RegistroD609New();
  Write();
  EXPECT_EQ(LinesOf(bd, "D200").front(), "|D200|||||000000987|000000000|5351||0,00|0,00|");
  EXPECT_EQ(LinesOf(bd, "D201").front(), "|D201|01|0,00|0,00|0,6500|0,00||");
  EXPECT_EQ(LinesOf(bd, "D300").front(), "|D300|||001|000987|000000|0000||0,00|0,00|01|0,00|0,0000|0,00|01|0,00|0,0000|0,00||");
  EXPECT_EQ(LinesOf(bd, "D350").front(),
            "|D350|||||000|000000|000000|1000,00|0,00|01||1,6500|2,500|||01|||||||");
  EXPECT_EQ(LinesOf(bd, "D500"), (std::vector<std::string>{
                                     "|D500|0|0|||05||000|000000012|||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||0,00|0,00|",
                                     "|D500|0|0|||||000|000000000|||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||0,00|0,00|"}));
  EXPECT_EQ(LinesOf(bd, "D501").front(), "|D501|01|0,00|05|0,00|0,0000|0,00||");
  EXPECT_EQ(LinesOf(bd, "D600").front(),
            "|D600||3550308||000|9|0000000012|||0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|");
  EXPECT_EQ(LinesOf(bd, "D601").front(), "|D601|0101|10,00||01|||||");
  EXPECT_EQ(bd.RegistroD609Count(), 1);
}

TEST_F(BlocoDTest, CountsOverEstablishments) {
  for (int e = 0; e < 2; ++e) {
    bd.RegistroD010New();
    bd.RegistroD100New();
    bd.RegistroD100New();
  }
  Write();
  bd.WriteRegistroD990();
  EXPECT_EQ(bd.RegistroD100Count(), 4);
  EXPECT_EQ(bd.RegistroD010Count(), 2);
  // Two establishments with two documents each make six lines; D001 and D990 bring the total to 8.
  EXPECT_EQ(bd.Conteudo().back(), "|D990|8|");
}

}  // namespace
}  // namespace taxfiles::contribuicoes
