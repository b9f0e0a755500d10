// The grid that edits a table: adding a row (Insert, Down past the last row,
// typing into an empty table), the waiting row saved when the cursor leaves
// it, kept with its values when a required column is empty or the rules
// refuse it, dropped with Esc, and deleting with a confirmation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "cashier/screens/GradeEdicao.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TGradeEdicao;
using cashier::TOpcoesEdicao;

// Each test starts from an in-memory table holding rows 1/PRIMEIRO and 2/SEGUNDO at indexes 0 and
// 1. A row being added therefore shows at index 2, while RecordCount() stays at 2 until that row
// is really posted. The table's own events stand in for the business rules, so refusals come from
// the dataset and not from the grid.
class GradeEdicaoTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    tabela_.FieldDefs().Add("NUMERO", db::TFieldType::Integer);
    tabela_.FieldDefs().Add("NOME", db::TFieldType::String, 20);
    tabela_.FieldDefs().Add("VOLUME", db::TFieldType::Float);
    tabela_.FieldDefs().Add("DATA", db::TFieldType::Date);
    tabela_.CreateDataSet();
    // Linha() overwrites this default, so NOVO shows on rows that the grid itself starts.
    tabela_.OnNewRecord = [](db::TDataSet& d) { d.FieldByName("NOME").SetAsString("NOVO"); };
    // Set before the seed rows, which therefore pass the rule too. The exception's text is what
    // the tests expect to see as the message.
    tabela_.BeforePost = [](db::TDataSet& d) {
      if (d.FieldByName("NUMERO").AsInteger() <= 0) throw std::runtime_error("Número inválido.");
    };
    Linha(1, "PRIMEIRO");
    Linha(2, "SEGUNDO");
  }

  // Goes straight to the dataset, without the grid. Post runs BeforePost, so a numero of zero or
  // less would throw here.
  void Linha(int numero, const char* nome) {
    tabela_.Append();
    tabela_.FieldByName("NUMERO").SetAsInteger(numero);
    tabela_.FieldByName("NOME").SetAsString(nome);
    tabela_.Post();
  }

  // The grid with adding and deleting on, NUMERO required.
  TGradeEdicao& Grade(bool confirmar = true,
                      std::vector<core::TGridDados::TColuna> colunas = {
                          {"NUMERO", "Número"}, {"NOME", "Nome"}, {"VOLUME", "Volume"}}) {
    TOpcoesEdicao opcoes;
    opcoes.Incluir = opcoes.Excluir = true;
    opcoes.ConfirmarExclusao = confirmar;
    opcoes.Obrigatorios = {"NUMERO"};
    // DATA is in the set although the default columns leave it out, so a test can show it by
    // passing its own column list. A second call in the same test destroys the first grid and
    // leaves earlier references to it dangling.
    grade_ = std::make_unique<TGradeEdicao>(nullptr, tabela_, "Grade",
                                            std::set<std::string>{"NUMERO", "NOME", "VOLUME", "DATA"},
                                            std::move(colunas), opcoes);
    grade_->show();
    grade_->setFocus();
    return *grade_;
  }
  // Needs Grade() to have been called first: until then grade_ is null, and Celula, Texto and
  // Digitar all come through here.
  cashier::TModeloEdicao& Modelo() { return *grade_->ModeloEdicao(); }
  // Finds the column by field name, so a test keeps working when it shows the columns in another
  // order.
  QModelIndex Celula(int linha, const char* campo) {
    return Modelo().index(linha, Modelo().ColumnOfField(campo));
  }
  QString Texto(int linha, const char* campo) { return Modelo().data(Celula(linha, campo)).toString(); }
  // Writes through the model with no editor, focus or key involved; the tests of the cell editors
  // send real keys instead.
  bool Digitar(int linha, const char* campo, const char* texto) { return Modelo().setData(Celula(linha, campo), texto); }

  // Declared before grade_, so it is destroyed after it: the grid holds a reference to this table.
  db::TClientDataSet tabela_{"TABELA"};
  std::unique_ptr<TGradeEdicao> grade_;
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(GradeEdicaoTest, InsertAddsAWaitingRowThatIsSavedWhenTheCursorLeavesIt) {
  TGradeEdicao& grade = Grade();
  // Connected before the row is started, so that the count of 0 while it waits and 1 after Down
  // covers its whole life.
  QSignalSpy gravadas(&Modelo(), &cashier::TModeloEdicao::LinhaGravada);
  QTest::keyClick(&grade, Qt::Key_Insert);
  ASSERT_EQ(Modelo().LinhaNova(), 2);
  // The model counts the waiting row, the table does not: 3 here against a RecordCount() of 2
  // below.
  EXPECT_EQ(Modelo().rowCount(), 3);
  EXPECT_EQ(grade.currentIndex().row(), 2);
  EXPECT_EQ(Texto(2, "NOME"), "NOVO") << "the dataset's default shows";
  EXPECT_TRUE(Modelo().data(Celula(2, "NOME"), Qt::BackgroundRole).isValid()) << "tinted while not saved";
  EXPECT_FALSE(Modelo().data(Celula(1, "NOME"), Qt::BackgroundRole).isValid());

  EXPECT_TRUE(Digitar(2, "NOME", "TERCEIRO"));
  EXPECT_TRUE(Digitar(2, "NUMERO", "3"));
  EXPECT_EQ(Texto(2, "NOME"), "TERCEIRO");
  EXPECT_EQ(tabela_.RecordCount(), 2) << "saved only when left";
  EXPECT_EQ(gravadas.count(), 0);

  // Down on the waiting row saves it but does not start another, hence LinhaNova() at -1 with the
  // cursor still on index 2.
  QTest::keyClick(&grade, Qt::Key_Down);
  EXPECT_EQ(Modelo().LinhaNova(), -1);
  ASSERT_EQ(tabela_.RecordCount(), 3);
  ASSERT_TRUE(tabela_.Locate("NUMERO", {3}));
  EXPECT_EQ(tabela_.FieldByName("NOME").AsString(), "TERCEIRO");
  EXPECT_EQ(grade.currentIndex().row(), 2) << "the cursor stays on the saved row";
  EXPECT_EQ(gravadas.count(), 1);
  EXPECT_TRUE(mensagens_.Texts().empty());
}

TEST_F(GradeEdicaoTest, ARowTypedThroughTheCellEditorsKeepsEveryColumn) {
  TGradeEdicao& grade = Grade();
  // The keys below go to QApplication::focusWidget(), which is null unless one of the
  // application's windows is active.
  QApplication::setActiveWindow(&grade);
  grade.setFocus();
  QTest::keyClick(&grade, Qt::Key_Insert);
  // Each cell's editor opened by typing; Tab goes on to the next column.
  QTest::keyClicks(&grade, "7");
  // The first digit opened an editor that took the focus, so the next keys go to the focused
  // widget and no longer to the grid. It is asked for again at each step because Tab moves on to
  // another cell's editor.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(grade.currentIndex().row(), 2);
  EXPECT_EQ(grade.currentIndex().column(), Modelo().ColumnOfField("NOME"));
  QTest::keyClicks(QApplication::focusWidget(), "SETIMO");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Typed with a decimal comma; the table must hold 12.5.
  QTest::keyClicks(QApplication::focusWidget(), "12,5");
  EXPECT_EQ(tabela_.RecordCount(), 2);
  // Down in the last cell's editor: what it holds is kept, and the row saved.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ASSERT_EQ(tabela_.RecordCount(), 3);
  ASSERT_TRUE(tabela_.Locate("NUMERO", {7}));
  EXPECT_EQ(tabela_.FieldByName("NOME").AsString(), "SETIMO");
  EXPECT_DOUBLE_EQ(tabela_.FieldByName("VOLUME").AsFloat(), 12.5);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(mensagens_.Texts().empty()) << mensagens_.Texts().front();
}

// A cell's text that is no value is refused: Down then saves nothing, the
// editor stays with what was typed, and Esc still drops the whole row.
TEST_F(GradeEdicaoTest, ARefusedCellKeepsTheNewRowWaiting) {
  TGradeEdicao& grade = Grade();
  QApplication::setActiveWindow(&grade);
  grade.setFocus();
  QTest::keyClick(&grade, Qt::Key_Insert);
  QTest::keyClicks(&grade, "7");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // The second Tab passes over NOME, which keeps its default, and reaches VOLUME, a Float column
  // where "abc" is no number.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "abc");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(mensagens_.Saw("Valor inválido: abc"));
  EXPECT_EQ(tabela_.RecordCount(), 2);
  // The cast also proves that the focus is still in a cell editor and did not fall back to the
  // grid.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QString("abc"));
  QTest::keyClick(editor, Qt::Key_Escape);  // leaves the editor
  QTest::keyClick(&grade, Qt::Key_Escape);  // drops the row
  EXPECT_EQ(tabela_.RecordCount(), 2);
  // The 7 had already been accepted in its own cell, so this shows that Esc discards accepted
  // values along with the refused one.
  EXPECT_FALSE(tabela_.Locate("NUMERO", {7}));
}

// A date cell typed as the date editors are: its eight digits without the
// slashes are the date. A date that does not exist is told, and Tab leaves
// it in its editor, as typed, on its column, to be corrected.
TEST_F(GradeEdicaoTest, ADateCellTakesItsDigitsAndTabKeepsARefusedDateAsTyped) {
  // DATA comes right after NUMERO here, so a single Tab from the number reaches it.
  TGradeEdicao& grade =
      Grade(true, {{"NUMERO", "Número"}, {"DATA", "Data"}, {"NOME", "Nome"}, {"VOLUME", "Volume"}});
  QApplication::setActiveWindow(&grade);
  grade.setFocus();
  QTest::keyClick(&grade, Qt::Key_Insert);
  QTest::keyClicks(&grade, "7");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Read as day, month, year: 31 February 2027, which does not exist.
  QTest::keyClicks(QApplication::focusWidget(), "31022027");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(mensagens_.Saw("Data inválida: 31022027"));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "the editor stays open";
  EXPECT_EQ(editor->text(), QString("31022027"));
  EXPECT_EQ(grade.currentIndex().column(), Modelo().ColumnOfField("DATA"));

  // The refused text is still in the editor; without selecting it, the new digits would be added
  // to it instead of replacing it.
  editor->selectAll();
  QTest::keyClicks(editor, "01122026");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(grade.currentIndex().column(), Modelo().ColumnOfField("NOME")) << "a real date moves on";
  EXPECT_EQ(Texto(2, "DATA"), "01/12/2026");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ASSERT_TRUE(tabela_.Locate("NUMERO", {7}));
  EXPECT_EQ(rtl::DateToStr(tabela_.FieldByName("DATA").AsDateTime()), "01/12/2026");
  // The one message is the refusal of 31022027; neither the corrected date nor the saving of the
  // row adds another.
  EXPECT_EQ(mensagens_.Texts().size(), 1u);
}

TEST_F(GradeEdicaoTest, LeavingARowWithoutItsRequiredColumnNamesTheColumnAndKeepsTheRow) {
  TGradeEdicao& grade = Grade();
  grade.IncluirLinha();
  Digitar(2, "VOLUME", "150");
  // The cursor is moved by code, not by a key, so the row must also be held when it is left this
  // way.
  grade.setCurrentIndex(Celula(0, "NOME"));
  // Runs whatever the grid queued in answer to the move, so the checks see where the cursor
  // finally settles.
  QCoreApplication::processEvents();
  // Comparing the whole list proves the message is given once. It names the column by its title,
  // Número, not by its field, NUMERO.
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"O campo \"Número\" é obrigatório."});
  EXPECT_EQ(Modelo().LinhaNova(), 2);
  EXPECT_EQ(grade.currentIndex().row(), 2) << "the cursor goes back to the row";
  EXPECT_EQ(Texto(2, "VOLUME"), "150");
  EXPECT_EQ(tabela_.RecordCount(), 2);
  EXPECT_FALSE(grade.ConcluirEdicao()) << "closing the screen is held up too";
}

TEST_F(GradeEdicaoTest, ARowTheRulesRefuseKeepsWhatWasTypedAndTheCursor) {
  TGradeEdicao& grade = Grade();
  grade.IncluirLinha();
  Digitar(2, "NOME", "ZERO");
  // A zero fills the required column, so the refusal comes from BeforePost (0 <= 0) and not from
  // the check for empty columns.
  Digitar(2, "NUMERO", "0");
  QTest::keyClick(&grade, Qt::Key_Down);
  EXPECT_TRUE(mensagens_.Saw("Número inválido."));
  EXPECT_EQ(grade.currentIndex().row(), 2);
  EXPECT_EQ(tabela_.RecordCount(), 2);
  // A refused Post must not leave the table in insert state; the typed values live on in the
  // waiting row, as the next checks show.
  EXPECT_EQ(tabela_.State(), db::TDataSetState::Browse);
  ASSERT_EQ(Modelo().LinhaNova(), 2);
  EXPECT_EQ(Texto(2, "NOME"), "ZERO");
  // Correcting the one cell is enough. GravarLinhaNova() then saves the row without the cursor
  // having to leave it.
  Digitar(2, "NUMERO", "9");
  EXPECT_TRUE(Modelo().GravarLinhaNova());
  EXPECT_EQ(tabela_.RecordCount(), 3);
  EXPECT_EQ(Modelo().LinhaNova(), -1);
}

TEST_F(GradeEdicaoTest, DownPastTheLastRowAddsOneAndEscDropsIt) {
  TGradeEdicao& grade = Grade();
  // Index 1 is the last stored row, the one from which Down adds.
  grade.setCurrentIndex(Celula(1, "NOME"));
  QTest::keyClick(&grade, Qt::Key_Down);
  EXPECT_EQ(Modelo().LinhaNova(), 2);
  EXPECT_EQ(grade.currentIndex().row(), 2);
  QTest::keyClick(&grade, Qt::Key_Escape);
  EXPECT_EQ(Modelo().LinhaNova(), -1);
  EXPECT_EQ(Modelo().rowCount(), 2);
  EXPECT_TRUE(mensagens_.Texts().empty());

  // Down on a row that is not the last one only moves.
  grade.setCurrentIndex(Celula(0, "NOME"));
  QTest::keyClick(&grade, Qt::Key_Down);
  EXPECT_EQ(Modelo().LinhaNova(), -1);
  EXPECT_EQ(grade.currentIndex().row(), 1);
}

TEST_F(GradeEdicaoTest, TypingIntoAnEmptyTableStartsItsFirstRow) {
  // Emptied before the grid is built, so the grid opens with no row at all and the first one gets
  // index 0.
  tabela_.EmptyDataSet();
  TGradeEdicao& grade = Grade();
  QTest::keyClick(&grade, Qt::Key_5);
  EXPECT_EQ(Modelo().LinhaNova(), 0);
  EXPECT_EQ(grade.currentIndex().row(), 0);
}

TEST_F(GradeEdicaoTest, DeleteAsksFirstAndOnlySimDeletes) {
  TGradeEdicao& grade = Grade();
  grade.setCurrentIndex(Celula(0, "NOME"));
  // Sets the reply to the next question. After 1 the row stays and after 0 it goes, so 0 stands
  // for Sim.
  mensagens_.Script({1});
  QTest::keyClick(&grade, Qt::Key_Delete);
  EXPECT_TRUE(mensagens_.Saw("Confirma a exclusão do registro?"));
  EXPECT_EQ(tabela_.RecordCount(), 2);
  mensagens_.Script({0});
  QTest::keyClick(&grade, Qt::Key_Delete);
  ASSERT_EQ(tabela_.RecordCount(), 1);
  EXPECT_FALSE(tabela_.Locate("NUMERO", {1}));

  // A waiting row goes without a question.
  grade.IncluirLinha();
  // The earlier questions are still recorded, so the check compares counts instead of expecting an
  // empty list.
  const std::size_t perguntas = mensagens_.Texts().size();
  QTest::keyClick(&grade, Qt::Key_Delete);
  EXPECT_EQ(Modelo().LinhaNova(), -1);
  EXPECT_EQ(mensagens_.Texts().size(), perguntas);
}

TEST_F(GradeEdicaoTest, WithoutTheOptionsNoRowIsAddedOrDeleted) {
  // Built without Grade() to leave the options at their defaults. grade_ stays null in this test,
  // so the fixture's helpers cannot be used and cells are addressed by number.
  TGradeEdicao grade(nullptr, tabela_, "Grade", {"NOME"}, {{"NUMERO", "Número"}, {"NOME", "Nome"}});
  grade.show();
  // The last row, where Down would add a row if adding were on.
  grade.setCurrentIndex(grade.Modelo()->index(1, 0));
  for (Qt::Key tecla : {Qt::Key_Insert, Qt::Key_Down, Qt::Key_Delete}) QTest::keyClick(&grade, tecla);
  EXPECT_EQ(grade.ModeloEdicao()->LinhaNova(), -1);
  EXPECT_EQ(tabela_.RecordCount(), 2);
  EXPECT_TRUE(mensagens_.Texts().empty());

  // A stored row's cell is still posted at once through the rules.
  QSignalSpy gravadas(grade.ModeloEdicao(), &cashier::TModeloEdicao::LinhaGravada);
  // Column 1 is NOME, the second in this grid's list. No cursor move follows, yet the table must
  // already hold the value.
  EXPECT_TRUE(grade.ModeloEdicao()->setData(grade.Modelo()->index(0, 1), "MUDADO"));
  tabela_.First();
  EXPECT_EQ(tabela_.FieldByName("NOME").AsString(), "MUDADO");
  EXPECT_EQ(gravadas.count(), 1);
}

}  // namespace

