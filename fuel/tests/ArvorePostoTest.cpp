// The station tree: the first eight tanks' levels by number and the nozzle
// position list rebuilt whole, with a failure leaving the old list in place.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <initializer_list>

#include "cashier/screens/GradeEdicao.h"
#include "fuel/ArvorePosto.h"
#include "fuel/screens/FormCadAutomacao.h"
#include "registrations/tests/CadastroFixture.h"
#include "tests/ui/ScreenTest.h"

namespace {

class ArvorePostoTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    Dm().FEmpresa = 1;
    // Nine tanks, numbered 9 down to 1; tank 1 holds 9890,7 of 15000 litres.
    for (int n = 9; n >= 1; --n)
      Conn().ExecSQL("INSERT INTO TANQUES (NRTANQUE, VOLUME, QTD_ESTOQUE, ID_CONTRIBUINTE) VALUES (" +
                     std::to_string(n) + ", " + (n == 1 ? "15000, 9890.7" : "10000, 500") + ", 1)");
    Conn().ExecSQL("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO, NOME, NRBICO_CONCENTRADOR, "
                   "POSICAO_ST_CONCENTRADOR, TABELA_PRECO, ID_CONTRIBUINTE) VALUES (1, 1, 1, 7, 'GASOLINA', 1, '3', 2, 1)");
    Conn().ExecSQL("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO, NOME, ID_CONTRIBUINTE) "
                   "VALUES (2, 2, 1, 8, 'ETANOL', 2)");
  }
};

TEST_F(ArvorePostoTest, LevelsOfTheFirstEightTanks) {
  const std::vector<fuel::TNivelTanque> niveis = fuel::NiveisTanques(Dm(), 1);
  ASSERT_EQ(niveis.size(), 8u);
  EXPECT_EQ(niveis[0].Titulo, "TQ.001");
  EXPECT_EQ(niveis[0].Leitura, "LT: 9890");
  EXPECT_EQ(niveis[0].Posicao, 9890);
  EXPECT_EQ(niveis[0].Maximo, 15000);
  EXPECT_EQ(niveis[7].Titulo, "TQ.008");

  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.show();
  EXPECT_EQ(tela.Tanques[0].Leitura->text().toStdString(), "LT: 9890");
  EXPECT_EQ(tela.Tanques[0].Barra->value(), 9890);
  EXPECT_EQ(tela.Tanques[0].Barra->maximum(), 15000);
  EXPECT_TRUE(tela.Tanques[7].Barra->isVisible());
}

// The three grids are headed in words, never by a column's name.
TEST_F(ArvorePostoTest, GridsAreHeadedInWords) {
  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.show();
  for (QTableView* grade : std::initializer_list<QTableView*>{tela.GridTanques, tela.GridBombas, tela.GridBicos}) {
    QAbstractItemModel* m = grade->model();
    for (int c = 0; c < m->columnCount(); ++c) {
      if (grade->isColumnHidden(c)) continue;
      const std::string titulo = m->headerData(c, Qt::Horizontal).toString().toStdString();
      EXPECT_EQ(titulo.find('_'), std::string::npos) << titulo;
    }
  }
  EXPECT_EQ(tela.GridBombas->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "FABRICANTE");
}

// The buttons, the grids and the keys' line keep the frame's margin: none
// is flush against the screen's edge.
TEST_F(ArvorePostoTest, EverythingKeepsTheFramesMargin) {
  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.show();
  QApplication::processEvents();
  for (QWidget* w : std::initializer_list<QWidget*>{tela.btnTanques, tela.btnAtualizarPosicoes, tela.PageControl,
                                                    tela.findChild<QLabel*>("LabelTeclas")}) {
    ASSERT_NE(w, nullptr);
    const QRect r(w->mapTo(&tela, QPoint(0, 0)), w->size());
    EXPECT_GE(r.left(), 8) << w->objectName().toStdString();
    EXPECT_LE(r.right(), tela.width() - 1 - 8) << w->objectName().toStdString();
  }
  const QLabel* teclas = tela.findChild<QLabel*>("LabelTeclas");
  EXPECT_LE(teclas->mapTo(&tela, QPoint(0, teclas->height())).y(), tela.height() - 8);
}

// A nozzle typed in its grid: Down ("gravar a inclusão") on a tank that
// does not exist is refused with its message at once, the row kept; Tab past
// the last cell stays on the row (no wrap to the first that a later Down
// turns into an empty row); Esc leaves the screen open.
TEST_F(ArvorePostoTest, ANozzleOfAMissingTankIsRefusedOnDown) {
  Conn().ExecSQL("INSERT INTO BOMBAS (NRBOMBA, ID_CONTRIBUINTE) VALUES (1, 1)");
  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.show();
  tela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
  tela.btnBicos->click();
  cashier::TGradeEdicao& grade = *tela.GridBicos;
  grade.setFocus();
  const int antes = grade.model()->rowCount();
  QTest::keyClick(&grade, Qt::Key_Insert);
  ASSERT_EQ(grade.ModeloEdicao()->LinhaNova(), antes);
  // Each key reaches what has the focus: the grid, then the cell's editor it opened.
  const auto digitar = [](const QString& texto) {
    for (const QChar c : texto) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  };
  // Tanque, Bomba, Bico, Exa, Posição, Produto.
  for (const char* texto : {"77", "1", "5", "5", "1"}) {
    digitar(texto);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  digitar("7");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(mensagens_.Saw("Tanque 077 não cadastrado.")) << Ultima();
  EXPECT_EQ(grade.ModeloEdicao()->LinhaNova(), antes);
  EXPECT_EQ(grade.currentIndex().row(), antes);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOS WHERE NRBICO = 5"), 0);

  // Tab past the last cell keeps the cursor on the row.
  const int ultima = grade.Modelo()->ColumnOfField("MIL");
  grade.setCurrentIndex(grade.model()->index(antes, ultima));
  grade.setFocus();
  QTest::keyClick(&grade, Qt::Key_Tab);
  EXPECT_EQ(grade.currentIndex().row(), antes);
  EXPECT_EQ(grade.currentIndex().column(), ultima);
  QTest::keyClick(&grade, Qt::Key_Escape);  // drops the waiting row
  EXPECT_EQ(grade.ModeloEdicao()->LinhaNova(), -1);
  QTest::keyClick(&grade, Qt::Key_Escape);
  EXPECT_TRUE(tela.isVisible()) << "Esc means nothing on this screen";
  tela.reject();
  EXPECT_FALSE(tela.isVisible());
}

TEST_F(ArvorePostoTest, PositionListIsReplacedWhole) {
  Conn().ExecSQL("INSERT INTO BICOSAP (NRBICO, STATUS) VALUES ('099', 'OLD')");
  EXPECT_EQ(fuel::AtualizarPosicoes(Dm()), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOSAP"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOSAP WHERE STATUS IS NULL AND PRECO_LITRO = 0 AND LITRAGEM = 0"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOSAP WHERE NRBICO = '001' AND NRTANQUE = '001' AND NRBOMBA = '001' "
                   "AND NRBICO_CONCENTRADOR = '01' AND POSICAO_ST_CONCENTRADOR = 3 AND CODIGO = 7 "
                   "AND TABELA_PRECO = '2' AND ID_CONTRIBUINTE = 1"),
            1);
  // A failure half-way leaves the last list as it was.
  RecusarInsercao("BICOSAP");
  testing_ui::MessageRecorder mensagens;
  fuel::TFormCadAutomacao tela(Dm(), Cad());
  tela.AtualizarPosicoesClick();
  EXPECT_FALSE(mensagens.Saw("Posições atualizadas com sucesso!"));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOSAP"), 2);
}

}  // namespace
