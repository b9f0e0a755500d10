/*
 * Checks the lines, counts and messages that TBloco_0 produces for block 0. A test fills records
 * through the New calls, where a child goes to the newest parent, then writes 0000, 0001 and 0990
 * in that order and compares Conteudo() with literal lines. Messages arrive through OnError and
 * pile up in a list of the fixture, because a failed check reports and the line is written all the
 * same. Period, layout version and IND_MOV decide which records and fields appear; LimpaRegistros
 * resets the version and IND_MOV, so cases that need them set them again after it.
 */
#include "taxfiles/efd/Bloco_0.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/efd/FiscSPEDFiscalException.h"
#include "taxfiles/efd/tests/BlocoTestSupport.h"

namespace taxfiles::efd {
namespace {

using V = TFiscVersaoLeiauteSPEDFiscal;

// GoogleTest builds a new fixture for each test, so records, lines and messages do not pass from
// one test to the next.
class Bloco0Test : public ::testing::Test {
protected:
  // A cleared Registro0000 stands at vlVersao100, so the version is set here; vlVersao117 is
  // written as 018. The activity atOutros keeps the record 0002 of industrial establishments out
  // of the line counts that the tests expect.
  Bloco0Test() {
    b.Delimitador = "|";
    b.CurMascara = "#0.00";
    b.TrimString = true;
    b.OnError = [this](const std::string& m) { errors.push_back(m); };
    SetPeriod(2024, 3);
    b.Registro0000->COD_VER = V::vlVersao117;
    b.Registro0000->IND_ATIV = TFiscIndAtiv::atOutros;
  }

  void SetPeriod(int year, int month) {
    b.DT_INI = rtl::TDateTime::EncodeDate(year, month, 1);
    b.DT_FIN = b.DT_INI.EndOfMonth();
    b.Registro0000->DT_INI = b.DT_INI;
    b.Registro0000->DT_FIN = b.DT_FIN;
  }

  // Without this the block counts as having no data and the records below 0001 are not written,
  // however well filled. It has to be called again after LimpaRegistros, which puts IND_MOV back
  // to imSemDados.
  void WithData() { b.Registro0001New()->IND_MOV = TFiscIndMov::imComDados; }

  // 0990 has to come last, since it carries the number of lines written, its own included. The
  // result is a copy, so a later write does not change lines a test has already taken.
  std::vector<std::string> Write() {
    b.WriteRegistro0000();
    b.WriteRegistro0001();
    b.WriteRegistro0990();
    return b.Conteudo();
  }

  // The written lines of one record type.
  std::vector<std::string> LinesOf(const std::string& reg) const {
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of the line, so a field further on that
    // holds the same text does not count as the record.
    for (const auto& line : b.Conteudo())
      if (line.rfind("|" + reg + "|", 0) == 0) out.push_back(line);
    return out;
  }

  TBloco_0 b;
  // Messages in the order they were sent, repeats included. Tests that compare them case by case
  // clear the list before each write.
  std::vector<std::string> errors;
};

// For a record that exists once, New hands back the existing object and creates nothing.
// Registro0100 is held by value inside Registro0001, which is why its address is compared.
TEST_F(Bloco0Test, SingleRecordsAreAlwaysTheSameObject) {
  EXPECT_EQ(b.Registro0000New(), b.Registro0000New());
  EXPECT_EQ(b.Registro0001New(), b.Registro0001.get());
  EXPECT_EQ(b.Registro0005New(), b.Registro0005New());
  EXPECT_EQ(b.Registro0100New(), &b.Registro0001->Registro0100);
}

// On an empty block, creating a child must throw and name the missing parent; no parent may be
// made on the side.
TEST_F(Bloco0Test, ChildrenNeedTheirParent) {
  struct Case {
    const char* child;
    std::function<void()> create;
  };
  const std::vector<Case> cases = {
      {"0175", [&] { b.Registro0175New(); }}, {"0205", [&] { b.Registro0205New(); }},
      {"0206", [&] { b.Registro0206New(); }}, {"0210", [&] { b.Registro0210New(); }},
      {"0220", [&] { b.Registro0220New(); }}, {"0221", [&] { b.Registro0221New(); }},
  };
  for (const auto& c : cases) {
    // Of the children in the table only 0175 hangs under 0150; the rest, 0221 included, name 0200
    // as their parent.
    const std::string parent = std::string(c.child) == "0175" ? "0150" : "0200";
    try {
      // ADD_FAILURE records the failure and lets the loop go on, so one child that is wrongly
      // accepted does not hide the cases after it.
      c.create();
      ADD_FAILURE() << c.child << " created without a parent";
    } catch (const EFiscSPEDFiscalException& e) {
      EXPECT_EQ(e.what(), "O registro " + std::string(c.child) + " deve ser filho do registro " + parent +
                              ", e não existe nenhum " + parent + " pai!");
    }
  }
  // 0305 is a member of the last 0300, so with no 0300 the error is that of the empty list and not
  // the message about a missing parent.
  EXPECT_THROW(b.Registro0305New(), taxfiles::EListError);
  EXPECT_TRUE(b.Registro0001->Registro0150.Empty());
}

// New takes no parent as argument, so the order of the calls alone decides the place: a 0175
// created after two participants belongs to the second. Children must be created before the next
// parent.
TEST_F(Bloco0Test, AChildGoesToTheNewestParent) {
  auto* first = b.Registro0150New();
  auto* second = b.Registro0150New();
  b.Registro0175New()->CONT_ANT = "X";
  EXPECT_EQ(first->Registro0175.Count(), 0);
  ASSERT_EQ(second->Registro0175.Count(), 1);
  EXPECT_EQ(second->Registro0175[0]->CONT_ANT, "X");
  b.Registro0300New();
  EXPECT_EQ(b.Registro0305New(), &b.Registro0001->Registro0300.Last()->Registro0305);
}

// IND_MOV is left at its starting value. The participant exists in memory but is neither written
// nor counted, and 0990 gives 3 for 0000, 0001 and itself.
TEST_F(Bloco0Test, ABlockWithoutDataHasItsFrameOnly) {
  b.Registro0150New()->COD_PART = "never written";
  const auto lines = Write();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "|0000|018|0|01032024|31032024|||||||||A|1|");
  EXPECT_EQ(lines[1], "|0001|1|");
  EXPECT_EQ(lines[2], "|0990|3|");
  // The counters follow the lines written, not the records created.
  EXPECT_EQ(b.Registro0150Count(), 0);
}

// WithData is not called, so this also shows that 0002 does not depend on IND_MOV. It adds one
// line to the frame and 0990 goes from 3 to 4. The classification is empty, which is reported
// while the line is still written.
TEST_F(Bloco0Test, IndustrialEstablishmentsGet0002From2020) {
  b.Registro0000->IND_ATIV = TFiscIndAtiv::atIndustrial;
  Write();
  EXPECT_EQ(b.Conteudo()[2], "|0002||");
  EXPECT_EQ(b.Conteudo().back(), "|0990|4|");
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a "
                      "classificação do estabelecimento conforme tabela 4.5.5!"),
            errors.end());

  b.LimpaRegistros();
  // December 2019 is the last month without 0002, so even an industrial establishment gets just
  // the three lines of the frame.
  SetPeriod(2019, 12);
  b.Registro0000->IND_ATIV = TFiscIndAtiv::atIndustrial;
  EXPECT_EQ(Write().size(), 3u);
}

TEST_F(Bloco0Test, ForeignParticipantsHaveTheCodeForAbroad) {
  WithData();
  // The first code is a foreign country; the other two are Brazil with and without the leading
  // zero. The country is written as given, not brought to one form.
  for (const char* pais : {"02496", "1058", "01058"}) {
    auto* p = b.Registro0150New();
    p->COD_PAIS = pais;
    p->COD_MUN = 3550308;
    p->NOME = "P";
    p->ENDERECO = "R";
  }
  Write();
  const auto lines = LinesOf("0150");
  ASSERT_EQ(lines.size(), 3u);
  // The municipality 3550308 was filled in, but a foreign country overrides it with 9999999.
  EXPECT_EQ(lines[0], "|0150||P|02496||||9999999||R||||");
  EXPECT_EQ(lines[1], "|0150||P|1058||||3550308||R||||");
  EXPECT_EQ(lines[2], "|0150||P|01058||||3550308||R||||");
  EXPECT_EQ(b.Registro0150Count(), 3);
}

// A participant in Brazil without municipality or without CNPJ and CPF, or
// with a state registration that does not check against its state, is
// reported by name; the municipality or the registration is then left
// empty, never "0000000" nor a registration the layout refuses.
TEST_F(Bloco0Test, AParticipantWithoutMunicipalityOrDocumentIsReported) {
  struct Caso {
    const char* pais;
    int municipio;
    const char* cnpj;
    const char* ie;
    const char* linha;
    std::vector<std::string> mensagens;
  };
  // The first row is complete and must bring no message. The registration ending in 115 differs
  // from the good one in its last digit. SP is not set anywhere in the test, so the state in the
  // message follows from the municipality 3550308.
  const std::vector<Caso> casos = {
      {"1058", 3550308, "00000000000191", "110042490114",
       "|0150|7|P|1058|00000000000191||110042490114|3550308||R||||", {}},
      {"1058", 0, "00000000000191", "", "|0150|7|P|1058|00000000000191|||||R||||",
       {"Registro 0150, campo COD_MUN: o participante 7 - P não tem município; o campo fica vazio."}},
      {"1058", 3550308, "", "", "|0150|7|P|1058||||3550308||R||||",
       {"Registro 0150, campos CNPJ e CPF: o participante 7 - P não tem CNPJ nem CPF."}},
      {"1058", 3550308, "00000000000191", "110042490115", "|0150|7|P|1058|00000000000191|||3550308||R||||",
       {"Registro 0150, campo IE: a inscrição estadual \"110042490115\" do participante 7 - P não confere com a UF "
        "SP; o campo fica vazio."}},
      {"02496", 0, "", "", "|0150|7|P|02496||||9999999||R||||", {}},  // abroad
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linha);
    b.LimpaRegistros();
    errors.clear();
    WithData();
    auto* p = b.Registro0150New();
    p->COD_PART = "7";
    p->NOME = "P";
    p->ENDERECO = "R";
    p->COD_PAIS = c.pais;
    p->COD_MUN = c.municipio;
    p->CNPJ = c.cnpj;
    p->IE = c.ie;
    Write();
    EXPECT_EQ(LinesOf("0150"), std::vector<std::string>{c.linha});
    std::vector<std::string> doParticipante;
    // The other records of this sparsely filled block send messages too, so only those that start
    // with "Registro 0150" are compared, as a whole list and in order.
    for (const auto& m : errors)
      if (m.starts_with("Registro 0150")) doParticipante.push_back(m);
    EXPECT_EQ(doParticipante, c.mensagens);
  }

  // A name beyond Latin-1, through the record's own line builder.
  b.LimpaRegistros();
  errors.clear();
  WithData();
  auto* p = b.Registro0150New();
  p->COD_PART = "8";
  // U+0141 and U+017A lie above U+00FF and do not fit Latin-1, while U+00F3 does. The line in
  // Conteudo() still holds the full name; the message tells what the file will lose.
  p->NOME = "\u0141\u00F3d\u017A";
  p->ENDERECO = "R";
  p->COD_PAIS = "02496";
  Write();
  EXPECT_EQ(LinesOf("0150"), std::vector<std::string>{"|0150|8|\u0141\u00F3d\u017A|02496||||9999999||R||||"});
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "Registro 0150 do participante 8 - \u0141\u00F3d\u017A, campo NOME: o texto "
                      "\"\u0141\u00F3d\u017A\" tem caracteres que o arquivo "
                      "(Latin-1) não comporta, gravados como \"?\"."),
            errors.end());
}

// The period is March 2024 and the version 117, so the item has its full 12 fields. The
// conversion, the bar code and the component must be created before the second item, or they would
// go to that one.
TEST_F(Bloco0Test, ItemsFieldsByPeriodAndVersion) {
  WithData();
  auto* item = b.Registro0200New();
  item->COD_ITEM = "1";
  item->COD_GEN = "7";
  item->ALIQ_ICMS = 18;
  auto* conv = b.Registro0220New();
  conv->UNID_CONV = "CX";
  conv->FAT_CONV = 12.5;
  b.Registro0221New()->QTDE_CONTIDA = 0.25;
  auto* comp = b.Registro0210New();
  comp->QTD_COMP = 1.2345678;
  comp->PERDA = 0.5;
  b.Registro0200New()->COD_ITEM = "2";  // ALIQ_ICMS never assigned
  Write();
  // Padding "7" to two digits changes the record itself. Reading it here works because block 0
  // keeps its records after writing.
  EXPECT_EQ(item->COD_GEN, "07");  // written back
  const auto items = LinesOf("0200");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "|0200|1|||||00|||07||18,00||");
  // A rate that was never assigned leaves the field empty, unlike 18, which is written as 18,00;
  // it does not become 0,00.
  EXPECT_EQ(items[1], "|0200|2|||||00|||||||");
  EXPECT_EQ(FieldCount(items[0]), 12);
  EXPECT_EQ(LinesOf("0220"), (std::vector<std::string>{"|0220|CX|12,500000||"}));
  EXPECT_EQ(LinesOf("0221"), (std::vector<std::string>{"|0221||0,250000|"}));
  // The quantity is rounded to six decimals, 1.2345678 to 1,234568, and the loss has four, 0.5 to
  // 0,5000.
  EXPECT_EQ(LinesOf("0210"), (std::vector<std::string>{"|0210||1,234568|0,5000|"}));
  EXPECT_TRUE(errors.empty() || std::none_of(errors.begin(), errors.end(), [](const std::string& m) {
    return m.rfind("(0-0200)", 0) == 0;
  }));
}

// Some gates look at the period and others at the version. December 2016 is the last month without
// CEST, so 0200 has 11 fields instead of 12.
TEST_F(Bloco0Test, OlderPeriodsAndVersionsLeaveFieldsAndRecordsOut) {
  SetPeriod(2016, 12);
  b.Registro0000->COD_VER = V::vlVersao114;
  WithData();
  b.Registro0200New();
  b.Registro0220New();
  b.Registro0221New();
  Write();
  EXPECT_EQ(FieldCount(LinesOf("0200").at(0)), 11);  // no CEST before 2017
  EXPECT_EQ(FieldCount(LinesOf("0220").at(0)), 2);   // no COD_BARRA up to version 114
  EXPECT_TRUE(LinesOf("0221").empty());
  EXPECT_EQ(b.Registro0221Count(), 0);

  b.LimpaRegistros();
  // The version is assigned after LimpaRegistros, which would undo it. From 114 to 115 the 0220
  // grows from 2 fields to 3, while 0221 still stays out.
  b.Registro0000->COD_VER = V::vlVersao115;
  WithData();
  b.Registro0200New();
  b.Registro0220New();
  b.Registro0221New();
  Write();
  EXPECT_EQ(FieldCount(LinesOf("0220").at(0)), 3);
  EXPECT_TRUE(LinesOf("0221").empty());  // from version 116 only
}

TEST_F(Bloco0Test, AssetsAndTheirUseFromJuly2010) {
  WithData();
  auto* bem = b.Registro0300New();
  bem->COD_IND_BEM = "B1";
  bem->NR_PARC = 48;
  b.Registro0305New()->COD_CCUS = "CC";  // FUNC empty: no 0305
  auto* second = b.Registro0300New();
  second->COD_IND_BEM = "B2";
  // This fills the member directly, the same object that Registro0305New returns for the newest
  // 0300. It is written because FUNC has a value.
  second->Registro0305.COD_CCUS = "CC";
  second->Registro0305.FUNC = "F";
  second->Registro0305.VIDA_UTIL = 60;
  Write();
  EXPECT_EQ(LinesOf("0300"), (std::vector<std::string>{"|0300|B1|0||||48|", "|0300|B2|0||||0|"}));
  EXPECT_EQ(LinesOf("0305"), (std::vector<std::string>{"|0305|CC|F|60|"}));
  EXPECT_EQ(b.Registro0305Count(), 1);

  b.LimpaRegistros();
  // June 2010 is the last month before these records apply: 0300 and 0500 exist in memory and give
  // no line.
  SetPeriod(2010, 6);
  WithData();
  b.Registro0300New();
  b.Registro0500New();
  Write();
  EXPECT_TRUE(LinesOf("0300").empty());
  EXPECT_TRUE(LinesOf("0500").empty());
}

TEST_F(Bloco0Test, RecordChecksReportAndStillWrite) {
  auto* r = b.Registro0000New();
  // Differs from the valid 11222333000181 only in the last check digit.
  r->CNPJ = "11222333000182";
  r->UF = "SP";
  r->IE = "110042490114";
  r->COD_MUN = 3550308;
  WithData();
  auto* conta = b.Registro0500New();
  conta->COD_NAT_CC = "1,0";
  conta->IND_CTA = "X";
  auto* ok = b.Registro0500New();
  ok->COD_NAT_CC = "9";  // written "09"
  ok->IND_CTA = "A";
  // Two empty participants, so that the missing name is reported once for each. The 0175 below
  // goes to the second.
  b.Registro0150New();
  b.Registro0150New();
  auto* alt = b.Registro0175New();
  // One day after the end of the period, 31/03/2024.
  alt->DT_ALT = rtl::TDateTime::EncodeDate(2024, 4, 1);
  Write();
  const std::vector<std::string> expected = {
      "(0-0000) ENTIDADE: O CNPJ \"11222333000182\" digitado é inválido!",
      "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!",
      "(0-0150) O nome do participante com CPF/CNPJ  é obrigatório!",
      "(0-150) O Endereço do participante \" -  - CPF/CNPJ \" é obrigatório!",
      "(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar no intervalo de: "
      "01/03/2024 a 31/03/2024!",
      "(0-0500) O código da natureza da conta/grupo de contas \"1,0\" digitado é inválido!",
      "(0-0500) O indicador \"X\" do tipo de conta, deve ser informado  S ou A!",
  };
  for (const auto& m : expected) EXPECT_NE(std::find(errors.begin(), errors.end(), m), errors.end()) << m;
  // expected[2] is the message about the participant's name; a new entry before it in the list
  // would shift this index.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), expected[2]), 2);
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& m) { return m.find("\"9\"") != std::string::npos; }), 0);
  EXPECT_EQ(LinesOf("0500").size(), 2u);
  // The refused CNPJ is still written as it was given.
  EXPECT_EQ(LinesOf("0000").at(0), "|0000|018|0|01032024|31032024||11222333000182||SP|110042490114|3550308|||A|1|");
}

// The accountant's findings name the accountant; without a name they say
// so first and never start with an empty name.
TEST_F(Bloco0Test, AccountantFindingsNameTheAccountantOrSayTheNameIsMissing) {
  struct Caso {
    const char* nome;
    std::vector<std::string> esperadas;
  };
  // Without a name its absence is the first message, and the other two drop the name together with
  // its comma.
  const std::vector<std::string> semNome = {
      "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!",
      "(0-0100) CONTADOR: o CPF \"12345678900\" digitado é inválido!",
      "(0-0100) CONTADOR: o código do município \"1234\" digitado é inválido!"};
  const Caso casos[] = {
      {"MARIA CONTADORA",
       {"(0-0100) CONTADOR: MARIA CONTADORA, o CPF \"12345678900\" digitado é inválido!",
        "(0-0100) CONTADOR: MARIA CONTADORA, o código do município \"1234\" digitado é inválido!"}},
      {"", semNome},
      {"  ", semNome},
  };
  WithData();
  for (const Caso& c : casos) {
    // The same object comes back in each round, so a case overwrites the three fields of the one
    // before. The block is not cleared; only the messages are, and a name of two blanks counts as
    // missing.
    auto* r = b.Registro0100New();
    r->NOME = c.nome;
    r->CPF = "12345678900";
    r->COD_MUN = 1234;
    errors.clear();
    Write();
    std::vector<std::string> contador;
    for (const std::string& m : errors)
      if (m.rfind("(0-0100)", 0) == 0) contador.push_back(m);
    EXPECT_EQ(contador, c.esperadas) << "\"" << c.nome << "\"";
  }
}

// Blanks are trimmed and the code padded to two digits before it is checked, so " 1" becomes 01
// and "9 " becomes 09, and neither is reported.
TEST_F(Bloco0Test, NatureCodeIsCheckedAsWritten) {
  WithData();
  for (const char* code : {" 1", "9 ", " 01 "}) {
    auto* conta = b.Registro0500New();
    conta->COD_NAT_CC = code;
    conta->IND_CTA = "A";
  }
  Write();
  EXPECT_EQ(LinesOf("0500"), (std::vector<std::string>{"|0500||01|A||||", "|0500||09|A||||", "|0500||01|A||||"}));
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& m) { return m.rfind("(0-0500)", 0) == 0; }),
            0);
}

TEST_F(Bloco0Test, WriteHooksAreCountedAsWritten) {
  WithData();
  b.Registro0200New()->COD_ITEM = "A";
  b.Registro0200New()->COD_ITEM = "B";
  b.Registro0600New()->COD_CCUS = "1";
  // A line given to a before hook goes in ahead of the list. The closing delimiter is added by the
  // writer after the hook has run, so "|0190|UN|UNIDADE" ends in "|", and the hook of 0990 below
  // that adds its own ends up with two.
  b.OnBeforeWriteRegistro0200 = [](std::string& line) { line = "|0190|UN|UNIDADE"; };
  b.OnWriteRegistro0200 = [](std::string& line) {
    if (line.find("|B|") != std::string::npos) line.clear();
  };
  b.OnAfterWriteRegistro0600 = [](std::string& line) { line = "|XYZ"; };
  b.OnWriteRegistro0990 = [](std::string& line) { line += "|"; };
  const auto lines = Write();
  const std::vector<std::string> expected = {
      "|0000|018|0|01032024|31032024|||||||||A|1|",
      "|0001|0|",
      "|0005||||||||||",  // no postal code: empty, not zeros
      "|0100||||||||||||||",
      "|0190|UN|UNIDADE|",
      "|0200|A|||||00|||||||",
      "|0600||1||",
      "|XYZ|",
      "|0990|9||",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(b.Registro0200Count(), 1);  // the emptied line is not counted
  EXPECT_EQ(b.Registro0190Count(), 1);  // the inserted one is
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& c : b.RecordCounts()) counts.emplace_back(c.REG, c.Count);
  EXPECT_EQ(counts, (std::vector<std::pair<std::string, int>>{{"0000", 1}, {"0001", 1}, {"0005", 1}, {"0100", 1},
                                                              {"0190", 1}, {"0200", 1}, {"0600", 1}, {"XYZ", 1},
                                                              {"0990", 1}}));
}

// A before hook belongs to the list, not to a record: it runs once even if the list is empty. Each
// 0200 has its own list of 0206, hence two calls for two items.
TEST_F(Bloco0Test, ListHooksFireOncePerListEvenWhenEmpty) {
  WithData();
  b.Registro0200New();
  b.Registro0200New();
  int before0206 = 0, before0500 = 0;
  b.OnBeforeWriteRegistro0206 = [&](std::string&) { ++before0206; };
  b.OnBeforeWriteRegistro0500 = [&](std::string&) { ++before0500; };
  Write();
  EXPECT_EQ(before0206, 2);  // once per parent 0200
  EXPECT_EQ(before0500, 1);
}

TEST_F(Bloco0Test, LimpaRegistrosStartsAfresh) {
  WithData();
  b.Registro0150New();
  b.Registro0200New();
  Write();
  EXPECT_EQ(b.Registro0150Count(), 1);
  // Lines, counters and records go, and the single records return to their starting values, so
  // version and IND_MOV must be assigned again before the next file.
  b.LimpaRegistros();
  EXPECT_TRUE(b.Conteudo().empty());
  EXPECT_EQ(b.Registro0150Count(), 0);
  EXPECT_EQ(b.Registro0200Count(), 0);
  EXPECT_EQ(b.LinesWritten(), 0);
  EXPECT_TRUE(b.Registro0001->Registro0150.Empty());
  EXPECT_EQ(b.Registro0001->IND_MOV, TFiscIndMov::imSemDados);
  EXPECT_EQ(b.Registro0000->COD_VER, V::vlVersao100);
}

TEST_F(Bloco0Test, Searches) {
  auto* p = b.Registro0150New();
  // A code that looks like a CPF, on a participant without one: a search text of eleven characters
  // is compared with CPF alone, so this participant is not found by its own code.
  p->COD_PART = "12345678901";
  p->CPF = "";
  auto* q = b.Registro0150New();
  q->COD_PART = "C2";
  q->CPF = "11144477735";
  q->CNPJ = "11222333000181";
  const auto& list = b.Registro0001->Registro0150;
  EXPECT_FALSE(list.LocalizaRegistro("12345678901"));  // eleven characters: CPF only
  EXPECT_TRUE(list.LocalizaRegistro("11144477735"));
  EXPECT_TRUE(list.LocalizaRegistro("11222333000181"));
  EXPECT_TRUE(list.LocalizaRegistro("C2"));
  EXPECT_FALSE(list.LocalizaRegistro("c2"));

  b.Registro0450New()->COD_INF = "1";
  auto* inf = b.Registro0450New();
  inf->COD_INF = "2";
  inf->TXT = "Texto";
  const auto& infos = b.Registro0001->Registro0450;
  EXPECT_TRUE(infos.LocalizaRegistro("2"));
  // With true the search goes by the text and returns the code of the record found; with false it
  // goes by the code. An empty string means that nothing was found.
  EXPECT_EQ(infos.LocalizaRegistro("Texto", true), "2");
  EXPECT_EQ(infos.LocalizaRegistro("2", false), "2");
  EXPECT_EQ(infos.LocalizaRegistro("3", false), "");
  b.Registro0190New()->UNID = "UN";
  EXPECT_TRUE(b.Registro0001->Registro0190.LocalizaRegistro("UN"));
  EXPECT_FALSE(b.Registro0001->Registro0190.LocalizaRegistro("un"));
}

}  // namespace
}  // namespace taxfiles::efd
