/*
 * Checks how four blocks of the fiscal file, G, H, K and 1, create, check and write their records.
 * Each block has a fixture whose constructor creates the opening record, marked as having data,
 * and whose Write runs the opening and then the closing writer and returns the lines held in b.
 * Tests fill b through the New calls, parents before children, set layout, period or state, call
 * Write, and then look at lines, counts, collected errors or the exception raised. LimpaRegistros
 * empties b between cases, after which the opening record is created again before the next Write.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/efd/Bloco_1.h"
#include "taxfiles/efd/Bloco_G.h"
#include "taxfiles/efd/Bloco_H.h"
#include "taxfiles/efd/Bloco_K.h"
#include "taxfiles/efd/tests/BlocoTestSupport.h"

namespace taxfiles::efd {
namespace {

using V = TFiscVersaoLeiauteSPEDFiscal;
using rtl::Currency;
using rtl::TDateTime;

// "O registro <child> deve ser filho do registro <parent>, ..." as creation
// raises it under an empty parent.
std::string FaltaPai(const std::string& child, const std::string& parent) {
  return "O registro " + child + " deve ser filho do registro " + parent + ", e não existe nenhum " + parent + " pai!";
}

// The creation is kept as a callable because it has to run inside CreationMessage, which turns the
// refusal into the text compared with expected.
struct Creation {
  std::function<void()> make;
  std::string expected;  // the parent message, "list" for the list's index error
};

// Cases run in list order against the same block, so one that succeeded would change what the
// later ones see. The lists passed here hold refused creations only. A mismatch prints the
// position of the case, counted from 0.
void ExpectCreations(const std::vector<Creation>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(CreationMessage(cases[i].make), cases[i].expected) << "case " << i;
}

// ------------------------------------------------------------------ block G

class BlocoGTest : public BlocoTest<TBloco_G> {
protected:
  BlocoGTest() { b.RegistroG001New()->IND_MOV = TFiscIndMov::imComDados; }
  // The child records hang under G001 and come out with it, so these two calls give the whole
  // block. G990 has to come last because it carries the line total.
  std::vector<std::string> Write() {
    b.WriteRegistroG001();
    b.WriteRegistroG990();
    return b.Conteudo();
  }
  // Builds one asset from G110 down to G140. The calls must stay in this order, since a New is
  // refused while its parent is missing: G126 and G130 both hang under G125, and G140 under G130.
  void FillAsset() {
    b.RegistroG110New();
    auto* bem = b.RegistroG125New();
    bem->NUM_PARC = 7;
    bem->TIPO_MOV = TFiscMovimentoBens::mbcCI;
    b.RegistroG126New();
    b.RegistroG130New();
    b.RegistroG140New()->COD_ITEM = "ATIVO1";
  }
};

TEST_F(BlocoGTest, AnAssetByLayout) {
  struct Case {
    V version;
    std::map<std::string, int> fields;  // 0: not written
  };
  // Counts leave out the record name, and a record missing from a map is not checked for that
  // layout. The number does not simply grow with the layout: G110 has 11 fields under vlVersao102
  // and 9 under vlVersao112, while G140 goes from 2 to 8 between vlVersao112 and vlVersao117.
  const std::vector<Case> cases = {
      {V::vlVersao117, {{"G110", 9}, {"G125", 9}, {"G126", 8}, {"G130", 8}, {"G140", 8}}},
      {V::vlVersao112, {{"G110", 9}, {"G130", 7}, {"G140", 2}}},
      {V::vlVersao102, {{"G110", 11}, {"G125", 10}, {"G126", 0}}},
      {V::vlVersao101, {{"G110", 0}, {"G125", 0}, {"G130", 0}}},
  };
  for (const auto& k : cases) {
    b.LimpaRegistros();
    b.RegistroG001New()->IND_MOV = TFiscIndMov::imComDados;
    // Creation does not depend on the layout here: FillAsset succeeds even under vlVersao101. What
    // a layout leaves out shows only in the written lines and in the counts.
    Versao(k.version);
    FillAsset();
    Write();
    for (const auto& [reg, fields] : k.fields) {
      if (fields == 0) {
        EXPECT_TRUE(LinesOf(reg).empty()) << reg;
        continue;
      }
      EXPECT_EQ(FieldCount(LineOf(reg)), fields) << LineOf(reg);
    }
  }
  // Under the layouts without G110 nothing of the asset is counted either.
  EXPECT_EQ(b.RegistroG110Count(), 0);
  // The block still holds the last case, vlVersao101. Its two lines are G001 and G990, which
  // counts itself.
  EXPECT_EQ(b.Conteudo().back(), "|G990|2|");
}

// The parent message is about the direct parent only. If a level further up is empty, reaching
// down to that parent fails first with the list's index error. So G140 without a G110 gives
// "list", while G126 under a G110 that has no G125 gives the message.
TEST_F(BlocoGTest, EachRecordNeedsItsParent) {
  ExpectCreations({
      {[&] { b.RegistroG125New(); }, FaltaPai("G125", "G110")},
      {[&] { b.RegistroG140New(); }, "list"},  // no G110 at all
  });
  b.RegistroG110New();
  ExpectCreations({
      {[&] { b.RegistroG126New(); }, FaltaPai("G126", "G125")},
      {[&] { b.RegistroG130New(); }, FaltaPai("G130", "G125")},
  });
  EXPECT_TRUE(b.RegistroG001->RegistroG110[0]->RegistroG125.Empty());  // nothing made by a refused creation
}

// FillAsset uses item ATIVO1, but only ATIVO2 is added to block 0 here. The unknown item is
// collected as an error exactly once and does not stop the writing: the G140 line is still there.
TEST_F(BlocoGTest, ItemsAreLookedUpInBlock0) {
  FillAsset();
  b0.Registro0200New()->COD_ITEM = "ATIVO2";
  Write();
  // Index 0 holds the record name, so 3 and 8 are the positions after it. NUM_PARC 7 is padded to
  // three digits, giving 007.
  EXPECT_EQ(FieldsOf(LineOf("G125")).at(3), "CI");
  EXPECT_EQ(FieldsOf(LineOf("G125")).at(8), "007");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "(G-G140) ITENS: O código do item \"ATIVO1\" não existe no registro 0200!"),
            1);
  EXPECT_EQ(LinesOf("G140").size(), 1u);
  // Nothing is written from here on, so the opening record is not set up again. With G110 and G125
  // present and G130 missing, G140 now gets the parent message instead of the index error.
  b.LimpaRegistros();
  b.RegistroG110New();
  b.RegistroG125New();
  EXPECT_EQ(CreationMessage([&] { b.RegistroG140New(); }),
            "O registro G140 deve ser filho do registro G130, e não existe nenhum G130 pai!");
}

// ------------------------------------------------------------------ block H

class BlocoHTest : public BlocoTest<TBloco_H> {
protected:
  BlocoHTest() { b.RegistroH001New()->IND_MOV = TFiscIndMov::imComDados; }
  std::vector<std::string> Write() {
    b.WriteRegistroH001();
    b.WriteRegistroH990();
    return b.Conteudo();
  }
};

TEST_F(BlocoHTest, InventoryByLayoutAndPeriod) {
  struct Case {
    const char* what;
    int year, month;
    V version;
    TFiscIndPerfil perfil;
    std::string motivo;  // the H005's fourth field; "-": none
    std::map<std::string, int> fields;
  };
  // Period matters as well as layout: June 2012 uses vlVersao104, newer than the vlVersao103 of
  // July 2012, yet only July writes the motive and H011. The same MOT_INV member is also expected
  // as "06" in 2024 and 2014 but as "05" in the July 2012 case, so its code cannot be checked
  // without the rest of the case.
  const std::vector<Case> cases = {
      {"2024", 2024, 3, V::vlVersao117, TFiscIndPerfil::pfPerfilA, "06",
       {{"H005", 3}, {"H010", 10}, {"H011", 1}, {"H020", 3}, {"H030", 4}}},
      {"2014", 2014, 12, V::vlVersao107, TFiscIndPerfil::pfPerfilA, "06", {{"H010", 9}}},
      {"junho de 2012", 2012, 6, V::vlVersao104, TFiscIndPerfil::pfPerfilA, "-", {{"H011", 0}, {"H020", 0}}},
      {"julho de 2012, 004", 2012, 7, V::vlVersao103, TFiscIndPerfil::pfPerfilD, "05", {{"H011", 1}, {"H020", 0}}},
      {"2011, 004, perfil A", 2011, 7, V::vlVersao103, TFiscIndPerfil::pfPerfilA, "-", {{"H030", 0}}},
  };
  for (const auto& k : cases) {
    b.LimpaRegistros();
    b.RegistroH001New()->IND_MOV = TFiscIndMov::imComDados;
    SetPeriod(k.year, k.month);
    Versao(k.version);
    b0.Registro0000->IND_PERFIL = k.perfil;
    // The whole tree is created for every case, including records the case expects to be left out.
    // Their absence from the lines is therefore the work of the writer, not of missing input.
    auto* inv = b.RegistroH005New();
    inv->MOT_INV = TFiscMotInv::miControleMercadoriaSujeitaST;
    b.RegistroH010New()->COD_ITEM = "001";
    b.RegistroH011New();
    b.RegistroH020New();
    b.RegistroH020New();
    b.RegistroH030New();
    Write();
    const auto h005 = FieldsOf(LineOf("H005"));
    // A motive that is not written leaves no index 3. The size check turns that into "-" instead
    // of reading past the end of the vector.
    EXPECT_EQ(h005.size() > 3 ? h005[3] : "-", k.motivo) << k.what;
    for (const auto& [reg, fields] : k.fields) {
      if (fields == 0) {
        EXPECT_TRUE(LinesOf(reg).empty()) << k.what << " " << reg;
        continue;
      }
      EXPECT_EQ(FieldCount(LineOf(reg)), fields) << k.what << " " << LineOf(reg);
    }
  }
  // The records of the last case are still in the block, so the lookup by item code has its "001"
  // to find.
  EXPECT_TRUE(b.RegistroH001->RegistroH005.Last()->RegistroH010.LocalizaRegistro("001"));
}

TEST_F(BlocoHTest, EachRecordNeedsItsParent) {
  ExpectCreations({
      {[&] { b.RegistroH010New(); }, FaltaPai("H010", "H005")},
      {[&] { b.RegistroH011New(); }, "list"},  // no H005 at all
  });
  b.RegistroH005New();
  ExpectCreations({
      {[&] { b.RegistroH011New(); }, FaltaPai("H011", "H010")},
      {[&] { b.RegistroH020New(); }, FaltaPai("H020", "H010")},
      {[&] { b.RegistroH030New(); }, FaltaPai("H030", "H010")},
  });
}

// Children of an item are written by record type, H011, then both H020, then H030, and the closing
// record ends the block.
TEST_F(BlocoHTest, TheOrderOfAnItemsChildren) {
  b.RegistroH005New();
  b.RegistroH010New();
  b.RegistroH011New();
  b.RegistroH020New();
  b.RegistroH020New();
  b.RegistroH030New();
  Write();
  std::vector<std::string> regs;
  // Each line starts with a bar, so the four characters after it are the record code: "|H010|..."
  // gives H010.
  for (const auto& l : b.Conteudo()) regs.push_back(l.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"H001", "H005", "H010", "H011", "H020", "H020", "H030", "H990"}));
  b.LimpaRegistros();
  EXPECT_EQ(CreationMessage([&] { b.RegistroH010New(); }),
            "O registro H010 deve ser filho do registro H005, e não existe nenhum H005 pai!");
  // With no H005 there is no item list to look into, so H020 fails with the index error, whereas
  // H010, whose direct parent is missing, gets the message above.
  EXPECT_EQ(CreationMessage([&] { b.RegistroH020New(); }), "list");
}

// ------------------------------------------------------------------ block K

class BlocoKTest : public BlocoTest<TBloco_K> {
protected:
  BlocoKTest() { b.RegistroK001New()->IND_MOV = TFiscIndMov::imComDados; }
  std::vector<std::string> Write() {
    b.WriteRegistroK001();
    b.WriteRegistroK990();
    return b.Conteudo();
  }
  // Takes the dates from the block's own period, because a K100 that starts or ends outside it is
  // refused when written. SetPeriod must therefore be called before this, not after.
  TRegistroK100* Periodo() {
    auto* k100 = b.RegistroK100New();
    k100->DT_INI = b.DT_INI;
    k100->DT_FIN = b.DT_FIN;
    return k100;
  }
  // Every record of the block, with values its checks accept.
  void FillEveryRecord() {
    // K100 comes first, as the others hang under it. The values are the ones the checks demand:
    // the stock date equals DT_FIN, the K220 and K300 dates lie inside the period, and K291, K292,
    // K301 and K302 have quantities above zero.
    Periodo();
    b.RegistroK200New()->DT_EST = b.DT_FIN;
    b.RegistroK210New()->QTD_ORI = 1.5;
    b.RegistroK215New();
    b.RegistroK220New()->DT_MOV = b.DT_INI;
    b.RegistroK230New();
    b.RegistroK235New();
    b.RegistroK250New()->DT_PROD = b.DT_INI;
    b.RegistroK255New();
    b.RegistroK260New();
    b.RegistroK265New();
    auto* correcao = b.RegistroK270New();
    // Only the negative correction is filled, so one K270 line shows both a zero quantity and a
    // written one.
    correcao->QTD_COR_NEG = 2;
    b.RegistroK275New();
    b.RegistroK280New();
    b.RegistroK290New();
    b.RegistroK291New()->QTD = 1;
    b.RegistroK292New()->QTD = 1;
    b.RegistroK300New()->DT_PROD = b.DT_FIN;
    b.RegistroK301New()->QTD = 1;
    b.RegistroK302New()->QTD = 1;
  }
};

// Fields per record, not counting the record name: "|K010|0|" counts as 1. The table holds for the
// complete layout only, as the simplified one drops several of these records.
const std::map<std::string, int> kFieldsK = {
    {"K001", 1}, {"K010", 1}, {"K100", 2}, {"K200", 5}, {"K210", 5}, {"K215", 2}, {"K220", 5}, {"K230", 5},
    {"K235", 4}, {"K250", 3}, {"K255", 4}, {"K260", 6}, {"K265", 3}, {"K270", 7}, {"K275", 4}, {"K280", 6},
    {"K290", 3}, {"K291", 2}, {"K292", 2}, {"K300", 1}, {"K301", 2}, {"K302", 2}, {"K990", 1}};

TEST_F(BlocoKTest, EveryRecordAndTheReducedLayout) {
  b.RegistroK010New()->IND_TIPO_LEIAUTE = TFiscIndTipoLeiaute::itlCompleto;
  FillEveryRecord();
  const auto lines = Write();
  // The result has to reach the size of the table, so the comparison covers the whole table and
  // not just the records that happen to be found.
  EXPECT_EQ(CheckFieldCounts(lines, kFieldsK), kFieldsK.size());
  EXPECT_EQ(FieldsOf(LineOf("K210")).at(5), "1,500000");
  EXPECT_EQ(FieldsOf(LineOf("K270")).at(5), "");  // a zero correction is empty
  EXPECT_EQ(FieldsOf(LineOf("K270")).at(6), "2,000000");

  // The simplified K010 of 2024 leaves the detail records out.
  b.LimpaRegistros();
  // No K010 is created this time, yet a K010 line with code 0 is expected, and the detail records
  // are left out although FillEveryRecord creates them.
  b.RegistroK001New()->IND_MOV = TFiscIndMov::imComDados;
  FillEveryRecord();
  Write();
  for (const char* reg : {"K210", "K215", "K235", "K255", "K260", "K265", "K275", "K292", "K302"})
    EXPECT_TRUE(LinesOf(reg).empty()) << reg;
  // A record left out of the file is not counted either, even though it exists in memory.
  EXPECT_EQ(b.RegistroK210Count(), 0);
  EXPECT_EQ(LineOf("K010"), "|K010|0|");

  // Before layout 017 there is no K010; before 013 quantities have three decimals.
  b.LimpaRegistros();
  b.RegistroK001New()->IND_MOV = TFiscIndMov::imComDados;
  // The period is set before filling because FillEveryRecord copies its dates. December 2017 is
  // the last month before 2018, and vlVersao111 has code 012, one below the 013 where quantities
  // get more decimals: 1.5 comes out as 1,500 instead of 1,500000.
  SetPeriod(2017, 12);
  Versao(V::vlVersao111);
  FillEveryRecord();
  Write();
  EXPECT_TRUE(LineOf("K010").empty());
  EXPECT_EQ(FieldsOf(LineOf("K210")).at(5), "1,500");
  EXPECT_EQ(FieldCount(LineOf("K220")), 4);  // no QTD_DEST before 2018
}

TEST_F(BlocoKTest, ChecksRefuseTheFile) {
  using Fill = std::function<void(TBloco_K&, TRegistroK100&)>;
  // The dates here are built around a period of March 2024: meio lies inside it, antes is the day
  // before it starts, and the April dates fall after its end.
  const TDateTime meio = TDateTime::EncodeDate(2024, 3, 15);
  const TDateTime antes = TDateTime::EncodeDate(2024, 2, 29);
  // Each function spoils one thing in a block that is otherwise accepted, and the text is the
  // exact message Write must raise. An empty text means the file is accepted.
  const std::vector<std::pair<Fill, std::string>> cases = {
      {[&](TBloco_K&, TRegistroK100& p) { p.DT_INI = antes; }, "A data inicial está fora do periodo do EFD!"},
      {[&](TBloco_K&, TRegistroK100& p) { p.DT_FIN = TDateTime::EncodeDate(2024, 4, 1); },
       "A data final está fora do periodo do EFD!"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK200New()->DT_EST = meio; },
       "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100"},
      {[&](TBloco_K& k, TRegistroK100& p) {
         auto* e = k.RegistroK200New();
         e->DT_EST = p.DT_FIN;
         e->IND_EST = TFiscIndEstoque::estPropTerceirosInformante;
         // Blanks do not count as a filled COD_PART, so the field is still reported as missing.
         e->COD_PART = "  ";
       },
       "O campo COD_PART será obrigatório conforme informação do campo IND_EST"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK210New()->COD_DOC_OS = "OS1"; },
       "O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK210New()->DT_INI_OS = meio; },
       "O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS."},
      {[&](TBloco_K& k, TRegistroK100&) {
         auto* o = k.RegistroK210New();
         o->COD_DOC_OS = "OS1";
         o->DT_INI_OS = TDateTime::EncodeDate(2024, 4, 2);
       },
       "O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100."},
      {[&](TBloco_K& k, TRegistroK100&) {
         auto* o = k.RegistroK210New();
         o->COD_DOC_OS = "OS1";
         // The start lies before the period and is not what gets refused: an order may begin
         // earlier. The refusal comes from the end on 2 April, after DT_FIN.
         o->DT_INI_OS = antes;
         o->DT_FIN_OS = TDateTime::EncodeDate(2024, 4, 2);
       },
       "O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100"},
      {[&](TBloco_K& k, TRegistroK100&) {
         auto* o = k.RegistroK210New();
         o->COD_DOC_OS = "OS1";
         o->DT_INI_OS = meio;
         // Both dates are inside the period, so only their order is wrong: the end on the 10th
         // comes before the start on the 15th.
         o->DT_FIN_OS = TDateTime::EncodeDate(2024, 3, 10);
       },
       "O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK220New()->DT_MOV = antes; },
       "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK230New()->COD_DOC_OP = "OP1"; },
       "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK230New()->DT_FIN_OP = meio; },
       "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP"},
      {[&](TBloco_K& k, TRegistroK100&) {
         auto* op = k.RegistroK230New();
         op->COD_DOC_OP = "OP1";
         op->DT_INI_OP = meio;
         // The order itself is valid, with a start on 15 March. The refusal comes from its K235
         // leaving on 29 February, before production began.
         k.RegistroK235New()->DT_SAIDA = antes;
       },
       "A data de saída deve ser igual ou posterior ao início da produção, informado em DT_INI_OP do Registro K230"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK260New()->DT_SAIDA = TDateTime::EncodeDate(2024, 4, 1); },
       "A data de saída deve ser menor ou igual a DT_FIN do Registro K100"},
      {[&](TBloco_K& k, TRegistroK100& p) { k.RegistroK280New()->DT_EST = p.DT_INI; },
       "A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro "
       "K100"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK290New()->DT_INI_OP = meio; },
       "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OP ou DT_FIN_OP"},
      {[&](TBloco_K& k, TRegistroK100&) {
         k.RegistroK290New();
         k.RegistroK291New()->QTD = 0;
       },
       "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K291"},
      {[&](TBloco_K& k, TRegistroK100&) {
         k.RegistroK290New();
         // K291 gets a valid quantity so that the checks get as far as K292. The wording speaks of
         // negative quantities, but zero is refused as well, as the K291 case above shows.
         k.RegistroK291New()->QTD = 1;
         k.RegistroK292New()->QTD = -1;
       },
       "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K292"},
      {[&](TBloco_K& k, TRegistroK100&) { k.RegistroK300New()->DT_PROD = antes; },
       "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100"},
      {[&](TBloco_K& k, TRegistroK100& p) {
         k.RegistroK300New()->DT_PROD = p.DT_INI;
         k.RegistroK301New()->QTD = 0;
       },
       "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K301"},
      {[&](TBloco_K& k, TRegistroK100& p) {
         k.RegistroK300New()->DT_PROD = p.DT_INI;
         k.RegistroK301New()->QTD = 1;
         k.RegistroK302New()->QTD = 0;
       },
       "Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro K302"},
      // An open order (no end) is legal.
      {[&](TBloco_K& k, TRegistroK100&) {
         auto* o = k.RegistroK210New();
         o->COD_DOC_OS = "OS1";
         o->DT_INI_OS = meio;
       },
       ""},
  };
  for (const auto& [fill, message] : cases) {
    b.LimpaRegistros();
    b.RegistroK001New()->IND_MOV = TFiscIndMov::imComDados;
    b.RegistroK010New()->IND_TIPO_LEIAUTE = TFiscIndTipoLeiaute::itlCompleto;
    // Periodo creates a valid K100 first, and the case may then change its dates or add children
    // to it.
    fill(b, *Periodo());
    // Stays empty when Write accepts the block, which is what the last case expects. Only
    // EFiscSPEDFiscalException is caught; another exception would leave the loop and fail the
    // test.
    std::string raised;
    try {
      Write();
    } catch (const EFiscSPEDFiscalException& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, message);
  }
  b.LimpaRegistros();
  EXPECT_EQ(CreationMessage([&] { b.RegistroK200New(); }),
            "O registro K200 deve ser filho do registro K100, e não existe nenhum K100 pai!");
  Periodo();
  EXPECT_EQ(CreationMessage([&] { b.RegistroK291New(); }),
            "O registro K291 deve ser filho do registro K290, e não existe nenhum K290 pai!");
}

// ------------------------------------------------------------------ block 1

class Bloco1Test : public BlocoTest<TBloco_1> {
protected:
  Bloco1Test() { b.Registro1001New()->IND_MOV = TFiscIndMov::imComDados; }
  std::vector<std::string> Write() {
    b.WriteRegistro1001();
    b.WriteRegistro1990();
    return b.Conteudo();
  }
};

// Fields per record without the record name, for a file of state PE under a layout as recent as
// vlVersao117. Older layouts have fewer fields in 1010 and 1391, and other states do not get 1960
// and 1975; GatesByLayoutAndState covers those.
const std::map<std::string, int> kFields1 = {
    {"1001", 1},  {"1010", 13}, {"1100", 11}, {"1105", 6},  {"1110", 9}, {"1200", 6},  {"1210", 4},  {"1250", 5},
    {"1255", 6},  {"1300", 10}, {"1310", 9},  {"1320", 10}, {"1350", 4}, {"1360", 2},  {"1370", 3},  {"1390", 1},
    {"1391", 22}, {"1400", 3},  {"1500", 26}, {"1510", 20}, {"1600", 3}, {"1601", 5},  {"1700", 7},  {"1710", 2},
    {"1800", 9},  {"1900", 2},  {"1910", 2},  {"1920", 12}, {"1921", 3}, {"1922", 5},  {"1923", 9},  {"1925", 3},
    {"1926", 9},  {"1960", 12}, {"1970", 11}, {"1975", 4},  {"1980", 13}, {"1990", 1}};

// Creates the records beneath 1001, which the caller must already have created. The order matters,
// since children follow their parents. Most records stay at their defaults; the values set below
// are the ones the tests read back or that must raise a numbering error.
void FillEveryRecord(TBloco_1& b) {
  b.Registro1010New();
  b.Registro1100New()->TP_CHC = TFiscConhecEmbarque::ceHNaoIATA;
  b.Registro1105New();
  b.Registro1110New();
  b.Registro1200New();
  b.Registro1210New();
  b.Registro1250New();
  b.Registro1255New();
  b.Registro1300New();
  b.Registro1310New();
  b.Registro1320New();
  b.Registro1350New();
  b.Registro1360New();
  b.Registro1370New();
  b.Registro1390New();
  b.Registro1391New();
  auto* ipm = b.Registro1400New();
  // The blanks around the code must be trimmed, and a COD_ITEM_IPM made only of blanks must not
  // take its place: the line is expected to carry 001.
  ipm->COD_ITEM = " 001 ";
  ipm->COD_ITEM_IPM = "   ";
  auto* conta = b.Registro1500New();
  conta->COD_CONS = TFiscClasseConsumo::ccServicoPublico;
  conta->COD_GRUPO_TENSAO = TFiscGrupoTensao::gtB4b;
  b.Registro1510New();
  b.Registro1600New();
  b.Registro1601New();
  auto* numeros = b.Registro1700New();
  numeros->NUM_DOC_INI = " 123 ";
  // "12A" is not a number and must be reported, while " 123 " is accepted once trimmed. The 1710
  // below has no final number at all, which is reported too.
  numeros->NUM_DOC_FIN = "12A";
  numeros->NUM_AUT = "9";
  b.Registro1710New()->NUM_DOC_INI = "1";
  b.Registro1800New();
  b.Registro1900New();
  b.Registro1910New();
  b.Registro1920New();
  b.Registro1921New();
  b.Registro1922New();
  b.Registro1923New();
  b.Registro1925New();
  b.Registro1926New();
  b.Registro1960New();
  b.Registro1970New();
  b.Registro1975New();
  b.Registro1980New();
}

TEST_F(Bloco1Test, EveryRecordHasTheFieldsOfTheLayout) {
  b0.Registro0000->UF = "PE";
  FillEveryRecord(b);
  const auto lines = Write();
  EXPECT_EQ(CheckFieldCounts(lines, kFields1), kFields1.size());
  EXPECT_EQ(FieldsOf(LineOf("1100")).at(10), "93");
  EXPECT_EQ(FieldsOf(LineOf("1400")).at(1), "001");
  EXPECT_EQ(FieldsOf(LineOf("1500")).at(8), "08");
  EXPECT_EQ(FieldsOf(LineOf("1500")).at(25), "");  // no connection: empty
  // 14 is the code of gtB4b, set in FillEveryRecord.
  EXPECT_EQ(FieldsOf(LineOf("1500")).at(26), "14");
  EXPECT_EQ(LineOf("1800"), "|1800||||||||||");
  EXPECT_EQ(FieldsOf(LineOf("1700")).at(5), "000000000123");  // trimmed, then filled
  const std::vector<std::string> numeracao = {
      "(1-1700) Documento Fiscal: Numeração incorreta \"12A\" para Documento Final",
      "(1-1710) Documento Fiscal Cancelado: Numeração incorreta \"\" para Documento Final"};
  for (const auto& m : numeracao) EXPECT_EQ(std::count(errors.begin(), errors.end(), m), 1) << m;
  // Matches messages that begin with "(1-17", so it takes in both 1700 and 1710. A total of 2
  // shows that the initial numbers " 123 " and "1" raised nothing.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& m) { return m.rfind("(1-17", 0) == 0; }),
            2);
}

TEST_F(Bloco1Test, GatesByLayoutAndState) {
  struct Case {
    V version;
    const char* uf;
    int camposIndicadores, camposUsina;
    bool pernambuco;
  };
  // The state is compared with its case: "pe" does not count as PE. The PE records also need a
  // layout newer than vlVersao111, where even "PE" leaves them out. Field counts depend on the
  // layout alone: 1391 has 16, 19 and 22 fields under vlVersao112, vlVersao113 and vlVersao117.
  for (const Case& k : {Case{V::vlVersao117, "PE", 13, 22, true}, Case{V::vlVersao117, "pe", 13, 22, false},
                        Case{V::vlVersao113, "PE", 13, 19, true}, Case{V::vlVersao112, "PE", 12, 16, true},
                        Case{V::vlVersao111, "PE", 9, 16, false}}) {
    b.LimpaRegistros();
    b.Registro1001New()->IND_MOV = TFiscIndMov::imComDados;
    Versao(k.version);
    b0.Registro0000->UF = k.uf;
    FillEveryRecord(b);
    Write();
    EXPECT_EQ(FieldCount(LineOf("1010")), k.camposIndicadores);
    EXPECT_EQ(FieldCount(LineOf("1391")), k.camposUsina);
    EXPECT_EQ(!LineOf("1960").empty(), k.pernambuco);
    // FillEveryRecord creates the 1975 in every case, so a count of 0 means it was left out when
    // writing.
    EXPECT_EQ(b.Registro1975Count(), k.pernambuco ? 1 : 0);
  }
}

TEST_F(Bloco1Test, EachRecordNeedsItsParent) {
  b0.Registro0000->UF = "PE";
  ExpectCreations({
      {[&] { b.Registro1105New(); }, FaltaPai("1105", "1100")},
      {[&] { b.Registro1110New(); }, "list"},  // no 1100 at all
      {[&] { b.Registro1210New(); }, FaltaPai("1210", "1200")},
      {[&] { b.Registro1255New(); }, FaltaPai("1255", "1250")},
      {[&] { b.Registro1310New(); }, FaltaPai("1310", "1300")},
      {[&] { b.Registro1320New(); }, "list"},  // no 1300 at all
      {[&] { b.Registro1360New(); }, FaltaPai("1360", "1350")},
      {[&] { b.Registro1370New(); }, FaltaPai("1370", "1350")},
      {[&] { b.Registro1391New(); }, FaltaPai("1391", "1390")},
      {[&] { b.Registro1510New(); }, FaltaPai("1510", "1500")},
      {[&] { b.Registro1710New(); }, FaltaPai("1710", "1700")},
      {[&] { b.Registro1910New(); }, FaltaPai("1910", "1900")},
      {[&] { b.Registro1920New(); }, "list"},  // unchecked: the list's error
      {[&] { b.Registro1975New(); }, FaltaPai("1975", "1970")},
  });
  // With the upper level filled, 1110 and 1320 move from the index error to the message naming
  // 1105 and 1310. 1920 keeps the index error even under a 1900, as its parent 1910 has no message
  // of its own.
  b.Registro1100New();
  b.Registro1300New();
  b.Registro1900New();
  ExpectCreations({
      {[&] { b.Registro1110New(); }, FaltaPai("1110", "1105")},
      {[&] { b.Registro1320New(); }, FaltaPai("1320", "1310")},
      {[&] { b.Registro1920New(); }, "list"},
  });
}

TEST_F(Bloco1Test, TheFuelBookOfTheStation) {
  for (const char* item : {"001", "002", "003"}) b.Registro1300New()->COD_ITEM = item;
  // The tanks are added through the lists of the second 1300, so that the book with children
  // stands between two without. This shows that a record's whole subtree is written before its
  // next sibling: 1300, 1310, 1320, 1310, then the third 1300.
  auto& segundo = *b.Registro1001->Registro1300.GetItem(1);
  for (const char* tanque : {"1", "2"}) segundo.Registro1310.New()->NUM_TANQUE = tanque;
  segundo.Registro1310.GetItem(0)->Registro1320.New()->NUM_BICO = "1";
  auto* bomba = b.Registro1350New();
  bomba->TIPO_MEDICAO = TFiscMedicao::medDigital;
  b.Registro1360New();
  b.Registro1370New();
  b.Registro1370New();
  Write();
  std::vector<std::string> regs;
  for (const auto& l : b.Conteudo()) regs.push_back(l.substr(1, 4));
  EXPECT_EQ(regs, (std::vector<std::string>{"1001", "1300", "1300", "1310", "1320", "1310", "1300", "1350", "1360",
                                            "1370", "1370", "1990"}));
  EXPECT_EQ(b.Registro1300Count(), 3);
  EXPECT_EQ(b.Registro1310Count(), 2);
  EXPECT_EQ(b.Registro1320Count(), 1);
  // Quantities never set are written as 0,000, while an unset field that is not a quantity stays
  // empty.
  EXPECT_EQ(LinesOf("1300").front(), "|1300|001||0,000|0,000|0,000|0,000|0,000|0,000|0,000|0,000|");
  EXPECT_EQ(FieldsOf(LineOf("1350")).at(4), "1");
  b.LimpaRegistros();
  b.Registro1300New();
  EXPECT_EQ(CreationMessage([&] { b.Registro1320New(); }),
            "O registro 1320 deve ser filho do registro 1310, e não existe nenhum 1310 pai!");
  b.LimpaRegistros();
  EXPECT_EQ(CreationMessage([&] { b.Registro1320New(); }), "list");
}

}  // namespace
}  // namespace taxfiles::efd
