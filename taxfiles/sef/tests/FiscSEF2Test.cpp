/*
 * Drives the whole component, from IniciaGeracao through the block writes to the finished file.
 * The fixture's Fill methods load blocks with one station's month of data, the WriteBloco calls
 * turn them into lines, and WriteBloco_9 adds the totals and closes the file, after which it can
 * be read back. FinalizaGeracao ends a run and empties the records, so one component can produce
 * several files in a test. The tests cover the text and arithmetic of a full month, the order and
 * repetition of calls, "no data" blocks, file replacement and the checks on name and period.
 */
#include "taxfiles/sef/FiscSEF2.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/Format.h"
#include "taxfiles/common/FiscTXTClassErro.h"
#include "taxfiles/sef/tests/SefTestSupport.h"
#include "tests/Money.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedArquivoTest.h"
#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::sef {
namespace {

using testing_support::CheckSpedFrame;
using testing_support::ReadFile;
using testing_support::SpedFileLines;
using testing_support::TempDir;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

using testing_support::Money;
rtl::TDateTime Dia(int day, int month = 3) { return rtl::TDateTime::EncodeDate(2024, month, day); }
// A blank field stands for zero, so optional amounts can be summed without a special case.
double Number(const std::string& field) { return field.empty() ? 0 : rtl::StrToFloat(field); }

// The record codes of the lines, consecutive repeats folded ("F230 x2").
Lines Outline(const Lines& lines) {
  Lines out;
  std::string last;
  int run = 0;
  // Does nothing while run is 0, so the first code seen does not push an empty entry and an empty
  // input gives an empty outline.
  auto flush = [&] {
    if (run) out.push_back(run == 1 ? last : last + " x" + std::to_string(run));
  };
  for (const auto& l : lines) {
    const std::string reg = Fields(l).at(0);
    // Only neighbours are folded: C020, C300, C020 stays three entries, which lets a test see the
    // nesting order.
    if (reg != last) {
      flush();
      last = reg;
      run = 0;
    }
    ++run;
  }
  // The last run has no following code to trigger its flush.
  flush();
  return out;
}

// The lines of record `reg`, in order.
Lines LinesOf(const Lines& lines, const std::string& reg) {
  Lines out;
  for (const auto& l : lines)
    if (l.rfind("|" + reg + "|", 0) == 0) out.push_back(l);
  return out;
}

// The base fixture supplies the component, its folder and the collected errors; this class adds
// the data of one fuel station. The Fill methods only load records, and the tests decide when to
// write them, except for WriteEdocBlocoC, which does both.
class FiscSEF2Test : public testing_support::SpedArquivoTest<TFiscSEF2> {
protected:
  FiscSEF2Test() : SpedArquivoTest("SEF_01032024_31032024.txt") {}
  // The lines written so far of a file block 9 has not yet closed.
  Lines LinesInProgress() const { return SpedFileLines(testing_support::SpedFileInProgress(File())); }

  // The station, its profile and accountant, the two customers of its notes,
  // its three items and the natures of its operations.
  void FillBloco0(TSEFIIConteudArquivo conteudo) {
    auto* r = sef.Bloco_0.Registro0000New();
    r->NOME_EMPR = "AUTO POSTO TRUMO LTDA";
    r->CNPJ = "11222333000181";
    r->UF = "PE";
    r->IE = "032141840";
    r->COD_MUN = "2611606";
    r->IM = "1234567";
    r->COD_VER = TSEFIIVersaoLeiaute::vlVersao2000;
    r->COD_FIN = TSEFIICodFinalidade::raOriginal;
    r->COD_CTD = conteudo;
    r->PAIS = "Brasil";
    r->FANTASIA = "POSTO TRUMO";
    // Under the "no data" indicator block 0 would write only 0000, 0001 and 0990 and drop the
    // records added below.
    sef.Bloco_0.Registro0001New()->IND_MOV = TSEFIIIndicadorConteudo::icContConteudo;
    auto* resp = sef.Bloco_0.Registro0005New();
    resp->NOME_RESP = "JOSE DA SILVA";
    resp->COD_ASSIN = TSEFIIQualiAssinante::qaAdministrador;
    resp->CPF_RESP = "52998224725";
    resp->CEP = "50030230";
    resp->ENDERECO = "AV CRUZ CABUGA";
    resp->NUM = "1500";
    resp->BAIRRO = "SANTO AMARO";
    resp->FONE = "8132221100";
    resp->EMAIL = "posto@trumo.com.br";
    auto* bf = sef.Bloco_0.Registro0025New();
    bf->COD_BF_ICMS = TSEFIIBeniFiscalICMS::bfNenhum;
    bf->COD_BF_ISS = "0";
    auto* perfil = sef.Bloco_0.Registro0030New();
    perfil->IND_ED = TIndicadorDados::entImportacao;
    perfil->IND_ARQ = TIndicadorDocArquivo::arqTranscricaoEmissaoPropria;
    perfil->PRF_ISS = TIndicadorExigeEscrImposto::impSimRegimeIntegral;
    perfil->PRF_ICMS = TIndicadorExigeEscrImposto::impSimRegimeIntegral;
    // Sets ten flags through pointers. In the file exNao is written as 1 and exSim as 0, so the
    // two flags set to exSim after the loop are the zeros of the 0030 line.
    for (auto* ind : {&perfil->PRF_RIDF, &perfil->PRF_RUDF, &perfil->PRF_RV, &perfil->PRF_RI, &perfil->IND_ISS,
                      &perfil->IND_RT, &perfil->IND_ST, &perfil->IND_AT, &perfil->IND_IPI, &perfil->IND_RI})
      *ind = TIndicadorExigeDiversas::exNao;
    perfil->PRF_LMC = TIndicadorExigeDiversas::exSim;
    perfil->IND_ICMS = TIndicadorExigeDiversas::exSim;
    perfil->IND_EC = TIndicadorEscrContabil::esNaoObrigado;
    auto* cont = sef.Bloco_0.Registro0100New();
    cont->NOME = "MARIA CONTADORA";
    cont->COD_ASSIN = TSEFIIQualiAssinante::qaContador;
    cont->CNPJ = "00000000000191";
    cont->CRC = "PE012345O1";
    cont->CEP = "50050000";
    cont->ENDERECO = "RUA DA AURORA";
    cont->NUM = "300";
    cont->BAIRRO = "BOA VISTA";
    cont->UF = "PE";
    cont->COD_MUN = 2611606;
    cont->CEP_CP = 50050000;
    cont->FONE = "8133334444";
    cont->EMAIL = "maria@contab.com.br";
    auto* transp = sef.Bloco_0.Registro0150New();
    transp->COD_PART = "12";
    transp->NOME = "TRANSPORTES RECIFE LTDA";
    // Written with five digits, as 01058.
    transp->COD_PAIS = "1058";
    transp->CNPJ = "33000167000101";
    transp->UF = "PE";
    transp->IE = "032141840";
    transp->COD_MUN = 2611606;
    auto* pessoa = sef.Bloco_0.Registro0150New();
    pessoa->COD_PART = "15";
    pessoa->NOME = "ANA PEREIRA";
    pessoa->COD_PAIS = "1058";
    pessoa->CPF = "11144477735";
    pessoa->UF = "PE";
    pessoa->COD_MUN = 2607901;
    for (const auto& [id, descr] : std::vector<std::pair<std::string, std::string>>{
             {"1", "GASOLINA COMUM"}, {"2", "OLEO DIESEL S10"}, {"3", "OLEO LUBRIFICANTE 1L"}}) {
      auto* item = sef.Bloco_0.Registro0200New();
      item->COD_ITEM = id;
      item->DESCR_ITEM = descr;
      item->COD_GEN = "27";
    }
    for (const auto& [cfop, descr] : std::vector<std::pair<std::string, std::string>>{
             {"5656", "VENDA DE COMBUSTIVEL ADQUIRIDO DE TERCEIROS"},
             {"5102", "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS"},
             {"1652", "COMPRA DE COMBUSTIVEL PARA COMERCIALIZACAO"}}) {
      auto* nat = sef.Bloco_0.Registro0400New();
      nat->COD_NAT = cfop;
      nat->DESCR_NAT = descr;
      // A CFOP starting with 1 or 2 gets EA10 and others SP10, so 1652 becomes EA10 while 5656 and
      // 5102 become SP10.
      nat->COP = cfop[0] == '1' || cfop[0] == '2' ? "EA10" : "SP10";
    }
  }

  // Every block in the file's order.
  void WriteEveryBlock() {
    // Block 9 has to be last because it totals the lines of the others and closes the file.
    sef.WriteBloco_0();
    sef.WriteBloco_C(true);
    sef.WriteBloco_E();
    sef.WriteBloco_F();
    sef.WriteBloco_H();
    sef.WriteBloco_9();
  }

  // One E025 per CFOP of the document.
  void AddE020(TIndiceOperacao oper, TSEFIIDocFiscalReferenciado mod, TCodigoSituacao sit, int num,
               const std::string& part, const std::string& chave, int dia,
               const std::vector<std::pair<std::string, double>>& porCfop) {
    auto* d = sef.Bloco_E.RegistroE020New();
    d->IND_OPER = oper;
    d->IND_EMIT = TIndiceEmissao::SefiePropria;
    d->COD_PART = part;
    d->COD_MOD = mod;
    d->COD_SIT = sit;
    d->SER = "1";
    d->NUM_DOC = num;
    d->CHV_NFE = chave;
    // Just the NF-e gets an emission date; on the NFC-e the field stays blank and DT_DOC alone
    // carries the day.
    if (mod == TSEFIIDocFiscalReferenciado::SrefNFe) d->DT_EMIS = Dia(dia);
    d->DT_DOC = Dia(dia);
    // A document without values still needs a nature, so it falls back to 5656; otherwise the
    // first CFOP gives it.
    d->COD_NAT = porCfop.empty() ? "5656" : porCfop.front().first;
    d->COP = "SP10";
    d->NUM_LCTO = "0";
    d->IND_PGTO = TIndicePagamento::SefipAVista;
    // The totals are summed from the same pairs that make the E025 lines, so the two agree: 500
    // and 120 give 620,00 and a tax of 111,60. With no pairs they stay at zero.
    for (const auto& [cfop, valor] : porCfop) {
      d->VL_CONT += valor;
      d->VL_BC_ICMS += valor;
      d->VL_ICMS += valor * 0.18;
    }
    for (const auto& [cfop, valor] : porCfop) {
      // Hangs on the E020 added above, since that is the latest one.
      auto* p = sef.Bloco_E.RegistroE025New();
      p->VL_CONT_P = valor;
      p->CFOP = cfop;
      p->VL_BC_ICMS_P = valor;
      p->ALIQ_ICMS = 18;
      p->VL_ICMS_P = valor * 0.18;
    }
  }

  void FillBlocoE() {
    sef.Bloco_E.RegistroE001New()->IND_DAD = TSEFIIIndConteudoDocumento::idDocEntrSaiAjuste;
    AddE020(TIndiceOperacao::SefioSaida, TSEFIIDocFiscalReferenciado::SrefNFe, TCodigoSituacao::SefcsEmissaonormal,
            1234, "12", "26240311222333000181550010000012341000012345", 6, {{"5656", 6000}});
    // The cancelled note passes no CFOP values, so it gets an E020 with zero amounts and no E025.
    AddE020(TIndiceOperacao::SefioSaida, TSEFIIDocFiscalReferenciado::SrefNFe,
            TCodigoSituacao::SefcsOperacancelada, 1235, "15", "26240311222333000181550010000012351000012350", 7, {});
    AddE020(TIndiceOperacao::SefioSaida, TSEFIIDocFiscalReferenciado::SrefNFe, TCodigoSituacao::SefcsEmissaonormal,
            1236, "15", "26240311222333000181550010000012361000012366", 9, {{"5656", 500}, {"5102", 120}});
    // An NFC-e: no participant, no emission date, the key without "NFe".
    AddE020(TIndiceOperacao::SefioSaida, TSEFIIDocFiscalReferenciado::SrefNFCe, TCodigoSituacao::SefcsEmissaonormal,
            501, "", "26240311222333000181650010000005011000005019", 10, {{"5656", 250}});
    auto* z = sef.Bloco_E.RegistroE060New();
    z->COD_MOD = TSEFIIDocFiscalReferenciado::SrefCCF;
    z->ECF_CX = 1;
    z->ECF_FAB = "BE091010100011200054";
    z->CRO = 2;
    z->CRZ = 415;
    z->DT_DOC = Dia(4);
    z->NUM_DOC_INI = 1200;
    z->NUM_DOC_FIN = 1350;
    // The grand total moves from 100000 to 102500, the 2500 of gross sales below, and 18% of it
    // gives the 450 of tax.
    z->GT_INI = 100000;
    z->GT_FIN = 102500;
    z->VL_BRT = 2500;
    z->VL_LIQ = 2500;
    z->VL_BC_ICMS = 2500;
    z->VL_ICMS = 450;
    auto* zc = sef.Bloco_E.RegistroE065New();
    zc->CFOP = "5102";
    zc->VL_BC_ICMS_P = 2500;
    zc->ALIQ_ICMS = 18;
    zc->VL_ICMS_P = 450;
  }

  // The fuel book of the month: two fuels, one tank and two nozzles each,
  // every day of March, a delivery on the 1st, 11th, 21st and 31st.
  void FillBlocoF() {
    // F001 starts as "no data", a value block F would write as it stands even with records
    // present, so it is set here.
    sef.Bloco_F.RegistroF001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
    auto* livro = sef.Bloco_F.RegistroF200New();
    livro->DT_INI = Dia(1);
    livro->DT_FIN = Dia(31);
    for (const char* bomba : {"01", "02"}) {
      auto* b = sef.Bloco_F.RegistroF205New();
      b->BOMBA = bomba;
      b->EQP_FAB = "WAYNE";
      b->EQP_CNPJ = "61064838000190";
      b->EQP_MOD = "3G2200";
      b->IND_BOMB = 1;
    }
    for (int produto = 1; produto <= 2; ++produto) {
      auto* f210 = sef.Bloco_F.RegistroF210New();
      f210->COD_ITEM = std::to_string(produto);
      f210->COD_INF_OBS = produto == 1 ? "GASOLINA COMUM" : "OLEO DIESEL S10";
      const std::string tanque = produto == 1 ? "001" : "002";
      const std::string bomba = produto == 1 ? "01" : "02";
      double estoque = 10000;
      // Meter totals run on through the month, so they are declared outside the day loop; the
      // factor gives the two fuels different readings.
      double encerrante1 = 123456.125 * produto, encerrante2 = 654321.5 * produto;
      for (int dia = 1; dia <= 31; ++dia) {
        // True for days 1, 11, 21 and 31, which makes four deliveries per fuel and eight F225
        // lines in all.
        const double entrada = dia % 10 == 1 ? 5000 : 0;
        // The fractions are multiples of 0.125, which three decimals and a double both hold
        // exactly, so reading the file back loses nothing. Day 1 gives 600.375 and 400.125,
        // together 1000.5.
        const double bico1 = 600 + dia * 0.25 + 0.125, bico2 = 400 + dia * 0.25 - 0.125;
        const double saida = bico1 + bico2;
        // On day 1 the books say 10000 + 5000 - 1000.5 = 13999.5, and the measured stock is 2.5
        // less, 13997.
        const double escritural = estoque + entrada - saida;
        const double medido = escritural - 2.5;
        auto* f215 = sef.Bloco_F.RegistroF215New();
        f215->DT_MOV = Dia(dia);
        f215->ESTQ_INI = estoque;
        f215->ENTRADAS = entrada;
        f215->SAIDAS = saida;
        f215->ESTQ_FIN = escritural;
        f215->ESTQ_FECH = medido;
        f215->PERDAS = 2.5;
        f215->VL_UNIT = produto == 1 ? 5.8 : 6.2;
        // Follows from the sales of the day: 1000.5 at 5.8 is the 5802,90 of the first F215.
        f215->VL_SAID = saida * f215->VL_UNIT;
        // One tank per fuel, so the tank repeats the movement of the product and the test can
        // compare the two directly.
        auto* f220 = sef.Bloco_F.RegistroF220New();
        f220->TANQUE = tanque;
        f220->VOL_INI = estoque;
        f220->VOL_ENTR = entrada;
        f220->VOL_SAID = saida;
        f220->VOL_FECH = medido;
        f220->VOL_PRD = 2.5;
        if (entrada > 0) {
          auto* nota = sef.Bloco_F.RegistroF225New();
          nota->IND_EMIT = "1";
          nota->CNPJ = "33000167000101";
          nota->IE = "0123456789";
          nota->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
          nota->SER = "1";
          // Day and product both enter the number, so no two notes share one: day 1 of product 1
          // gives 90011, day 31 of product 2 gives 90312.
          nota->NUM_DOC = 90000 + dia * 10 + produto;
          nota->DT_DOC = Dia(dia);
          nota->VL_DOC = entrada * 4.9;
          nota->VL_ICMS_ST = entrada * 0.9;
          nota->VOL = entrada;
        }
        // The meter goes in by pointer so that adding the volume changes the total kept outside
        // the day loop. With a copy, a nozzle would begin each day at the same reading.
        for (auto [bico, volume, encerrante] :
             {std::tuple{"1", bico1, &encerrante1}, std::tuple{"2", bico2, &encerrante2}}) {
          auto* f230 = sef.Bloco_F.RegistroF230New();
          f230->BOMBA = bomba;
          f230->BICO = bico;
          // Taken before the volume is added, and ENC_FIN after it, so the difference is what the
          // nozzle sold: 123456.125 to 124056.5 on day 1.
          f230->ENC_INI = *encerrante;
          *encerrante += volume;
          f230->ENC_FIN = *encerrante;
        }
        // The next day opens with the measured stock, not the book figure, which is why the loss
        // has to be carried forward.
        estoque = medido;
      }
    }
  }

  // The month-end inventory: the two fuels and the lubricant.
  void FillBlocoH() {
    sef.Bloco_H.RegistroH001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
    struct Item {
      const char* id;
      int ncm;
      const char* unid;
      double custo, qtd;
    };
    const std::vector<Item> itens = {
        {"1", 27101259, "L", 5.1, 11990}, {"2", 27101921, "L", 5.5, 8000}, {"3", 27101932, "UN", 20.5, 40}};
    double total = 0;
    // 61149 for item 1, 44000 for item 2 and 820 for item 3 make 105969, the figure the month test
    // expects.
    for (const auto& i : itens) total += i.custo * i.qtd;
    auto* h020 = sef.Bloco_H.RegistroH020New();
    h020->DT_INV = Dia(31);
    h020->VL_ESTQ = total;
    for (const auto& i : itens) {
      auto* h030 = sef.Bloco_H.RegistroH030New();
      h030->COD_PART = "Informante";
      h030->COD_NCM = i.ncm;
      h030->COD_ITEM = i.id;
      h030->UNID = i.unid;
      h030->VL_UNIT = i.custo;
      h030->QTD = i.qtd;
      h030->VL_ITEM = i.custo * i.qtd;
    }
    sef.Bloco_H.RegistroH040New()->VL_SUB_POSSE = total;
    sef.Bloco_H.RegistroH050New()->VL_SUB_ITEM = total;
    // One subtotal per item works because the three items have different NCM codes; two items
    // sharing a code would need their values added first.
    for (const auto& i : itens) {
      auto* h060 = sef.Bloco_H.RegistroH060New();
      h060->COD_NCM = i.ncm;
      h060->VL_SUB_NCM = i.custo * i.qtd;
    }
  }

  // The eDoc extract: each NF-e with its first item; written in two portions.
  void WriteEdocBlocoC(int month) {
    sef.Bloco_C.RegistroC001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
    auto* d = sef.Bloco_C.RegistroC020New();
    d->IND_OPER = TIndiceOperacao::SefioSaida;
    d->COD_PART = "12";
    d->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
    d->SER = "1";
    d->NUM_DOC = 1234;
    d->CHV_NFE = "26240311222333000181550010000012341000012345";
    d->DT_EMIS = Dia(6, month);
    d->DT_DOC = Dia(6, month);
    d->COD_NAT = "5656";
    d->IND_PGTO = TIndicePagamento::SefAPrazo;
    d->VL_DOC = Money(6000);
    d->VL_MERC = Money(6000);
    d->VL_BC_ICMS = Money(6000);
    d->VL_ICMS = Money(1080);
    auto* i = sef.Bloco_C.RegistroC300New();
    i->NUM_ITEM = 1;
    i->COD_ITEM = "2";
    i->UNID = "L";
    i->VL_UNIT = Money(6);
    i->QTD = 1000;
    i->VL_ITEM = Money(6000);
    i->COD_NCM = "27101921";
    i->CST = "000";
    i->CFOP = 5656;
    i->VL_BC_ICMS_I = Money(6000);
    i->ALIQ_ICMS = 18;
    i->VL_ICMS_I = Money(1080);
    // False writes what has been added so far and leaves the block open, so that the next note can
    // follow without a second C001.
    sef.WriteBloco_C(false);
    // A cancelled note: no item and no amounts, and IND_PGTO left alone, which comes out blank.
    auto* c = sef.Bloco_C.RegistroC020New();
    c->IND_OPER = TIndiceOperacao::SefioSaida;
    c->COD_PART = "15";
    c->COD_MOD = TSEFIIDocFiscalReferenciado::SrefNFe;
    c->COD_SIT = TCodigoSituacao::SefcsOperacancelada;
    c->SER = "1";
    c->NUM_DOC = 1235;
    c->CHV_NFE = "26240311222333000181550010000012351000012350";
    c->DT_EMIS = Dia(7, month);
    c->DT_DOC = Dia(7, month);
    c->COD_NAT = "5656";
    // True writes the second portion and closes the block with C990, whose count of 5 spans both
    // portions.
    sef.WriteBloco_C(true);
  }

  // A shorter name for the base fixture's component, which is constructed before this member and
  // outlives it.
  TFiscSEF2& sef = componente;
};

// Fills and writes block by block, so the records of a block exist before its write call. Block C
// is left out, and the file then goes from 0990 straight to E001 with no C entry in the 9900 list.
TEST_F(FiscSEF2Test, TheStationsMonth) {
  sef.IniciaGeracao();
  FillBloco0(TSEFIIConteudArquivo::caLancOpResultFiscal);
  sef.WriteBloco_0();
  FillBlocoE();
  sef.WriteBloco_E();
  FillBlocoF();
  sef.WriteBloco_F();
  FillBlocoH();
  sef.WriteBloco_H();
  sef.WriteBloco_9();

  const Lines lines = FileLines();
  CheckSpedFrame(lines);
  CheckLayout(lines);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();

  // Block 0 and the document entries, line by line.
  const Lines head(lines.begin(), lines.begin() + 30);
  // These 30 lines are the 15 of block 0, the 12 of block E and the first three of block F; the
  // loop further down takes over from there.
  EXPECT_EQ(head, (Lines{
                      "|0000|LFPD|01032024|31032024|AUTO POSTO TRUMO LTDA|11222333000181|PE|032141840|2611606|"
                      "1234567|||2000|0|20|Brasil|POSTO TRUMO||||",
                      "|0001|0|",
                      "|0005|JOSE DA SILVA|205|52998224725|50030230|AV CRUZ CABUGA|1500||SANTO AMARO|||8132221100||"
                      "posto@trumo.com.br|",
                      "|0025||0|",
                      "|0030|1|1|2|2|1|1|0|1|1|9|1|1|0|1|1|1|1|",
                      "|0100|MARIA CONTADORA|900|00000000000191||PE012345O1|50050000|RUA DA AURORA|300||BOA VISTA|PE|"
                      "2611606|50050000||8133334444||maria@contab.com.br|",
                      "|0150|12|TRANSPORTES RECIFE LTDA|01058|33000167000101|||PE|032141840||2611606|||",
                      "|0150|15|ANA PEREIRA|01058||11144477735||PE|||2607901|||",
                      "|0200|1|GASOLINA COMUM|27||",
                      "|0200|2|OLEO DIESEL S10|27||",
                      "|0200|3|OLEO LUBRIFICANTE 1L|27||",
                      "|0400|5656|VENDA DE COMBUSTIVEL ADQUIRIDO DE TERCEIROS|SP10|",
                      "|0400|5102|VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS|SP10|",
                      "|0400|1652|COMPRA DE COMBUSTIVEL PARA COMERCIALIZACAO|EA10|",
                      "|0990|15|",
                      "|E001|0|",
                      "|E020|1|0|12|55|00|1|1234|26240311222333000181550010000012341000012345|06032024|06032024|5656|"
                      "SP10|0|0|6000,00|0,00|6000,00|1080,00|||||0,00|0,00||||||",
                      "|E025|6000,00|0,00|5656|6000,00|18,00|1080,00|||||||||0||",
                      "|E020|1|0|15|55|90|1|1235|26240311222333000181550010000012351000012350|07032024|07032024|5656|"
                      "SP10|0|0|0,00|0,00|0,00|0,00|||||0,00|0,00||||||",
                      "|E020|1|0|15|55|00|1|1236|26240311222333000181550010000012361000012366|09032024|09032024|5656|"
                      "SP10|0|0|620,00|0,00|620,00|111,60|||||0,00|0,00||||||",
                      "|E025|500,00|0,00|5656|500,00|18,00|90,00|||||||||0||",
                      "|E025|120,00|0,00|5102|120,00|18,00|21,60|||||||||0||",
                      "|E020|1|0||65|00|1|501|26240311222333000181650010000005011000005019||10032024|5656|"
                      "SP10|0|0|250,00|0,00|250,00|45,00|||||0,00|0,00||||||",
                      "|E025|250,00|0,00|5656|250,00|18,00|45,00|||||||||0||",
                      "|E060|2D|1|BE091010100011200054|2|415|04032024|1200|1350|100000,00|102500,00|2500,00|0,00|"
                      "0,00|0,00|0,00|2500,00|2500,00|450,00|0,00|0,00|0,00||",
                      "|E065|5102|2500,00|18,00|450,00||",
                      "|E990|12|",
                      "|F001|0|",
                      "|F200|0|01032024|31032024|",
                      "|F205|01|WAYNE|61064838000190|3G2200|1|",
                  }));

  // The fuel book: each day's readings reproduce its sales, each day's
  // stock follows from the day before, the tank's movement is the product's.
  const Lines f = Lines(lines.begin() + 30, lines.end());
  std::map<std::string, int> days;
  std::string produto;
  // The running state of the scan: sales of the open day, the sum of its nozzle readings, and the
  // closing stock of the day before, where -1 means there is none.
  double saidas = 0, bicos = 0, estoqueAnterior = -1;
  // Compares the readings gathered since the last F215 with that day's sales, then clears both.
  // Before the first day saidas is 0, so nothing is compared.
  auto closeDay = [&] {
    if (saidas > 0) {
      EXPECT_NEAR(bicos, saidas, 0.0005) << produto;
    }
    bicos = saidas = 0;
  };
  // The scan runs to the end of the file; lines of blocks H and 9 match none of the branches and
  // pass through.
  for (const auto& l : f) {
    const auto v = Fields(l);
    if (v[0] == "F210") {
      // Comes before the product changes, so that a failure names the product the day belongs to.
      closeDay();
      produto = v[1];
      // The new product has its own stock, so its first day must not be compared with the other
      // fuel's last one.
      estoqueAnterior = -1;
    } else if (v[0] == "F215") {
      // The previous day has to be settled before saidas takes the value of the new one.
      closeDay();
      ++days[produto];
      saidas = Number(v[5]);
      if (estoqueAnterior >= 0) {
        EXPECT_EQ(Number(v[3]), estoqueAnterior) << l;
      }
      // Half a unit of the third decimal, the precision of the written volumes. The sales value
      // below has two decimals and so gets 0.005.
      EXPECT_NEAR(Number(v[6]), Number(v[3]) + Number(v[4]) - saidas, 0.0005) << l;
      EXPECT_NEAR(Number(v[7]), Number(v[6]) - Number(v[8]), 0.0005) << l;
      EXPECT_NEAR(Number(v[11]), saidas * Number(v[10]), 0.005) << l;
      estoqueAnterior = Number(v[7]);
    } else if (v[0] == "F220") {
      EXPECT_EQ(Number(v[4]), saidas) << l;
    } else if (v[0] == "F230") {
      // Closing less opening meter; the two nozzles of day 1 add 600.375 and 400.125 to reach the
      // 1000.5 sold.
      bicos += Number(v[3]) - Number(v[4]);
    }
  }
  // The last day has no later F210 or F215 to close it.
  closeDay();
  EXPECT_EQ(days, (std::map<std::string, int>{{"1", 31}, {"2", 31}}));
  EXPECT_EQ(LinesOf(lines, "F215").front(),
            "|F215|0|01032024|10000,000|5000,000|1000,500|13999,500|13997,000|2,500||5,800|5802,90|");
  EXPECT_EQ(LinesOf(lines, "F225").front(),
            "|F225|0|1|33000167000101||0123456789|55|1|90011|01032024|24500,00||4500,00|5000,000||");
  // VOL_AFER was not set, so the last field is blank.
  EXPECT_EQ(LinesOf(lines, "F230").front(), "|F230|01|1|124056,500|123456,125||");

  // The inventory: the items add up to the totals and to the NCM subtotals.
  double itens = 0;
  // Index 9 is VL_ITEM; in H060 the subtotal is at 2, and in H020 the stock value at 3.
  for (const auto& l : LinesOf(lines, "H030")) itens += Number(Fields(l)[9]);
  double ncms = 0;
  for (const auto& l : LinesOf(lines, "H060")) ncms += Number(Fields(l)[2]);
  const double total = Number(Fields(LinesOf(lines, "H020").front())[3]);
  EXPECT_DOUBLE_EQ(total, 105969);
  EXPECT_DOUBLE_EQ(itens, total);
  EXPECT_DOUBLE_EQ(ncms, total);
  EXPECT_EQ(LinesOf(lines, "H030")[2], "|H030|0|Informante|0|27101932|3|UN|20,50|40,00|820,00|0,00||0,00|0,00|0,00||");

  // Block 9: one 9900 per record type in the file's order.
  const Lines nines(lines.end() - 39, lines.end());
  // Block 9 lists its own records as well. The 36 entries include 9001, 9900, 9990 and 9999, and
  // with 9001, 9990 and 9999 themselves they make the 39 of 9990, which therefore counts the 9999
  // line too.
  Lines expected = {"|9001|0|"};
  for (const char* entry : {"0000|1", "0001|1", "0005|1", "0025|1", "0030|1", "0100|1", "0150|2", "0200|3",
                            "0400|3", "0990|1", "E001|1", "E020|4", "E025|4", "E060|1", "E065|1", "E990|1",
                            "F001|1", "F200|1", "F205|2", "F210|2", "F215|62", "F220|62", "F225|8", "F230|124",
                            "F990|1", "H001|1", "H020|1", "H030|3", "H040|1", "H050|1", "H060|3", "H990|1",
                            "9001|1", "9900|36", "9990|1", "9999|1"})
    expected.push_back(std::string("|9900|") + entry + "|");
  expected.insert(expected.end(), {"|9990|39|", "|9999|" + std::to_string(lines.size()) + "|"});
  EXPECT_EQ(nines, expected);
  // The terms follow the file: F001, F200, two F205, two F210, then days, tanks, notes and
  // readings, and F990 itself, 263 in all.
  EXPECT_EQ(LinesOf(lines, "F990"), Lines{"|F990|" + std::to_string(1 + 1 + 2 + 2 + 62 + 62 + 8 + 124 + 1) + "|"});
}

TEST_F(FiscSEF2Test, BlocksZeroAndNineOnly) {
  sef.IniciaGeracao();
  FillBloco0(TSEFIIConteudArquivo::caLancOpResultFiscal);
  // Drops the three natures the fixture added while keeping the rest of block 0.
  sef.Bloco_0.Registro0001->Registro0400.Clear();  // a single nature
  sef.Bloco_0.Registro0400New()->COD_NAT = "5656";
  sef.WriteBloco_0();
  sef.WriteBloco_9();
  const Lines lines = FileLines();
  CheckSpedFrame(lines);
  EXPECT_EQ(Outline(lines), (Lines{"0000", "0001", "0005", "0025", "0030", "0100", "0150 x2", "0200 x3", "0400",
                                   "0990", "9001", "9900 x14", "9990", "9999"}));
  // Ten record types with two participants and three items make 13 lines. Block 9 adds 14 entries
  // and its own three records, 17, for a file of 30.
  EXPECT_EQ(LinesOf(lines, "0990"), Lines{"|0990|13|"});
  EXPECT_EQ(LinesOf(lines, "9990"), Lines{"|9990|17|"});
  EXPECT_EQ(LinesOf(lines, "9999"), Lines{"|9999|30|"});
  // Entries 0 to 9 belong to block 0 and entry 10 to 9001, so this is the entry in which 9900
  // counts itself.
  EXPECT_EQ(LinesOf(lines, "9900")[11], "|9900|9900|14|");
}

TEST_F(FiscSEF2Test, AnEdocFileAfterASefFileOnOneComponent) {
  sef.IniciaGeracao();
  FillBloco0(TSEFIIConteudArquivo::caLancOpResultFiscal);
  sef.WriteBloco_0();
  FillBlocoE();
  sef.WriteBloco_E();
  sef.WriteBloco_9();
  // Ends the first run and empties the blocks, so the records of March cannot leak into the April
  // file. The period is kept in 0000, as checked below.
  sef.FinalizaGeracao();
  const Lines sefFile = FileLines();
  CheckSpedFrame(sefFile);
  EXPECT_TRUE(sef.Bloco_E.RegistroE001->RegistroE020.Empty());
  EXPECT_EQ(sef.Bloco_0.Registro0000->DT_INI, Dia(1));  // the period stays

  // The eDoc extract of April, blocks 0, C and 9, in a file of its own.
  sef.SetArquivo("SEF_01042024_30042024.txt");
  // A new period and file name are set between the runs, before IniciaGeracao begins the next
  // file.
  sef.SetDT_INI(Dia(1, 4));
  sef.SetDT_FIN(Dia(30, 4));
  sef.IniciaGeracao();
  FillBloco0(TSEFIIConteudArquivo::caExtratodocfiscais);
  WriteEdocBlocoC(4);
  sef.WriteBloco_9();
  sef.FinalizaGeracao();

  EXPECT_EQ(FileLines(), sefFile);  // the first file is untouched
  const Lines edoc = SpedFileLines(dir.File("SEF_01042024_30042024.txt"));
  CheckSpedFrame(edoc);
  CheckLayout(edoc);
  // Eighteen entries: ten types from block 0, four from block C and four from block 9. The two
  // C020 stay apart because an item lies between them.
  EXPECT_EQ(Outline(edoc), (Lines{"0000", "0001", "0005", "0025", "0030", "0100", "0150 x2", "0200 x3", "0400 x3",
                                  "0990", "C001", "C020", "C300", "C020", "C990", "9001", "9900 x18", "9990",
                                  "9999"}));
  // Index 2 is the start of the period and index 14 the content code, 91 for the eDoc extract
  // against 20 in the first file.
  EXPECT_EQ(Fields(edoc[0])[2], "01042024");
  EXPECT_EQ(Fields(edoc[0])[14], "91");
  EXPECT_EQ(LinesOf(edoc, "C020")[1],
            "|C020|1|0|15|55|90|001|1235|26240311222333000181550010000012351000012350|07042024|07042024|5656||0,00|"
            "0,00|0,00|0,00|0,00|0,00|0,00||0,00|0,00||||||");
  EXPECT_EQ(LinesOf(edoc, "C990"), Lines{"|C990|5|"});
  // The count covers both portions of block C, although they were written by separate calls.
  EXPECT_EQ(LinesOf(edoc, "9900")[11], "|9900|C020|2|");
  EXPECT_EQ(LinesOf(edoc, "9999"), Lines{"|9999|" + std::to_string(edoc.size()) + "|"});
}

TEST_F(FiscSEF2Test, SmallBuffersWriteTheSameFile) {
  // Ends with FinalizaGeracao, so a second call starts from empty blocks. Both runs use the same
  // file name, which is why the lines are returned and kept in memory.
  auto writeMonth = [this] {
    sef.IniciaGeracao();
    FillBloco0(TSEFIIConteudArquivo::caExtratodocfiscais);
    WriteEdocBlocoC(3);
    FillBlocoF();
    sef.WriteBloco_F();
    sef.WriteBloco_9();
    sef.FinalizaGeracao();
    return FileLines();
  };
  const Lines whole = writeMonth();
  // Three lines per buffer force writes in the middle of a block; neither the order nor the totals
  // may depend on where they fall.
  sef.SetLinhasBuffer(3);
  EXPECT_EQ(writeMonth(), whole);
  CheckSpedFrame(whole);
}

TEST_F(FiscSEF2Test, EachBlockIsWrittenOnce) {
  sef.IniciaGeracao();
  sef.Bloco_F.RegistroF001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  sef.Bloco_F.RegistroF210New()->COD_ITEM = "1";
  sef.Bloco_H.RegistroH001New()->IND_DAD = TSEFIIIndicadorConteudo::icContConteudo;
  sef.Bloco_H.RegistroH020New();
  // The second round must add nothing, not even after block 9 has closed the file, and it must not
  // raise, because the run has not been ended yet.
  for (int i = 0; i < 2; ++i) {
    WriteEveryBlock();
  }
  const Lines lines = FileLines();
  CheckSpedFrame(lines);
  // Block 0 was never filled and still yields six records; 0025 is not among them. The 20 entries
  // are the 16 types outside block 9 and its own four.
  EXPECT_EQ(Outline(lines), (Lines{"0000", "0001", "0005", "0030", "0100", "0990", "C001", "C990", "E001", "E990",
                                   "F001", "F210", "F990", "H001", "H020", "H990", "9001", "9900 x20", "9990",
                                   "9999"}));
  for (auto* bloco : std::vector<taxfiles::TFiscSPED*>{&sef.Bloco_0, &sef.Bloco_C, &sef.Bloco_E, &sef.Bloco_F,
                                                        &sef.Bloco_H, &sef.Bloco_9})
    EXPECT_TRUE(bloco->Gravado);
}

// Block 0 must open the file, so writing C first pulls it in. The lines are read from the
// unfinished file, since block 9 has not run.
TEST_F(FiscSEF2Test, BlockCWrittenBeforeBlockZeroBringsItFirst) {
  sef.IniciaGeracao();
  sef.Bloco_C.RegistroC020New()->NUM_DOC = 1;
  sef.WriteBloco_C(true);
  EXPECT_TRUE(sef.Bloco_0.Gravado);
  EXPECT_EQ(Outline(LinesInProgress()), (Lines{"0000", "0001", "0005", "0030", "0100", "0990", "C001", "C020", "C990"}));
}

// With data, false leaves the block open and C990 unwritten. Without data there is nothing to wait
// for, so the same call closes the block and the C020 is dropped.
TEST_F(FiscSEF2Test, BlockCLeftOpenOrClosed) {
  struct Case {
    TSEFIIIndicadorConteudo ind;
    bool gravado;  // after WriteBloco_C(false)
    Lines blocoC;
  };
  const std::vector<Case> cases = {
      {TSEFIIIndicadorConteudo::icSemConteudo, true, {"C001", "C990"}},
      {TSEFIIIndicadorConteudo::icContConteudo, false, {"C001", "C020"}},
  };
  for (const auto& c : cases) {
    sef.IniciaGeracao();
    sef.Bloco_C.RegistroC001New()->IND_DAD = c.ind;
    sef.Bloco_C.RegistroC020New();
    sef.WriteBloco_C(false);
    EXPECT_EQ(sef.Bloco_C.Gravado, c.gravado);
    Lines outline = Outline(LinesInProgress());
    // Skips the six lines of an unfilled block 0, which the write of block C put in front.
    EXPECT_EQ(Lines(outline.begin() + 6, outline.end()), c.blocoC);
    // Ends the unfinished file and clears the records, so the next case starts afresh.
    sef.FinalizaGeracao();
  }
}

TEST_F(FiscSEF2Test, NoDataIndicators) {
  // A record added under each block's "no data" indicator: blocks 0, C and H
  // leave it out, block F writes what it holds and block E has no such
  // indicator. Either way the 9900 list and the counts agree with the lines.
  struct Case {
    std::string block;
    std::function<void()> fill;
    Lines outline;  // of the block
  };
  const auto sem = TSEFIIIndicadorConteudo::icSemConteudo;
  // The fill functions run later, inside the loop and after IniciaGeracao. F and H leave their
  // opening record alone because "no data" is its starting value.
  const std::vector<Case> cases = {
      {"0", [&] { sef.Bloco_0.Registro0001New()->IND_MOV = sem; sef.Bloco_0.Registro0150New(); },
       {"0000", "0001", "0990"}},
      {"C", [&] { sef.Bloco_C.RegistroC001New()->IND_DAD = sem; sef.Bloco_C.RegistroC020New(); },
       {"C001", "C990"}},
      {"E", [&] { sef.Bloco_E.RegistroE001New()->IND_DAD = TSEFIIIndConteudoDocumento::idDocSemLancamento;
                  sef.Bloco_E.RegistroE060New(); },
       {"E001", "E060", "E990"}},
      {"F", [&] { sef.Bloco_F.RegistroF210New(); }, {"F001", "F210", "F990"}},
      {"H", [&] { sef.Bloco_H.RegistroH030New(); }, {"H001", "H990"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    sef.IniciaGeracao();
    c.fill();
    WriteEveryBlock();
    sef.FinalizaGeracao();
    const Lines lines = FileLines();
    CheckSpedFrame(lines);
    // Keeps plain four-character codes that begin with the block's letter or digit. A folded entry
    // such as "9900 x18" is longer and would be skipped, which is harmless as a case adds a single
    // record.
    Lines outline;
    for (const auto& reg : Outline(lines))
      if (reg.substr(0, c.block.size()) == c.block && reg.size() == 4) outline.push_back(reg);
    EXPECT_EQ(outline, c.outline);
  }
}

TEST_F(FiscSEF2Test, EveryWriteNeedsAFileBegun) {
  // Written as functions so that the same six calls can be tried both before a run begins and
  // after one has ended.
  const std::vector<std::pair<std::string, std::function<void()>>> writes = {
      {"0", [&] { sef.WriteBloco_0(); }},      {"C", [&] { sef.WriteBloco_C(true); }},
      {"E", [&] { sef.WriteBloco_E(); }},      {"F", [&] { sef.WriteBloco_F(); }},
      {"H", [&] { sef.WriteBloco_H(); }},      {"9", [&] { sef.WriteBloco_9(); }}};
  for (const auto& [bloco, write] : writes) {
    SCOPED_TRACE(bloco);
    ExpectRaises(write, "Métodos \"IniciaGeracao\" não foi executado");
  }
  // Nor after the file was ended: the finished file is left alone.
  sef.IniciaGeracao();
  sef.WriteBloco_0();
  sef.WriteBloco_9();
  sef.FinalizaGeracao();
  const Lines finished = FileLines();
  // FinalizaGeracao puts the component back to "not begun", so the message is the same as before
  // the first run.
  for (const auto& [bloco, write] : writes) ExpectRaises(write, "Métodos \"IniciaGeracao\" não foi executado");
  EXPECT_EQ(FileLines(), finished);
}

TEST_F(FiscSEF2Test, PathAndFileName) {
  // Fresh components are used here, so the defaults are seen without anything the fixture has set.
  EXPECT_EQ(TFiscSEF2().LinhasBuffer(), 1000);
  EXPECT_EQ(TFiscSEF2().CurMascara(), "#0.00");
  EXPECT_EQ(TFiscSEF2().Delimitador(), "|");
  EXPECT_EQ(TFiscSEF2().TipoArquivo, TFiscSEF2Arquivo::aSEF);

  // A full path is split: the folder goes to Path with its final slash, the rest to Arquivo.
  // SetPath below adds the slash when it is missing.
  sef.SetArquivo("/tmp/fiscal/SEF_x.txt");
  EXPECT_EQ(sef.Arquivo(), "SEF_x.txt");
  EXPECT_EQ(sef.Path(), "/tmp/fiscal/");
  sef.SetPath(dir.Path().string());
  sef.SetArquivo("SEF_x.txt");  // the same name: the folder stays
  EXPECT_EQ(sef.Path(), dir.Path().string() + "/");

  // A name of spaces counts as no name, and the failed start leaves the component not begun.
  sef.SetArquivo("   ");
  ExpectRaises([&] { sef.IniciaGeracao(); }, "Caminho ou nome do arquivo não informado!");
  EXPECT_FALSE(sef.Inicializado());
}

// An old file stays until block 9 closes the new one; a file ended before
// block 9 is dropped.
TEST_F(FiscSEF2Test, AnOldFileIsReplacedOnlyByAWholeFileAndAFolderErrorStopsTheRun) {
  WriteFile(File(), "|0000|OLD|\r\n");
  sef.IniciaGeracao();
  sef.WriteBloco_0();
  sef.FinalizaGeracao();
  EXPECT_EQ(ReadFile(File()), "|0000|OLD|\r\n");
  // One entry in the folder, the old file: the unfinished one has left nothing behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  sef.IniciaGeracao();
  sef.WriteBloco_0();
  // Block 0 is already written at this point, yet the name still leads to the old contents; they
  // change only with block 9.
  EXPECT_EQ(ReadFile(File()), "|0000|OLD|\r\n");
  sef.WriteBloco_9();
  sef.FinalizaGeracao();
  EXPECT_EQ(FileLines().front().substr(0, 11), "|0000|LFPD|");

  sef.SetPath((dir.Path() / "FISCAL").string());  // a folder that does not exist
  // The folder is checked at the start, so the failure comes before any block is written.
  EXPECT_THROW(sef.IniciaGeracao(), EFiscSEF2Exception);
  EXPECT_FALSE(sef.Inicializado());
}

TEST_F(FiscSEF2Test, PeriodChecksReportAndGoOn) {
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  // The end of this month plus one day is the first of the next, whose end is taken: from 10
  // March, 31 March, 1 April, 30 April. Next month is used because the end of the current one may
  // be today, which is not in the future.
  const rtl::TDateTime futuro = (hoje.EndOfMonth() + 1).EndOfMonth();  // the end of next month
  // Going back Day() - 1 days gives the first of that month, 30 April less 29 days being 1 April,
  // so only the "future" rule is broken.
  const rtl::TDateTime inicioFuturo = futuro.EndOfMonth() - (futuro.Day() - 1);
  struct Case {
    rtl::TDateTime ini, fin;
    Lines messages;
  };
  // A case breaks one rule at most. In the third, 1 April is a first day and 31 March a last day,
  // which leaves just the reversed order to report.
  const std::vector<Case> cases = {
      {Dia(1), Dia(31), {}},
      {Dia(2), Dia(31), {"CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"}},
      {Dia(1, 4), Dia(31), {"CHECAGEM INICIAL: A data final deve se maior que a data inicial!"}},
      {Dia(1), Dia(30), {"CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"}},
      {inicioFuturo, futuro,
       {"CHECAGEM INICIAL: A data final \"" + rtl::DateToStr(futuro) + "\"  não pode ser superior a data atual \"" +
        rtl::DateToStr(hoje) + "\"!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::DateToStr(c.ini) + " - " + rtl::DateToStr(c.fin));
    // Messages pile up from one run to the next, so the list is emptied for an exact comparison.
    errors.clear();
    sef.SetDT_INI(c.ini);
    sef.SetDT_FIN(c.fin);
    sef.IniciaGeracao();
    EXPECT_EQ(errors, c.messages);
    // These checks only report: the run begins all the same and has to be ended before the next
    // case.
    EXPECT_TRUE(sef.Inicializado());
    sef.FinalizaGeracao();
  }
  // Without a period no file is begun.
  sef.SetDT_INI(rtl::TDateTime());
  // An unset start date is treated more strictly than a wrong one: it raises where the cases above
  // merely add a message.
  ExpectRaises([&] { sef.IniciaGeracao(); }, "Informe a data inicial das informações contidas no arquivo!");
}

}  // namespace
}  // namespace taxfiles::sef
