// The registration base through a small group screen built on it the way
// the registry screens are: search page, edit page, picker mode, row limits.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/Exec.h"
#include "core/screens/base/FormNewCadPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "core/screens/base/tests/TeclaFixture.h"
#include "tests/ui/ScreenTest.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"

namespace {

using core::TCampoPesquisa;
using core::TComparacao;
using testing_core::Tecla;

// A registry screen as the registrations build them on the base.
class TFormCadGrupoTeste : public core::TFormNewCadPadrao {
public:
  // The edits are built inside pnlCadastro, the base's panel for the edit page, and the fields
  // belong to it through Qt's parent ownership.
  explicit TFormCadGrupoTeste(core::Tdm& dm) : TFormNewCadPadrao(dm) {
    setWindowTitle(QStringLiteral("Cadastro de Grupos"));
    auto* campos = new QFormLayout(pnlCadastro);
    EditID = new QLineEdit(pnlCadastro);
    EditID->setReadOnly(true);
    EditDescricao = new QLineEdit(pnlCadastro);
    campos->addRow(QStringLiteral("ID"), EditID);
    campos->addRow(QStringLiteral("Descrição"), EditDescricao);
    // The order of the two search entries is the combo index the tests pass to Pesquisar: 0
    // matches DESCRICAO by prefix, 1 matches ID as a number. The last argument is the key column
    // that the rows come back ordered by.
    DefinirPesquisa("CAD_GRUPO",
                    {{"DESCRIÇÃO", "DESCRICAO", TComparacao::Prefixo}, {"CÓD.", "ID", TComparacao::Numero}},
                    "ID");
  }

  QLineEdit* EditID;
  QLineEdit* EditDescricao;

  void Ac_IncluirExecute() override {
    // Ac_SalvarExecute picks INSERT or UPDATE from this letter, so it has to be set before the
    // user can reach the save.
    vOperacao = "I";
    LimpaCampos();
    TFormNewCadPadrao::Ac_IncluirExecute();
  }

  void Ac_EditarExecute() override {
    vOperacao = "E";
    // Clearing before the test below leaves blank fields, not those of an earlier record, when
    // there is no row to load.
    LimpaCampos();
    // FieldByName needs an open result with a current row, so a search that was never run or found
    // nothing skips the copy.
    if (SQLPesquisa.Active() && !SQLPesquisa.IsEmpty()) {
      EditID->setText(QString::fromStdString(SQLPesquisa.FieldByName("ID").AsString()));
      EditDescricao->setText(QString::fromStdString(SQLPesquisa.FieldByName("DESCRICAO").AsString()));
    }
    TFormNewCadPadrao::Ac_EditarExecute();
  }

  // Checks, writes, then goes back to the list. Both failure paths return before MostrarPesquisa,
  // so a refused or failed save leaves the user on the edit page with the typed text.
  void Ac_SalvarExecute() override {
    // Trim serves the check only: three spaces count as empty, while an accepted description goes
    // to the parameter exactly as typed.
    if (rtl::Trim(EditDescricao->text().toStdString()).empty()) {
      core::TExec::ShowMess("Favor Preencher a Descrição", "Aviso", {"OK"}, core::MessAviso);
      EditDescricao->setFocus();
      return;
    }
    try {
      // The query lives inside the try block, so it is gone before the list is searched again, and
      // an exception from any step of the write reaches the one handler.
      db::TQuery escrita(dm_.RESTDataBase);
      if (vOperacao == "I") {
        escrita.SetSQL("INSERT INTO CAD_GRUPO (DESCRICAO) VALUES (:DESCRICAO)");
      } else {
        escrita.SetSQL("UPDATE CAD_GRUPO SET DESCRICAO = :DESCRICAO WHERE ID = :ID");
        // EditID is read-only and was filled by Ac_EditarExecute, so this is the key of the row
        // that was current when the edit began.
        escrita.ParamByName("ID").SetAsInteger(rtl::StrToInt(EditID->text().toStdString()));
      }
      // Both statements name this parameter alike, so one assignment after the branch serves the
      // insert and the update.
      escrita.ParamByName("DESCRICAO").SetAsString(EditDescricao->text().toStdString());
      escrita.ExecSQL();
    } catch (const std::exception& e) {
      core::TExec::ShowMess(std::string(vOperacao == "I" ? "Erro ao Inserir Grupo " : "Erro ao Editar Grupo ") +
                                e.what(),
                            "Erro", {"OK"}, core::MessError);
      return;
    }
    // Reached only after ExecSQL succeeded. Searching again is what makes the new or changed row
    // appear in the grid without the user asking for it.
    MostrarPesquisa();
    Pesquisa();
    TFormNewCadPadrao::Ac_SalvarExecute();
  }

private:
  void LimpaCampos() {
    EditID->clear();
    EditDescricao->clear();
  }
};

// Gives each test its own CAD_GRUPO table, helpers that drive the screen through its widgets, and
// helpers that read the table directly so that a check does not depend on what the screen shows.
class FormNewCadPadraoTest : public DataModuleTest {
protected:
  void SetUp() override {
    // Qt widgets need an application object, so it must exist before any test builds a form.
    testing_ui::App();
    DataModuleTest::SetUp();
    // The identity column is spelled by the dialect of the open connection, which keeps the CREATE
    // TABLE free of one engine's syntax.
    const db::Dialect& d = Conn().SQLDialect();
    Conn().ExecSQL("CREATE TABLE CAD_GRUPO (" + d.IdentityColumn("ID") + ", DESCRICAO VARCHAR(100))");
  }

  void Grupos(std::initializer_list<const char*> descricoes) {
    // One insert per description makes the ids follow the list: BEBIDAS, CONVENIENCIA, FILTROS
    // become 1, 2, 3, which the code search and the direct reads by id count on.
    for (const char* descricao : descricoes)
      Conn().ExecSQL("INSERT INTO CAD_GRUPO (DESCRICAO) VALUES (:D)", {{"D", descricao}});
  }

  // The form is shown at once because the tests check visibility, focus, painting and keys. The
  // caller owns it, and it is destroyed at the end of the test.
  std::unique_ptr<TFormCadGrupoTeste> Abrir() {
    auto form = std::make_unique<TFormCadGrupoTeste>(Dm());
    form->show();
    return form;
  }

  // Takes the user's path: choose the field, type the text, press the button. An empty text sets
  // no condition and lists the rows up to the row limit.
  static void Pesquisar(TFormCadGrupoTeste& form, int campo, const QString& texto) {
    form.cbxPesquisa->setCurrentIndex(campo);
    form.EditPesquisa->setText(texto);
    form.btnPesquisa->click();
  }

  // The descriptions in the grid, in order.
  static std::vector<std::string> Lista(TFormCadGrupoTeste& form) {
    std::vector<std::string> linhas;
    const ui::TDataSetModel& modelo = *form.dsGridPesquisa;
    // Looking the column up by field name keeps the helper independent of the order in which the
    // grid lays out its columns.
    const int coluna = modelo.ColumnOfField("DESCRICAO");
    for (int r = 0; r < modelo.rowCount(); ++r)
      linhas.push_back(modelo.index(r, coluna).data().toString().toStdString());
    return linhas;
  }

  std::string Descricao(int id) {
    return Conn().ExecScalar("SELECT DESCRICAO FROM CAD_GRUPO WHERE ID = :ID", {{"ID", id}}).AsString();
  }

  long long Linhas() { return Conn().ExecScalar("SELECT COUNT(*) FROM CAD_GRUPO").AsInteger(); }

  // Records the messages the screen raises and answers them. Script queues the answers, each an
  // index into the message's buttons, and they are used up in order.
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(FormNewCadPadraoTest, OpensOnAnEmptySearchPage) {
  // With a row in the table, an inactive query below proves that no search ran, which an empty
  // table could not show.
  Grupos({"COMBUSTIVEIS"});
  auto form = Abrir();
  EXPECT_EQ(form->LabelTitulo->text(), "Cadastro de Grupos");
  EXPECT_EQ(form->PC->currentWidget(), form->tbQuery);
  EXPECT_FALSE(form->SQLPesquisa.Active()) << "nothing is searched before the user asks";
  EXPECT_EQ(form->cbxPesquisa->currentText(), "DESCRIÇÃO");
  EXPECT_TRUE(form->btnFechar->isEnabled());
  // The base offers no delete, view or print of its own.
  EXPECT_FALSE(form->Ac_Excluir->Visivel());
  EXPECT_FALSE(form->Ac_Visualizar->Visivel());
  EXPECT_FALSE(form->Ac_Imprimir->Visivel());
}

TEST_F(FormNewCadPadraoTest, IncludeRefusesAnEmptyDescriptionThenSavesAndSearchesAgain) {
  auto form = Abrir();
  form->Ac_Incluir->trigger();
  EXPECT_EQ(form->PC->currentWidget(), form->tbCrud);
  EXPECT_EQ(form->vOperacao, "I");
  EXPECT_FALSE(form->btnFechar->isEnabled());

  // Blanks alone would pass a plain empty check; this input exercises the Trim in
  // Ac_SalvarExecute.
  form->EditDescricao->setText("   ");
  form->Ac_Salvar->trigger();
  EXPECT_TRUE(mensagens_.Saw("Favor Preencher a Descrição"));
  EXPECT_EQ(form->PC->currentWidget(), form->tbCrud) << "a refused save stays on the edit page";
  EXPECT_EQ(Linhas(), 0);

  form->EditDescricao->setText("LUBRIFICANTES");
  form->Ac_Salvar->trigger();
  EXPECT_EQ(Linhas(), 1);
  EXPECT_EQ(form->PC->currentWidget(), form->tbQuery);
  EXPECT_TRUE(form->btnFechar->isEnabled());
  // The test never searches, so the row can only be listed because the save searched again.
  EXPECT_EQ(Lista(*form), std::vector<std::string>{"LUBRIFICANTES"});
}

TEST_F(FormNewCadPadraoTest, EditLoadsTheChosenRowAndUpdatesIt) {
  Grupos({"BEBIDAS", "CONVENIENCIA", "FILTROS"});
  auto form = Abrir();
  Pesquisar(*form, 0, "");
  ASSERT_EQ(Lista(*form).size(), 3u);
  // Rows count from 0, so this is CONVENIENCIA. Moving the grid's current index also moves the
  // record of SQLPesquisa, which is where Ac_EditarExecute reads from.
  form->GridVales->setCurrentIndex(form->dsGridPesquisa->index(1, 0));
  form->Ac_Editar->trigger();
  EXPECT_EQ(form->vOperacao, "E");
  EXPECT_EQ(form->EditDescricao->text(), "CONVENIENCIA");
  // The id is kept before saving so that the table can be read for the very record the form had
  // loaded.
  const int id = form->EditID->text().toInt();

  form->EditDescricao->setText("LOJA DE CONVENIENCIA");
  form->Ac_Salvar->trigger();
  EXPECT_EQ(Descricao(id), "LOJA DE CONVENIENCIA");
  // Still three rows: the save went through the UPDATE branch and added none.
  EXPECT_EQ(Linhas(), 3);
  EXPECT_EQ(form->PC->currentWidget(), form->tbQuery);
}

TEST_F(FormNewCadPadraoTest, EditWithoutRowsIsRefused) {
  auto form = Abrir();
  form->Ac_Editar->trigger();  // nothing searched yet
  Pesquisar(*form, 0, "NADA");
  form->Ac_Editar->trigger();  // searched, nothing found
  EXPECT_EQ(mensagens_.Texts(),
            (std::vector<std::string>{"Não há registro para editar", "Não há registro para editar"}));
  EXPECT_EQ(form->PC->currentWidget(), form->tbQuery);
}

TEST_F(FormNewCadPadraoTest, CancelAsksAndOnlyYesLeavesTheEditPage) {
  Grupos({"BEBIDAS"});
  auto form = Abrir();
  Pesquisar(*form, 0, "");
  form->Ac_Editar->trigger();
  form->EditDescricao->setText("OUTRA COISA");

  // The buttons are SIM at 0 and NÃO at 1, so 99 matches neither. Anything but 0 must leave the
  // edit going.
  mensagens_.Script({1, 99, 0});  // "NÃO", the box closed, "SIM"
  form->Ac_Cancelar->trigger();
  EXPECT_EQ(form->PC->currentWidget(), form->tbCrud);
  form->Ac_Cancelar->trigger();
  EXPECT_EQ(form->PC->currentWidget(), form->tbCrud);
  EXPECT_EQ(form->EditDescricao->text(), "OUTRA COISA") << "the typed text stays while the edit goes on";
  form->Ac_Cancelar->trigger();
  EXPECT_EQ(form->PC->currentWidget(), form->tbQuery);
  EXPECT_TRUE(form->btnFechar->isEnabled());

  ASSERT_EQ(mensagens_.Messages().size(), 3u);
  const ui::MessageRequest& pergunta = mensagens_.Messages()[0];
  EXPECT_EQ(pergunta.text, "Deseja Realmente Cancelar e Retornar a Tela Anterior?");
  EXPECT_EQ(pergunta.title, "Pergunta");
  EXPECT_EQ(pergunta.buttons, (std::vector<std::string>{"SIM", "NÃO"}));
  EXPECT_EQ(pergunta.kind, core::MessPergunta);
  EXPECT_EQ(Descricao(1), "BEBIDAS") << "cancelling writes nothing";
}

TEST_F(FormNewCadPadraoTest, TheScreenCannotBeClosedWhileTheEditPageIsShown) {
  auto form = Abrir();
  form->Ac_Incluir->trigger();
  form->EditDescricao->setFocus();
  EXPECT_FALSE(form->btnFechar->isEnabled());
  EXPECT_FALSE(form->Ac_Fechar->isEnabled());
  Tecla(*form, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible()) << "Esc does not close";
  // close() returns false when the form refuses the close event, so this covers the window's own
  // close as well as the button, the action and Esc.
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  // The search page's actions do not run from the edit page, nor the save from the search page.
  form->EditDescricao->setText("DIGITADO");
  // Had this run, LimpaCampos would have emptied the field, so the text surviving shows that the
  // handler was not reached.
  form->Ac_Incluir->trigger();
  EXPECT_EQ(form->EditDescricao->text(), "DIGITADO");

  mensagens_.Script({0});
  form->Ac_Cancelar->trigger();
  // Now on the search page. The description typed above is not cleared by a cancel in this class,
  // so a save that did run would have text to insert and the count would become 1.
  form->Ac_Salvar->trigger();
  EXPECT_EQ(Linhas(), 0);
  Tecla(*form, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible()) << "Esc does not close the search page either";
  form->Ac_Fechar->trigger();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FormNewCadPadraoTest, TheRowLimitCutsTheListAndChangingItSearchesAtOnce) {
  // 10 050 rows: enough for every entry of the list.
  Conn().ExecSQL(
      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10050) "
      "INSERT INTO CAD_GRUPO (DESCRICAO) SELECT 'GRUPO ' || CAST(I AS VARCHAR(10)) FROM N");
  auto form = Abrir();
  EXPECT_EQ(form->cbxLinhas->count(), 7);
  // QComboBox signals only a change of index, so each case moves to a position other than the one
  // before it. Position -1 selects no entry and lifts the limit, giving all 10050 rows; position 0
  // gives 10.
  const struct {
    int posicao;
    int linhas;
  } casos[] = {{1, 50}, {2, 100}, {3, 500}, {4, 1000}, {5, 5000}, {6, 10000}, {-1, 10050}, {0, 10}};
  for (const auto& caso : casos) {
    // No button is pressed: the change of index alone must open the query with the new limit.
    form->cbxLinhas->setCurrentIndex(caso.posicao);
    ASSERT_TRUE(form->SQLPesquisa.Active()) << caso.posicao;
    EXPECT_EQ(form->SQLPesquisa.RecordCount(), caso.linhas) << "position " << caso.posicao;
  }
  // Ordered by the key: the first rows are the first ids.
  EXPECT_EQ(form->SQLPesquisa.FieldByName("ID").AsInteger(), 1);
}

TEST_F(FormNewCadPadraoTest, TypedTextIsAParameterWhateverItHolds) {
  // The rows are chosen so that a wildcard would show. If "%" acted as one, "%GAS" would find both
  // GAS rows, and if "_" did, "100_" would find "100% SUCO" and "100 ML"; both must find nothing.
  Grupos({"D'AGUA MINERAL", "D'OURO", "AGUA DE COCO", "GAS DE COZINHA", "BOTIJAO GAS 13KG", "100% SUCO",
          "100 ML"});
  auto form = Abrir();
  const struct {
    const char* texto;
    std::vector<std::string> esperado;
  } casos[] = {
      {"d'a", {"D'AGUA MINERAL"}},  // typed lower case, upper-cased by the edit
      {"D'", {"D'AGUA MINERAL", "D'OURO"}},
      {"AGUA", {"AGUA DE COCO"}},  // a prefix, not a part of the text
      {"%GAS", {}},  // "%", "_" and "\\" are characters like any other
      {"100%", {"100% SUCO"}},
      {"100_", {}},
      {"G\\", {}},
      {"'; DELETE FROM CAD_GRUPO; --", {}},
  };
  for (const auto& caso : casos) {
    Pesquisar(*form, 0, QString::fromUtf8(caso.texto));
    EXPECT_EQ(Lista(*form), caso.esperado) << caso.texto;
    // The edit's own text is looked for, not caso.texto, because the edit has upper-cased it:
    // "d'a" was searched as "D'A".
    EXPECT_EQ(form->SQLPesquisa.SQL().find(form->EditPesquisa->text().toStdString()), std::string::npos)
        << "the text is not part of the statement: " << caso.texto;
  }
  EXPECT_TRUE(mensagens_.Messages().empty());
  // The seven rows inserted at the start are still there, so the typed DELETE was only ever
  // compared with descriptions.
  EXPECT_EQ(Linhas(), 7);
}

TEST_F(FormNewCadPadraoTest, ACodeSearchTakesOnlyANumber) {
  Grupos({"BEBIDAS", "CONVENIENCIA", "FILTROS"});
  auto form = Abrir();
  Pesquisar(*form, 1, "2");
  EXPECT_EQ(Lista(*form), std::vector<std::string>{"CONVENIENCIA"});

  // A number followed by a letter is refused whole, not read as 2, and the refusal comes before
  // the open result is touched.
  Pesquisar(*form, 1, "2A");
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Favor informar um número válido para CÓD."});
  EXPECT_EQ(mensagens_.Messages()[0].title, "Aviso");
  EXPECT_EQ(Lista(*form), std::vector<std::string>{"CONVENIENCIA"}) << "the last result stays";

  Pesquisar(*form, 1, "");
  EXPECT_EQ(Lista(*form).size(), 3u) << "no code lists the rows";
}

TEST_F(FormNewCadPadraoTest, EnterInTheSearchTextSearches) {
  Grupos({"BEBIDAS", "FILTROS"});
  auto form = Abrir();
  form->EditPesquisa->setFocus();
  // The keys go one by one through the edit, so the upper-casing is tested on typing as well as on
  // setText.
  QTest::keyClicks(form->EditPesquisa, "fil");
  EXPECT_EQ(form->EditPesquisa->text(), "FIL");
  QTest::keyClick(form->EditPesquisa, Qt::Key_Return);
  EXPECT_EQ(Lista(*form), std::vector<std::string>{"FILTROS"});
  // Return in a dialog can also press a default button, so the form must be seen to stay open
  // after the search.
  EXPECT_TRUE(form->isVisible());
}

TEST_F(FormNewCadPadraoTest, TheGridPaintsTheChosenRowInTheThemeAndEvenRecordsGrey) {
  Grupos({"BEBIDAS", "CONVENIENCIA", "FILTROS", "LUBRIFICANTES"});
  // Set before the form is built. The value holds red in its lowest byte, so 255 is painted as
  // QColor(255, 0, 0).
  Dm().vCorBase = "255";  // a stored colour: red
  auto form = Abrir();
  Pesquisar(*form, 0, "");
  // Index 2 is the third record, which would be white by the alternation, so the theme colour seen
  // there can only come from the selection. Indexes 1 and 3 are the second and fourth records,
  // hence grey.
  form->GridVales->setCurrentIndex(form->dsGridPesquisa->index(2, 0));
  // The viewport is grabbed, not the whole grid, because visualRect gives positions relative to
  // the viewport.
  const QImage imagem = form->GridVales->viewport()->grab().toImage();
  const int coluna = form->dsGridPesquisa->ColumnOfField("DESCRICAO");
  auto fundo = [&](int linha) {
    // Right of the left-aligned text, left of the column line.
    const QRect celula = form->GridVales->visualRect(form->dsGridPesquisa->index(linha, coluna));
    return imagem.pixelColor(celula.right() - 4, celula.center().y());
  };
  EXPECT_EQ(fundo(0), QColor(Qt::white));
  EXPECT_EQ(fundo(1), QColor(240, 240, 240));
  EXPECT_EQ(fundo(2), QColor(255, 0, 0)) << "the chosen row";
  EXPECT_EQ(fundo(3), QColor(240, 240, 240));
}

TEST_F(FormNewCadPadraoTest, ADoubleClickPicksInPickerModeAndEditsOtherwise) {
  Grupos({"BEBIDAS", "CONVENIENCIA", "FILTROS"});
  auto linha = [](TFormCadGrupoTeste& form, int r) {
    const QModelIndex indice = form.dsGridPesquisa->index(r, 0);
    const QPoint centro = form.GridVales->visualRect(indice).center();
    // The single click makes the row current first, as happens when a user double-clicks.
    QTest::mouseClick(form.GridVales->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(form.GridVales->viewport(), Qt::LeftButton, {}, centro);
  };

  auto picker = Abrir();
  picker->VTipo = "P";
  Pesquisar(*picker, 0, "");
  linha(*picker, 2);
  EXPECT_EQ(picker->result(), QDialog::Accepted);
  EXPECT_FALSE(picker->isVisible());
  // The result stays open after the dialog closes, and its current record is how the caller learns
  // which row was picked.
  EXPECT_EQ(picker->SQLPesquisa.FieldByName("DESCRICAO").AsString(), "FILTROS");

  // VTipo is left at its default here, so the same gesture takes the other branch and opens the
  // edit page.
  auto cadastro = Abrir();
  Pesquisar(*cadastro, 0, "");
  linha(*cadastro, 1);
  EXPECT_TRUE(cadastro->isVisible());
  EXPECT_EQ(cadastro->PC->currentWidget(), cadastro->tbCrud);
  EXPECT_EQ(cadastro->EditDescricao->text(), "CONVENIENCIA");
}

// Enter on the list's row does what its double-click does: a picker takes
// the row the arrows reached, a registry screen opens it for editing.
TEST_F(FormNewCadPadraoTest, EnterOnTheListPicksInPickerModeAndEditsOtherwise) {
  Grupos({"BEBIDAS", "CONVENIENCIA", "FILTROS"});
  auto linha = [](TFormCadGrupoTeste& form, int descidas) {
    form.GridVales->setFocus();
    // Starting from row 0 makes the number of Down keys equal the row reached: 2 ends on FILTROS,
    // 1 on CONVENIENCIA.
    form.GridVales->setCurrentIndex(form.dsGridPesquisa->index(0, 0));
    for (int i = 0; i < descidas; ++i) QTest::keyClick(form.GridVales, Qt::Key_Down);
    QTest::keyClick(form.GridVales, Qt::Key_Return);
  };

  auto picker = Abrir();
  picker->VTipo = "P";
  Pesquisar(*picker, 0, "");
  linha(*picker, 2);
  EXPECT_EQ(picker->result(), QDialog::Accepted);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->SQLPesquisa.FieldByName("DESCRICAO").AsString(), "FILTROS");

  auto cadastro = Abrir();
  Pesquisar(*cadastro, 0, "");
  linha(*cadastro, 1);
  EXPECT_TRUE(cadastro->isVisible());
  EXPECT_EQ(cadastro->PC->currentWidget(), cadastro->tbCrud);
  EXPECT_EQ(cadastro->EditDescricao->text(), "CONVENIENCIA");
}

}  // namespace
