// The older registration base through a small shop screen whose editors are
// bound to a direct table: the table's states drive the screen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/Exec.h"
#include "core/screens/base/FormCadPadrao.h"
#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "core/screens/base/tests/TeclaFixture.h"
#include "tests/ui/ScreenTest.h"
#include "platform/report/screens/PreviewDialog.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Tag.h"

namespace {

using core::TComparacao;
using testing_core::Tecla;

// Builds a small shop registration screen on the older base form and checks how the state of a
// directly bound table drives its buttons, editors and tabs. The fixture creates the LOJA_TESTE
// table and opens it with a company filter, and the screen then narrows it to the row chosen in
// the search. Form and test share that one table, so the tests act through the form and check the
// table's state and the stored rows. The table has to outlive the form that refers to it.
class TFormCadLojaTeste : public core::TFormCadPadrao {
public:
  TFormCadLojaTeste(core::Tdm& dm, db::TTable& lojas) : TFormCadPadrao(dm, lojas) {
    setWindowTitle(QStringLiteral("Cadastro de Lojas"));
    auto* campos = new QFormLayout(pnlCadastro);
    // The panel is the parent, so Qt deletes the editors with the form and the raw pointers need
    // no clean-up.
    EditNome = new QLineEdit(pnlCadastro);
    EditCidade = new QLineEdit(pnlCadastro);
    for (QLineEdit* editor : {EditNome, EditCidade}) ui::SetTag(editor, kTagEdicao);
    campos->addRow(QStringLiteral("Nome"), EditNome);
    campos->addRow(QStringLiteral("Cidade"), EditCidade);
    VincularCampo(EditNome, "NOME");
    VincularCampo(EditCidade, "CIDADE");
    // The editor that receives the focus when an edit starts, as EditCancelKeepsTheStoredRow
    // checks.
    FSetfocus = EditNome;
    // The order of the criteria matters to the tests, which pick them by index: 0 searches names
    // by prefix, 1 searches the numeric ID. The last argument names the key that ties a found row
    // to the table.
    DefinirPesquisa("LOJA_TESTE",
                    {{"NOME", "NOME", TComparacao::Prefixo}, {"CÓD.", "ID", TComparacao::Numero}}, "ID");
    SecaoDados().Detail.Height = 6;
    SecaoDados().Detail.AddField({0, 0, 100, 6}, "NOME");
  }

  QLineEdit* EditNome;
  QLineEdit* EditCidade;
};

// Prepares four shops, three of company 1 and one of company 2, and a table that shows company 1
// alone. The keys follow the insertion order, so the tests can call FILIAL CENTRO row 2.
class FormCadPadraoTest : public DataModuleTest {
protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is created.
    testing_ui::App();
    DataModuleTest::SetUp();
    const db::Dialect& d = Conn().SQLDialect();
    // The CHECK on NOME lets a test provoke a save that the database itself refuses.
    Conn().ExecSQL("CREATE TABLE LOJA_TESTE (" + d.IdentityColumn("ID") +
                   ", NOME VARCHAR(60) CHECK (NOME <> ''), CIDADE VARCHAR(60), ID_CONTRIBUINTE INTEGER)");
    for (const char* nome : {"MATRIZ", "FILIAL CENTRO", "FILIAL NORTE"})
      Conn().ExecSQL("INSERT INTO LOJA_TESTE (NOME, CIDADE, ID_CONTRIBUINTE) VALUES (:N, 'CURITIBA', 1)",
                     {{"N", nome}});
    // The search will show this row while the table's company filter hides it, which lets a test
    // tell the two apart.
    Conn().ExecSQL("INSERT INTO LOJA_TESTE (NOME, ID_CONTRIBUINTE) VALUES ('OUTRA EMPRESA', 2)");

    // A table of a data module: its own filter (the company) stays under the
    // screen's narrowing.
    lojas_ = std::make_unique<db::TTable>(Dm().Conexao, "Lojas");
    lojas_->SetTableName("LOJA_TESTE");
    lojas_->SetKeyFields("ID");
    lojas_->SetFilterSQL("ID_CONTRIBUINTE = :EMPRESA");
    // The filter refers to this parameter, so it gets its value before Open runs the query.
    lojas_->ParamByName("EMPRESA").SetAsInteger(1);
    lojas_->Open();
  }

  void TearDown() override {
    // The table uses the module's connection, so it goes before the base class takes that down.
    lojas_.reset();
    DataModuleTest::TearDown();
  }

  std::unique_ptr<TFormCadLojaTeste> Abrir() {
    // The form keeps a reference to the fixture's table. Being a local of the test, it is
    // destroyed before TearDown releases that table.
    auto form = std::make_unique<TFormCadLojaTeste>(Dm(), *lojas_);
    form->show();
    return form;
  }

  void PesquisarTodas(TFormCadLojaTeste& form) {
    form.cbxPesquisa->setCurrentIndex(0);
    // An empty prefix matches all names, so the search returns all four shops.
    form.EditPesquisa->setText("");
    form.btnPesquisa->click();
  }

  // A row that no longer exists reads as an empty string, which the delete test relies on.
  std::string Nome(long long id) {
    return Conn().ExecScalar("SELECT NOME FROM LOJA_TESTE WHERE ID = :ID", {{"ID", id}}).AsString();
  }
  long long Linhas() { return Conn().ExecScalar("SELECT COUNT(*) FROM LOJA_TESTE").AsInteger(); }

  std::unique_ptr<db::TTable> lojas_;
  // A member, so it is already recording when a test opens its form and it keeps the messages of
  // the whole test in order.
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(FormCadPadraoTest, TheTableStateDrivesButtonsAndEditors) {
  auto form = Abrir();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsPesquisa);
  EXPECT_EQ(form->FPerfil, Dm().xPerfil);
  // The same checks run before the insert and after the save, showing that the screen returns
  // fully to its browsing state.
  auto navegando = [&] {
    EXPECT_TRUE(form->Ac_Incluir->isEnabled());
    EXPECT_TRUE(form->Ac_Editar->isEnabled());
    EXPECT_TRUE(form->Ac_Excluir->isEnabled());
    EXPECT_FALSE(form->Ac_Salvar->isEnabled());
    EXPECT_FALSE(form->Ac_Cancelar->isEnabled());
    EXPECT_TRUE(form->EditNome->isReadOnly());
    EXPECT_EQ(form->EditNome->palette().color(QPalette::Base), QColor(192, 192, 192));
  };
  navegando();
  // Inserting switches to the registration tab, unlocks the editors and swaps which actions are
  // enabled.
  form->Ac_Incluir->trigger();
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Insert);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsCadastro);
  EXPECT_FALSE(form->Ac_Incluir->isEnabled());
  EXPECT_TRUE(form->Ac_Salvar->isEnabled());
  EXPECT_FALSE(form->EditNome->isReadOnly());
  EXPECT_EQ(form->EditNome->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_TRUE(form->EditNome->text().isEmpty());

  form->EditNome->setText("FILIAL SUL");
  form->EditCidade->setText("PONTA GROSSA");
  form->Ac_Salvar->trigger();
  // Back in Browse the record has been posted: the four shops of SetUp have become five.
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Browse);
  EXPECT_EQ(Linhas(), 5);
  EXPECT_EQ(Conn().ExecScalar("SELECT CIDADE FROM LOJA_TESTE WHERE NOME = 'FILIAL SUL'").AsString(),
            "PONTA GROSSA");
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsPesquisa);
  // Nobody has searched in this test yet, so an active query can only come from the save.
  EXPECT_TRUE(form->SQLPesquisa.Active()) << "the save searches again";
  navegando();
}

TEST_F(FormCadPadraoTest, MovingInTheSearchNarrowsTheTableToTheChosenRow) {
  auto form = Abrir();
  PesquisarTodas(*form);
  // The search sees every company's rows; the table keeps its own filter.
  ASSERT_EQ(form->SQLPesquisa.RecordCount(), 4);
  // Company 1 has three rows; the search has already narrowed the table to the first row found.
  EXPECT_EQ(lojas_->RecordCount(), 1);
  EXPECT_EQ(form->EditNome->text(), "MATRIZ");
  form->Ac_Proximo->trigger();
  EXPECT_EQ(lojas_->RecordCount(), 1);
  EXPECT_EQ(lojas_->FieldByName("NOME").AsString(), "FILIAL CENTRO");
  EXPECT_EQ(form->EditNome->text(), "FILIAL CENTRO");
  // The last found row is OUTRA EMPRESA of company 2. Its ID combined with the filter for company
  // 1 matches nothing, so the table is empty and the editors go blank.
  form->Ac_Ultimo->trigger();
  EXPECT_EQ(lojas_->RecordCount(), 0) << "another company's row is not edited here";
  EXPECT_EQ(form->EditNome->text(), "");
  form->Ac_Primeiro->trigger();
  EXPECT_EQ(form->EditNome->text(), "MATRIZ");
}

TEST_F(FormCadPadraoTest, EditCancelKeepsTheStoredRow) {
  auto form = Abrir();
  PesquisarTodas(*form);
  form->Ac_Proximo->trigger();
  form->Ac_Editar->trigger();
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Edit);
  EXPECT_EQ(form->focusWidget(), form->EditNome);
  form->EditNome->setText("FILIAL MUDADA");

  // Scripted answers are button positions and are used up in order, so the first cancel is
  // declined and the second confirmed.
  mensagens_.Script({1, 0});  // "NÃO", then "SIM"
  form->Ac_Cancelar->trigger();
  // The declined cancel leaves the edit as it was, still on the registration tab.
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Edit);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsCadastro);
  form->Ac_Cancelar->trigger();
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Browse);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsPesquisa);
  // The typed text is gone from the editor as well as absent from the database, and the screen
  // still stands on row 2.
  EXPECT_EQ(form->EditNome->text(), "FILIAL CENTRO");
  EXPECT_EQ(Nome(2), "FILIAL CENTRO");
  EXPECT_EQ(mensagens_.Messages()[0].text, "Deseja realmente cancelar e retornar a tela anterior?");

  // A second edit, saved this time, shows that the cancel left row 2 current and the table usable.
  form->Ac_Editar->trigger();
  form->EditNome->setText("FILIAL CENTRO 2");
  form->Ac_Salvar->trigger();
  EXPECT_EQ(Nome(2), "FILIAL CENTRO 2");
}

TEST_F(FormCadPadraoTest, DeleteAsksFirst) {
  auto form = Abrir();
  PesquisarTodas(*form);
  form->Ac_Proximo->trigger();

  // Position 1 in the button list {"Sim", "Não"} declines, so all four rows remain.
  mensagens_.Script({1});  // "Não"
  form->Ac_Excluir->trigger();
  EXPECT_EQ(Linhas(), 4);
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  // A reference into the recorded messages, read in full before the next trigger records another
  // one.
  const ui::MessageRequest& pergunta = mensagens_.Messages()[0];
  EXPECT_EQ(pergunta.text, "Deseja Excluir este Registro");
  EXPECT_EQ(pergunta.title, "Excluíndo...");
  EXPECT_EQ(pergunta.buttons, (std::vector<std::string>{"Sim", "Não"}));
  EXPECT_EQ(pergunta.kind, core::MessAtencao);

  mensagens_.Script({0});  // "Sim"
  form->Ac_Excluir->trigger();
  EXPECT_EQ(Linhas(), 3);
  EXPECT_TRUE(Nome(2).empty());
  // The search ran again after the deletion, from four rows to three; a stale list would let the
  // user pick a row that is gone.
  EXPECT_EQ(form->SQLPesquisa.RecordCount(), 3) << "the list no longer offers the deleted row";
}

TEST_F(FormCadPadraoTest, ClosingIsRefusedWhileInsertingOrEditing) {
  auto form = Abrir();
  PesquisarTodas(*form);
  form->Ac_Editar->trigger();
  form->EditNome->setText("DIGITADO");

  // Three ways out are tried during an edit: Esc, close() and the close button. Esc has its own
  // message, the other two share one, and none of them touches the typed text.
  Tecla(*form, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Edit) << "Esc neither closes nor cancels";
  EXPECT_EQ(form->EditNome->text(), "DIGITADO");
  EXPECT_FALSE(form->close());
  form->btnFechar->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(mensagens_.Texts(), (std::vector<std::string>{"Por favor. Confirme os dados antes de fechar.",
                                                          "Favor salvar ou cancelar este cadastro.",
                                                          "Favor salvar ou cancelar este cadastro."}));

  // Answers the cancel question with its first button, which ends the edit; after that the same
  // Esc key closes the form.
  mensagens_.Script({0});
  form->Ac_Cancelar->trigger();
  Tecla(*form, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible()) << "Esc closes once the table browses";
}

TEST_F(FormCadPadraoTest, ARefusedSaveKeepsWhatWasTyped) {
  auto form = Abrir();
  form->Ac_Incluir->trigger();
  form->EditNome->setText("");
  form->EditCidade->setText("LONDRINA");
  // The failed post leaves the table in Insert and the registration tab open, so the user can
  // correct the name without typing the city again.
  form->Ac_Salvar->trigger();  // the database refuses an empty name
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  EXPECT_EQ(mensagens_.Messages()[0].title, "Erro");
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Insert);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsCadastro);
  EXPECT_EQ(form->EditCidade->text(), "LONDRINA");
  EXPECT_EQ(Linhas(), 4);

  form->EditNome->setText("FILIAL LESTE");
  form->Ac_Salvar->trigger();
  // The corrected save completes the pending insert: five rows, not a sixth left over from the
  // refused attempt.
  EXPECT_EQ(Linhas(), 5);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->tsPesquisa);
}

TEST_F(FormCadPadraoTest, SaveOfAnUnchangedRowPostsItAndSearchesAgain) {
  auto form = Abrir();
  PesquisarTodas(*form);
  // The action is disabled while browsing, and trigger() on a disabled action does nothing, so its
  // handler is called directly.
  form->Ac_Salvar->OnExecute(*form->Ac_Salvar);  // not reachable from a button while browsing
  EXPECT_EQ(lojas_->State(), db::TDataSetState::Browse);
  EXPECT_EQ(Nome(1), "MATRIZ");
  EXPECT_EQ(Linhas(), 4) << "no empty row is added";
}

TEST_F(FormCadPadraoTest, PrintNeedsARow) {
  auto form = Abrir();
  int previas = 0;
  // Accepts each dialog at once, so a preview cannot block the test, and counts those that are
  // report previews.
  ui::ScopedModalHandler modal([&](QDialog& dialogo) -> std::optional<int> {
    if (dynamic_cast<report::TPreviewDialog*>(&dialogo)) ++previas;
    return QDialog::Accepted;
  });
  // Criterion 1 searches by ID, and no shop has the ID 999, so there is nothing to print.
  form->cbxPesquisa->setCurrentIndex(1);
  form->EditPesquisa->setText("999");
  form->btnPesquisa->click();  // narrows the table to nothing
  form->Ac_Imprimir->trigger();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Não existem dados para impressão.\n"
                                                         "Entre em contato com o Administrador do Sistema"});
  EXPECT_EQ(mensagens_.Messages()[0].title, "Informação");
  EXPECT_EQ(previas, 0);

  PesquisarTodas(*form);
  form->Ac_Imprimir->trigger();
  EXPECT_EQ(previas, 1);
  // Still the one message from the empty attempt: printing with a row goes straight to the
  // preview.
  EXPECT_EQ(mensagens_.Messages().size(), 1u);
}

TEST_F(FormCadPadraoTest, TheTableLeavesTheScreenWithItsOwnRows) {
  {
    // The inner block destroys the form, and the checks below look at what it leaves behind.
    auto form = Abrir();
    PesquisarTodas(*form);
    form->Ac_Proximo->trigger();
    EXPECT_EQ(lojas_->RecordCount(), 1);
  }
  EXPECT_EQ(lojas_->FilterSQL(), "ID_CONTRIBUINTE = :EMPRESA");
  EXPECT_TRUE(lojas_->Active());
  // Three rows of company 1 again. Had the narrowing stayed, other users of this table would see
  // one row.
  EXPECT_EQ(lojas_->RecordCount(), 3);
}

TEST_F(FormCadPadraoTest, ChangingTheRowLimitSearchesAgain) {
  auto form = Abrir();
  // Neither a text nor the search button is touched, so the active query comes from the changed
  // limit alone.
  form->cbxLinhas->setCurrentIndex(1);
  EXPECT_TRUE(form->SQLPesquisa.Active());
  EXPECT_EQ(form->SQLPesquisa.RecordCount(), 4);
}

}  // namespace
