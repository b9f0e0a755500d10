// Stock transfers: the buckets of the product and its variant moved by the
// quantity, one log row per product under one number, a third party as
// destination, the refused choices, the cancelled picker, and a failure
// halfway that leaves nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "platform/rtl/Format.h"
#include "platform/report/screens/PreviewDialog.h"
#include "purchasing/tests/EstoqueFixture.h"
#include "purchasing/transfers/screens/FormOpTransf.h"
#include "purchasing/transfers/TransferenciaEstoque.h"
#include "sales/screens/FormNovoPedido2.h"
#include "tests/ui/ScreenTest.h"

namespace {

using purchasing::TTransferencia;

// Every test starts from the same two products: a shirt with one variant, which has buckets at
// both product and variant level, and a product without variants whose deposit and damage buckets
// are NULL. Itens() plays the part of the picker, writing its lines straight into the order
// module's item dataset.
class TransferenciaTest : public EstoqueFixture {
protected:
  void SetUp() override {
    EstoqueFixture::SetUp();
    testing_ui::App();
    camisa_ = NovoProduto("CAMISETA", 40, "", "", 6);
    // Shop 1, deposit 10, damaged 0 for the product; the variant below holds 1 in the shop and 5
    // in the deposit. The differing deposits show which level a result was read from.
    Baldes(camisa_, 1, 10, 0);
    NovaGrade(camisa_, "101", "AZUL P", 1, 5);
    arla_ = NovoProduto("ARLA 32", 12.5);
    // The NULL buckets check that a missing quantity counts as zero when stock is taken from it.
    Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 4, QTD_DEPOSITO = NULL, QTD_AVARIA = NULL WHERE ID = :P",
                   {{"P", arla_}});
  }

  // The picker's list: the variant of the shirt (2), a cancelled row and the
  // product without variants (3).
  void Itens() {
    // The dataset is emptied first, so a test can call this after the screen or another step has
    // used it.
    db::TClientDataSet& itens = Pedido().cdsItem;
    itens.EmptyDataSet();
    NovaLinha(itens, 1, camisa_, 2, 40);
    itens.Edit();
    itens.FieldByName("DESCRICAO").SetAsString("CAMISETA");
    itens.FieldByName("ID_GRADE").SetAsString("101");
    itens.FieldByName("DESCRICAO_ADIC").SetAsString("AZUL P");
    itens.FieldByName("V_CUSTO").SetAsCurrency(rtl::Currency::FromDouble(18));
    itens.Post();
    // Quantity 7 differs from the valid line's 3, so a cancelled row that was moved by mistake
    // would show up in the totals.
    NovaLinha(itens, 2, arla_, 7, 12.5);
    itens.Edit();
    itens.FieldByName("CANCELADO").SetAsString("S");
    itens.Post();
    NovaLinha(itens, 3, arla_, 3, 12.5);
    itens.Edit();
    itens.FieldByName("DESCRICAO").SetAsString("ARLA 32");
    itens.FieldByName("V_CUSTO").SetAsCurrency(rtl::Currency::FromDouble(8));
    itens.Post();
  }

  // Gives the product's buckets as "shop/deposit/damaged", with NULL written as 0: the untouched
  // ARLA 32 reads "4/0/0".
  std::string Estoques(long long produto) {
    std::string texto;
    for (const char* coluna : {"ESTOQUE", "QTD_DEPOSITO", "QTD_AVARIA"}) {
      const rtl::Variant v = Valor(std::string("SELECT ") + coluna + " FROM PRODUTOS WHERE ID = :P", {{"P", produto}});
      texto += (texto.empty() ? "" : "/") + rtl::FloatToStr(v.IsNull() ? 0.0 : v.AsFloat());
    }
    return texto;
  }
  double Grade(const char* coluna) {
    return Valor(std::string("SELECT ") + coluna + " FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :P AND ID_GRADE = '101'",
                 {{"P", camisa_}})
        .AsFloat();
  }
  // One text per log row in order of ID: number, product, description, origin>destination,
  // before-moved=after, then g with the variant, c with the third party, cost/price and user. A
  // NULL or empty variant or third party leaves just the letter.
  std::vector<std::string> Log() {
    db::TQuery q(Conn());
    q.SetSQL("SELECT * FROM PRODUTOS_TRANSF ORDER BY ID");
    q.Open();
    std::vector<std::string> linhas;
    for (; !q.Eof(); q.Next())
      linhas.push_back(std::to_string(q.FieldByName("N_PEDIDO").AsInteger()) + " " +
                       std::to_string(q.FieldByName("ID_PRODUTO").AsInteger()) + " " +
                       q.FieldByName("DESCRICAO").AsString() + " " + q.FieldByName("ORIGEM").AsString() + ">" +
                       q.FieldByName("DESTINO").AsString() + " " +
                       rtl::FloatToStr(q.FieldByName("ESTOQUE_ANT").AsFloat()) + "-" +
                       rtl::FloatToStr(q.FieldByName("QTD_TRANSF").AsFloat()) + "=" +
                       rtl::FloatToStr(q.FieldByName("ESTOQUE_ATUAL").AsFloat()) + " g" +
                       q.FieldByName("ID_GRADE").AsString() + " c" + q.FieldByName("ID_CONTRIBUINTED").AsString() +
                       " " + rtl::FloatToStr(q.FieldByName("V_CUSTO").AsFloat()) + "/" +
                       rtl::FloatToStr(q.FieldByName("V_VENDA").AsFloat()) + " " + q.FieldByName("USUARIO").AsString());
    return linhas;
  }
  // The last number handed out for transfers; the next one stored gets this plus one.
  long long Numerador() { return Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'TRANSFERENCIA'"); }

  long long camisa_ = 0, arla_ = 0;
};

TEST_F(TransferenciaTest, TheScreenMovesTheVariantAndTheProductAndShowsTheDocument) {
  testing_ui::MessageRecorder mensagens;
  int documentos = 0;
  // The picker is answered by filling the lines and accepting. Any other dialog is rejected, and
  // counted when it is the report preview.
  ui::ScopedModalHandler respostas([this, &documentos](QDialog& d) -> std::optional<int> {
    if (auto* picker = qobject_cast<sales::TFormNovoPedido2*>(&d)) {
      EXPECT_EQ(picker->pTipoPedido, "X");
      Itens();
      return QDialog::Accepted;
    }
    documentos += dynamic_cast<report::TPreviewDialog*>(&d) != nullptr;
    return QDialog::Rejected;
  });
  const long long antes = Numerador();
  purchasing::TFormOpTransf tela(Dm(), Cad(), Pedido());
  tela.EscolherOrigem(0);   // DEPÓSITO
  tela.EscolherDestino(1);  // LOJA
  tela.ConfirmarClick();
  EXPECT_TRUE(mensagens.Texts().empty());
  // The dialog is never executed here; result() holds what accept() set, and would still be 0 had
  // the click returned early.
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  EXPECT_EQ(documentos, 1);
  const std::string n = std::to_string(antes + 1);
  // The shirt's row logs the variant's deposit, 5-2=3, and not the product's 10. ARLA 32 starts
  // from NULL, hence 0-3=-3. Both rows carry the same number, and the cancelled line has none.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       n + " " + std::to_string(camisa_) + " CAMISETA AZUL P DEPÓSITO>LOJA 5-2=3 g101 c 18/40 MARIA",
                       n + " " + std::to_string(arla_) + " ARLA 32 DEPÓSITO>LOJA 0-3=-3 g c 8/12,5 MARIA"}));
  // The variant and the product both move; an empty bucket goes negative.
  EXPECT_DOUBLE_EQ(Grade("DEPOSITO"), 3);
  EXPECT_DOUBLE_EQ(Grade("ESTOQUE"), 3);
  // Product level: shop 1+2=3 and deposit 10-2=8.
  EXPECT_EQ(Estoques(camisa_), "3/8/0");
  // Shop 4+3=7; the cancelled 7 is not in it.
  EXPECT_EQ(Estoques(arla_), "7/-3/0");
}

// With a third party as destination no bucket receives the goods, so the shop falls and the
// deposit keeps its value.
TEST_F(TransferenciaTest, ACustomerAsDestinationOnlyTakesFromTheOrigin) {
  Itens();
  TTransferencia t;
  t.Origem = 1;  // LOJA
  t.Destino = purchasing::kDestinoOutros;
  t.Cliente = NovoCliente("TRANSPORTADORA DE CARGAS E ENCOMENDAS DO SUL DO BRASIL LTDA");
  t.Razao = "TRANSPORTADORA DE CARGAS E ENCOMENDAS DO SUL DO BRASIL LTDA";
  purchasing::GravarTransferencia(Dm(), Cad(), t, Pedido().cdsItem);
  // ARLA 32 goes from 4 to 1 in the shop, the shirt below from 1 to -1: a shortage does not stop a
  // transfer.
  EXPECT_EQ(Estoques(arla_), "1/0/0");
  EXPECT_EQ(Estoques(camisa_), "-1/10/0");
  EXPECT_DOUBLE_EQ(Grade("ESTOQUE"), -1);
  EXPECT_DOUBLE_EQ(Grade("DEPOSITO"), 5);
  // The name has 59 characters and the log keeps the first 50, ending in "DO BR". It is plain
  // ASCII, so cutting bytes cuts characters.
  const std::string destino = t.Razao.substr(0, 50);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF WHERE DESTINO = :D AND ID_CONTRIBUINTED = :C",
                   {{"D", destino}, {"C", t.Cliente}}),
            2);
  // A later transfer between buckets names no third party.
  t.Origem = 2;
  // Cliente and Razao are still set in t on purpose: the destination alone decides whether they
  // are written.
  t.Destino = 1;
  purchasing::GravarTransferencia(Dm(), Cad(), t, Pedido().cdsItem);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF WHERE ORIGEM = 'AVARIA' AND ID_CONTRIBUINTED IS NULL "
                   "AND DESTINO = 'LOJA'"),
            2);
}

TEST_F(TransferenciaTest, RefusedChoicesAndACancelledPickerWriteNothing) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  respostas.On<sales::TFormNovoPedido2>([](sales::TFormNovoPedido2&) { return static_cast<int>(QDialog::Rejected); });
  respostas.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao&) { return static_cast<int>(QDialog::Rejected); });
  purchasing::TFormOpTransf tela(Dm(), Cad(), Pedido());
  // Nothing is chosen yet, so both sides are -1. They count as equal, which is why the first
  // message asks for different buckets and not for a choice.
  tela.ConfirmarClick();
  tela.EscolherOrigem(1);
  tela.EscolherDestino(1);
  tela.ConfirmarClick();
  // Origin 1 against -1 passes the comparison and reaches the message about a missing choice.
  tela.EscolherDestino(-1);
  tela.ConfirmarClick();
  EXPECT_EQ(mensagens.Texts(),
            (std::vector<std::string>{"Favor informar origem e destinos diferentes!",
                                      "Favor informar origem e destinos diferentes!", "Favor informar origem e destinos!"}));
  // "OUTROS" without a chosen customer leaves no destination.
  tela.EscolherDestino(purchasing::kDestinoOutros);
  // Called by hand because EscolherDestino emits no click.
  tela.OpDestinoClick();
  EXPECT_EQ(tela.Destino(), -1);
  EXPECT_EQ(tela.FID_Cliente, 0);
  EXPECT_TRUE(tela.Label1->text().isEmpty());

  tela.EscolherDestino(0);
  tela.ConfirmarClick();  // the picker cancelled
  // One answer for the person search and one for the product picker; the refused confirmations
  // opened no dialog.
  EXPECT_EQ(respostas.Count(), 2);
  EXPECT_EQ(tela.result(), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF"), 0);
}

// The shirt's line comes first and succeeds, then the insert for ARLA 32 is refused, so the
// failure strikes when there is already something to undo.
TEST_F(TransferenciaTest, AFailureHalfwayLeavesNothingAndGivesTheNumberBack) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  respostas.On<sales::TFormNovoPedido2>([this](sales::TFormNovoPedido2&) {
    Itens();
    return static_cast<int>(QDialog::Accepted);
  });
  RecusarInsercao("PRODUTOS_TRANSF", "NEW.ID_PRODUTO = " + std::to_string(arla_));
  const long long antes = Numerador();
  purchasing::TFormOpTransf tela(Dm(), Cad(), Pedido());
  tela.EscolherOrigem(0);
  tela.EscolherDestino(1);
  tela.ConfirmarClick();
  ASSERT_EQ(mensagens.Texts().size(), 1u);
  // rfind from position 0 tests for the prefix only; the rest is the database's own text.
  EXPECT_EQ(mensagens.Texts()[0].rfind("Erro ao transferir produtos: ", 0), 0u);
  EXPECT_EQ(tela.result(), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_TRANSF"), 0);
  // The number was taken before the failure, so an unchanged counter shows that it is rolled back
  // along with the stock and the log.
  EXPECT_EQ(Numerador(), antes);
  EXPECT_EQ(Estoques(camisa_), "1/10/0");
  EXPECT_DOUBLE_EQ(Grade("DEPOSITO"), 5);
}

}  // namespace

namespace {

// The origin and destination boxes and the buttons sit inside margins.
TEST_F(TransferenciaTest, TheChoiceHasMargins) {
  purchasing::TFormOpTransf tela(Dm(), Cad(), Pedido());
  // The layout assigns real positions only once the window is shown and its events are processed.
  tela.show();
  QApplication::processEvents();
  // Maps a widget's rectangle into the dialog's coordinates, since the widgets may sit inside
  // nested parents.
  const auto caixa = [&tela](QWidget* w) { return QRect(w->mapTo(&tela, QPoint(0, 0)), w->size()); };
  EXPECT_GE(caixa(tela.OpOrigem).left(), 8);
  // QRect::right() is the last pixel inside the rectangle, so the difference is one more than the
  // visible gap: a margin of 10 measures 11.
  EXPECT_GE(tela.width() - caixa(tela.OpDestino).right(), 8);
  EXPECT_GE(tela.height() - caixa(tela.btnConfirmar).bottom(), 8);
  EXPECT_GE(caixa(tela.btnCancelar).left() - caixa(tela.btnConfirmar).right(), 4);
}

}  // namespace
