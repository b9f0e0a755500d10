/*
 * Exercises block 0 by filling its records, writing them to the block's line buffer and comparing
 * exact lines, counts and messages. The fixture sets the separator, mask, period and a 0000
 * record, and collects what OnError receives. Tests mostly write the tree from 0001 with Write0001
 * and pick single lines with LineOf. A child record joins the latest parent, so the order of the
 * New calls shapes the tree. Faulty field values are mostly reported while the lines are still
 * written, whereas a missing parent throws.
 */
#include "taxfiles/contribuicoes/Bloco_0.h"

#include <algorithm>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/ObjectList.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"

namespace taxfiles::contribuicoes {
namespace {

class Bloco0Test : public ::testing::Test {
protected:
  Bloco0Test() {
    b0.Delimitador = "|";
    b0.CurMascara = "#0.00";
    b0.TrimString = true;
    b0.DT_INI = rtl::TDateTime::EncodeDate(2024, 3, 1);
    // Messages are only stored, so writing goes on after each one and a test can compare both the
    // messages and the lines.
    b0.OnError = [this](const std::string& m) { errors.push_back(m); };
    // Tests change this record through b0.Registro0000, so it must exist before they run. Layout
    // 3.20 is written as 006.
    b0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
  }

  // The lines of 0001 and its tree.
  std::vector<std::string> Write0001() {
    // Only the lines are cleared, not the records: a second call writes the records filled so far
    // again, without the earlier lines in the result.
    b0.Conteudo().clear();
    b0.WriteRegistro0001();
    return b0.Conteudo();
  }
  // Finds the first line of a record type in the block's current buffer, so a write must come
  // before it. The bars on both sides tie the match to the whole REG field at the line's start,
  // and "(none)" lets a test state absence as a plain comparison.
  std::string LineOf(const std::string& reg) {
    for (const auto& l : b0.Conteudo())
      if (l.rfind("|" + reg + "|", 0) == 0) return l;
    return "(none)";
  }

  TBloco_0 b0;
  std::vector<std::string> errors;
};

TEST_F(Bloco0Test, WithoutDataOnlyTheFrame) {
  // The records below are filled on purpose: with imSemDados the writer must stop after 0001,
  // leaving them out of both the lines and the counts.
  b0.Registro0001New()->IND_MOV = TFiscIndMov::imSemDados;
  b0.Registro0100New()->NOME = "X";
  b0.Registro0140New();
  b0.Registro0150New()->NOME = "Y";
  b0.WriteRegistro0000();
  b0.WriteRegistro0001();
  b0.WriteRegistro0990();
  ASSERT_EQ(b0.Conteudo().size(), 3u);
  EXPECT_EQ(b0.Conteudo()[1], "|0001|1|");
  // The closing line counts itself: 0000, 0001 and 0990 make 3.
  EXPECT_EQ(b0.Conteudo()[2], "|0990|3|");
  EXPECT_EQ(b0.Registro0100Count(), 0);
  EXPECT_EQ(b0.Registro0150Count(), 0);
}

TEST_F(Bloco0Test, HeaderCodes) {
  auto& r = *b0.Registro0000;
  r.TIPO_ESCRIT = TFiscTipoEscrit::tpEscrRetificadora;
  r.NUM_REC_ANTERIOR = "123456";
  r.IND_SIT_ESP = TFiscIndSitEsp::indSitFusao;
  r.IND_NAT_PJ = TFiscIndNatPJ::indNatPJNenhum;
  r.IND_ATIV = TFiscIndAtiv::indAtivoOutros;
  r.SUFRAMA = "";
  b0.WriteRegistro0000();
  // Eight empty fields separate the receipt from the final 9 of IND_ATIV. The block's DT_INI does
  // not fill the header's dates, which come from the record, and indNatPJNenhum writes nothing.
  EXPECT_EQ(b0.Conteudo().back(), "|0000|006|1|2|123456|||||||||9|");
  r.TIPO_ESCRIT = TFiscTipoEscrit::tpEscrOriginal;  // the receipt only for a rectifying file
  r.COD_VER = TFiscCodVer::vlVersao101;
  // A filled SUFRAMA is padded with zeros to nine digits, 12345 giving 000012345, while the empty
  // one above stayed empty.
  r.SUFRAMA = "12345";
  b0.WriteRegistro0000();
  EXPECT_EQ(b0.Conteudo().back(), "|0000|002|0|2||||||||000012345||9|");
  // A version outside the known ones has no code to write, so the header throws instead of
  // reporting through OnError.
  r.COD_VER = static_cast<TFiscCodVer>(9);
  EXPECT_THROW(b0.WriteRegistro0000(), EFiscSPEDPisCofinsException);
}

TEST_F(Bloco0Test, RegimeByLayoutVersion) {
  using V = TFiscCodVer;
  using I = TFiscCodIncTrib;
  struct Case {
    V versao;
    I regime;
    TFiscIndAproCred metodo;
    TFiscIndAtiv atividade;
    const char* line;
    bool receitas;  // 0111 follows
  };
  const auto direta = TFiscIndAproCred::indMetodoApropriacaoDireta;
  const auto rateio = TFiscIndAproCred::indMetodoDeRateioProporcional;
  const auto comercio = TFiscIndAtiv::indAtivComercio;
  for (const Case c : {
           Case{V::vlVersao100, I::codEscrOpIncCumulativo, rateio, comercio, "|0110|2|2|1|", false},
           Case{V::vlVersao200, I::codEscrOpIncCumulativo, rateio, comercio, "|0110|2||1|", false},
           Case{V::vlVersao310, I::codEscrOpIncCumulativo, direta, comercio, "|0110|2||1|1|", false},
           Case{V::vlVersao310, I::codEscrOpIncNaoCumulativo, direta, comercio, "|0110|1|1|1||", false},
           Case{V::vlVersao320, I::codEscrOpIncCumulativo, direta, TFiscIndAtiv::indAtivoFincanceira, "|0110|2||1||",
                false},
           Case{V::vlVersao320, I::codEscrOpIncNaoCumulativo, rateio, comercio, "|0110|1|2|1||", true},
           Case{V::vlVersao320, I::codEscrOpIncAmbos, rateio, comercio, "|0110|3|2|1||", true},
       }) {
    b0.Registro0000->COD_VER = c.versao;
    b0.Registro0000->IND_ATIV = c.atividade;
    // The block is not cleared between passes. LineOf takes the first match, so an older 0110
    // still written ahead of this one would fail the comparison.
    auto* r = b0.Registro0110New();
    r->COD_INC_TRIB = c.regime;
    r->IND_APRO_CRED = c.metodo;
    r->COD_TIPO_CONT = TFiscCodTipoCont::codIndTipoConExclAliqBasica;
    r->IND_REG_CUM = TFiscIndRegCum::codRegimeCaixa;
    // Filled in every pass, so a missing 0111 can only come from the writer's own condition and
    // not from a lack of data.
    b0.Registro0111New()->REC_BRU_TOTAL = rtl::Currency::FromDouble(1000);
    const auto lines = Write0001();
    EXPECT_EQ(LineOf("0110"), c.line);
    EXPECT_EQ(LineOf("0111"), c.receitas ? "|0111|0,00|0,00|0,00|0,00|1000,00|" : "(none)") << c.line;
  }
}

TEST_F(Bloco0Test, EstablishmentTables) {
  b0.Registro0140New()->COD_EST = "1";
  b0.Registro0145New();  // no regime: no 0145
  auto* brasil = b0.Registro0150New();
  brasil->COD_PART = "B";
  brasil->NOME = "B";
  brasil->COD_PAIS = "1058";
  // Both participants carry the same municipality, but only the one with country 1058 has it
  // written; for 02496 the field is left blank.
  brasil->COD_MUN = 3550308;
  auto* fora = b0.Registro0150New();
  fora->COD_PART = "F";
  fora->NOME = "F";
  fora->COD_PAIS = "02496";
  fora->COD_MUN = 3550308;
  auto* item = b0.Registro0200New();
  item->COD_ITEM = "1";
  item->TIPO_ITEM = TFiscTipoItem::tiOutras;
  b0.Registro0205New()->DESCR_ANT_ITEM = "ANTIGO";
  // A fuel code of blanks alone yields no 0206 and is not counted, which is why the count below is
  // 1 although two were created.
  b0.Registro0206New()->COD_COMB = "   ";
  b0.Registro0200New()->COD_ITEM = "2";
  // Belongs to item 2, the latest 0200, and so is written after that item's line.
  b0.Registro0206New()->COD_COMB = "810101001";
  auto* tab = b0.Registro0208New();
  tab->COD_TAB = TFiscIndCodIncidencia::codIndTabII;
  tab->COD_GRU = "01";
  tab->MARCA_COM = "MARCA";
  b0.Registro0400New()->COD_NAT = "N";
  b0.Registro0450New()->COD_INF = "I";
  const auto lines = Write0001();
  // No 0110 was created, yet one is written with default codes. Item 2 likewise shows 00, the
  // default of TIPO_ITEM.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "|0001|0|", "|0110|1|1|1||", "|0140|1||||||||",
                       "|0150|B|B|1058||||3550308||||||", "|0150|F|F|02496||||||||||",
                       "|0200|1|||||99||||||", "|0205|ANTIGO||||", "|0200|2|||||00||||||", "|0206|810101001|",
                       "|0208|02|01|MARCA|", "|0400|N||", "|0450|I||"}));
  EXPECT_EQ(b0.Registro0145Count(), 0);
  EXPECT_EQ(b0.Registro0150Count(), 2);
  EXPECT_EQ(b0.Registro0205Count(), 1);
  EXPECT_EQ(b0.Registro0206Count(), 1);
  EXPECT_EQ(b0.Registro0208Count(), 1);
  b0.WriteRegistro0990();
  EXPECT_EQ(b0.Conteudo().back(), "|0990|13|");  // the 12 lines above and itself

  // With a regime code the 0145 appears, its unset amounts written as 0,00.
  b0.Registro0145New()->COD_INC_TRIB = "1";
  Write0001();
  EXPECT_EQ(LineOf("0145"), "|0145|1|0,00|0,00|0,00||");
}

// 2014 is not a leap year, so 28 February and 1 March are neighbouring days and the two passes fix
// the exact start of the gate, judged by DT_INI.
TEST_F(Bloco0Test, PeriodGateOfTheSCPs) {
  for (const auto& [day, written] : {std::pair{rtl::TDateTime::EncodeDate(2014, 2, 28), false},
                                     std::pair{rtl::TDateTime::EncodeDate(2014, 3, 1), true}}) {
    // Removes the SCP and the count of the previous pass, so each date is tested with one record.
    b0.LimpaRegistros();
    b0.DT_INI = day;
    auto* scp = b0.Registro0035New();
    scp->COD_SCP = "12345678000195";
    scp->DESC_SCP = "SCP";
    Write0001();
    EXPECT_EQ(LineOf("0035"), written ? "|0035|12345678000195|SCP||" : "(none)");
    EXPECT_EQ(b0.Registro0035Count(), written ? 1 : 0);
  }
}

TEST_F(Bloco0Test, AccountsCostCentresAndRevenueComposition) {
  auto* a = b0.Registro0500New();
  a->COD_NAT_CC = TFiscNaturezaConta::ncgOutras;
  a->IND_CTA = TFiscIndCTA::indCTAnalitica;
  a->COD_CTA = "9";
  a->DT_ALT = rtl::TDateTime::EncodeDate(2024, 1, 2);
  a->NIVEL = "1";
  a->NOME_CTA = "CAIXA";
  auto* cc = b0.Registro0600New();
  cc->DT_ALT = rtl::TDateTime::EncodeDate(2024, 1, 2);
  cc->COD_CCUS = "CC1";
  cc->CCUS = "LOJA";
  Write0001();
  EXPECT_EQ(LineOf("0500"), "|0500|02012024|09|A|1|9|CAIXA|||");
  EXPECT_EQ(LineOf("0600"), "|0600|02012024|CC1|LOJA|");
  EXPECT_EQ(LineOf("0900"), "(none)");  // absent until asked for
  // The account and the cost centre have their required fields, so nothing may be reported up to
  // here.
  EXPECT_TRUE(errors.empty());

  auto* r = b0.Registro0900New();
  // 0900 is a single record: asking again returns the same object and keeps what was filled.
  EXPECT_EQ(b0.Registro0900New(), r);
  r->REC_TOTAL_BLOCO_C = 1234.5;
  r->REC_NRB_BLOCO_C = 10;
  Write0001();
  // An unset total is written as 0,00, while the unset amount beside it stays empty; only the pair
  // of block C has both values.
  EXPECT_EQ(LineOf("0900"), "|0900|0,00||1234,50|10,00|0,00||0,00||0,00||0,00||0,00||");
}

// Each case starts from a header with a valid municipality and state, adds its own faults, and
// expects the block's messages in exactly this order.
TEST_F(Bloco0Test, Checks) {
  struct Case {
    std::function<void()> fill;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {[this] {
         auto& r = *b0.Registro0000;
         // The last check digit is wrong: the same number ending in 81 is the valid one used in
         // ParentsAndSearches.
         r.CNPJ = "11222333000180";
         r.UF = "XX";
         r.COD_MUN = 1234;
       },
       {"(0-0000) ENTIDADE: O CNPJ \"11222333000180\" digitado é inválido!",
        "(0-0000) ENTIDADE: A UF \"XX\" digitada é inválido!",
        "(0-0000) ENTIDADE: O código do município \"1234\" digitado é inválido!"}},
      {[this] { b0.Registro0100New()->NOME = "FULANO"; },
       {"(0-0100) CONTADOR FULANO: O CNPJ/CPF é obrigatório!", "(0-0100) CONTADOR FULANO: O CRC é obrigatório!",
        "(0-0100) CONTADOR FULANO: O código do município \"0\" digitado é inválido!"}},
      {[this] {
         auto* c = b0.Registro0100New();
         c->CPF = "12345678900";
         c->CRC = "1SP";
         c->COD_MUN = 3550308;
       },
       // A nameless accountant: the name comes first, the rest names no one.
       {"(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!",
        "(0-0100) CONTADOR: O CPF \"12345678900\" digitado é inválido!"}},
      {[this] {
         b0.Registro0140New();
         auto* p = b0.Registro0150New();
         p->COD_PART = "P1";
         p->CNPJ = "1";
         p->CPF = "2";
       },
       // Each names the participant it belongs to.
       {"participante P1: (0-0150) P1-, o CNPJ \"1\" digitado é inválido!",
        "participante P1: (0-0150) P1-, o CPF \"2\" digitado é inválido!",
        "participante P1: (0-0150) O nome do participante é obrigatório!"}},
      {[this] {
         b0.Registro0140New();
         b0.Registro0200New()->COD_GEN = "7";
         // The pair shows that the code needs its leading zero: "7" is reported and "07" is not.
         b0.Registro0200New()->COD_GEN = "07";
       },
       {"(0-0200) O código do gênero \"7\" digitado é inválido!"}},
      {[this] {
         auto* conta = b0.Registro0500New();
         // Values outside both enumerations turn into empty text, hence the empty quotes in the
         // messages. Unlike an unknown layout version, they do not throw.
         conta->COD_NAT_CC = static_cast<TFiscNaturezaConta>(9);
         conta->IND_CTA = static_cast<TFiscIndCTA>(5);
       },
       {"(0-0500) O código da natureza da conta/grupo de contas \"\" digitado é inválido!",
        "(0-0500) O indicador \"\" do tipo de conta, deve ser informado  S ou A!"}},
  };
  for (const auto& c : cases) {
    b0.LimpaRegistros();
    // Set again after the clearing and before fill, so the header adds no messages of its own
    // unless the case spoils it.
    b0.Registro0000->COD_MUN = 3550308;
    b0.Registro0000->UF = "SP";
    errors.clear();
    c.fill();
    b0.WriteRegistro0000();
    const auto lines = Write0001();
    // The block's own checks; the layout's marks are tested on their own.
    std::vector<std::string> own;
    // Looks for the mark anywhere in the text, because the messages of 0150 begin with the
    // participant's name.
    std::copy_if(errors.begin(), errors.end(), std::back_inserter(own),
                 [](const std::string& m) { return m.find("(0-") != std::string::npos; });
    EXPECT_EQ(own, c.messages);
    EXPECT_GE(lines.size(), 2u);  // the lines are written all the same
  }
}

TEST_F(Bloco0Test, TheLayoutsRequiredFieldsAndLongestTextsAreReported) {
  b0.Registro0140New()->NOME = "POSTO";
  auto* u = b0.Registro0190New();
  u->UNID = "LITROS1";  // one more than the layout's 6
  u->DESCR = "LITRO";
  auto* p = b0.Registro0200New();
  p->COD_ITEM = "10";
  p->DESCR_ITEM = "GASOLINA COMUM";  // and no unit
  const auto lines = Write0001();
  // Counts whole, identical messages, so an expected 1 also fails when the same fault is reported
  // twice.
  const auto has = [this](const std::string& m) { return std::count(errors.begin(), errors.end(), m); };
  EXPECT_EQ(has("Registro 0200 do item 10, campo UNID_INV: campo obrigatório não informado."), 1);
  EXPECT_EQ(has("Registro 0190, campo UNID: o texto tem 7 caracteres, mais que os 6 do leiaute."), 1);
  EXPECT_EQ(has("Registro 0140, campo CNPJ: campo obrigatório não informado."), 1);
  EXPECT_EQ(has("Registro 0200, campo COD_ITEM: campo obrigatório não informado."), 0);
  EXPECT_TRUE(LineOf("0200").starts_with("|0200|10|GASOLINA COMUM||||00|")) << "written all the same";
}

TEST_F(Bloco0Test, ParentsAndSearches) {
  try {
    b0.Registro0150New();
    FAIL();
  } catch (const EFiscSPEDPisCofinsException& e) {
    EXPECT_STREQ(e.what(), "O registro 0150 deve ser filho do registro 0140, e não existe nenhum 0140 pai!");
  }
  // Without any 0140, neither its direct child 0145 nor the deeper 0205 can be created.
  EXPECT_THROW(b0.Registro0145New(), taxfiles::EListError);
  EXPECT_THROW(b0.Registro0205New(), taxfiles::EListError);
  b0.Registro0140New();
  b0.Registro0200New();
  b0.Registro0140New();
  try {
    b0.Registro0205New();  // the last 0140 has no item, although an earlier one has
    FAIL();
  } catch (const EFiscSPEDPisCofinsException& e) {
    EXPECT_STREQ(e.what(), "O registro 0205 deve ser filho do registro 0200, e não existe nenhum 0200 pai!");
  }
  EXPECT_THROW(b0.Registro0206New(), taxfiles::EListError);
  auto* p = b0.Registro0150New();
  p->COD_PART = "P1";
  p->CNPJ = "11222333000181";
  p->CPF = "52998224725";
  // The participant was added after the second 0140, so it is in the list of the last
  // establishment.
  const auto& list = b0.Registro0001->Registro0140.Last()->Registro0150;
  // One search accepts the CNPJ, the CPF or the participant's code.
  EXPECT_TRUE(list.LocalizaRegistro("11222333000181"));
  EXPECT_TRUE(list.LocalizaRegistro("52998224725"));
  EXPECT_TRUE(list.LocalizaRegistro("P1"));
  EXPECT_FALSE(list.LocalizaRegistro("P2"));
  b0.Registro0500New()->COD_CTA = "1.01";
  EXPECT_TRUE(b0.Registro0001->Registro0500.LocalizaRegistro("1.01"));
  // The whole code must match: "1.0" is only the beginning of "1.01" and is not found.
  EXPECT_FALSE(b0.Registro0001->Registro0500.LocalizaRegistro("1.0"));
}

TEST_F(Bloco0Test, LimpaRegistrosStartsAfresh) {
  b0.Registro0100New();
  b0.Registro0900New();
  Write0001();
  b0.LimpaRegistros();
  EXPECT_TRUE(b0.Conteudo().empty());
  // 0001 can be used straight after the clearing, with empty lists, while the optional 0900 is
  // back to null.
  EXPECT_TRUE(b0.Registro0001->Registro0100.Empty());
  EXPECT_FALSE(b0.Registro0001->Registro0900);
  EXPECT_EQ(b0.Registro0100Count(), 0);
  EXPECT_EQ(b0.LinesWritten(), 0);
}

}  // namespace
}  // namespace taxfiles::contribuicoes
