// Block C: the frame written in portions and the goods documents (C100 family).

#include "taxfiles/contribuicoes/Bloco_C.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/FiscTXTClassErro.h"
#include "taxfiles/common/ObjectList.h"
#include "taxfiles/contribuicoes/tests/BlocoTestSupport.h"

namespace taxfiles::contribuicoes {
namespace {

// Gives the block an opening record with data but no establishment, because the tests below need
// none, one or several. Those that add documents must call RegistroC010New first.
class BlocoCTest : public ::testing::Test {
protected:
  BlocoCTest() {
    PrepareBlock(bc, errors);
    bc.Bloco_0 = &b0;
    b0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
    bc.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  }
  // Reduces each line to its record code, so a test can compare the sequence alone.
  std::vector<std::string> Regs() const {
    std::vector<std::string> regs;
    for (const auto& l : bc.Conteudo()) regs.push_back(l.substr(1, 4));
    return regs;
  }
  // Comes before bc so that the pointer held there stays valid while bc is destroyed.
  TBloco_0 b0;
  TBloco_C bc;
  std::vector<std::string> errors;
};

// Both ways of having nothing to report end in the same two lines, C001 with 1 and C990 with a
// total of 2. In the first case the records exist but IND_MOV keeps them out.
TEST_F(BlocoCTest, WithoutDataOrWithoutEstablishment) {
  bc.RegistroC001->IND_MOV = TFiscIndMov::imSemDados;
  bc.RegistroC010New();
  bc.RegistroC100New();
  bc.WriteRegistroC001();
  bc.WriteRegistroC990();
  EXPECT_EQ(bc.Conteudo(), (std::vector<std::string>{"|C001|1|", "|C990|2|"}));
  // With data but no establishment there is nothing to write: the block says so.
  bc.LimpaRegistros();
  bc.WriteRegistroC001();
  bc.WriteRegistroC990();
  EXPECT_EQ(bc.Conteudo(), (std::vector<std::string>{"|C001|1|", "|C990|2|"}));
  // A document needs an establishment as parent; the New method throws when there is none and does
  // not create one.
  EXPECT_THROW(bc.RegistroC100New(), taxfiles::EListError);
}

// Each write adds only what is new. The second document follows without a repeated C010, because
// its establishment is still the current one; the third needs a new C010, because its
// establishment is new.
TEST_F(BlocoCTest, PortionsContinueWhereTheyStopped) {
  bc.RegistroC010New()->CNPJ = "11222333000181";
  bc.RegistroC100New()->NUM_DOC = "1";
  bc.RegistroC170New()->NUM_ITEM = "1";
  bc.WriteRegistroC001();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C100", "C170"}));
  bc.RegistroC100New()->NUM_DOC = "2";
  bc.WriteRegistroC001();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C100", "C170", "C100"}));
  EXPECT_EQ(bc.RegistroC100Count(), 2);
  EXPECT_EQ(bc.RegistroC010Count(), 1);
  bc.RegistroC010New()->CNPJ = "11222333000262";
  bc.RegistroC100New()->NUM_DOC = "3";
  bc.WriteRegistroC001();
  bc.WriteRegistroC990();
  EXPECT_EQ(Regs(), (std::vector<std::string>{"C001", "C010", "C100", "C170", "C100", "C010", "C100", "C990"}));
  EXPECT_EQ(bc.RegistroC010Count(), 2);
  // The total covers all three portions: seven lines before it and the C990 line itself.
  EXPECT_EQ(bc.Conteudo().back(), "|C990|8|");
  EXPECT_TRUE(bc.RegistroC001->RegistroC010.Last()->RegistroC100.Empty());
}

TEST_F(BlocoCTest, EstablishmentCheck) {
  auto* est = bc.RegistroC010New();
  // Differs from the valid number used above only in the last check digit, 0 for 1. The check
  // reports it and the line is written all the same.
  est->CNPJ = "11222333000180";
  est->IND_ESCRI = TFiscIndEscrituracao::IndEscriConsolidado;
  bc.WriteRegistroC001();
  EXPECT_EQ(errors, (std::vector<std::string>{"(C-010) ESTABELECIMENTO: O CNPJ \"11222333000180\" digitado é inválido!"}));
  EXPECT_EQ(LinesOf(bc, "C010"), (std::vector<std::string>{"|C010|11222333000180|1|"}));
}

// The situation decides how much of a fully filled document survives. Cancelled and denied ones
// keep model, series, number and key but lose participant, dates and amounts; sdfInutilizado loses
// the key too.
TEST_F(BlocoCTest, DocumentSituations) {
  struct Case {
    TFiscCodSit sit;
    const char* line;
  };
  for (const Case c : {
           Case{TFiscCodSit::sdfRegular,
                "|C100|1|0|C1|55|00|1|5|KEY|01032024|01032024|0,00|9|0,00|0,00|0,00|2|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
                "0,00|0,00|0,00|0,00|0,00|"},
           Case{TFiscCodSit::sdfCancelado, "|C100|1|0||55|02|1|5|KEY|||||||||||||||||||||"},
           Case{TFiscCodSit::sdfDenegado, "|C100|1|0||55|04|1|5|KEY|||||||||||||||||||||"},
           Case{TFiscCodSit::sdfInutilizado, "|C100|1|0||55|05|1|5||||||||||||||||||||||"},
       }) {
    // Clears the text as well, so the lookup finds just the one C100 line of this case.
    bc.LimpaRegistros();
    bc.DT_INI = rtl::TDateTime::EncodeDate(2012, 6, 30);  // "no payment" still 9
    bc.RegistroC010New();
    auto* r = bc.RegistroC100New();
    r->IND_OPER = TFiscIndTipoOper::tpSaidaPrestacao;
    r->COD_PART = "C1";
    r->COD_MOD = "55";
    r->COD_SIT = c.sit;
    r->SER = "1";
    r->NUM_DOC = "5";
    r->CHV_NFE = "KEY";
    r->DT_DOC = r->DT_E_S = rtl::TDateTime::EncodeDate(2024, 3, 1);
    r->IND_PGTO = TFiscIndPgto::tpSemPagamento;
    // Written as 2 here even with DT_INI before July 2012, whereas block D writes 0 for the same
    // value and day.
    r->IND_FRT = TFiscIndFrt::tfPorContaTerceiros;
    bc.WriteRegistroC001();
    EXPECT_EQ(LinesOf(bc, "C100"), (std::vector<std::string>{c.line}));
  }
}

// DT_INI, the start of the period, selects the code for "no payment": 9 up to 30 June 2012 and 2
// from 1 July. The second document has tpNenhum, which is blank on both sides of the change.
TEST_F(BlocoCTest, PaymentCodeChangedInJuly2012) {
  for (const auto& [day, code] : {std::pair{rtl::TDateTime::EncodeDate(2012, 6, 30), "9"},
                                  std::pair{rtl::TDateTime::EncodeDate(2012, 7, 1), "2"}}) {
    bc.LimpaRegistros();
    bc.DT_INI = day;
    bc.RegistroC010New();
    bc.RegistroC100New()->IND_PGTO = TFiscIndPgto::tpSemPagamento;
    bc.RegistroC100New()->IND_PGTO = TFiscIndPgto::tpNenhum;
    bc.WriteRegistroC001();
    const auto lines = LinesOf(bc, "C100");
    // Stops the test here if a line is missing, since the indexing below would otherwise read past
    // the end.
    ASSERT_EQ(lines.size(), 2u);
    // The first 25 characters run through the document value. The next is the payment code or,
    // when there is none, the bar that closes the empty field.
    EXPECT_EQ(lines[0].substr(0, 30), std::string("|C100|0|0|||00||||||0,00|") + code + "|0,0");
    EXPECT_EQ(lines[1].substr(0, 26), "|C100|0|0|||00||||||0,00||");
  }
}

// One document with every kind of child used here, set beside nearly empty siblings, so that the
// lines show which unset fields become zeros and which stay blank.
TEST_F(BlocoCTest, DocumentChildren) {
  bc.RegistroC010New();
  bc.RegistroC100New();
  auto* inf = bc.RegistroC110New();
  inf->COD_INF = "01";
  inf->TXT_COMPL = "TEXTO";
  auto* proc = bc.RegistroC111New();
  proc->NUM_PROC = "123";
  proc->IND_PROC = TFiscOrigemProcesso::opJusticaFederal;
  auto* imp = bc.RegistroC120New();
  imp->COD_DOC_IMP = TFiscDoctoImporta::diSimplificadaImport;
  imp->NUM_DOC__IMP = "DI1";
  imp->PIS_IMP = rtl::Currency::FromDouble(1.5);
  auto* drawback = bc.RegistroC120New();
  drawback->NUM_ACDRAW = "123";
  auto* item = bc.RegistroC170New();
  item->NUM_ITEM = "1";
  // Item quantities keep five decimals, against three for the tax base quantity further down:
  // 1,23456 and 3,500.
  item->QTD = 1.23456;
  item->CFOP = "51020";
  // Left unset, as in the second item, the three IPI amounts are blank, while the amounts before
  // them become 0,00.
  item->VL_BC_IPI = rtl::Currency::FromDouble(10);
  item->ALIQ_IPI = rtl::Currency::FromDouble(5);
  item->VL_IPI = rtl::Currency::FromDouble(0.5);
  item->CST_IPI = TFiscCstIpi::stipiSaidaTributada;
  item->QUANT_BC_PIS = 3.5;
  item->ALIQ_PIS_R = 0.1234;
  item->VL_PIS = 0.35;
  auto* vazio = bc.RegistroC170New();  // unset amounts: zeros, variants empty
  vazio->NUM_ITEM = "2";
  auto* total = bc.RegistroC175New();
  total->CFOP = "5102";
  total->VL_OPR = 100.0;
  total->ALIQ_PIS = 1.65;
  total->QUANT_BC_PIS = 2.0;
  total->ALIQ_PIS_QUANT = 0.8;
  bc.WriteRegistroC001();
  EXPECT_EQ(LinesOf(bc, "C110"), (std::vector<std::string>{"|C110|01|TEXTO|"}));
  EXPECT_EQ(LinesOf(bc, "C111"), (std::vector<std::string>{"|C111|123|1|"}));
  // An absent drawback act is an empty field, not twenty zeros.
  EXPECT_EQ(LinesOf(bc, "C120"),
            (std::vector<std::string>{"|C120|1|DI1|1,50|0,00||", "|C120|0||0,00|0,00|00000000000000000123|"}));
  EXPECT_EQ(LinesOf(bc, "C170"),
            (std::vector<std::string>{
                // A CFOP too long for its field is written whole (and reported), never cut into another.
                "|C170|1|||1,23456||0,00|0,00|0||51020||0,00|0,00|0,00|0,00|0,00|0,00|0|50||10,00|5,00|0,50|01|||"
                "3,500|0,1234|0,35|01|||||||",
                "|C170|2|||||0,00|0,00|0||0000||0,00|0,00|0,00|0,00|0,00|0,00|0|00|||||01||||||01|||||||"}));
  EXPECT_EQ(LinesOf(bc, "C175"),
            (std::vector<std::string>{"|C175|5102|100,00||01||1,6500|2,000|0,8000||01||||||||"}));
  EXPECT_EQ(bc.RegistroC120Count(), 2);
  EXPECT_EQ(bc.RegistroC170Count(), 2);

  // A text where a number belongs stops the writing with the writer's error.
  bc.RegistroC100New();
  bc.RegistroC175New()->VL_OPR = "abc";
  EXPECT_THROW(bc.WriteRegistroC001(), taxfiles::EFiscTXTClassErro);
}

TEST_F(BlocoCTest, CountsAndLinesOfOneDocument) {
  bc.RegistroC010New();
  bc.RegistroC100New();
  bc.RegistroC170New();
  bc.WriteRegistroC001();
  bc.WriteRegistroC990();
  // Five lines: C001, C010, C100, C170 and C990 itself.
  EXPECT_EQ(bc.Conteudo().back(), "|C990|5|");
  EXPECT_EQ(bc.RegistroC010Count(), 1);
  EXPECT_EQ(bc.RegistroC100Count(), 1);
  EXPECT_EQ(bc.RegistroC170Count(), 1);
  // Resets counters and line total together with the records, but leaves an opening record that
  // can be used at once.
  bc.LimpaRegistros();
  EXPECT_EQ(bc.RegistroC100Count(), 0);
  EXPECT_EQ(bc.LinesWritten(), 0);
  EXPECT_EQ(bc.RegistroC001->IND_MOV, TFiscIndMov::imComDados);
}

}  // namespace
}  // namespace taxfiles::contribuicoes
