// Coupon maintenance: deleting each kind of tender with its side rows and
// change-log rows, the brand of a card entry and the customer of a coupon;
// and the coupon screen's refusals and its use of the tender change.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

#include "cashier/screens/FormAlteraVendaForma.h"
#include "cashier/screens/FormConsultaVendas.h"
#include "cashier/screens/FormDadosCartao.h"
#include "cashier/screens/FormIdentificaCliente.h"
#include "cashier/ManutencaoCupom.h"
#include "cashier/tests/FormasCupomFixture.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TChaveCupom;
using cashier::TManutencaoCupom;

// Runs the coupon maintenance calls against a seeded database and reads the tables back: Contar,
// Texto and Valor fetch single values, and Replicacoes counts change-log rows, optionally under a
// condition. Coupons are addressed by number plus serial, because number 102 exists under both S1
// and S9. The screen tests derive from this fixture, so they share its data, its message recorder
// and its order of set-up.
class ManutencaoCupomTest : public cashier_test::FormasCupomTest {
protected:
  void SetUp() override {
    FormasCupomTest::SetUp();
    // Qt needs its application object before the first widget is built, and the derived fixture
    // creates its screen as soon as this SetUp returns.
    testing_ui::App();
  }
  // Returns a new object by value on each call, so two steps of one test share nothing but the
  // database.
  TManutencaoCupom Manutencao() { return TManutencaoCupom(Dm()); }
  // Answers and records the message boxes. Script queues button positions, 0 for the first ("SIM")
  // and 1 for "NÃO"; Saw and Texts look at what was shown.
  testing_ui::MessageRecorder mensagens_;
};

TEST_F(ManutencaoCupomTest, DeletingAVoucherDeletesTheCouponsOpenInstalmentsAndLogsEachKey) {
  // A second instalment of the same coupon and serial, worth 1 while the tender is worth 50: it
  // must go as well, so instalments are matched by coupon and not by value.
  Datado("INSERT INTO TNOTADUPLICATA (HANDLE, N_CUPOM, SERIAL, NVALOR, SALDO, TIPO) VALUES (507, 102, 'S1', 1, 1, 'V')");
  Manutencao().ExcluirForma({102, "S1"}, 1, "VALE", 50);

  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), 0);
  // Coupon 102 of S1 starts with three tenders; only item 1 goes.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1'"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE IN (501, 507)"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE IN (503, 505)"), 2);
  // One log row per deleted handle, each with a single key in DADOS, rather than one row for the
  // whole deletion.
  EXPECT_EQ(Replicacoes("TIPO = 'D' AND TABELA = 'TNOTADUPLICATA' AND CAMPO_CHAVE = 'HANDLE'"), 2);
  EXPECT_EQ(Replicacoes("DADOS = '501'"), 1);
  EXPECT_EQ(Replicacoes("DADOS = '507'"), 1);
  EXPECT_EQ(Replicacoes("DADOS = '505'"), 0);  // the other station's coupon 102
}

TEST_F(ManutencaoCupomTest, DeletingACardTenderDeletesItsHandEntriesOfThatValue) {
  // Each of the three entries tests one condition: 20 matches in coupon, serial and value, 22
  // differs in value (10 instead of 57), and 24 differs in serial.
  Sql("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, REDE, VALOR, NUMDOC) VALUES (20, 101, 'S1', 'RMANUAL', 57, 'X1')");
  Sql("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, REDE, VALOR, NUMDOC) VALUES (22, 101, 'S1', 'RMANUAL', 10, 'X2')");
  Sql("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, REDE, VALOR, NUMDOC) VALUES (24, 101, 'S2', 'RMANUAL', 57, 'X3')");
  Manutencao().ExcluirForma({101, "S1"}, 1, "CARTAO", 57);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE ID = 20"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE ID IN (1, 22, 24)"), 3);
  EXPECT_EQ(Replicacoes("TIPO = 'D' AND TABELA = 'CF_BANDEIRAS_FPG' AND DADOS = '20'"), 1);
  // The whole log holds just the row of entry 20, so removing the tender row itself is not logged.
  EXPECT_EQ(Replicacoes(), 1);
}

TEST_F(ManutencaoCupomTest, DeletingAWalletTenderDeletesThatWalletsPaymentOnly) {
  Sql("INSERT INTO CF_CARTEIRAS_FPG (COO, SERIAL, NOME_CARTEIRA, VALOR) VALUES (104, 'S1', 'PIX', 15.96)");
  // A hand card entry of the same coupon and the same value, there to show that a wallet tender
  // leaves card entries alone.
  Sql("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, REDE, VALOR, NUMDOC) VALUES (30, 104, 'S1', 'RMANUAL', 15.96, 'X')");
  // Read before the deletion, because the payment with the lowest ID is the one expected to go and
  // its key is needed afterwards for the log check.
  const long long primeira = Contar("SELECT MIN(ID) FROM CF_CARTEIRAS_FPG WHERE COO = 104");
  Manutencao().ExcluirForma({104, "S1"}, 1, "CARTEIRA DIGITAL", 15.96);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CARTEIRAS_FPG WHERE COO = 104"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CARTEIRAS_FPG WHERE ID = " + std::to_string(primeira)), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE ID = 30"), 1);
  EXPECT_EQ(Replicacoes("TABELA = 'CF_CARTEIRAS_FPG' AND DADOS = '" + std::to_string(primeira) + "'"), 1);
  EXPECT_EQ(Replicacoes(), 1);
}

TEST_F(ManutencaoCupomTest, DeletingAChequeDeletesTheCouponsChequesWithoutALog) {
  // Cheques are removed by coupon and serial: the one of coupon 102 under S9 has to survive.
  Manutencao().ExcluirForma({102, "S1"}, 3, "CHEQUE", 50);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CHEQUE WHERE COO = 102 AND SERIAL = 'S1'"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CHEQUE WHERE COO = 102 AND SERIAL = 'S9'"), 1);
  EXPECT_EQ(Replicacoes(), 0);
}

TEST_F(ManutencaoCupomTest, AFailedDeletionLeavesEverything) {
  // The voucher deletion must write to the change log, so refusing inserts there makes it fail
  // part-way. Tender, instalments and log have to share one transaction, or the counts below would
  // drop.
  RecusarInsercao("REPLICACAO");
  EXPECT_THROW(Manutencao().ExcluirForma({102, "S1"}, 1, "VALE", 50), std::exception);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1'"), 3);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 501"), 1);
}

TEST_F(ManutencaoCupomTest, BrandChangeAndCustomerIdentification) {
  // Entry 1 takes the new name while entry 3 keeps ELO, so the update reaches only the addressed
  // card entry.
  Manutencao().AlterarBandeira({101, "S1"}, 1, 1, 8, "VISA");
  EXPECT_EQ(Texto("SELECT NOME_BANDEIRA FROM CF_BANDEIRAS_FPG WHERE ID = 1"), "VISA");
  EXPECT_EQ(Texto("SELECT NOME_BANDEIRA FROM CF_BANDEIRAS_FPG WHERE ID = 3"), "ELO");

  // Puts a note on the coupon first, so the later checks can show that identifying the customer
  // overwrites neither this text nor the NFC-e number.
  Sql("UPDATE CF_CUPOM SET INFADICIONALNFCE = 'OBS' WHERE COO = 101");
  cashier::TClienteCupom cliente;
  // The name is left unset and is stored as CONSUMIDOR. The plate loses its hyphen (KJH-4E21
  // becomes KJH4E21), and a city code that is not a number, 41069A2, is stored as 0 instead of
  // failing.
  cliente.Placa = "KJH-4E21";
  cliente.CodMun = "41069A2";
  cliente.Hodometro = "5000";
  Manutencao().IdentificarCliente({101, "S1"}, cliente);
  EXPECT_EQ(Texto("SELECT NOME FROM CF_CUPOM WHERE COO = 101"), "CONSUMIDOR");
  EXPECT_EQ(Texto("SELECT PLACA FROM CF_CUPOM WHERE COO = 101"), "KJH4E21");
  EXPECT_EQ(Contar("SELECT CODMUN FROM CF_CUPOM WHERE COO = 101"), 0);
  EXPECT_EQ(Texto("SELECT HODOMETRO FROM CF_CUPOM WHERE COO = 101"), "5000");
  EXPECT_EQ(Texto("SELECT INFADICIONALNFCE FROM CF_CUPOM WHERE COO = 101"), "OBS");
  EXPECT_EQ(Contar("SELECT NUMERONFCE FROM CF_CUPOM WHERE COO = 101"), 5002);
}

// ---------------------------------------------------------------- the screens

class ConsultaVendasTest : public ManutencaoCupomTest {
protected:
  // The base comes first because the screen is built on its data module. The screen is shown
  // because some checks depend on the visibility of widgets.
  void SetUp() override {
    ManutencaoCupomTest::SetUp();
    tela_ = std::make_unique<cashier::TFormConsultaVendas>(Dm());
    tela_->AbrirCaixa(10);
    tela_->show();
  }
  // The screen goes before the base is torn down, since it was built on the data module that the
  // base looks after.
  void TearDown() override {
    tela_.reset();
    ManutencaoCupomTest::TearDown();
  }
  cashier::TFormConsultaVendas& Tela() { return *tela_; }
  // Moves the screen to a coupon of S1 and, if item is above 0, to one of its tenders. The coupon
  // has to be located first, because sqlFormas holds the tenders of the current coupon only. It
  // returns void, as ASSERT_TRUE requires, and a failure ends this helper but not the calling
  // test.
  void IrPara(int coo, int item = 0) {
    ASSERT_TRUE(Tela().sqlVendas.Locate("COO;SERIAL", {coo, "S1"}));
    if (item > 0) {
      ASSERT_TRUE(Tela().sqlFormas.Locate("ITEM", {item}));
    }
  }
  std::unique_ptr<cashier::TFormConsultaVendas> tela_;
};

TEST_F(ConsultaVendasTest, ListsTheOpeningsCouponsAndFollowsTheCurrentOne) {
  EXPECT_EQ(Tela().sqlVendas.RecordCount(), 6);  // 100 to 104 and 102 of serial S9
  IrPara(102);
  EXPECT_EQ(Tela().sqlItens.RecordCount(), 3);
  EXPECT_EQ(Tela().sqlFormas.RecordCount(), 3);
  IrPara(101);
  EXPECT_EQ(Tela().sqlBandeiras.RecordCount(), 1);
  ASSERT_TRUE(Tela().sqlItens.Locate("ITEM", {1}));
  EXPECT_EQ(Tela().sqlItens.FieldByName("FRENTISTA").AsString(), "ANA");  // card A2
  // A fuel station's items show the attendant, not the seller, also after a reload.
  const int frentista = Tela().GridItens->Modelo()->ColumnOfField("FRENTISTA");
  // Columns are looked up by field name, so a different column order in the grid does not upset
  // the check.
  const int vendedor = Tela().GridItens->Modelo()->ColumnOfField("VENDEDOR");
  EXPECT_FALSE(Tela().GridItens->isColumnHidden(frentista));
  EXPECT_TRUE(Tela().GridItens->isColumnHidden(vendedor));

  // Setting the text is enough to run the search; no button is pressed. Lower-case text finds the
  // row, and a partial coupon number is accepted: 10 lands on coupon 100.
  Tela().EditNFCE->setText("5004");
  EXPECT_EQ(Tela().sqlVendas.FieldByName("COO").AsInteger(), 103);
  Tela().EditNome->setText("transp");
  EXPECT_EQ(Tela().sqlVendas.FieldByName("COO").AsInteger(), 102);
  Tela().EditProduto->setText("oleo");
  EXPECT_EQ(Tela().sqlVendas.FieldByName("COO").AsInteger(), 102);
  Tela().EditCOO->setText("10");
  EXPECT_EQ(Tela().sqlVendas.FieldByName("COO").AsInteger(), 100);
}

TEST_F(ConsultaVendasTest, TerminalCardTendersCannotBeChangedOrDeleted) {
  IrPara(101, 1);
  // One answer for each of the two refusals that follow, the change and the deletion.
  mensagens_.Script({0, 0});
  Tela().btnMudarFormaClick();
  EXPECT_TRUE(mensagens_.Saw("Não é possível alterar uma forma de pagamento feita pelo \"TEF\"."));
  Tela().sstr();
  EXPECT_TRUE(mensagens_.Saw("Não é possível EXCLUIR uma forma de pagamento feita pelo \"TEF\"."));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 101"), 1);
}

TEST_F(ConsultaVendasTest, DeletingAskstoConfirmAndReloads) {
  IrPara(102, 3);
  mensagens_.Script({1});  // "NÃO"
  Tela().sstr();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1'"), 3);
  // The same deletion, now confirmed: three tenders become two, and the screen's own dataset must
  // show two without the test reopening it.
  mensagens_.Script({0});
  Tela().sstr();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1'"), 2);
  EXPECT_EQ(Tela().sqlFormas.RecordCount(), 2);
}

TEST_F(ConsultaVendasTest, TheTenderChangeAsksTheValueAndRefusesWhatItCannotDo) {
  testing_ui::ModalAnswerer dialogos;
  std::deque<std::pair<std::string, bool>> valores;
  std::vector<std::string> propostos;
  // Stands in for the user at the value prompt. It notes the proposed text before replacing it,
  // then uses up one queued answer; with an empty queue it cancels, so an extra prompt cannot
  // block the test.
  dialogos.On<QInputDialog>([&](QInputDialog& d) {
    propostos.push_back(d.textValue().toStdString());
    if (valores.empty()) return int(QDialog::Rejected);
    auto [texto, ok] = valores.front();
    valores.pop_front();
    d.setTextValue(QString::fromStdString(texto));
    return int(ok ? QDialog::Accepted : QDialog::Rejected);
  });
  // Picks cash in the tender dialog and hands back the result that the click has set.
  dialogos.On<cashier::TFormAlteraVendaForma>([&](cashier::TFormAlteraVendaForma& troca) {
    troca.btnDinClick();
    return troca.result();
  });

  // 1.234.567,89 keeps its second "." and is refused, as are 0 and nothing.
  IrPara(102, 1);
  for (const char* texto : {"1.234.567,89", "0", ""}) {
    valores = {{texto, true}};
    Tela().btnMudarFormaClick();
    EXPECT_TRUE(mensagens_.Saw("Favor informar o valor.")) << texto;
  }
  EXPECT_EQ(propostos.front(), "50,00");  // the old value, formatted
  // After three refused values the tender is still the voucher, so nothing was written before the
  // value check.
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), "VALE");

  mensagens_.Script({0});  // "SIM" to the voucher question
  // A single thousands point is accepted: 1.234,56 is read as 1234.56.
  valores = {{"1.234,56", true}};
  Tela().btnMudarFormaClick();
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), 1234.56);
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), "DINHEIRO");

  // Cash cannot become cash.
  IrPara(100, 1);
  Tela().btnMudarFormaClick();
  EXPECT_TRUE(mensagens_.Saw("Favor escolhe uma forma diferente de DINHEIRO."));
}

TEST_F(ConsultaVendasTest, AddingATenderAsksNothingAboutTheSelectedOne) {
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<QInputDialog>([](QInputDialog& d) {
    EXPECT_EQ(d.textValue(), QString());  // no old value in add mode
    d.setTextValue("20,00");
    return int(QDialog::Accepted);
  });
  dialogos.On<cashier::TFormAlteraVendaForma>([](cashier::TFormAlteraVendaForma& troca) {
    troca.btnDinClick();
    return troca.result();
  });
  IrPara(102, 1);  // a voucher is selected, with an open instalment
  Tela().AdvGlowButton5Click();
  // Nothing is being replaced in add mode, so the voucher question of the tender change must not
  // appear although a voucher is selected.
  EXPECT_TRUE(mensagens_.Messages().empty());
  // The new tender is numbered after the existing three, so it becomes item 4, and the voucher's
  // instalment 501 stays open.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 4 "
                   "AND DESCRICAO = 'DINHEIRO'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 501"), 1);
  EXPECT_EQ(Tela().sqlFormas.RecordCount(), 4);
}

TEST_F(ConsultaVendasTest, TheCardDialogNamesTheFirstMissingField) {
  // Each click reports only the first gap, in the fixed order network, brand, document,
  // authorisation, time; filling one field therefore uncovers the next message.
  cashier::TFormDadosCartao cartao(Dm());
  cartao.show();
  cartao.btnDinClick();
  cartao.cbxREDE->setCurrentText("RMANUAL");
  cartao.btnDinClick();
  cartao.cbxBandeira->setCurrentIndex(cartao.cbxBandeira->findText("MASTERCARD"));
  cartao.btnDinClick();
  cartao.EditDOC->setText("D1");
  cartao.btnDinClick();
  cartao.EditAut->setText("A1");
  // Midnight counts as no time entered, which is why this click still asks for the hour and
  // 14:05:00 is accepted.
  cartao.EditHora->setText("00:00:00");
  cartao.btnDinClick();
  EXPECT_EQ(mensagens_.Texts(), (std::vector<std::string>{"Favor informar a REDE", "Favor informar a BANDEIRA",
                                                           "Favor informar a NUM DOC.", "Favor informar a NUM AUT.",
                                                           "Favor informar a HORA."}));
  cartao.EditHora->setText("14:05:00");
  cartao.btnDinClick();
  EXPECT_EQ(cartao.result(), QDialog::Accepted);
  const cashier::TDadosCartao dados = cartao.Dados();
  // Brand number, term and fee were never typed: they follow from the network and brand chosen
  // above.
  EXPECT_EQ(dados.IdBandeira, 7);
  EXPECT_EQ(dados.Prazo, 30);
  EXPECT_DOUBLE_EQ(dados.Taxa, 2.5);
}

TEST_F(ConsultaVendasTest, TheCustomerOfACouponFromTheIdentificationDialog) {
  testing_ui::ModalAnswerer dialogos;
  dialogos.On<cashier::TFormIdentificaCliente>([](cashier::TFormIdentificaCliente& d) {
    EXPECT_EQ(d.vTipoOperacao, "T");
    // isVisibleTo asks whether the field would show once the dialog does, so the check also holds
    // while the dialog itself is not on screen.
    EXPECT_FALSE(d.EditVale->isVisibleTo(&d));
    // A name of blanks only is treated like no name and becomes CONSUMIDOR.
    d.EditNome->setText("  ");
    d.EditPlaca->setText("KJH-4E21");
    d.EditCMun->setText("4106902");
    d.btnPadraoClick();  // mode "T": no checks
    return d.result();
  });
  IrPara(103);
  Tela().btnClienteClick();
  EXPECT_EQ(Texto("SELECT NOME FROM CF_CUPOM WHERE COO = 103"), "CONSUMIDOR");
  EXPECT_EQ(Texto("SELECT PLACA FROM CF_CUPOM WHERE COO = 103"), "KJH4E21");
  EXPECT_EQ(Contar("SELECT CODMUN FROM CF_CUPOM WHERE COO = 103"), 4106902);
  // The list on the screen must show the new plate as well, so the coupon is reloaded after the
  // dialog closes.
  EXPECT_EQ(Tela().sqlVendas.FieldByName("PLACA").AsString(), "KJH4E21");
}

TEST_F(ConsultaVendasTest, SingleCouponModeShowsTheOpenersCoupon) {
  cashier::TFormConsultaVendas um(Dm());
  um.AbrirCupom(10, 102, "S1", "TRANSPORTES X");
  um.show();
  EXPECT_EQ(um.vCupom, "N");
  // One row although number 102 exists twice in this opening: the serial is part of the selection.
  EXPECT_EQ(um.sqlVendas.RecordCount(), 1);
  EXPECT_EQ(um.sqlFormas.RecordCount(), 3);
  EXPECT_FALSE(um.GridVendas->isVisible());
  EXPECT_TRUE(um.PanelCupom->isVisible());
  EXPECT_EQ(um.LabelCliente->text(), QString("TRANSPORTES X"));
}

}  // namespace
