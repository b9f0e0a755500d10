// The tank split of a fuel note: the tank kept as three digits, the balance
// for costing set to the litres, "000" refused, and every row removable.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "cashier/screens/GradeEdicao.h"
#include "fuel/screens/FormNotaTanque.h"
#include "platform/db/ClientDataSet.h"
#include "tests/ui/ScreenTest.h"

namespace {

class NotaTanqueTest : public DataModuleTest {
protected:
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    fuel::TFormNotaTanque::DefinirCdsTanque(tanques_);
  }
  void Linha(const char* tanque, double qtd) {
    tanques_.Append();
    tanques_.FieldByName("NRTANQUE").SetAsString(tanque);
    tanques_.FieldByName("QTD").SetAsFloat(qtd);
    tanques_.Post();
  }
  db::TClientDataSet tanques_{"cdsTanque"};
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(NotaTanqueTest, RowsPassTheRuleOnSave) {
  Linha("1", 3000);
  Linha("12", 2000);
  tanques_.First();
  tanques_.Edit();
  tanques_.FieldByName("QTD").SetAsFloat(3500);  // changed in place after the first post
  tanques_.FieldByName("SALDO").SetAsFloat(0);
  tanques_.Post();
  fuel::TFormNotaTanque tela(Dm(), tanques_);
  tela.show();
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(tela, {tela.GridTanques, tela.btnGravar, tela.btnFechar});
  EXPECT_TRUE(tela.btnGravarClick());
  tanques_.First();
  EXPECT_EQ(tanques_.FieldByName("NRTANQUE").AsString(), "001");
  EXPECT_DOUBLE_EQ(tanques_.FieldByName("SALDO").AsFloat(), 3500);
  tanques_.Next();
  EXPECT_EQ(tanques_.FieldByName("NRTANQUE").AsString(), "012");
  EXPECT_DOUBLE_EQ(tanques_.FieldByName("SALDO").AsFloat(), 2000);

  EXPECT_THROW(Linha("000", 10), std::runtime_error);
  tanques_.Cancel();
  // Delete on the grid removes a row at once; with none left the note has no tank rows.
  for (int i = 0; i < 2; ++i) {
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(tela.GridTanques, &tecla);
  }
  EXPECT_EQ(tanques_.RecordCount(), 0);
  EXPECT_TRUE(mensagens_.Texts().empty());
}

// The empty grid of a new note says which tanks there are (or where to
// register them) and how a row is added; the row is typed with the keys.
TEST_F(NotaTanqueTest, AnEmptyGridNamesTheTanksAndTakesATypedRow) {
  {
    fuel::TFormNotaTanque tela(Dm(), tanques_);
    tela.show();
    EXPECT_TRUE(tela.lblTanques->isVisible());
    EXPECT_EQ(tela.lblTanques->text(),
              QStringLiteral("Nenhum tanque cadastrado: cadastre os tanques em Cadastros → Arvore do Posto."));
  }
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO) VALUES (1, 'GASOLINA COMUM', '2'), (2, 'ETANOL', '2')");
  Conn().ExecSQL("INSERT INTO TANQUES (NRTANQUE, VOLUME, ID_PRODUTO) VALUES (1, 15000, 1), (2, 10000, 2)");
  fuel::TFormNotaTanque tela(Dm(), tanques_);
  tela.show();
  tela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
  EXPECT_EQ(tela.lblTanques->text(),
            QStringLiteral("Digite o número do tanque e o volume recebido nele; Insert inclui outra linha e Delete a "
                           "remove. Tanques cadastrados: 001 - GASOLINA COMUM, 002 - ETANOL."));
  tela.GridTanques->setFocus();
  QTest::keyClicks(tela.GridTanques, "2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "3000");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(tela.btnGravarClick()) << testing::PrintToString(mensagens_.Texts());
  ASSERT_EQ(tanques_.RecordCount(), 1);
  tanques_.First();
  EXPECT_EQ(tanques_.FieldByName("NRTANQUE").AsString(), "002");
  EXPECT_DOUBLE_EQ(tanques_.FieldByName("QTD").AsFloat(), 3000);
}

TEST_F(NotaTanqueTest, OpenerGivesAnEmptyListItsRule) {
  db::TClientDataSet lista("cdsTanque");
  testing_ui::ModalAnswerer modais;
  modais.On<fuel::TFormNotaTanque>([&lista](fuel::TFormNotaTanque& tela) {
    lista.Append();
    lista.FieldByName("NRTANQUE").SetAsString("7");
    lista.FieldByName("QTD").SetAsFloat(500);
    lista.Post();
    tela.btnGravarClick();
    return tela.result();
  });
  EXPECT_TRUE(fuel::AbrirNotaTanque(Dm(), nullptr, lista));
  EXPECT_EQ(lista.FieldByName("NRTANQUE").AsString(), "007");
  EXPECT_DOUBLE_EQ(lista.FieldByName("SALDO").AsFloat(), 500);
}

}  // namespace
