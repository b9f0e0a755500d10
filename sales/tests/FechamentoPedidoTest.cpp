// Paying an order and undoing it: the tenders with their cheque data, card
// slips and receivables written as one unit, a failure in each write,
// two stations closing one order, and the cancel and reopen reversals.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/db/DatabaseError.h"
#include "platform/devices/FiscECF.h"
#include "platform/rtl/Format.h"
#include "sales/CupomPedido.h"
#include "sales/FechamentoPedido.h"
#include "sales/GravacaoPedido.h"
#include "sales/tests/PedidoFixture.h"

namespace {

using rtl::Currency;

// Fixture for the closing and its reversals. A test saves an order, fills the shared cdsForma with
// tender lines through Forma or FormasDivididas, and passes both to BaixarPedido. Results are
// judged by reading the tables back: Escritos counts the rows an order left behind and Pago looks
// at its payment date. SetUp provides one customer, one product whose price equals the sum of the
// split tenders, and one card brand.
class FechamentoPedidoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    cliente_ = NovoCliente("ANA LIMA");
    produto_ = NovoProduto("OLEO", 42.61);
    // Card lines built by Forma refer to this row: brand 3, VISA, PRAZO 30. Keep the two in step.
    Conn().ExecSQL("INSERT INTO CF_BANDEIRA (ID, DESCRICAO, PRAZO) VALUES (3, 'VISA', 30)");
  }

  long long NovoPedido() { return SalvarPedido("P", produto_, 42.61, cliente_); }

  // One tender line as the closing screen takes it.
  void Forma(const std::string& descricao, double valor) {
    db::TClientDataSet& formas = Pedido().cdsForma;
    formas.Append();
    formas.FieldByName("ITEM").SetAsInteger(formas.RecordCount() + 1);
    formas.FieldByName("DESCRICAO").SetAsString(descricao);
    formas.FieldByName("VALOR").SetAsCurrency(Currency::FromDouble(valor));
    // The description decides which extra fields are filled; a cash line keeps just its item,
    // description and value.
    if (descricao == "CARTAO") {
      formas.FieldByName("ID_BANDEIRA").SetAsInteger(3);
      formas.FieldByName("NOME_BANDEIRA").SetAsString("VISA");
      formas.FieldByName("PRAZO").SetAsInteger(30);
      formas.FieldByName("QTD").SetAsInteger(1);
    }
    if (descricao == "CHEQUE") {
      formas.FieldByName("BANCO").SetAsString("001");
      formas.FieldByName("AGENCIA").SetAsString("1234");
      formas.FieldByName("CONTA").SetAsString("99887");
      formas.FieldByName("CHEQUE").SetAsString("000123");
      formas.FieldByName("DATA_CHEQUE").SetAsDateTime(rtl::TDateTime::EncodeDate(2026, 12, 20));
    }
    // A VALE line carries its due date in the cheque date field; the closing is expected to copy
    // it to DVENCIMENTO of the receivable.
    if (descricao == "VALE") formas.FieldByName("DATA_CHEQUE").SetAsDateTime(rtl::TDateTime::EncodeDate(2027, 1, 15));
    formas.Post();
  }
  // The four tenders that pay 42,61.
  void FormasDivididas() {
    Pedido().cdsForma.EmptyDataSet();
    // 10,00 + 12,61 + 10,00 + 10,00 = 42,61. The order matters: tests rely on the cheque being
    // item 3 and the VALE item 4.
    Forma("DINHEIRO", 10);
    Forma("CARTAO", 12.61);
    Forma("CHEQUE", 10);
    Forma("VALE", 10);
  }

  // Adds up the rows one order owns in the four tables a closing writes. Each table points back to
  // the order in its own way: the tenders by ID and type, the cheques by ID, the card slips by COO
  // with SERIAL 'P', and the receivables by a VALE text such as "PED.12" for order 12.
  long long Escritos(long long id) {
    const db::TParamValues p = {{"ID", id}};
    return Contar("SELECT COUNT(*) FROM QX_PEDIDO_FPG WHERE ID = :ID AND TIPO_PEDIDO = 'P'", p) +
           Contar("SELECT COUNT(*) FROM QX_PEDIDO_FPG_CHEQUE WHERE ID = :ID", p) +
           Contar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE COO = :ID AND SERIAL = 'P'", p) +
           Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE VALE = :V", {{"V", "PED." + std::to_string(id)}});
  }
  // Tests for a payment date and nothing else. Cancelling an open order also sets that date, so a
  // true result does not prove that tenders exist.
  bool Pago(long long id) {
    return !Valor("SELECT DATA_PAG FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}}).IsNull();
  }
  // Reads the stored counter without advancing it; the failure test adds 1 and 2 to occupy the
  // keys that come next.
  long long Sequencia(const std::string& nome) {
    return Valor("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = :T", {{"T", nome}}).AsInteger();
  }

  long long cliente_ = 0, produto_ = 0;
};

TEST_F(FechamentoPedidoTest, SplitTendersAreWrittenWithTheirSlipsChequeAndReceivable) {
  // Opened before the closing so that its number can be expected both on the order and on every
  // tender row.
  const long long caixa = AbrirCaixaHoje();
  const long long id = NovoPedido();
  FormasDivididas();
  sales::BaixarPedido(Pedido(), id, "P", Pedido().cdsForma);

  EXPECT_TRUE(Pago(id));
  EXPECT_EQ(Valor("SELECT ID_CAIXA FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}}).AsInteger(),
            caixa);
  db::TQuery fpg(Dm().Conexao);
  fpg.SetSQL("SELECT ITEM, DESCRICAO, VALOR, ID_CAIXA FROM QX_PEDIDO_FPG WHERE ID = :ID ORDER BY ITEM");
  fpg.ParamByName("ID").SetAsInteger(id);
  fpg.Open();
  // Stops the test on a wrong count, since descricoes is indexed by row below and a fifth row
  // would read past its end.
  ASSERT_EQ(fpg.RecordCount(), 4);
  const std::vector<std::string> descricoes = {"DINHEIRO", "CARTAO", "CHEQUE", "VALE"};
  Currency soma;
  for (int i = 0; !fpg.Eof(); fpg.Next(), ++i) {
    EXPECT_EQ(fpg.FieldByName("ITEM").AsInteger(), i + 1);
    EXPECT_EQ(fpg.FieldByName("DESCRICAO").AsString(), descricoes[i]);
    EXPECT_EQ(fpg.FieldByName("ID_CAIXA").AsInteger(), caixa);
    soma += fpg.FieldByName("VALOR").AsCurrency();
  }
  EXPECT_EQ(soma, Currency::FromDouble(42.61));

  // The cheque row shares the item number of its tender, the third line of the split.
  EXPECT_EQ(Valor("SELECT CHEQUE FROM QX_PEDIDO_FPG_CHEQUE WHERE ID = :ID AND ITEM = 3", {{"ID", id}}).AsString(),
            "000123");
  EXPECT_EQ(Valor("SELECT VALOR FROM CF_BANDEIRAS_FPG WHERE COO = :ID AND SERIAL = 'P'", {{"ID", id}}).AsCurrency(),
            Currency::FromDouble(12.61));
  EXPECT_EQ(Valor("SELECT NOME_BANDEIRA FROM CF_BANDEIRAS_FPG WHERE COO = :ID", {{"ID", id}}).AsString(), "VISA");

  db::TQuery dup(Dm().Conexao);
  dup.SetSQL("SELECT * FROM TNOTADUPLICATA");
  dup.Open();
  // Of the four tenders, the VALE alone creates a receivable. Its CNUMERO is the tender's item, 4,
  // and its balance starts at the full 10,00.
  ASSERT_EQ(dup.RecordCount(), 1);
  EXPECT_EQ(dup.FieldByName("VALE").AsString(), "PED." + std::to_string(id));
  EXPECT_EQ(dup.FieldByName("CNUMERO").AsString(), "4");
  EXPECT_EQ(dup.FieldByName("TIPO").AsString(), "V");
  EXPECT_EQ(dup.FieldByName("FK_CLIENTE").AsInteger(), cliente_);
  EXPECT_EQ(dup.FieldByName("SALDO").AsCurrency(), Currency::FromDouble(10));
  EXPECT_EQ(dup.FieldByName("DVENCIMENTO").AsDateTime().ToIsoDate(), "2027-01-15");
  EXPECT_EQ(dup.FieldByName("IDUSUARIO").AsInteger(), kCaixa);

  // The same order cannot be paid twice.
  EXPECT_THROW(sales::BaixarPedido(Pedido(), id, "P", Pedido().cdsForma), sales::EPedidoFechado);
  // 4 tenders + 1 cheque + 1 card slip + 1 receivable = 7: the refused second closing added
  // nothing.
  EXPECT_EQ(Escritos(id), 7);
}

// Each write of the finish made to fail in turn: a row already holding the
// key that write takes.
TEST_F(FechamentoPedidoTest, AFailureInAnyWriteLeavesNothingBehind) {
  // One write to break: its name for the failure message, and the action that occupies its key for
  // the given order.
  struct Caso {
    const char* escrita;
    std::function<void(long long id)> bloquear;
  };
  const std::vector<Caso> casos = {
      {"tender", [this](long long id) {
         // Item 2 is taken rather than item 1, leaving room for a first tender to be written
         // before the failure, which then has to be undone.
         Conn().ExecSQL("INSERT INTO QX_PEDIDO_FPG (ID, TIPO_PEDIDO, ITEM) VALUES (:ID, 'P', 2)", {{"ID", id}});
       }},
      {"cheque", [this](long long id) {
         // Item 3 is the cheque's place in FormasDivididas; a row under another item would not
         // collide with it.
         Conn().ExecSQL("INSERT INTO QX_PEDIDO_FPG_CHEQUE (ID, TIPO_PEDIDO, ITEM) VALUES (:ID, 'P', 3)", {{"ID", id}});
       }},
      {"card slip", [this](long long) {
         // The slip's key comes from a counter, not from the order, so the next two values are
         // occupied and the order's id is ignored.
         for (int i = 1; i <= 2; ++i)
           Conn().ExecSQL("INSERT INTO CF_BANDEIRAS_FPG (ID) VALUES (:ID)", {{"ID", Sequencia("CF_BANDEIRAS_FPG") + i}});
       }},
      {"receivable", [this](long long) {
         for (int i = 1; i <= 2; ++i)
           Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE) VALUES (:H)", {{"H", Sequencia("TNOTADUPLICATA") + i}});
       }},
  };
  for (const Caso& caso : casos) {
    const long long id = NovoPedido();
    caso.bloquear(id);
    // Counted after the blocking row goes in, because that row can itself be counted: the tender
    // and cheque cases start at 1, while the card and receivable rows carry no reference to the
    // order and leave 0. Comparing with a fixed zero would fail the first two cases.
    const long long antes = Escritos(id);
    FormasDivididas();
    EXPECT_THROW(sales::BaixarPedido(Pedido(), id, "P", Pedido().cdsForma), db::EDatabaseError) << caso.escrita;
    EXPECT_FALSE(Pago(id)) << caso.escrita;
    EXPECT_EQ(Escritos(id), antes) << caso.escrita;
    // 10 is the product's starting stock. A closing that had taken the unit out before failing
    // would leave 9.
    EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto_}}).AsFloat(), 10)
        << caso.escrita;
    // Clears the tables completely so the next case meets its own blocking row and no other.
    Conn().ExecSQL("DELETE FROM QX_PEDIDO_FPG");
    Conn().ExecSQL("DELETE FROM QX_PEDIDO_FPG_CHEQUE");
    Conn().ExecSQL("DELETE FROM CF_BANDEIRAS_FPG");
    Conn().ExecSQL("DELETE FROM TNOTADUPLICATA");
  }
}

TEST_F(FechamentoPedidoTest, TwoStationsClosingOneOrderOneWins) {
  const long long id = NovoPedido();
  // Adds to a station the outcome of its attempt. Each thread writes to its own element and the
  // test reads them after the joins, so no lock is needed.
  struct Estacao : TEstacao {
    bool pagou = false, recusado = false;
    std::string erro;
  };
  // Sized once and not grown afterwards: the threads hold references to the elements, which a
  // reallocation would invalidate.
  std::vector<Estacao> estacoes(2);
  for (Estacao& e : estacoes) {
    // Assigns just the base part, so the outcome fields keep their initial values.
    static_cast<TEstacao&>(e) = NovaEstacao();
    db::TClientDataSet& formas = e.pedido->cdsForma;
    formas.Append();
    formas.FieldByName("ITEM").SetAsInteger(1);
    formas.FieldByName("DESCRICAO").SetAsString("DINHEIRO");
    formas.FieldByName("VALOR").SetAsCurrency(Currency::FromDouble(42.61));
    formas.Post();
  }
  std::vector<std::thread> threads;
  for (Estacao& e : estacoes)
    threads.emplace_back([&e, id] {
      // Nothing may escape the thread function, since an uncaught exception there ends the whole
      // program. The refusal is caught ahead of the general case so that losing the race is told
      // apart from an unexpected error, whose text is kept for the check below.
      try {
        sales::BaixarPedido(*e.pedido, id, "P", e.pedido->cdsForma);
        e.pagou = true;
      } catch (const sales::EPedidoFechado&) {
        e.recusado = true;
      } catch (const std::exception& ex) {
        e.erro = ex.what();
      }
    });
  // Both threads must have finished before their outcomes are read.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(estacoes[0].erro + estacoes[1].erro, "");
  // The flags are added as 0 or 1, so the test requires exactly one winner and one refusal without
  // caring which station it is.
  EXPECT_EQ(estacoes[0].pagou + estacoes[1].pagou, 1);
  EXPECT_EQ(estacoes[0].recusado + estacoes[1].recusado, 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_FPG WHERE ID = :ID", {{"ID", id}}), 1);
}

TEST_F(FechamentoPedidoTest, CancelAndReopenLeaveNothingOfTheSale) {
  const double estoque = Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto_}}).AsFloat();
  const long long pago = NovoPedido();
  FormasDivididas();
  sales::BaixarPedido(Pedido(), pago, "P", Pedido().cdsForma);
  sales::CancelarPedido(Pedido(), pago, "P");
  EXPECT_EQ(Escritos(pago), 0);
  EXPECT_EQ(Valor("SELECT CANCELADO FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", pago}}).AsString(),
            "S");
  // The cancellation marks the item lines as well as the order header.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM WHERE ID = :ID AND CANCELADO = 'S'", {{"ID", pago}}), 1);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto_}}).AsFloat(), estoque);

  // An open order cancelled gets today's date as its closing date.
  const long long aberto = NovoPedido();
  sales::CancelarPedido(Pedido(), aberto, "P");
  EXPECT_TRUE(Pago(aberto));

  // Reopening a paid order removes its tenders; a received instalment refuses it.
  const long long reaberto = NovoPedido();
  FormasDivididas();
  sales::BaixarPedido(Pedido(), reaberto, "P", Pedido().cdsForma);
  // Leaving 4 of the 10,00 due stands for 6,00 already received, which the reopening must refuse
  // to undo.
  Conn().ExecSQL("UPDATE TNOTADUPLICATA SET SALDO = 4");
  EXPECT_THROW(sales::ReabrirPedido(Pedido(), reaberto, "P"), sales::ERecusaEstorno);
  EXPECT_TRUE(Pago(reaberto));
  // The refusal leaves all 7 rows of the split closing in place, not a partly reversed order.
  EXPECT_EQ(Escritos(reaberto), 7);
  // With the balance equal to the value again, nothing counts as received and the same call goes
  // through.
  Conn().ExecSQL("UPDATE TNOTADUPLICATA SET SALDO = NVALOR");
  sales::ReabrirPedido(Pedido(), reaberto, "P");
  EXPECT_FALSE(Pago(reaberto));
  EXPECT_EQ(Escritos(reaberto), 0);
  // Open again, it can be closed again.
  sales::BaixarPedido(Pedido(), reaberto, "P", Pedido().cdsForma);
  EXPECT_TRUE(Pago(reaberto));
}

// The closing takes the live lines out of stock in its unit; cancelling or
// reopening gives back what is still out, and a coupon of the front end
// (which moves its own stock) makes neither move it.
TEST_F(FechamentoPedidoTest, StockLeavesWithTheClosingAndComesBackOnce) {
  const long long camiseta = NovoProduto("CAMISETA", 30);
  const long long outro = NovoProduto("ADITIVO", 15);
  // This product keeps stock at two levels, 10 on the product and 5 on grade G1, and a sale has to
  // move both.
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, ESTOQUE) VALUES (:P, 'G1', 'AZUL M', 5)",
                 {{"P", camiseta}});
  const auto estoque = [this](long long produto) {
    return Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", produto}}).AsFloat();
  };
  const auto grade = [this, camiseta] {
    return Valor("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :ID AND ID_GRADE = 'G1'", {{"ID", camiseta}})
        .AsFloat();
  };
  // Saves an order with two live lines, 2,5 x 10,00 and 1 x 30,00, and a cancelled one of 4 x
  // 15,00. The live lines make 25,00 + 30,00 = 55,00, the amount pagar pays; the cancelled 60,00
  // is left out.
  const auto novoPedido = [&] {
    db::TClientDataSet& itens = Pedido().cdsItem;
    itens.EmptyDataSet();
    NovaLinha(itens, 1, produto_, 2.5, 10);
    NovaLinha(itens, 2, camiseta, 1, 30);
    // Edits the line just added, which is still the current record; moving this below the next
    // NovaLinha would give the grade to another product.
    itens.Edit();
    itens.FieldByName("ID_GRADE").SetAsString("G1");
    itens.Post();
    NovaLinha(itens, 3, outro, 4, 15);
    itens.Edit();
    itens.FieldByName("CANCELADO").SetAsString("S");
    itens.Post();
    sales::TCabecalhoPedido c;
    c.TipoPedido = "P";
    c.Cliente = cliente_;
    return sales::GravarPedido(Pedido(), c, itens);
  };
  const auto pagar = [&](long long id) {
    Pedido().cdsForma.EmptyDataSet();
    Forma("DINHEIRO", 55);
    sales::BaixarPedido(Pedido(), id, "P", Pedido().cdsForma);
  };

  const long long id = novoPedido();
  EXPECT_DOUBLE_EQ(estoque(produto_), 10) << "saving moves nothing";
  pagar(id);
  // 10 - 2,5 = 7,5 for the first product; the second goes from 10 to 9 and its grade from 5 to 4.
  EXPECT_DOUBLE_EQ(estoque(produto_), 7.5);
  EXPECT_DOUBLE_EQ(estoque(camiseta), 9);
  EXPECT_DOUBLE_EQ(grade(), 4);
  EXPECT_DOUBLE_EQ(estoque(outro), 10) << "a cancelled line stays in stock";

  // Reopened, the quantities are back; closed again, out once.
  sales::ReabrirPedido(Pedido(), id, "P");
  EXPECT_DOUBLE_EQ(estoque(produto_), 10);
  EXPECT_DOUBLE_EQ(grade(), 5);
  pagar(id);
  // Back to 7,5 and not 5: the first closing's movement was undone before the second took place.
  EXPECT_DOUBLE_EQ(estoque(produto_), 7.5);

  // One unit taken back by a return is already in stock: the cancellation
  // gives back the rest only.
  Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET QTD_DEVOLUCAO = 1 WHERE ID = :ID AND ITEM = 1", {{"ID", id}});
  // Imitates a return: stock goes from 7,5 to 8,5. The cancellation then owes 2,5 - 1 = 1,5, which
  // makes 10; giving back the full 2,5 would make 11.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + 1 WHERE ID = :ID", {{"ID", produto_}});
  sales::CancelarPedido(Pedido(), id, "P");
  EXPECT_DOUBLE_EQ(estoque(produto_), 10);
  EXPECT_DOUBLE_EQ(estoque(camiseta), 10);
  EXPECT_DOUBLE_EQ(grade(), 5);
  sales::CancelarPedido(Pedido(), id, "P");  // cancelled twice: nothing more
  EXPECT_DOUBLE_EQ(estoque(produto_), 10);

  // An open order cancelled, and one settled by a front-end coupon, move no stock.
  const long long aberto = novoPedido();
  sales::CancelarPedido(Pedido(), aberto, "P");
  const long long cupom = novoPedido();
  // Written directly because no front end runs here. The order looks paid, but the coupon number
  // and serial mark it as settled elsewhere; treated as a normal closing, its cancellation would
  // raise the stock to 12,5.
  Conn().ExecSQL("UPDATE QX_PEDIDO SET COO = 501, SERIAL = 'ECF1', DATA_PAG = CURRENT_TIMESTAMP WHERE ID = :ID",
                 {{"ID", cupom}});
  sales::CancelarPedido(Pedido(), cupom, "P");
  EXPECT_DOUBLE_EQ(estoque(produto_), 10);
  EXPECT_DOUBLE_EQ(grade(), 5);
}

TEST_F(FechamentoPedidoTest, TheFiscalCouponOfAPaidOrder) {
  const long long id = NovoPedido();
  // Puts both a discount and a surcharge on the line, to show which one reaches the coupon, and
  // splits the description in two with stray spaces, expected on the coupon as "OLEO 5W30".
  Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET DESCONTO = 2, ACRESCIMO = 1, STB = 'T', ALIQUOTA = 18, UN = 'LT', "
                 "DESCRICAO = 'OLEO', DESCRICAO_ADIC = ' 5W30 '");
  Pedido().cdsForma.EmptyDataSet();
  Forma("DINHEIRO", 42.61);
  sales::BaixarPedido(Pedido(), id, "P", Pedido().cdsForma);

  const std::string arquivo = TempFolder() + "/ecf.txt";
  // This device writes its calls to a text file, one per line with the arguments separated by
  // bars, so the conversation with the printer can be compared exactly.
  devices::TFiscECFArquivo ecf(arquivo);
  sales::EmitirCupomPedido(Pedido(), ecf, {"EL0123456", 4, "01"}, id, "P");
  std::ifstream chamadas(arquivo);
  std::vector<std::string> linhas;
  for (std::string linha; std::getline(chamadas, linha);) linhas.push_back(linha);
  // The full list is compared, so an extra, missing or reordered call fails. The payment is 42,61
  // - 2,00 = 40,61, and the closing text carries the order number padded to ten digits.
  const std::vector<std::string> esperado = {
      "AbreCupom|12345678909|ANA LIMA|RUA A",
      "VendeItem|" + std::to_string(produto_) + "|OLEO 5W30|18|1|42,61|0,00|LT|$||-1",
      "SubtotalizaCupom|-2,00",  // the item's discount only, never both
      "EfetuaPagamento|01|40,61",
      "FechaCupom|PEDIDO: " + rtl::FormatFloat("0000000000", static_cast<double>(id)),
  };
  EXPECT_EQ(linhas, esperado);
  db::TQuery q(Dm().Conexao);
  q.SetSQL("SELECT * FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'");
  q.ParamByName("ID").SetAsInteger(id);
  q.Open();
  EXPECT_EQ(q.FieldByName("COO_CUPOM").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("CCF_CUPOM").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("SERIAL_CUPOM").AsString(), "EL0123456");
  EXPECT_EQ(q.FieldByName("ECF_CUPOM").AsInteger(), 4);
  // The make is derived from the station's serial: "EL0123456" starts with EL, as in the table
  // checked by the next test.
  EXPECT_EQ(q.FieldByName("MARCA_CUPOM").AsString(), "Elgin");
  EXPECT_EQ(q.FieldByName("MODELO_CUPOM").AsString(), "ARQUIVO");
}

// Needs no fixture because both functions work on their arguments alone. For code T the rate
// decides: zero gives "II", while 17.5 gives "17,5" with a decimal comma. Code S puts the letter
// after its rate. The make follows from the first letters of the serial, and an unknown prefix
// such as XY gives "Outros".
TEST(CupomPedidoTest, TaxCodesAndPrinterMakes) {
  EXPECT_EQ(sales::AliquotaECF("F", 0), "FF");
  EXPECT_EQ(sales::AliquotaECF("N", 0), "NN");
  EXPECT_EQ(sales::AliquotaECF("I", 0), "II");
  EXPECT_EQ(sales::AliquotaECF("T", 0), "II");
  EXPECT_EQ(sales::AliquotaECF("T", 17.5), "17,5");
  EXPECT_EQ(sales::AliquotaECF("S", 5), "5S");
  EXPECT_EQ(sales::MarcaECF("BE1"), "Bematech");
  EXPECT_EQ(sales::MarcaECF("DR1"), "Daruma");
  EXPECT_EQ(sales::MarcaECF("EP1"), "Epson");
  EXPECT_EQ(sales::MarcaECF("EL1"), "Elgin");
  EXPECT_EQ(sales::MarcaECF("XY1"), "Outros");
  EXPECT_EQ(sales::MarcaECF(""), "Outros");
}

TEST_F(FechamentoPedidoTest, CreditNotesAreConsumedByTheFinishAndGivenBackByTheCancel) {
  // Creates a note with its full value still available and returns the key the database gave it,
  // through the dialect's own returning clause.
  const auto nota = [this](double saldo) {
    return Conn()
        .ExecScalar("INSERT INTO NOTA_CREDITO (ID_CLIENTE, VALOR, SALDO) VALUES (:C, :S, :S)" +
                        Conn().SQLDialect().Returning("ID"),
                    {{"C", cliente_}, {"S", saldo}})
        .AsInteger();
  };
  const long long dez = nota(10), vinteCinco = nota(25);
  const std::vector<sales::TUsoCredito> usos =
      sales::UsarCreditos({{dez, Currency::FromDouble(10)}, {vinteCinco, Currency::FromDouble(25)}},
                          Currency::FromDouble(20));
  ASSERT_EQ(usos.size(), 2u);
  EXPECT_EQ(usos[0].Valor, Currency::FromDouble(10));
  EXPECT_EQ(usos[1].Valor, Currency::FromDouble(10));
  const auto saldo = [this](long long id) {
    return Valor("SELECT SALDO FROM NOTA_CREDITO WHERE ID = :ID", {{"ID", id}}).AsFloat();
  };

  // A failing finish leaves the notes unused.
  const long long falha = NovoPedido();
  // Occupies tender item 2, the cash line entered below, so the finish fails with the credit note
  // tender ahead of it in the list.
  Conn().ExecSQL("INSERT INTO QX_PEDIDO_FPG (ID, TIPO_PEDIDO, ITEM) VALUES (:ID, 'P', 2)", {{"ID", falha}});
  Pedido().cdsForma.EmptyDataSet();
  Forma("NOTA CREDITO", 20);
  Forma("DINHEIRO", 22.61);
  EXPECT_THROW(sales::BaixarPedido(Pedido(), falha, "P", Pedido().cdsForma, usos), db::EDatabaseError);
  EXPECT_DOUBLE_EQ(saldo(dez), 10);
  EXPECT_DOUBLE_EQ(saldo(vinteCinco), 25);

  const long long id = NovoPedido();
  // Same tenders and same uses as the failed attempt, on an order whose tender keys are free.
  sales::BaixarPedido(Pedido(), id, "P", Pedido().cdsForma, usos);
  EXPECT_DOUBLE_EQ(saldo(dez), 0);
  EXPECT_DOUBLE_EQ(saldo(vinteCinco), 15);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_USO FROM NOTA_CREDITO WHERE ID = :ID", {{"ID", vinteCinco}}).AsFloat(), 10);

  // A note whose balance went meanwhile refuses the whole finish.
  const long long outro = NovoPedido();
  // The first note now has a balance of 0, so asking for 5,00 of it must stop the whole finish,
  // not just that tender.
  EXPECT_THROW(sales::BaixarPedido(Pedido(), outro, "P", Pedido().cdsForma, {{dez, Currency::FromDouble(5)}}),
               sales::ERecusaEstorno);
  EXPECT_FALSE(Pago(outro));

  sales::CancelarPedido(Pedido(), id, "P");
  EXPECT_DOUBLE_EQ(saldo(dez), 10);
  EXPECT_DOUBLE_EQ(saldo(vinteCinco), 25);
  // The record of which order used which note goes too, once the balances are given back.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_CREDITO"), 0);
}

}  // namespace
