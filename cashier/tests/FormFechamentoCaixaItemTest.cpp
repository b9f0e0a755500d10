// The conference screen: the attendant tree and the result shown, the
// nozzle-reading page filled by its worker (or left empty when it fails),
// the saving of the conference and the bleeding entry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>

#include "cashier/screens/FormConsultaVendas.h"
#include "cashier/screens/FormFechamentoCaixa_item.h"
#include "cashier/screens/FormSangria.h"
#include "cashier/tests/DiaCaixa.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TFormFechamentoCaixa_item;

// Every test runs on the day of data the base fixture sets up. SetUp builds the screen but does
// not show it, so that a test can still change rows, block an insert or disable a button before
// Mostrar starts the readings worker.
class FormFechamentoCaixaItemTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    // Qt needs its application object before the first widget, so this comes before the screen is
    // built.
    testing_ui::App();
    // Saving the conference writes this user into the opening; the saving test expects 7 and
    // CAIXA1 back.
    Dm().FIDUsuario = 7;
    Dm().FNomeUsuario = "CAIXA1";
    tela_ = std::make_unique<TFormFechamentoCaixa_item>(Dm());
    // These are the values the openings list hands over when it opens the screen; here they are
    // filled in by hand for opening 10.
    tela_->FID_CAIXA = "10";
    tela_->FDATAS = "05/03/2024";
    tela_->FNomesCaixas = "10-CAIXA1";
    tela_->setWindowTitle("Conferência de Caixa(s): 10-CAIXA1");
  }
  void TearDown() override {
    // The screen was built on Dm(), so it goes before the base fixture takes the data down.
    tela_.reset();
    DiaCaixaTest::TearDown();
  }
  TFormFechamentoCaixa_item& Tela() { return *tela_; }
  // The wait lets the worker finish, so a test reads the readings page in its final state and not
  // halfway through.
  void Mostrar() {
    Tela().show();
    Tela().AguardarEncerrantes();
  }
  // Matches the whole name among the top-level nodes. The ASSERT leaves only this helper: with a
  // wrong name the failure is recorded, but the test runs on with the old selection.
  void Selecionar(const char* nome) {
    const QList<QTreeWidgetItem*> nos = Tela().ListaFrentista->findItems(nome, Qt::MatchExactly);
    ASSERT_EQ(nos.size(), 1) << nome;
    Tela().ListaFrentista->setCurrentItem(nos.front());
  }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<TFormFechamentoCaixa_item> tela_;
};

TEST_F(FormFechamentoCaixaItemTest, ShowsTheWholeOpeningThenEachAttendant) {
  Mostrar();
  EXPECT_EQ(Tela().LabelTitulo->text(), QString("Conferência de Caixa(s): 10-CAIXA1"));
  ASSERT_EQ(Tela().ListaFrentista->topLevelItemCount(), 4);
  EXPECT_EQ(Tela().ListaFrentista->topLevelItem(0)->text(0), QString("TODOS"));
  EXPECT_EQ(Tela().PageControl->currentWidget(), Tela().TabCaixa);
  EXPECT_EQ(Tela().LabelTotalVendas->text(), QString("Total das Vendas R$ 368,76"));
  EXPECT_EQ(Tela().LabelTotalFisico->text(), QString::fromUtf8("Total do Caixa Físico R$ 442,96"));
  // The physical total less the sales: 442,96 - 368,76 = 74,20. A positive difference reads SOBRA
  // in green.
  EXPECT_EQ(Tela().LabelDiferenca->text(), QString("SOBRA R$ 74,20"));
  EXPECT_EQ(Tela().LabelDiferenca->palette().color(QPalette::WindowText), QColor(0, 128, 0));

  Selecionar("ANA");
  EXPECT_EQ(Tela().vID, 1);
  EXPECT_EQ(Tela().FNomeFrentista, "ANA");
  // A negative difference reads FALTA in red, and the amount loses its sign.
  EXPECT_EQ(Tela().LabelDiferenca->text(), QString("FALTA R$ 5,80"));
  EXPECT_EQ(Tela().LabelDiferenca->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  // These two pages belong to the whole opening, so their buttons go off on a single attendant.
  EXPECT_FALSE(Tela().btnEncerrantes->isEnabled());
  EXPECT_FALSE(Tela().btnVendasPG->isEnabled());

  Tela().btnCartoes->click();
  EXPECT_EQ(Tela().PageControl->currentWidget(), Tela().TabCartoes);
  // The footers are found by object name, so renaming one makes findChild return null and the test
  // crash here instead of failing cleanly.
  EXPECT_EQ(Tela().findChild<QLabel*>("TabCartoesRodape")->text(), QString("Qtd: 1   57,00"));
  Selecionar("TODOS");
  Tela().btnFaltaSobra->click();
  EXPECT_EQ(Tela().findChild<QLabel*>("TabFaltaSobraRodape")->text(), QString("C: 30,00   D: 50,00"));
}

TEST_F(FormFechamentoCaixaItemTest, TheReadingsPageShowsWhatTheWorkerComputed) {
  Mostrar();
  db::TTable& leituras = Dm().CAIXA_BICOS;
  ASSERT_TRUE(leituras.Active());
  EXPECT_EQ(leituras.RecordCount(), 3);
  EXPECT_TRUE(Tela().BtnEncInicial->isEnabled());
  EXPECT_TRUE(Tela().LabelEncerrantes->text().isEmpty());

  // "Bico" shows the nozzle and its product; EF is typed in the grid and posted.
  ui::TDataSetModel* modelo = Tela().GridEncerrantes->Modelo();
  const int bico = modelo->ColumnOfField("NRBICO");
  const int ef = modelo->ColumnOfField("EF");
  EXPECT_EQ(modelo->data(modelo->index(0, bico)).toString(), QString("1-GASOLINA COMUM"));
  EXPECT_TRUE(modelo->flags(modelo->index(0, ef)) & Qt::ItemIsEditable);
  EXPECT_FALSE(modelo->flags(modelo->index(0, bico)) & Qt::ItemIsEditable);
  // The typed text follows the local format, dot for thousands and comma for decimals. setData
  // posts the row at once, which is why the query below already finds 1040.5 with no separate
  // save.
  EXPECT_TRUE(modelo->setData(modelo->index(0, ef), "1.040,5"));
  EXPECT_DOUBLE_EQ(Valor("SELECT EF FROM CAIXA_BICOS WHERE ID_CAIXA = 10 AND NRBICO = 1"), 1040.5);
  // Every figure of a reading is in litres, with their three places.
  EXPECT_EQ(modelo->data(modelo->index(0, ef)).toString(), QString("1.040,500"));
  for (const char* litros : {"EI", "AFERICAO", "VENDAS"})
    EXPECT_TRUE(modelo->data(modelo->index(0, modelo->ColumnOfField(litros))).toString().endsWith(",000")) << litros;
  // Text that is no number is turned down: setData returns false, the message quotes what was
  // typed and the stored 1040.5 stays.
  EXPECT_FALSE(modelo->setData(modelo->index(0, ef), "mil"));
  EXPECT_TRUE(mensagens_.Saw("Valor inválido: mil"));
  EXPECT_DOUBLE_EQ(Valor("SELECT EF FROM CAIXA_BICOS WHERE ID_CAIXA = 10 AND NRBICO = 1"), 1040.5);
  // 1040,5 - 1000 litres against 30 sold and 5 calibrated.
  EXPECT_EQ(modelo->data(modelo->index(0, modelo->ColumnOfField("FALTA"))).toString(), QString("5,500"));
}

TEST_F(FormFechamentoCaixaItemTest, AReadingFailureIsReportedAndNoFiguresAreShown) {
  // Set before Mostrar, because showing the screen is what makes the worker insert the readings.
  RecusarInsercao("CAIXA_BICOS", "NEW.NRBICO = 2");
  Mostrar();
  EXPECT_FALSE(Dm().CAIXA_BICOS.Active());
  EXPECT_FALSE(Tela().BtnEncInicial->isEnabled());
  EXPECT_TRUE(Tela().LabelEncerrantes->text().startsWith("Encerrantes não atualizados: "));
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  // rfind from position 0 compares only the beginning, as the rest of the message comes from the
  // database.
  EXPECT_EQ(mensagens_.Messages()[0].text.rfind("Erro ao atualizar os encerrantes: ", 0), 0u);
  // Only nozzle 2 was refused, yet no nozzle of the opening keeps a row: the readings go in
  // together or not at all.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 0);
}

TEST_F(FormFechamentoCaixaItemTest, AnOpeningAlreadyConferredCannotBeSavedAgainFromAnyNode) {
  Tela().BtnSalvarConferencia->setEnabled(false);  // as the openings list opens a conferred one
  Mostrar();
  EXPECT_FALSE(Tela().BtnSalvarConferencia->isEnabled());
  Selecionar("BETO");
  Selecionar("TODOS");
  EXPECT_FALSE(Tela().BtnSalvarConferencia->isEnabled());
}

TEST_F(FormFechamentoCaixaItemTest, SavingTheConferenceMarksTheOpeningWithTheServerTime) {
  Mostrar();
  EXPECT_TRUE(Tela().BtnSalvarConferencia->isEnabled());
  Selecionar("ANA");
  EXPECT_FALSE(Tela().BtnSalvarConferencia->isEnabled());
  Selecionar("TODOS");
  mensagens_.Script({1});  // "NÃO"
  Tela().SalvarConferencia();
  // The answer NÃO must leave the opening untouched, so the flag is still null.
  EXPECT_TRUE(Conn().ExecScalar("SELECT FLAG_CONF FROM CAIXA WHERE ID = 10").IsNull());
  mensagens_.Script({0});
  Tela().SalvarConferencia();
  EXPECT_EQ(Conn().ExecScalar("SELECT FLAG_CONF FROM CAIXA WHERE ID = 10").AsString(), "S");
  EXPECT_EQ(Conn().ExecScalar("SELECT USUARIO_CONF FROM CAIXA WHERE ID = 10").AsString(), "CAIXA1");
  EXPECT_EQ(Conn().ExecScalar("SELECT ID_USUARIO_CONF FROM CAIXA WHERE ID = 10").AsInteger(), 7);
  EXPECT_FALSE(Conn().ExecScalar("SELECT DATA_CONF FROM CAIXA WHERE ID = 10").IsNull());
  // Comparing the full list also proves that no other message appeared in either attempt.
  EXPECT_EQ(mensagens_.Texts(), (std::vector<std::string>(2, "Confirma a conferência do caixa?")));
  EXPECT_FALSE(Tela().BtnSalvarConferencia->isEnabled());
  // Leaving and coming back would enable the button again if the screen did not remember that it
  // has saved.
  Selecionar("BETO");
  Selecionar("TODOS");
  EXPECT_FALSE(Tela().BtnSalvarConferencia->isEnabled());
}

TEST_F(FormFechamentoCaixaItemTest, ABleedingOfTheSelectedAttendant) {
  Mostrar();
  Selecionar("BETO");
  testing_ui::ModalAnswerer dialogos;
  // The handler plays the user when the screen opens the dialog, and what it returns is the
  // dialog's result for the caller.
  dialogos.On<cashier::TFormSangria>([](cashier::TFormSangria& s) {
    s.show();
    // The number of the selected attendant reaches the dialog, so the entry is booked on BETO
    // without asking who it is for.
    EXPECT_EQ(s.vVendedor, 2);
    EXPECT_EQ(s.FID_CAIXA, "10");
    s.DefinirValor("DINHEIRO", "40,00");
    s.GravarClick();
    return s.result();
  });
  Tela().BtnIncSangria->click();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE ID_CAIXA = 10 AND ID_VENDEDOR = 2 AND VALOR = 40"), 1);
  // After the entry the screen moves to the bleeding page with its rows read again.
  EXPECT_EQ(Tela().PageControl->currentWidget(), Tela().TabSangria);
  EXPECT_EQ(Tela().Conferencia().sqlSangrias.RecordCount(), 1);  // BETO's rows
}

}  // namespace

namespace {

TEST_F(FormFechamentoCaixaItemTest, ChangingASalesPaymentOpensThatCouponAloneAndRecomputes) {
  Mostrar();
  Tela().btnVendasPG->click();
  db::TQuery& vendas = Tela().Conferencia().sqlVendasFormas;
  // AlterarPagamento works on the current row of this query, so the cursor must stand on coupon
  // 102 first.
  ASSERT_TRUE(vendas.Locate("COO;ITEM", {102, 1}));
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<cashier::TFormConsultaVendas>([this](cashier::TFormConsultaVendas& c) {
    EXPECT_EQ(c.vCupom, "N");
    EXPECT_EQ(c.sqlVendas.RecordCount(), 1);
    EXPECT_EQ(c.LabelCOO->text(), QString("102"));
    // As if a voucher had been changed there.
    Sql("UPDATE CF_CUPOM_FPG SET DESCRICAO = 'DINHEIRO' WHERE COO = 102 AND ITEM = 1");
    // The dialog is left as cancelled, yet the result is still recomputed: the screen does not
    // depend on this code to read the payments again.
    return int(QDialog::Rejected);
  });
  Tela().AlterarPagamento();
  // Without this count the checks inside the handler could be skipped unnoticed.
  EXPECT_EQ(dialogos.Count(), 1);
  EXPECT_EQ(Tela().PageControl->currentWidget(), Tela().TabVendasFormas);
  // 74,20 - 50,00 = 24,20.
  EXPECT_EQ(Tela().LabelDiferenca->text(), QString("SOBRA R$ 24,20"));  // 50,00 fewer vouchers
}

TEST_F(FormFechamentoCaixaItemTest, TheResultOfAnOpeningWithDeskOrdersFitsTheScreenWidth) {
  // Both orders are paid in opening 10 and not cancelled, so the text counts 2 while the
  // difference itself stays at 74,20.
  Sql("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, ID_CAIXA, DATA_PAG, CANCELADO, ID_CONTRIBUINTE) "
      "VALUES (1, 'P', 10, '2024-03-05', 'N', 1), (2, 'P', 10, '2024-03-05', 'N', 1)");
  Mostrar();
  EXPECT_TRUE(Tela().LabelDiferenca->text().startsWith("SOBRA R$ 74,20 - 2 PEDIDO(S) PAGO(S) NO BALCÃO"));
  // The long result wraps instead of widening the window past a 1280-pixel screen.
  EXPECT_LE(Tela().minimumSizeHint().width(), 1280);
  // There the sales and the tenders show every column whole, the descriptions
  // taking the width the figures leave.
  Tela().resize(1280, 800);
  // Lets Qt lay the window out at its new size before any width is measured.
  QApplication::processEvents();
  for (core::TGridDados* grade : {Tela().GridEntradas, Tela().GridFinanceiro}) {
    EXPECT_EQ(grade->horizontalScrollBar()->maximum(), 0) << grade->objectName().toStdString();
    EXPECT_LE(grade->horizontalHeader()->length(), grade->viewport()->width()) << grade->objectName().toStdString();
    // The columns could also fit by crushing the description, so it must keep at least 150 pixels.
    EXPECT_GE(grade->columnWidth(grade->Modelo()->ColumnOfField("DESCRICAO")), 150) << grade->objectName().toStdString();
  }
}

}  // namespace
