// Block C: consolidations, consumer notes, fiscal printers, utility documents
// and SAT coupons.

#include "taxfiles/contribuicoes/Bloco_C.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/FiscTXTClassErro.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"
#include "tests/Money.h"

namespace taxfiles::contribuicoes {
namespace {

using testing_support::Money;

// Starts with a valid establishment already in place, so a test can add C180, C400 or C500 records
// at once; they hang on that C010. The opening record says there is data, otherwise no children
// would be written.
class BlocoCFamiliasTest : public ::testing::Test {
protected:
  BlocoCFamiliasTest() {
    PrepareBlock(bc, errors);
    bc.Bloco_0 = &b0;
    // The C500 writer depends on this layout version. UtilityDocumentsByLayoutVersion changes it
    // between two writes.
    b0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
    bc.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    bc.RegistroC010New()->CNPJ = "11222333000181";
  }
  // Record codes in the order written, for checking sequence without the field contents. Position
  // 0 is the opening bar, so "|C180|55|" gives "C180".
  std::vector<std::string> Regs() const {
    std::vector<std::string> regs;
    for (const auto& l : bc.Conteudo()) regs.push_back(l.substr(1, 4));
    return regs;
  }
  // Must outlive bc, which points to it, and so is declared first.
  TBloco_0 b0;
  TBloco_C bc;
  std::vector<std::string> errors;
};

// Two consolidations with their own children: each detail record follows its parent, so C181, C185
// and C188 come before C190. The field checks then contrast numbers, texts and unset values.
TEST_F(BlocoCFamiliasTest, Consolidations) {
  auto* venda = bc.RegistroC180New();
  venda->COD_MOD = "55";
  venda->DT_DOC_INI = rtl::TDateTime::EncodeDate(2024, 3, 1);
  venda->DT_DOC_FIN = rtl::TDateTime::EncodeDate(2024, 3, 31);
  venda->COD_ITEM = "001";
  venda->VL_TOT_ITEM = Money(1000);
  auto* pis = bc.RegistroC181New();
  pis->CST_PIS = TFiscCstPis::stpisMonofaticaAliquotaZero;
  pis->CFOP = "56560";
  pis->VL_BC_PIS = 1000.0;
  // An empty Variant leaves the rate blank. The C185 below sets 0.0 instead and gets 0,0000, so
  // "no rate" and "zero rate" stay apart in the text.
  pis->ALIQ_PIS = rtl::Variant();
  pis->QUANT_BC_PIS = 181.818;
  auto* cofins = bc.RegistroC185New();
  cofins->CST_COFINS = TFiscCstCofins::stcofinsMonofaticaAliquotaZero;
  cofins->CFOP = "5656";
  cofins->ALIQ_COFINS = 0.0;
  auto* proc = bc.RegistroC188New();
  proc->NUM_PROC = "1";
  proc->IND_PROC = TFiscOrigemProcesso::opNenhum;
  auto* compra = bc.RegistroC190New();
  compra->COD_MOD = "55";
  compra->COD_ITEM = "001";
  auto* c191 = bc.RegistroC191New();
  c191->CNPJ_CPF_PART = "00000000000191";
  // Given as a number here and as text in C181. The number is padded to four digits, so 102
  // becomes 0102.
  c191->CFOP = 102;
  c191->VL_BC_PIS = 1000.0;
  c191->QUANT_BC_PIS = 181.818;
  bc.RegistroC195New()->CFOP = 1652;
  auto* imp = bc.RegistroC199New();
  imp->NUM_DOC__IMP = "DI";
  bc.WriteRegistroC001();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C180", "C181", "C185", "C188", "C190", "C191", "C195",
                                              "C199"}));
  // Dates are written as day, month and year without separators: 1 March 2024 becomes 01032024.
  EXPECT_EQ(LinesOf(bc, "C180").front(), "|C180|55|01032024|31032024|001|||1000,00|");
  EXPECT_EQ(LinesOf(bc, "C181").front(), "|C181|04|56560|0,00||1000,00||181,818||||");  // reported, not cut
  EXPECT_EQ(LinesOf(bc, "C185").front(), "|C185|04|5656|0,00|||0,0000|||||");
  EXPECT_EQ(LinesOf(bc, "C188").front(), "|C188|1||");
  // The same base and quantity read the same in C181 and C191.
  EXPECT_EQ(LinesOf(bc, "C191").front(), "|C191|00000000000191|01|0102|0,00||1000,00||181,818||||");
  EXPECT_EQ(LinesOf(bc, "C195").front(), "|C195||01|1652|0,00||||||0,00||");
  EXPECT_EQ(LinesOf(bc, "C199").front(), "|C199|0|DI|0,00|0,00||");
  // Writing takes the records out of the tree but leaves the establishment, and the counters below
  // still know what was written.
  EXPECT_TRUE(bc.RegistroC001->RegistroC010.Last()->RegistroC180.Empty());
  EXPECT_EQ(bc.RegistroC181Count(), 1);
  EXPECT_EQ(bc.RegistroC199Count(), 1);
}

TEST_F(BlocoCFamiliasTest, ConsumerNotesAndAcquisitions) {
  auto* notas = bc.RegistroC380New();
  notas->COD_MOD = "02";
  // Padded to six digits as 000027; the field after it is unset and stays blank instead of turning
  // into zeros.
  notas->NUM_DOC_INI = 27;
  notas->VL_DOC = Money(50);
  auto* pis = bc.RegistroC381New();
  pis->COD_ITEM = "001";
  pis->QUANT_BC_PIS = 2.5;
  bc.RegistroC385New()->VL_COFINS = 1.0;
  auto* doc = bc.RegistroC395New();
  doc->COD_MOD = "02";
  doc->NUM_DOC = "10";
  auto* i1 = bc.RegistroC396New();
  i1->NAT_BC_CRED = TFiscNatBcCred::bccAqBensRevenda;
  // Rates carry four decimals, so 1.65 becomes 1,6500. An unset rate in C396 is written as 0,0000,
  // while the unset rate of the C381 above stays blank.
  i1->ALIQ_PIS = Money(1.65);
  bc.RegistroC396New()->NAT_BC_CRED = TFiscNatBcCred::bccVazio;
  bc.WriteRegistroC001();
  EXPECT_EQ(LinesOf(bc, "C380").front(), "|C380|02|||000027||50,00|0,00|");
  EXPECT_EQ(LinesOf(bc, "C381").front(), "|C381|01|001|0,00|||2,500||||");
  EXPECT_EQ(LinesOf(bc, "C385").front(), "|C385|01||0,00|||||1,00||");
  EXPECT_EQ(LinesOf(bc, "C396"), (std::vector<std::string>{"|C396||0,00|0,00|01|01|0,00|1,6500|0,00|01|0,00|0,0000|0,00||",
                                                           "|C396||0,00|0,00||01|0,00|0,0000|0,00|01|0,00|0,0000|0,00||"}));
}

// The text follows the tree depth first: each C405 is followed at once by its own C481 and C485,
// not by all C405 lines together. A writer that grouped by record type would attach the details to
// the wrong reduction.
TEST_F(BlocoCFamiliasTest, FiscalPrintersInFileOrder) {
  auto* ecf = bc.RegistroC400New();
  ecf->COD_MOD = "2D";
  ecf->ECF_CX = 1;
  // The C481 and C485 go to the C405 created just before them, so the three calls must stay
  // together in the loop body.
  for (int crz : {7, 8}) {
    auto* z = bc.RegistroC405New();
    z->CRZ = crz;
    z->CRO = 1;
    bc.RegistroC481New()->COD_ITEM = "001";
    bc.RegistroC485New()->COD_ITEM = "001";
  }
  bc.RegistroC489New()->NUM_PROC = "P";
  auto* resumo = bc.RegistroC490New();
  resumo->COD_MOD = "2D";
  bc.RegistroC491New()->CFOP = 5102;
  bc.RegistroC495New();
  bc.RegistroC499New();
  bc.WriteRegistroC001();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C400", "C405", "C481", "C485", "C405", "C481", "C485",
                                              "C489", "C490", "C491", "C495", "C499"}));
  // Each number has its own width: ECF_CX 1 becomes 001 here, and CRZ 7 becomes 000007 in the C405
  // line.
  EXPECT_EQ(LinesOf(bc, "C400").front(), "|C400|2D|||001|");
  EXPECT_EQ(LinesOf(bc, "C405").front(), "|C405||001|000007|000000|0,00|0,00|");
  EXPECT_EQ(LinesOf(bc, "C481").front(), "|C481|01|0,00||||||001||");
  EXPECT_EQ(LinesOf(bc, "C491").front(), "|C491||01|5102|0,00|||||||");
  EXPECT_EQ(bc.RegistroC405Count(), 2);
  EXPECT_EQ(bc.RegistroC485Count(), 2);
}

// The flags tell the writer to leave a zero blank, and they start as false again for each record.
// The first and third records hold the same zeros, yet the first shows blanks for base and value
// and the third shows 0,00.
TEST_F(BlocoCFamiliasTest, CallbacksChooseEmptyZerosRecordByRecord) {
  bc.RegistroC400New();
  bc.RegistroC405New();
  for (double base : {0.0, 10.0, 0.0}) {
    auto* r = bc.RegistroC481New();
    r->VL_BC_PIS = base;
    r->ALIQ_PIS = 0.0;
    r->VL_PIS = 0.0;
  }
  int calls = 0;
  // Runs before the line is built and gets the record itself, so the COD_CTA set here appears in
  // all three lines.
  bc.OnBeforeWriteRegistroC481 = [&](TRegistroC481& r, bool& nullBase, bool&, bool&, bool&, bool& nullValor) {
    // Only the first record asks; the later ones keep the default.
    if (calls++ == 0) {
      nullBase = true;
      nullValor = true;
    }
    r.COD_CTA = "CTA";
  };
  bc.WriteRegistroC001();
  EXPECT_EQ(LinesOf(bc, "C481"), (std::vector<std::string>{"|C481|01|0,00||0,0000|||||CTA|",
                                                           "|C481|01|0,00|10,00|0,0000|||0,00||CTA|",
                                                           "|C481|01|0,00|0,00|0,0000|||0,00||CTA|"}));

  // Every callback serves its own record.
  bc.Conteudo().clear();
  bc.RegistroC490New();
  auto* r491 = bc.RegistroC491New();
  r491->VL_PIS = 0.0;
  auto* r495 = bc.RegistroC495New();
  r495->VL_COFINS = 0.0;
  bc.OnBeforeWriteRegistroC491 = [](TRegistroC491&, bool&, bool&, bool&, bool&, bool& nullValor) { nullValor = true; };
  // The exception leaves the writer unchanged and reaches the caller. C491 precedes C495, so its
  // line is already in the text, while the record whose callback threw adds none.
  bc.OnBeforeWriteRegistroC495 = [](TRegistroC495&, bool&, bool&, bool&, bool&, bool&) {
    throw std::runtime_error("stop");
  };
  EXPECT_THROW(bc.WriteRegistroC001(), std::runtime_error);
  EXPECT_EQ(LinesOf(bc, "C491").front(), "|C491||01|0000|0,00|||||||");
  EXPECT_TRUE(LinesOf(bc, "C495").empty());
}

// The same records are written under two layouts: C500 has 14 fields under vlVersao310 and 15
// under vlVersao320, counting the record code.
TEST_F(BlocoCFamiliasTest, UtilityDocumentsByLayoutVersion) {
  for (const auto& [versao, fields] : {std::pair{TFiscCodVer::vlVersao310, 14u}, std::pair{TFiscCodVer::vlVersao320, 15u}}) {
    // Changed after the block was set up, which works because the version is looked up when
    // writing.
    b0.Registro0000->COD_VER = versao;
    auto* conta = bc.RegistroC500New();
    conta->COD_MOD = "6";
    conta->SUB = 0;
    conta->NUM_DOC = 98765;
    conta->CHV_DOCe = "";
    auto* pis = bc.RegistroC501New();
    pis->NAT_BC_CRED = TFiscNatBcCred::bccEnergiaEletricaTermica;
    bc.RegistroC501New()->NAT_BC_CRED = TFiscNatBcCred::bccVazio;
    bc.RegistroC505New()->ALIQ_COFINS = Money(7.6);
    // Needed on the second pass: front() would otherwise return the C500 line of the first layout.
    bc.Conteudo().clear();
    bc.WriteRegistroC001();
    const auto line = LinesOf(bc, "C500").front();
    // REG and the fields.
    EXPECT_EQ(std::count(line.begin(), line.end(), '|') - 1, static_cast<long>(fields)) << line;
    // The document number is padded to nine digits, 000098765; the 26 characters compared end one
    // digit before its end.
    EXPECT_EQ(line.substr(0, 26), "|C500||06|00||000|00009876");
    EXPECT_EQ(LinesOf(bc, "C501"), (std::vector<std::string>{"|C501|01|0,00|04|0,00|0,0000|0,00||",
                                                             "|C501|01|0,00||0,00|0,0000|0,00||"}));
    EXPECT_EQ(LinesOf(bc, "C505").front(), "|C505|01|0,00||0,00|7,6000|0,00||");
  }
  auto* venda = bc.RegistroC600New();
  venda->COD_MOD = "06";
  // Six digits given, seven written: 0355030.
  venda->COD_MUN = 355030;
  venda->COD_CONS = 1;
  venda->QTD_CONS = 3;
  venda->CONS = 1500;
  bc.RegistroC601New()->ALIQ_PIS = Money(0.65);
  bc.RegistroC609New();
  bc.Conteudo().clear();
  bc.WriteRegistroC001();
  // Quantities of documents and the consumption are whole numbers.
  EXPECT_EQ(LinesOf(bc, "C600").front(),
            "|C600|06|0355030|0000|000|01|3|0||0,00|0,00|1500|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|");
  EXPECT_EQ(LinesOf(bc, "C601").front(), "|C601|01|0,00|0,00|0,6500|0,00||");
  // An unset IND_PROC is written as 1. Only an explicit opNenhum leaves the field blank, as in the
  // C188 of the first test.
  EXPECT_EQ(LinesOf(bc, "C609").front(), "|C609||1|");
}

// The pointer to block 0 is needed when C500 is written, not when the record is added, so the
// error comes from the writer.
TEST_F(BlocoCFamiliasTest, UtilityDocumentsNeedTheFilesBlock0) {
  bc.Bloco_0 = nullptr;
  bc.RegistroC500New();
  try {
    bc.WriteRegistroC001();
    // Reached only if nothing was thrown. An exception of another type is not caught here and
    // fails the test as well.
    FAIL();
  } catch (const EFiscSPEDPisCofinsException& e) {
    EXPECT_STREQ(e.what(), "O bloco C não tem o bloco 0 do arquivo");
  }
}

TEST_F(BlocoCFamiliasTest, SatCoupons) {
  auto* cfe = bc.RegistroC800New();
  cfe->COD_MOD = "59";
  cfe->NUM_CFE = 123;
  cfe->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 10);
  cfe->VL_CFE = 30.0;
  cfe->NR_SAT = "900001234";
  cfe->CHV_CFE = "CFE35";
  auto* item = bc.RegistroC810New();
  item->CFOP = "5405";
  item->VL_ITEM = Money(30);
  item->CST_PIS = TFiscCstPis::stpisMonofaticaAliquotaZero;
  // A zero that was set is written as 0,0000, while the quantity fields beside it, never set, stay
  // blank.
  item->ALIQ_PIS = 0.0;
  auto* quant = bc.RegistroC820New();
  quant->CFOP = "5656";
  quant->QUANT_BC_PIS = 5.0;
  // In C820 the quantity has three decimals and its rate four: 5,000 and 0,1382.
  quant->ALIQ_PIS_QUANT = 0.1382;
  bc.RegistroC830New()->IND_PROC = TFiscOrigemProcesso::opSecexRFB;
  bc.WriteRegistroC001();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C800", "C810", "C820", "C830"}));
  EXPECT_EQ(LinesOf(bc, "C800").front(), "|C800|59|00|000123|10032024|30,00||||900001234|CFE35|||||||");
  EXPECT_EQ(LinesOf(bc, "C810").front(), "|C810|5405|30,00||04||0,0000||01|||||");
  EXPECT_EQ(LinesOf(bc, "C820").front(), "|C820|5656|0,00||01|5,000|0,1382||01|||||");
  EXPECT_EQ(LinesOf(bc, "C830").front(), "|C830||3|");
  EXPECT_EQ(bc.RegistroC800Count(), 1);
  EXPECT_EQ(bc.RegistroC830Count(), 1);
  EXPECT_TRUE(bc.RegistroC001->RegistroC010.Last()->RegistroC800.Empty());
}

// DT_INI decides whether C860 and its children are written at all: not for a period starting 1
// April 2015, but for one starting 1 May 2015.
TEST_F(BlocoCFamiliasTest, SatDaysFromMay2015) {
  for (const auto& [day, written] : {std::pair{rtl::TDateTime::EncodeDate(2015, 4, 1), false},
                                     std::pair{rtl::TDateTime::EncodeDate(2015, 5, 1), true}}) {
    // Clears the establishments, counters and text of the previous pass. The opening record still
    // says there is data, so a new C010 is enough to go on.
    bc.LimpaRegistros();
    bc.DT_INI = day;
    bc.RegistroC010New();
    auto* dia = bc.RegistroC860New();
    dia->COD_MOD = "59";
    dia->NR_SAT = 1234;
    dia->DOC_INI = 1;
    dia->DOC_FIM = 50;
    auto* st = bc.RegistroC870New();
    // The situation code of each tax decides about its own zero rate. PIS has code 05 here and its
    // rate is blank; COFINS is left at 01 and its zero appears as 0,0000.
    st->CST_PIS = TFiscCstPis::stpisValorAliquotaPorST;
    st->ALIQ_PIS = 0.0;
    st->ALIQ_COFINS = 0.0;
    st->VL_ITEM = 10.0;
    auto* q = bc.RegistroC880New();
    q->QUANT_BC_PIS = 1.5;
    q->ALIQ_PIS_QUANT = 0.1382;
    bc.RegistroC890New();
    bc.WriteRegistroC001();
    bc.WriteRegistroC001();  // a later portion does not repeat the establishment
    EXPECT_EQ(bc.RegistroC860Count(), written ? 1 : 0);
    // Records are removed only when they have been written, so the April ones are still in the
    // list.
    EXPECT_EQ(bc.RegistroC001->RegistroC010.Last()->RegistroC860.Empty(), written);
    if (!written) {
      EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010"}));
      continue;
    }
    EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C860", "C870", "C880", "C890"}));
    EXPECT_EQ(LinesOf(bc, "C860").front(), "|C860|59|000001234||000001|000050|");
    // Under substitution a zero rate is empty; for any other situation it is written.
    EXPECT_EQ(LinesOf(bc, "C870").front(), "|C870||0000|10,00||05||||01||0,0000|||");
    EXPECT_EQ(LinesOf(bc, "C880").front(), "|C880||0000|||01|1,500|0,1382||01|||||");
  }
}

}  // namespace
}  // namespace taxfiles::contribuicoes
