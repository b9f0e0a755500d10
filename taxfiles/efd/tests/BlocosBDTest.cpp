/*
 * Writes blocks B and D from records built in memory and checks the text, the messages sent to
 * OnError and what remains in the lists afterwards. Each block has a fixture that marks its
 * opening record as holding data, a map of expected field counts and a function that creates every
 * record type. Some tests then vary the state, the profile, the period or the layout version in
 * block 0, because these decide which records are written and how.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/efd/Bloco_B.h"
#include "taxfiles/efd/Bloco_D.h"
#include "taxfiles/efd/tests/BlocoTestSupport.h"

namespace taxfiles::efd {
namespace {

using V = TFiscVersaoLeiauteSPEDFiscal;
using rtl::Currency;
using rtl::TDateTime;

// ------------------------------------------------------------------ block B

class BlocoBTest : public BlocoTest<TBloco_B> {
protected:
  BlocoBTest() { b.RegistroB001New()->IND_MOV = TFiscIndMov::imComDados; }
  std::vector<std::string> Write() {
    b.WriteRegistroB001();
    b.WriteRegistroB990();
    return b.Conteudo();
  }
};

const std::map<std::string, int> kFieldsB = {{"B001", 1}, {"B020", 20}, {"B025", 6}, {"B030", 11}, {"B035", 6},
                                             {"B350", 10}, {"B420", 6}, {"B440", 5},  {"B460", 7},  {"B470", 14},
                                             {"B500", 3}, {"B510", 5}, {"B990", 1}};

// Two B035 go under one B030 so that the counter can be told from a count of record types. The
// other values set here have a written form checked later, such as 12345 filled up to 00012345.
void FillEveryRecord(TBloco_B& b) {
  b.RegistroB020New();
  b.RegistroB025New();
  b.RegistroB030New();
  b.RegistroB035New();
  b.RegistroB035New();
  b.RegistroB350New()->CTA_COSIF = "12345";
  b.RegistroB420New();
  b.RegistroB440New();
  auto* deducao = b.RegistroB460New();
  deducao->IND_DED = TFiscIndicadorDeducao::tidOutros;
  deducao->IND_PROC = TFiscIndicadorProcesso::tipOutros;
  b.RegistroB470New();
  b.RegistroB500New();
  b.RegistroB510New();
}

// Block B holds data just for a declarant of the DF. For SP the records are skipped and the writer
// itself turns IND_MOV to imSemDados, so the same FillEveryRecord gives two lines in the first
// round and the full block in the third.
TEST_F(BlocoBTest, OnlyTheFederalDistrictHasData) {
  FillEveryRecord(b);
  Write();  // a declarant of "SP"
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|B001|1|", "|B990|2|"}));
  EXPECT_EQ(b.RegistroB001->IND_MOV, TFiscIndMov::imSemDados);
  EXPECT_EQ(b.RegistroB020Count(), 0);

  b.LimpaRegistros();
  b.RegistroB001New()->IND_MOV = TFiscIndMov::imComDados;
  Write();  // with data but no record
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|B001|1|", "|B990|2|"}));

  b.LimpaRegistros();
  b0.Registro0000->UF = "DF";
  b.RegistroB001New()->IND_MOV = TFiscIndMov::imComDados;
  FillEveryRecord(b);
  const auto lines = Write();
  EXPECT_EQ(CheckFieldCounts(lines, kFieldsB), kFieldsB.size());
  EXPECT_EQ(lines.back(), "|B990|" + std::to_string(lines.size()) + "|");
  // The counters tell how many records were written, not how many are held, so they keep their
  // values after the lists have been emptied.
  EXPECT_EQ(b.RegistroB035Count(), 2);
  EXPECT_EQ(b.RegistroB025Count(), 1);
  EXPECT_TRUE(b.RegistroB001->RegistroB020.Empty());  // emptied once written
  EXPECT_EQ(FieldsOf(LineOf("B350")).at(3), "00012345");
  EXPECT_EQ(FieldsOf(LineOf("B460")).at(1), "9");
  EXPECT_EQ(FieldsOf(LineOf("B460")).at(4), "9");
  EXPECT_EQ(FieldsOf(LineOf("B030")).at(6), "0");   // a number of documents
  EXPECT_EQ(FieldsOf(LineOf("B030")).at(7), "");    // a zero value of a range is empty
}

// ------------------------------------------------------------------ block D

class BlocoDTest : public BlocoTest<TBloco_D> {
protected:
  BlocoDTest() { b.RegistroD001New()->IND_MOV = TFiscIndMov::imComDados; }
  std::vector<std::string> Write() {
    b.WriteRegistroD001();
    b.WriteRegistroD990();
    return b.Conteudo();
  }
};

const std::map<std::string, int> kFieldsD = {
    {"D001", 1},  {"D100", 24}, {"D101", 3},  {"D110", 4},  {"D120", 4},  {"D130", 13}, {"D140", 13},
    {"D150", 10}, {"D160", 7},  {"D161", 7},  {"D162", 9},  {"D170", 13}, {"D180", 16}, {"D190", 8},
    {"D195", 2},  {"D197", 7},  {"D300", 19}, {"D301", 1},  {"D310", 4},  {"D350", 4},  {"D355", 6},
    {"D360", 2},  {"D365", 4},  {"D370", 5},  {"D390", 10}, {"D400", 15}, {"D410", 14}, {"D411", 1},
    {"D420", 4},  {"D500", 23}, {"D510", 19}, {"D530", 6},  {"D590", 10}, {"D600", 17}, {"D610", 17},
    {"D690", 10}, {"D695", 8},  {"D696", 10}, {"D697", 3},  {"D700", 30}, {"D730", 8},  {"D731", 1},
    {"D735", 2},  {"D737", 7},  {"D750", 15}, {"D760", 8},  {"D761", 1},  {"D990", 1}};

// Creation follows the hierarchy, parent before child, or the calls would throw. The values set
// are short or punctuated on purpose of the format checks: CFOP 5.357 has to lose its dot, and
// item 7 has to become 007.
void FillEveryRecord(TBloco_D& b) {
  b.RegistroD100New();
  b.RegistroD101New();
  b.RegistroD110New()->NUM_ITEM = 7;
  b.RegistroD120New();
  b.RegistroD130New();
  b.RegistroD140New();
  b.RegistroD150New();
  b.RegistroD160New();
  b.RegistroD161New();
  b.RegistroD162New();
  b.RegistroD170New();
  b.RegistroD180New();
  b.RegistroD190New()->CFOP = "5.357";
  b.RegistroD195New();
  b.RegistroD197New();
  b.RegistroD300New();
  b.RegistroD301New();
  b.RegistroD310New();
  b.RegistroD350New();
  auto* z = b.RegistroD355New();
  z->CRO = 5;
  z->CRZ = 34;
  z->NUM_COO_FIN = 7;
  b.RegistroD360New();
  b.RegistroD365New();
  b.RegistroD370New();
  b.RegistroD390New();
  b.RegistroD400New();
  b.RegistroD410New();
  b.RegistroD411New();
  b.RegistroD420New();
  b.RegistroD500New();
  b.RegistroD510New()->IND_REC = TFiscIndReceita::recTerceiroOutras;
  b.RegistroD530New()->IND_SERV = TFiscServicoPrestado::spOutros;
  b.RegistroD590New();
  b.RegistroD600New();
  b.RegistroD610New();
  b.RegistroD690New();
  b.RegistroD695New()->NRO_ORD_INI = 25;
  b.RegistroD696New();
  b.RegistroD697New();
  auto* fatura = b.RegistroD700New();
  fatura->COD_MOD = "62";
  fatura->NUM_DOC = "456";
  b.RegistroD730New();
  b.RegistroD731New();
  b.RegistroD735New();
  b.RegistroD737New();
  b.RegistroD750New();
  b.RegistroD760New();
  b.RegistroD761New();
}

TEST_F(BlocoDTest, EveryRecordHasTheFieldsOfTheLayout) {
  // Profile B, since a D600 under profile A is reported as an error.
  b0.Registro0000->IND_PERFIL = TFiscIndPerfil::pfPerfilB;
  FillEveryRecord(b);
  const auto lines = Write();
  EXPECT_EQ(CheckFieldCounts(lines, kFieldsD), kFieldsD.size());
  EXPECT_EQ(lines.back(), "|D990|" + std::to_string(lines.size()) + "|");
  EXPECT_EQ(FieldsOf(LineOf("D110")).at(1), "007");
  EXPECT_EQ(FieldsOf(LineOf("D190")).at(2), "5357");
  // The first 22 characters cover the empty date, CRO 5 in three digits, CRZ 34 in six and the
  // leading zeros of the next number.
  EXPECT_EQ(LineOf("D355").substr(0, 22), "|D355||005|000034|0000");
  EXPECT_EQ(FieldsOf(LineOf("D510")).at(15), "9");
  EXPECT_EQ(FieldsOf(LineOf("D530")).at(1), "9");
  EXPECT_EQ(FieldsOf(LineOf("D695")).at(3), "000000025");
  EXPECT_EQ(FieldsOf(LineOf("D700")).at(7), "000000456");
  EXPECT_TRUE(b.RegistroD001->RegistroD700.Empty());  // emptied once written
  EXPECT_EQ(b.RegistroD700Count(), 1);
}

// Compares the whole line, so the place of each value counts. Unset codes stay empty and unset
// amounts become 0,00; the quantity 3 is written without decimals, while the amount 100 becomes
// 100,00.
TEST_F(BlocoDTest, D600ConsolidatesOneDay) {
  b0.Registro0000->IND_PERFIL = TFiscIndPerfil::pfPerfilB;
  auto* d = b.RegistroD600New();
  d->COD_MOD = "21";
  d->COD_MUN = "3550308";
  d->COD_CONS = "01";
  d->QTD_CONS = rtl::Currency::FromInt(3);
  d->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 9);
  d->VL_DOC = rtl::Currency::FromInt(100);
  d->VL_COFINS = rtl::Currency::FromInt(3);
  Write();
  EXPECT_EQ(LineOf("D600"), Line("D600", {"21", "3550308", "", "", "01", "3", "09032024", "100,00", "0,00", "0,00",
                                          "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "3,00"}));
}

// The layout version stays the same in all cases, so the differences come from period and
// situation. The freight code for the same enum value goes from 1 to 0 in July 2012, and D100
// grows from 22 to 24 fields in 2018. A cancelled document keeps its key but loses its zero
// amounts; an sdDoctoNumInutilizada one loses both.
TEST_F(BlocoDTest, TransportDocumentsByPeriodAndSituation) {
  struct Case {
    int year, month;
    TFiscCodSit situacao;
    int fields;
    std::string frete, chave, valor;
  };
  const std::vector<Case> cases = {
      {2012, 6, TFiscCodSit::sdRegular, 22, "1", "K", "0,00"},
      {2012, 7, TFiscCodSit::sdRegular, 22, "0", "K", "0,00"},
      {2017, 12, TFiscCodSit::sdCancelado, 22, "0", "K", ""},
      {2018, 1, TFiscCodSit::sdDoctoNumInutilizada, 24, "0", "", ""},
  };
  for (const auto& k : cases) {
    b.LimpaRegistros();
    b.RegistroD001New()->IND_MOV = TFiscIndMov::imComDados;
    SetPeriod(k.year, k.month);
    auto* d = b.RegistroD100New();
    d->COD_SIT = k.situacao;
    d->CHV_CTE = "K";
    d->IND_FRT = TFiscIndFrt::tfPorContaEmitente;
    Write();
    // If D100 were missing, f would be empty and at() would throw, which fails the test instead of
    // reading past the end.
    const auto f = FieldsOf(LineOf("D100"));
    EXPECT_EQ(static_cast<int>(f.size()) - 1, k.fields) << k.year;
    EXPECT_EQ(f.at(16), k.frete) << k.year;
    EXPECT_EQ(f.at(9), k.chave) << k.year;
    EXPECT_EQ(f.at(14), k.valor) << k.year;
  }
}

// A failed check reports through OnError and doesn't stop the writing. The message quotes the
// model as it was set, 6, while the line carries it as 06.
TEST_F(BlocoDTest, ChecksReportAndGatesHoldBack) {
  b0.Registro0000->IND_PERFIL = TFiscIndPerfil::pfPerfilA;
  b.RegistroD600New();
  auto* fatura = b.RegistroD700New();
  fatura->COD_MOD = "6";
  fatura->COD_SIT = TFiscCodSit::sdCancelado;
  b.RegistroD750New();
  Write();
  auto reported = [&](const std::string& m) { return std::count(errors.begin(), errors.end(), m); };
  EXPECT_EQ(reported("O RegistroD600, não deve ser gerado em movimentações de entrada nem saída, no PerfilA"), 1);
  EXPECT_EQ(reported("Registro D700: O código do modelo \"6\" não está na lista de valores válidos \"[62]\"!"), 1);
  EXPECT_EQ(reported("Registro D700: O código da situação do documento fiscal \"02\" não está na lista de valores "
                     "válidos \"[00, 08]\"!"),
            1);
  EXPECT_EQ(FieldsOf(LineOf("D700")).at(4), "06");
  EXPECT_EQ(LinesOf("D600").size(), 1u);  // reported, and written all the same

  // Before layout 017 the model 62 invoice and its consolidation wait in their lists.
  b.LimpaRegistros();
  b.RegistroD001New()->IND_MOV = TFiscIndMov::imComDados;
  Versao(V::vlVersao115);
  b.RegistroD700New();
  b.RegistroD750New();
  Write();
  EXPECT_TRUE(LineOf("D700").empty());
  // This asks the list itself, where the unwritten record is still held; RegistroD750Count below
  // asks for written records and so gives 0.
  EXPECT_EQ(b.RegistroD001->RegistroD700.Count(), 1);
  EXPECT_EQ(b.RegistroD750Count(), 0);
}

// The first round shows that the D100 hook stays silent when the block has no data. In the second,
// a single D300 is enough to have the lists walked, and the hook's line comes out even with no
// D100.
TEST_F(BlocoDTest, ListHooksAndParents) {
  TEventsBloco_D events(b);
  events.SetOnBeforeWriteRegistroD100([](std::string& line) { line = "|ANTES"; });
  // No record at all: without data, and no list below D001 is walked.
  Write();
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|D001|1|", "|D990|2|"}));
  b.LimpaRegistros();
  b.RegistroD001New()->IND_MOV = TFiscIndMov::imComDados;
  b.RegistroD300New();
  Write();
  EXPECT_EQ(b.Conteudo().at(0), "|D001|0|");
  EXPECT_EQ(b.Conteudo().at(1), "|ANTES|");  // the D100 list's hook runs though the list is empty
  EXPECT_EQ(CreationMessage([&] { b.RegistroD110New(); }),
            "O registro D110 deve ser filho do registro D100, e não existe nenhum D100 pai!");
  // D110 finds its parent list empty and says so, whereas D120 has to go through a D100 that isn't
  // there and gets the list error.
  EXPECT_EQ(CreationMessage([&] { b.RegistroD120New(); }), "list");
  EXPECT_EQ(CreationMessage([&] { b.RegistroD370New(); }), "list");
}

}  // namespace
}  // namespace taxfiles::efd
