// The quick stock entry: the server-side filter, the shop stock set by bar
// code (absolutely, nothing else touched, nothing audited or logged), a
// fuel's tanks kept with it, the bar code given with F2, and the order by EAN
// kept for the run.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <deque>

#include "core/tests/DataModuleFixture.h"
#include "platform/ui/Seams.h"
#include "purchasing/stock/screens/FormDigitaRapida.h"
#include "registrations/dmCadastros.h"
#include "core/screens/base/GridDados.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Opens the screen on three seeded products and drives it through its handlers. Stocks are read
// back from the database rather than from the form's dataset, so a change that was never posted
// would fail the tests.
class DigitaRapidaTest : public DataModuleTest {
protected:
  // The order matters: the application must exist before a widget is built, and the form keeps a
  // reference to `cad`, so `cad` comes first.
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL("INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS'), (9, 'LIMPEZA')");
    Conn().ExecSQL("INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7), (72, 'SUCOS', 7)");
    Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, EAN, ESTOQUE, QTD_DEPOSITO, ID_GRUPO_GERAL, ID_GRUPO) VALUES"
                   " (1, 'AGUA 500ML', '789A', 10, 5, 7, 71), (2, 'SUCO UVA', '789C', 4, 1, 7, 72),"
                   " (3, 'SABAO 100% COCO', '789B', 8, 2, 9, NULL)");
    // The grade row and the warehouse stocks are there to show that typing a shop stock leaves
    // them alone.
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, ESTOQUE, DEPOSITO) VALUES (1, 'P', 3, 3)");
    cad = std::make_unique<registrations::TdmCadastros>(Dm());
    tela = Abrir();
  }
  // The reverse of SetUp, because the form refers to `cad` and must go before it.
  void TearDown() override {
    tela.reset();
    cad.reset();
    DataModuleTest::TearDown();
  }
  std::unique_ptr<purchasing::TFormDigitaRapida> Abrir() {
    auto t = std::make_unique<purchasing::TFormDigitaRapida>(Dm(), *cad);
    t->show();
    return t;
  }
  // The answers of the quantity and bar-code questions, in order (empty: cancel).
  ui::ScopedModalHandler Responder(std::deque<std::string>& respostas) {
    // The handler holds the deque by reference and takes one answer from it per question, so the
    // deque must outlive the handler. The caller must also keep the returned object, as the
    // answers stop when it goes out of scope.
    return ui::ScopedModalHandler([&respostas](QDialog& d) -> std::optional<int> {
      auto* pergunta = qobject_cast<QInputDialog*>(&d);
      if (!pergunta || respostas.empty()) return QDialog::Rejected;
      const std::string resposta = respostas.front();
      respostas.pop_front();
      // This marker uses up its place in the queue, so a cancel can stand between two real
      // answers.
      if (resposta == "<cancelar>") return QDialog::Rejected;
      pergunta->setTextValue(QString::fromStdString(resposta));
      return QDialog::Accepted;
    });
  }
  void Barras(const char* codigo) {
    tela->EditBarras->setText(QString::fromUtf8(codigo));
    tela->EditBarrasKeyPress();
  }
  double Estoque(int id) {
    return Conn().ExecScalar("SELECT ESTOQUE FROM PRODUTOS WHERE ID = " + std::to_string(id)).AsFloat();
  }
  int Linhas() { return cad->ProdutosRapida.RecordCount(); }

  testing_ui::MessageRecorder mensagens;
  std::unique_ptr<registrations::TdmCadastros> cad;
  std::unique_ptr<purchasing::TFormDigitaRapida> tela;
};

// Prices show as money (a fuel's third decimal kept), stocks without zeros,
// and a whole EAN-13 fits its column.
TEST_F(DigitaRapidaTest, TheGridShowsMoneyAndWholeBarCodes) {
  Conn().ExecSQL("UPDATE PRODUTOS SET EAN = '7891234567895', VALOR_VENDA = 17.5, VALOR_CUSTO = 6.199, ESTOQUE = 9.5 "
                 "WHERE ID = 1");
  // The rows were changed behind the open screen, so it is opened again to read them. The old form
  // is closed explicitly because the assignment destroys it after Abrir has already shown the new
  // one.
  tela->close();
  tela = Abrir();
  auto* grade = tela->GridProdutos;
  QAbstractItemModel* m = grade->model();
  const auto coluna = [&](const char* campo) { return grade->Modelo()->ColumnOfField(campo); };
  // The row is looked up by ID so the test does not depend on the sort order; -1 stops it at the
  // ASSERT instead of reading an invalid index.
  int linha = -1;
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->data(m->index(r, coluna("ID"))).toInt() == 1) linha = r;
  ASSERT_GE(linha, 0);
  EXPECT_EQ(m->data(m->index(linha, coluna("VALOR_VENDA"))).toString(), QStringLiteral("17,50"));
  EXPECT_EQ(m->data(m->index(linha, coluna("VALOR_CUSTO"))).toString(), QStringLiteral("6,199"));
  EXPECT_EQ(m->data(m->index(linha, coluna("ESTOQUE"))).toString(), QStringLiteral("9,5"));
  EXPECT_GE(grade->columnWidth(coluna("EAN")), grade->fontMetrics().horizontalAdvance(QStringLiteral("7891234567895")) + 6);
}

TEST_F(DigitaRapidaTest, TheFilterReadsTheProductsOfTheDescriptionGroupAndSubgroup) {
  EXPECT_EQ(Linhas(), 3);
  // The text is found inside the description too: 100% stands in the middle of SABAO 100% COCO.
  tela->eDITprODUTO->setText("100%");
  EXPECT_EQ(Linhas(), 1) << "the % is no wildcard";
  tela->eDITprODUTO->setText("");
  tela->cbxGrupoGeral->setCurrentIndex(tela->cbxGrupoGeral->findText("BEBIDAS"));
  // Qt emits `activated` for a choice made by the user and not for setCurrentIndex, so the test
  // emits it itself.
  emit tela->cbxGrupoGeral->activated(tela->cbxGrupoGeral->currentIndex());
  EXPECT_EQ(Linhas(), 2);
  // The blank entry plus AGUAS and SUCOS, the two subgroups of BEBIDAS.
  EXPECT_EQ(tela->cbxGrupo->count(), 3);
  tela->cbxGrupo->setCurrentIndex(tela->cbxGrupo->findText("SUCOS"));
  emit tela->cbxGrupo->activated(tela->cbxGrupo->currentIndex());
  EXPECT_EQ(Linhas(), 1);
  EXPECT_EQ(cad->ProdutosRapida.FieldByName("ID").AsInteger(), 2);
  // A bar code of a product the filter hides is not found.
  mensagens.Script({0});
  // 789A is the water in AGUAS, while the filter still stands on SUCOS.
  Barras("789A");
  EXPECT_EQ(mensagens.Texts().back(), "código não encontrado.");
  EXPECT_DOUBLE_EQ(Estoque(1), 10);
}

TEST_F(DigitaRapidaTest, ABarCodeSetsTheShopStockToTheTypedQuantityAndNothingElse) {
  // Used up in this order: the cancel by 789b, "abc" and "-2" by the loop, "3,5" by the next 789B
  // and "0" by 789A. Adding a search in between shifts all later answers.
  std::deque<std::string> respostas = {"<cancelar>", "abc", "-2", "3,5", "0"};
  auto modal = Responder(respostas);
  Barras("789b");  // case ignored
  EXPECT_TRUE(mensagens.Texts().empty());
  EXPECT_DOUBLE_EQ(Estoque(3), 8) << "cancelled";
  for (int i = 0; i < 2; ++i) {
    mensagens.Script({0});
    Barras("789B");
    EXPECT_EQ(mensagens.Texts().back(), "Quantidade inválida");
  }
  EXPECT_DOUBLE_EQ(Estoque(3), 8);
  Barras("789B");
  // The quantity is typed with a decimal comma, and 3,5 replaces the 8 instead of being added to
  // it.
  EXPECT_DOUBLE_EQ(Estoque(3), 3.5);
  EXPECT_TRUE(tela->EditBarras->text().isEmpty());
  Barras("789A");
  // Zero is a valid quantity, unlike -2: the stock goes from 10 to 0.
  EXPECT_DOUBLE_EQ(Estoque(1), 0);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 1").AsFloat(), 5);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 1").AsFloat(), 3);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM PRODUTOS_TRANSF").AsInteger(), 0);
  EXPECT_EQ(CountAudit(), 0);
  // Both messages come from the refused quantities; the cancel and the two accepted quantities
  // said nothing.
  EXPECT_EQ(mensagens.Texts().size(), 2u);
}

// A fuel's stock typed by bar code: its only tank follows by the difference;
// a fuel in two tanks moves neither and the user is told which to correct;
// a product without a tank touches none. Bar code and quantity are typed.
TEST_F(DigitaRapidaTest, AFuelsTypedStockKeepsItsTanks) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, EAN, ESTOQUE, TIPO) VALUES"
                 " (20, 'OLEO DIESEL S10', 'DS10', 8000, '2'), (30, 'GASOLINA COMUM', 'GC', 5000, '2'),"
                 " (40, 'ETANOL HIDRATADO', 'ETH', 0, '2')");
  // Diesel in tank 1; gasoline in tank 2 by registration and in tank 3 by its
  // nozzle; ethanol in tank 4, whose litres were read in before its stock was typed.
  Conn().ExecSQL("INSERT INTO TANQUES (NRTANQUE, VOLUME, ID_PRODUTO, QTD_ESTOQUE) VALUES"
                 " (1, 15000, 20, 8000), (2, 15000, 30, 3000), (3, 15000, NULL, 2000), (4, 15000, 40, 5000)");
  // A nozzle ties its tank to a product through CODIGO. Tank 3 has no ID_PRODUTO, so this row
  // alone makes it a gasoline tank.
  Conn().ExecSQL("INSERT INTO BICOS (NRBICO, NRTANQUE, CODIGO) VALUES (1, 1, 20), (3, 3, 30)");
  tela->close();
  tela = Abrir();
  tela->activateWindow();
  // Focus and typed keys need an active window, so the test waits for it before sending any.
  ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
  // The quantity dialog, answered with the keys.
  std::string quantidade;
  // Captures `quantidade` by reference, so the loop below sets the number to type before it sends
  // the bar code.
  ui::ScopedModalHandler digitar([&quantidade](QDialog& d) -> std::optional<int> {
    auto* pergunta = qobject_cast<QInputDialog*>(&d);
    if (!pergunta) return std::nullopt;
    pergunta->show();
    QLineEdit* campo = pergunta->findChild<QLineEdit*>();
    QTest::keyClicks(campo, QString::fromStdString(quantidade));
    QTest::keyClick(campo, Qt::Key_Return);
    // Enter has already closed the dialog by now, so its own result is passed on.
    return pergunta->result();
  });
  const auto tanques = [this] {
    std::vector<double> r;
    for (int t : {1, 2, 3, 4})
      r.push_back(Conn().ExecScalar("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = " + std::to_string(t)).AsFloat());
    return r;
  };
  // The cases build on each other and cannot be reordered. Diesel goes from 8000 to 7650.5, so
  // tank 1 loses 349.5, and the next case adds 1349.5 to reach 9000. Ethanol goes from 0 to 5000
  // while tank 4 already holds 5000 and must stay there, not rise to 10000; from 5000 to 4800 the
  // tank then loses 200.
  struct Caso {
    const char* barras;
    const char* quantidade;
    int produto;
    double estoque;
    std::vector<double> tanques;
    const char* aviso;  // empty: none
  } casos[] = {
      {"DS10", "7650,5", 20, 7650.5, {7650.5, 3000, 2000, 5000}, ""},
      {"DS10", "9000", 20, 9000, {9000, 3000, 2000, 5000}, ""},
      {"GC", "4200", 30, 4200, {9000, 3000, 2000, 5000},
       "O estoque de GASOLINA COMUM passou de 5.000 para 4.200 e ele está nos tanques 002 e 003: corrija o estoque "
       "de cada tanque (\"LEITURA LITROS\") em Cadastros → Arvore do Posto."},
      {"ETH", "5000", 40, 5000, {9000, 3000, 2000, 5000}, ""},
      {"ETH", "4800", 40, 4800, {9000, 3000, 2000, 4800}, ""},
      {"789A", "12", 1, 12, {9000, 3000, 2000, 4800}, ""},
  };
  for (const Caso& c : casos) {
    // Counts the messages seen so far, so that the comparison below looks at those of this case
    // alone.
    const std::size_t vistas = mensagens.Texts().size();
    quantidade = c.quantidade;
    tela->EditBarras->setFocus();
    QTest::keyClicks(tela->EditBarras, c.barras);
    QTest::keyClick(tela->EditBarras, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Estoque(c.produto), c.estoque) << c.barras;
    EXPECT_EQ(tanques(), c.tanques) << c.barras << " " << c.quantidade;
    const std::vector<std::string> textos = mensagens.Texts();
    EXPECT_EQ(std::vector<std::string>(textos.begin() + vistas, textos.end()),
              std::string(c.aviso).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.aviso})
        << c.barras;
  }
}

TEST_F(DigitaRapidaTest, AfterABarCodeSearchTheProductsStayInBarCodeOrderForTheRun) {
  EXPECT_EQ(cad->ProdutosRapida.FieldByName("ID").AsInteger(), 1);  // AGUA, by description
  std::deque<std::string> respostas = {"<cancelar>"};
  auto modal = Responder(respostas);
  Barras("789C");
  // The form is destroyed but `cad` and its ProdutosRapida dataset stay, as when the screen is
  // left and opened again in the same run.
  tela.reset();
  tela = Abrir();
  std::vector<long long> ordem;
  for (cad->ProdutosRapida.First(); !cad->ProdutosRapida.Eof(); cad->ProdutosRapida.Next())
    ordem.push_back(cad->ProdutosRapida.FieldByName("ID").AsInteger());
  EXPECT_EQ(ordem, (std::vector<long long>{1, 3, 2}));
}

TEST_F(DigitaRapidaTest, F2GivesTheCurrentProductABarCode) {
  std::deque<std::string> respostas = {"<cancelar>", "7891234567895"};
  auto modal = Responder(respostas);
  // F2 acts on the dataset's current row, so product 2 is made current first.
  cad->ProdutosRapida.Locate("ID", {rtl::Variant(2)});
  bool tratada = false;
  // 113 is the key code of F2. This first press is cancelled and must leave 789C in place.
  tela->FormKeyDown(113, {}, tratada);
  EXPECT_EQ(Conn().ExecScalar("SELECT EAN FROM PRODUTOS WHERE ID = 2").AsString(), "789C");
  // Reset so that the true expected below can only come from the second press.
  tratada = false;
  tela->FormKeyDown(113, {}, tratada);
  EXPECT_TRUE(tratada);
  EXPECT_EQ(Conn().ExecScalar("SELECT EAN FROM PRODUTOS WHERE ID = 2").AsString(), "7891234567895");
}

}  // namespace
