/*
 * Checks the table model over a dataset in both directions: changes to the dataset show up as
 * rows, and edits and row moves made in the model reach the dataset. The fixture builds a dataset
 * of three fields, one of them hidden, and each test adds its own rows. The closing tests cover
 * the modal handler seam and the lifetime of the wait window.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>

#include "platform/db/ClientDataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/Seams.h"
#include "tests/ui/ScreenTest.h"

namespace {

class ModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    cds_.FieldDefs().Add("ID", db::TFieldType::Integer);
    cds_.FieldDefs().Add("NOME", db::TFieldType::String, 40);
    cds_.FieldDefs().Add("SEGREDO", db::TFieldType::String, 40);
    cds_.CreateDataSet();
    // With this field hidden the model has two columns: ID is column 0 and NOME is column 1, the
    // numbers used throughout these tests.
    cds_.FieldByName("SEGREDO").Visible = false;
    cds_.FieldByName("NOME").DisplayLabel = "Nome";
  }
  void Add(int id, const std::string& nome) {
    cds_.Append();
    cds_.FieldByName("ID").SetAsInteger(id);
    cds_.FieldByName("NOME").SetAsString(nome);
    cds_.Post();
  }
  // Reads a cell as the grid would, through the model's display role.
  QString Cell(const ui::TDataSetModel& m, int row, int col) const {
    return m.data(m.index(row, col)).toString();
  }
  db::TClientDataSet cds_{"cds"};
};

TEST_F(ModelTest, ShowsVisibleFieldsWithTheirLabels) {
  Add(1, "Ana");
  Add(2, "Beto");
  ui::TDataSetModel model(&cds_);
  model.SetDataSet(nullptr);
  model.SetDataSet(&cds_);  // re-reads the columns
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "ID");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Nome");
  EXPECT_EQ(Cell(model, 1, 1), "Beto");
  // A field without a column answers -1.
  EXPECT_EQ(model.ColumnOfField("segredo"), -1);
  // Masking with AlignRight lets the model add a vertical alignment without failing the check.
  EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight,
            Qt::AlignRight);
}

TEST_F(ModelTest, EditableFieldsTakeTypedTextAndRefuseWhatTheyCannotHold) {
  Add(1, "Ana");
  Add(2, "Beto");
  ui::TDataSetModel model(&cds_);
  // Nothing is editable until SetEditableFields names it, and setData must refuse by itself, not
  // just through the flags.
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 1), "Ada"));
  // The names match in any letter case: "nome" opens the NOME column.
  model.SetEditableFields({"nome", "ID"});
  EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(model.index(1, 1), "Bia"));
  // One setData call does the whole edit: it goes to the row, writes and posts. The dataset is
  // back in Browse on record 2, as RecNo counts from 1 and model rows from 0.
  EXPECT_EQ(cds_.State(), db::TDataSetState::Browse);
  EXPECT_EQ(cds_.RecNo(), 2);
  EXPECT_EQ(cds_.FieldByName("NOME").AsString(), "Bia");
  // "um" is not an integer, so the edit must be undone: the dataset returns to Browse and the ID
  // is still 1.
  EXPECT_FALSE(model.setData(model.index(0, 0), "um"));
  EXPECT_EQ(cds_.State(), db::TDataSetState::Browse);
  cds_.First();
  EXPECT_EQ(cds_.FieldByName("ID").AsInteger(), 1);
  // A read-only field stays locked even when it is in the editable list.
  cds_.FieldByName("ID").ReadOnly = true;
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(ModelTest, FollowsPostsDeletesAndFilters) {
  ui::TDataSetModel model(&cds_);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  Add(1, "Ana");
  Add(2, "Beto");
  EXPECT_EQ(model.rowCount(), 2);
  // The test asks for at least one signal, so the model is free to group or repeat its insertions.
  EXPECT_GE(inserted.count(), 1);

  cds_.First();
  cds_.Edit();
  cds_.FieldByName("NOME").SetAsString("Ana Maria");
  cds_.Post();
  EXPECT_EQ(Cell(model, 0, 1), "Ana Maria");

  // The cursor is still on the first record after the post, so "Ana Maria" goes and "Beto" moves
  // up to row 0.
  cds_.Delete();
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(Cell(model, 0, 1), "Beto");

  Add(3, "Carla");
  // Of the records left, 2 and 3, only 3 passes the filter, so Carla becomes row 0.
  cds_.SetFilter([](const db::TDataSet& ds) { return ds.FieldByName("ID").AsInteger() == 3; });
  cds_.SetFiltered(true);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(Cell(model, 0, 1), "Carla");
  // Closing takes away the columns as well as the rows.
  cds_.Close();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(ModelTest, GridRowAndCursorFollowEachOther) {
  Add(1, "Ana");
  Add(2, "Beto");
  ui::TDataSetModel model(&cds_);
  QSignalSpy moved(&model, &ui::TDataSetModel::CurrentRowMoved);
  model.MoveToRow(0);
  EXPECT_EQ(cds_.FieldByName("NOME").AsString(), "Ana");
  EXPECT_EQ(model.CurrentRow(), 0);
  // Here the dataset moves first and the model must follow and signal it, the reverse of
  // MoveToRow.
  cds_.Last();
  EXPECT_EQ(model.CurrentRow(), 1);
  EXPECT_GE(moved.count(), 1);
  model.MoveToRow(7);  // outside the grid: nothing moves
  EXPECT_EQ(model.CurrentRow(), 1);
}

// The dataset is destroyed at the end of the inner block while still attached. The model must let
// go of it and become empty, not keep a dangling pointer.
TEST_F(ModelTest, OutlivesItsDataSet) {
  ui::TDataSetModel model;
  {
    db::TClientDataSet shortLived("tmp");
    shortLived.FieldDefs().Add("ID", db::TFieldType::Integer);
    shortLived.CreateDataSet();
    shortLived.Append();
    shortLived.FieldByName("ID").SetAsInteger(7);
    shortLived.Post();
    model.SetDataSet(&shortLived);
    ASSERT_EQ(model.rowCount(), 1);
  }
  EXPECT_EQ(model.DataSet(), nullptr);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

// Nests two scoped handlers to show that the inner one hides the outer and that each puts back
// what it found.
TEST(Seams, ModalHandlerAnswersOrFallsThrough) {
  testing_ui::App();
  QDialog dialog;
  {
    ui::ScopedModalHandler handler([](QDialog&) -> std::optional<int> { return 42; });
    EXPECT_EQ(ui::ShowModal(dialog), 42);
    {
      ui::ScopedModalHandler inner([](QDialog& d) -> std::optional<int> {
        // done() sets the dialog's result without a modal loop, so the handler can answer with it
        // as a real closing would.
        d.done(7);
        return d.result();
      });
      EXPECT_EQ(ui::ShowModal(dialog), 7);
    }
    EXPECT_EQ(ui::ShowModal(dialog), 42);  // the outer handler is back
  }
  // Both handlers are gone and the slot is empty again, so ShowModal would run the dialog itself.
  EXPECT_FALSE(ui::CurrentModalHandler());
}

// FormWait is null outside the work, and it is the outermost WaitWindow that creates and removes
// the window.
TEST(Seams, WaitWindowLivesForTheWork) {
  testing_ui::App();
  EXPECT_EQ(ui::FormWait, nullptr);
  {
    ui::WaitWindow wait("Carregando Dados da Nota...");
    ASSERT_NE(ui::FormWait, nullptr);
    EXPECT_EQ(ui::FormWait->LabelMensagem->text(), "Carregando Dados da Nota...");
    {
      ui::WaitWindow nested("Outro passo");  // reuses the window that exists
      EXPECT_EQ(ui::FormWait->LabelMensagem->text(), "Outro passo");
    }
    // The end of the nested object must not close a window it did not create.
    EXPECT_NE(ui::FormWait, nullptr);
  }
  EXPECT_EQ(ui::FormWait, nullptr);
}

}  // namespace
