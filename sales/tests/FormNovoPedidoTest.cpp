// The item entry driven offscreen: each order type's header, items found by
// code, bar code, reference and name, the customer's table price, the order
// discount within and beyond the profile's limit, and a failing save that
// keeps the screen open.

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "registrations/screens/FormCadClienteNew.h"
#include "registrations/screens/FormCadVendedorNew.h"
#include "sales/screens/FormNovoPedido.h"
#include "sales/screens/FormSenhaPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

class FormNovoPedidoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    testing_ui::App();
    ResponderEntradas(respostas_, textos_);
    respostas_.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao&) { return QDialog::Accepted; });
    respostas_.On<core::TFormLogin>([this](core::TFormLogin& login) {
      if (supervisor_.empty()) return static_cast<int>(QDialog::Rejected);
      return Entrar(login, supervisor_, supervisor_ == "GERENTE" ? "gerente" : "maria");
    });
    respostas_.On<sales::TFormSenhaPedido>([this](sales::TFormSenhaPedido& s) {
      s.Password->setText(QString::fromStdString(senhaVendedor_));
      return QDialog::Accepted;
    });
    vendedor_ = NovoVendedor("CARLOS");
  }

  std::unique_ptr<sales::TFormNovoPedido> Abrir(const std::string& tipo, const std::string& mesa = "") {
    Pedido().cdsItem.EmptyDataSet();
    auto tela = std::make_unique<sales::TFormNovoPedido>(Dm(), Pedido());
    tela->pTipoPedido = tipo;
    tela->FMesa = mesa;
    tela->show();
    tela->activateWindow();
    QApplication::processEvents();
    if (tipo != "R") {
      tela->EditVendedor->setText(QString::number(vendedor_));
      tela->EditVendedorExit();
    }
    return tela;
  }

  // Types a code into the code box and presses Enter; a scanner's text
  // arrives at once, without the live search of typing.
  static void Digitar(sales::TFormNovoPedido& tela, const std::string& texto, bool digitado = true) {
    tela.editBarras->setFocus();
    tela.editBarras->setText(QString::fromStdString(texto));
    if (digitado) tela.editBarrasChange();
    QChar enter(13);
    tela.FormKeyPress(enter);
  }

  std::string Campo(int linha, const char* campo) {
    const db::TClientDataSet& itens = Pedido().cdsItem;
    return itens.RowValue(linha, itens.FieldByName(campo).Index()).AsString();
  }
  Currency Moeda(int linha, const char* campo) {
    const db::TClientDataSet& itens = Pedido().cdsItem;
    return itens.RowValue(linha, itens.FieldByName(campo).Index()).AsCurrency();
  }

  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;  // answers of the input boxes, in order
  std::string supervisor_;          // who logs in for a release; empty: cancelled
  std::string senhaVendedor_;
  long long vendedor_ = 0;
};

TEST_F(FormNovoPedidoTest, EachTypeOpensWithItsHeader) {
  testing_ui::MessageRecorder mensagens;
  struct Caso {
    std::string tipo, vendedor;
    bool veiculo, mesa;
  };
  for (const Caso& c : std::vector<Caso>{{"O", "Mecânico", true, false},
                                         {"D", "Vendedor", false, false},
                                         {"P", "Vendedor", false, false},
                                         {"R", "Garçom", false, true}}) {
    auto tela = Abrir(c.tipo, "12");
    EXPECT_EQ(tela->LabelVendedor->text().toStdString(), c.vendedor) << c.tipo;
    EXPECT_EQ(tela->PanelVeiculo->isVisibleTo(tela.get()), c.veiculo) << c.tipo;
    EXPECT_EQ(tela->PanelMesa->isVisibleTo(tela.get()), c.mesa) << c.tipo;
    EXPECT_EQ(tela->NomeVendedor->text().toStdString(), "CARLOS") << c.tipo;
  }
  // The table's label and the waiter chosen in the search on opening.
  auto mesa = Abrir("R", "12");
  EXPECT_EQ(mesa->LabelMesa->text().toStdString(), "Mesa: 12");
  EXPECT_EQ(mesa->pOperacao, "I");
  EXPECT_TRUE(mensagens.Texts().empty());
}

TEST_F(FormNovoPedidoTest, ItemsAreFoundByCodeBarCodeReferenceAndName) {
  testing_ui::MessageRecorder mensagens;
  const long long porCodigo = NovoProduto("PARAFUSO SEXTAVADO", 1.5);
  NovoProduto("OLEO MOTOR 1L", 32, "7891234567895");
  NovoProduto("FILTRO AR", 45, "", "FA-220-XYZ-001");
  NovoProduto("LAMPADA H4", 18);
  auto tela = Abrir("P");

  textos_ = {"2"};  // the quantity asked for a typed code
  Digitar(*tela, std::to_string(porCodigo));
  Digitar(*tela, "7891234567895", false);  // a bar code is one unit, nothing asked
  textos_ = {"1"};
  Digitar(*tela, "FA-220-XYZ-001");
  textos_ = {"3"};
  Digitar(*tela, "LAMPADA");  // one product found by name: Enter takes it

  ASSERT_EQ(Pedido().cdsItem.RecordCount(), 4) << testing::PrintToString(mensagens.Texts());
  const std::vector<std::string> descricoes = {"PARAFUSO SEXTAVADO", "OLEO MOTOR 1L", "FILTRO AR", "LAMPADA H4"};
  const std::vector<double> quantidades = {2, 1, 1, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Campo(i, "DESCRICAO"), descricoes[i]);
    EXPECT_EQ(Campo(i, "ITEM"), std::to_string(i + 1));
    EXPECT_EQ(Campo(i, "FLAG"), sales::kItemIncluido);
    EXPECT_DOUBLE_EQ(std::stod(Campo(i, "QTD")), quantidades[i]);
  }
  EXPECT_DOUBLE_EQ(tela->FTotal, 3 + 32 + 45 + 54);

  // Unknown codes and quantities of zero or less are refused.
  Digitar(*tela, "999999");
  EXPECT_TRUE(mensagens.Saw("Produto não encontrado"));
  textos_ = {"0"};
  Digitar(*tela, std::to_string(porCodigo));
  EXPECT_TRUE(mensagens.Saw("Quantidade informada inválida."));
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 4);

  // A new item number follows the highest, not the count.
  Pedido().cdsItem.First();
  Pedido().cdsItem.Delete();
  textos_ = {"1"};
  Digitar(*tela, std::to_string(porCodigo));
  Pedido().cdsItem.Last();
  EXPECT_EQ(Pedido().cdsItem.FieldByName("ITEM").AsInteger(), 5);
}

// A product's code keyed and Enter is that product, even while the live
// search lists another whose bar code or name contains the digits; a text
// that is no product's code takes the live search's only row.
TEST_F(FormNovoPedidoTest, AKeyedCodeIsThatProductWhateverTheLiveSearchLists) {
  testing_ui::MessageRecorder mensagens;
  const long long gasolina = NovoProduto("GASOLINA COMUM", 6.49);
  NovoProduto("REFRIGERANTE 2L", 9, "7891000100103");
  const long long agua = NovoProduto("AGUA MINERAL", 3);
  NovoProduto("COPO 350ML", 1);
  ASSERT_EQ(gasolina, 1);
  ASSERT_EQ(agua, 3);
  auto tela = Abrir("P");
  ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
  struct Caso {
    const char* digitado;
    const char* vendido;
  };
  for (const Caso& c : {Caso{"1", "GASOLINA COMUM"}, Caso{"3", "AGUA MINERAL"}, Caso{"350", "COPO 350ML"},
                        Caso{"REFRI", "REFRIGERANTE 2L"}}) {
    Pedido().cdsItem.EmptyDataSet();
    textos_ = {"1"};
    tela->editBarras->setFocus();
    QTest::keyClicks(tela->editBarras, c.digitado);
    QTest::keyClick(tela->editBarras, Qt::Key_Return);
    ASSERT_EQ(Pedido().cdsItem.RecordCount(), 1) << c.digitado << testing::PrintToString(mensagens.Texts());
    EXPECT_EQ(Campo(0, "DESCRICAO"), c.vendido) << c.digitado;
  }
}

// "%" typed in the code box sold the product of least id: "%", "_" and "\\"
// are characters like any other, and no product holds them here.
TEST_F(FormNovoPedidoTest, TypedWildcardsSellNothing) {
  testing_ui::MessageRecorder mensagens;
  ASSERT_EQ(NovoProduto("GASOLINA COMUM", 6.49, "7891000100103"), 1);
  NovoProduto("AGUA MINERAL", 3, "", "AG-1");
  auto tela = Abrir("P");
  ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
  for (const char* digitado : {"%", "_", "\\", "%%", "7_9", "AG%", "AG_"}) {
    textos_ = {"1"};
    const std::size_t antes = mensagens.Texts().size();
    tela->editBarras->setFocus();
    QTest::keyClicks(tela->editBarras, digitado);
    EXPECT_FALSE(tela->GridProdutos->isVisible()) << digitado << ": the live search lists nothing";
    QTest::keyClick(tela->editBarras, Qt::Key_Return);
    EXPECT_EQ(Pedido().cdsItem.RecordCount(), 0) << digitado;
    EXPECT_EQ(mensagens.Texts(), std::vector<std::string>(antes + 1, "Produto não encontrado")) << digitado;
    EXPECT_TRUE(tela->editBarras->text().isEmpty()) << digitado;
  }
}

TEST_F(FormNovoPedidoTest, TheCustomersTablePriceBecomesTheLinesDiscount) {
  testing_ui::MessageRecorder mensagens;
  const long long produto = NovoProduto("GALAO AGUA", 10);
  const long long tabela = Conn()
                               .ExecScalar("INSERT INTO TABELA_PRECO (DESCRICAO) VALUES ('ATACADO')" +
                                               Conn().SQLDialect().Returning("ID"))
                               .AsInteger();
  Conn().ExecSQL("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (:P, :T, 8)",
                 {{"P", produto}, {"T", tabela}});
  const long long cliente = NovoCliente("POSTO AMIGO", tabela);
  auto tela = Abrir("D");
  tela->EditCliente->setText(QString::number(cliente));
  tela->EditClienteExit();
  EXPECT_EQ(tela->NomeCliente->text().toStdString(), "POSTO AMIGO");

  textos_ = {"3"};
  Digitar(*tela, std::to_string(produto));
  ASSERT_EQ(Pedido().cdsItem.RecordCount(), 1);
  EXPECT_EQ(Moeda(0, "VALOR"), Currency::FromDouble(10));
  EXPECT_EQ(Moeda(0, "DESCONTO"), Currency::FromDouble(6));
  EXPECT_EQ(Moeda(0, "TOTAL"), Currency::FromDouble(24));
}

TEST_F(FormNovoPedidoTest, OrderDiscountWithinAndBeyondTheProfilesLimit) {
  testing_ui::MessageRecorder mensagens;
  const long long produto = NovoProduto("PNEU", 50);
  auto tela = Abrir("P");
  for (int i = 0; i < 4; ++i) {
    textos_ = {"1"};
    Digitar(*tela, std::to_string(produto));
  }
  ASSERT_DOUBLE_EQ(tela->FTotal, 200);
  const auto descontoRateado = [this] {
    Currency soma;
    for (int i = 0; i < Pedido().cdsItem.RecordCount(); ++i) soma += Moeda(i, "DESCONTO_RAT");
    return soma;
  };

  // 10 % of 200,00: spread without a login ("Forma do desconto?" answered "VALOR").
  textos_ = {"20,00"};
  tela->DescontoClick();
  EXPECT_EQ(descontoRateado(), Currency::FromDouble(20));
  EXPECT_DOUBLE_EQ(tela->FTotal, 180);
  EXPECT_EQ(respostas_.Count(), 5) << "the four quantities and the amount, no login";

  // One cent more asks for a supervisor; a cancelled login refuses.
  textos_ = {"20,01"};
  tela->DescontoClick();
  EXPECT_TRUE(mensagens.Saw("Acesso não autorizado."));
  EXPECT_EQ(descontoRateado(), Currency());

  // A supervisor whose profile allows 50 % releases it, and the release is logged.
  supervisor_ = "GERENTE";
  textos_ = {"60,00"};
  tela->DescontoClick();
  EXPECT_EQ(descontoRateado(), Currency::FromDouble(60));
  EXPECT_EQ(Audit().ExecScalar("SELECT NOMEUSUARIO FROM LOG WHERE ID_USUARIO = :U", {{"U", kSupervisor}}).AsString(),
            "GERENTE");
  EXPECT_NE(Audit().ExecScalar("SELECT FUNCAO FROM LOG WHERE ID_USUARIO = :U", {{"U", kSupervisor}})
                .AsString()
                .find("60,00"),
            std::string::npos);

  // Beyond the supervisor's limit too: told the maximum, nothing spread.
  textos_ = {"150,00"};
  tela->DescontoClick();
  EXPECT_TRUE(mensagens.Saw("Desconto máximo autorizado=50,00%."));
  EXPECT_EQ(descontoRateado(), Currency());

  // The final value below the total spreads the difference as a discount.
  textos_ = {"190,00"};
  tela->ValorFinalClick();
  EXPECT_EQ(descontoRateado(), Currency::FromDouble(10));
  EXPECT_DOUBLE_EQ(tela->FTotal, 190);
}

TEST_F(FormNovoPedidoTest, AFailedSaveKeepsTheScreenOpenWithEverythingTyped) {
  testing_ui::MessageRecorder mensagens;
  const long long produto = NovoProduto("CAFE", 4);
  auto tela = Abrir("P");
  tela->EditOBS->setText("SEM ACUCAR");
  textos_ = {"2"};
  Digitar(*tela, std::to_string(produto));
  // A row the database refuses (no product): the save fails after the head.
  db::TClientDataSet& itens = Pedido().cdsItem;
  itens.Append();
  itens.FieldByName("ITEM").SetAsInteger(2);
  itens.FieldByName("QTD").SetAsFloat(1);
  itens.FieldByName("VALOR").SetAsCurrency(Currency::FromDouble(1));
  itens.FieldByName("CANCELADO").SetAsString("N");
  itens.FieldByName("FLAG").SetAsString(sales::kItemIncluido);
  itens.Post();

  EXPECT_FALSE(tela->btnOKClick());
  EXPECT_NE(tela->result(), QDialog::Accepted);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM"), 0);
  EXPECT_EQ(itens.RecordCount(), 2);
  EXPECT_EQ(tela->EditOBS->text().toStdString(), "SEM ACUCAR");
  ASSERT_FALSE(mensagens.Messages().empty());
  EXPECT_EQ(mensagens.Messages().back().title, "Erro");

  // "SALVAR" in the close question: still failing, the screen stays open.
  mensagens.Script({0});
  tela->reject();
  EXPECT_TRUE(tela->isVisible());
  EXPECT_EQ(itens.RecordCount(), 2);

  // Without the bad row "SALVAR" saves and closes.
  itens.Last();
  itens.Delete();
  mensagens.Script({0});
  tela->reject();
  EXPECT_FALSE(tela->isVisible());
  EXPECT_EQ(tela->result(), QDialog::Accepted);
  EXPECT_EQ(Valor("SELECT OBS FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", tela->FID}}).AsString(),
            "SEM ACUCAR");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM"), 1);
}

TEST_F(FormNovoPedidoTest, ARowsSellerChangeNeedsTheSellersPassword) {
  testing_ui::MessageRecorder mensagens;
  const long long produto = NovoProduto("CAFE", 4);
  auto tela = Abrir("P");
  textos_ = {"1"};
  Digitar(*tela, std::to_string(produto));
  // Only the one seller with a password exists for the search to pick.
  Conn().ExecSQL("DELETE FROM VENDEDOR");
  const long long outro = NovoVendedor("BETO", "1234");

  senhaVendedor_ = "errada";
  tela->AlterarVendedor();
  EXPECT_EQ(Pedido().cdsItem.FieldByName("ID_VENDEDOR").AsInteger(), vendedor_);
  EXPECT_TRUE(mensagens.Saw("Senha incorreta"));

  senhaVendedor_ = "1234";
  tela->AlterarVendedor();
  EXPECT_EQ(Pedido().cdsItem.FieldByName("ID_VENDEDOR").AsInteger(), outro);
  EXPECT_EQ(Pedido().cdsItem.FieldByName("NOMEVENDEDOR").AsString(), "BETO");
}

// The seller's password typed and Enter confirms it, as in the quantity box.
TEST_F(FormNovoPedidoTest, EnterConfirmsTheSellersPassword) {
  sales::TFormSenhaPedido senha(Dm());
  senha.show();
  senha.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&senha));
  ASSERT_EQ(senha.focusWidget(), senha.Password);
  QTest::keyClicks(senha.Password, "1234");
  QTest::keyClick(senha.Password, Qt::Key_Return);
  EXPECT_FALSE(senha.isVisible());
  EXPECT_EQ(senha.result(), QDialog::Accepted);
  EXPECT_EQ(senha.Password->text().toStdString(), "1234");
}

// The seller look-up offers "Novo": the seller registration opens under its
// own access right (function 25 of the menu's "Vendedores"), and the seller
// saved there is the one taken, after their password.
TEST_F(FormNovoPedidoTest, ASellerMissingFromTheLookUpIsRegisteredFromIt) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  bool novoOferecido = false;
  int cadastros = 0;
  respostas.On<core::TFormPesquisaPadrao>([&](core::TFormPesquisaPadrao& pesquisa) {
    pesquisa.show();
    novoOferecido = pesquisa.btnNovo->isVisible();
    pesquisa.btnNovo->click();
    return pesquisa.result();
  });
  respostas.On<registrations::TFormCadVendedorNew>([&](registrations::TFormCadVendedorNew& cadastro) {
    ++cadastros;
    cadastro.show();
    EXPECT_TRUE(cadastro.Editando()) << "opened including";
    cadastro.Linha("NOME")->setText("JOAO");
    cadastro.EditSenha->setText("abc123");
    cadastro.Ac_Salvar->trigger();
    QApplication::processEvents();
    return cadastro.result();
  });
  respostas.On<core::TFormLogin>([](core::TFormLogin&) { return static_cast<int>(QDialog::Rejected); });
  respostas.On<sales::TFormSenhaPedido>([](sales::TFormSenhaPedido& senha) {
    senha.Password->setText("ABC123");
    return QDialog::Accepted;
  });
  auto tela = Abrir("P");

  // The profile may not register sellers and no supervisor releases it.
  tela->btnVendedorClick();
  EXPECT_TRUE(novoOferecido);
  EXPECT_EQ(cadastros, 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VENDEDOR"), 1);

  Permitir(PerfilCaixa(), 25);
  tela->btnVendedorClick();
  ASSERT_EQ(cadastros, 1);
  const long long joao = Valor("SELECT ID FROM VENDEDOR WHERE NOME = 'JOAO'").AsInteger();
  ASSERT_GT(joao, 0);
  EXPECT_EQ(tela->EditVendedor->text().toLongLong(), joao);
  EXPECT_EQ(tela->NomeVendedor->text().toStdString(), "JOAO");
}

// "Cadastrar Cliente" carries the CPF or CNPJ typed in "DIGITE O CPF/CNPJ"
// into the customer registration; the customer saved there is taken. The
// customer look-up offers the same registration as "Novo".
TEST_F(FormNovoPedidoTest, ANewCustomerStartsWithTheDocumentTyped) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  ResponderEntradas(respostas, textos_);
  std::vector<std::string> documentos, pessoas;
  respostas.On<registrations::TFormCadClienteNew>([&](registrations::TFormCadClienteNew& cadastro) {
    cadastro.show();
    documentos.push_back(cadastro.Linha("CPF_CNPJ")->text().toStdString());
    pessoas.push_back(cadastro.Valor("PESSOA").AsString());
    cadastro.Linha("RAZAOSOCIAL")->setText(QString::fromStdString("CLIENTE " + std::to_string(documentos.size())));
    for (auto [coluna, valor] : {std::pair{"CEP", "80000000"}, {"ENDERECO", "RUA XV"}, {"NUMERO", "10"},
                                 {"BAIRRO", "CENTRO"}, {"CIDADE", "CURITIBA"}, {"UF", "PR"}, {"CODMUN", "4106902"}})
      cadastro.Linha(coluna)->setText(valor);
    if (cadastro.Linha("CPF_CNPJ")->text().isEmpty()) cadastro.Linha("CPF_CNPJ")->setText("11144477735");
    cadastro.Ac_Salvar->trigger();
    QApplication::processEvents();
    return cadastro.result();
  });
  respostas.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao& pesquisa) {
    pesquisa.show();
    pesquisa.btnNovo->click();
    return pesquisa.result();
  });
  respostas.On<core::TFormLogin>([](core::TFormLogin&) { return static_cast<int>(QDialog::Rejected); });
  Permitir(PerfilCaixa(), 22);
  auto tela = Abrir("P");

  textos_ = {"529.982.247-25"};
  tela->btnCadastrarClienteClick();
  textos_ = {"11.222.333/0001-81"};
  tela->btnCadastrarClienteClick();
  EXPECT_EQ(documentos, (std::vector<std::string>{"52998224725", "11222333000181"}));
  EXPECT_EQ(pessoas, (std::vector<std::string>{"F", "J"}));
  const long long empresa = Valor("SELECT ID FROM CLIENTES WHERE CPF_CNPJ = '11222333000181'").AsInteger();
  ASSERT_GT(empresa, 0);
  EXPECT_EQ(tela->EditCliente->text().toLongLong(), empresa);
  EXPECT_EQ(tela->NomeCliente->text().toStdString(), "CLIENTE 2");

  tela->btnPesquisaClienteClick();
  ASSERT_EQ(documentos.size(), 3u);
  EXPECT_EQ(documentos.back(), "") << "nothing typed before";
  const long long terceiro = Valor("SELECT ID FROM CLIENTES WHERE CPF_CNPJ = '11144477735'").AsInteger();
  EXPECT_EQ(tela->EditCliente->text().toLongLong(), terceiro);
}

}  // namespace
