// The openings list: its filters, the closing of an opening and the
// conference and coupons it opens.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cashier/screens/FormConsultaVendas.h"
#include "cashier/screens/FormFechamentoCaixa.h"
#include "cashier/screens/FormFechamentoCaixa_item.h"
#include "cashier/tests/DiaCaixa.h"
#include "core/screens/base/GridDados.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Works with three openings: 9 and 10 pending and 11 marked as conferred in SetUp. The list under
// test is the shared query Dm().sqlCaixa2, which the screen fills and the tests read directly.
class FormFechamentoCaixaTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    testing_ui::App();
    Sql("UPDATE CAIXA SET DATA_CONF = DATA, FLAG_CONF = 'S' WHERE ID = 11");
    tela_ = std::make_unique<cashier::TFormFechamentoCaixa>(Dm());
    tela_->show();
    // Set after show, which by itself lists today's openings. The two days take in all three
    // openings, so the later differences come from the other filters.
    tela_->DataInicial->setDate(QDate(2024, 3, 4));
    tela_->DataFinal->setDate(QDate(2024, 3, 5));
  }
  void TearDown() override {
    tela_.reset();
    DiaCaixaTest::TearDown();
  }
  cashier::TFormFechamentoCaixa& Tela() { return *tela_; }
  // Gives the ids in list order. It walks the shared query to its end, so a test that needs a
  // current row must call Locate afterwards.
  std::vector<long long> Ids() {
    std::vector<long long> ids;
    db::TQuery& q = Dm().sqlCaixa2;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    return ids;
  }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<cashier::TFormFechamentoCaixa> tela_;
};

TEST_F(FormFechamentoCaixaTest, FiltersByDateNumberAndStatus) {
  Tela().Pesquisar();
  EXPECT_EQ(Ids(), (std::vector<long long>{9, 10}));  // pending only
  Tela().rbTodos->setChecked(true);
  Tela().Pesquisar();
  EXPECT_EQ(Ids(), (std::vector<long long>{9, 10, 11}));
  Tela().rbConferido->setChecked(true);
  Tela().Pesquisar();
  EXPECT_EQ(Ids(), (std::vector<long long>{11}));

  Tela().rbTodos->setChecked(true);
  Tela().EditNumeroInicial->setText("10");
  Tela().Pesquisar();
  // An empty final number counts as 0, and no opening lies between 10 and 0.
  EXPECT_TRUE(Ids().empty());  // 10 to 0
  Tela().EditNumeroFinal->setText("11");
  Tela().Pesquisar();
  EXPECT_EQ(Ids(), (std::vector<long long>{10, 11}));
  // Text that is no number does not lift the filter; it lists nothing, just as the empty field
  // did.
  Tela().EditNumeroFinal->setText("x");
  Tela().Pesquisar();
  EXPECT_TRUE(Ids().empty());

  ui::TDataSetModel* modelo = Tela().GridCaixas->Modelo();
  // With the first number empty the number filter is off, even though the final one still holds
  // "x". The list therefore has a second row for the colour check.
  Tela().EditNumeroInicial->clear();
  Tela().Pesquisar();
  // Rows alternate: the second is grey, while the first returns no colour and keeps the grid's own
  // background.
  EXPECT_EQ(modelo->data(modelo->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_FALSE(modelo->data(modelo->index(0, 0), Qt::BackgroundRole).isValid());
}

// Shown, the screen lists today's openings still to be conferred.
TEST_F(FormFechamentoCaixaTest, ShownItListsTodaysPendingOpenings) {
  db::TParams hoje;
  hoje.Add("D").SetAsDate(rtl::TDateTime::Today());
  // Openings 30 and 31 share today's date and differ only in being conferred, so the status filter
  // alone decides which is listed.
  Conn().ExecSQL("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (30, 7, :D, 1)", hoje);
  Conn().ExecSQL("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, DATA_CONF, FLAG_CONF, ID_CONTRIBUINTE) "
                 "VALUES (31, 7, :D, :D, 'S', 1)",
                 hoje);
  // This second screen fills the same Dm().sqlCaixa2 as the fixture's, so Ids() reads what it
  // listed on being shown, with no call to Pesquisar.
  cashier::TFormFechamentoCaixa tela(Dm());
  tela.show();
  EXPECT_EQ(tela.windowTitle(), QString::fromUtf8("Seleção de Caixas"));
  EXPECT_EQ(Ids(), (std::vector<long long>{30}));
  EXPECT_TRUE(tela.btnConferencia->isEnabled());
}

TEST_F(FormFechamentoCaixaTest, ClosingAnOpeningWritesOnlyItsClosingDateAndTime) {
  Tela().Pesquisar();
  // FecharCaixa acts on the current row, so the cursor is placed on opening 10 first.
  ASSERT_TRUE(Dm().sqlCaixa2.Locate("ID", {10}));
  EXPECT_TRUE(Tela().btnFecharCaixa->isVisible());
  // Button 1 declines, and the closing time must then still be null.
  mensagens_.Script({1});
  Tela().FecharCaixa();
  EXPECT_TRUE(Conn().ExecScalar("SELECT HORA_FECHA FROM CAIXA WHERE ID = 10").IsNull());
  // Two answers are queued, as an accepted closing goes past the question where the refusal
  // stopped.
  mensagens_.Script({0, 0});
  Tela().FecharCaixa();
  EXPECT_FALSE(Conn().ExecScalar("SELECT HORA_FECHA FROM CAIXA WHERE ID = 10").IsNull());
  EXPECT_FALSE(Conn().ExecScalar("SELECT DATA_FECHA FROM CAIXA WHERE ID = 10").IsNull());
  EXPECT_TRUE(mensagens_.Saw("CAIXA FECHADO COM SUCESSO!"));
  // Still pending, so still listed; now without the closing button.
  ASSERT_TRUE(Dm().sqlCaixa2.Locate("ID", {10}));
  EXPECT_FALSE(Tela().btnFecharCaixa->isVisible());
}

TEST_F(FormFechamentoCaixaTest, OpensTheConferenceAndTheCouponsOfTheSelectedOpening) {
  // Opening 11 is already conferred, so the default filter for pending ones would not list it and
  // the Locate below would fail.
  Tela().rbTodos->setChecked(true);
  Tela().Pesquisar();
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<cashier::TFormFechamentoCaixa_item>([](cashier::TFormFechamentoCaixa_item& c) {
    EXPECT_EQ(c.FID_CAIXA, "11");
    EXPECT_EQ(c.FDATAS, "05/03/2024");
    // The name joins the opening's number and its user, and the window title is built from the
    // same text.
    EXPECT_EQ(c.FNomesCaixas, "11-CAIXA1");
    EXPECT_EQ(c.windowTitle(), QString("Conferência de Caixa(s): 11-CAIXA1"));
    EXPECT_FALSE(c.BtnSalvarConferencia->isEnabled());  // already conferred
    return int(QDialog::Rejected);
  });
  dialogos.On<cashier::TFormConsultaVendas>([](cashier::TFormConsultaVendas& v) {
    // The coupons opened from the list come with "S"; the conference screen opens a single coupon
    // with "N".
    EXPECT_EQ(v.vCupom, "S");
    EXPECT_EQ(v.sqlVendas.RecordCount(), 1);  // coupon 200
    return int(QDialog::Rejected);
  });
  ASSERT_TRUE(Dm().sqlCaixa2.Locate("ID", {11}));
  Tela().Conferencia();
  Tela().Cupons();
  // One dialog for each call, which proves that both handlers and their checks ran.
  EXPECT_EQ(dialogos.Count(), 2);
}

TEST_F(FormFechamentoCaixaTest, ASavedConferenceShowsInTheListAtOnce) {
  // Under the pending filter the opening would drop out of the list once conferred, and there
  // would be no row left to check.
  Tela().rbTodos->setChecked(true);
  Tela().Pesquisar();
  ASSERT_TRUE(Dm().sqlCaixa2.Locate("ID", {10}));
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<cashier::TFormFechamentoCaixa_item>([this](cashier::TFormFechamentoCaixa_item& c) {
    c.show();
    // The readings worker must be done before the dialog is used and closed.
    c.AguardarEncerrantes();
    mensagens_.Script({0});  // "Confirma a conferência do caixa?": SIM
    c.BtnSalvarConferencia->click();
    c.close();
    return c.result();
  });
  Tela().Conferencia();
  EXPECT_TRUE(mensagens_.Saw("Confirma a conferência do caixa?"));
  // The list was read again and stays on the opening: "Conferido" shows it.
  EXPECT_EQ(Dm().sqlCaixa2.FieldByName("ID").AsInteger(), 10);
  EXPECT_EQ(Dm().sqlCaixa2.FieldByName("FLAG_CONF").AsString(), "S");
  EXPECT_FALSE(Dm().sqlCaixa2.FieldByName("DATA_CONF").IsNull());
}

}  // namespace
