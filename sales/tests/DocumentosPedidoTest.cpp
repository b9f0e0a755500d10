// The order documents read back from PDF: the sales document with what was
// received, the budget without it, the hidden company registration, and the
// service order grouped by product type, with and without prices, printed
// from the desk.

#include <gtest/gtest.h>

#include "platform/report/PdfExport.h"
#include "sales/DocumentosPedido.h"
#include "sales/GravacaoPedido.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

// Fixture for checking documents by their printed text: a test stores an order, has the report
// prepared, exports it to PDF and searches the text taken back out. One assertion therefore covers
// the reading of the order, the layout and the export together. The company data stored in SetUp
// comes back in the expected strings, so changing a value here means changing those too.
class DocumentosPedidoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    // Comes before the test bodies because Qt widgets, such as the desk opened for the service
    // order, cannot be built without an application object.
    testing_ui::App();
    Contribuinte("RAZAOSOCIAL", "POSTO BOA VIAGEM LTDA");
    Contribuinte("CNPJ", "12.345.678/0001-95");
    Contribuinte("IE", "9012345");
    cliente_ = NovoCliente("ANA LIMA");
    oleo_ = NovoProduto("OLEO 5W30", 30);
    servico_ = NovoProduto("TROCA DE OLEO", 20, "", "", 3);
  }

  // An order of one oil (30,00) and one service (20,00).
  long long Pedido2Linhas(const std::string& tipo) {
    db::TClientDataSet& itens = Pedido().cdsItem;
    // The item set belongs to the shared order module. The first test calls this helper twice, and
    // lines left from the first call could otherwise end up in the second order.
    itens.EmptyDataSet();
    // The service is entered before the oil, against the ascending product type (3 before 1), so
    // the group order checked in the service order test cannot come from the order of entry.
    NovaLinha(itens, 1, servico_, 1, 20);
    NovaLinha(itens, 2, oleo_, 1, 30);
    sales::TCabecalhoPedido c;
    c.TipoPedido = tipo;
    c.Cliente = cliente_;
    c.Obs = "CLIENTE AGUARDA";
    const long long id = sales::GravarPedido(Pedido(), c, itens);
    // The types are set on the saved items by product, not by order, so a second call rewrites the
    // same values on the earlier order's lines.
    Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET TIPO_PRODUTO = 3 WHERE ID_PRODUTO = :P", {{"P", servico_}});
    Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET TIPO_PRODUTO = 1 WHERE ID_PRODUTO = :P", {{"P", oleo_}});
    return id;
  }
  // Inserts the tender row directly, without running the closing, so an order can show received
  // amounts while its payment date is left alone.
  void Forma(long long id, const std::string& tipo, int item, const char* descricao, double valor) {
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_FPG (ID, TIPO_PEDIDO, ITEM, DESCRICAO, VALOR) VALUES (:ID, :T, :I, :D, :V)",
                   {{"ID", id}, {"T", tipo}, {"I", item}, {"D", descricao}, {"V", valor}});
  }
  // Every call uses the same file name, so the text is extracted straight after the export and
  // returned, rather than handing the path to the caller.
  std::string Texto(const report::TPreparedReport& documento) {
    const std::string pdf = TempFolder() + "/documento.pdf";
    report::ExportPdf(documento, pdf);
    return testing_support::PdfText(pdf);
  }
  // Plain byte search: case matters, which is what lets the e-mail test tell "Email:" from
  // "EMAIL:".
  static bool Tem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
  }

  long long cliente_ = 0, oleo_ = 0, servico_ = 0;
};

TEST_F(DocumentosPedidoTest, TheSalesDocumentShowsWhatWasReceivedOnlyWhenThereIsSome) {
  const long long id = Pedido2Linhas("P");
  Forma(id, "P", 1, "DINHEIRO", 30);
  Forma(id, "P", 2, "VALE", 20);
  const sales::TDocumentoPedido documento = sales::LerDocumentoPedido(Pedido(), id, "P");
  // The tenders add up to the whole 50,00, but the 20,00 in VALE is not counted as received: 30,00
  // is expected.
  EXPECT_EQ(documento.ValorPago, Currency::FromDouble(30));
  const std::string texto = Texto(sales::PrepararRelPedido(sales::LerEmpresaDocumento(Dm()), documento, {}));
  for (const char* esperado : {"DOCUMENTO AUXILIAR DE VENDA - PEDIDO", "0000000001", "NÃO É DOCUMENTO FISCAL",
                               "POSTO BOA VIAGEM LTDA - CNPJ: 12.345.678/0001-95", "Insc. 9012345",
                               "ANA LIMA", "PRODUTO 1", "PRODUTO 2", "SUB TOTAL", "RECEBIMENTO", "CLIENTE AGUARDA",
                               "É VEDADA A AUTENTICAÇÃO DESTE DOCUMENTO"})
    EXPECT_TRUE(Tem(texto, esperado)) << esperado << "\n" << texto;
  // The amount is looked for in the 80 bytes from the first "TOTAL " because 20,00 is also the
  // price of the service line, and a search of the whole text could match that instead.
  const std::size_t total = texto.find("TOTAL ");
  // Must stop the test here: substr throws when its start lies past the end of the text.
  ASSERT_NE(total, std::string::npos);
  EXPECT_TRUE(Tem(texto.substr(total, 80), "20,00")) << "the total less the 30,00 received";

  // An unpaid budget with the company registration hidden.
  const long long orcamento = Pedido2Linhas("D");
  sales::TOpcoesDocumento opcoes;
  opcoes.OcultarRegistro = true;
  const std::string budget = Texto(sales::PrepararRelPedido(
      sales::LerEmpresaDocumento(Dm()), sales::LerDocumentoPedido(Pedido(), orcamento, "D"), opcoes));
  EXPECT_TRUE(Tem(budget, "DOCUMENTO AUXILIAR DE VENDA - DAV"));
  // No tender row was inserted for this order, so the receipt block is absent and the full 20,00 +
  // 30,00 = 50,00 stays due.
  EXPECT_FALSE(Tem(budget, "RECEBIMENTO"));
  EXPECT_FALSE(Tem(budget, "Insc. 9012345"));
  EXPECT_TRUE(Tem(budget, "50,00"));
}

// The e-mail labels print with an address only: a company or customer
// without one gets no empty "Email:" on its document.
TEST_F(DocumentosPedidoTest, AnEmailLabelPrintsOnlyWithAnAddress) {
  const long long id = Pedido2Linhas("P");
  // Reads the company and the order again at each call, so the second text reflects the updates
  // made after the first.
  const auto documento = [&] {
    return Texto(sales::PrepararRelPedido(sales::LerEmpresaDocumento(Dm()),
                                          sales::LerDocumentoPedido(Pedido(), id, "P"), {}));
  };
  const std::string sem = documento();
  EXPECT_FALSE(Tem(sem, "Email:")) << sem;
  EXPECT_FALSE(Tem(sem, "EMAIL:")) << sem;
  // A label that is expected to print shows that the e-mail labels are missing for want of an
  // address, not because the header was left out.
  EXPECT_TRUE(Tem(sem, "Fone:")) << sem;

  Contribuinte("EMAIL", "posto@boaviagem.com.br");
  // The customer's address is set on the order's own row, while the company's comes from its
  // registration data.
  Conn().ExecSQL("UPDATE QX_PEDIDO SET EMAIL = 'ana@lima.com.br' WHERE ID = :ID", {{"ID", id}});
  const std::string com = documento();
  EXPECT_TRUE(Tem(com, "Email: posto@boaviagem.com.br")) << com;
  EXPECT_TRUE(Tem(com, "EMAIL: ana@lima.com.br")) << com;
}

TEST_F(DocumentosPedidoTest, TheServiceOrderGroupsByTypeAndMayHideEveryPrice) {
  Permitir(PerfilCaixa(), 71);
  const long long id = Pedido2Linhas("O");
  Conn().ExecSQL("UPDATE QX_PEDIDO SET PLACA = 'ABC1D23', FONE1 = '41988776655' WHERE ID = :ID AND TIPO_PEDIDO = 'O'",
                 {{"ID", id}});
  testing_ui::MessageRecorder mensagens;
  std::vector<std::string> textos;
  auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
  desk->pTipoPedido = "O";
  // Turns each document into text as the desk hands it over, so textos gets one entry per print,
  // in the order of the key presses.
  desk->MostrarDocumento = [&](report::TPreparedReport& documento) { textos.push_back(Texto(documento)); };
  desk->show();
  // The answer is queued before the key is sent because the question about prices is asked inside
  // the key handler.
  mensagens.Script({0});  // "SIM": with prices
  bool tratada = false;
  desk->FormKeyDown(119, Qt::NoModifier, tratada);  // F8
  mensagens.Script({1});  // "NAO"
  // The handler takes this flag by reference; it is cleared so the second key press starts from
  // the same state as the first.
  tratada = false;
  desk->FormKeyDown(119, Qt::NoModifier, tratada);
  ASSERT_EQ(textos.size(), 2u) << testing::PrintToString(mensagens.Texts());
  EXPECT_TRUE(mensagens.Saw("Deseja Imprimir Valores?"));

  const std::string& comValores = textos[0];
  for (const char* esperado : {"DOCUMENTO AUXILIAR DE VENDA - DAV-OS", "FONE: (41)98877-6655", "Placa: ABC1D23",
                               "Peças", "Serviço", "Preço",
                               "TOTAL GERAL", "50,00", "DATA DO LANÇAMENTO DA OS:"})
    EXPECT_TRUE(Tem(comValores, esperado)) << esperado << "\n" << comValores;
  EXPECT_LT(comValores.find("Peças"), comValores.find("Serviço")) << "groups in ascending product type";

  const std::string& semValores = textos[1];
  // Proves the page still lists its products; without it the checks for hidden prices would also
  // pass on an empty document.
  EXPECT_TRUE(Tem(semValores, "PRODUTO 1"));
  for (const char* oculto : {"Preço", "TOTAL GERAL", "30,00", "20,00", "50,00"})
    EXPECT_FALSE(Tem(semValores, oculto)) << oculto;
}

TEST_F(DocumentosPedidoTest, TheTransferNoteListsItsProductsAtCost) {
  // Both rows cost 7,50 a unit: 2 x 7,50 = 15,00 and 3 x 7,50 = 22,50, together 37,50. The sale
  // price of 12 differs so that using it by mistake would show. The service is inserted first, so
  // the product order checked at the end cannot come from insertion.
  for (auto [produto, qtd] : {std::pair{servico_, 2.0}, std::pair{oleo_, 3.0}})
    Conn().ExecSQL("INSERT INTO PRODUTOS_TRANSF (ID_PRODUTO, DESCRICAO, QTD_TRANSF, V_CUSTO, V_VENDA, ORIGEM, DESTINO, "
                   "N_PEDIDO, DATA) VALUES (:P, :D, :Q, 7.5, 12, 'LOJA', ' DEPÓSITO ', 15, CURRENT_TIMESTAMP)",
                   {{"P", produto}, {"D", produto == oleo_ ? "OLEO 5W30" : "TROCA DE OLEO"}, {"Q", qtd}});
  sales::TOpcoesDocumento opcoes;
  opcoes.OcultarRegistro = true;
  const std::string texto = Texto(sales::PrepararRelTransf(sales::LerEmpresaDocumento(Dm()),
                                                           sales::LerTransferencia(Dm(), 15), opcoes));
  for (const char* esperado : {"NOTA DE TRANSFERÊNCIA DE PRODUTOS N 000015", "ESTOQUE ORIGEM: LOJA", "DEPÓSITO",
                               "OLEO 5W30", "22,50", "15,00", "37,50", "A COMPOSIÇÃO DO CAMPO TOTAL"})
    EXPECT_TRUE(Tem(texto, esperado)) << esperado << "\n" << texto;
  EXPECT_FALSE(Tem(texto, "Insc. 9012345"));
  EXPECT_LT(texto.find("OLEO 5W30"), texto.find("TROCA DE OLEO")) << "by product code";
}

}  // namespace
