/*
 * Builds block A record trees in memory, writes them and compares the resulting text lines,
 * counters and error messages. The New methods hang a record on the last parent added, so the
 * order of calls in a test decides the tree. The A001 writer sends out what has been added since
 * its previous call and may run several times. The A990 writer comes last, because its line
 * carries the total.
 */
#include "taxfiles/contribuicoes/Bloco_A.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/ObjectList.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"

namespace taxfiles::contribuicoes {
namespace {

class BlocoATest : public ::testing::Test {
protected:
  BlocoATest() {
    PrepareBlock(ba, errors);
    ba.Bloco_0 = &b0;
    ba.RegistroA001New()->IND_MOV = TFiscIndMov::imComDados;
  }
  // Goes to the last establishment, so RegistroA010New must come first. Use the returned pointer
  // only until the next write, which empties the document list.
  TRegistroA100* Documento(const std::string& numero) {
    auto* r = ba.RegistroA100New();
    r->NUM_DOC = numero;
    r->VL_DOC = 100.0;
    return r;
  }
  // Declared before ba, which holds a pointer to it: members are destroyed in reverse order, so b0
  // outlives the block.
  TBloco_0 b0;
  TBloco_A ba;
  std::vector<std::string> errors;
};

// IND_MOV rules over the tree: the establishment and document exist but are not written. The A990
// total includes its own line, hence 2.
TEST_F(BlocoATest, WithoutData) {
  ba.RegistroA001->IND_MOV = TFiscIndMov::imSemDados;
  ba.RegistroA010New();
  Documento("1");
  ba.WriteRegistroA001();
  ba.WriteRegistroA990();
  EXPECT_EQ(ba.Conteudo(), (std::vector<std::string>{"|A001|1|", "|A990|2|"}));
}

TEST_F(BlocoATest, DocumentsAddedBetweenCallsAreWrittenOnce) {
  ba.RegistroA010New()->CNPJ = "11222333000181";
  Documento("1");
  Documento("2");
  ba.WriteRegistroA001();
  EXPECT_TRUE(ba.RegistroA001->RegistroA010.Last()->RegistroA100.Empty());
  EXPECT_THROW(ba.RegistroA110New(), taxfiles::EListError);  // the written documents are gone
  Documento("3");
  Documento("4");
  ba.WriteRegistroA001();
  // Counters add up over all writes, while the list itself is empty again by now.
  EXPECT_EQ(ba.RegistroA100Count(), 4);
  EXPECT_EQ(ba.RegistroA010Count(), 1);
  ba.RegistroA010New()->CNPJ = "11222333000262";
  Documento("5");
  ba.WriteRegistroA001();
  ba.WriteRegistroA990();
  std::vector<std::string> regs;
  for (const auto& l : ba.Conteudo()) regs.push_back(l.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"A001", "A010", "A100", "A100", "A100", "A100", "A010", "A100",
                                            "A990"}));
  EXPECT_EQ(ba.RegistroA010Count(), 2);
  EXPECT_EQ(ba.Conteudo().back(), "|A990|9|");
}

// A document belongs to the A010 line above it in the text. When the establishment changes between
// writes, its A010 must therefore be written again, or document 2 would count for the
// establishment ending in 262.
TEST_F(BlocoATest, LateDocumentsOfAnEarlierEstablishmentFollowItsOwnLine) {
  ba.RegistroA010New()->CNPJ = "11222333000181";
  ba.RegistroA010New()->CNPJ = "11222333000262";
  Documento("1");
  ba.WriteRegistroA001();
  // A document added afterwards to the first establishment.
  ba.RegistroA001->RegistroA010.GetItem(0)->RegistroA100.New()->NUM_DOC = "2";
  ba.WriteRegistroA001();
  Documento("3");  // the second again
  ba.WriteRegistroA001();
  std::vector<std::string> out;
  // Twenty characters hold an A010 up to the last CNPJ digit (6 for "|A010|" plus 14) and an A100
  // past its document number.
  for (const auto& l : ba.Conteudo()) out.push_back(l.substr(0, 20));
  EXPECT_EQ(out, (std::vector<std::string>{"|A001|0|", "|A010|11222333000181", "|A010|11222333000262",
                                           "|A100|0|0||00|||1|||", "|A010|11222333000181", "|A100|0|0||00|||2|||",
                                           "|A010|11222333000262", "|A100|0|0||00|||3|||"}));
  EXPECT_EQ(ba.RegistroA100Count(), 3);
}

// Cancelling blanks the key, both dates, the zero VL_DOC and the payment code, but keeps series,
// number and the VL_ISS of 5.0. The regular document shows the contrast: its zero is written as
// 0,00 and its payment code as 9.
TEST_F(BlocoATest, CancelledDocument) {
  ba.RegistroA010New()->CNPJ = "123";
  auto* r = ba.RegistroA100New();
  r->IND_OPER = TFiscIndOper::itoPrestado;
  r->COD_SIT = TFiscCodSit::sdfCancelado;
  r->SER = "A";
  r->NUM_DOC = "10";
  r->CHV_NFSE = "KEY";
  r->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 2);
  r->DT_EXE_SERV = rtl::TDateTime::EncodeDate(2024, 3, 2);
  r->VL_DOC = 0.0;
  r->VL_ISS = 5.0;
  r->IND_PGTO = TFiscIndPgto::tpPrazo;
  auto* regular = ba.RegistroA100New();
  regular->COD_SIT = TFiscCodSit::sdfExtRegular;  // written as its own code
  regular->VL_DOC = 0.0;
  regular->IND_PGTO = TFiscIndPgto::tpSemPagamento;
  ba.WriteRegistroA001();
  // The message quotes the CNPJ as given; the line still comes out, padded to fourteen digits.
  EXPECT_EQ(errors, (std::vector<std::string>{"(A-010) ESTABELECIMENTO: O CNPJ \"123\" digitado é inválido!"}));
  EXPECT_EQ(LinesOf(ba, "A010"), (std::vector<std::string>{"|A010|00000000000123|"}));
  EXPECT_EQ(LinesOf(ba, "A100"), (std::vector<std::string>{"|A100|1|0||02|A||10|||||||||||||5,00|",
                                                           "|A100|0|0||01|||||||0,00|9|||||||||"}));
}

TEST_F(BlocoATest, ItemsAndTheirCodes) {
  ba.RegistroA010New();
  Documento("1");
  ba.RegistroA110New()->COD_INF = "INF";
  auto* proc = ba.RegistroA111New();
  proc->NUM_PROC = "P1";
  proc->IND_PROC = TFiscOrigemProcesso::opNenhum;
  auto* imp = ba.RegistroA120New();
  imp->VL_TOT_SERV = 10.0;
  imp->LOC_EXE_SERV = TFiscLocalExecServico::lesExecutExterior;
  auto* item = ba.RegistroA170New();
  item->NUM_ITEM = 1;
  item->VL_ITEM = 100.0;
  // The Vazio values give empty fields, whereas a CST left unset, as in the second item, is
  // written as 01.
  item->NAT_BC_CRED = TFiscNatBcCred::bccVazio;
  item->IND_ORIG_CRED = TFiscIndOrigCred::opcVazio;
  item->CST_PIS = TFiscCstPis::stpisOperCredExcRecTribMercInt;
  item->VL_BC_PIS = 100.0;
  item->ALIQ_PIS = 1.65;
  item->VL_PIS = 1.65;
  item->CST_COFINS = TFiscCstCofins::stcofinsOperCredExcRecTribMercInt;
  auto* second = ba.RegistroA170New();
  second->NUM_ITEM = 2;
  second->NAT_BC_CRED = TFiscNatBcCred::bccAqServUtiComoInsumo;
  second->IND_ORIG_CRED = TFiscIndOrigCred::opcImportacao;
  ba.WriteRegistroA001();
  EXPECT_EQ(LinesOf(ba, "A110"), (std::vector<std::string>{"|A110|INF||"}));
  EXPECT_EQ(LinesOf(ba, "A111"), (std::vector<std::string>{"|A111|P1||"}));
  EXPECT_EQ(LinesOf(ba, "A120"), (std::vector<std::string>{"|A120|10,00|||||||1|"}));
  EXPECT_EQ(LinesOf(ba, "A170"), (std::vector<std::string>{"|A170|1|||100,00||||50|100,00|1,6500|1,65|50||||||",
                                                           "|A170|2|||||03|1|01||||01||||||"}));
  EXPECT_EQ(ba.RegistroA170Count(), 2);
}

}  // namespace
}  // namespace taxfiles::contribuicoes
