// The search dialog as its callers use it: a dataset with rows, the fields
// offered for filtering, a modal showing and the chosen row read afterwards.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/dm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::TDateTime;

// Stands in for a caller of the dialog with an in-memory dataset, so no database is involved. The
// dataset belongs to the fixture and outlives the dialogs a test opens on it; filters and the
// current row are therefore shared state, and several tests check what one dialog leaves behind
// for the next.
class FormPesquisaPadraoTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    produtos_.FieldDefs().Add("ID", db::TFieldType::Integer);
    produtos_.FieldDefs().Add("DESCRICAO", db::TFieldType::String, 60);
    produtos_.FieldDefs().Add("PESO", db::TFieldType::Float);
    produtos_.FieldDefs().Add("VALOR_VENDA", db::TFieldType::Currency);
    produtos_.FieldDefs().Add("CADASTRO", db::TFieldType::DateTime);
    produtos_.CreateDataSet();
    // DESCRICAO alone gets a display label, so the first column of the filter list must show
    // "Descrição" for it and not the field name.
    produtos_.FieldByName("DESCRICAO").DisplayLabel = "Descrição";
    // The rows are picked for the filter cases: two share the ID 5, two share the weight 0,2, row
    // 2 has the day and month of row 1 swapped, row 3 has the date of row 1 plus a time, row 4
    // contains a quote and row 8 is in lower case. Changing one of them shifts the expected lists
    // below.
    const struct {
      int id;
      const char* descricao;
      double peso;
      const char* valor;
      TDateTime cadastro;
    } linhas[] = {
        {1, "ABACAXI", 1.5, "4,50", TDateTime::EncodeDate(2024, 11, 5)},
        {2, "ABRIDOR DE LATAS", 0.2, "12,00", TDateTime::EncodeDate(2024, 5, 11)},
        {3, "CABO USB", 0.1, "19,90", TDateTime::EncodeDateTime(2024, 11, 5, 10, 30, 0)},
        {4, "D'AGUA MINERAL 500ML", 0.5, "2,50", TDateTime::EncodeDate(2023, 1, 2)},
        {5, "XAROPE", 0.2, "8,00", TDateTime::EncodeDate(2024, 11, 5)},
        {5, "XICARA", 0.3, "15,00", TDateTime::EncodeDate(2024, 2, 1)},
        {7, "BOTIJAO GAS 13KG", 13, "110,00", TDateTime::EncodeDate(2024, 3, 3)},
        {8, "gasolina aditivada", 1, "6,19", TDateTime::EncodeDate(2024, 3, 3)},
    };
    for (const auto& l : linhas) {
      produtos_.Append();
      produtos_.FieldByName("ID").SetAsInteger(l.id);
      produtos_.FieldByName("DESCRICAO").SetAsString(l.descricao);
      produtos_.FieldByName("PESO").SetAsFloat(l.peso);
      produtos_.FieldByName("VALOR_VENDA").SetAsString(l.valor);
      produtos_.FieldByName("CADASTRO").SetAsDateTime(l.cadastro);
      produtos_.Post();
    }
    // Appending leaves the last row current; a caller hands its dataset over standing on the
    // first.
    produtos_.First();
  }

  // A dialog as a caller prepares it, shown (not modally, so that the test
  // can type into it).
  std::unique_ptr<core::TFormPesquisaPadrao> Abrir() {
    auto dialogo = std::make_unique<core::TFormPesquisaPadrao>(dm_);
    dialogo->dsPesquisa->SetDataSet(&produtos_);
    // The order of this list is the order of the filter rows, and Filtrar relies on it: its second
    // value goes to DESCRICAO, its fifth to CADASTRO.
    for (const char* campo : {"ID", "DESCRICAO", "PESO", "VALOR_VENDA", "CADASTRO"})
      dialogo->ListaField().Add(&produtos_.FieldByName(campo));
    dialogo->setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    dialogo->show();
    return dialogo;
  }

  // Types the values (one per filter row, empty to leave a row blank) and
  // presses Enter in the list.
  static void Filtrar(core::TFormPesquisaPadrao& dialogo, const std::vector<const char*>& valores) {
    // Rows past the end of the list keep what was typed before; a row has to be passed as empty to
    // be cleared.
    for (int i = 0; i < static_cast<int>(valores.size()); ++i) dialogo.EditorValor(i)->setText(valores[i]);
    // Enter is pressed in the first row whichever row was filled in, because it applies the values
    // of all rows together.
    QLineEdit* editor = dialogo.EditorValor(0);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
  }

  // RecordCount counts the rows the filter lets through, so this lists what the grid offers, in
  // dataset order. Column 0 is ID, the first field defined.
  std::vector<long long> Ids() {
    std::vector<long long> ids;
    for (int r = 0; r < produtos_.RecordCount(); ++r) ids.push_back(produtos_.RowValue(r, 0).AsInteger());
    return ids;
  }

  core::Tdm dm_;
  db::TClientDataSet produtos_{"sqlTemp2"};
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(FormPesquisaPadraoTest, ShowsOneFilterRowAndOneColumnPerField) {
  auto dialogo = Abrir();
  EXPECT_EQ(dialogo->LabelTitulo->text(), "Pesquisa de Produtos");
  ASSERT_EQ(dialogo->ListaPesquisa->rowCount(), 5);
  EXPECT_EQ(dialogo->ListaPesquisa->horizontalHeaderItem(0)->text(), "Campo de Pesquisa");
  EXPECT_EQ(dialogo->ListaPesquisa->horizontalHeaderItem(1)->text(), "Informação de Pesquisa");
  EXPECT_EQ(dialogo->ListaPesquisa->item(1, 0)->text(), "Descrição");
  EXPECT_FALSE(dialogo->GridFicha->isVisible()) << "only a search of the products table shows the technical sheet";
  EXPECT_EQ(dialogo->dsPesquisa->rowCount(), 8);
}

TEST_F(FormPesquisaPadraoTest, FiltersByTheTypeOfEachField) {
  // No case leaves exactly one row, since that would choose it and close the dialog. In the first
  // one "ab" matches ABACAXI and ABRIDOR, while CABO has the letters further in. In the date case,
  // reading the month first would bring row 2, dated 11 May. In the money case row 7 does cost
  // 110,00, and still all eight rows stay.
  const struct {
    std::vector<const char*> valores;  // ID, DESCRICAO, PESO, VALOR_VENDA, CADASTRO
    std::vector<long long> ids;
  } casos[] = {
      {{"", "ab"}, {1, 2}},                   // a prefix, upper-cased: not CABO
      {{"5", "x"}, {5, 5}},                   // both rows kept
      {{"", "", "0,2"}, {2, 5}},              // a decimal in Brazilian form
      {{"", "", "0.2"}, {2, 5}},
      {{"", "", "", "", "05/11/2024"}, {1, 5}},  // day 05, month 11; not the row with a time
      {{"", "%GAS"}, {7, 8}},                 // the typed LIKE wildcard; case ignored
      {{"", "", "", "110,00"}, {1, 2, 3, 4, 5, 5, 7, 8}},  // a money value is ignored
      {{"", "ZZZ"}, {}},
  };
  for (const auto& caso : casos) {
    auto dialogo = Abrir();
    Filtrar(*dialogo, caso.valores);
    EXPECT_EQ(Ids(), caso.ids) << caso.valores.size();
    EXPECT_TRUE(dialogo->isVisible()) << "more or fewer than one row keeps the dialog open";
    EXPECT_FALSE(dialogo->Confirma());
  }
  // The money value that was ignored is not reported either.
  EXPECT_TRUE(mensagens_.Messages().empty());
}

TEST_F(FormPesquisaPadraoTest, ASingleRowLeftIsChosenAtOnce) {
  auto dialogo = Abrir();
  Filtrar(*dialogo, {"", "d'agua"});  // the quote is plain text
  EXPECT_EQ(dialogo->result(), QDialog::Accepted);
  EXPECT_TRUE(dialogo->Confirma());
  EXPECT_FALSE(dialogo->isVisible());
  // The caller gets the choice as the dataset's current row, here the one description that starts
  // with D'AGUA.
  EXPECT_EQ(produtos_.FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(dialogo->EditorValor(1)->text(), "") << "closing clears the typed values";
}

// The narrowing belongs to the dialog: once it is closed, chosen or not, the
// dataset shows all its rows again (the next caller of a shared dataset sees
// its own statement's rows only), and a chosen row stays current.
TEST_F(FormPesquisaPadraoTest, ClosingTakesTheNarrowingOffAndKeepsTheChosenRow) {
  auto escolhido = Abrir();
  // "xa" leaves XAROPE alone, as XICARA starts with XI, so the dialog accepts and closes by
  // itself.
  Filtrar(*escolhido, {"", "xa"});
  ASSERT_EQ(escolhido->result(), QDialog::Accepted);
  EXPECT_FALSE(produtos_.Filtered());
  EXPECT_EQ(produtos_.RecordCount(), 8);
  EXPECT_EQ(produtos_.FieldByName("DESCRICAO").AsString(), "XAROPE");

  auto fechado = Abrir();
  Filtrar(*fechado, {"", "ab"});
  // Makes sure the filter was really on; otherwise the count of 8 after closing would say nothing.
  ASSERT_EQ(Ids(), (std::vector<long long>{1, 2}));
  fechado->btnFechar->click();
  EXPECT_FALSE(produtos_.Filtered());
  EXPECT_EQ(produtos_.RecordCount(), 8);
}

TEST_F(FormPesquisaPadraoTest, AValueThatIsNotANumberOrADateIsRefused) {
  // Each value fails in its own way: a letter after a digit, two decimal commas, a date of the
  // right shape that the calendar does not have, and plain text.
  const struct {
    std::vector<const char*> valores;
    const char* mensagem;
  } casos[] = {
      {{"5A"}, "Favor informar um número válido para ID"},
      {{"", "", "1,2,3"}, "Favor informar um número válido para PESO"},
      {{"", "", "", "", "31/02/2024"}, "Favor informar uma data válida (dd/mm/aaaa) para CADASTRO"},
      {{"", "", "", "", "ONTEM"}, "Favor informar uma data válida (dd/mm/aaaa) para CADASTRO"},
  };
  for (const auto& caso : casos) {
    // A recorder for each case keeps the earlier messages out, so the comparison demands exactly
    // one.
    testing_ui::MessageRecorder mensagens;
    auto dialogo = Abrir();
    Filtrar(*dialogo, {"", "ab"});
    // All but the first case also blank the description, so a filter applied in spite of the error
    // would bring rows other than 1 and 2 back.
    Filtrar(*dialogo, caso.valores);
    EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{caso.mensagem});
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(Ids(), (std::vector<long long>{1, 2})) << "the previous filter stands: " << caso.mensagem;
  }
}

TEST_F(FormPesquisaPadraoTest, EscAndTheCloseButtonChooseNothing) {
  auto dialogo = Abrir();
  dialogo->EditorValor(1)->setText("AB");
  dialogo->EditorValor(1)->setFocus();
  // The text was typed but never applied with Enter; Esc must still clear it and leave the dialog
  // without a choice.
  QTest::keyClick(dialogo->EditorValor(1), Qt::Key_Escape);
  EXPECT_EQ(dialogo->result(), QDialog::Rejected);
  EXPECT_FALSE(dialogo->Confirma());
  EXPECT_EQ(dialogo->EditorValor(1)->text(), "");

  auto outro = Abrir();
  outro->btnFechar->click();
  EXPECT_EQ(outro->result(), QDialog::Rejected);
  EXPECT_FALSE(outro->Confirma());
}

TEST_F(FormPesquisaPadraoTest, EnterOrADoubleClickInTheGridChoosesTheRow) {
  auto dialogo = Abrir();
  dialogo->GridPesquisa->setFocus();
  // Row 2 of the unfiltered model is the third record, CABO USB. Making it current in the grid
  // must move the dataset as well, because the dataset is where the caller reads the choice.
  dialogo->GridPesquisa->setCurrentIndex(dialogo->dsPesquisa->index(2, 0));
  QTest::keyClick(dialogo->GridPesquisa, Qt::Key_Return);
  EXPECT_EQ(dialogo->result(), QDialog::Accepted);
  EXPECT_EQ(produtos_.FieldByName("DESCRICAO").AsString(), "CABO USB");

  auto outro = Abrir();
  Filtrar(*outro, {"", "ZZZ"});
  outro->GridPesquisaDblClick();
  EXPECT_TRUE(outro->isVisible()) << "an empty grid offers nothing to choose";
  EXPECT_FALSE(outro->Confirma());
}

TEST_F(FormPesquisaPadraoTest, ShowingSwitchesAnEarlierFilterOff) {
  // Lets row 1 through and hides the other seven, so a count of 8 can come only from the dialog
  // switching the filter off.
  produtos_.SetFilter([](const db::TDataSet& d) { return d.FieldByName("ID").AsInteger() == 1; });
  produtos_.SetFiltered(true);
  auto dialogo = Abrir();
  EXPECT_EQ(produtos_.RecordCount(), 8);
}

// "Novo" appears only where the caller can register a row; the row it
// registers is read again and chosen, and nothing saved leaves the dialog
// as it was.
TEST_F(FormPesquisaPadraoTest, NewRegistersARowAndChoosesIt) {
  EXPECT_FALSE(Abrir()->btnNovo->isVisible());

  // Built by hand and not by Abrir because Incluir has to be set before show() for the button to
  // appear.
  auto dialogo = std::make_unique<core::TFormPesquisaPadrao>(dm_);
  dialogo->dsPesquisa->SetDataSet(&produtos_);
  dialogo->ListaField().Add(&produtos_.FieldByName("DESCRICAO"));
  // Empty stands for a registration given up. The callback holds it by reference, so filling it in
  // later changes what the second click does.
  std::optional<rtl::Variant> novo;
  int chamadas = 0;
  dialogo->Incluir = [&](QWidget* pai) -> std::optional<rtl::Variant> {
    ++chamadas;
    EXPECT_EQ(pai, dialogo.get());
    if (novo) {
      produtos_.Append();
      produtos_.FieldByName("ID").SetAsInteger(novo->AsInteger());
      produtos_.FieldByName("DESCRICAO").SetAsString("PRODUTO NOVO");
      produtos_.Post();
    }
    return novo;
  };
  dialogo->show();
  ASSERT_TRUE(dialogo->btnNovo->isVisible());
  // DESCRICAO is the one field offered here, so the first value belongs to it. "PRODUTO NOVO" does
  // not start with AB, and the dialog must find the new row all the same.
  Filtrar(*dialogo, {"AB"});  // a filter that the new row does not meet
  dialogo->btnNovo->click();  // nothing saved
  EXPECT_TRUE(dialogo->isVisible());
  EXPECT_FALSE(dialogo->Confirma());

  novo = rtl::Variant(40);
  dialogo->btnNovo->click();
  // One call for each click, the fruitless first one included.
  EXPECT_EQ(chamadas, 2);
  EXPECT_TRUE(dialogo->Confirma());
  EXPECT_EQ(dialogo->result(), QDialog::Accepted);
  EXPECT_EQ(produtos_.FieldByName("DESCRICAO").AsString(), "PRODUTO NOVO");
}

TEST_F(FormPesquisaPadraoTest, AProductSearchShowsTheTechnicalSheetOfTheProduct) {
  db::TClientDataSet ficha("cdsFicha");
  ficha.FieldDefs().Add("CAMPO", db::TFieldType::String, 40);
  ficha.FieldDefs().Add("VALOR", db::TFieldType::String, 40);
  ficha.CreateDataSet();
  // This pointer is static and shared by all dialogs, while ficha is local. It has to be cleared
  // before the test returns, so the checks in between are EXPECTs: a failing ASSERT would leave
  // the test early and skip the reset.
  core::TFormPesquisaPadrao::FichaProdutos = &ficha;
  // The name of the dataset is what makes this a product search; under the fixture's own name the
  // sheet stayed hidden.
  produtos_.SetName("PRODUTOS");
  auto dialogo = Abrir();
  EXPECT_TRUE(dialogo->GridFicha->isVisible());
  const ui::TDataSetModel& modelo = *dialogo->GridFicha->Modelo();
  // The column is looked up by field name because its heading is a text of its own: VALOR is shown
  // as INFORMAÇÃO.
  EXPECT_EQ(modelo.headerData(modelo.ColumnOfField("VALOR"), Qt::Horizontal).toString(),
            QString::fromUtf8("INFORMAÇÃO"));
  core::TFormPesquisaPadrao::FichaProdutos = nullptr;
}

}  // namespace
