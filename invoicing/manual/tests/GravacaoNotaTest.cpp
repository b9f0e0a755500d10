// The save of a hand-keyed note: what it stores, that a failure in any of
// its writes stores nothing and keeps the working copy for another try, that
// a changed note keeps its stored rows on a failure and its key and
// protocols always, and that boletos are created once and never for an
// instalment that has one. A stored note is built and checked against the
// official schema. A cancelled note redone is stored as a note of its own.

#include <gtest/gtest.h>

#include "finance/expenses/dmdespesas.h"
#include "finance/provider/dmBoleto.h"
#include "finance/tests/ProvedorFixture.h"
#include "invoicing/NovaNFe.h"
#include "invoicing/manual/screens/GravacaoNota.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "invoicing/tests/NotaFixture.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/ValidadorSchema.h"
#include "platform/rtl/Format.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing_test;
using invoicing::manual::TGravacaoNota;
using invoicing::manual::TItemCalculo;
using invoicing::manual::TNotaManual;

namespace {

// Each test keys a note into the working copy with the helpers below, saves it through Gravar and
// reads the tables back by SQL. Cabecalho has to come before Frete, which edits the head row it
// appends.
class GravacaoNotaTest : public NotaTest {
protected:
  void SetUp() override {
    NotaTest::SetUp();
    nota_ = std::make_unique<TNotaManual>(Dm().Conexao);
  }
  void TearDown() override {
    // The copy was built on the base fixture's connection, so it is released before the base tears
    // down.
    nota_.reset();
    NotaTest::TearDown();
  }

  TNotaManual& Copia() { return *nota_; }
  // Counts the whole table, not the rows of one note. The test that stores two notes therefore
  // filters by TNOTA instead.
  long long Contar(const std::string& tabela) {
    return Conn().ExecScalar("SELECT COUNT(*) FROM " + tabela).AsInteger();
  }
  // The queries without a WHERE clause rely on the table holding a single row, or on an aggregate.
  rtl::Variant Valor(const std::string& sql) { return Conn().ExecScalar(sql); }

  // The head as "Avançar" writes it in new mode: an outbound note in cash.
  void Cabecalho(const std::string& formaPagamento = "1") {
    db::TDataSet& n = Copia().cdsNota;
    n.Append();
    // The handle is drawn when the head is written and not by the save, so a second try with the
    // same copy does not need another head.
    n.FieldByName("HANDLE").SetAsInteger(NFE().CreateHandle("TNOTA"));
    n.FieldByName("CODIGO").SetAsInteger(NFE().CreateCodigo("TNOTA"));
    n.FieldByName("ID_CONTRIBUINTE").SetAsInteger(1);
    n.FieldByName("FK_EMITENTE").SetAsInteger(1);
    n.FieldByName("FK_CLIENTE").SetAsInteger(kConsumidorSP);
    n.FieldByName("NSERIE").SetAsString("1");
    n.FieldByName("NUMERONF").SetAsString("123");
    n.FieldByName("DDATAEMIT").SetAsDateTime(rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 20, 30));
    n.FieldByName("DDATAENTSAIDA").SetAsDateTime(rtl::TDateTime::EncodeDate(2024, 3, 15));
    n.FieldByName("CTIPONFE").SetAsString("1");
    n.FieldByName("CFINALIDADEEMISSAO").SetAsString("1");
    // With "2" and no call to Parcela, the save makes one instalment for the whole total. Tests
    // about instalments therefore pass "2".
    n.FieldByName("NINDFORMAPAGAMENTO").SetAsString(formaPagamento);
    n.FieldByName("CTIPOIMPRESSAO").SetAsString("1");
    n.FieldByName("CMODELONF").SetAsString("55");
    n.FieldByName("CMOVIMENTACAO").SetAsString("S");
    n.FieldByName("NREGIMETRIBUTACAO").SetAsInteger(3);
    n.FieldByName("CMODFRETE").SetAsString("0");
    n.Post();
  }
  // An item of the lubricant under CST 00 at 18 %, computed as the item screen does.
  void Item(double quantidade, double preco) {
    db::TDataSet& i = Copia().cdsNOTAITEM;
    i.Append();
    // Zero is only a placeholder: the save gives the stored item a handle from its own sequence,
    // and the first test checks that no row keeps 0.
    i.FieldByName("HANDLE").SetAsInteger(0);
    i.FieldByName("NORDEMITEM").SetAsInteger(++ordem_);
    i.FieldByName("FK_PRODUTO").SetAsInteger(kOleo);
    i.FieldByName("CDESCRICAOPRODUTO").SetAsString("OLEO LUBRIFICANTE 1L");
    for (const char* c : {"NCODEAN", "CEANTRIB"}) i.FieldByName(c).SetAsString("SEM GTIN");
    i.FieldByName("NCODNCM").SetAsString("27101932");
    i.FieldByName("CCFOP").SetAsString("5102");
    for (const char* c : {"CUNIDADECOMERCIAL", "CUNIDADETRIBUTAVEL"}) i.FieldByName(c).SetAsString("UN");
    // The taxable quantity and price are set by hand to the same values as the commercial ones,
    // which reach the row through EscreverItem.
    i.FieldByName("NQTDETRIBUTAVEL").SetAsFloat(quantidade);
    i.FieldByName("NVLRUNITTRIBUTAVEL").SetAsFloat(preco);
    i.FieldByName("CICMS_ORIG").SetAsString("0");
    i.FieldByName("CICMS_CST").SetAsString("00");
    i.FieldByName("CICMS_MODBC").SetAsString("3");
    i.FieldByName("CCSOSN").SetAsString("0");
    i.FieldByName("CPIS_CST").SetAsString("01");
    i.FieldByName("CCOFINS_CST").SetAsString("01");
    // The order of the steps matters: the gross value comes first, then ICMS, then the PIS and
    // COFINS bases from the net total, and only then the amounts computed from those bases.
    TItemCalculo c;
    c.NQTDECOMERCIALIZADA = quantidade;
    c.NVLRUNITCOMERCIALIZACAO = preco;
    c.NICMS_PICMS = 18;
    c.NPIS_PPIS = 1.65;
    c.NCOFINS_PCOFINS = 7.6;
    invoicing::manual::CalculaValorBruto(c);
    invoicing::manual::RecalculaICMSItem(c, false);
    // One net total serves as base for both taxes and has to be set before CalculaPisCofinsIPI
    // runs.
    c.NPIS_VLRBC = c.NCOFINS_VLRBC = c.TOTAL_LIQUIDO();
    invoicing::manual::CalculaPisCofinsIPI(c);
    // Until this call the computed amounts exist only in c; it copies them into the row, which
    // must still be in the append state.
    invoicing::manual::EscreverItem(i, c);
    i.Post();
  }
  // Sets the freight of the whole note on its head. The share of each item is left to the totals
  // made in Gravar.
  void Frete(double valor) {
    Copia().cdsNota.Edit();
    Copia().cdsNota.FieldByName("NTVFRETE").SetAsFloat(valor);
    Copia().cdsNota.Post();
  }
  // The due date is the same for each instalment, so tests tell them apart by number. A boleto is
  // asked for by flag, an expense by a code above zero.
  void Parcela(const std::string& numero, double valor, bool boleto = false, int despesa = 0) {
    db::TDataSet& d = Copia().cdsDuplicatas;
    d.Append();
    d.FieldByName("CNUMERO").SetAsString(numero);
    d.FieldByName("DVENCIMENTO").SetAsDateTime(rtl::TDateTime::EncodeDate(2024, 4, 15));
    d.FieldByName("NVALOR").SetAsFloat(valor);
    d.FieldByName("GERA_BOLETO").SetAsString(boleto ? "S" : "N");
    // Without an expense code the three expense fields stay unset, so an instalment can be keyed
    // without touching DESPESAS_MOVIMENTO.
    if (despesa > 0) {
      d.FieldByName("COD_DESPESA").SetAsInteger(despesa);
      d.FieldByName("GRUPO").SetAsString("FRETES");
      d.FieldByName("TIPO").SetAsString("D");
    }
    d.Post();
  }
  void TanquesECupom() {
    // The tank with 0 litres stays in the copy but is not stored, so tests expect two tanks in the
    // copy and one row in TNOTATANQUE.
    for (auto [tanque, litros] : {std::pair{"1", 500.0}, std::pair{"2", 0.0}}) {
      Copia().cdsTanque.Append();
      Copia().cdsTanque.FieldByName("NRTANQUE").SetAsString(tanque);
      Copia().cdsTanque.FieldByName("QTD").SetAsFloat(litros);
      Copia().cdsTanque.Post();
    }
    Copia().cdsCupomREF.Append();
    Copia().cdsCupomREF.FieldByName("COO").SetAsInteger(77);
    Copia().cdsCupomREF.FieldByName("ECF").SetAsInteger(1);
    Copia().cdsCupomREF.FieldByName("MODELO").SetAsString("2D");
    Copia().cdsCupomREF.Post();
  }
  // A note of two items (10 x 10,00 and 20 x 10,00), stored.
  long long NotaGravada(const std::string& formaPagamento = "1") {
    Cabecalho(formaPagamento);
    Item(10, 10);
    Item(20, 10);
    return Gravar(false);
  }
  // Totals and saves in the order the save needs, with the same flag for both: false inserts a new
  // note, true changes the stored one. Each call builds a new TGravacaoNota, so only the working
  // copy carries over from a failed try to the next.
  long long Gravar(bool alteracao) {
    TGravacaoNota g(Dm(), NFE(), Copia());
    // Both pointers are null unless the test or its fixture created the module, and most tests
    // save without them.
    g.Boleto = boleto_.get();
    g.Despesas = despesas_.get();
    g.Totalizar(alteracao);
    return g.Gravar(alteracao);
  }

  std::unique_ptr<TNotaManual> nota_;
  // GoogleTest builds a new fixture object for each test, so item numbers start at 1 again in each
  // of them. Within one test they keep rising.
  int ordem_ = 0;
  // Set by GravacaoComBoletoTest and null in the plain fixture.
  std::unique_ptr<finance::TdmBoleto> boleto_;
  // Created only by the tests whose instalments carry an expense code.
  std::unique_ptr<finance::Tdmdespesas> despesas_;
  // Being a member, it is in place before SetUp and collects the messages of the whole test, which
  // the refused boleto test reads in order.
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(GravacaoNotaTest, NovaNotaGravaTudoEGeraNFeValidaNoSchema) {
  // No instalment is keyed for this on-credit note, so the one found further down was made by the
  // save.
  Cabecalho("2");
  Item(10, 10);  // 100,00
  Item(20, 10);  // 200,00
  Frete(30);     // shares 10 and 20
  TanquesECupom();
  const long long handle = Gravar(false);

  EXPECT_EQ(2, Contar("TNOTAITEM"));
  // The items stand 1 to 2, so the freight splits as 30 x 1/3 = 10 and 30 x 2/3 = 20, and the two
  // shares add up to the 30 of the head.
  EXPECT_DOUBLE_EQ(10, Valor("SELECT NVFRETE FROM TNOTAITEM WHERE NORDEMITEM = 1").AsFloat());
  EXPECT_DOUBLE_EQ(20, Valor("SELECT NVFRETE FROM TNOTAITEM WHERE NORDEMITEM = 2").AsFloat());
  // 300 + freight 30: one instalment "01" of the on-credit note, a sale.
  EXPECT_DOUBLE_EQ(330, Valor("SELECT NTVNF FROM TNOTA").AsFloat());
  EXPECT_EQ("01", Valor("SELECT CNUMERO FROM TNOTADUPLICATA").AsString());
  // The balance of a new instalment opens at its full value.
  EXPECT_DOUBLE_EQ(330, Valor("SELECT SALDO FROM TNOTADUPLICATA").AsFloat());
  EXPECT_EQ("V", Valor("SELECT TIPO FROM TNOTADUPLICATA").AsString());
  EXPECT_EQ(1, Contar("TNOTATANQUE"));  // the tank with 0 litres is left out
  // The coupon in the copy has no taxpayer; the save fills it in, here with the 1 that the head
  // carries.
  EXPECT_EQ(1, Valor("SELECT ID_CONTRIBUINTE FROM TNOTACUPOM WHERE COO = 77").AsInteger());
  // The items got handles of their own sequence, not the copy's.
  EXPECT_EQ(0, Valor("SELECT COUNT(*) FROM TNOTAITEM WHERE HANDLE = 0").AsInteger());

  // Only the schema part depends on these files. The checks on the stored rows above have already
  // run when the test is skipped here.
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  Conn().ExecSQL("DELETE FROM TNOTACUPOM");  // the coupon 77 is not on this database
  nfe::TNFe nfe;
  // The note is built from the database by its handle and not from the copy, so this also proves
  // that the stored rows are enough to issue it.
  Enviar().GerarNFe(static_cast<int>(handle), false, nfe);
  nfe::TNFeW w(nfe);
  std::string alertas;
  // The alerts are gathered only when the generation fails, so that the comparison with the empty
  // text prints them.
  if (!w.GerarXml())
    for (const auto& a : w.Gerador.ListaDeAlertas) alertas += a + "\n";
  EXPECT_EQ("", alertas);
  // The NF-e schema requires the signature element, so the xml has to be signed before it is
  // validated.
  const std::string xml = NFE().FiscNFe1.SSL().Assinar(w.Gerador.ArquivoFormatoXML, "NFe", "infNFe");
  std::string erros;
  EXPECT_TRUE(nfe::TValidadorSchema(testing_support::NfeSchemasDir().string()).Validar(xml, "nfe_v4.00.xsd", erros))
      << erros << "\n" << xml;
}

// Each write of a new note refused in turn: no row anywhere, the copy whole.
TEST_F(GravacaoNotaTest, NovaNotaComFalhaEmQualquerPassoNaoDeixaLinhas) {
  // The first instalment carries expense 7, so the save needs the expenses module. Its
  // DataModuleCreate is called by hand after the constructor.
  despesas_ = std::make_unique<finance::Tdmdespesas>(Dm());
  despesas_->DataModuleCreate();
  Cabecalho("2");
  Item(10, 10);
  Item(20, 10);
  // The two instalments add up to the 300 of the items. Only "01" has an expense, which makes 150
  // the value of the one expense movement.
  Parcela("01", 150, false, 7);
  Parcela("02", 150);
  TanquesECupom();
  // The refusal hits the row whose key is the test's: a later try passes.
  for (const char* tabela : {"TNOTA", "TNOTAITEM", "TNOTADUPLICATA", "DESPESAS_MOVIMENTO", "TNOTATANQUE",
                             "TNOTACUPOM"}) {
    SCOPED_TRACE(tabela);
    // For items and instalments the condition matches the second row and not the first: quantity
    // 20 and not 10, '02' and not '01'.
    const std::string condicao = std::string(tabela) == "TNOTA" ? "NEW.NUMERONF = 124"
                                 : std::string(tabela) == "TNOTAITEM" ? "NEW.NQTDECOMERCIALIZADA = 20"
                                 : std::string(tabela) == "TNOTADUPLICATA" ? "NEW.CNUMERO = '02'"
                                 : std::string(tabela) == "DESPESAS_MOVIMENTO" ? "NEW.VALOR = 150"
                                 : std::string(tabela) == "TNOTATANQUE" ? "NEW.QTD = 500"
                                                                        : "NEW.COO = 77";
    RecusarInsercao(tabela, condicao);
    // Cabecalho keys number 123, so the copy is changed to 124 to meet the condition on the head.
    if (std::string(tabela) == "TNOTA") {
      Copia().cdsNota.Edit();
      Copia().cdsNota.FieldByName("NUMERONF").SetAsString("124");
      Copia().cdsNota.Post();
    }
    EXPECT_ANY_THROW(Gravar(false));
    // All six tables are counted in each round, whichever was refused, since a row left in an
    // earlier table would be half a note.
    for (const char* t : {"TNOTA", "TNOTAITEM", "TNOTADUPLICATA", "DESPESAS_MOVIMENTO", "TNOTATANQUE", "TNOTACUPOM"})
      EXPECT_EQ(0, Contar(t)) << t;
    EXPECT_EQ(1, Copia().cdsNota.RecordCount());
    EXPECT_EQ(2, Copia().cdsNOTAITEM.RecordCount());
    EXPECT_EQ(2, Copia().cdsDuplicatas.RecordCount());
    // Two, because the tank with 0 litres also stays in the copy although the save would not store
    // it.
    EXPECT_EQ(2, Copia().cdsTanque.RecordCount());
    EXPECT_EQ(1, Copia().cdsCupomREF.RecordCount());
  }
}

TEST_F(GravacaoNotaTest, CopiaMantidaPermiteTentarDeNovo) {
  Cabecalho();
  Item(10, 10);
  Item(20, 10);
  // Item 1 has quantity 10 and does not match, so the refusal falls on item 2.
  RecusarInsercao("TNOTAITEM", "NEW.NQTDECOMERCIALIZADA = 20");
  EXPECT_ANY_THROW(Gravar(false));
  Copia().cdsNOTAITEM.Last();  // the user corrects the refused item and confirms again
  Copia().cdsNOTAITEM.Edit();
  // The refusal is still in force; 15 passes because it no longer meets the condition of 20.
  Copia().cdsNOTAITEM.FieldByName("NQTDECOMERCIALIZADA").SetAsFloat(15);
  Copia().cdsNOTAITEM.Post();
  // Saved again as new, not as a change, because the first try stored nothing that could be
  // changed.
  Gravar(false);
  // One head and two items prove that the first try left nothing behind to be doubled by the
  // second.
  EXPECT_EQ(1, Contar("TNOTA"));
  EXPECT_EQ(2, Contar("TNOTAITEM"));
}

TEST_F(GravacaoNotaTest, DespesaDaParcelaReferenciaANota) {
  despesas_ = std::make_unique<finance::Tdmdespesas>(Dm());
  despesas_->DataModuleCreate();
  Cabecalho("2");
  Item(10, 10);
  // Expense code 7 is what makes the save write a movement next to the instalment.
  Parcela("01", 100, false, 7);
  Gravar(false);
  // The reference carries the note's number as keyed in the head, 123, which ties the expense to
  // the note without a key of its own.
  EXPECT_EQ("REF A NFE 123.1", Valor("SELECT REFERENCIA FROM DESPESAS_MOVIMENTO").AsString());
  EXPECT_DOUBLE_EQ(100, Valor("SELECT VALOR FROM DESPESAS_MOVIMENTO").AsFloat());
}

// A changed note refused in each of its writes keeps every stored row.
TEST_F(GravacaoNotaTest, AlteracaoComFalhaNaoPerdeItens) {
  Cabecalho("2");
  Item(10, 10);
  Item(20, 10);
  TanquesECupom();
  const long long handle = Gravar(false);
  for (const char* tabela : {"TNOTAITEM", "TNOTADUPLICATA", "TNOTATANQUE", "TNOTACUPOM"}) {
    SCOPED_TRACE(tabela);
    // The copy still holds the refused change of the round before, so each round starts again from
    // the stored note.
    ASSERT_TRUE(Copia().CarregarNota(handle));
    Copia().cdsNOTAITEM.First();
    Copia().cdsNOTAITEM.Edit();
    Copia().cdsNOTAITEM.FieldByName("NQTDECOMERCIALIZADA").SetAsFloat(11);
    Copia().cdsNOTAITEM.Post();
    Copia().cdsDuplicatas.EmptyDataSet();  // the single instalment is made again
    // Without a condition any insert into the table is refused. This reaches a changed note too,
    // because its rows are inserted anew and not updated.
    RecusarInsercao(tabela);
    EXPECT_ANY_THROW(Gravar(true));
    EXPECT_EQ(2, Contar("TNOTAITEM"));
    // The copy says 11; the 10 shows that the old item is back, and not merely that some two items
    // exist.
    EXPECT_DOUBLE_EQ(10, Valor("SELECT NQTDECOMERCIALIZADA FROM TNOTAITEM WHERE NORDEMITEM = 1").AsFloat());
    EXPECT_EQ(1, Contar("TNOTADUPLICATA"));
    EXPECT_EQ(1, Contar("TNOTATANQUE"));
    EXPECT_EQ(1, Contar("TNOTACUPOM"));
    // The head is checked as well: 10 x 10 + 20 x 10 = 300, as first stored.
    EXPECT_DOUBLE_EQ(300, Valor("SELECT NTVNF FROM TNOTA").AsFloat());
  }
}

// A changed note whose goods an import put into stock moves the stock by
// what changed (here one unit more and 200 litres less); a failed change
// leaves it; a note that put nothing in moves nothing.
TEST_F(GravacaoNotaTest, AlteracaoDeNotaQueLancouEstoqueAcertaADiferenca) {
  // Tank 1 is the one TanquesECupom fills, so the note's litres have a stock of 500 to act on.
  Inserir("TANQUES", {{"NRTANQUE", 1}, {"VOLUME", 15000.0}, {"QTD_ESTOQUE", 500.0}});
  Cabecalho();
  Item(10, 10);
  Item(20, 10);
  TanquesECupom();
  const long long handle = Gravar(false);
  // The stock of the product and of the tank are read together, so one comparison covers both.
  const auto saldos = [this] {
    return std::vector<double>{Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10").AsFloat(),
                               Valor("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 1").AsFloat()};
  };
  // Loads the stored note and changes the copy only; the caller saves. Loading first matters
  // because the difference is taken from what is stored, not from an earlier copy. ASSERT_TRUE
  // leaves just this lambda, which must return void for it.
  const auto alterar = [&](double quantidade, double litros) {
    ASSERT_TRUE(Copia().CarregarNota(handle));
    Copia().cdsNOTAITEM.First();
    Copia().cdsNOTAITEM.Edit();
    Copia().cdsNOTAITEM.FieldByName("NQTDECOMERCIALIZADA").SetAsFloat(quantidade);
    Copia().cdsNOTAITEM.Post();
    Copia().cdsTanque.First();
    Copia().cdsTanque.Edit();
    Copia().cdsTanque.FieldByName("QTD").SetAsFloat(litros);
    Copia().cdsTanque.Post();
    Copia().cdsDuplicatas.EmptyDataSet();  // the single instalment is made again
  };
  // The product's stock comes from the base data, so results are expressed relative to it, while
  // the tank's 500 was set above.
  const double estoque = saldos()[0];
  // The note goes from 10 to 11 units and from 500 to 300 litres without the stock mark. These
  // stored values are the base for the next difference.
  alterar(11, 300);
  Gravar(true);
  EXPECT_EQ(saldos(), (std::vector<double>{estoque, 500})) << "put nothing in, takes nothing back";

  // As the import leaves a note it put into stock.
  Conn().ExecSQL("UPDATE TNOTA SET ESTOQUE_ENTRADA = 'S'");
  alterar(12, 100);
  RecusarInsercao("TNOTATANQUE");
  EXPECT_ANY_THROW(Gravar(true));
  // The refusal comes while the note's rows are written, and neither stock may show any part of
  // the change.
  EXPECT_EQ(saldos(), (std::vector<double>{estoque, 500}));
  RetirarRecusa("TNOTATANQUE");
  // Loaded and changed anew, so the difference is again measured from 11 units and 300 litres.
  alterar(12, 100);
  Gravar(true);
  // Units go from 11 to 12, so the product gains 1. Litres go from 300 to 100, so the tank loses
  // 200: 500 - 200 = 300.
  EXPECT_EQ(saldos(), (std::vector<double>{estoque + 1, 300}));
  // The mark has to survive the change, or the next change of this note would no longer adjust the
  // stock.
  EXPECT_EQ("S", Valor("SELECT ESTOQUE_ENTRADA FROM TNOTA").AsString());
}

TEST_F(GravacaoNotaTest, AlteracaoMantemChaveEProtocolosETrocaOsItens) {
  const long long handle = NotaGravada();
  // Written straight to the table, so the stored values differ from anything the copy will hold at
  // the save.
  Conn().ExecSQL("UPDATE TNOTA SET CCHAVENFE = 'CHAVE', CPROTOCOLO = 'P1', CPROTCANCELAMENTO = 'C1'");
  const long long primeiro = Valor("SELECT MIN(HANDLE) FROM TNOTAITEM").AsInteger();
  ASSERT_TRUE(Copia().CarregarNota(handle));
  Copia().cdsNota.Edit();
  // The copy is given wrong values on purpose: the save must leave these three columns alone,
  // while CINFADCPL from the same row is taken.
  for (const char* c : {"CCHAVENFE", "CPROTOCOLO", "CPROTCANCELAMENTO"}) Copia().cdsNota.FieldByName(c).SetAsString("X");
  Copia().cdsNota.FieldByName("CINFADCPL").SetAsString("ALTERADA");
  Copia().cdsNota.Post();
  Copia().cdsNOTAITEM.Last();
  Copia().cdsNOTAITEM.Delete();
  Gravar(true);
  EXPECT_EQ("CHAVE", Valor("SELECT CCHAVENFE FROM TNOTA").AsString());
  EXPECT_EQ("P1", Valor("SELECT CPROTOCOLO FROM TNOTA").AsString());
  EXPECT_EQ("C1", Valor("SELECT CPROTCANCELAMENTO FROM TNOTA").AsString());
  EXPECT_EQ("ALTERADA", Valor("SELECT CINFADCPL FROM TNOTA").AsString());
  EXPECT_EQ(1, Contar("TNOTAITEM"));
  // Even the item that was kept has a higher handle: a change replaces the item rows, so an item's
  // handle must not be relied on across changes.
  EXPECT_GT(Valor("SELECT MIN(HANDLE) FROM TNOTAITEM").AsInteger(), primeiro);
  // Deleting the second item takes its 200 off the 300, because Gravar totals the note again
  // before it saves.
  EXPECT_DOUBLE_EQ(100, Valor("SELECT NTVNF FROM TNOTA").AsFloat());
}

// Adds a test server for the boleto provider, so that the charges made by a save can be counted,
// paid, refused and looked up.
class GravacaoComBoletoTest : public GravacaoNotaTest {
protected:
  void SetUp() override {
    GravacaoNotaTest::SetUp();
    // The client must exist before the boleto module is built on it.
    provedor_.Conectar();
    boleto_ = std::make_unique<finance::TdmBoleto>(Dm(), *provedor_.cliente);
  }
  // The server numbers its charges from 1001, so a last number of 1002 means two. Cancelled
  // charges still count, as the number never goes back.
  long long Cobrancas() { return provedor_.servidor.UltimaCobranca() - 1000; }
  finance_test::TProvedorTeste provedor_;
};

TEST_F(GravacaoComBoletoTest, AlteracaoNaoDuplicaBoletosENaoTocaOsPagos) {
  Cabecalho("2");
  Item(10, 10);
  Item(20, 10);
  Parcela("01", 150, true);
  Parcela("02", 150, true);
  const long long handle = Gravar(false);
  ASSERT_EQ(2, Cobrancas());
  EXPECT_EQ(2, Valor("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE ID_COBRANCA IS NOT NULL AND BARRAS <> ''").AsInteger());
  // The text is dated with the day of the save and not with the issue date of the note, so the
  // expected value is made from today.
  EXPECT_EQ("Parcela 01 da venda no dia " + rtl::FormatDateTime("dd/mm/yyyy", rtl::TDateTime::Today()),
            Valor("SELECT DESCRICAO FROM TNOTADUPLICATA WHERE CNUMERO = '01'").AsString());

  // Changed with its instalments as they are: no new charge, no new row.
  ASSERT_TRUE(Copia().CarregarNota(handle));
  // The loaded instalments already have their charge, and that is what keeps the save from asking
  // for another.
  Gravar(true);
  EXPECT_EQ(2, Cobrancas());
  EXPECT_EQ(2, Contar("TNOTADUPLICATA"));

  // The first boleto is paid (and so recorded); then the instalments are made
  // again as one without boleto: the open one is cancelled, the paid one stays.
  const long long pago = provedor_.servidor.UltimaCobranca() - 1, aberto = pago + 1;
  // The amount is in cents: 15000 is the 150,00 of the instalment.
  provedor_.servidor.Pagar(pago, 15000, "2024-04-10");
  // The payment on the server does not reach the table by itself here, so the row is brought to
  // the paid state by hand.
  Conn().ExecSQL("UPDATE TNOTADUPLICATA SET STATUS = 'paid', SALDO = 0 WHERE ID_COBRANCA = :ID",
                 {{"ID", std::to_string(pago)}});
  ASSERT_TRUE(Copia().CarregarNota(handle));
  Copia().cdsDuplicatas.EmptyDataSet();
  Parcela("01", 300);
  Gravar(true);
  EXPECT_EQ(2, Cobrancas());
  EXPECT_EQ("paid", provedor_.servidor.Cobranca(pago)->Status);
  EXPECT_EQ("canceled", provedor_.servidor.Cobranca(aberto)->Status);
  // The row of the cancelled charge is kept and marked by its type, instead of being deleted.
  EXPECT_EQ("E", Valor("SELECT TIPO FROM TNOTADUPLICATA WHERE ID_COBRANCA = '" + std::to_string(aberto) + "'")
                     .AsString());
  EXPECT_EQ("paid", Valor("SELECT STATUS FROM TNOTADUPLICATA WHERE ID_COBRANCA = '" + std::to_string(pago) + "'")
                        .AsString());
  EXPECT_EQ(3, Contar("TNOTADUPLICATA"));  // both boleto rows stay as history, plus the new one
  EXPECT_TRUE(provedor_.servidor.Problemas().empty());
}

TEST_F(GravacaoComBoletoTest, BoletoRecusadoGravaCobrancaComum) {
  Cabecalho("2");
  Item(10, 10);
  Parcela("01", 100, true);
  // Only the next request is refused, and that is the charge for the single instalment.
  provedor_.servidor.RecusarProxima(400, {{"code", 400}, {"error", "validation_error"},
                                          {"error_description", "dados inválidos"}});
  Gravar(false);
  ASSERT_EQ(2u, mensagens_.Texts().size());
  // rfind with position 0 tests that the text starts with this; what follows it is left open.
  EXPECT_EQ(0u, mensagens_.Texts()[0].rfind("Erro ao Gerar Cobrança 400 validation_error", 0));
  EXPECT_EQ("Erro ao gerar boleto, será lançado uma cobrança comum.", mensagens_.Texts()[1]);
  EXPECT_EQ(1, Contar("TNOTADUPLICATA"));
  // The instalment is stored without a charge, so a refusal by the provider does not stop the
  // note, unlike a refusal by the database.
  EXPECT_TRUE(Valor("SELECT ID_COBRANCA FROM TNOTADUPLICATA").IsNull());
}

TEST_F(GravacaoComBoletoTest, FalhaDepoisDoBoletoCancelaACobranca) {
  Cabecalho("2");
  Item(10, 10);
  Parcela("01", 100, true);
  // The charge is made before the tanks are written, so this refusal comes when the provider
  // already has it.
  RecusarInsercao("TNOTATANQUE");
  TanquesECupom();
  EXPECT_ANY_THROW(Gravar(false));
  EXPECT_EQ(0, Contar("TNOTADUPLICATA"));
  ASSERT_EQ(1, Cobrancas());
  // A rollback undoes the rows but not a charge at the provider, so the save has to cancel that
  // one itself. Otherwise the customer could pay for a note that does not exist.
  EXPECT_EQ("canceled", provedor_.servidor.Cobranca(provedor_.servidor.UltimaCobranca())->Status);
}

// A cancelled note redone: the new note stores items, instalments and coupons
// of its own; the instalment that had a boleto gets a new charge, and the old
// note's rows stay as they were.
TEST_F(GravacaoComBoletoTest, NotaRefeitaGravaLinhasPropriasSemTocarAAntiga) {
  Cabecalho("2");
  Item(10, 10);
  Item(20, 10);
  Parcela("01", 120, true);
  Parcela("02", 180);
  TanquesECupom();
  const long long antiga = Gravar(false);
  // Gives the old note the marks of an authorised and cancelled one. TARIFA is set to follow a
  // plain column into the new note.
  Conn().ExecSQL(
      "UPDATE TNOTA SET CCHAVENFE = :CHAVE, CPROTOCOLO = '135240000000001', CPROTCANCELAMENTO = '135240000000002', "
      "CSTAT = 135, TARIFA = 3.5 WHERE HANDLE = :H",
      {{"CHAVE", std::string(44, '3')}, {"H", antiga}});
  // Turns the old note's rows into one text, ordered by the first column, so that a comparison
  // before and after the redo finds any changed, lost or added row.
  const auto linhas = [&](const std::string& tabela, const std::string& colunas) {
    db::TQuery q(Conn());
    q.SetSQL("SELECT " + colunas + " FROM " + tabela + " WHERE TNOTA = :T ORDER BY 1");
    q.ParamByName("T").SetAsInteger(antiga);
    std::string texto;
    for (q.Open(); !q.Eof(); q.Next()) {
      for (int i = 0; i < q.FieldCount(); ++i) texto += q.Fields(i).AsString() + "|";
      texto += "\n";
    }
    return texto;
  };
  const std::string parcelas = linhas("TNOTADUPLICATA", "HANDLE, CNUMERO, NVALOR, ID_COBRANCA, STATUS, SALDO");
  const std::string itens = linhas("TNOTAITEM", "HANDLE, NORDEMITEM, NVLRBRUTOPRODUTO");
  const std::string cupons = linhas("TNOTACUPOM", "COO, ECF, MODELO");
  ASSERT_EQ(1, Cobrancas());
  const std::string boletoAntigo = Valor("SELECT ID_COBRANCA FROM TNOTADUPLICATA WHERE CNUMERO = '01'").AsString();

  // Supplies the head of the new note with a handle already drawn; the save below must use that
  // handle and not draw another.
  const invoicing::TNovaNFe refeita = invoicing::RefazerNFe(NFE(), static_cast<int>(antiga));
  // The head comes from refeita, the items, instalments and coupons from the old note.
  ASSERT_TRUE(Copia().CarregarComoNova(antiga, refeita.Nota));
  // Tanks are not carried over, and so the new note has none stored either.
  EXPECT_EQ(0, Copia().cdsTanque.RecordCount());
  Copia().cdsNota.Edit();  // the header's dates, as "Avançar" writes them
  Copia().cdsNota.FieldByName("DDATAEMIT").SetAsDateTime(rtl::TDateTime::EncodeDateTime(2024, 3, 20, 9, 0, 0));
  Copia().cdsNota.FieldByName("DDATAENTSAIDA").SetAsDateTime(rtl::TDateTime::EncodeDate(2024, 3, 20));
  Copia().cdsNota.Post();
  // Saved as new, so nothing of the old note is replaced.
  const long long nova = Gravar(false);

  EXPECT_EQ(refeita.Nota.at("HANDLE").AsInteger(), nova);
  EXPECT_NE(antiga, nova);
  EXPECT_EQ(parcelas, linhas("TNOTADUPLICATA", "HANDLE, CNUMERO, NVALOR, ID_COBRANCA, STATUS, SALDO"));
  EXPECT_EQ(itens, linhas("TNOTAITEM", "HANDLE, NORDEMITEM, NVLRBRUTOPRODUTO"));
  EXPECT_EQ(cupons, linhas("TNOTACUPOM", "COO, ECF, MODELO"));
  EXPECT_EQ(std::string(44, '3'), Valor("SELECT CCHAVENFE FROM TNOTA WHERE HANDLE = " + std::to_string(antiga)).AsString());

  // Binds :T to the new note, since the tables now hold the rows of both.
  const auto daNova = [&](const std::string& sql) {
    return Conn().ExecScalar(sql, {{"T", nova}});
  };
  // What identifies or authorises the old note must not pass to the new one; even its number is
  // empty until it is given one.
  for (const char* coluna : {"NUMERONF", "CCHAVENFE", "CPROTOCOLO", "CPROTCANCELAMENTO", "XML_RETORNO", "CSTAT"})
    EXPECT_TRUE(daNova(std::string("SELECT ") + coluna + " FROM TNOTA WHERE HANDLE = :T").IsNull()) << coluna;
  EXPECT_EQ(1, daNova("SELECT ID_CONTRIBUINTE FROM TNOTA WHERE HANDLE = :T").AsInteger());
  EXPECT_DOUBLE_EQ(3.5, daNova("SELECT TARIFA FROM TNOTA WHERE HANDLE = :T").AsFloat());
  EXPECT_DOUBLE_EQ(300, daNova("SELECT NTVNF FROM TNOTA WHERE HANDLE = :T").AsFloat());
  EXPECT_EQ(2, daNova("SELECT COUNT(*) FROM TNOTAITEM WHERE TNOTA = :T").AsInteger());
  EXPECT_EQ(1, daNova("SELECT COUNT(*) FROM TNOTACUPOM WHERE TNOTA = :T AND COO = 77").AsInteger());
  EXPECT_EQ(0, daNova("SELECT COUNT(*) FROM TNOTATANQUE WHERE TNOTA = :T").AsInteger());
  // "01" has a charge of its own, "02" none; nothing of the old charge is reused.
  EXPECT_EQ(2, Cobrancas());
  const std::string boletoNovo =
      daNova("SELECT ID_COBRANCA FROM TNOTADUPLICATA WHERE TNOTA = :T AND CNUMERO = '01'").AsString();
  EXPECT_FALSE(boletoNovo.empty());
  EXPECT_NE(boletoAntigo, boletoNovo);
  EXPECT_TRUE(daNova("SELECT ID_COBRANCA FROM TNOTADUPLICATA WHERE TNOTA = :T AND CNUMERO = '02'").IsNull());
  EXPECT_TRUE(provedor_.servidor.Problemas().empty());
}

}  // namespace
