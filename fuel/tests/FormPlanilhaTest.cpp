// The worksheet screen: a day imported through the picker and the shift
// dialog, closed after the questions (and refused on a divergence), the
// consolidated shift locked until a supervisor releases it, the registered
// actions, and the printed worksheet read back from its PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <deque>

#include "cashier/screens/FormDespesa.h"
#include "cashier/screens/FormImportaCaixa.h"
#include "core/screens/FormEscolha.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/GridDados.h"
#include "core/PasswordHash.h"
#include "fuel/screens/FormPlanilha.h"
#include "fuel/tests/TurnoPlanilha.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "registrations/dmCadastros.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormNovoPedido2.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier_test::kDia;
using fuel::TFormPlanilha;

// Each test builds its own TFormPlanilha and drives it through public widgets and handlers. Modal
// dialogs open inside the handler being called, so their answers must be registered before the
// call that opens them.
class FormPlanilhaTest : public fuel_test::TurnoPlanilhaTest {
protected:
  // The base fixture is set up first, then the Qt application. Qt widgets cannot be constructed
  // without an application object, and the tests construct their screens only after SetUp.
  void SetUp() override {
    TurnoPlanilhaTest::SetUp();
    testing_ui::App();
  }

  // The screen on the seeded month.
  void Mostrar(TFormPlanilha& tela) {
    // March 2024 is set explicitly so that the result does not depend on the day the tests run.
    // PeriodoMudou is then called directly, because a spin box emits valueChanged only when the
    // value really differs.
    tela.show();
    tela.EditMes->setValue(3);
    tela.EditAno->setValue(2024);
    tela.PeriodoMudou();
  }

  // "IMPORTAR", openings 10 and 11, shift "MANHÃ" on the seeded day.
  void ImportarDia(TFormPlanilha& tela) {
    // The single scripted answer, index 0, is for the question box met during the import. The two
    // handlers below answer the opening picker and the shift dialog, all within the one
    // IncluirMovimentoClick call at the end.
    mensagens_.Script({0});
    modais_.On<cashier::TFormImportaCaixa>([](cashier::TFormImportaCaixa& picker) {
      picker.show();
      picker.EditNumeroInicial->setText("10");
      picker.EditNumeroFinal->setText("11");
      // The filter runs before selectAll, so the selection holds just the rows of the range 10 to
      // 11.
      picker.FiltrarClick();
      picker.gCaixas->selectAll();
      picker.ConfirmarClick();
      // The picker's own result is returned, so ConfirmarClick must really accept the dialog. The
      // shift dialog below is instead accepted by the handler itself, with no button pressed.
      return picker.result();
    });
    modais_.On<core::TFormEscolha>([](core::TFormEscolha& turno) {
      turno.show();
      turno.Data->setDate(QDate(2024, 3, 5));
      turno.cbxTurno->setCurrentText(QString::fromUtf8("MANHÃ"));
      return static_cast<int>(QDialog::Accepted);
    });
    tela.IncluirMovimentoClick();
  }

  testing_ui::MessageRecorder mensagens_;
  // Handlers stay registered for repeated dialogs until the test ends. Those that capture test
  // locals by reference rely on these locals being alive whenever a dialog opens.
  testing_ui::ModalAnswerer modais_;
};

TEST_F(FormPlanilhaTest, ImportCloseAndTheLock) {
  Dm().xPerfil = 1;  // administrators may do everything
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  EXPECT_EQ(tela.windowTitle().toStdString(), "Empresa: 11222333000181 - POSTO MODELO LTDA");
  // The month must be empty before the import, otherwise the count of one day further down would
  // prove nothing.
  EXPECT_EQ(tela.ListaMenu->topLevelItemCount(), 0);

  ImportarDia(tela);
  ASSERT_EQ(tela.ListaMenu->topLevelItemCount(), 1);
  EXPECT_EQ(tela.ListaMenu->topLevelItem(0)->text(0).toStdString(), "05/03/2024");
  EXPECT_EQ(tela.ListaMenu->topLevelItem(0)->child(0)->text(0).toStdString(), "MANHÃ");
  EXPECT_EQ(tela.lblA->text().toStdString(), "888,36");
  EXPECT_EQ(tela.lblB->text().toStdString(), "60,00");
  EXPECT_EQ(tela.lblF->text().toStdString(), "50,00");  // the voucher line
  // No cash is counted yet, so the result is the whole expected amount with a minus sign: 0 -
  // (888,36 + 60,00 - 50,00) = -898,36.
  EXPECT_EQ(tela.lblResultado->text().toStdString(), "-898,36");

  // A divergence refuses the closing and writes nothing.
  tela.FecharCaixaClick();
  EXPECT_TRUE(mensagens_.Saw("Favor Atualizar valores do caixa, existe divergência no resultado."));
  EXPECT_FALSE(Planilha().TurnoConsolidado());

  // The two amounts add up to the missing 898,36, so the next closings get past the divergence
  // check and reach their questions. The closing is called straight away, without
  // CalcularValoresClick.
  Caixa("DINHEIRO", 800);
  Caixa("CHEQUE", 98.36);  // 888,36 + 60 = 948,36 = 800 + 98,36 + 50
  mensagens_.Script({1});  // "NÃO" to the first question
  tela.FecharCaixaClick();
  // Answering no must leave the shift open, although its figures balance.
  EXPECT_FALSE(Planilha().TurnoConsolidado());
  // The trailing space belongs to the expected caption.
  EXPECT_EQ(tela.LabelResultado->text().toStdString(), "Total(C+D-E-F) ");
  mensagens_.Script({0, 1});  // "SIM", "CONFIRMAR"
  tela.FecharCaixaClick();
  EXPECT_TRUE(Planilha().TurnoConsolidado());
  // This count is the reference for the second closing below, which must leave it at 3.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 3);

  // Consolidated and locked: read-only, even "+" and "Refletir Tanques".
  for (QPushButton* b : {tela.btnSalvar, tela.btnFecharCaixa, tela.btnMais, tela.btnRefletirTanques,
                         tela.btnExcluirTurno, tela.btnLancarMovimento})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // The handler is called directly, which a disabled button does not prevent. So MaisClick itself
  // has to refuse on a locked shift, and the nozzle rows stay at 3.
  tela.MaisClick();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOS_MOVIMENTO"), 3);

  // QPushButton::click does nothing on a disabled button, so this also needs btnDesbloquear to
  // stay enabled while the others are locked. Profile 1 releases the shift with no login dialog
  // answered here.
  tela.btnDesbloquear->click();
  EXPECT_FALSE(tela.Bloqueado());
  EXPECT_EQ(tela.btnDesbloquear->text().toStdString(), "*Bloquear");
  EXPECT_TRUE(tela.btnFecharCaixa->isEnabled());
  // Unlocked, a second closing is still refused: the cash is booked once.
  mensagens_.Script({0, 1});
  tela.FecharCaixaClick();
  EXPECT_TRUE(mensagens_.Saw(fuel::Tdmplanilha::kJaConsolidado));
  // Releasing the lock reopens the buttons but does not undo the consolidation, so the cash book
  // keeps its 3 rows.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 3);
  // The same button locks again, and the closing button must follow the state back to disabled.
  tela.btnDesbloquear->click();
  EXPECT_TRUE(tela.Bloqueado());
  EXPECT_FALSE(tela.btnFecharCaixa->isEnabled());
}

TEST_F(FormPlanilhaTest, TheImportProposesTheOpeningsDateAndShowsWhenEachWasConferred) {
  Dm().xPerfil = 1;
  // Only opening 10 gets a conference date. Opening 11 keeps its own empty, so the grid has one
  // filled and one blank cell to compare.
  Datado("UPDATE CAIXA SET FLAG_CONF = 'S', DATA_CONF = :H11 WHERE ID = 10");
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  // Both variables are filled inside the dialog handlers and checked after the import returns,
  // when the dialogs are closed.
  std::vector<std::string> conferidos;
  QDate proposta;
  mensagens_.Script({0});
  modais_.On<cashier::TFormImportaCaixa>([&conferidos](cashier::TFormImportaCaixa& picker) {
    picker.show();
    picker.EditNumeroInicial->setText("10");
    picker.EditNumeroFinal->setText("11");
    picker.FiltrarClick();
    ui::TDataSetModel* m = picker.gCaixas->Modelo();
    // The column is found by its field name, so the check survives a change in the order of the
    // columns. Its title is checked separately.
    const int coluna = m->ColumnOfField("DATA_CONF");
    EXPECT_EQ(m->headerData(coluna, Qt::Horizontal).toString(), QString("Data Conc."));
    for (int linha = 0; linha < m->rowCount(); ++linha)
      conferidos.push_back(m->data(m->index(linha, coluna)).toString().toStdString());
    picker.gCaixas->selectAll();
    picker.ConfirmarClick();
    return picker.result();
  });
  modais_.On<core::TFormEscolha>([&proposta](core::TFormEscolha& turno) {
    turno.show();
    // The date is read before anything changes it. Unlike ImportarDia, this handler does not set
    // it, so both the proposal and the shift's final date come from the program.
    proposta = turno.Data->date();
    QTest::keyClicks(turno.EditFrentistas, "JOAO E MARIA");
    return static_cast<int>(QDialog::Accepted);
  });
  tela.IncluirMovimentoClick();
  EXPECT_EQ(tela.LabelFrentistas->text().toStdString(), "Frentistas: JOAO E MARIA") << "the attendants typed";
  // The size is asserted, not just expected, because the next lines index both elements.
  ASSERT_EQ(conferidos.size(), 2u);
  // Ten characters cover dd/mm/yyyy, so a time shown after the date does not matter.
  EXPECT_EQ(conferidos[0].substr(0, 10), "05/03/2024") << "opening 10 was conferred";
  EXPECT_EQ(conferidos[1], "") << "opening 11 was not";
  EXPECT_EQ(proposta, QDate(2024, 3, 5)) << "the openings' day, not today";
  EXPECT_EQ(rtl::DateToStr(Planilha().TurnoData()), "05/03/2024");
}

TEST_F(FormPlanilhaTest, ABalancedShiftReadsInBlueAndItsClosingSaysItIsDone) {
  Dm().xPerfil = 1;
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  // With no cash counted the result is -898,36, so the label must start red. This makes the later
  // blue a real change and not a constant style.
  EXPECT_EQ(tela.lblResultado->styleSheet(), QString("color: red"));
  Caixa("DINHEIRO", 800);
  Caixa("CHEQUE", 98.36);
  // The labels are recalculated explicitly here, because the colour is checked before any closing.
  tela.CalcularValoresClick();
  EXPECT_EQ(tela.lblResultado->text().toStdString(), "0,00");
  // The panel is white: the balanced result is drawn in a colour that shows on it.
  EXPECT_EQ(tela.lblResultado->styleSheet(), QString("color: blue"));
  EXPECT_EQ(tela.LabelResultado->styleSheet(), QString("color: blue"));
  mensagens_.Script({0, 1});  // "SIM", "CONFIRMAR"
  tela.FecharCaixaClick();
  EXPECT_TRUE(Planilha().TurnoConsolidado());
  // The last message is compared, so the success text must come after the questions and not merely
  // appear somewhere among them.
  EXPECT_EQ(mensagens_.Texts().back(), "CAIXA FECHADO COM SUCESSO!");
}

// The shift's entries and exits count when booked to account 2, the
// station's cash, which the panel names; booked to another account (here the
// drawer's "CAIXA") they are listed but not counted. Booked through the
// operation dialog with the keys.
TEST_F(FormPlanilhaTest, OnlyTheStationsCashAccountCountsAndThePanelNamesIt) {
  Dm().xPerfil = 1;
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  // Account 2 does not exist in CONTAS yet, so the panel shows its number together with the hint
  // on where to register it.
  EXPECT_EQ(tela.lblConta->text(),
            QStringLiteral("Conta das entradas e saídas: 2 (não cadastrada em Cadastros → Contas)"));
  Sql("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'CAIXA'), (2, 'CAIXA POSTO')");
  // The accounts were inserted behind the screen's back. Recalculating makes the panel read the
  // name, and the result must stay at -898,36 because naming an account moves no money.
  tela.CalcularValoresClick();
  EXPECT_EQ(tela.lblConta->text(), QStringLiteral("Conta das entradas e saídas: 2 - CAIXA POSTO"));
  ASSERT_EQ(tela.lblResultado->text().toStdString(), "-898,36");

  // The handler is registered once and serves both rounds. It reads this variable by reference, so
  // the loop must set it before each click that opens the dialog.
  int conta = 0;
  modais_.On<cashier::TFormDespesa>([&conta](cashier::TFormDespesa& d) {
    d.show();
    QTest::keyClicks(d.cbxGrupo, "FALTA");
    QTest::keyClicks(d.EditHistorico, "FALTA DE CAIXA");
    QTest::keyClicks(d.EditValor, "45,10");
    QTest::keyClicks(d.cbxConta, "CAIXA");  // the list by name: CAIXA, CAIXA POSTO
    // Both descriptions begin with the typed text, so typing stops at the first, CAIXA. One Down
    // moves on to CAIXA POSTO, and the check on IdConta confirms the choice before it is booked.
    if (conta == 2) QTest::keyClick(d.cbxConta, Qt::Key_Down);
    EXPECT_EQ(d.IdConta(), conta);
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    return d.result();
  });
  struct Caso {
    const char* conta;
    int id;
    const char* resultado;
  } casos[] = {{"CAIXA", 1, "-898,36"}, {"CAIXA POSTO", 2, "-853,26"}};
  for (const Caso& c : casos) {
    conta = c.id;
    QTest::mouseClick(tela.btnLancarMovimento, Qt::LeftButton);
    // The entry must be stored with its account in both rounds. Not counting towards the result
    // does not mean that it is dropped.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONTAS_POSTO WHERE DESCRICAO = 'FALTA DE CAIXA' AND VALOR = 45.1 AND "
                     "TIPO = 'D' AND ID_CONTA = " + std::to_string(c.id)),
              1)
        << c.conta;
    // The rounds run in this order on the same shift, so 45,10 in the second one also shows that
    // the first exit is still left out.
    EXPECT_EQ(tela.lblE->text().toStdString(), c.id == 2 ? "45,10" : "0,00") << c.conta;
    EXPECT_EQ(tela.lblResultado->text().toStdString(), c.resultado) << c.conta;
  }
}

// The entries and exits are listed under their kind, entries first, with no
// column of raw "C"/"D": an entry's text is blue, an exit's red, and the
// footer sums each group. Booked through the operation dialog with the keys.
TEST_F(FormPlanilhaTest, EntriesAndExitsAreGroupedByKindWithTheirSums) {
  Dm().xPerfil = 1;
  Sql("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (1, 'CAIXA'), (2, 'CAIXA POSTO')");
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  // The loop below points these at the current entry before each click. They are null until then,
  // so the dialog must not open earlier.
  const char* grupo = nullptr;
  const char* valor = nullptr;
  modais_.On<cashier::TFormDespesa>([&](cashier::TFormDespesa& d) {
    d.show();
    QTest::keyClicks(d.cbxGrupo, grupo);
    QTest::keyClicks(d.EditHistorico, QStringLiteral("LANCTO ") + grupo);
    QTest::keyClicks(d.EditValor, valor);
    // Typing stops at CAIXA and Down selects CAIXA POSTO, account 2, so all three entries count in
    // the totals checked at the end.
    QTest::keyClicks(d.cbxConta, "CAIXA");
    QTest::keyClick(d.cbxConta, Qt::Key_Down);
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    return d.result();
  });
  // The booking order differs on purpose from the expected grid order, SOBRA, DESPESA, FALTA, so a
  // grid that simply kept the order of booking would fail.
  const std::pair<const char*, const char*> lancamentos[] = {{"FALTA", "45,10"}, {"SOBRA", "10,00"}, {"DESPESA", "5,00"}};
  for (const auto& [g, v] : lancamentos) {
    grupo = g;
    valor = v;
    QTest::mouseClick(tela.btnLancarMovimento, Qt::LeftButton);
  }

  ui::TDataSetModel* m = tela.gContas->Modelo();
  std::vector<std::string> titulos;
  // The header is walked by visual position and mapped back to the model's column, since columns
  // can be moved. Hidden ones are skipped, so the list is what the user reads from left to right.
  for (int visual = 0; visual < m->columnCount(); ++visual)
    if (const int c = tela.gContas->horizontalHeader()->logicalIndex(visual); !tela.gContas->isColumnHidden(c))
      titulos.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(titulos, (std::vector<std::string>{"Cód.", "Descrição", "Valor", "Grupo", "Conta"}));
  const int descricao = m->ColumnOfField("DESCRICAO");
  const struct {
    const char* descricao;
    Qt::GlobalColor cor;
  } linhas[] = {{"LANCTO SOBRA", Qt::blue}, {"LANCTO DESPESA", Qt::red}, {"LANCTO FALTA", Qt::red}};
  // The row count is asserted first, as the loop indexes three rows and three expected values.
  ASSERT_EQ(m->rowCount(), 3);
  for (int linha = 0; linha < 3; ++linha) {
    const QModelIndex celula = m->index(linha, descricao);
    EXPECT_EQ(m->data(celula).toString().toStdString(), linhas[linha].descricao) << linha;
    EXPECT_EQ(m->data(celula, Qt::ForegroundRole).value<QBrush>().color(), QColor(linhas[linha].cor)) << linha;
  }
  // The exits add up to 45,10 + 5,00 = 50,10, and the single entry gives 10,00. The panel's D and
  // E must show the same sums as this footer.
  EXPECT_EQ(tela.LabelTotaisContas->text().toStdString(), "ENTRADA: 10,00   SAÍDA: 50,10");
  EXPECT_EQ(tela.lblD->text().toStdString(), "10,00");
  EXPECT_EQ(tela.lblE->text().toStdString(), "50,10");
}

// Closed with cash in a payment form that has no account, the worksheet says
// that the cash book did not get that amount, and where the account is set.
TEST_F(FormPlanilhaTest, ClosingSaysWhichCashReachedNoCashBook) {
  Dm().xPerfil = 1;
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  Caixa("DINHEIRO", 800);
  Caixa("CARTAO", 98.36);  // a form without an account
  tela.CalcularValoresClick();
  // The shift has to balance first, otherwise the closing would stop at the divergence and not
  // reach the cash book.
  ASSERT_EQ(tela.lblResultado->text().toStdString(), "0,00");
  mensagens_.Script({0, 1});
  tela.FecharCaixaClick();
  EXPECT_TRUE(Planilha().TurnoConsolidado());
  // With an amount left out of the cash book, the last message is this notice and not the plain
  // success text.
  EXPECT_EQ(mensagens_.Texts().back(),
            "Não foram lançados no Livro Caixa os valores de CARTAO: a forma de pagamento não tem conta. Cadastre a "
            "conta em Cadastros → Contas e informe-a na forma de pagamento em Cadastros → Tipos de Pagamento.");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA WHERE DESC_FORMA = 'CARTAO'"), 0);
}

// The physical cash typed in the grid reads back as money, and a value typed
// as it is shown (with its thousands separator) is taken.
TEST_F(FormPlanilhaTest, ThePhysicalCashReadsAsMoney) {
  Dm().xPerfil = 1;
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  ui::TDataSetModel* m = tela.gCaixa->Modelo();
  // Locate moves the dataset's current record, and CurrentRow then gives the matching grid row.
  // The cash forms can thus be listed in any order.
  ASSERT_TRUE(Planilha().DESPESAS_POSTO.Locate("DESCRICAO", {rtl::Variant("DINHEIRO")}));
  const QModelIndex valor = m->index(m->CurrentRow(), m->ColumnOfField("VALOR"));
  // The dot separates thousands and the comma decimals, so the text must be read as 1306.8 and not
  // as 1.306.
  ASSERT_TRUE(m->setData(valor, "1.306,8"));
  // The record is located again and a new index is built, because an index taken before an edit
  // should not be trusted to point at the same row afterwards.
  ASSERT_TRUE(Planilha().DESPESAS_POSTO.Locate("DESCRICAO", {rtl::Variant("DINHEIRO")}));
  EXPECT_EQ(m->data(m->index(m->CurrentRow(), m->ColumnOfField("VALOR"))).toString().toStdString(), "1.306,80");
  EXPECT_DOUBLE_EQ(Planilha().DESPESAS_POSTO.FieldByName("VALOR").AsFloat(), 1306.8);

  // Every amount of the day's grids has two places ("247,60", never "247,6").
  const QRegularExpression dinheiro(QStringLiteral("^-?[0-9.]+,[0-9]{2}$"));
  const struct {
    core::TGridDados* grade;
    const char* campo;
  } colunas[] = {{tela.gBicos, "VENDAS_VALOR"}, {tela.gCaixa, "VALOR"},  {tela.gProdutos, "TOTAL"},
                 {tela.gProdutos, "VALOR"},     {tela.gContas, "VALOR"}, {tela.gVales, "NVALOR"}};
  int celulas = 0;
  for (const auto& c : colunas) {
    ui::TDataSetModel* modelo = c.grade->Modelo();
    const int coluna = modelo->ColumnOfField(c.campo);
    // A missing field would give a negative column, and its cells would read as empty and be
    // skipped, so the test stops here instead.
    ASSERT_GE(coluna, 0) << c.campo;
    for (int linha = 0; linha < modelo->rowCount(); ++linha, ++celulas) {
      const QString texto = modelo->data(modelo->index(linha, coluna)).toString();
      // Empty cells are accepted, as an amount may be unset, though they still count in celulas.
      if (!texto.isEmpty()) {
        EXPECT_TRUE(dinheiro.match(texto).hasMatch()) << c.campo << ": " << texto.toStdString();
      }
    }
  }
  // This guards against grids without rows, with which the loops above would pass without checking
  // a single cell.
  EXPECT_GT(celulas, 2);
}

TEST_F(FormPlanilhaTest, ARefusedActionAsksForASupervisor) {
  Sql("INSERT INTO PERFIL (CODIGO, DESCRICAO) VALUES (5, 'FRENTISTA')");
  // A user with profile 1 exists next to the restricted profile 5. The password is stored as a
  // hash and bound as a parameter.
  Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE) "
                 "VALUES (8, 'GERENTE', :P, 1, 1)",
                 {{"P", core::HashPassword("segredo", 1000)}});
  Dm().xPerfil = 5;
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  const int turno = Planilha().TurnoId();
  // Without a current shift, the unchanged count below would say nothing about the refusal.
  ASSERT_NE(turno, 0);

  // Cancelled login: nothing deleted.
  modais_.On<core::TFormLogin>([](core::TFormLogin&) { return static_cast<int>(QDialog::Rejected); });
  // Profile 5 lacks the right, so the click opens the login dialog, and the handler above cancels
  // it. The shift row must still be there.
  tela.btnExcluirTurno->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TURNO_MOVIMENTO"), 1);
  // The action must also be present in FUNCOES after the attempt. At least one row is required,
  // not an exact number.
  EXPECT_GE(Contar("SELECT COUNT(*) FROM FUNCOES WHERE TAG = 6301"), 1);
}

TEST_F(FormPlanilhaTest, PrintedWorksheetReadsBackItsTotals) {
  Dm().xPerfil = 1;
  TFormPlanilha tela(Dm(), Planilha());
  const std::string pdf = TempFolder() + "/planilha.pdf";
  // The screen hands its prepared report to this callback, which writes it to a PDF file. The path
  // is captured by reference and outlives the report call.
  tela.MostrarRelatorio = [&pdf](report::TPreparedReport& r) {
    report::TOutputRequest pedido;
    pedido.Kind = report::TOutputKind::Pdf;
    pedido.FileName = pdf;
    report::SendPrepared(r, pedido);
  };
  Mostrar(tela);
  ImportarDia(tela);
  // An entry of 10 on account 2 gives the entries section something to print, and the tanks are
  // calculated before the report is made.
  Planilha().LancarMovimento("SOBRA", "C", "SOBRA ANA", 10, 2);
  Planilha().CalcularTanques();
  tela.RelatorioPlanilhaClick();
  const std::string texto = testing_support::PdfText(pdf);
  // The texts cover the header, the section titles and the totals. (C) is 888,36 + 60,00 = 948,36,
  // so the entry of 10 must not be included in it.
  for (const char* esperado :
       {"CNPJ: 11222333000181 - POSTO MODELO LTDA - 05/03/2024 - TURNO: MANHÃ", "752,70", "888,36",
        "2. INFORMAÇÕES DE COMBUSTÍVEIS", "3. INFORMAÇÕES DOS TANQUES", "4. VENDAS DE PRODUTOS(",
        "5. VENDAS DE CORRENTISTAS", "TRANSPORTES X", "6. MOVIMENTAÇÃO DE ENTRADAS/SAÍDAS", "MOVIMENTO: ENTRADA",
        "RESUMO GERAL", "(C) Total (A+B)", "948,36", "Conta das entradas e saídas: 2", "TOTAL Geral"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
}

// The operation menu's entries of other folders show only when the program
// gives their screens, and each opens its own.
TEST_F(FormPlanilhaTest, OperationMenuEntriesOfOtherScreensOpenWhatTheProgramGives) {
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  // Entries are found by their visible text, and a null result means that no such entry exists.
  // The loops can therefore tell a hidden entry from an absent one.
  const auto entrada = [&tela](const char* texto) -> QAction* {
    for (QAction* a : tela.MenuOperacao->actions())
      if (a->text() == QString::fromUtf8(texto)) return a;
    return nullptr;
  };
  const char* externas[] = {"Relatório Transferências", "Relatório Movimento Estoque", "Lançar Movimento Financeiro"};
  // QMenu emits this signal just before it opens. Emitting it by hand updates the entries without
  // popping up the menu.
  emit tela.MenuOperacao->aboutToShow();
  for (const char* texto : externas) {
    ASSERT_NE(entrada(texto), nullptr) << texto;
    EXPECT_FALSE(entrada(texto)->isVisible()) << texto;
  }
  std::vector<std::string> abertas;
  tela.AbrirRelTransferencias = [&](QWidget*) { abertas.push_back("transferencias"); };
  tela.AbrirRelMovimentoEstoque = [&](QWidget*) { abertas.push_back("estoque"); };
  tela.AbrirMovimentoFinanceiro = [&](QWidget* pai) {
    // The screen passes itself as the parent for the window to be opened.
    EXPECT_EQ(pai, &tela);
    abertas.push_back("financeiro");
  };
  // The callbacks were set after the first signal, so it has to be emitted again before the
  // entries are shown.
  emit tela.MenuOperacao->aboutToShow();
  for (const char* texto : externas) {
    EXPECT_TRUE(entrada(texto)->isVisible()) << texto;
    entrada(texto)->trigger();
  }
  EXPECT_EQ(abertas, (std::vector<std::string>{"transferencias", "estoque", "financeiro"}));
}

// "Lançar Vendas" and "Lançar Vales" through the order desk's product-list
// picker: its live rows become the shift's shop lines and vouchers (the
// cancelled row does not), with the depot and account of the master data;
// leaving the picker writes nothing.
TEST_F(FormPlanilhaTest, PickedProductsBecomeShopLinesAndVouchers) {
  Dm().xPerfil = 1;
  Sql("INSERT INTO DEPOSITO (ID, DESCRICAO) VALUES (4, 'LOJA')");
  Sql("INSERT INTO CONTAS (ID, DESCRICAO) VALUES (6, 'CAIXA POSTO')");
  Sql("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, INATIVO) VALUES (77, 1, 'TRANSPORTES SUL', 'N')");
  Sql("UPDATE NUMERADOR SET SEQUENCIAL = 100 WHERE TABELA = 'TNOTADUPLICATA'");  // past the seeded vouchers
  registrations::TdmCadastros cadastros(Dm());
  cadastros.DataModuleCreate();
  registrations::dmCadastros = &cadastros;
  sales::Tdmpedido pedido(Dm());
  pedido.DataModuleCreate();
  sales::dmpedido = &pedido;
  // Locals are destroyed in reverse order: the screen goes first, then this object clears the
  // global pointers, then the two modules die. It also runs when an ASSERT leaves the test early,
  // so no later test finds a dangling pointer.
  struct TLimpar {
    ~TLimpar() { sales::dmpedido = nullptr, registrations::dmCadastros = nullptr; }
  } limpar;

  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  const int turno = Planilha().TurnoId();
  // This waits for the import, because the company comes from the open shift. The stock of 40 is
  // the starting point for the 38 expected after selling 2.
  Conn().ExecSQL("UPDATE PRODUTOS SET ID_CONTRIBUINTE = :E, ESTOQUE = 40 WHERE ID = 3",
                 {{"E", Planilha().TurnoEmpresa()}});

  std::deque<std::string> textos;
  modais_.On<QInputDialog>([&textos](QInputDialog& caixa) {
    // An input box for which no text was queued is cancelled, so an unexpected question does not
    // take a leftover answer.
    if (textos.empty()) return static_cast<int>(QDialog::Rejected);
    caixa.setTextValue(QString::fromStdString(textos.front()));
    textos.pop_front();
    return static_cast<int>(QDialog::Accepted);
  });
  // One handler serves all four openings of the picker. These flags tell it which mode to expect
  // and whether to leave without confirming, so they are set before each click.
  bool vales = false, sair = false;
  modais_.On<sales::TFormNovoPedido2>([&](sales::TFormNovoPedido2& picker) {
    picker.show();
    EXPECT_EQ(picker.pTipoPedido, "X");
    // isVisibleTo asks whether the panel would show together with the picker, regardless of
    // whether the window itself is on screen.
    EXPECT_EQ(picker.PanelCliente->isVisibleTo(&picker), vales);
    EXPECT_EQ(picker.LabelTitulo->text(), QString::fromUtf8(vales ? "Lançamento de Vales" : "Lançamento de Produtos"));
    // For each product the queue holds the quantity and then the price. Product 3 gives 2 x 5,00 =
    // 10,00 and product 4 gives 2 x 30,00 = 60,00.
    for (auto [codigo, preco] : {std::pair{"3", "5,00"}, {"4", "30,00"}}) {
      textos = {"2", preco};
      picker.editBarras->setText(codigo);
      picker.editBarrasExit();
    }
    // The second row, product 4, is made current because CancelarItem works on the current record.
    // The scripted answer confirms it, leaving only product 3 live.
    sales::dmpedido->cdsItem.SetRecNo(2);
    mensagens_.Script({0});
    picker.CancelarItem();
    if (sair) {
      // Character 27 is Escape. The picker is left with items still in its list, which must not
      // reach the shift.
      QChar esc(27);
      picker.FormKeyPress(esc);
      return picker.result();
    }
    picker.EditCliente->setText("77");
    picker.EditVAle->setText("123");
    picker.pPlaca->setText("ABC1D23");
    picker.EditKM->setText("1500");
    picker.btnOKClick();
    return picker.result();
  });

  const std::string doTurno = " WHERE ID_TURNO = " + std::to_string(turno);
  // The import already brings shop lines of its own, so the new ones are counted against this
  // starting number.
  const long long linhas = Contar("SELECT COUNT(*) FROM VENDAS_POSTO" + doTurno);
  tela.btnLancarVendas->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VENDAS_POSTO" + doTurno), linhas + 1);
  // Total is 2 x 5,00 = 10, the stock goes from 40 to 38, and depot 4 is the one inserted above.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VENDAS_POSTO WHERE ID_TURNO = " + std::to_string(turno) +
                   " AND ID_PRODUTO = 3 AND QTD = 2 AND TOTAL = 10 AND ESTOQUE_ANT = 40 AND ESTOQUE = 38"
                   " AND ID_DEPOSITO = 4"),
            1);

  vales = true;
  tela.btnLancarVales->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE ID_TURNO = " + std::to_string(turno) +
                   " AND FK_CLIENTE = 77 AND VALE = '123' AND PLACA = 'ABC1D23' AND KM = 1500 AND NVALOR = 10"
                   " AND TIPO = 'V' AND ID_CONTA = 6 AND ID_PRODUTO = 3"),
            1);
  // The earlier 50,00 plus the new voucher of 10,00 gives 60,00. The cancelled row would have
  // added another 60,00.
  EXPECT_EQ(tela.lblF->text().toStdString(), "60,00") << "the voucher line takes the new voucher";

  // Both modes are now left with Escape, vouchers first and then products, and both counts must
  // stay as they were.
  sair = true;
  tela.btnLancarVales->click();
  vales = false;
  tela.btnLancarVendas->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE ID_TURNO = " + std::to_string(turno) +
                   " AND FK_CLIENTE = 77"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VENDAS_POSTO" + doTurno), linhas + 1);
}

// In a window of a 1280 x 800 display the nozzles of a shift show every
// column whole, the litres and amounts sold included, without a sideways
// scroll; the day list beside them still shows its dates whole.
// Nozzle, tank and pump numbers are texts: "007" typed in the grid stays
// "007", never "7".
TEST_F(FormPlanilhaTest, ANumberTypedWithLeadingZerosKeepsThem) {
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  tela.activateWindow();
  // The keys go to the focus widget, which is null while no window of the application is active,
  // so the test waits for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
  ASSERT_GT(Planilha().BICOS_MOVIMENTO.RecordCount(), 0);
  ui::TDataSetModel* m = tela.gBicos->Modelo();
  for (const char* campo : {"BICO", "TANQUE", "BOMBA"}) {
    const int coluna = m->ColumnOfField(campo);
    ASSERT_GE(coluna, 0) << campo;
    // The previous round ended inside a cell editor, so focus is given back to the grid before the
    // next cell is chosen.
    tela.gBicos->setFocus();
    tela.gBicos->setCurrentIndex(m->index(0, coluna));
    // Each key reaches what has the focus: the grid, then the cell's editor it opened.
    for (const QChar c : QStringLiteral("007")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    // Return goes to the open editor and commits the text. Pending events are processed before the
    // cell is read back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(m->data(m->index(0, coluna)).toString(), QStringLiteral("007")) << campo;
  }
}

TEST_F(FormPlanilhaTest, TheNozzlesOfAShiftFitA1280PixelWindow) {
  TFormPlanilha tela(Dm(), Planilha());
  Mostrar(tela);
  ImportarDia(tela);
  tela.resize(1280, 800);
  // The new size is applied through the event loop, so the widths are only meaningful after it has
  // run.
  QApplication::processEvents();
  ASSERT_GT(Planilha().BICOS_MOVIMENTO.RecordCount(), 0);
  // A maximum of 0 means that there is nothing to scroll. The next check states the same from the
  // widths: all visible columns together fit in the viewport.
  EXPECT_EQ(tela.gBicos->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(tela.gBicos->horizontalHeader()->length(), tela.gBicos->viewport()->width());
  // Every title is whole.
  const QFontMetrics titulos = tela.gBicos->horizontalHeader()->fontMetrics();
  for (int c = 0; c < tela.gBicos->model()->columnCount(); ++c) {
    if (tela.gBicos->isColumnHidden(c)) continue;
    const QString titulo = tela.gBicos->model()->headerData(c, Qt::Horizontal).toString();
    // The column must hold the title's text width plus 8 pixels of margin, measured in the
    // header's own font.
    EXPECT_GE(tela.gBicos->columnWidth(c), titulos.horizontalAdvance(titulo) + 8) << titulo.toStdString();
  }
  ASSERT_GT(tela.ListaMenu->topLevelItemCount(), 0);
  const QString dia = tela.ListaMenu->topLevelItem(0)->text(0);
  // A day is a top-level entry, so one step of indentation is added to the width of its text
  // before comparing it with the list's visible width.
  EXPECT_LE(tela.ListaMenu->fontMetrics().horizontalAdvance(dia) + tela.ListaMenu->indentation(),
            tela.ListaMenu->viewport()->width());
}

}  // namespace
