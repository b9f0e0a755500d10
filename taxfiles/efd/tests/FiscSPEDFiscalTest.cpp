/*
 * Drives a TFiscSPEDFiscal component through the making of tax files and compares what it writes
 * with expected lines, counts and messages. Helpers fill records through the blocks' New calls, a
 * test writes the blocks or lets block 9 write those still pending, and the file is read back.
 * Component, folder and error list come from the fixture. A child record goes under the parent
 * created last, so the order of the New calls is part of the data. A file is begun by
 * IniciaGeracao, or by SaveFileTXT itself, and takes its final name when block 9 closes it.
 */
#include "taxfiles/efd/FiscSPEDFiscal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestSupport.h"
#include "tests/sped/SpedArquivoTest.h"
#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::efd {
namespace {

using testing_support::CheckSpedFrame;
using testing_support::ReadFile;
using testing_support::SpedFields;
using testing_support::SpedFileLines;
using testing_support::TempDir;
using testing_support::WriteFile;

// The base fixture supplies the component, a temporary folder, File() and the list of reported
// errors. The two helpers here are kept apart so that a test can change records between filling
// and writing.
class FiscSPEDFiscalTest : public testing_support::SpedArquivoTest<TFiscSPEDFiscal> {
protected:
  FiscSPEDFiscalTest() : SpedArquivoTest("efd.txt") {}

  // A small fuel station: company, accountant, two participants, two units
  // and two items, the other blocks empty.
  void FillSmallCompany() {
    // The period is not filled here: the dates in the 0000 line come from the component's own
    // DT_INI and DT_FIN, so a test moves the period there and not in this record.
    auto* r = sped.Bloco_0.Registro0000New();
    // The enum's number is not the code in the file: vlVersao117 comes out as 018 in the first
    // field of the 0000 line.
    r->COD_VER = TFiscVersaoLeiauteSPEDFiscal::vlVersao117;
    r->COD_FIN = TFiscCodFin::raOriginal;
    r->NOME = "POSTO TESTE LTDA";
    r->CNPJ = "11222333000181";
    r->UF = "SP";
    r->IE = "110042490114";
    r->COD_MUN = 3550308;
    r->IND_PERFIL = TFiscIndPerfil::pfPerfilA;
    r->IND_ATIV = TFiscIndAtiv::atOutros;
    // With imComDados the line reads |0001|0|, since 0 stands for "with data" and 1 for "without
    // data" in the opening records.
    sped.Bloco_0.Registro0001New()->IND_MOV = TFiscIndMov::imComDados;
    auto* e = sped.Bloco_0.Registro0005New();
    e->FANTASIA = "POSTO TESTE";
    e->CEP = "01310100";
    e->ENDERECO = "AV PAULISTA";
    e->NUM = "1000";
    e->BAIRRO = "BELA VISTA";
    e->FONE = "1133334444";
    e->EMAIL = "posto@teste.com.br";
    auto* c = sped.Bloco_0.Registro0100New();
    c->NOME = "CONTADOR FULANO";
    c->CPF = "52998224725";
    c->CRC = "1SP123456";
    c->CEP = "01310100";
    c->ENDERECO = "AV PAULISTA";
    c->NUM = "2000";
    c->BAIRRO = "BELA VISTA";
    c->COD_MUN = 3550308;
    c->EMAIL = "contador@teste.com.br";
    auto* f = sped.Bloco_0.Registro0150New();
    f->COD_PART = "F1";
    f->NOME = "DISTRIBUIDORA ÁGUIA SA";
    f->COD_PAIS = "01058";
    f->CNPJ = "00000000000191";
    f->COD_MUN = 5300108;
    f->ENDERECO = "SBS QUADRA 1";
    f->NUM = "1";
    f->BAIRRO = "ASA SUL";
    // Has no COD_MUN on purpose: the expected line shows 9999999 in that field for this
    // participant, while the first one keeps its own 5300108.
    auto* x = sped.Bloco_0.Registro0150New();
    x->COD_PART = "C2";
    x->NOME = "CLIENTE EXTERIOR";
    x->COD_PAIS = "02496";
    x->ENDERECO = "RUA X";
    auto* un = sped.Bloco_0.Registro0190New();
    un->UNID = "UN";
    un->DESCR = "UNIDADE";
    auto* l = sped.Bloco_0.Registro0190New();
    l->UNID = "L";
    l->DESCR = "LITRO";
    auto* g = sped.Bloco_0.Registro0200New();
    g->COD_ITEM = "001";
    g->DESCR_ITEM = "GASOLINA COMUM";
    g->UNID_INV = "L";
    g->COD_NCM = "27101259";
    g->COD_GEN = "27";
    g->ALIQ_ICMS = 18;
    // Must come after item 001 and before item 002, because 0206 and 0220 take no item code and
    // belong to the 0200 created last. Moved below the next item, both lines would land under 002
    // in the file.
    sped.Bloco_0.Registro0206New()->COD_COMB = "320102001";
    auto* cx = sped.Bloco_0.Registro0220New();
    cx->UNID_CONV = "CX";
    cx->FAT_CONV = 12;
    // Leaves ALIQ_ICMS and COD_GEN unset to show the difference in the output: the rate of item
    // 001 is written as 18,00, here the field stays empty and is not turned into 0,00.
    auto* o = sped.Bloco_0.Registro0200New();
    o->COD_ITEM = "002";
    o->DESCR_ITEM = "OLEO LUBRIFICANTE";
    o->UNID_INV = "UN";
    o->COD_NCM = "27101932";
  }

  void WriteAllBlocks() {
    sped.WriteBloco_0();
    sped.WriteBloco_B();
    // True marks the last portion of block C, which closes the block. With false it would stay
    // open for more records.
    sped.WriteBloco_C(true);
    sped.WriteBloco_D();
    sped.WriteBloco_E();
    sped.WriteBloco_G();
    sped.WriteBloco_H();
    sped.WriteBloco_K();
    sped.WriteBloco_1();
    // Has to be last: block 9 counts the lines of the other blocks and closes the file, after
    // which the component is no longer initialised and its records are gone.
    sped.WriteBloco_9();
  }

  // Another name for the base fixture's component, not a second one, so settings made through the
  // base class apply here too.
  TFiscSPEDFiscal& sped = componente;
};

// The opening and closing lines of blocks B to 1 when nothing was filled in. The closing total is
// 2 because a block counts its own opening and closing lines.
const std::vector<std::string> kEmptyBlocks = {
    "|B001|1|", "|B990|2|", "|C001|1|", "|C990|2|", "|D001|1|", "|D990|2|", "|E001|1|", "|E990|2|",
    "|G001|1|", "|G990|2|", "|H001|1|", "|H990|2|", "|K001|1|", "|K990|2|", "|1001|1|", "|1990|2|"};

TEST_F(FiscSPEDFiscalTest, CompleteFileOfASmallCompany) {
  sped.IniciaGeracao();
  FillSmallCompany();
  WriteAllBlocks();

  // The total in 0990 counts the block's lines including itself: twelve records from 0000 to the
  // second 0200, plus the 0990 line, give 13.
  std::vector<std::string> expected = {
      "|0000|018|0|01032024|31032024|POSTO TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
      "|0001|0|",
      "|0005|POSTO TESTE|01310100|AV PAULISTA|1000||BELA VISTA|1133334444||posto@teste.com.br|",
      "|0100|CONTADOR FULANO|52998224725|1SP123456||01310100|AV PAULISTA|2000||BELA VISTA|||contador@teste.com.br|3550308|",
      "|0150|F1|DISTRIBUIDORA ÁGUIA SA|01058|00000000000191|||5300108||SBS QUADRA 1|1||ASA SUL|",
      "|0150|C2|CLIENTE EXTERIOR|02496||||9999999||RUA X||||",
      "|0190|UN|UNIDADE|",
      "|0190|L|LITRO|",
      "|0200|001|GASOLINA COMUM|||L|00|27101259||27||18,00||",
      "|0206|320102001|",
      "|0220|CX|12,000000||",
      "|0200|002|OLEO LUBRIFICANTE|||UN|00|27101932||||||",
      "|0990|13|",
  };
  expected.insert(expected.end(), kEmptyBlocks.begin(), kEmptyBlocks.end());
  expected.push_back("|9001|0|");
  // The counts cover block 9 as well. There are 30 entries in this list, the one for 9900 among
  // them, which is why that entry reads 30. A new record type in the file adds one entry and
  // raises that number too.
  for (const char* entry : {"0000|1", "0001|1", "0005|1", "0100|1", "0150|2", "0190|2", "0200|2", "0206|1",
                            "0220|1", "0990|1", "B001|1", "B990|1", "C001|1", "C990|1", "D001|1", "D990|1",
                            "E001|1", "E990|1", "G001|1", "G990|1", "H001|1", "H990|1", "K001|1", "K990|1",
                            "1001|1", "1990|1", "9001|1", "9900|30", "9990|1", "9999|1"})
    expected.push_back(std::string("|9900|") + entry + "|");
  // Block 9 has 9001, 30 lines of 9900, 9990 and 9999, so 33 lines. The whole file is then 13 of
  // block 0, 16 of the empty blocks and these 33, which gives the 62 of the next line.
  expected.push_back("|9990|33|");
  expected.push_back("|9999|62|");

  const auto lines = SpedFileLines(File());
  EXPECT_EQ(lines, expected);
  CheckSpedFrame(lines);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Latin-1 on disk.
  EXPECT_NE(ReadFile(File()).find("\xC1GUIA"), std::string::npos);
}

// Fields after REG of every record of the small company's file.
void CheckFieldCounts(const std::vector<std::string>& lines) {
  // Holds the record codes whose field count differs from one. 0450 is listed for the test that
  // adds an information text, and records of the filled blocks C to 1 are not covered, so this
  // check fits files where those blocks are empty.
  const std::map<std::string, std::size_t> fields = {{"0000", 14}, {"0001", 1}, {"0005", 9}, {"0100", 13},
                                                     {"0150", 12}, {"0190", 2}, {"0200", 12}, {"0206", 1},
                                                     {"0220", 3},  {"0450", 2}, {"9900", 2}};
  for (const auto& line : lines) {
    const auto f = SpedFields(line);
    const auto it = fields.find(f[0]);
    // Codes that are not in the map are the opening, closing and total records, which carry a
    // single field.
    const std::size_t want = it != fields.end() ? it->second : 1;
    // The split line holds the record code at index 0, hence the minus one. A delimiter or line
    // break that slipped through a text would shift this number and name the broken line.
    EXPECT_EQ(f.size() - 1, want) << line;
  }
}

TEST_F(FiscSPEDFiscalTest, FieldCountsPerRecord) {
  sped.IniciaGeracao();
  FillSmallCompany();
  WriteAllBlocks();
  CheckFieldCounts(SpedFileLines(File()));
}

// Texts as users type them: a line break in an address, a "|" in a name, a
// city code one digit too long.
TEST_F(FiscSPEDFiscalTest, TextsNeverBreakTheirLines) {
  // Both passes use the same component and the same file name. The first pass ends with block 9,
  // so the second begins a fresh file that replaces the first.
  for (const bool replace : {false, true}) {
    // The counts of messages below are exact, so those of the previous pass must not remain in the
    // list.
    errors.clear();
    sped.SetReplaceDelimitador(replace);
    sped.IniciaGeracao();
    FillSmallCompany();
    // Registro0000New gives back the existing record once there is one: the company's name and
    // numbers set by the helper are still in the line expected below. The value has eight digits
    // for a field of seven.
    sped.Bloco_0.Registro0000New()->COD_MUN = 35503080;
    auto& participantes = sped.Bloco_0.Registro0001->Registro0150;
    // Index 0 is F1 and index 1 is C2, the order in which the helper created them.
    participantes.GetItem(0)->ENDERECO = "RUA A\r\nSALA 2";
    participantes.GetItem(1)->NOME = "CLIENTE | EXTERIOR";
    auto* info = sped.Bloco_0.Registro0450New();
    info->COD_INF = "1";
    info->TXT = "linha1\nlinha2";
    WriteAllBlocks();

    const auto lines = SpedFileLines(File());
    CheckSpedFrame(lines);
    CheckFieldCounts(lines);
    // A number that is too long is reported but written whole, not cut, since a cut city code
    // would look like a valid different one.
    EXPECT_EQ(lines[0], "|0000|018|0|01032024|31032024|POSTO TESTE LTDA|11222333000181||SP|110042490114|35503080|||A|1|");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "|0450|1|linha1 linha2|"), 1);
    // Each control character becomes one space, so the pair of carriage return and line feed
    // leaves two spaces in the address, while the single line feed in the 0450 text leaves one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "|0150|F1|DISTRIBUIDORA ÁGUIA SA|01058|00000000000191|||5300108||RUA A  SALA 2|1||ASA SUL|"),
              1);
    // With replacement on, the delimiter is taken out and the blanks on both sides of it stay,
    // hence the two spaces. With it off the whole field is emptied, because the format has no way
    // to escape the delimiter.
    const std::string client = replace ? "|0150|C2|CLIENTE  EXTERIOR|02496||||9999999||RUA X||||"
                                       : "|0150|C2||02496||||9999999||RUA X||||";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), client), 1) << replace;

    auto reported = [&](const std::string& m) { return std::count(errors.begin(), errors.end(), m); };
    EXPECT_EQ(reported("Registro 0000, campo COD_MUN: o valor \"35503080\" não cabe nas 7 posições do campo e foi "
                       "mantido inteiro."),
              1);
    // Emptying a field loses data and is therefore reported, with the participant named in the
    // message. Replacing the delimiter goes through without this message.
    EXPECT_EQ(reported("Registro 0150 do participante C2 - CLIENTE | EXTERIOR, campo NOME: o texto \"CLIENTE | "
                       "EXTERIOR\" contém o delimitador \"|\", que o arquivo não comporta; o campo foi deixado vazio."),
              replace ? 0 : 1);
  }
}

// A line from its record code and fields.
std::string Line(const std::string& reg, const std::vector<std::string>& fields) {
  std::string line = "|" + reg;
  // An empty text still adds its delimiter, so a blank entry in the list keeps its place as an
  // empty field. The closing delimiter is added after the loop.
  for (const auto& f : fields) line += "|" + f;
  return line + "|";
}

// The lines of one block, by the first letter of their record codes.
std::vector<std::string> BlockLines(const std::vector<std::string>& lines, char block) {
  std::vector<std::string> out;
  // Position 0 is the delimiter and position 1 the block's letter. The 9900 entries about a block
  // start with 9 and so are not picked up with it.
  for (const auto& l : lines)
    if (l.size() > 1 && l[1] == block) out.push_back(l);
  return out;
}

// A month of the station in block C: a purchase of fuel from the distributor
// (two tanks), a sale to a company, a consumer note, a cancelled note, the
// fiscal printer's day and the electronic coupons of the convenience store.
void FillStationMonth(TFiscSPEDFiscal& sped) {
  using rtl::Currency;
  // Amounts pass through Currency, while quantities and volumes are set as plain doubles and get
  // their number of decimals from the field they are written to.
  auto money = [](double v) { return Currency::FromDouble(v); };
  auto& c = sped.Bloco_C;
  c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;

  // From here on the nesting comes from order alone: an item, a tank or a total belongs to the
  // note or item created just before it, so statements cannot be moved between notes.
  auto* compra = c.RegistroC100New();
  compra->IND_OPER = TFiscIndOper::tpEntradaAquisicao;
  compra->IND_EMIT = TFiscIndEmit::edTerceiros;
  compra->COD_PART = "F1";
  compra->COD_MOD = "55";
  compra->SER = "1";
  compra->NUM_DOC = "45871";
  compra->CHV_NFE = "35240300000000000191550010000458711000458712";
  compra->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 4);
  compra->DT_E_S = rtl::TDateTime::EncodeDate(2024, 3, 5);
  compra->VL_DOC = money(58740);
  compra->IND_PGTO = TFiscIndPgto::tpPrazo;
  compra->VL_MERC = money(58740);
  compra->IND_FRT = TFiscIndFrt::tfPorContaEmitente;
  auto* gasolina = c.RegistroC170New();
  gasolina->NUM_ITEM = "1";
  gasolina->COD_ITEM = "001";
  gasolina->QTD = 10000;
  gasolina->UNID = "L";
  gasolina->VL_ITEM = money(58740);
  gasolina->CST_ICMS = "060";
  gasolina->CFOP = "1652";
  gasolina->IND_APUR = TFiscApuracaoIPI::iaNenhum;  // no IPI at a station
  gasolina->CST_PIS = "73";
  gasolina->CST_COFINS = "73";
  // The tanks share out the item's 10000 litres as 6000 and 4000. The tank number is padded here,
  // "1" being written as 001, although the same tank appears unpadded in the 1310 line of block 1.
  for (const auto& [tanque, litros] : {std::pair{"1", 6000.0}, std::pair{"2", 4000.0}}) {
    auto* t = c.RegistroC171New();
    t->NUM_TANQUE = tanque;
    t->QTDE = litros;
  }
  auto* total = c.RegistroC190New();
  total->CST_ICMS = "060";
  total->CFOP = "1652";
  total->VL_OPR = money(58740);
  // Writes what block C holds so far and leaves the block open. The records below must follow the
  // purchase in the same block, and the pointers obtained above are not used again after this
  // call.
  sped.WriteBloco_C(false);  // the first portion

  auto* venda = c.RegistroC100New();
  venda->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
  venda->IND_EMIT = TFiscIndEmit::edEmissaoPropria;
  venda->COD_PART = "C2";
  venda->COD_MOD = "55";
  venda->SER = "1";
  venda->NUM_DOC = "310";
  venda->CHV_NFE = "35240311222333000181550010000003101000003105";
  venda->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 12);
  venda->DT_E_S = venda->DT_DOC;
  venda->VL_DOC = money(1234.5);
  venda->IND_PGTO = TFiscIndPgto::tpVista;
  venda->VL_MERC = money(1234.5);
  venda->IND_FRT = TFiscIndFrt::tfSemCobrancaFrete;
  venda->VL_BC_ICMS = money(234.5);
  venda->VL_ICMS = money(42.21);
  auto* combustivel = c.RegistroC170New();
  combustivel->NUM_ITEM = "1";
  combustivel->COD_ITEM = "001";
  // Uses all five decimals of the field, so the expected 166,66667 would reveal a shorter
  // rounding. The seven cans of oil below come out as 7,00000.
  combustivel->QTD = 166.66667;
  combustivel->UNID = "L";
  combustivel->VL_ITEM = money(1000);
  combustivel->CST_ICMS = "060";
  combustivel->CFOP = "5656";
  combustivel->IND_APUR = TFiscApuracaoIPI::iaNenhum;
  auto* oleo = c.RegistroC170New();
  oleo->NUM_ITEM = "2";
  oleo->COD_ITEM = "002";
  oleo->QTD = 7;
  oleo->UNID = "UN";
  oleo->VL_ITEM = money(234.5);
  oleo->CST_ICMS = "000";
  oleo->CFOP = "5102";
  oleo->IND_APUR = TFiscApuracaoIPI::iaNenhum;
  // The tax agrees with base and rate: 18% of 234,50 is 42,21. The same amount appears in the note
  // and in its 000/5102 total.
  oleo->VL_BC_ICMS = money(234.5);
  oleo->ALIQ_ICMS = money(18);
  oleo->VL_ICMS = money(42.21);
  // One total for each pair of tax code and operation code among the items. Their operation
  // values, 1000,00 and 234,50, add up to the note's 1234,50.
  for (const auto& [cst, cfop, aliq, opr, bc, icms] :
       {std::tuple{"060", "5656", 0.0, 1000.0, 0.0, 0.0}, std::tuple{"000", "5102", 18.0, 234.5, 234.5, 42.21}}) {
    auto* t = c.RegistroC190New();
    t->CST_ICMS = cst;
    t->CFOP = cfop;
    t->ALIQ_ICMS = money(aliq);
    t->VL_OPR = money(opr);
    t->VL_BC_ICMS = money(bc);
    t->VL_ICMS = money(icms);
  }

  // No participant and no issuer are set: the line has an empty participant and 0 for the issuer.
  // The three amounts after VL_ICMS also stay empty for this model, where the model 55 sale writes
  // 0,00.
  auto* nfce = c.RegistroC100New();
  nfce->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
  nfce->COD_MOD = "65";
  nfce->SER = "2";
  nfce->NUM_DOC = "9981";
  nfce->CHV_NFE = "35240311222333000181650020000099811000099817";
  nfce->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 15);
  nfce->DT_E_S = nfce->DT_DOC;
  nfce->VL_DOC = money(150);
  nfce->IND_PGTO = TFiscIndPgto::tpVista;
  nfce->VL_MERC = money(150);
  nfce->IND_FRT = TFiscIndFrt::tfSemCobrancaFrete;
  auto* t65 = c.RegistroC190New();
  t65->CST_ICMS = "060";
  t65->CFOP = "5656";
  t65->VL_OPR = money(150);

  // A cancelled note keeps its identification and its key, and the fields after the key come out
  // empty instead of as zero amounts.
  auto* cancelada = c.RegistroC100New();
  cancelada->IND_OPER = TFiscIndOper::tpSaidaPrestacao;
  cancelada->COD_MOD = "55";
  cancelada->COD_SIT = TFiscCodSit::sdCancelado;
  cancelada->SER = "1";
  cancelada->NUM_DOC = "311";
  cancelada->CHV_NFE = "35240311222333000181550010000003111000003110";
  cancelada->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 12);  // dropped: a cancelled note has no date

  auto* ecf = c.RegistroC400New();
  ecf->COD_MOD = "2D";
  ecf->ECF_MOD = "ECF-IF";
  ecf->ECF_FAB = "BE091010100011211234";
  ecf->ECF_CX = "1";
  // The counters are given as plain numbers and padded by the writer to their own widths: 2
  // becomes 002, 812 becomes 000812 and 45012 becomes 000045012.
  auto* z = c.RegistroC405New();
  z->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 1);
  z->CRO = 2;
  z->CRZ = 812;
  z->NUM_COO_FIN = 45012;
  z->GT_FIN = money(987654.32);
  z->VL_BRT = money(3210.4);
  auto* parcial = c.RegistroC420New();
  parcial->COD_TOT_PAR = "F1";
  parcial->VLR_ACUM_TOT = money(3210.4);
  auto* item = c.RegistroC425New();
  item->COD_ITEM = "001";
  item->QTD = 534.733;
  item->UNID = "L";
  item->VL_ITEM = money(3210.4);
  auto* resumo = c.RegistroC490New();
  resumo->CST_ICMS = "060";
  resumo->CFOP = "5656";
  resumo->VL_OPR = money(3210.4);

  // The coupon number is padded too, from 1502 to 001502, while the note numbers above are written
  // as given.
  auto* cfe = c.RegistroC800New();
  cfe->COD_MOD = "59";
  cfe->NUM_CFE = "1502";
  cfe->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 20);
  cfe->VL_CFE = money(25.9);
  cfe->NR_SAT = "900004321";
  cfe->CHV_CFE = "35240311222333000181599000043210015020000001";
  cfe->VL_MERC = money(25.9);
  cfe->VL_ICMS = money(4.66);
  auto* item800 = c.RegistroC810New();
  item800->NUM_ITEM = "1";
  item800->COD_ITEM = "002";
  item800->QTD = 1;
  item800->UNID = "UN";
  item800->VL_ITEM = money(25.9);
  item800->CST_ICMS = "000";
  item800->CFOP = "5102";
  auto* resumo800 = c.RegistroC850New();
  resumo800->CST_ICMS = "000";
  resumo800->CFOP = "5102";
  resumo800->ALIQ_ICMS = money(18);
  resumo800->VL_OPR = money(25.9);
  resumo800->VL_BC_ICMS = money(25.9);
  // 18% of 25,90 is 4,662, kept as 4,66. Together with the 42,21 of the sale it makes the 46,87
  // that the settlement in block E uses, so a change here has to be carried over there.
  resumo800->VL_ICMS = money(4.66);
  // Closes block C, so the records of a caller's other blocks can be filled afterwards but none of
  // this one.
  sped.WriteBloco_C(true);
}

// What FillStationMonth must give, in file order. The two portions leave no trace: there is one
// C001 and one C990, and the 23 in the latter counts the whole block including both of them.
const std::vector<std::string> kStationBlockC = {
    Line("C001", {"0"}),
    Line("C100", {"0", "1", "F1", "55", "00", "1", "45871", "35240300000000000191550010000458711000458712", "04032024",
                  "05032024", "58740,00", "1", "0,00", "0,00", "58740,00", "0", "0,00", "0,00", "0,00", "0,00", "0,00",
                  "0,00", "0,00", "0,00", "", "", "", ""}),
    Line("C170", {"1", "001", "", "10000,00000", "L", "58740,00", "0,00", "0", "060", "1652", "", "0,00", "0,00",
                  "0,00", "0,00", "0,00", "0,00", "", "", "", "0,00", "0,00", "0,00", "73", "", "", "", "", "", "73",
                  "", "", "", "", "", "", ""}),
    Line("C171", {"001", "6000,000"}),
    Line("C171", {"002", "4000,000"}),
    Line("C190", {"060", "1652", "0,00", "58740,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", ""}),
    Line("C100", {"1", "0", "C2", "55", "00", "1", "310", "35240311222333000181550010000003101000003105", "12032024",
                  "12032024", "1234,50", "0", "0,00", "0,00", "1234,50", "9", "0,00", "0,00", "0,00", "234,50", "42,21",
                  "0,00", "0,00", "0,00", "", "", "", ""}),
    Line("C170", {"1", "001", "", "166,66667", "L", "1000,00", "0,00", "0", "060", "5656", "", "0,00", "0,00", "0,00",
                  "0,00", "0,00", "0,00", "", "", "", "0,00", "0,00", "0,00", "", "", "", "", "", "", "", "", "", "",
                  "", "", "", ""}),
    Line("C170", {"2", "002", "", "7,00000", "UN", "234,50", "0,00", "0", "000", "5102", "", "234,50", "18,00",
                  "42,21", "0,00", "0,00", "0,00", "", "", "", "0,00", "0,00", "0,00", "", "", "", "", "", "", "", "",
                  "", "", "", "", "", ""}),
    Line("C190", {"060", "5656", "0,00", "1000,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", ""}),
    Line("C190", {"000", "5102", "18,00", "234,50", "234,50", "42,21", "0,00", "0,00", "0,00", "0,00", ""}),
    Line("C100", {"1", "0", "", "65", "00", "2", "9981", "35240311222333000181650020000099811000099817", "15032024",
                  "15032024", "150,00", "0", "0,00", "0,00", "150,00", "9", "0,00", "0,00", "0,00", "0,00", "0,00", "",
                  "", "", "", "", "", ""}),
    Line("C190", {"060", "5656", "0,00", "150,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", ""}),
    Line("C100", {"1", "0", "", "55", "02", "1", "311", "35240311222333000181550010000003111000003110", "", "", "", "",
                  "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
    Line("C400", {"2D", "ECF-IF", "BE091010100011211234", "1"}),
    Line("C405", {"01032024", "002", "000812", "000045012", "987654,32", "3210,40"}),
    Line("C420", {"F1", "3210,40", "", ""}),
    Line("C425", {"001", "534,733", "L", "3210,40", "0,00", "0,00"}),
    Line("C490", {"060", "5656", "0,00", "3210,40", "0,00", "0,00", ""}),
    Line("C800", {"59", "00", "001502", "20032024", "25,90", "", "", "", "900004321",
                  "35240311222333000181599000043210015020000001", "0,00", "25,90", "0,00", "4,66", "", ""}),
    Line("C810", {"1", "002", "1,00000", "UN", "25,90", "000", "5102"}),
    Line("C850", {"000", "5102", "18,00", "25,90", "25,90", "4,66", ""}),
    Line("C990", {"23"}),
};

TEST_F(FiscSPEDFiscalTest, AMonthOfTheStationInBlockC) {
  sped.IniciaGeracao();
  FillSmallCompany();
  // Set before FillStationMonth, because that helper already writes a portion of block C, and
  // record 0000 stands ahead of it in the file.
  sped.Bloco_0.Registro0000New()->IND_PERFIL = TFiscIndPerfil::pfPerfilB;
  FillStationMonth(sped);
  sped.WriteBloco_9();

  const auto lines = SpedFileLines(File());
  CheckSpedFrame(lines);
  EXPECT_EQ(BlockLines(lines, 'C'), kStationBlockC);
  // The blocks in the file's order.
  std::string blocks;
  // Adds a letter whenever the block changes from one line to the next. A block split in two or
  // out of place would show up as a repeated or misplaced letter.
  for (const auto& l : lines)
    if (blocks.empty() || blocks.back() != l[1]) blocks += l[1];
  EXPECT_EQ(blocks, "0BCDEGHK19");
  for (const char* entry : {"C001|1", "C100|4", "C170|3", "C171|2", "C190|4", "C400|1", "C405|1", "C420|1", "C425|1",
                            "C490|1", "C800|1", "C810|1", "C850|1", "C990|1"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("|9900|") + entry + "|"), 1) << entry;
  // The 14 codes listed above are then the complete set for block C, as an additional entry would
  // raise the number.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("|9900|C", 0) == 0; }),
            14);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The records are released once written, yet the C001 object itself is still there to be asked.
  EXPECT_TRUE(sped.Bloco_C.RegistroC001->RegistroC100.Empty());
}

// The rest of the station's month: the settlement with values, the
// inventory, the simplified production block, an asset of the CIAP, the fuel
// book of two tanks and four nozzles and the card sales; B and D empty.
void FillStationBlocks(TFiscSPEDFiscal& sped) {
  auto money = [](double v) { return rtl::Currency::FromDouble(v); };
  // Read from the component so that the period records of E, G and K follow the fixture's month
  // instead of repeating its dates.
  const auto inicio = sped.DT_INI(), fim = sped.DT_FIN();
  // Both tests' month helper has by then closed block C, which follows B in the file. Declaring B
  // without data agrees with the line that an unfilled block gets anyway.
  sped.Bloco_B.RegistroB001New()->IND_MOV = TFiscIndMov::imSemDados;
  sped.Bloco_D.RegistroD001New()->IND_MOV = TFiscIndMov::imSemDados;

  auto& e = sped.Bloco_E;
  e.RegistroE001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* e100 = e.RegistroE100New();
  e100->DT_INI = inicio;
  e100->DT_FIN = fim;
  auto& e110 = *e.RegistroE110New();
  // The station's debits are the 42,21 of the sale and the 4,66 of the coupon, 46,87 in all. With
  // no credits the same amount is the balance, the tax to pay and the obligation in E116.
  e110.VL_TOT_DEBITOS = money(46.87);
  e110.VL_SLD_APURADO = money(46.87);
  e110.VL_ICMS_RECOLHER = money(46.87);
  auto* e116 = e.RegistroE116New();
  e116->COD_OR = "000";
  e116->VL_OR = money(46.87);
  e116->DT_VCTO = rtl::TDateTime::EncodeDate(2024, 4, 20);
  e116->COD_REC = "046-2";
  e116->IND_PROC = TFiscOrigemProcesso::opNenhum;
  e116->MES_REF = "032024";

  auto& g = sped.Bloco_G;
  g.RegistroG001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* g110 = g.RegistroG110New();
  g110->DT_INI = inicio;
  g110->DT_FIN = fim;
  g110->SALDO_IN_ICMS = money(1800);
  // One instalment is the 1800,00 of tax divided by 48. The share taken this month is 37,50 times
  // the index of about 0,0202, or 0,76 after rounding.
  g110->SOM_PARC = money(37.5);
  g110->VL_TRIB_EXP = money(1234.5);
  g110->VL_TOTAL = money(60974.5);
  g110->IND_PER_SAI = 0.02024642;
  g110->ICMS_APROP = money(0.76);
  auto* g125 = g.RegistroG125New();
  g125->COD_IND_BEM = "BOMBA3";
  g125->DT_MOV = rtl::TDateTime::EncodeDate(2023, 11, 10);
  g125->TIPO_MOV = TFiscMovimentoBens::mbcSI;
  g125->VL_IMOB_ICMS_OP = money(1800);
  // The asset came in during November 2023, which makes March 2024 the fifth month. The writer
  // pads the number to 005.
  g125->NUM_PARC = 5;
  g125->VL_PARC_PASS = money(37.5);

  auto& h = sped.Bloco_H;
  h.RegistroH001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* h005 = h.RegistroH005New();
  h005->DT_INV = rtl::TDateTime::EncodeDate(2023, 12, 31);
  h005->MOT_INV = TFiscMotInv::miFinalPeriodo;
  // The total is not known until the items exist, so it is collected in the loop and put into H005
  // afterwards. That works because nothing of block H is written in between.
  double total = 0;
  for (const auto& [item, unid, qtd, unit] : {std::tuple{"001", "L", 15230.5, 5.1234}, std::tuple{"002", "UN", 48.0, 25.9}}) {
    auto* h010 = h.RegistroH010New();
    h010->COD_ITEM = item;
    h010->UNID = unid;
    h010->QTD = qtd;
    h010->VL_UNIT = unit;
    // 15230,5 times 5,1234 is 78031,9437, written as 78031,94, and 48 times 25,90 is 1243,20.
    // Together they give the 79275,14 of H005.
    h010->VL_ITEM = money(qtd * unit);
    h010->IND_PROP = TFiscIndProp::piInformante;
    total += h010->VL_ITEM.ToDouble();
    auto* h020 = h.RegistroH020New();
    // The item is a character pointer here, so it is wrapped in a string to compare the text and
    // not the address.
    h020->CST_ICMS = std::string(item) == "001" ? "060" : "000";
  }
  h005->VL_INV = money(total);

  // No K010 is created, but the file has the line |K010|0| between K001 and K100, and the block's
  // total of 5 includes it.
  auto& k = sped.Bloco_K;
  k.RegistroK001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* k100 = k.RegistroK100New();
  k100->DT_INI = inicio;
  k100->DT_FIN = fim;
  auto* k200 = k.RegistroK200New();
  k200->DT_EST = fim;
  k200->COD_ITEM = "001";
  k200->QTD = 12500.25;

  auto& um = sped.Bloco_1;
  um.Registro1001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* ind = um.Registro1010New();
  // Goes through pointers to the members so that eleven flags get their "N" in one place. The two
  // flags that are "S" are set after the loop, for the fuel book and the card sales filled in
  // below.
  for (std::string* f : {&ind->IND_EXP, &ind->IND_CCRF, &ind->IND_USINA, &ind->IND_VA, &ind->IND_EE, &ind->IND_FORM,
                         &ind->IND_AER, &ind->IND_GIAF1, &ind->IND_GIAF3, &ind->IND_GIAF4,
                         &ind->IND_REST_RESSARC_COMPL_ICMS})
    *f = "N";
  ind->IND_COMB = "S";
  ind->IND_CART = "S";
  auto* dia = um.Registro1300New();
  dia->COD_ITEM = "001";
  dia->DT_FECH = rtl::TDateTime::EncodeDate(2024, 3, 1);
  // The day's figures follow from each other: 15230,5 plus 10000 is 25230,5, less 1534,7 sold is
  // 23695,8, and less the loss of 12,3 is the 23683,5 measured.
  dia->ESTQ_ABERT = 15230.5;
  dia->VOL_ENTR = 10000;
  dia->VOL_DISP = 25230.5;
  dia->VOL_SAIDAS = 1534.7;
  dia->ESTQ_ESCR = 23695.8;
  dia->VAL_AJ_PERDA = 12.3;
  dia->FECH_FISICO = 23683.5;
  // The two tanks add up to the day above: openings 9000 and 6230,5, deliveries 6000 and 4000,
  // sales 900,2 and 634,5. Changing a tank means changing the day's record as well.
  for (const auto& [tanque, abertura, entrada, saidas, bicos] :
       {std::tuple{"1", 9000.0, 6000.0, 900.2, std::pair{"1", "2"}},
        std::tuple{"2", 6230.5, 4000.0, 634.5, std::pair{"3", "4"}}}) {
    auto* t = um.Registro1310New();
    t->NUM_TANQUE = tanque;
    t->ESTQ_ABERT = abertura;
    t->VOL_ENTR = entrada;
    t->VOL_DISP = abertura + entrada;
    t->VOL_SAIDAS = saidas;
    t->ESTQ_ESCR = abertura + entrada - saidas;
    // The tanks carry no loss. Their closings sum to 23695,8, the book stock of the day, and the
    // 12,3 appears in the day's record alone.
    t->FECH_FISICO = t->ESTQ_ESCR;
    for (const char* bico : {bicos.first, bicos.second}) {
      auto* b = um.Registro1320New();
      b->NUM_BICO = bico;
      b->VAL_ABERT = 100000;
      // Half of the tank's sales goes through each of its two nozzles. For tank 1 that is 450,1,
      // so the counter runs from 100000 to 100450,1.
      b->VAL_FECHA = 100000 + saidas / 2;
      b->VOL_VENDAS = saidas / 2;
    }
  }
  // Each pump has one nozzle on each tank: 1 and 3 on the first, 2 and 4 on the second.
  for (const auto& [serie, bicos] : {std::pair{"BOMBA1", std::pair{"1", "3"}}, std::pair{"BOMBA2", std::pair{"2", "4"}}}) {
    auto* bomba = um.Registro1350New();
    bomba->SERIE = serie;
    bomba->FABRICANTE = "WAYNE";
    bomba->MODELO = "HELIX";
    bomba->TIPO_MEDICAO = TFiscMedicao::medDigital;
    auto* lacre = um.Registro1360New();
    lacre->NUM_LACRE = std::string("L-") + serie;
    lacre->DT_APLICACAO = rtl::TDateTime::EncodeDate(2023, 5, 2);
    for (const char* bico : {bicos.first, bicos.second}) {
      auto* b = um.Registro1370New();
      b->NUM_BICO = bico;
      b->COD_ITEM = "001";
      // Nozzles 1 and 2 draw from tank 1, 3 and 4 from tank 2, as in the 1320 records above. The
      // comparison is alphabetical and holds for one-digit nozzles; a nozzle "10" would sort
      // before "3".
      b->NUM_TANQUE = std::string(bico) < "3" ? "1" : "2";
    }
  }
  auto* cartao = um.Registro1601New();
  cartao->COD_PART_IP = "F1";
  cartao->TOT_VS = money(18750.4);
}

// The lines of those blocks, as the layout of 2024 writes them.
const std::vector<std::string> kStationOtherBlocks = {
    "|B001|1|",
    "|B990|2|",
    "|D001|1|",
    "|D990|2|",
    "|E001|0|",
    "|E100|01032024|31032024|",
    Line("E110", {"46,87", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "46,87", "0,00", "46,87",
                  "0,00", "0,00"}),
    "|E116|000|46,87|20042024|046-2|||||032024|",
    "|E990|5|",
    "|G001|0|",
    "|G110|01032024|31032024|1800,00|37,50|1234,50|60974,50|0,02024642|0,76|0,00|",
    "|G125|BOMBA3|10112023|SI|1800,00|0,00|0,00|0,00|005|37,50|",
    "|G990|4|",
    "|H001|0|",
    "|H005|31122023|79275,14|01|",
    "|H010|001|L|15230,500|5,123400|78031,94|0||||0,00|",
    "|H020|060|0,00|0,00|",
    "|H010|002|UN|48,000|25,900000|1243,20|0||||0,00|",
    "|H020|000|0,00|0,00|",
    "|H990|7|",
    "|K001|0|",
    "|K010|0|",
    "|K100|01032024|31032024|",
    "|K200|31032024|001|12500,250|0||",
    "|K990|5|",
    "|1001|0|",
    "|1010|N|N|S|N|N|N|S|N|N|N|N|N|N|",
    "|1300|001|01032024|15230,500|10000,000|25230,500|1534,700|23695,800|12,300|0,000|23683,500|",
    "|1310|1|9000,000|6000,000|15000,000|900,200|14099,800|0,000|0,000|14099,800|",
    "|1320|1||||||100450,100|100000,000|0,000|450,100|",
    "|1320|2||||||100450,100|100000,000|0,000|450,100|",
    "|1310|2|6230,500|4000,000|10230,500|634,500|9596,000|0,000|0,000|9596,000|",
    "|1320|3||||||100317,250|100000,000|0,000|317,250|",
    "|1320|4||||||100317,250|100000,000|0,000|317,250|",
    "|1350|BOMBA1|WAYNE|HELIX|1|",
    "|1360|L-BOMBA1|02052023|",
    "|1370|1|001|1|",
    "|1370|3|001|2|",
    "|1350|BOMBA2|WAYNE|HELIX|1|",
    "|1360|L-BOMBA2|02052023|",
    "|1370|2|001|1|",
    "|1370|4|001|2|",
    "|1601|F1||18750,40|0,00|0,00|",
    "|1990|19|",
};

TEST_F(FiscSPEDFiscalTest, AMonthOfTheStationInEveryBlock) {
  sped.IniciaGeracao();
  FillSmallCompany();
  sped.Bloco_0.Registro0000New()->IND_PERFIL = TFiscIndPerfil::pfPerfilB;
  // Has to come before FillStationBlocks in this test: it writes and closes block C, while the
  // other blocks wait in the component until block 9 writes them.
  FillStationMonth(sped);
  FillStationBlocks(sped);
  sped.WriteBloco_9();

  const auto lines = SpedFileLines(File());
  CheckSpedFrame(lines);
  EXPECT_EQ(BlockLines(lines, 'C'), kStationBlockC);
  std::vector<std::string> others;
  for (const char block : {'B', 'D', 'E', 'G', 'H', 'K', '1'}) {
    const auto part = BlockLines(lines, block);
    others.insert(others.end(), part.begin(), part.end());
  }
  // The parts were joined in file order with C left out, so this one comparison covers the content
  // of seven blocks and their totals.
  EXPECT_EQ(others, kStationOtherBlocks);
  // The inventory's total is the sum of its items, as written.
  auto amount = [](const std::string& text) {
    // Parses the amounts with their decimal comma back from the file, so that the sum below is
    // made of the printed cents and not of the values before rounding.
    rtl::Currency value;
    EXPECT_TRUE(rtl::Currency::TryParse(text, value)) << text;
    return value;
  };
  rtl::Currency itens;
  for (const auto& l : BlockLines(lines, 'H')) {
    if (l.rfind("|H010|", 0) == 0) itens += amount(SpedFields(l).at(5));
  }
  // Within block H the line at index 1 is H005, whose field 2 is the inventory total. Field 5 of
  // an H010 line is the item's value.
  EXPECT_EQ(itens, amount(SpedFields(BlockLines(lines, 'H').at(1)).at(2)));
  std::string blocks;
  for (const auto& l : lines)
    if (blocks.empty() || blocks.back() != l[1]) blocks += l[1];
  EXPECT_EQ(blocks, "0BCDEGHK19");
  // 9900 lines only for what the file holds: no E111, no entry of a zero count.
  for (const auto& l : lines) {
    if (l.rfind("|9900|", 0) != 0) continue;
    EXPECT_NE(SpedFields(l).at(2), "0") << l;
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|1320|4|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|1370|4|"), 1);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(FiscSPEDFiscalTest, TheSameMonthTwiceOnOneComponent) {
  // Only the name changes between the rounds. A participant, an item or a counter kept from the
  // first one would double a line or alter a total in the second file.
  for (const char* name : {"efd.txt", "efd2.txt"}) {
    sped.SetArquivo(name);
    sped.IniciaGeracao();
    FillSmallCompany();
    sped.Bloco_0.Registro0000New()->IND_PERFIL = TFiscIndPerfil::pfPerfilB;
    FillStationMonth(sped);
    sped.WriteBloco_9();
  }
  const auto first = SpedFileLines(File());
  EXPECT_EQ(SpedFileLines(dir.File("efd2.txt")), first);  // nothing of the first file left in the component
  EXPECT_EQ(BlockLines(first, 'C'), kStationBlockC);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(FiscSPEDFiscalTest, TwoFilesInARowOnOneComponent) {
  sped.IniciaGeracao();
  FillSmallCompany();
  WriteAllBlocks();
  const auto first = SpedFileLines(File());
  EXPECT_FALSE(sped.Inicializado());
  // The finished file leaves an initialised 0001 object with empty lists, so it can be read here
  // without creating it again.
  EXPECT_TRUE(sped.Bloco_0.Registro0001->Registro0150.Empty());

  // The second file: a new name, one participant only, no items.
  sped.SetArquivo("efd2.txt");
  sped.IniciaGeracao();
  // Layout and activity are set again because the first file's values were cleared with its
  // records. The period belongs to the component's settings and carries over, as the dates in the
  // expected line show.
  sped.Bloco_0.Registro0000New()->COD_VER = TFiscVersaoLeiauteSPEDFiscal::vlVersao117;
  sped.Bloco_0.Registro0000New()->IND_ATIV = TFiscIndAtiv::atOutros;
  sped.Bloco_0.Registro0001New()->IND_MOV = TFiscIndMov::imComDados;
  sped.Bloco_0.Registro0150New()->COD_PART = "F9";
  sped.WriteBloco_9();
  const auto second = SpedFileLines(dir.File("efd2.txt"));
  CheckSpedFrame(second);
  EXPECT_EQ(second.front(), "|0000|018|0|01032024|31032024|||||||||A|1|");
  EXPECT_EQ(std::count(second.begin(), second.end(), "|9900|0150|1|"), 1);
  EXPECT_EQ(std::count_if(second.begin(), second.end(), [](const std::string& l) { return l.rfind("|0200|", 0) == 0; }), 0);
  // No 0005 was created, yet block 0 writes an empty one once it is opened with data. The next
  // test leaves block 0 without data and gets no such line.
  EXPECT_EQ(second[2], "|0005||||||||||");
  EXPECT_EQ(SpedFileLines(File()), first);  // the first file is untouched
}

TEST_F(FiscSPEDFiscalTest, WritingBlock9AloneWritesEveryBlockInOrder) {
  sped.IniciaGeracao();
  sped.Bloco_0.Registro0000New()->IND_ATIV = TFiscIndAtiv::atOutros;
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  std::vector<std::string> regs;
  for (const auto& l : lines) regs.push_back(SpedFields(l)[0]);
  const std::vector<std::string> start = {"0000", "0001", "0990", "B001", "B990", "C001", "C990", "D001",
                                          "D990", "E001", "E990", "G001", "G990", "H001", "H990", "K001",
                                          "K990", "1001", "1990", "9001"};
  // An assertion that ends the test, since the range built on the next line would run past the end
  // of a shorter list.
  ASSERT_GE(regs.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(regs.begin(), regs.begin() + start.size()), start);
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDFiscalTest, DateGatesLeaveBlocksOut) {
  struct Case {
    int year;
    bool b, g, k;
  };
  // The cases sit on both sides of the block limits: none of the three blocks in 2010, G from
  // 2015, K as well by 2018 and all three in 2019. They are not in order of time, so a gate must
  // follow the period set and not the previous case.
  for (const Case c : {Case{2018, false, true, true}, Case{2015, false, true, false}, Case{2010, false, false, false},
                       Case{2019, true, true, true}}) {
    SetPeriod(c.year, 1);
    sped.IniciaGeracao();
    sped.SaveFileTXT();
    const auto lines = SpedFileLines(File());
    auto has = [&](const char* reg) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return SpedFields(l)[0] == reg; });
    };
    EXPECT_EQ(has("B001"), c.b) << c.year;
    EXPECT_EQ(has("G001"), c.g) << c.year;
    EXPECT_EQ(has("K990"), c.k) << c.year;
    // A block left out must also be missing from the totals, otherwise block 9 would list a record
    // that the file does not hold.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|B001|1|"), c.b ? 1 : 0);
    CheckSpedFrame(lines);
  }
}

TEST_F(FiscSPEDFiscalTest, BlockCInPortions) {
  sped.IniciaGeracao();
  sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  sped.WriteBloco_C(false);
  // Without the last-portion flag the block does not count as written, however often it is called.
  EXPECT_FALSE(sped.Bloco_C.Gravado);
  sped.WriteBloco_C(false);
  sped.WriteBloco_C(true);
  EXPECT_TRUE(sped.Bloco_C.Gravado);
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  // No portion held a record: the block is written without data.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|C001|1|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|C990|2|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|C001|1|"), 1);
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDFiscalTest, BlockCOpensWithItsFirstRecords) {
  sped.IniciaGeracao();
  sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  // If this call already wrote the opening line, that line would have to say "without data" and
  // the note added next would contradict it.
  sped.WriteBloco_C(false);  // an empty first portion decides nothing yet
  sped.Bloco_C.RegistroC100New()->NUM_DOC = "7";
  sped.WriteBloco_C(true);
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|C001|0|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|C100|1|"), 1);
  // Opening line, the one note and the closing line.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|C990|3|"), 1);
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDFiscalTest, BeginningAFileChecksPeriodAndPath) {
  WriteFile(File(), "old");
  // A separate component, because the fixture's own already has its period and path. It points at
  // the fixture's folder and file name so that the old file is the one at risk.
  TFiscSPEDFiscal other;
  other.SetPath(dir.Path().string());
  other.SetArquivo("efd.txt");
  // The missing settings are checked one at a time, first the start date, then the end date, then
  // path and name. Each step below supplies the setting that the previous message asked for.
  try {
    other.IniciaGeracao();
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "Informe a data inicial das informações contidas no arquivo!");
  }
  EXPECT_EQ(ReadFile(File()), "old");  // nothing deleted
  other.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 1, 5));
  try {
    other.IniciaGeracao();
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "Informe a data final das informações contidas no arquivo!");
  }
  other.SetDT_FIN(rtl::TDateTime::EncodeDate(2024, 1, 31));
  // A name of blanks counts as no name, even with the path set.
  other.SetArquivo("  ");
  try {
    other.IniciaGeracao();
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "Caminho ou nome do arquivo não informado!");
  }
  std::vector<std::string> messages;
  other.SetOnError([&](const std::string& m) { messages.push_back(m); });
  other.SetArquivo("efd.txt");
  // A start on the 5th is reported through the error callback and does not stop the generation,
  // unlike the missing settings above, which throw.
  other.IniciaGeracao();
  EXPECT_EQ(messages,
            (std::vector<std::string>{"CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"}));
  EXPECT_EQ(ReadFile(File()), "old");  // until block 9 closes the new file
  other.IniciaGeracao();  // already begun: nothing, no second message
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(FiscSPEDFiscalTest, PeriodChecksOnTheLastDay) {
  sped.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 3, 1));
  // Breaks two rules at once: the day lies before the start date, and February 2024 ends on the
  // 29th. Both messages arrive, in this order, so the first finding does not end the checks.
  sped.SetDT_FIN(rtl::TDateTime::EncodeDate(2024, 2, 28));
  sped.IniciaGeracao();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "CHECAGEM INICIAL: A data final deve se maior que a data inicial!",
                        "CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"}));
}

// A name that a folder holds cannot take the file: the run stops when block 9
// would close it, and the folder stays as it was.
TEST_F(FiscSPEDFiscalTest, AFolderUnderTheNameStopsTheFile) {
  std::filesystem::create_directory(dir.Path() / "locked");
  // The file inside keeps the folder from being empty and serves as the witness that its content
  // was left alone.
  WriteFile(dir.Path() / "locked" / "x", "x");
  sped.SetArquivo("locked");
  FillSmallCompany();
  // Called without IniciaGeracao: SaveFileTXT begins the file itself and keeps the records filled
  // beforehand.
  EXPECT_THROW(sped.SaveFileTXT(), EFiscSPEDFiscalException);
  EXPECT_FALSE(sped.Inicializado());
  EXPECT_EQ(ReadFile(dir.Path() / "locked" / "x"), "x");
  // Counts the direct entries of the test's folder. The one that remains is "locked" itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary file stayed";
}

// A generation killed midway (here after block C's first portion) leaves the
// file of the name as it was; the next generation removes what the killed
// one left and writes the whole file.
TEST_F(FiscSPEDFiscalTest, AGenerationKilledMidwayLeavesTheOldFile) {
  WriteFile(File(), "old");
  // The pipe tells the parent when the child has written its portion, so that the kill does not
  // depend on a waiting time.
  int pronto[2];
  ASSERT_EQ(::pipe(pronto), 0);
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  // The child works on its own copy of the component, so the parent's remains unfilled and not
  // begun. It must not return into the test runner, hence _exit on failure and the endless pause
  // at the end.
  if (filho == 0) {
    ::close(pronto[0]);
    FillSmallCompany();
    sped.IniciaGeracao();
    sped.WriteBloco_0();
    sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    sped.Bloco_C.RegistroC100New()->NUM_DOC = "1";
    sped.WriteBloco_C(false);
    const char c = 'x';
    if (::write(pronto[1], &c, 1) != 1) ::_exit(2);
    for (;;) ::pause();  // killed here, the file half-written
  }
  ::close(pronto[1]);
  char c = 0;
  ASSERT_EQ(::read(pronto[0], &c, 1), 1);
  ::close(pronto[0]);
  // Looks for a second file that starts with the 0000 record. It shows that the child's lines had
  // reached the disk under another name, so that the kill really hits a half-written file.
  bool parcial = false;
  for (const auto& f : std::filesystem::directory_iterator(dir.Path()))
    parcial |= f.path() != File() && ReadFile(f.path()).starts_with("|0000|");
  EXPECT_TRUE(parcial) << "the child writes beside the file";
  // SIGKILL cannot be caught, so no destructor or handler of the child gets to remove its file.
  ASSERT_EQ(::kill(filho, SIGKILL), 0);
  int estado = 0;
  ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
  // Rules out that the child left through _exit(2), in which case there would have been no
  // interruption to test.
  EXPECT_TRUE(WIFSIGNALED(estado));
  EXPECT_EQ(ReadFile(File()), "old");

  FillSmallCompany();
  sped.SaveFileTXT();
  CheckSpedFrame(SpedFileLines(File()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "the killed run's file stayed";
}

TEST_F(FiscSPEDFiscalTest, Settings) {
  sped.SetPath("/dados/fiscal");
  EXPECT_EQ(sped.Path(), "/dados/fiscal/");
  // A name that comes with a folder replaces the path set before, and the name keeps only its last
  // part.
  sped.SetArquivo("/outra/pasta/efd.txt");
  EXPECT_EQ(sped.Arquivo(), "efd.txt");
  EXPECT_EQ(sped.Path(), "/outra/pasta/");
  try {
    sped.SetPath(" ");
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "Campo não pode ser vazio!");
  }
  EXPECT_THROW(sped.SetDelimitador(""), EFiscSPEDFiscalException);
  try {
    sped.SetCurMascara("");
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "Campo não pode ser vazio! Para deixar sem mascara digite #");
  }
  // The rejected values above changed nothing: delimiter and mask still have their former values.
  EXPECT_EQ(sped.Delimitador(), "|");
  EXPECT_EQ(sped.CurMascara(), "#0.00");
  EXPECT_TRUE(sped.TrimString());
  EXPECT_EQ(sped.LinhasBuffer(), 1000);
  sped.SetDelimitador(";");
  // A setting of the component is passed on to its blocks, which is where the lines are put
  // together.
  EXPECT_EQ(sped.Bloco_K.Delimitador, ";");
  EXPECT_EQ(sped.Bloco_0.Registro0000->DT_INI, sped.DT_INI());
}

TEST_F(FiscSPEDFiscalTest, BlocksAreWrittenOnceAndOnlyAfterBeginning) {
  try {
    sped.WriteBloco_B();
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "Métodos \"IniciaGeracao\" não foi executado");
  }
  sped.IniciaGeracao();
  sped.WriteBloco_0();
  sped.WriteBloco_0();
  // Block 9 has not run, so the lines are still in the file in progress and not under the final
  // name.
  const auto lines = SpedFileLines(testing_support::SpedFileInProgress(File()));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|0001|1|"), 1);
}

TEST_F(FiscSPEDFiscalTest, HookLinesAreCountedAndListed) {
  sped.IniciaGeracao();
  FillSmallCompany();
  // This hook adds a line ahead of the items and fires once for the whole group, not per item:
  // with two items in the data, the total of 0190 rises from 2 to 3.
  sped.EventsBloco_0.SetOnBeforeWriteRegistro0200([](std::string& line) { line = "|0190|KG|QUILOGRAMA"; });
  // This one runs for each item's line, and a line it clears is dropped from the file and from the
  // totals.
  sped.EventsBloco_0.SetOnWriteRegistro0200([](std::string& line) {
    if (line.find("|002|") != std::string::npos) line.clear();
  });
  EXPECT_TRUE(static_cast<bool>(sped.Bloco_0.OnWriteRegistro0200));
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  CheckSpedFrame(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|0190|3|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|0200|1|"), 1);
  // Still 13, as in the file without hooks: one line was added and one taken out.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|0990|13|"), 1);
}

TEST_F(FiscSPEDFiscalTest, CancelaGeracaoDropsEverything) {
  sped.IniciaGeracao();
  FillSmallCompany();
  sped.WriteBloco_0();
  sped.CancelaGeracao();
  EXPECT_FALSE(sped.Inicializado());
  EXPECT_TRUE(sped.Bloco_0.Registro0001->Registro0200.Empty());
  // A line counter that survived the cancellation would make the block's closing total too high in
  // the file begun next, which the last check of this test would notice.
  EXPECT_EQ(sped.Bloco_0.LinesWritten(), 0);
  sped.IniciaGeracao();
  sped.WriteBloco_9();
  CheckSpedFrame(SpedFileLines(File()));
}

}  // namespace
}  // namespace taxfiles::efd
