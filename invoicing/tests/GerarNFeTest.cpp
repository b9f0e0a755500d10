// Notes built from the database: a table of stored notes (each regime, the
// ICMS situations, fuel, interstate sales, transport, instalments, referenced
// consumer invoices) written, signed with the test certificate and checked
// against the official layout-4.00 schema; the mapping rules that decide
// single fields; and the notes that must not be built.

#include <gtest/gtest.h>

#include <functional>

#include "core/TabelasOficiais.h"
#include "invoicing/tests/NotaFixture.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/ValidadorSchema.h"
#include "nfe/services/tests/Xmlsec.h"

using namespace invoicing_test;
using rtl::Currency;

namespace {

// A valid access key of a note of the test company, model 55 or 65.
std::string Chave(int modelo, int numero) {
  // The same model and number give the same key. It begins with 35 for the state, then 2403 for
  // March 2024.
  return nfe::MontarChaveAcesso(35, 1, numero, 1, numero, modelo, rtl::TDateTime::EncodeDate(2024, 3, 1),
                                testing_support::CadeiaTeste().CNPJ);
}
bool Contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

// The tests store rows, build the note with Gerar and then look either at its fields or at the XML
// that XmlAssinado makes of it.
class GerarNFeTest : public NotaTest {
protected:
  // Each call replaces the note held in nfe_, so a reference returned by an earlier call, or one
  // into its items, is dead after the next.
  nfe::TNFe& Gerar(int handle = 1) {
    nfe_ = std::make_unique<nfe::TNFe>();
    Enviar().GerarNFe(handle, false, *nfe_);
    return *nfe_;
  }
  // Written and signed as the sending will do it; alerts of the writer in `alertas`.
  std::string XmlAssinado(nfe::TNFe& n, std::string& alertas) {
    // Alerts are added to what `alertas` already holds and do not stop the signing. A caller that
    // wants a clean write has to check that the string stayed empty.
    nfe::TNFeW w(n);
    if (!w.GerarXml())
      for (const auto& a : w.Gerador.ListaDeAlertas) alertas += a + "\n";
    return NFE().FiscNFe1.SSL().Assinar(w.Gerador.ArquivoFormatoXML, "NFe", "infNFe");
  }

  std::unique_ptr<nfe::TNFe> nfe_;
};

// Declared ahead because each needs the other: the case's function takes the fixture, and the
// fixture's base takes the case as its parameter.
class NotaDoBanco;

// One stored note: `semear` writes its rows, and `nome` becomes the end of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct CasoNota {
  const char* nome;
  std::function<void(NotaDoBanco&)> semear;
};

// The functions of the case table are not members of the fixture and reach only its public names,
// so the helpers are made public here.
class NotaDoBanco : public GerarNFeTest, public testing::WithParamInterface<CasoNota> {
public:
  // The fixture's helpers for the case table.
  using NotaTest::Empresa;
  using NotaTest::Inserir;
  using NotaTest::Item;
  using NotaTest::Nota;
  using NotaTest::Totais;
};

// Columns of an item under tax substitution, with a margin of 40 % and a rate of 18 %. For an item
// of 21.00 the base is 21 x 1.4 = 29.40, and the tax is 29.40 x 18 % = 5.29 less the 3.78 of the
// item's own ICMS, that is 1.51.
TColunas ST(double base, double icmsST) {
  return {{"NICMS_PMVAST", 40.0}, {"NICMS_VBCST", base}, {"NICMS_PICMSST", 18.0}, {"NICMS_VICMSST", icmsST}};
}
// Joins two sets of columns; where both have a column, the second wins. The first is taken by
// value, so a shared base such as `diesel` stays unchanged.
TColunas Mais(TColunas a, const TColunas& b) {
  for (const auto& [k, v] : b) a[k] = v;
  return a;
}

// Every case stores its note under handle 1, the one Gerar builds by default. Totais comes after
// the items and is given the note and the number of its items.
const CasoNota kCasos[] = {
    {"RegimeNormalCST00",
     [](NotaDoBanco& t) {
       t.Nota(1, kConsumidorSP);
       t.Item(1, 1);
       t.Totais(1, 1);
     }},
    {"SimplesNacional",
     [](NotaDoBanco& t) {
       t.Empresa({{"REGIME", 1}});
       t.Nota(1, kEmpresaPR, {{"CFINALIDADEEMISSAO", "1"}});
       // The credit is 1.25 % of 21.00, which is 0.2625 and is stored as 0.26.
       t.Item(1, 1, {{"CCFOP", "6102"}, {"CCSOSN", "101"}, {"NVALCALCCRED", 1.25}, {"NVALCREDICMS", 0.26}});
       // An item whose tax was withheld earlier: 18 % of 21.00 is 3.78.
       t.Item(2, 1, {{"CCFOP", "6102"}, {"CCSOSN", "500"}, {"NVALBASEICMSRET", 21.0}, {"NVALICMSRET", 3.78}});
       t.Totais(1, 2);
     }},
    {"SituacoesDoICMS",
     [](NotaDoBanco& t) {
       t.Nota(1, kEmpresaPR, {{"CFINALIDADEEMISSAO", "1"}});
       // Counts the items as they are stored: it gives each its handle and ends as the number of
       // items passed to Totais, ten here.
       int h = 0;
       const TColunas outro = {{"CCFOP", "6102"}};
       // One item for each ICMS situation, with the columns that situation needs. CST 30 has
       // substitution but no ICMS of its own, so its base and amount are zeroed. CST 40 comes
       // twice, the second time with a relieved amount and its reason.
       for (const TColunas& c :
            {Mais(ST(29.4, 1.51), {{"CICMS_CST", "10"}}), TColunas{{"CICMS_CST", "20"}, {"NICMS_PREDBC", 33.33}},
             Mais(ST(29.4, 1.51), {{"CICMS_CST", "30"}, {"NICMS_VBC", 0.0}, {"NICMS_VLRICMS", 0.0}}),
             TColunas{{"CICMS_CST", "40"}}, TColunas{{"CICMS_CST", "41"}}, TColunas{{"CICMS_CST", "51"}},
             TColunas{{"CICMS_CST", "60"}, {"NVALBASEICMSRET", 21.0}, {"NVALICMSRET", 3.78}},
             Mais(ST(29.4, 1.51), {{"CICMS_CST", "70"}, {"NICMS_PREDBC", 10.0}}), TColunas{{"CICMS_CST", "90"}},
             TColunas{{"CICMS_CST", "40"}, {"NICMSDES_MOT", 9}, {"NICMSDES_VALOR", 3.78}}})
         t.Item(++h, 1, Mais(outro, c));
       // Only the last item carries a relieved amount, so the total equals its 3.78.
       t.Totais(1, h, {{"NTVICMSDESO", 3.78}});
     }},
    {"CombustivelMonofasico",
     [](NotaDoBanco& t) {
       t.Nota(1, kConsumidorSP, {{"NTVICMSMONO", 2.13}, {"NTVICMSMONORETEN", 1.06}, {"NTVICMSMONORET", 1.4}});
       // The tax of these items is an amount per litre, so base, rate and value of the ordinary
       // ICMS are zero. For two litres, 2 x 1.0635 = 2.127 and 2 x 0.53 = 1.06.
       const TColunas diesel = {{"FK_PRODUTO", kDieselS10}, {"CDESCRICAOPRODUTO", "OLEO DIESEL S10"},
                                {"NCODNCM", "27101921"}, {"CCFOP", "5656"}, {"CUNIDADECOMERCIAL", "L"},
                                {"CUNIDADETRIBUTAVEL", "L"}, {"NICMS_VBC", 0.0}, {"NICMS_PICMS", 0.0},
                                {"NICMS_VLRICMS", 0.0}, {"NICMSMONO_ALIQ", 1.0635},
                                {"NICMSMONO_VALOR", 2.127}, {"NICMSMONORETEN_ALIQ", 0.53},
                                {"NICMSMONORETEN_VALOR", 1.06}};
       t.Item(1, 1, Mais(diesel, {{"CICMS_CST", "15"}}));
       t.Item(2, 1, Mais(diesel, {{"CICMS_CST", "02"}}));
       // The gasoline columns replace those of the diesel, because the second argument of Mais
       // wins.
       t.Item(3, 1, Mais(diesel, {{"FK_PRODUTO", kGasolina}, {"CDESCRICAOPRODUTO", "GASOLINA COMUM"},
                                  {"NCODNCM", "27101259"}, {"CICMS_CST", "61"}, {"NICMSMONORET_ALIQ", 1.4},
                                  {"NICMSMONORET_VALOR", 1.4}}));
       t.Item(4, 1, Mais(diesel, {{"CICMS_CST", "60"}, {"NVALBASEICMSRET", 21.0}, {"NVALICMSRET", 3.78}}));
       t.Totais(1, 4);
     }},
    {"InterestadualConsumidorFinal",
     [](NotaDoBanco& t) {
       t.Nota(1, kConsumidorBA);
       // The ICMS of the item is 12 % of 21.00, that is 2.52.
       t.Item(1, 1, {{"CCFOP", "6102"}, {"NICMS_PICMS", 12.0}, {"NICMS_VLRICMS", 2.52}});
       t.Totais(1, 1);
     }},
    {"TransporteEParcelas",
     [](NotaDoBanco& t) {
       // The down payment of 5.00 and the two instalments of 8.00 stored below add up to the 21.00
       // of the item.
       t.Nota(1, kEmpresaPR,
              {{"NINDFORMAPAGAMENTO", 2}, {"CMODFRETE", "0"}, {"FK_TRANSPORTADORA", kTransportadora},
               {"QTDVOLUME", 2}, {"ESPECIEVOL", "CAIXA"}, {"MARCA", "TRUMO"}, {"NTOTAL_PESO", 2.2},
               {"NTOTAL_PESO_LIQUIDO", 2.0}, {"NDUPVALORENTRADA", 5.0},
               {"NDUPDATAENTRADA", rtl::TDateTime::EncodeDate(2024, 3, 15)}});
       t.Item(1, 1, {{"CCFOP", "6102"}});
       t.Totais(1, 1);
       // The instalments fall due on 15 April and 15 May, the months 3 + i.
       for (int i = 1; i <= 2; ++i)
         t.Inserir("TNOTADUPLICATA", {{"HANDLE", i}, {"TNOTA", 1}, {"CNUMERO", std::to_string(i)},
                                      {"DVENCIMENTO", rtl::TDateTime::EncodeDate(2024, 3 + i, 15)}, {"NVALOR", 8.0}});
       // The tenders also make 21.00: 16.00 on instalments and 5.00 for the down payment.
       t.Inserir("TNOTAPAGAMENTO", {{"TNOTA", 1}, {"ITEM", 1}, {"TPAG", "15"}, {"VPAG", 16.0}});
       t.Inserir("TNOTAPAGAMENTO", {{"TNOTA", 1}, {"ITEM", 2}, {"TPAG", "01"}, {"VPAG", 5.0}});
     }},
    {"NFCeReferenciadasEDevolucao",
     [](NotaDoBanco& t) {
       // A return that refers both to a model 55 note, by its key on the note itself, and to a
       // consumer invoice, by the link row stored below.
       t.Nota(1, kEmpresaIsenta,
              {{"CFINALIDADEEMISSAO", "4"}, {"REFNFE", Chave(55, 123)},
               {"CINFADCPL", "Devolução parcial"}});
       t.Item(1, 1, {{"CCFOP", "5929"}});
       t.Totais(1, 1);
       // The key is stored with the prefix "NFe", while a reference in the note carries the bare
       // key. The link in TNOTACUPOM finds this row by its COO.
       t.Inserir("CF_CUPOM", {{"COO", 12}, {"SERIAL", "CX1"}, {"NUMERONFCE", 12}, {"ECF_TIPO", "NFC-E"},
                              {"CHAVENFCE", "NFe" + Chave(65, 12)}});
       t.Inserir("TNOTACUPOM", {{"TNOTA", 1}, {"COO", 12}});
     }},
};

// Runs once for each case of the table: store, build, write and sign, then check the very same
// string against the schema and against its signature. Without the schemas the case is skipped,
// not failed.
TEST_P(NotaDoBanco, ValidaNoSchemaEAssinada) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  GetParam().semear(*this);
  nfe::TNFe& n = Gerar();
  std::string alertas;
  const std::string xml = XmlAssinado(n, alertas);
  // Looked at before the schema, since the writer's own alerts name the field at fault more
  // directly.
  EXPECT_EQ(alertas, "");
  std::string erros;
  const nfe::TValidadorSchema validador(testing_support::NfeSchemasDir().string());
  EXPECT_TRUE(validador.Validar(xml, "nfe_v4.00.xsd", erros)) << erros << "\n" << xml;
  std::string msg;
  // The signature covers the infNFe element, so any change made to it after signing would show
  // here.
  EXPECT_TRUE(NFE().FiscNFe1.SSL().VerificarAssinatura(xml, msg, "infNFe")) << msg;
}

INSTANTIATE_TEST_SUITE_P(Notas, NotaDoBanco, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<CasoNota>& i) { return std::string(i.param.nome); });

// xmlsec1's own verdict on one signed note, trusting the test CA only.
TEST_F(GerarNFeTest, AssinaturaConferidaPeloXmlsec) {
  // A second implementation checks the signature, so an error shared by the signing and checking
  // code of this program cannot hide itself.
  Nota(1, kConsumidorSP);
  Item(1, 1);
  Totais(1, 1);
  std::string alertas;
  EXPECT_TRUE(nfe_teste::XmlsecVerifica(XmlAssinado(Gerar(), alertas), "infNFe"));
}

TEST_F(GerarNFeTest, IdentificacaoPartesEInformacoes) {
  Nota(1, kConsumidorSP, {{"CINFADCPL", "Pedido 55"}, {"NTVICMSDESO", 0.0}});
  // The serial number and the PIS amount must turn up in the item's description, the amount as
  // 1,50.
  Item(1, 1, {{"SERIAL", "SN123"}, {"NPIS_VPIS", 1.5}, {"NDESC_VALOR", -2.0}});
  Totais(1, 1);
  const nfe::TNFe& n = Gerar();
  EXPECT_EQ(n.Ide.cNF, 1);
  EXPECT_EQ(n.Ide.nNF, 101);
  EXPECT_EQ(n.Ide.natOp, "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS");
  EXPECT_EQ(n.Ide.cUF, 35);
  EXPECT_EQ(n.Ide.tpAmb, nfe::TdfTipoAmbiente::taHomologacao);
  EXPECT_EQ(n.Ide.hSaiEnt, rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 0, 0));
  EXPECT_EQ(n.Ide.idDest, nfe::TdfDestinoOperacao::doInterna);
  EXPECT_EQ(n.Ide.indFinal, nfe::TdfConsumidorFinal::cfConsumidorFinal);
  EXPECT_EQ(n.Dest.indIEDest, nfe::TdfindIEDest::inNaoContribuinte);
  // The postal code is kept as an integer, so a leading zero is not there; seven digits are right
  // here.
  EXPECT_EQ(n.Emit.enderEmit.CEP, 1310100);
  EXPECT_EQ(n.Emit.CRT, nfe::TdfCRT::crtRegimeNormal);
  EXPECT_EQ(n.Det.Items(0).Prod.xProd, "OLEO LUBRIFICANTE 1L SN123 - PIS = 1,50 - COFINS = 1,60");
  EXPECT_EQ(n.Det.Items(0).Prod.vDesc, Currency());  // a negative discount is not written
  EXPECT_EQ(n.Det.Items(0).Prod.cProd, "10");
  // No tender is stored for this note, so it gets a single one: cash, for the whole 21.00.
  EXPECT_EQ(n.pag.Count(), 1);
  EXPECT_EQ(n.pag.Items(0).tPag, nfe::TdfFormaPagamento::fpDinheiro);
  EXPECT_EQ(n.pag.Items(0).vPag, Cur(21));
  EXPECT_EQ(n.Transp.modFrete, nfe::TdfModalidadeFrete::mfSemFrete);
  // No IBPT row for the item: every amount 0,00.
  EXPECT_EQ(n.InfAdic.infCpl,
            "Pedido 55, \r\rInf. Contribuinte: Valor do ICMS Desonerado R$ 0,00. \r"
            "Trib aprox R$ 0,00 Federal, R$ 0,00 Estadual e R$ 0,00 Municipal - Fonte IBPT  - "
            "\rTributos Totais Incidentes (Lei Federal 12.741/12): R$ 0,00\r\r");
  // No consumer invoice is linked to the note, so the text must not announce any.
  EXPECT_FALSE(Contem(n.InfAdic.infCpl, "NFC-e Ref"));
}

// The buyer is in BA both times, so it is the CFOP that decides. With 6102 followed by 5929 the
// operation is internal, although the first item is interstate; it turns interstate once the last
// item is 6102 too.
TEST_F(GerarNFeTest, DestinoDaOperacaoPeloUltimoItem) {
  Nota(1, kConsumidorBA);
  Item(1, 1, {{"CCFOP", "6102"}});
  Item(2, 1, {{"CCFOP", "5929"}});
  EXPECT_EQ(Gerar().Ide.idDest, nfe::TdfDestinoOperacao::doInterna);
  Conn().ExecSQL("UPDATE TNOTAITEM SET CCFOP = '6102'");
  EXPECT_EQ(Gerar().Ide.idDest, nfe::TdfDestinoOperacao::doInterestadual);
}

// The destination's share at its own rates (BA 20.5 % internal, 12 % between
// SP and BA... 7 % from SP to the Northeast), written only for CFOP 6xxx.
TEST_F(GerarNFeTest, PartilhaDoICMSInterestadual) {
  // The two items differ only in their CFOP, so the missing share of the second comes from the 5
  // it begins with.
  Nota(1, kConsumidorBA);
  Item(1, 1, {{"CCFOP", "6102"}});
  Item(2, 1, {{"CCFOP", "5102"}});
  const nfe::TNFe& n = Gerar();
  // A reference into the note held by the fixture, good until Gerar runs again at the end of the
  // test.
  const nfe::TICMSUFDest& u = n.Det.Items(0).Imposto.ICMSUFDest;
  EXPECT_EQ(u.vBCUFDest, Cur(21));
  EXPECT_EQ(u.pICMSUFDest, Cur(20.5));
  EXPECT_EQ(u.pICMSInter, Cur(7));
  EXPECT_EQ(u.pICMSInterPart, Cur(100));
  // The rate is the difference 20.5 - 7 = 13.5; 21 x 13.5 % = 2.835, rounded to 2.84.
  EXPECT_EQ(u.vICMSUFDest, Cur(2.84));  // 21 x 13.5 %
  EXPECT_EQ(n.Det.Items(1).Imposto.ICMSUFDest.pICMSInterPart, Currency());
  // The total is that of the first item alone, as the second has no share.
  EXPECT_EQ(n.Total.ICMSTot.vICMSUFDest, Cur(2.84));

  Conn().ExecSQL("UPDATE TNOTA SET FK_CLIENTE = :C", {{"C", int(kEmpresaPR)}});  // a contributor
  // The items are unchanged; only the buyer is another, and the share is gone even for CFOP 6102.
  EXPECT_EQ(Gerar().Det.Items(0).Imposto.ICMSUFDest.pICMSInterPart, Currency());
}

TEST_F(GerarNFeTest, CombustivelComANP) {
  // A fuel registered without its state of consumption is consumed in the
  // buyer's: the schema refuses an empty UFCons.
  Conn().ExecSQL("UPDATE PRODUTOS SET CODANP = '210203001', VALOR_PART = 3.5, ALIQCIDE = 10, UF_ANP = '' "
                 "WHERE ID = :ID",
                 {{"ID", int(kGasolina)}});
  Nota(1, kConsumidorSP);
  // The substitution base and amount stored here are looked for again in the fuel group, as
  // ICMSInter.
  Item(1, 1, {{"FK_PRODUTO", kGasolina}, {"CICMS_CST", "60"}, {"NICMS_VBCST", 50.0}, {"NICMS_VICMSST", 9.0}});
  Item(2, 1, {{"FK_PRODUTO", kDieselS10}, {"CICMS_CST", "15"}});
  const nfe::TNFe& n = Gerar();
  const nfe::TComb& gas = n.Det.Items(0).Prod.comb;
  // The code is text in the product's row and a number in the note.
  EXPECT_EQ(gas.cProdANP, 210203001);
  EXPECT_EQ(gas.UFcons, "SP");
  EXPECT_EQ(n.Det.Items(1).Prod.comb.UFcons, "SP");  // the product's own
  EXPECT_EQ(gas.vPart, Cur(3.5));
  // The rate of 10 set above, applied to the item's 21.00, gives 2.10.
  EXPECT_EQ(gas.CIDE.vCIDE, Cur(2.1));
  EXPECT_EQ(gas.ICMSInter.vICMSSTDest, Cur(9));
  EXPECT_EQ(n.Det.Items(0).Imposto.ICMS.CST, nfe::TdfCSTIcms::cstRep60);
  const nfe::TComb& diesel = n.Det.Items(1).Prod.comb;
  EXPECT_EQ(diesel.pBio, Cur(12));
  // Must hold before the first origin is read below.
  ASSERT_EQ(diesel.origComb.Count(), 1);
  EXPECT_EQ(diesel.origComb.Items(0).pOrig, Cur(100));
  EXPECT_EQ(diesel.origComb.Items(0).cUFOrig, 35);
  // Only the diesel, with CST 15, adds its 2 litres; the gasoline has CST 60 and stays out of the
  // single-phase total.
  EXPECT_EQ(n.Total.ICMSTot.qBCMono, Cur(2));
}

// The note names the agreement of each single-phase fuel it carries (the
// shipped table's own), each once: gasoline and diesel are under different
// ones; a row without its agreement names none.
TEST_F(GerarNFeTest, ConvenioDoMonofasicoDeCadaCombustivel) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  // The table is refilled with just the two codes used here, straight from the official table, so
  // the sentences checked below rest on the shipped texts.
  Conn().ExecSQL("DELETE FROM COD_ANP_MONO");
  for (const core::TMonofasicoOficial& m : core::TabelasOficiais().AnpMono.Codigos)
    if (std::string(m.Codigo) == "320102001" || std::string(m.Codigo) == "820101012")
      Inserir("COD_ANP_MONO", {{"COD", m.Codigo}, {"PRODUTO", m.Descricao}, {"ICMS", m.Icms}, {"NORMA", m.Norma}});
  // These two texts repeat what the official table holds. When its agreements are updated, they
  // have to follow.
  const std::string gasolina = "Convênio ICMS 15/2023, alterado pelo Convênio ICMS 112/2025";
  const std::string diesel = "Convênio ICMS 199/2022, alterado pelo Convênio ICMS 113/2025";
  const std::string texto = "ICMS Monofásico sobre combustíveis cobrado anteriormente";
  // A fuel item taxed earlier in a single phase (CST 61): no ordinary ICMS, and 1.57 of withheld
  // tax.
  const auto item = [&](int h, Produto produto, const char* ncm) {
    Item(h, 1, {{"FK_PRODUTO", produto}, {"NCODNCM", ncm}, {"CCFOP", "5656"}, {"CUNIDADECOMERCIAL", "L"},
                {"CUNIDADETRIBUTAVEL", "L"}, {"CICMS_CST", "61"}, {"NICMS_VBC", 0.0}, {"NICMS_PICMS", 0.0},
                {"NICMS_VLRICMS", 0.0}, {"NICMSMONORET_ALIQ", 1.57}, {"NICMSMONORET_VALOR", 1.57}});
  };
  // The stored total is the sum of the three items, 3 x 1.57 = 4.71.
  Nota(1, kConsumidorSP, {{"NTVICMSMONORET", 4.71}});
  item(1, kGasolina, "27101259");
  item(2, kDieselS10, "27101921");
  // Diesel appears a second time to show that its agreement is still named once.
  item(3, kDieselS10, "27101921");
  Totais(1, 3);
  struct Caso {
    const char* nome;
    const char* sql;
    std::string frase;
  };
  // The cases build on one another and must keep this order. The second deletes the diesel items,
  // so the third, which clears the agreements, runs on gasoline alone.
  for (const Caso& c :
       {Caso{"gasolina e diesel", "", texto + " conforme " + gasolina + "; " + diesel + ". \r"},
        Caso{"só gasolina", "DELETE FROM TNOTAITEM WHERE FK_PRODUTO = 20", texto + " conforme " + gasolina + ". \r"},
        Caso{"sem a norma", "UPDATE COD_ANP_MONO SET NORMA = NULL", texto + ". \r"}}) {
    // The first case has no statement: it takes the rows as stored.
    if (*c.sql) Conn().ExecSQL(c.sql);
    nfe::TNFe& n = Gerar();
    EXPECT_TRUE(Contem(n.InfAdic.infCpl, c.frase)) << c.nome << ": " << n.InfAdic.infCpl;
    // First and last occurrence are the same when the number appears once. They are also equal
    // when it does not appear at all, as in the cases without diesel.
    EXPECT_EQ(n.InfAdic.infCpl.find("199/2022"), n.InfAdic.infCpl.rfind("199/2022")) << c.nome;
    std::string alertas, erros;
    const std::string xml = XmlAssinado(n, alertas);
    EXPECT_EQ(alertas, "") << c.nome;
    EXPECT_TRUE(nfe::TValidadorSchema(testing_support::NfeSchemasDir().string()).Validar(xml, "nfe_v4.00.xsd", erros))
        << c.nome << ": " << erros;
  }
}

TEST_F(GerarNFeTest, CobrancaEPagamentos) {
  // The note is worth 17.00, and its down payment is dated the 16th. The second half of the test
  // moves that date to the 15th, where it yields a trade bill.
  Nota(1, kEmpresaPR, {{"NINDFORMAPAGAMENTO", 3}, {"NTVDESC", 4.0}, {"NTVNF", 17.0}, {"NDUPVALORENTRADA", 5.0},
                       {"NDUPDATAENTRADA", rtl::TDateTime::EncodeDate(2024, 3, 16)}});
  Item(1, 1);
  nfe::TNFe& n = Gerar();
  EXPECT_EQ(n.Cobr.Fat.vOrig, Cur(21));
  EXPECT_EQ(n.Cobr.Fat.vDesc, Currency());
  EXPECT_EQ(n.Cobr.Fat.vLiq, Cur(17));
  EXPECT_EQ(n.Cobr.Dup.Count(), 0);  // the down payment is due tomorrow

  // On credit, without tenders stored: trade bills of the whole note.
  Conn().ExecSQL("UPDATE TNOTA SET NINDFORMAPAGAMENTO = 2, NDUPDATAENTRADA = :D",
                 {{"D", rtl::TDateTime::EncodeDate(2024, 3, 15)}});
  // This instalment of 12.00 and the down payment of 5.00 make up the 17.00 of the note.
  Inserir("TNOTADUPLICATA", {{"HANDLE", 1}, {"TNOTA", 1}, {"CNUMERO", "1"},
                             {"DVENCIMENTO", rtl::TDateTime::EncodeDate(2024, 4, 15)}, {"NVALOR", 12.0}});
  // From here on `n` must not be used: this call has replaced the note it referred to.
  nfe::TNFe& p = Gerar();
  ASSERT_EQ(p.Cobr.Dup.Count(), 2);
  // The down payment comes first, under the fixed number 999. The instalment's "1" is filled up to
  // three digits.
  EXPECT_EQ(p.Cobr.Dup.Items(0).nDup, "999");
  EXPECT_EQ(p.Cobr.Dup.Items(1).nDup, "001");
  // With no row in TNOTAPAGAMENTO, one tender stands for the whole note.
  EXPECT_EQ(p.pag.Items(0).tPag, nfe::TdfFormaPagamento::fpDuplicataMercantil);
  EXPECT_EQ(p.pag.Items(0).vPag, Cur(17));
}

TEST_F(GerarNFeTest, CuponsReferenciadosNaInformacao) {
  Nota(1, kConsumidorSP);
  Item(1, 1, {{"CCFOP", "5929"}});
  // Each invoice needs two rows: the invoice itself and its link to the note. Number and COO are
  // equal here, so the list expected below does not tell which of the two is printed.
  for (int coo : {12, 15}) {
    Inserir("CF_CUPOM", {{"COO", coo}, {"SERIAL", "CX1"}, {"NUMERONFCE", coo}, {"ECF_TIPO", "NFC-E"},
                         {"CHAVENFCE", "NFe" + Chave(65, coo)}});
    Inserir("TNOTACUPOM", {{"TNOTA", 1}, {"COO", coo}});
  }
  const nfe::TNFe& n = Gerar();
  ASSERT_EQ(n.Ide.NFref.Count(), 2);
  // The stored key starts with "NFe"; the reference starts at once with state 35, year 24 and
  // month 03, so the prefix was removed.
  EXPECT_EQ(n.Ide.NFref.Items(0).refNFe.substr(0, 6), "352403");
  // A comma follows every number, the last one included.
  EXPECT_TRUE(Contem(n.InfAdic.infCpl, " NFC-e Ref Nº: (12,15,).\r")) << n.InfAdic.infCpl;
}

TEST_F(GerarNFeTest, AproximacaoDosTributosPeloIBPT) {
  Cad().ChaveIBPT = "A1B2C3";
  Cad().FonteIBPT = "IBPT";
  // The rates are looked up by NCM in this dataset. The row is part of it only after Post.
  Cad().tmpCadastro.Append();
  Cad().tmpCadastro.FieldByName("NCM").SetAsString("27101932");
  Cad().tmpCadastro.FieldByName("AliqFederal").SetAsFloat(10);
  Cad().tmpCadastro.FieldByName("AliqEstadual").SetAsFloat(20);
  Cad().tmpCadastro.FieldByName("AliqMunicipal").SetAsFloat(0);
  Cad().tmpCadastro.Post();
  Nota(1, kConsumidorSP);
  Item(1, 1);
  // There is no row for this NCM, so the item adds nothing to the approximate taxes.
  Item(2, 1, {{"NCODNCM", "99999999"}});
  const nfe::TNFe& n = Gerar();
  // Only the first item counts: 10 % of 21.00 is 2.10 and 20 % is 4.20, together 6.30.
  EXPECT_TRUE(Contem(n.InfAdic.infCpl, "Trib aprox R$ 2,10 Federal, R$ 4,20 Estadual e R$ 0,00 Municipal - Fonte "
                                       "IBPT A1B2C3 - IBPT\rTributos Totais Incidentes (Lei Federal 12.741/12): "
                                       "R$ 6,30"))
      << n.InfAdic.infCpl;
  // The sender still holds the federal amount after the note is built.
  EXPECT_EQ(Enviar().vTribFed, Cur(2.1));
}

// The tax unit's GTIN: as stored; when none is stored and the item is taxed
// in the unit it is sold in, the item's own GTIN, not "SEM GTIN".
TEST_F(GerarNFeTest, GTINDaUnidadeTributavel) {
  Nota(1, kConsumidorSP);
  Item(1, 1, {{"NCODEAN", "7891000315507"}, {"CEANTRIB", ""}});
  // Sold in one unit and taxed in another, so the GTIN of the item would name the wrong package.
  Item(2, 1, {{"NCODEAN", "7891000315507"}, {"CEANTRIB", ""}, {"CUNIDADETRIBUTAVEL", "CX"}});
  Item(3, 1, {{"NCODEAN", "7891000315507"}, {"CEANTRIB", "7894900011517"}});
  const nfe::TNFe& n = Gerar();
  EXPECT_EQ(n.Det.Items(0).Prod.cEANTrib, "7891000315507");
  EXPECT_EQ(n.Det.Items(1).Prod.cEANTrib, "") << "another unit: its GTIN is not known";
  EXPECT_EQ(n.Det.Items(2).Prod.cEANTrib, "7894900011517");
}

// The same note (single-phase fuel, shop goods with substitution charged
// before, shop goods taxed at 18 % as the order desk stores them) under each
// regime: the issuer's CRT, the group each item's ICMS takes, and totals that
// are the sums of what the items carry, in a note the schema accepts.
TEST_F(GerarNFeTest, GruposDoICMSPorRegime) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  // What the XML must contain for one regime; each string is searched for as it stands.
  struct Caso {
    int regime;
    const char* crt;
    const char* combustivel;  // the fuel's group
    const char* comST;        // the shop goods under substitution
    const char* tributado;    // the shop goods taxed at 18 %
    const char* vBC;
    const char* vICMS;
  };
  // Only regime 1 moves the shop goods to the CSOSN groups; regime 2 is written with the CST
  // groups, just as regime 3. The fuel keeps ICMS61 under all three.
  const Caso casos[] = {
      {1, "<CRT>1</CRT>", "<ICMS61>", "<ICMSSN500>", "<ICMSSN102>", "<vBC>0.00</vBC>", "<vICMS>0.00</vICMS>"},
      {2, "<CRT>2</CRT>", "<ICMS61>", "<ICMS60>", "<ICMS00>", "<vBC>21.00</vBC>", "<vICMS>3.78</vICMS>"},
      {3, "<CRT>3</CRT>", "<ICMS61>", "<ICMS60>", "<ICMS00>", "<vBC>21.00</vBC>", "<vICMS>3.78</vICMS>"},
  };
  const nfe::TValidadorSchema validador(testing_support::NfeSchemasDir().string());
  for (const Caso& c : casos) {
    // The next regime stores its note and items under the same handles, so the rows of the last
    // one have to go first.
    for (const char* t : {"TNOTAITEM", "TNOTA"}) Conn().ExecSQL(std::string("DELETE FROM ") + t);
    Empresa({{"REGIME", c.regime}});
    Nota(1, kConsumidorSP, {{"NTVICMSMONORET", 3.14}});
    // The items carry both a CST and a CSOSN, so the same rows serve every regime. The withheld
    // tax is 2 litres x 1.57 = 3.14.
    Item(1, 1, {{"FK_PRODUTO", kGasolina}, {"CDESCRICAOPRODUTO", "GASOLINA COMUM"}, {"NCODNCM", "27101259"},
                {"CCFOP", "5656"}, {"CUNIDADECOMERCIAL", "L"}, {"CUNIDADETRIBUTAVEL", "L"}, {"CICMS_CST", "61"},
                {"CCSOSN", "102"}, {"NICMS_VBC", 0.0}, {"NICMS_PICMS", 0.0}, {"NICMS_VLRICMS", 0.0},
                {"NICMSMONORET_ALIQ", 1.57}, {"NICMSMONORET_VALOR", 3.14}});
    Item(2, 1, {{"CCFOP", "5405"}, {"CICMS_CST", "60"}, {"CCSOSN", "500"}, {"NICMS_VBC", 0.0},
                {"NICMS_PICMS", 0.0}, {"NICMS_VLRICMS", 0.0}, {"NVALBASEICMSRET", 21.0}, {"NVALICMSRET", 3.78}});
    Item(3, 1);
    // The stored totals are the same for every regime. Under regime 1 the XML must still say 0.00,
    // because the totals follow what the items carry and not these columns.
    Totais(1, 3, {{"NTVBCICMS", 21.0}, {"NTVICMS", 3.78}});
    std::string alertas;
    const std::string xml = XmlAssinado(Gerar(), alertas);
    const std::string r = "regime " + std::to_string(c.regime) + ": ";
    EXPECT_EQ(alertas, "") << r;
    for (const char* trecho : {c.crt, c.combustivel, c.comST, c.tributado, c.vBC, c.vICMS})
      EXPECT_TRUE(Contem(xml, trecho)) << r << trecho << "\n" << xml;
    // The single-phase quantity and amount of the fuel reach the totals.
    const std::string total = xml.substr(xml.find("<ICMSTot>"));
    // The search starts at the totals group, since the item has elements of the same name that
    // would satisfy it.
    EXPECT_TRUE(Contem(total, "<qBCMonoRet>2.00</qBCMonoRet>")) << r << total.substr(0, 900);
    EXPECT_TRUE(Contem(total, "<vICMSMonoRet>3.14</vICMSMonoRet>")) << r << total.substr(0, 900);
    std::string erros;
    EXPECT_TRUE(validador.Validar(xml, "nfe_v4.00.xsd", erros)) << r << erros;
  }
}

// The fuel's descANP comes from the ANP table, not from the item's text.
TEST_F(GerarNFeTest, DescricaoANPDaTabela) {
  // The code may already be in the table, so it is removed before being stored with the text
  // expected below.
  Conn().ExecSQL("DELETE FROM COD_ANP WHERE COD = '820101012'");
  Inserir("COD_ANP", {{"COD", "820101012"}, {"PRODUTO", "ÓLEO DIESEL B S10 - COMUM"}});
  Nota(1, kConsumidorSP);
  // The item's own text differs from the table's on purpose; with equal texts the source could not
  // be told.
  Item(1, 1, {{"FK_PRODUTO", kDieselS10}, {"CDESCRICAOPRODUTO", "DIESEL S10 DA CASA"}, {"CICMS_CST", "60"}});
  EXPECT_EQ(Gerar().Det.Items(0).Prod.comb.descANP, "ÓLEO DIESEL B S10 - COMUM");
}

// What must stop the build with a message naming the fault.
TEST_F(GerarNFeTest, NotasQueNaoSaoMontadas) {
  // A note that must be refused: the rows to store and a part of the message that must come out.
  struct Caso {
    const char* nome;
    std::function<void()> semear;
    const char* trecho;
  };
  // Each case spoils one thing in an otherwise ordinary note, except the first, which stores
  // nothing, so that note 1 does not exist.
  const Caso casos[] = {
      {"SemNota", [] {}, "Nota fiscal não encontrada: 1"},
      {"SemCliente", [&] { Nota(1, 999); }, "Cliente da nota fiscal 1"},
      {"CSOSNInvalido",
       [&] {
         // The regime is set to 1 because the CSOSN counts only there. The loop below puts it back
         // for the next case.
         Empresa({{"REGIME", 1}});
         Nota(1, kConsumidorSP);
         Item(1, 1, {{"CCSOSN", "999"}});
       },
       "Tabela do Simples nacional CSOSN: 999 Inválida."},
      {"NFCeNaoEncontrada",
       [&] {
         Nota(1, kConsumidorSP);
         // A link to an invoice that has no row in CF_CUPOM.
         Inserir("TNOTACUPOM", {{"TNOTA", 1}, {"COO", 77}});
       },
       "NFC-e referenciada não encontrada: 77"},
      {"FreteDesconhecido", [&] { Nota(1, kConsumidorSP, {{"CMODFRETE", "7"}}); }, "Modalidade de frete"},
      {"PagamentoDesconhecido",
       [&] {
         Nota(1, kConsumidorSP);
         Inserir("TNOTAPAGAMENTO", {{"TNOTA", 1}, {"ITEM", 1}, {"TPAG", "77"}, {"VPAG", 1.0}});
       },
       "Forma de pagamento inválida"},
      {"SerieNaoNumerica", [&] { Nota(1, kConsumidorSP, {{"NSERIE", "A"}}); }, "A série da nota"},
      // An empty or unknown contribution code is never written as CST 01.
      {"PisSemCST",
       [&] {
         Nota(1, kConsumidorSP);
         Item(1, 1, {{"CPIS_CST", ""}});
       },
       "Item 1 (OLEO LUBRIFICANTE 1L): CST de PIS não informado"},
      {"CofinsCSTDesconhecido",
       [&] {
         Nota(1, kConsumidorSP);
         Item(1, 1, {{"CCOFINS_CST", "77"}});
       },
       "Item 1 (OLEO LUBRIFICANTE 1L): CST de COFINS inválido (\"77\")"},
      // The fuel's description is the ANP table's: a code it lacks is named.
      {"ANPForaDaTabela",
       [&] {
         // This changes the product itself, which the clean-up between cases does not restore. Any
         // case added after this one would find gasoline with the unknown code.
         Conn().ExecSQL("UPDATE PRODUTOS SET CODANP = '999999999' WHERE ID = :ID", {{"ID", int(kGasolina)}});
         Nota(1, kConsumidorSP);
         Item(1, 1, {{"FK_PRODUTO", kGasolina}, {"CDESCRICAOPRODUTO", "GASOLINA COMUM"}, {"CICMS_CST", "60"}});
       },
       "Item 1 (GASOLINA COMUM): o código ANP 999999999 do produto não consta na tabela ANP"},
  };
  for (const Caso& c : casos) {
    // Handle 1 is used again by each case, so no rows may remain from the one before.
    for (const char* t : {"TNOTAPAGAMENTO", "TNOTACUPOM", "TNOTAITEM", "TNOTA"}) Conn().ExecSQL(std::string("DELETE FROM ") + t);
    Empresa({{"REGIME", 3}});
    c.semear();
    // A note that gets built is recorded as a failure and the loop goes on. An exception of
    // another type is not caught here: it fails the test and ends the loop.
    try {
      Gerar();
      ADD_FAILURE() << c.nome << " was built";
    } catch (const nfe::EFiscDFeException& e) {
      EXPECT_TRUE(Contem(e.what(), c.trecho)) << c.nome << ": " << e.what();
    }
  }
}

}  // namespace
