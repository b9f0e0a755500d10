// The whole EFD-Contribuições file of a month of a fuel station, read back
// from disk and checked line by line and against its own frame.

#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/Money.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedArquivoTest.h"
#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::contribuicoes {
namespace {

using testing_support::CheckSpedFrame;
using testing_support::ReadFile;
using testing_support::SpedFields;
using testing_support::SpedFileLines;
using testing_support::TempDir;
using testing_support::WriteFile;

// The keys agree with the notes built in FillBlocoC: after 35 and 2403 comes the issuer's CNPJ,
// then model 55, series 001 and the nine-digit number. This one holds 000001234 for purchase 1234;
// the next two hold 000000987 and 000000988. Change a note's number, issuer or month and its key
// no longer matches it.
constexpr const char* kChaveCompra = "35240300000000000191550010000012341000012345";
constexpr const char* kChaveVenda = "35240311222333000181550010000009871000009875";
constexpr const char* kChaveCancelada = "35240311222333000181550010000009881000009880";

using testing_support::Money;

// Reduces each line to its record code, so a test can check order and counts without depending on
// field contents. The call to at(0) throws on a line with no fields, which fails the test instead
// of reading past the end.
std::vector<std::string> Codes(const std::vector<std::string>& lines) {
  std::vector<std::string> regs;
  for (const auto& l : lines) regs.push_back(SpedFields(l).at(0));
  return regs;
}

// Shares one component, one output file name and the same sample data among the tests. The fill
// methods create records but write nothing. They need IniciaGeracao before them and a Write call
// after them, and finishing block 9 empties the records again, so a second file has to be filled
// anew.
class FiscSPEDPisCofinsTest : public testing_support::SpedArquivoTest<TFiscSPEDPisCofins> {
protected:
  FiscSPEDPisCofinsTest() : SpedArquivoTest("contribuicoes.txt") {}

  // Block 0 as the tax-files screen fills it for the station: company,
  // accountant, regime, the establishment with two participants, two units,
  // two items (the fuel with its ANP code) and a nature, and two accounts.
  void FillBloco0() {
    // Records form a tree through the order of the calls: a child made by a New method goes under
    // the parent made last. Moving a call can therefore attach a record elsewhere or change the
    // order of the lines. The period of the 0000 line is not set here; it comes from the dates of
    // the component.
    auto* r = sped.Bloco_0.Registro0000New();
    r->COD_VER = TFiscCodVer::vlVersao320;
    r->TIPO_ESCRIT = TFiscTipoEscrit::tpEscrOriginal;
    r->IND_SIT_ESP = TFiscIndSitEsp::indNenhum;
    // The expected 0000 line leaves this field blank although it is filled here, because the file
    // is declared as an original one. The odd value would show up at once if it were written.
    r->NUM_REC_ANTERIOR = "IGNORADO";
    r->NOME = "POSTO TESTE LTDA";
    r->CNPJ = "11222333000181";
    r->UF = "SP";
    r->COD_MUN = 3550308;
    r->IND_NAT_PJ = TFiscIndNatPJ::indNatPJSocEmpresariaGeral;
    r->IND_ATIV = TFiscIndAtiv::indAtivComercio;
    sped.Bloco_0.Registro0001New()->IND_MOV = TFiscIndMov::imComDados;
    auto* c = sped.Bloco_0.Registro0100New();
    c->NOME = "CONTADOR FULANO";
    c->CPF = "52998224725";
    c->CRC = "1SP123456";
    c->CEP = "01310100";
    c->ENDERECO = "AV PAULISTA";
    c->NUM = "2000";
    c->BAIRRO = "BELA VISTA";
    c->FONE = "1133334444";
    c->EMAIL = "contador@teste.com.br";
    c->COD_MUN = 3550308;
    auto* regime = sped.Bloco_0.Registro0110New();
    regime->COD_INC_TRIB = TFiscCodIncTrib::codEscrOpIncNaoCumulativo;
    regime->IND_APRO_CRED = TFiscIndAproCred::indMetodoApropriacaoDireta;
    regime->COD_TIPO_CONT = TFiscCodTipoCont::codIndTipoConExclAliqBasica;
    auto* e = sped.Bloco_0.Registro0140New();
    e->COD_EST = "1";
    e->NOME = "POSTO TESTE LTDA";
    e->CNPJ = "11222333000181";
    e->UF = "SP";
    e->IE = "110042490114";
    e->COD_MUN = 3550308;
    auto* f = sped.Bloco_0.Registro0150New();
    f->COD_PART = "F1";
    f->NOME = "DISTRIBUIDORA ÁGUIA SA";
    // The country code is text and goes out as typed: 01058 here and 1058 for the next participant
    // both appear unchanged in the expected lines, with no zeros added or removed.
    f->COD_PAIS = "01058";
    f->CNPJ = "00000000000191";
    f->COD_MUN = 5300108;
    f->ENDERECO = "SBS QUADRA 1";
    f->NUM = "1";
    f->BAIRRO = "ASA SUL";
    auto* p = sped.Bloco_0.Registro0150New();
    p->COD_PART = "C2";
    p->NOME = "JOSE CLIENTE";
    p->COD_PAIS = "1058";
    p->CPF = "52998224725";
    p->COD_MUN = 3550308;
    p->ENDERECO = "RUA A";
    p->NUM = "10";
    p->BAIRRO = "CENTRO";
    auto* l = sped.Bloco_0.Registro0190New();
    l->UNID = "L";
    l->DESCR = "LITRO";
    auto* un = sped.Bloco_0.Registro0190New();
    un->UNID = "UN";
    un->DESCR = "UNIDADE";
    auto* g = sped.Bloco_0.Registro0200New();
    g->COD_ITEM = "001";
    g->DESCR_ITEM = "GASOLINA COMUM";
    g->UNID_INV = "L";
    g->TIPO_ITEM = TFiscTipoItem::tiMercadoriaRevenda;
    g->COD_NCM = "27101259";
    g->COD_GEN = "27";
    g->ALIQ_ICMS = 18;
    // This must stay between the two items. The 0206 line follows the item created last, so after
    // the next Registro0200New the fuel code would belong to the lubricant.
    sped.Bloco_0.Registro0206New()->COD_COMB = "320102001";
    auto* o = sped.Bloco_0.Registro0200New();
    o->COD_ITEM = "002";
    o->DESCR_ITEM = "OLEO LUBRIFICANTE";
    o->COD_BARRA = "7891234567895";
    o->UNID_INV = "UN";
    // TIPO_ITEM is not set for this item, yet its expected line shows 00, the same code the fuel
    // gets from its explicit value. That pins the default.
    o->COD_NCM = "27101932";
    o->COD_GEN = "27";
    o->ALIQ_ICMS = 18;
    auto* n = sped.Bloco_0.Registro0400New();
    n->COD_NAT = "1";
    n->DESCR_NAT = "COMPRA PARA REVENDA";
    auto* a = sped.Bloco_0.Registro0500New();
    a->DT_ALT = rtl::TDateTime::EncodeDate(2020, 1, 1);
    a->COD_NAT_CC = TFiscNaturezaConta::ncgAtivo;
    a->IND_CTA = TFiscIndCTA::indCTASintetica;
    a->NIVEL = "1";
    a->COD_CTA = "1";
    a->NOME_CTA = "ATIVO";
    auto* v = sped.Bloco_0.Registro0500New();
    v->DT_ALT = rtl::TDateTime::EncodeDate(2020, 1, 1);
    v->COD_NAT_CC = TFiscNaturezaConta::ncgResultado;
    v->IND_CTA = TFiscIndCTA::indCTAnalitica;
    v->NIVEL = "3";
    v->COD_CTA = "3.01.01";
    v->NOME_CTA = "RECEITA DE VENDAS";
    // The first account has no reference code and its line ends with blank fields; this one fills
    // that position. Between them the two lines cover both forms of the record.
    v->COD_CTA_REF = "3.01.01.01.01";
  }

  // Block C: the fuel bought from the distributor, a sale of lubricant and a
  // cancelled note of the station.
  void FillBlocoC() {
    sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    // Documents hang below an establishment, so C010 has to exist before the first C100. A block C
    // without one is written as a block without data, even when C001 says otherwise.
    auto* est = sped.Bloco_C.RegistroC010New();
    est->CNPJ = "11222333000181";
    est->IND_ESCRI = TFiscIndEscrituracao::IndEscriIndividualizado;

    auto* compra = sped.Bloco_C.RegistroC100New();
    compra->IND_OPER = TFiscIndTipoOper::tpEntradaAquisicao;
    compra->IND_EMIT = TFiscEmitente::edTerceiros;
    compra->COD_PART = "F1";
    compra->COD_MOD = "55";
    compra->SER = "1";
    compra->NUM_DOC = "1234";
    compra->CHV_NFE = kChaveCompra;
    compra->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 5);
    compra->DT_E_S = rtl::TDateTime::EncodeDate(2024, 3, 6);
    compra->VL_DOC = Money(55000);
    compra->IND_PGTO = TFiscIndPgto::tpPrazo;
    compra->VL_MERC = Money(55000);
    compra->IND_FRT = TFiscIndFrt::tfPorContaDestinatario;
    // The item goes under the note created just before it, and each C100 is followed directly by
    // its own C170 in the file. Creating all the notes first would put both items under the last
    // one.
    auto* gasolina = sped.Bloco_C.RegistroC170New();
    gasolina->NUM_ITEM = "1";
    gasolina->COD_ITEM = "001";
    gasolina->QTD = 10000.0;
    gasolina->UNID = "L";
    gasolina->VL_ITEM = Money(55000);
    gasolina->IND_MOV = TFiscIndMovFisica::mfSim;
    gasolina->CST_ICMS = TFiscCstIcms::sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente;
    gasolina->CFOP = "1652";
    gasolina->IND_APUR = TFiscApuracaoIPI::iaVazio;
    gasolina->CST_IPI = TFiscCstIpi::stipiVazio;
    gasolina->CST_PIS = TFiscCstPis::stpisOperAquiSemDirCredito;
    // A zero that is assigned appears in the line as 0,00 for the base and 0,0000 for the rate.
    // The quantity base and its rate, which are left alone, appear as blanks, so the expected line
    // tells a zero from an absent value.
    gasolina->VL_BC_PIS = 0.0;
    gasolina->ALIQ_PIS_PERC = 0.0;
    gasolina->VL_PIS = 0.0;
    gasolina->CST_COFINS = TFiscCstCofins::stcofinsOperAquiSemDirCredito;
    gasolina->VL_BC_COFINS = 0.0;
    gasolina->ALIQ_COFINS_PERC = 0.0;
    gasolina->VL_COFINS = 0.0;
    gasolina->COD_CTA = "1.1.03";

    auto* venda = sped.Bloco_C.RegistroC100New();
    venda->IND_OPER = TFiscIndTipoOper::tpSaidaPrestacao;
    venda->IND_EMIT = TFiscEmitente::edEmissaoPropria;
    venda->COD_PART = "C2";
    venda->COD_MOD = "55";
    venda->SER = "1";
    venda->NUM_DOC = "987";
    venda->CHV_NFE = kChaveVenda;
    venda->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 20);
    venda->DT_E_S = rtl::TDateTime::EncodeDate(2024, 3, 20);
    venda->VL_DOC = Money(120);
    venda->IND_PGTO = TFiscIndPgto::tpVista;
    venda->VL_MERC = Money(120);
    venda->IND_FRT = TFiscIndFrt::tfSemCobrancaFrete;
    auto* oleo = sped.Bloco_C.RegistroC170New();
    oleo->NUM_ITEM = "1";
    oleo->COD_ITEM = "002";
    oleo->QTD = 4.0;
    oleo->UNID = "UN";
    oleo->VL_ITEM = Money(120);
    oleo->IND_MOV = TFiscIndMovFisica::mfSim;
    oleo->CST_ICMS = TFiscCstIcms::sticmsCobradoAnteriormentePorST;
    oleo->CFOP = "5405";
    oleo->IND_APUR = TFiscApuracaoIPI::iaVazio;
    oleo->CST_IPI = TFiscCstIpi::stipiVazio;
    oleo->CST_PIS = TFiscCstPis::stpisMonofaticaAliquotaZero;
    // Here the base is the full 120,00 while the rate and the tax are zero, unlike the purchase,
    // whose base is zero as well. The pair shows that the base is written as given and not cleared
    // because the tax is zero.
    oleo->VL_BC_PIS = 120.0;
    oleo->ALIQ_PIS_PERC = 0.0;
    oleo->VL_PIS = 0.0;
    oleo->CST_COFINS = TFiscCstCofins::stcofinsMonofaticaAliquotaZero;
    oleo->VL_BC_COFINS = 120.0;
    oleo->ALIQ_COFINS_PERC = 0.0;
    oleo->VL_COFINS = 0.0;
    oleo->COD_CTA = "3.01.01";

    auto* cancelada = sped.Bloco_C.RegistroC100New();
    cancelada->IND_OPER = TFiscIndTipoOper::tpSaidaPrestacao;
    cancelada->IND_EMIT = TFiscEmitente::edEmissaoPropria;
    cancelada->COD_PART = "C2";
    cancelada->COD_MOD = "55";
    // The status decides what is written. The participant, the date and the 80 of value set on
    // this note are all blank in the expected line, which keeps the operation, issuer, model,
    // status 02, series, number and key.
    cancelada->COD_SIT = TFiscCodSit::sdfCancelado;
    cancelada->SER = "1";
    cancelada->NUM_DOC = "988";
    cancelada->CHV_NFE = kChaveCancelada;
    cancelada->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 21);
    cancelada->VL_DOC = Money(80);
  }

  // The order of the tax-files screen.
  void WriteAsTheScreen() {
    sped.WriteBloco_0();
    sped.WriteBloco_A(true);
    sped.WriteBloco_C(true);
    sped.WriteBloco_D();
    sped.WriteBloco_F();
    sped.WriteBloco_M();
    sped.WriteBloco_1();
    sped.WriteBloco_9();
  }

  // Gives the inherited component a short name. It is a reference and not a copy, so the tests
  // work on the same object as the base fixture, which is built before this member is bound.
  TFiscSPEDPisCofins& sped = componente;
};

// Compares the complete file, so a change in any field, default or line order fails here. The
// expected lines end with counters that must be recomputed when a record is added to either fill
// method: the block's own closing line, its 9900 entry, and the totals of 9990 and 9999.
TEST_F(FiscSPEDPisCofinsTest, AMonthOfTheFuelStation) {
  sped.IniciaGeracao();
  FillBloco0();
  FillBlocoC();
  WriteAsTheScreen();

  // Each closing record counts its own line. Block 0 has 15 lines before 0990, hence 16, and block
  // C has 7 before C990, hence 8. An empty block has just its opening and closing lines, hence 2.
  std::vector<std::string> expected = {
      "|0000|006|0|||01032024|31032024|POSTO TESTE LTDA|11222333000181|SP|3550308||00|2|",
      "|0001|0|",
      "|0100|CONTADOR FULANO|52998224725|1SP123456||01310100|AV PAULISTA|2000||BELA VISTA|1133334444||"
      "contador@teste.com.br|3550308|",
      "|0110|1|1|1||",
      "|0140|1|POSTO TESTE LTDA|11222333000181|SP|110042490114|3550308|||",
      "|0150|F1|DISTRIBUIDORA ÁGUIA SA|01058|00000000000191|||5300108||SBS QUADRA 1|1||ASA SUL|",
      "|0150|C2|JOSE CLIENTE|1058||52998224725||3550308||RUA A|10||CENTRO|",
      "|0190|L|LITRO|",
      "|0190|UN|UNIDADE|",
      "|0200|001|GASOLINA COMUM|||L|00|27101259||27||18,00|",
      "|0206|320102001|",
      "|0200|002|OLEO LUBRIFICANTE|7891234567895||UN|00|27101932||27||18,00|",
      "|0400|1|COMPRA PARA REVENDA|",
      "|0500|01012020|01|S|1|1|ATIVO|||",
      "|0500|01012020|04|A|3|3.01.01|RECEITA DE VENDAS|3.01.01.01.01||",
      "|0990|16|",
      "|A001|1|",
      "|A990|2|",
      "|C001|0|",
      "|C010|11222333000181|2|",
      std::string("|C100|0|1|F1|55|00|1|1234|") + kChaveCompra +
          "|05032024|06032024|55000,00|1|0,00|0,00|55000,00|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
          "0,00|0,00|",
      "|C170|1|001||10000,00000|L|55000,00|0,00|0|061|1652||0,00|0,00|0,00|0,00|0,00|0,00|||||||70|0,00|0,0000|||"
      "0,00|70|0,00|0,0000|||0,00|1.1.03|",
      std::string("|C100|1|0|C2|55|00|1|987|") + kChaveVenda +
          "|20032024|20032024|120,00|0|0,00|0,00|120,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
          "0,00|",
      "|C170|1|002||4,00000|UN|120,00|0,00|0|060|5405||0,00|0,00|0,00|0,00|0,00|0,00|||||||04|120,00|0,0000|||0,00|"
      "04|120,00|0,0000|||0,00|3.01.01|",
      // Cancelled: the identification only.
      std::string("|C100|1|0||55|02|1|988|") + kChaveCancelada + "|||||||||||||||||||||",
      "|C990|8|",
      "|D001|1|", "|D990|2|", "|F001|1|", "|F990|2|", "|I001|1|", "|I990|2|", "|M001|1|", "|M990|2|",
      "|P001|1|", "|P990|2|", "|1001|1|", "|1990|2|",
      "|9001|0|",
  };
  // There is one 9900 line for each record code in the file, in order of appearance, block 9
  // included. The list has 35 entries, and the entry for 9900 counts itself, so it must say 35. A
  // new record code adds a line here and raises that number too.
  for (const char* entry :
       {"0000|1", "0001|1", "0100|1", "0110|1", "0140|1", "0150|2", "0190|2", "0200|2", "0206|1", "0400|1", "0500|2",
        "0990|1", "A001|1", "A990|1", "C001|1", "C010|1", "C100|3", "C170|2", "C990|1", "D001|1", "D990|1", "F001|1",
        "F990|1", "I001|1", "I990|1", "M001|1", "M990|1", "P001|1", "P990|1", "1001|1", "1990|1", "9001|1", "9900|35",
        "9990|1", "9999|1"})
    expected.push_back(std::string("|9900|") + entry + "|");
  // Block 9 is 9001, the 35 lines of 9900, 9990 and 9999, which makes 38. The closing 9999 is
  // included in the count of 9990.
  expected.push_back("|9990|38|");
  // The total covers the whole file: 16 lines of block 0, 2 of A, 8 of C, 2 each for D, F, I, M, P
  // and 1, and 38 of block 9, which gives 76.
  expected.push_back("|9999|76|");

  const auto lines = SpedFileLines(File());
  EXPECT_EQ(lines, expected);
  CheckSpedFrame(lines);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // This looks at the raw bytes, where 0xC1 is the letter Á in Latin-1; in UTF-8 it would take two
  // bytes. The escape ends before G because G is not a hexadecimal digit. A name starting with a
  // letter from A to F would be swallowed by it.
  EXPECT_NE(ReadFile(File()).find("\xC1GUIA"), std::string::npos);  // Latin-1 on disk
}

// Counts the fields of each line whatever their values, so a missing or extra delimiter is found
// even among blanks. The cancelled note is covered too: its blank fields must still add up to the
// 28 of a C100.
TEST_F(FiscSPEDPisCofinsTest, FieldCountsOfTheOfficialLayout) {
  sped.IniciaGeracao();
  FillBloco0();
  FillBlocoC();
  WriteAsTheScreen();
  const std::map<std::string, std::size_t> fields = {
      {"0000", 13}, {"0001", 1}, {"0100", 13}, {"0110", 4}, {"0140", 8}, {"0150", 12}, {"0190", 2},
      {"0200", 11}, {"0206", 1}, {"0400", 2},  {"0500", 8}, {"C010", 2}, {"C100", 28}, {"C170", 36}, {"9900", 2}};
  for (const auto& line : SpedFileLines(File())) {
    const auto f = SpedFields(line);
    const auto it = fields.find(f[0]);
    // The record code is the first field, so it is taken off the count. Codes not in the map are
    // expected to have exactly one field, as the opening and closing records do. A new record type
    // in the fill methods needs an entry in the map unless it has one field as well.
    EXPECT_EQ(f.size() - 1, it != fields.end() ? it->second : 1) << line;
  }
}

// The station on the accrual basis: sales consolidated per item (C180) and
// purchases (C190), the fiscal printer of the shop (C400), SAT coupons (C800),
// other revenue and a withholding (F100, F600), and the assessment of PIS and
// Cofins (M100 to M610); blocks D, P and I stay empty.
TEST_F(FiscSPEDPisCofinsTest, AMonthWithConsolidationsAndTheAssessment) {
  sped.IniciaGeracao();
  FillBloco0();
  // The amounts are worked out by hand and assigned, and the test checks that they arrive in the
  // right columns and formats. Most follow one pattern: 3000 at 1.65 percent is 49.50 of PIS, and
  // 3000 at 7.6 percent is 228 of Cofins.
  auto& c = sped.Bloco_C;
  c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  // IND_ESCRI is left at its default and comes out as 1, where FillBlocoC sets the individual form
  // and gets 2.
  c.RegistroC010New()->CNPJ = "11222333000181";
  auto* vendas = c.RegistroC180New();
  vendas->COD_MOD = "65";
  vendas->DT_DOC_INI = rtl::TDateTime::EncodeDate(2024, 3, 1);
  vendas->DT_DOC_FIN = rtl::TDateTime::EncodeDate(2024, 3, 31);
  vendas->COD_ITEM = "002";
  vendas->COD_NCM = "27101932";
  vendas->VL_TOT_ITEM = Money(3000);
  auto* c181 = c.RegistroC181New();
  c181->CST_PIS = TFiscCstPis::stpisValorAliquotaNormal;
  c181->CFOP = "5102";
  c181->VL_ITEM = Money(3000);
  c181->VL_BC_PIS = 3000.0;
  c181->ALIQ_PIS = 1.65;
  c181->VL_PIS = 49.5;
  auto* c185 = c.RegistroC185New();
  c185->CST_COFINS = TFiscCstCofins::stcofinsValorAliquotaNormal;
  c185->CFOP = "5102";
  c185->VL_ITEM = Money(3000);
  c185->VL_BC_COFINS = 3000.0;
  c185->ALIQ_COFINS = 7.6;
  c185->VL_COFINS = 228.0;
  auto* compras = c.RegistroC190New();
  compras->COD_MOD = "55";
  compras->COD_ITEM = "002";
  compras->VL_TOT_ITEM = Money(2000);
  auto* c191 = c.RegistroC191New();
  c191->CNPJ_CPF_PART = "00000000000191";
  c191->CST_PIS = TFiscCstPis::stpisOperCredExcRecTribMercInt;
  // CFOP is a number in this record and in C195, but text in C181, C185 and C810. All of them come
  // out as four digits.
  c191->CFOP = 1102;
  c191->VL_ITEM = Money(2000);
  c191->VL_BC_PIS = 2000.0;
  c191->ALIQ_PIS = 1.65;
  c191->VL_PIS = 33.0;
  auto* c195 = c.RegistroC195New();
  c195->CNPJ_CPF_PART = "00000000000191";
  c195->CST_COFINS = TFiscCstCofins::stcofinsOperCredExcRecTribMercInt;
  c195->CFOP = 1102;
  c195->VL_ITEM = Money(2000);
  c195->VL_BC_COFINS = 2000.0;
  c195->ALIQ_COFINS = 7.6;
  c195->VL_COFINS = Money(152);
  auto* ecf = c.RegistroC400New();
  ecf->COD_MOD = "2D";
  ecf->ECF_MOD = "MP-4000 TH FI";
  ecf->ECF_FAB = "BE091010100011204064";
  // Counters given as plain numbers are padded with zeros to a fixed width per field: 1 becomes
  // 001 here, and below CRO 2 becomes 002, CRZ 415 becomes 000415 and the final COO 9876 becomes
  // 009876.
  ecf->ECF_CX = 1;
  auto* z = c.RegistroC405New();
  z->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 15);
  z->CRO = 2;
  z->CRZ = 415;
  z->NUM_COO_FIN = 9876;
  z->GT_FIN = Money(123456.78);
  z->VL_BRT = Money(500);
  // C481 and C485 belong to the daily total C405, which belongs to the printer C400, so the three
  // levels have to be created in this order.
  auto* c481 = c.RegistroC481New();
  c481->CST_PIS = TFiscCstPis::stpisValorAliquotaNormal;
  c481->VL_ITEM = Money(500);
  c481->VL_BC_PIS = 500.0;
  c481->ALIQ_PIS = 1.65;
  c481->VL_PIS = 8.25;
  c481->COD_ITEM = "002";
  auto* c485 = c.RegistroC485New();
  c485->CST_COFINS = TFiscCstCofins::stcofinsValorAliquotaNormal;
  c485->VL_ITEM = Money(500);
  c485->VL_BC_COFINS = 500.0;
  c485->ALIQ_COFINS = 7.6;
  c485->VL_COFINS = 38.0;
  c485->COD_ITEM = "002";
  auto* cfe = c.RegistroC800New();
  cfe->COD_MOD = "59";
  cfe->NUM_CFE = 4521;
  cfe->DT_DOC = rtl::TDateTime::EncodeDate(2024, 3, 18);
  cfe->VL_CFE = 60.0;
  cfe->VL_PIS = 0.99;
  cfe->VL_COFINS = 4.56;
  cfe->NR_SAT = "900004521";
  cfe->CHV_CFE = "CFe35240311222333000181590009000045210000452100";
  cfe->VL_MERC = 60.0;
  // The tax situation codes are not set on this record, yet both come out as 01 in the expected
  // line. F100 below relies on the same default.
  auto* c810 = c.RegistroC810New();
  c810->CFOP = "5102";
  c810->VL_ITEM = Money(60);
  c810->COD_ITEM = "002";
  c810->VL_BC_PIS = 60.0;
  c810->ALIQ_PIS = 1.65;
  c810->VL_PIS = 0.99;
  c810->VL_BC_COFINS = 60.0;
  c810->ALIQ_COFINS = 7.6;
  c810->VL_COFINS = 4.56;

  auto& f = sped.Bloco_F;
  f.RegistroF001New()->IND_MOV = TFiscIndMov::imComDados;
  f.RegistroF010New()->CNPJ = "11222333000181";
  auto* aluguel = f.RegistroF100New();
  aluguel->IND_OPER = TFiscIndTpOperacaoReceita::indRepReceitaAuferida;
  aluguel->DT_OPER = rtl::TDateTime::EncodeDate(2024, 3, 10);
  aluguel->VL_OPER = Money(1500);
  // The base in F100 is written with four decimals, 1500,0000, while the value of the operation
  // keeps two, 1500,00. The same amount assigned to both fields shows the difference.
  aluguel->VL_BC_PIS = Money(1500);
  aluguel->ALIQ_PIS = Money(1.65);
  aluguel->VL_PIS = Money(24.75);
  aluguel->VL_BC_COFINS = Money(1500);
  aluguel->ALIQ_COFINS = Money(7.6);
  aluguel->VL_COFINS = Money(114);
  aluguel->COD_CTA = "3.01.02";
  aluguel->DESC_DOC_OPER = "ALUGUEL DA LOJA";
  auto* retencao = f.RegistroF600New();
  retencao->IND_NAT_RET = TFiscIndNatRetFonte::indRetEntAdmPublicaFederal;
  retencao->DT_RET = rtl::TDateTime::EncodeDate(2024, 3, 25);
  retencao->VL_BC_RET = Money(10000);
  // The total and its parts are independent fields: 465 is written as given, next to 65 for PIS
  // and 300 for Cofins.
  retencao->VL_RET = Money(465);
  retencao->COD_REC = "6147";
  retencao->CNPJ = "00394460000141";
  retencao->VL_RET_PIS = Money(65);
  retencao->VL_RET_COFINS = Money(300);

  // The assessment is entered here, not added up from blocks C and F. The values agree within the
  // block: 5000 at 1.65 percent is 82.50, less the credit of 33 leaves 49.50 to pay; for Cofins,
  // 5000 at 7.6 percent is 380, less 152 leaves 228.
  auto& m = sped.Bloco_M;
  m.RegistroM001New()->IND_MOV = TFiscIndMov::imComDados;
  auto* credPis = m.RegistroM100New();
  credPis->COD_CRED = "101";
  credPis->VL_BC_PIS = 2000.0;
  credPis->ALIQ_PIS = 1.65;
  credPis->VL_CRED = Money(33);
  credPis->VL_CRED_DISP = Money(33);
  // The whole available credit is used, so the last field of the M100 line, the balance, is 33
  // less 33, or 0,00. M500 does the same with 152.
  credPis->VL_CRED_DESC = 33.0;
  auto* basePis = m.RegistroM105New();
  basePis->NAT_BC_CRED = TFiscNatBcCred::bccAqBensRevenda;
  basePis->CST_PIS = TFiscCstPis::stpisOperCredExcRecTribMercInt;
  basePis->VL_BC_PIS_TOT = 2000.0;
  basePis->VL_BC_PIS = 2000.0;
  auto* contPis = m.RegistroM200New();
  contPis->VL_TOT_CONT_NC_PER = Money(82.5);
  contPis->VL_TOT_CRED_DESC = Money(33);
  contPis->VL_CONT_NC_REC = Money(49.5);
  contPis->VL_TOT_CONT_REC = Money(49.5);
  auto* apPis = m.RegistroM210New();
  apPis->COD_CONT = TFiscCodCont::ccNaoAcumAliqBasica;
  apPis->VL_REC_BRT = Money(5000);
  apPis->VL_BC_CONT = Money(5000);
  apPis->VL_BC_CONT_AJUS = Money(5000);
  apPis->ALIQ_PIS = 1.65;
  apPis->VL_CONT_APUR = Money(82.5);
  apPis->VL_CONT_PER = Money(82.5);
  auto* credCofins = m.RegistroM500New();
  credCofins->COD_CRED = "101";
  credCofins->VL_BC_COFINS = 2000.0;
  credCofins->ALIQ_COFINS = 7.6;
  credCofins->VL_CRED = Money(152);
  credCofins->VL_CRED_DISP = Money(152);
  credCofins->VL_CRED_DESC = 152.0;
  auto* baseCofins = m.RegistroM505New();
  baseCofins->NAT_BC_CRED = TFiscNatBcCred::bccAqBensRevenda;
  baseCofins->CST_COFINS = TFiscCstCofins::stcofinsOperCredExcRecTribMercInt;
  baseCofins->VL_BC_COFINS_TOT = 2000.0;
  baseCofins->VL_BC_COFINS = 2000.0;
  auto* contCofins = m.RegistroM600New();
  contCofins->VL_TOT_CONT_NC_PER = Money(380);
  contCofins->VL_TOT_CRED_DESC = Money(152);
  contCofins->VL_CONT_NC_REC = Money(228);
  contCofins->VL_TOT_CONT_REC = Money(228);
  auto* apCofins = m.RegistroM610New();
  apCofins->COD_CONT = TFiscCodCont::ccNaoAcumAliqBasica;
  apCofins->VL_REC_BRT = Money(5000);
  apCofins->VL_BC_CONT = Money(5000);
  apCofins->VL_BC_CONT_AJUS = Money(5000);
  apCofins->ALIQ_COFINS = 7.6;
  apCofins->VL_CONT_APUR = Money(380);
  apCofins->VL_CONT_PER = Money(380);

  sped.WriteBloco_0();
  sped.WriteBloco_A(true);
  sped.WriteBloco_C(true);
  sped.WriteBloco_D();
  sped.WriteBloco_F();
  sped.WriteBloco_M();
  sped.WriteBloco_1();
  sped.WriteBloco_9();

  const auto lines = SpedFileLines(File());
  CheckSpedFrame(lines);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Returns the lines from the first record with one code to the first record with the other, both
  // included. The bars around the code make the match exact at the start of a line. If the opening
  // record is missing the result is empty, and if the closing one is missing it runs to the end of
  // the file, so either case fails the comparison.
  const auto from = [&](const std::string& first, const std::string& last) {
    const auto b = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind("|" + first + "|", 0) == 0; });
    const auto e = std::find_if(b, lines.end(), [&](const auto& l) { return l.rfind("|" + last + "|", 0) == 0; });
    return std::vector<std::string>(b, e == lines.end() ? e : e + 1);
  };
  EXPECT_EQ(from("C001", "C990"),
            (std::vector<std::string>{
                "|C001|0|",
                "|C010|11222333000181|1|",
                "|C180|65|01032024|31032024|002|27101932||3000,00|",
                "|C181|01|5102|3000,00||3000,00|1,6500|||49,50||",
                "|C185|01|5102|3000,00||3000,00|7,6000|||228,00||",
                "|C190|55|||002|||2000,00|",
                "|C191|00000000000191|50|1102|2000,00||2000,00|1,6500|||33,00||",
                "|C195|00000000000191|50|1102|2000,00||2000,00|7,6000|||152,00||",
                "|C400|2D|MP-4000 TH FI|BE091010100011204064|001|",
                "|C405|15032024|002|000415|009876|123456,78|500,00|",
                "|C481|01|500,00|500,00|1,6500|||8,25|002||",
                "|C485|01|500,00|500,00|7,6000|||38,00|002||",
                "|C800|59|00|004521|18032024|60,00|0,99|4,56||900004521|"
                "CFe35240311222333000181590009000045210000452100||60,00|||||",
                "|C810|5102|60,00|002|01|60,00|1,6500|0,99|01|60,00|7,6000|4,56||",
                "|C990|15|",
            }));
  EXPECT_EQ(from("D001", "D990"), (std::vector<std::string>{"|D001|1|", "|D990|2|"}));
  EXPECT_EQ(from("F001", "F990"),
            (std::vector<std::string>{
                "|F001|0|",
                "|F010|11222333000181|",
                "|F100|1|||10032024|1500,00|01|1500,0000|1,6500|24,75|01|1500,0000|7,6000|114,00||0|3.01.02||"
                "ALUGUEL DA LOJA|",
                "|F600|02|25032024|10000,0000|465,00|6147|0|00394460000141|65,00|300,00||",
                "|F990|5|",
            }));
  EXPECT_EQ(from("I001", "I990"), (std::vector<std::string>{"|I001|1|", "|I990|2|"}));
  EXPECT_EQ(from("M001", "M990"),
            (std::vector<std::string>{
                "|M001|0|",
                "|M100|101|0|2000,00|1,6500|||33,00|0,00|0,00|0,00|33,00|0|33,00|0,00|",
                "|M105|01|50|2000,00|||2000,00||||",
                "|M200|82,50|33,00|0,00|0,00|0,00|0,00|49,50|0,00|0,00|0,00|0,00|49,50|",
                "|M210|01|5000,00|5000,00|0,00|0,00|5000,00|1,6500|||82,50|0,00|0,00|||82,50|",
                "|M500|101|0|2000,00|7,6000|||152,00|0,00|0,00|0,00|152,00|0|152,00|0,00|",
                "|M505|01|50|2000,00|||2000,00||||",
                "|M600|380,00|152,00|0,00|0,00|0,00|0,00|228,00|0,00|0,00|0,00|0,00|228,00|",
                "|M610|01|5000,00|5000,00|0,00|0,00|5000,00|7,6000|||380,00|0,00|0,00|||380,00|",
                "|M990|10|",
            }));
  EXPECT_EQ(from("P001", "P990"), (std::vector<std::string>{"|P001|1|", "|P990|2|"}));
  // The entries are looked up one by one, without regard to their order or to the remaining 9900
  // lines; the first test already compares that list in full. Block 9 must know the detail records
  // of C, F and M, not just the opening and closing ones.
  for (const char* entry : {"C180|1", "C181|1", "C185|1", "C190|1", "C191|1", "C195|1", "C400|1", "C405|1", "C481|1",
                            "C485|1", "C800|1", "C810|1", "F010|1", "F100|1", "F600|1", "M100|1", "M105|1", "M200|1",
                            "M210|1", "M500|1", "M505|1", "M600|1", "M610|1"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("|9900|") + entry + "|"), lines.end()) << entry;
}

TEST_F(FiscSPEDPisCofinsTest, TwoFilesInARowOnOneComponent) {
  sped.IniciaGeracao();
  FillBloco0();
  FillBlocoC();
  WriteAsTheScreen();
  const auto first = SpedFileLines(File());
  // Closing block 9 ends the generation and resets the component. The lists are empty and C001 is
  // back to its state without data, though FillBlocoC had marked it as having data.
  EXPECT_FALSE(sped.Inicializado());
  EXPECT_TRUE(sped.Bloco_0.Registro0001->Registro0140.Empty());
  EXPECT_TRUE(sped.Bloco_C.RegistroC001->RegistroC010.Empty());
  EXPECT_EQ(sped.Bloco_C.RegistroC001->IND_MOV, TFiscIndMov::imSemDados);

  // The second file: another month, one establishment with one document.
  SetPeriod(2024, 4);
  // A bare file name keeps the folder already set, which is why the second file is read from the
  // same temporary directory. The name and period have to be set before IniciaGeracao.
  sped.SetArquivo("abril.txt");
  sped.IniciaGeracao();
  sped.Bloco_0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
  sped.Bloco_0.Registro0140New()->CNPJ = "11222333000181";
  sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  sped.Bloco_C.RegistroC010New()->CNPJ = "11222333000181";
  sped.Bloco_C.RegistroC100New()->NUM_DOC = "2000";
  sped.WriteBloco_9();
  const auto second = SpedFileLines(dir.File("abril.txt"));
  CheckSpedFrame(second);
  // The company's name, CNPJ, state and city were filled for the first file and must be blank now.
  // Anything left over from March would show in this line, and the dates must be those of April.
  EXPECT_EQ(second.front(), "|0000|006|0|0||01042024|30042024||||||00|0|");
  const auto regs = Codes(second);
  EXPECT_EQ(std::count(regs.begin(), regs.end(), "C010"), 1);
  EXPECT_EQ(std::count(regs.begin(), regs.end(), "C100"), 1);
  // The second file creates no participants, so a single 0150 line would mean that the two of the
  // first file had survived the reset.
  EXPECT_EQ(std::count(regs.begin(), regs.end(), "0150"), 0);
  EXPECT_EQ(std::count(second.begin(), second.end(), "|9900|C100|1|"), 1);
  EXPECT_EQ(SpedFileLines(File()), first);  // the first file is untouched
}

// Covers the shortest valid use of the component: begin, then ask for block 9. The pending blocks
// are written on the way, and block 0 counts as having data even when nothing was filled, while A
// is marked as empty.
TEST_F(FiscSPEDPisCofinsTest, WritingBlock9AloneWritesEveryBlockInOrder) {
  sped.IniciaGeracao();
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  // 0110 is always part of a block 0 with data.
  const std::vector<std::string> blocks = {"0000", "0001", "0110", "0990", "A001", "A990", "C001", "C990", "D001",
                                           "D990", "F001", "F990", "I001", "I990", "M001", "M990", "P001",
                                           "P990", "1001", "1990", "9001"};
  const auto regs = Codes(lines);
  // Stops the test if the file is too short. Without it, the range built next would run past the
  // end of the list.
  ASSERT_GE(regs.size(), blocks.size());
  EXPECT_EQ(std::vector<std::string>(regs.begin(), regs.begin() + blocks.size()), blocks);
  EXPECT_EQ(lines[1], "|0001|0|");
  EXPECT_EQ(lines[4], "|A001|1|");
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDPisCofinsTest, BlocksLeftOutOfTheFile) {
  struct Case {
    int year;
    bool pComDados, with0145;
    bool blockI, blockP;
  };
  for (const Case c : {Case{2013, false, false, false, true}, Case{2014, false, false, true, true},
                       Case{2024, true, false, true, false}, Case{2024, true, true, true, true}}) {
    // The same component and file serve all four cases. That works because block 9 ended the
    // previous generation, so each IniciaGeracao starts with empty records.
    SetPeriod(c.year, 1);
    sped.IniciaGeracao();
    if (c.with0145) {
      sped.Bloco_0.Registro0140New();
      sped.Bloco_0.Registro0145New()->COD_INC_TRIB = "1";
    }
    if (c.pComDados) sped.Bloco_P.RegistroP001New()->IND_MOV = TFiscIndMov::imComDados;
    sped.WriteBloco_9();
    const auto lines = SpedFileLines(File());
    const auto regs = Codes(lines);
    auto has = [&](const char* reg) { return std::find(regs.begin(), regs.end(), reg) != regs.end(); };
    EXPECT_EQ(has("I001"), c.blockI) << c.year;
    EXPECT_EQ(has("P990"), c.blockP) << c.year << c.pComDados << c.with0145;
    // A block left out must also leave no trace in the totals: its 9900 line is absent, not
    // present with a count of zero.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|I001|1|"), c.blockI ? 1 : 0);
    CheckSpedFrame(lines);
  }
}

TEST_F(FiscSPEDPisCofinsTest, BlocksAAndCInPortions) {
  sped.IniciaGeracao();
  sped.Bloco_A.RegistroA001New()->IND_MOV = TFiscIndMov::imComDados;
  sped.Bloco_A.RegistroA010New()->CNPJ = "11222333000181";
  sped.Bloco_A.RegistroA100New()->NUM_DOC = "1";
  // Writes the documents gathered so far and keeps the block open, so more can be added. Gravado
  // stays false until the block is closed. Block 0 has not been requested, so it goes out ahead of
  // this one.
  sped.WriteBloco_A(false);
  EXPECT_FALSE(sped.Bloco_A.Gravado);
  // The second document joins the establishment that was already written. The expected order has
  // one A010 followed by two A100, so a later portion must not repeat the parent record.
  sped.Bloco_A.RegistroA100New()->NUM_DOC = "2";
  sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  sped.Bloco_C.RegistroC010New()->CNPJ = "11222333000181";
  sped.Bloco_C.RegistroC100New()->NUM_DOC = "10";
  sped.WriteBloco_C(false);  // closes block A first
  EXPECT_TRUE(sped.Bloco_A.Gravado);
  EXPECT_FALSE(sped.Bloco_C.Gravado);
  sped.Bloco_C.RegistroC100New()->NUM_DOC = "11";
  sped.WriteBloco_D();  // closes block C with the document added since
  EXPECT_TRUE(sped.Bloco_C.Gravado);
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  const auto regs = Codes(lines);
  const std::vector<std::string> head = {"0000", "0001", "0110", "0990", "A001", "A010", "A100", "A100", "A990",
                                         "C001", "C010", "C100", "C100", "C990", "D001"};
  EXPECT_EQ(std::vector<std::string>(regs.begin(), regs.begin() + head.size()), head);
  // The count has to add up over the portions: one document was written by the call with false and
  // the other when block D closed the block.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|C100|2|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|A100|2|"), 1);
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDPisCofinsTest, ABlockWithDataButNoEstablishmentIsWrittenWithoutData) {
  sped.IniciaGeracao();
  sped.Bloco_C.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  // The opening line says 1, without data, against the value set above, since C001 may not
  // announce data that no establishment carries. The block then has just its two lines.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "|C001|1|"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "|C990|2|"), lines.end());
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDPisCofinsTest, BeginningAFileChecksPeriodAndPath) {
  // Puts a previous file at the destination, so the test can see whether a rejected or unfinished
  // generation touches it.
  WriteFile(File(), "old");
  struct Case {
    bool ini, fin;
    const char* arquivo;
    const char* message;
  };
  for (const Case c : {Case{false, true, "contribuicoes.txt", "Informe a data inicial das informações contidas no arquivo!"},
                       Case{true, false, "contribuicoes.txt", "Informe a data final das informações contidas no arquivo!"},
                       Case{true, true, "  ", "Caminho ou nome do arquivo não informado!"}}) {
    // A fresh component is needed for each case, because the fixture's own already has a period
    // and a path. This one gets just what the case allows, so the missing item is the one
    // reported.
    TFiscSPEDPisCofins other;
    other.SetPath(dir.Path().string());
    other.SetArquivo(c.arquivo);
    if (c.ini) other.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 1, 5));
    if (c.fin) other.SetDT_FIN(rtl::TDateTime::EncodeDate(2024, 1, 31));
    try {
      other.IniciaGeracao();
      // Reached only if no exception was thrown. Unlike FAIL, it records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << c.message;
    } catch (const EFiscSPEDPisCofinsException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(other.Inicializado());
  }
  EXPECT_EQ(ReadFile(File()), "old");  // nothing deleted

  // The period is not checked any further; the old file stays until block 9
  // closes the new one.
  SetPeriod(2024, 1);
  // A period that begins on the 5th, not on the first day of the month, is accepted without an
  // error being reported.
  sped.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 1, 5));
  sped.IniciaGeracao();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(File()), "old");
}

TEST_F(FiscSPEDPisCofinsTest, BlocksAreWrittenOnceAndOnlyAfterBeginning) {
  // FAIL leaves the test by returning, not by throwing, so the catch below sees nothing but the
  // exception of the component.
  try {
    sped.WriteBloco_M();
    FAIL();
  } catch (const EFiscSPEDPisCofinsException& e) {
    EXPECT_STREQ(e.what(), "Métodos \"IniciaGeracao\" não foi executado");
  }
  sped.IniciaGeracao();
  sped.WriteBloco_D();
  // The repeated call has to be harmless, or D001 would appear twice. The same holds for block 0
  // further down: writing D had already brought it out, so the explicit call adds nothing.
  sped.WriteBloco_D();
  sped.IniciaGeracao();  // already begun: nothing is reset
  sped.WriteBloco_0();
  sped.WriteBloco_9();
  const auto lines = SpedFileLines(File());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|D001|1|"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "|0001|0|"), 1);
  CheckSpedFrame(lines);
}

TEST_F(FiscSPEDPisCofinsTest, Settings) {
  EXPECT_EQ(sped.Delimitador(), "|");
  EXPECT_EQ(sped.CurMascara(), "#0.00");
  EXPECT_TRUE(sped.TrimString());
  EXPECT_FALSE(sped.ReplaceDelimitador());
  EXPECT_EQ(sped.LinhasBuffer(), 1000);
  EXPECT_EQ(sped.Bloco_0.Registro0001->IND_MOV, TFiscIndMov::imComDados);
  EXPECT_EQ(sped.Bloco_1.Registro1001->IND_MOV, TFiscIndMov::imSemDados);
  // A full path is split into folder and name, replacing the folder set before. Nothing is
  // generated in this test, so the folder does not have to exist.
  sped.SetArquivo("/outra/pasta/contribuicoes.txt");
  EXPECT_EQ(sped.Arquivo(), "contribuicoes.txt");
  EXPECT_EQ(sped.Path(), "/outra/pasta/");
  try {
    sped.SetPath(" ");
    FAIL();
  } catch (const EFiscSPEDPisCofinsException& e) {
    EXPECT_STREQ(e.what(), "Campo não pode ser vazio!");
  }
  try {
    sped.SetCurMascara("");
    FAIL();
  } catch (const EFiscSPEDPisCofinsException& e) {
    EXPECT_STREQ(e.what(), "Campo não pode ser vazio! Para deixar sem mascara digite #");
  }
  EXPECT_THROW(sped.SetDelimitador(""), EFiscSPEDPisCofinsException);
  sped.SetDelimitador(";");
  sped.SetTrimString(false);
  EXPECT_EQ(sped.Bloco_P.Delimitador, ";");
  EXPECT_FALSE(sped.Bloco_M.TrimString);
  EXPECT_EQ(sped.Bloco_0.Registro0000->DT_FIN, sped.DT_FIN());
  EXPECT_EQ(sped.Bloco_I.DT_INI, sped.DT_INI());

  // Setting the handler through the events object must install it in the block itself, which is
  // what calls it. Both ends are checked for a handler, and the flag proves that installing it
  // does not run it.
  bool called = false;
  sped.EventsBloco_C.SetOnBeforeWriteRegistroC481([&](TRegistroC481&, bool&, bool&, bool&, bool&, bool&) {
    called = true;
  });
  ASSERT_TRUE(sped.Bloco_C.OnBeforeWriteRegistroC481);
  EXPECT_TRUE(static_cast<bool>(sped.EventsBloco_C.OnBeforeWriteRegistroC481()));
  EXPECT_FALSE(called);
}

TEST_F(FiscSPEDPisCofinsTest, LinesReachTheFileInFlushes) {
  // The buffer of two lines is far smaller than the 16 lines of block 0, so the text has to reach
  // the disk while the file is being made. Since block 9 has not run, the lines are looked for in
  // the file in progress and not under the final name.
  sped.SetLinhasBuffer(2);
  sped.IniciaGeracao();
  FillBloco0();
  sped.WriteBloco_0();
  EXPECT_TRUE(sped.Bloco_0.Conteudo().empty());
  EXPECT_EQ(SpedFileLines(testing_support::SpedFileInProgress(File())).size(), 16u);
}

}  // namespace
}  // namespace taxfiles::contribuicoes
