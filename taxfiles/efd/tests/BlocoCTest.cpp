/*
 * Checks the lines, counts and messages that TBloco_C produces for block C. Records are created
 * through the New calls, which attach a child to the newest parent; WriteRegistroC001 then writes
 * the whole tree and empties the lists, and WriteRegistroC990 closes the block with the line
 * count. Profile, state and item codes come from block 0 through b0, while period and version
 * decide which records, fields and codes appear. Tests with several cases call LimpaRegistros
 * between them and then mark C001 as having data again, since an unmarked block writes its frame
 * only.
 */
#include "taxfiles/efd/Bloco_C.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/ObjectList.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"
#include "taxfiles/efd/tests/BlocoTestSupport.h"
#include "tests/Money.h"

namespace taxfiles::efd {
namespace {

using V = TFiscVersaoLeiauteSPEDFiscal;
using rtl::Currency;
using rtl::TDateTime;

using testing_support::Money;

// Starts with the block marked as having data, so that a test can create records and write at
// once.
class BlocoCTest : public BlocoTest<TBloco_C> {
protected:
  // The reference c is bound by its initializer before this body runs, although it is declared at
  // the end of the class.
  BlocoCTest() { c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados; }

  // After this the lists are empty and the records freed, so pointers returned by the New calls
  // must not be read any more; only lines, counters and messages remain. C990 must follow C001 to
  // count its lines.
  std::vector<std::string> Write() {
    c.WriteRegistroC001();
    c.WriteRegistroC990();
    return c.Conteudo();
  }

  // A model 55 sale of 2024-03-01 with key K.
  TRegistroC100* Sale(const char* model = "55") {
    // The note becomes the newest C100, so the children created next attach to it. COD_SIT is not
    // touched and is written as 00.
    auto* d = c.RegistroC100New();
    d->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
    d->IND_EMIT = TFiscIndEmit::edEmissaoPropria;
    d->COD_MOD = model;
    d->SER = "1";
    d->NUM_DOC = "123";
    // A model 55 note without a key is reported; this short text is enough to keep that message
    // away.
    d->CHV_NFE = "K";
    d->DT_DOC = TDateTime::EncodeDate(2024, 3, 1);
    d->DT_E_S = d->DT_DOC;
    d->IND_PGTO = TFiscIndPgto::tpVista;
    d->IND_FRT = TFiscIndFrt::tfSemCobrancaFrete;
    return d;
  }

  TBloco_C& c = b;
};

// One cancelled note and two regular ones that differ only in the model. Model 65 leaves the two
// ICMS ST amounts and the IPI empty, where model 55 writes 0,00.
TEST_F(BlocoCTest, DocumentLinesBySituationAndModel) {
  auto* cancelled = c.RegistroC100New();
  cancelled->IND_OPER = TFiscIndOper::tpEntradaAquisicao;
  cancelled->IND_EMIT = TFiscIndEmit::edTerceiros;
  cancelled->COD_PART = "F1";
  cancelled->COD_MOD = "01";
  cancelled->COD_SIT = TFiscCodSit::sdCancelado;
  cancelled->SER = "1";
  cancelled->NUM_DOC = "123";
  // Date, payment and freight are filled on purpose: of a cancelled note only the fields up to the
  // number are written.
  cancelled->DT_DOC = TDateTime::EncodeDate(2024, 3, 5);
  cancelled->IND_PGTO = TFiscIndPgto::tpPrazo;
  cancelled->IND_FRT = TFiscIndFrt::tfPorContaEmitente;
  Sale("55");
  Sale("65");
  Write();
  EXPECT_EQ(LinesOf("C100"), (std::vector<std::string>{
                                 "|C100|0|1|F1|01|02|1|123||||||||||||||||||||||",
                                 "|C100|1|0||55|00|1|123|K|01032024|01032024|0,00|0|0,00|0,00|0,00|9|0,00|0,00|0,00|"
                                 "0,00|0,00|0,00|0,00|0,00|||||",
                                 "|C100|1|0||65|00|1|123|K|01032024|01032024|0,00|0|0,00|0,00|0,00|9|0,00|0,00|0,00|"
                                 "0,00|0,00||||||||",
                             }));
  // Fields left out stay as empty places, so the number of fields is 28 whatever the situation or
  // the model.
  for (const auto& line : LinesOf("C100")) EXPECT_EQ(FieldCount(line), 28) << line;
  // The writer empties what a cancelled note does not carry.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BlocoCTest, FreightAndPaymentCodesByPeriod) {
  struct Case {
    int year, month;
    TFiscIndFrt frete;
    TFiscIndPgto pagamento;
    std::string frt, pgto;
  };
  using F = TFiscIndFrt;
  using P = TFiscIndPgto;
  // The same value changes its code with the period: tfProprioPorContaDestinatario is 4 in March
  // 2024, 1 in January 2015 and 2 in June 2011. For the payment the step lies between June and
  // July 2012, where tpOutros goes from 9 to 2. The two none values leave the field empty.
  const std::vector<Case> cases = {
      {2024, 3, F::tfProprioPorContaDestinatario, P::tpOutros, "4", "2"},
      {2015, 1, F::tfProprioPorContaDestinatario, P::tpPrazo, "1", "1"},
      {2011, 6, F::tfProprioPorContaDestinatario, P::tpSemPagamento, "2", "9"},
      {2011, 6, F::tfPorContaTerceiros, P::tpVista, "0", "0"},
      {2015, 1, F::tfPorContaTerceiros, P::tpSemPagamento, "2", "2"},
      {2018, 1, F::tfProprioPorContaRemetente, P::tpNenhum, "3", ""},
      {2012, 6, F::tfSemCobrancaFrete, P::tpOutros, "9", "9"},
      {2012, 7, F::tfNenhum, P::tpOutros, "", "2"},
  };
  // The codes follow the period being written.
  for (const auto& k : cases) {
    // Clearing also takes the mark of a block with data away, so it is set again before the next
    // note is written.
    c.LimpaRegistros();
    c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    SetPeriod(k.year, k.month);
    auto* d = Sale();
    d->IND_FRT = k.frete;
    d->IND_PGTO = k.pagamento;
    Write();
    // Position 0 is REG, so 12 and 16 are the places of IND_PGTO and IND_FRT as the layout counts
    // them after REG.
    const auto f = FieldsOf(LineOf("C100"));
    EXPECT_EQ(f.at(12), k.pgto) << k.year << "-" << k.month;
    EXPECT_EQ(f.at(16), k.frt) << k.year << "-" << k.month;
  }
}

// Refusing a record takes its children along: note 2 and its item are left out of both the lines
// and the counters, while notes 1 and 3 go through with one item each.
TEST_F(BlocoCTest, CheckHookAbortsOnlyTheRecordItWasAskedFor) {
  for (const char* n : {"1", "2", "3"}) {
    Sale()->NUM_DOC = n;
    c.RegistroC170New()->NUM_ITEM = "1";
  }
  TChecksBloco_C checks(c);
  checks.SetOnCheckRegistroC100([](const taxfiles::TRegistro& r, bool& abortar) {
    // The hook gets the base type; the cast holds because it is set for C100 only.
    abortar = static_cast<const TRegistroC100&>(r).NUM_DOC == "2";
  });
  Write();
  const auto lines = LinesOf("C100");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(FieldsOf(lines[0]).at(7), "1");
  EXPECT_EQ(FieldsOf(lines[1]).at(7), "3");
  EXPECT_EQ(c.RegistroC100Count(), 2);
  EXPECT_EQ(c.RegistroC170Count(), 2);
  EXPECT_EQ(LinesOf("C170").size(), 2u);
  EXPECT_TRUE(c.RegistroC001->RegistroC100.Empty());  // emptied once written
}

// Fields after REG of every record, as the layout of 2024 (code 018) lists them.
const std::map<std::string, int> kBlocoCFields2024 = {
    {"C100", 28}, {"C101", 3},  {"C105", 2},  {"C110", 2},  {"C111", 2},  {"C112", 7},  {"C113", 9},
    {"C114", 5},  {"C115", 9},  {"C116", 5},  {"C120", 5},  {"C130", 7},  {"C140", 6},  {"C141", 3},
    {"C160", 6},  {"C165", 12}, {"C170", 37}, {"C171", 2},  {"C172", 3},  {"C173", 7},  {"C174", 3},
    {"C175", 4},  {"C176", 26}, {"C177", 1},  {"C178", 3},  {"C179", 5},  {"C180", 10}, {"C181", 20},
    {"C185", 17}, {"C186", 18}, {"C190", 11}, {"C191", 3},  {"C195", 2},  {"C197", 7},  {"C300", 10},
    {"C310", 1},  {"C320", 8},  {"C321", 9},  {"C330", 13}, {"C350", 11}, {"C370", 6},  {"C380", 15},
    {"C390", 8},  {"C400", 4},  {"C405", 6},  {"C410", 2},  {"C420", 4},  {"C425", 6},  {"C430", 15},
    {"C460", 9},  {"C465", 2},  {"C470", 10}, {"C480", 15}, {"C490", 7},  {"C495", 14}, {"C500", 39},
    {"C510", 20}, {"C590", 10}, {"C591", 2},  {"C595", 2},  {"C597", 7},  {"C600", 21}, {"C601", 1},
    {"C610", 16}, {"C690", 10}, {"C700", 8},  {"C790", 10}, {"C791", 3},  {"C800", 16}, {"C810", 7},
    {"C815", 13}, {"C850", 7},  {"C855", 2},  {"C857", 7},  {"C860", 5},  {"C870", 5},  {"C880", 13},
    {"C890", 7},  {"C895", 2},  {"C897", 7},  {"C001", 1},  {"C990", 1}};

// Every record of the block once, as the creation operations place them.
void FillEveryRecord(TBloco_C& c) {
  // The order of the calls builds the tree, since a New call takes the newest parent: C171 to C181
  // need the C170 before them, and C310 needs the C300. Moving a line can throw or place a child
  // elsewhere.
  c.RegistroC100New()->NUM_DOC = "1";
  c.RegistroC101New();
  c.RegistroC105New()->UF = "SP";
  c.RegistroC110New();
  c.RegistroC111New();
  c.RegistroC112New();
  c.RegistroC113New();
  c.RegistroC114New();
  c.RegistroC115New();
  c.RegistroC116New();
  c.RegistroC120New();
  c.RegistroC130New();
  c.RegistroC140New();
  c.RegistroC141New();
  c.RegistroC160New();
  c.RegistroC165New();
  c.RegistroC170New();
  c.RegistroC171New();
  c.RegistroC172New();
  c.RegistroC173New();
  c.RegistroC174New();
  c.RegistroC175New();
  c.RegistroC176New();
  c.RegistroC177New();
  c.RegistroC178New();
  c.RegistroC179New();
  c.RegistroC180New();
  c.RegistroC181New();
  c.RegistroC185New();
  c.RegistroC186New();
  c.RegistroC190New();
  c.RegistroC191New();
  c.RegistroC195New();
  c.RegistroC197New();
  c.RegistroC300New();
  c.RegistroC310New();
  c.RegistroC320New();
  c.RegistroC321New();
  c.RegistroC330New();
  c.RegistroC350New();
  c.RegistroC370New();
  c.RegistroC380New();
  c.RegistroC390New();
  c.RegistroC400New();
  c.RegistroC405New();
  c.RegistroC410New();
  c.RegistroC420New();
  c.RegistroC425New();
  c.RegistroC430New();
  c.RegistroC460New();
  c.RegistroC465New();
  // The lower-case first letter in registroC470New, registroC480New and registroC791New is the
  // block's own spelling.
  c.registroC470New();
  c.registroC480New();
  c.RegistroC490New();
  c.RegistroC495New();
  // 06 is one of the four models that the check of C500 accepts.
  c.RegistroC500New()->COD_MOD = "06";
  c.RegistroC510New();
  c.RegistroC590New();
  c.RegistroC591New();
  c.RegistroC595New();
  c.RegistroC597New();
  c.RegistroC600New();
  c.RegistroC601New();
  c.RegistroC610New();
  c.RegistroC690New();
  c.RegistroC700New();
  c.RegistroC790New();
  c.registroC791New();
  c.RegistroC800New();
  // C815 is a member of C810 without a creation call here. It is written only if something in it
  // is filled, so one field gets a value.
  c.RegistroC810New()->RegistroC815.COD_MOT_REST_COMPL = "1";
  c.RegistroC850New();
  c.RegistroC855New();
  c.RegistroC857New();
  auto* c860 = c.RegistroC860New();
  // C870 is created through the list of its C860, and C880, like C815, is a member that needs a
  // filled field to be written.
  c860->RegistroC870.New()->RegistroC880.UNID = "L";
  c.RegistroC890New();
  c.RegistroC895New();
  c.RegistroC897New();
}

// Three things are compared with the table: the field count of each line, that no record of the
// table is missing, and that the lines come in the order of the layout.
TEST_F(BlocoCTest, EveryRecordHasTheFieldsOfTheLayout) {
  b0.Registro0000->UF = "PE";  // C177 is Pernambuco's
  FillEveryRecord(c);
  const auto lines = Write();
  std::map<std::string, int> seen;
  for (const auto& line : lines) {
    // Takes the four characters after the first delimiter, the record code.
    const std::string reg = line.substr(1, 4);
    ++seen[reg];
    // The assertion ends the test for a record that is not in the table, because the next check
    // reads through the iterator.
    const auto it = kBlocoCFields2024.find(reg);
    ASSERT_NE(it, kBlocoCFields2024.end()) << line;
    EXPECT_EQ(FieldCount(line), it->second) << line;
  }
  // Each code seen is known to be in the table by now, so equal sizes mean that none is missing;
  // C001 and C990 are among them.
  EXPECT_EQ(seen.size(), kBlocoCFields2024.size());
  // The order of the layout: every child right after its parent.
  std::vector<std::string> order;
  for (const auto& line : lines) order.push_back(line.substr(1, 4));
  // Comparing the codes as text is enough because each record occurs once here; with a second C100
  // the list would no longer be sorted although the file was right.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "families and children in layout order";
  EXPECT_EQ(lines.back(), "|C990|" + std::to_string(lines.size()) + "|");
}

TEST_F(BlocoCTest, C690AmountsInLayoutOrder) {
  // With profile A both C600 and C690 would be reported.
  b0.Registro0000->IND_PERFIL = TFiscIndPerfil::pfPerfilB;
  c.RegistroC600New();
  auto* r = c.RegistroC690New();
  r->CST_ICMS = "020";
  r->CFOP = "5102";
  r->ALIQ_ICMS = Money(18);
  // The amounts differ from each other so that two swapped fields show up. They also fit together:
  // 18% of 600 is 108, and 1000 less 600 leaves the reduction of 400.
  r->VL_OPR = Money(1000);
  r->VL_BC_ICMS = Money(600);
  r->VL_ICMS = Money(108);
  r->VL_RED_BC = Money(400);
  r->VL_BC_ICMS_ST = Money(7);
  r->VL_ICMS_ST = Money(1);
  r->COD_OBS = "X1";
  Write();
  EXPECT_EQ(LineOf("C690"),
            Line("C690", {"020", "5102", "18,00", "1000,00", "600,00", "108,00", "400,00", "7,00", "1,00", "X1"}));
}

// Fills the same full set of records for different years, versions and states, and compares only
// the records whose form or presence changes.
TEST_F(BlocoCTest, GatesByVersionDateAndState) {
  struct Case {
    const char* what;
    int year;
    V version;
    const char* uf;
    std::map<std::string, int> fields;  // record -> fields after REG; 0: not written
  };
  // The code in the label is one above the number in the enum: vlVersao117 is 018. C500 grows from
  // 26 fields in 2019 to 32 in 2021 and 39 in 2022. C177 goes from 2 fields to 1 and is missing
  // for SP. C855 and its companions start with version 116.
  const std::vector<Case> cases = {
      {"2024, 018", 2024, V::vlVersao117, "PE",
       {{"C113", 9}, {"C170", 37}, {"C176", 26}, {"C177", 1}, {"C191", 3}, {"C500", 39}, {"C855", 2}, {"C895", 2}}},
      {"2022, 016", 2022, V::vlVersao115, "PE", {{"C500", 39}, {"C855", 0}, {"C857", 0}, {"C895", 0}, {"C897", 0}}},
      {"2023, 017", 2023, V::vlVersao116, "SP", {{"C855", 2}, {"C857", 7}, {"C177", 0}}},
      {"2021, 015", 2021, V::vlVersao114, "PE", {{"C500", 32}, {"C177", 1}}},
      {"2019, 013", 2019, V::vlVersao112, "PE", {{"C500", 26}, {"C170", 37}, {"C176", 26}, {"C191", 3}}},
      {"2018, 012", 2018, V::vlVersao111, "PE",
       {{"C170", 36}, {"C176", 25}, {"C177", 2}, {"C191", 0}, {"C113", 9}}},
      {"2016, 010", 2016, V::vlVersao109, "PE", {{"C176", 8}, {"C113", 8}}},
  };
  for (const auto& k : cases) {
    c.LimpaRegistros();
    c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    // Each case uses January of its year, with the version assigned apart from the date, because
    // some gates look at one and some at the other.
    SetPeriod(k.year, 1);
    Versao(k.version);
    b0.Registro0000->UF = k.uf;
    FillEveryRecord(c);
    Write();
    for (const auto& [reg, fields] : k.fields) {
      const auto lines = LinesOf(reg);
      if (fields == 0) {
        EXPECT_TRUE(lines.empty()) << k.what << " " << reg;
      } else {
        // Ends the test if the record is missing, since the next line reads the first element.
        ASSERT_FALSE(lines.empty()) << k.what << " " << reg;
        EXPECT_EQ(FieldCount(lines[0]), fields) << k.what << " " << lines[0];
      }
    }
    // C191 exists from version 112 on, so the counter is 1 for 2019 and 0 for 2018 and 2016, in
    // step with the lines.
    EXPECT_EQ(c.RegistroC191Count(), k.version >= V::vlVersao112 ? 1 : 0) << k.what;
  }
}

TEST_F(BlocoCTest, FieldFormatsOfTheLayout) {
  Sale();
  auto* item = c.RegistroC170New();
  item->NUM_ITEM = "1";
  item->COD_ITEM = "001";
  item->QTD = 1.23456;
  item->UNID = "L";
  // A code shorter than its field is filled with zeros on the left: "60" becomes 060 here and in
  // C190, and the tank "1" becomes 001.
  item->CST_ICMS = "60";
  item->CFOP = "5656";
  item->IND_APUR = TFiscApuracaoIPI::iaNenhum;
  item->ALIQ_PIS_PERC = Money(1.65);
  item->QUANT_BC_PIS = 1000.5;
  item->ALIQ_PIS_R = 0.1;
  auto* tanque = c.RegistroC171New();
  tanque->NUM_TANQUE = "1";
  // Quantities of a tank have three decimals: 1234.5 is written as 1234,500.
  tanque->QTDE = 1234.5;
  auto* total = c.RegistroC190New();
  total->CST_ICMS = "60";
  total->CFOP = "5102";
  total->VL_OPR = Money(100);
  Write();
  // Five decimals of the quantity, four of the PIS rate (from 2012), three
  // and four of the base and rate in units; the PIS and COFINS values empty
  // when zero, the ICMS ones not; no IPI period when there is no IPI.
  EXPECT_EQ(LineOf("C170"), Line("C170", {"1", "001", "", "1,23456", "L", "0,00", "0,00", "0", "060", "5656", "",
                                          "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "", "", "", "0,00", "0,00",
                                          "0,00", "", "", "1,6500", "1000,500", "0,1000", "", "", "", "", "", "", "",
                                          "", ""}));
  EXPECT_EQ(LineOf("C171"), "|C171|001|1234,500|");
  EXPECT_EQ(LineOf("C190"), "|C190|060|5102|0,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00||");

  // The PIS rate has two decimals before 2012.
  c.LimpaRegistros();
  c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  // Only the period changes; 1.65 goes in as 1,65 instead of 1,6500.
  SetPeriod(2011, 1);
  Sale();
  c.RegistroC170New()->ALIQ_PIS_PERC = Money(1.65);
  // Four digits for a field of three. Cutting would name a different tank, so the value stays
  // whole and a message is sent, which names the note of Sale() through operation, number and
  // series.
  c.RegistroC171New()->NUM_TANQUE = "1234";
  Write();
  EXPECT_NE(LineOf("C170").find("||1,65|"), std::string::npos) << LineOf("C170");
  EXPECT_EQ(LineOf("C171"), "|C171|1234|0,000|");  // reported, not cut into another tank
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "Registro C171 da NF-e de saída 123 série 1, campo NUM_TANQUE: o valor \"1234\" não cabe "
                      "nas 3 posições do campo e foi "
                      "mantido inteiro."),
            errors.end());
}

// A code as long as its field goes in as it is; one that brings the
// delimiter, a control character or a character beyond ASCII is cleaned,
// left out or filled as any other text of a sized field.
TEST_F(BlocoCTest, CodesOfTheirFieldsSize) {
  // A tab becomes a blank and the length stays. A code with the delimiter is dropped and its field
  // left empty. The last CFOP has three characters in four bytes, so it is filled to four
  // characters as a short one. Its literal is split because the 0 after \xa9 would otherwise be
  // read as part of the escape.
  const struct {
    const char* cst;
    const char* cfop;
    const char* line;
  } kCasos[] = {
      {"060", "5102", "|C190|060|5102|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||"},
      {"0\t6", "5102", "|C190|0 6|5102|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||"},
      {"0|6", "5102", "|C190||5102|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||"},
      {"060", "5\xc3\xa9" "0", "|C190|060|05\xc3\xa9" "0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||"},
  };
  for (const auto& caso : kCasos) {
    c.LimpaRegistros();
    c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    // C190 needs a C100 above it.
    Sale();
    auto* total = c.RegistroC190New();
    total->CST_ICMS = caso.cst;
    total->CFOP = caso.cfop;
    Write();
    EXPECT_EQ(LineOf("C190"), caso.line) << caso.cst << " " << caso.cfop;
  }
}

TEST_F(BlocoCTest, CashRegisterNumbersByDate) {
  struct Case {
    int year, month;
    std::string coo, doc;
  };
  // The numbers of the cash register have six digits up to September 2013 and nine from October
  // on: 4567 becomes 004567 and then 000004567.
  for (const Case& k : {Case{2013, 9, "004567", "000042"}, Case{2013, 10, "000004567", "000000042"}}) {
    c.LimpaRegistros();
    c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    SetPeriod(k.year, k.month);
    c.RegistroC400New();
    c.RegistroC405New()->NUM_COO_FIN = 4567;
    auto* cupom = c.RegistroC460New();
    cupom->NUM_DOC = "42";
    // A cancelled coupon keeps just its situation and its number; the rest of the line is empty.
    cupom->COD_SIT = TFiscCodSit::sdCancelado;
    // The totalizer number has two digits, 5 written as 05, and stays empty when it was not
    // assigned.
    c.RegistroC420New()->NR_TOT = 5;
    c.RegistroC420New();
    Write();
    EXPECT_NE(LineOf("C405").find("|" + k.coo + "|"), std::string::npos) << LineOf("C405");
    EXPECT_EQ(LineOf("C460"), "|C460||02|" + k.doc + "|||||||");
    EXPECT_EQ(LinesOf("C420"), (std::vector<std::string>{"|C420||0,00|05||", "|C420||0,00|||"}));
  }
}

// Creation order does not decide the order between different kinds of children: C465 is created
// after the items and written before them.
TEST_F(BlocoCTest, CouponDataComesBeforeTheItemsAndHookLinesAreCounted) {
  c.RegistroC400New();
  c.RegistroC405New();
  c.RegistroC460New()->NUM_DOC = "1";
  c.registroC470New()->COD_ITEM = "I";
  c.registroC480New();
  c.RegistroC465New()->NUM_CCF = "9";
  c.RegistroC460New()->NUM_DOC = "2";  // without children: the list hooks still run
  TEventsBloco_C events(c);
  // The hook runs once for the list of each coupon, also for the second one, which has no items.
  // With the delimiter the writer adds, the line is "|XYZ|", so its four characters in the check
  // below are "XYZ|".
  events.SetOnBeforeWriteRegistroC470([](std::string& line) { line = "|XYZ"; });
  events.SetOnWriteRegistroC460([](std::string& line) { line += "X|"; });
  Write();
  std::vector<std::string> regs;
  for (const auto& line : c.Conteudo()) regs.push_back(line.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"C001", "C400", "C405", "C460", "C465", "XYZ|", "C470", "C480", "C460",
                                            "XYZ|", "C990"}));
  // Nine records and the two inserted lines make 11.
  EXPECT_EQ(c.Conteudo().back(), "|C990|11|");  // lines a hook inserts are lines of the file
  EXPECT_EQ(c.RegistroC460Count(), 2);
  // The hook adds "X|" and the writer closes the line after it, so the line ends in two
  // delimiters.
  EXPECT_EQ(LinesOf("C460").at(0).substr(LinesOf("C460").at(0).size() - 3), "X||");
}

// A cancelled coupon, a regular one and a daily C860 are written together. Coupon numbers are
// filled to six digits, "1" to 000001. C815 is written for the first C810 alone, because a member
// record without a value is left out.
TEST_F(BlocoCTest, ElectronicCoupons) {
  auto* cancelado = c.RegistroC800New();
  cancelado->COD_MOD = "59";
  cancelado->COD_SIT = TFiscCodSit::sdCancelado;
  cancelado->NUM_CFE = "1";
  cancelado->VL_PIS = 1.5;
  cancelado->NR_SAT = "900001234";
  cancelado->CHV_CFE = "CFE1";
  auto* regular = c.RegistroC800New();
  regular->COD_MOD = "59";
  regular->NUM_CFE = "2";
  regular->NR_SAT = "900001234";
  regular->CHV_CFE = "CFE2";
  regular->VL_PIS = 0.5;
  c.RegistroC810New()->RegistroC815.UNID = "L";  // filled: written
  c.RegistroC810New();                           // untouched: no C815
  auto* dia = c.RegistroC860New();
  // C880 is not filled, so this C870 is written without it.
  dia->RegistroC870.New();
  Write();  // frees the records: only the lines are read from here on
  EXPECT_EQ(LinesOf("C800"),
            (std::vector<std::string>{
                // The cancelled coupon's PIS of 1,50 is not written.
                Line("C800", {"59", "02", "000001", "", "", "", "", "", "900001234", "CFE1", "", "", "", "", "", ""}),
                Line("C800", {"59", "00", "000002", "", "0,00", "0,50", "", "", "900001234", "CFE2", "0,00", "0,00",
                              "0,00", "0,00", "", ""}),
            }));
  EXPECT_EQ(LinesOf("C815").size(), 1u);
  EXPECT_EQ(c.RegistroC810Count(), 2);
  EXPECT_EQ(c.RegistroC815Count(), 1);
  EXPECT_TRUE(LinesOf("C880").empty());
  // A coupon without its date is written empty and reported, never as 30121899.
  std::vector<std::string> dates;
  // The cancelled coupon has no date either but is not among the messages; only the regular coupon
  // and the C860 are.
  for (const auto& m : errors)
    if (m.find("DT_DOC") != std::string::npos) dates.push_back(m);
  EXPECT_EQ(dates, (std::vector<std::string>{"Registro C800 do CF-e SAT 2, campo DT_DOC: campo obrigatório não "
                                             "informado.",
                                             "Registro C860, campo DT_DOC: campo obrigatório não informado."}));
}

TEST_F(BlocoCTest, UtilityBillCodes) {
  // Both bills get the same values, so a difference between the two lines comes from the model and
  // the operation.
  auto make = [&](const char* model, TFiscIndOper oper) {
    auto* r = c.RegistroC500New();
    r->COD_MOD = model;
    r->IND_OPER = oper;
    r->COD_PART = "P";
    r->NUM_DOC = "7";
    r->DT_DOC = TDateTime::EncodeDate(2024, 3, 2);
    r->COD_CONS = "01";
    r->FIN_DOCe = TFiscFinalidadeEmissaoDocumentoEletronico::fedcSubstituicao;
    r->IND_DEST = TFiscIndicadorDestinatarioAcessante::iedaNaoContribuinte;
    r->COD_GRUPO_TENSAO = TFiscGrupoTensao::gtB4b;
    r->ENER_INJET = 12.5;
    return r;
  };
  make("66", TFiscIndOper::tpSaidaPrestacao);
  make("06", TFiscIndOper::tpEntradaAquisicao);
  Write();
  const auto lines = LinesOf("C500");
  ASSERT_EQ(lines.size(), 2u);
  // The number is filled to nine digits, gtB4b is written as 14 and the injected energy as 12,50
  // on both lines. The purpose and the kind of recipient were assigned on both as well, but
  // appear, as 2 and 9, only for the exit of model 66.
  auto expected = [](const char* oper, const char* model, const char* fin, const char* dest) {
    return Line("C500", {oper, "0",    "P",    model,  "00",   "",     "",     "01",   "000000007", "02032024",
                         "",   "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00",      "0,00",
                         "0,00", "",   "",     "",     "",     "14",   "",     fin,    "",          dest,
                         "",   "",     "",     "",     "",     "",     "",     "12,50", ""});
  };
  EXPECT_EQ(lines[0], expected("1", "66", "2", "9"));  // an exit of an electronic energy note
  EXPECT_EQ(lines[1], expected("0", "06", "", ""));
}

// Each check of the block: what triggers it, and the message it sends.
struct CheckCase {
  const char* name;
  TFiscIndPerfil perfil;
  const char* uf;
  int year;
  // Creates the records that trigger the check, on a block already cleared and marked as having
  // data.
  std::function<void(TBloco_C&)> fill;
  std::string message;  // empty: no message of the block's own checks
};

// Each row sets up profile, state and year, fills a small tree and names the message it must
// bring. A report does not stop the writing, so the lines are counted as well.
TEST_F(BlocoCTest, EveryCheckReportsAndStillWrites) {
  using P = TFiscIndPerfil;
  // The document gets a date, so that a missing date is not reported unless a row takes it away.
  auto entrada = [](TBloco_C& c) {
    auto* d = c.RegistroC100New();
    d->IND_OPER = TFiscIndOper::tpEntradaAquisicao;
    d->DT_DOC = TDateTime::EncodeDate(2024, 3, 1);
    return d;
  };
  // An exit is the entry above with the operation changed.
  auto saida = [&](TBloco_C& c) {
    auto* d = entrada(c);
    d->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
    return d;
  };
  // The cash register and its dated daily record, the parents that C420 and C460 need.
  auto ecf = [](TBloco_C& c) {
    c.RegistroC400New();
    c.RegistroC405New()->DT_DOC = TDateTime::EncodeDate(2024, 3, 1);
  };
  const std::string kSaidaAB = " não deve ser gerado em movimentações de saída, no PerfilA e no PerfilB, conforme ATO COTEPE 09/08";
  const std::string kEntradaAB =
      " não deve ser gerado em movimentações de entrada, no PerfilA e no PerfilB, conforme ATO COTEPE 09/08";
  // The texts are compared whole, so spacing counts: here no blank stands between "Registro" and
  // the code, and the text of nenhuma has a blank before its last comma.
  auto saidaNo = [](const char* reg, const char* perfil) {
    return std::string("O Registro") + reg + ", não deve ser gerado em movimentações de saída, no " + perfil +
           ", conforme ATO COTEPE 09/08";
  };
  auto nenhuma = [](const char* reg, const char* perfil) {
    return std::string("O Registro") + reg + ", não deve ser gerado em movimentações de entrada nem saída, no " +
           perfil + " , conforme ATO COTEPE 09/08";
  };
  // Rows with an empty message are the counterparts that must stay quiet: C495 is reported for
  // Bahia in 2014 but not in 2013, and not when the state is written "ba". Model 01 needs no key,
  // and a cancelled coupon needs no date.
  const std::vector<CheckCase> cases = {
      {"NF-e sem chave", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         auto* d = saida(c);
         d->COD_MOD = "55";
         d->SER = "1";
         d->NUM_DOC = "77";
       },
       "NF-e de saída 77 série 1: (C-C100) Nota: 77\r\n         Série: 1\r\n         Emitida no dia: 01/03/2024\r\n         Modelo: 55\r\n"
       "         ChaveNF: \r\n"},
      {"NF-e inutilizada sem chave", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         auto* d = saida(c);
         d->COD_MOD = "55";
         // A number that was made void has no key, so its absence is not reported.
         d->COD_SIT = TFiscCodSit::sdDoctoNumInutilizada;
       },
       ""},
      {"modelo 01 sem chave", P::pfPerfilA, "SP", 2024, [&](TBloco_C& c) { saida(c)->COD_MOD = "01"; }, ""},
      {"nota sem data", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) { saida(c)->DT_DOC = TDateTime(); }, "Registro C100, campo DT_DOC: campo obrigatório não informado."},
      {"C105 UF", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         saida(c);
         c.RegistroC105New()->UF = "XX";
       },
       "(C-C105) UF DESTINO: A UF \"XX\" informada é inválida!"},
      {"C120 na saída", P::pfPerfilC, "SP", 2024,
       [&](TBloco_C& c) {
         saida(c);
         c.RegistroC120New()->NUM_DOC_IMP = "1";
       },
       "O RegistroC120," + kSaidaAB},
      {"C120 na entrada", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         entrada(c);
         c.RegistroC120New()->NUM_DOC_IMP = "1";
       },
       ""},
      {"C130 na entrada", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         entrada(c);
         c.RegistroC130New();
       },
       "O RegistroC130," + kEntradaAB},
      {"C160 na entrada", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         entrada(c);
         c.RegistroC160New();
       },
       "O RegistroC160," + kEntradaAB},
      {"C165 na entrada", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         entrada(c);
         auto* t = c.RegistroC165New();
         t->COD_PART = "T";
         t->VEIC_ID = "ABC1234";
       },
       "O RegistroC165," + kEntradaAB},
      {"C180 no perfil C", P::pfPerfilC, "SP", 2024,
       [&](TBloco_C& c) {
         entrada(c);
         // C180 is a child of the item, so a C170 has to come first; the same holds for C181.
         c.RegistroC170New();
         c.RegistroC180New();
       },
       "O RegistroC180, não deve ser gerado em movimentações de saída ou PerfilC, conforme ATO COTEPE 09/08"},
      {"C180 na entrada do perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         entrada(c);
         c.RegistroC170New();
         c.RegistroC180New();
       },
       ""},
      {"C181 na saída", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         saida(c);
         c.RegistroC170New();
         c.RegistroC181New();
       },
       "O RegistroC181, não deve ser gerado em movimentações de saída ou PerfilC, conforme ATO COTEPE 09/08"},
      {"C300 no perfil A", P::pfPerfilA, "SP", 2024, [&](TBloco_C& c) { c.RegistroC300New(); }, saidaNo("C300", "PerfilA")},
      {"C300 no perfil B", P::pfPerfilB, "SP", 2024, [&](TBloco_C& c) { c.RegistroC300New(); }, ""},
      {"C310 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC300New();
         // Two C310 must still bring the message only once, as the check below expects a count of
         // exactly 1.
         c.RegistroC310New();
         c.RegistroC310New();
       },
       saidaNo("C310", "PerfilA")},
      {"C320 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC300New();
         c.RegistroC320New();
       },
       saidaNo("C320", "PerfilA")},
      {"C321 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC300New();
         c.RegistroC320New();
         c.RegistroC321New();
       },
       saidaNo("C321", "PerfilA")},
      {"C350 no perfil B", P::pfPerfilB, "SP", 2024, [&](TBloco_C& c) { c.RegistroC350New(); }, saidaNo("C350", "PerfilB")},
      {"C370 no perfil B", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC350New();
         c.RegistroC370New();
       },
       saidaNo("C370", "PerfilB")},
      {"C390 no perfil B", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC350New();
         c.RegistroC390New();
       },
       saidaNo("C390", "PerfilB")},
      {"C425 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         ecf(c);
         c.RegistroC420New();
         // This code exists as a 0200 in b0, so the message about an unknown item does not come;
         // "gasolina" in the next row has no such record.
         c.RegistroC425New()->COD_ITEM = "001";
       },
       "O RegistroC425, não é obrigatório no PerfilA."},
      {"C425 sem o item no 0200", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         ecf(c);
         c.RegistroC420New();
         c.RegistroC425New()->COD_ITEM = "gasolina";
       },
       "(C-C425) ITENS: O código do item \"gasolina\" não existe no registro 0200!"},
      {"C460 no perfil B", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         ecf(c);
         c.RegistroC460New();
       },
       saidaNo("C460", "PerfilB")},
      {"C465 no perfil B", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         ecf(c);
         c.RegistroC460New();
         c.RegistroC465New();
       },
       saidaNo("C465", "PerfilB")},
      {"C470 no perfil B", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         ecf(c);
         c.RegistroC460New();
         c.registroC470New();
       },
       saidaNo("C470", "PerfilB")},
      {"C495 na Bahia", P::pfPerfilC, "BA", 2014, [&](TBloco_C& c) { c.RegistroC495New(); },
       "A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem apresentar o "
       "registro C425."},
      {"C495 na Bahia em 2013", P::pfPerfilC, "BA", 2013, [&](TBloco_C& c) { c.RegistroC495New(); }, ""},
      {"C495 em \"ba\"", P::pfPerfilC, "ba", 2014, [&](TBloco_C& c) { c.RegistroC495New(); }, ""},
      {"C500 modelo 55", P::pfPerfilC, "SP", 2024,
       [&](TBloco_C& c) {
         auto* r = c.RegistroC500New();
         r->COD_MOD = "55";
       },
       "Registro C500 : O código do modelo \"55\" não está na lista de valores válidos \"[06, 28, 29, 66]\" !"},
      {"C500 classe de consumo", P::pfPerfilC, "SP", 2024,
       [&](TBloco_C& c) {
         auto* r = c.RegistroC500New();
         r->COD_MOD = "06";
         // Class 09 lies outside the 01 to 08 allowed for model 06. The row after this uses class
         // 20 with model 29, which follows another table, and expects no message.
         r->COD_CONS = "09";
       },
       "Registro C500 : Se o modelo for 06 (energia elétrica) ou 28 (gás canalizado), os valores válidos são \"[01, "
       "02, 03, 04, 05, 06, 07, 08]\". Se o modelo for 29 (água canalizada), o valor deve constar da Tabela 4.4.2 do "
       "Ato COTEPE/ICMS nº 09, de 18 de abril de 2008. !"},
      {"C500 água classe 20", P::pfPerfilC, "SP", 2024,
       [&](TBloco_C& c) {
         auto* r = c.RegistroC500New();
         r->COD_MOD = "29";
         r->COD_CONS = "20";
       },
       ""},
      {"C510 no perfil B", P::pfPerfilB, "SP", 2024,
       [&](TBloco_C& c) {
         // Model 66 is on the list of accepted models, so C500 itself adds no message about it.
         c.RegistroC500New()->COD_MOD = "66";
         c.RegistroC510New();
       },
       nenhuma("C510", "PerfilB")},
      {"C600 no perfil A", P::pfPerfilA, "SP", 2024, [&](TBloco_C& c) { c.RegistroC600New(); }, nenhuma("C600", "PerfilA")},
      {"C601 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC600New();
         c.RegistroC601New();
       },
       nenhuma("C601", "PerfilA")},
      {"C610 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC600New();
         c.RegistroC610New();
       },
       nenhuma("C610", "PerfilA")},
      {"C690 no perfil A", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) {
         c.RegistroC600New();
         c.RegistroC690New();
       },
       nenhuma("C690", "PerfilA")},
      {"cupom sem data", P::pfPerfilA, "SP", 2024, [&](TBloco_C& c) { c.RegistroC800New(); },
       "Registro C800, campo DT_DOC: campo obrigatório não informado."},
      {"cupom cancelado sem data", P::pfPerfilA, "SP", 2024,
       [&](TBloco_C& c) { c.RegistroC800New()->COD_SIT = TFiscCodSit::sdCancelado; }, ""},
  };
  // Created once for all rows: the loop clears block C alone, so the item stays in b0.
  b0.Registro0200New()->COD_ITEM = "001";
  for (const auto& k : cases) {
    c.LimpaRegistros();
    c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    SetPeriod(k.year, 1);
    b0.Registro0000->IND_PERFIL = k.perfil;
    b0.Registro0000->UF = k.uf;
    errors.clear();
    k.fill(c);
    // Counted before Write, which empties these lists. Only top-level records are added up.
    const std::size_t records = c.RegistroC001->RegistroC100.Count() + c.RegistroC001->RegistroC300.Count() +
                                c.RegistroC001->RegistroC350.Count() + c.RegistroC001->RegistroC400.Count() +
                                c.RegistroC001->RegistroC495.Count() + c.RegistroC001->RegistroC500.Count() +
                                c.RegistroC001->RegistroC600.Count() + c.RegistroC001->RegistroC800.Count();
    Write();
    // The block's own checks, apart from the layout's required fields.
    std::vector<std::string> own;
    // Sparse records also bring the layout's messages on required fields. They are set aside
    // unless the row is about one of them.
    for (const auto& m : errors)
      if (m.find("campo obrigatório") == std::string::npos || k.message.find("campo obrigatório") != std::string::npos)
        own.push_back(m);
    if (k.message.empty()) {
      // The text after << is evaluated only if the check fails, so front() is not called on an
      // empty list. The other branch can fail with no message at all and tests for that itself.
      EXPECT_TRUE(own.empty()) << k.name << ": " << own.front();
    } else {
      EXPECT_EQ(std::count(own.begin(), own.end(), k.message), 1) << k.name << (own.empty() ? "" : ": " + own.front());
    }
    // The record is written all the same.
    EXPECT_GE(c.Conteudo().size(), records + 2) << k.name;
  }
}

TEST_F(BlocoCTest, CreationNeedsTheParents) {
  const auto message = CreationMessage;
  // The first missing ancestor from the top is the one named: C330 on an empty block asks for a
  // C300 although its direct parent is C321. The rows with "list" expect no text about a parent.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { c.RegistroC105New(); }, "O registro C105 deve ser filho do registro C100, e não existe nenhum C100 pai!"},
      {[&] { c.RegistroC110New(); }, "O registro C110 deve ser filho do registro C100, e não existe nenhum C100 pai!"},
      {[&] { c.RegistroC101New(); }, "list"},
      {[&] { c.RegistroC170New(); }, "list"},
      {[&] { c.RegistroC310New(); }, "O registro C310 deve ser filho do registro C300, e não existe nenhum C300 pai!"},
      {[&] { c.RegistroC321New(); },
       "O registro C321 deve ser filho de um registro C320 filho de um registro C300, e não existe nenhum C300 pai!"},
      {[&] { c.RegistroC330New(); },
       "O registro C330 deve ser filho de um registro C321 filho de um registro C320 filho de um registro C300, e "
       "não existe nenhum C300 pai!"},
      {[&] { c.RegistroC370New(); }, "list"},
      {[&] { c.RegistroC591New(); }, "list"},
      {[&] { c.registroC791New(); }, "list"},
  };
  for (const auto& [make, expected] : cases) EXPECT_EQ(message(make), expected);
  // With the C300 in place the messages move one level down to C320, and after the C320 is created
  // the one for C330 asks for C321.
  c.RegistroC300New();
  EXPECT_EQ(message([&] { c.RegistroC321New(); }),
            "O registro C321 deve ser filho do registro C320, e não existe nenhum C320 pai!");
  EXPECT_EQ(message([&] { c.RegistroC330New(); }),
            "O registro C330 deve ser filho do registro C321 filho de um registro C320, e não existe nenhum C320 pai!");
  c.RegistroC320New();
  EXPECT_EQ(message([&] { c.RegistroC330New(); }),
            "O registro C330 deve ser filho do registro C321, e não existe nenhum C321 pai!");
  // Two items, then a tank: the tank belongs to the second item.
  c.RegistroC100New();
  c.RegistroC170New();
  auto* second = c.RegistroC170New();
  c.RegistroC171New();
  EXPECT_EQ(second->RegistroC171.Count(), 1);
  c.RegistroC400New()->ECF_FAB = "BE0123";
  // The search for the serial number of a cash register distinguishes upper and lower case.
  EXPECT_TRUE(c.RegistroC001->RegistroC400.LocalizaRegistro("BE0123"));
  EXPECT_FALSE(c.RegistroC001->RegistroC400.LocalizaRegistro("be0123"));
}

// A large block can be written in portions: fill, write C001, fill again. The lists are emptied
// after each portion, so no note is written twice, and the line C001 itself appears once.
TEST_F(BlocoCTest, PortionsAndABlockWithoutData) {
  Sale()->NUM_DOC = "1";
  c.WriteRegistroC001();
  EXPECT_TRUE(c.RegistroC001->RegistroC100.Empty());
  Sale()->NUM_DOC = "2";
  c.WriteRegistroC001();
  c.WriteRegistroC990();
  EXPECT_EQ(std::count(c.Conteudo().begin(), c.Conteudo().end(), "|C001|0|"), 1);
  EXPECT_EQ(c.RegistroC100Count(), 2);
  // C001, two notes and C990 make 4; line and record counters run on across the portions.
  EXPECT_EQ(c.Conteudo().back(), "|C990|4|");

  c.LimpaRegistros();
  EXPECT_EQ(c.RegistroC100Count(), 0);
  Sale();  // C001 starts without data again: nothing below it is written
  c.WriteRegistroC001();
  c.WriteRegistroC990();
  EXPECT_EQ(c.Conteudo(), (std::vector<std::string>{"|C001|1|", "|C990|2|"}));
  // Records are released only when they are written, so the note is still there after a write that
  // left it out.
  EXPECT_EQ(c.RegistroC001->RegistroC100.Count(), 1);  // and not emptied
}

}  // namespace
}  // namespace taxfiles::efd
