// Coupons an NF-e references: which authorised coupons are listed, the ticks
// of two selections made at once (each its own, by number and serial), the
// total worked out off the screen's thread, and the reference list fed by
// hand and from the selection without duplicates.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/FormConsultaVendasNFE.h"
#include "cashier/screens/FormNotaCupom.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/ClientDataSet.h"
#include "tests/ui/ScreenTest.h"

namespace {

const QDate kDiaDosCupons(2024, 3, 5);

class CuponsNFCeTest : public DataModuleTest {
protected:
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    Dm().FEmpresa = 1;
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL) VALUES (1, 'POSTO')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, RAZAOSOCIAL, CPF_CNPJ) VALUES (50, 'TRANSPORTES X', '11444777000161')");
    // 10/S1 and 10/S2 share a number; 11 has no protocol, 12 is cancelled, 13
    // non-fiscal, 14 has no customer, 15 is referenced by a note already.
    Cupom(10, "S1", 910, "50", "'11444777000161'", "'P1'", "'N'", "NULL");
    Cupom(10, "S2", 911, "50", "'11444777000161'", "'P2'", "NULL", "NULL");
    Cupom(11, "S1", 912, "50", "'11444777000161'", "NULL", "'N'", "NULL");
    Cupom(12, "S1", 913, "50", "'11444777000161'", "'P4'", "'S'", "NULL");
    Cupom(13, "S1", 914, "50", "'11444777000161'", "'P5'", "'N'", "'S'");
    Cupom(14, "S1", 915, "0", "NULL", "'P6'", "'N'", "NULL");
    Cupom(15, "S1", 916, "50", "'11444777000161'", "'P7'", "'N'", "'N'");
    Item(10, "S1", 1, "GASOLINA COMUM", 30, "N");
    Item(10, "S1", 2, "OLEO 20W", 20, "NULL");
    Item(10, "S1", 3, "GASOLINA ADITIVADA", 5, "S");
    Item(10, "S2", 1, "AGUA", 7, "N");
    Item(15, "S1", 1, "GASOLINA COMUM", 9, "N");
    Conn().ExecSQL("INSERT INTO TNOTACUPOM (TNOTA, COO, ECF, MODELO) VALUES (900, 916, 1, '65')");
  }

  void Cupom(int coo, const char* serial, int nfce, const char* cliente, const char* cpf, const char* protocolo,
             const char* cancelado, const char* naoFiscal) {
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, NUMERONFCE, SERIENFCE, ID_CLIENTE, CPF_CNPJ, PROTOCOLONFCE, "
                   "CANCELADO, NAOFISCAL, CHAVENFCE, DATA_MOVIMENTO, ID_CONTRIBUINTE) VALUES (" +
                   std::to_string(coo) + ", '" + serial + "', " + std::to_string(nfce) + ", 1, " + cliente + ", " + cpf +
                   ", " + protocolo + ", " + cancelado + ", " + naoFiscal + ", 'CHAVE" + std::to_string(nfce) +
                   "', '2024-03-05', 1)");
  }
  void Item(int coo, const char* serial, int item, const char* descricao, double valor, const char* cancelado) {
    const std::string canc = std::string(cancelado) == "NULL" ? "NULL" : "'" + std::string(cancelado) + "'";
    Conn().ExecSQL("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, DESCRICAO, VALOR_LIQ, CANCELADO, ID_CONTRIBUINTE) "
                   "VALUES (" + std::to_string(coo) + ", '" + serial + "', " + std::to_string(item) + ", '" + descricao +
                   "', " + std::to_string(valor) + ", " + canc + ", 1)");
  }

  std::unique_ptr<cashier::TFormConsultaVendasNFE> Selecao() {
    auto s = std::make_unique<cashier::TFormConsultaVendasNFE>(Dm());
    s->ClienteNota = 50;
    s->show();
    s->Data1->setDate(kDiaDosCupons);
    s->data2->setDate(kDiaDosCupons);
    return s;
  }

  // The listed NFC-e numbers with their "Usado".
  static std::vector<std::string> Listados(cashier::TFormConsultaVendasNFE& s) {
    std::vector<std::string> r;
    for (s.sqlVendas.First(); !s.sqlVendas.Eof(); s.sqlVendas.Next())
      r.push_back(s.sqlVendas.FieldByName("NUMERONFCE").AsString() + s.sqlVendas.FieldByName("USADO").AsString());
    return r;
  }

  static int Linha(cashier::TFormConsultaVendasNFE& s, int nfce) {
    const int coluna = s.sqlVendas.FieldByName("NUMERONFCE").Index();
    for (int l = 0; l < s.sqlVendas.RecordCount(); ++l)
      if (s.sqlVendas.RowValue(l, coluna).AsInteger() == nfce) return l;
    return -1;
  }

  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer modais_;
};

TEST_F(CuponsNFCeTest, OnlyAuthorisedFiscalCouponsOfTheCustomer) {
  auto s = Selecao();
  s->btnFiltroClick();
  EXPECT_EQ(Listados(*s), (std::vector<std::string>{"910Não", "911Não", "916Sim"}));
  s->chkTodos->setChecked(true);  // also coupons without an identified customer
  s->btnFiltroClick();
  EXPECT_EQ(Listados(*s), (std::vector<std::string>{"910Não", "911Não", "915Não", "916Sim"}));
  s->chkProd->click();
  s->EditProd->setText("GASOLINA");  // an item not cancelled begins with it
  s->btnFiltroClick();
  EXPECT_EQ(Listados(*s), (std::vector<std::string>{"910Não", "916Sim"}));
  s->EditProd->setText("ADITIVADA");
  s->btnFiltroClick();
  EXPECT_TRUE(Listados(*s).empty());
}

TEST_F(CuponsNFCeTest, TwoSelectionsAtOnceKeepTheirOwnTicks) {
  auto primeira = Selecao(), segunda = Selecao();
  primeira->btnFiltroClick();
  segunda->btnFiltroClick();
  primeira->MarcarCupom(Linha(*primeira, 910));
  primeira->AguardarTotal();
  EXPECT_EQ(primeira->LabelTotal->text().toStdString(), "R$ 50,00");  // 30 + 20, the cancelled 5 left out
  // The other station ticks the coupon of the same number on another serial,
  // filters again and closes: the first selection keeps its tick.
  segunda->MarcarCupom(Linha(*segunda, 911));
  segunda->AguardarTotal();
  EXPECT_EQ(segunda->LabelTotal->text().toStdString(), "R$ 7,00");
  segunda->btnFiltroClick();
  EXPECT_EQ(segunda->LabelTotal->text().toStdString(), "R$ 0,00");
  segunda->reject();
  primeira->btnExportarClick();
  EXPECT_EQ(primeira->result(), QDialog::Accepted);
  ASSERT_EQ(primeira->sqlSelecionado.size(), 1u);
  EXPECT_EQ(primeira->sqlSelecionado[0].NUMERONFCE, 910);
  EXPECT_EQ(primeira->sqlSelecionado[0].CHAVENFCE, "CHAVE910");
  EXPECT_TRUE(primeira->Selecao.Vazia());  // the ticks end with the screen

  // Nothing ticked: "Gravar" asks for coupons and the screen stays.
  auto terceira = Selecao();
  terceira->btnFiltroClick();
  terceira->ckMarcaTodos->setChecked(true);
  terceira->ckMarcaTodosClick();
  EXPECT_EQ(terceira->LabelTotal->text().toStdString(), "R$ 66,00");
  terceira->ckMarcaTodos->setChecked(false);
  terceira->ckMarcaTodosClick();
  terceira->btnExportarClick();
  EXPECT_TRUE(mensagens_.Saw("Favor selecionar os cupons a serem importados!"));
  EXPECT_TRUE(terceira->isVisible());
}

TEST_F(CuponsNFCeTest, ReferencesAreAddedOnce) {
  db::TClientDataSet refs("cdsCupomREF");
  cashier::TFormNotaCupom::DefinirCupomREF(refs);
  cashier::TFormNotaCupom tela(Dm(), refs);
  tela.ClienteNota = 50;
  tela.show();
  EXPECT_TRUE(tela.PanelManual->isVisible());
  tela.AdvGlowButton1Click();
  EXPECT_TRUE(mensagens_.Saw("Favor informar o Número!"));
  tela.EditCOO->setText("123");
  tela.AdvGlowButton1Click();
  tela.EditCOO->setText("123");
  tela.EditECF->setText("001");  // the same series
  tela.AdvGlowButton1Click();
  EXPECT_EQ(refs.RecordCount(), 1);

  // The selection closed without OK imports nothing; then every listed
  // coupon is ticked, 916 (used by another note) answered "NÃO".
  bool fechar = true;
  modais_.On<cashier::TFormConsultaVendasNFE>([&fechar](cashier::TFormConsultaVendasNFE& s) {
    if (fechar) {
      s.reject();
      return s.result();
    }
    s.show();
    s.Data1->setDate(kDiaDosCupons);
    s.data2->setDate(kDiaDosCupons);
    s.btnFiltroClick();
    s.ckMarcaTodos->setChecked(true);
    s.ckMarcaTodosClick();
    s.btnExportarClick();
    return s.result();
  });
  tela.btnImportarClick();
  EXPECT_EQ(refs.RecordCount(), 1);
  fechar = false;
  mensagens_.Script({1});
  tela.btnImportarClick();
  EXPECT_TRUE(mensagens_.Saw("A NFC-e 916 já está atrelada a outra nota, deseja inserir mesmo assim?"));
  EXPECT_EQ(refs.RecordCount(), 3);  // 123, 910, 911
  mensagens_.Script({0});
  tela.btnImportarClick();  // again, now with 916: one reference per coupon
  EXPECT_EQ(refs.RecordCount(), 4);
  ASSERT_TRUE(refs.Locate("COO", {rtl::Variant(static_cast<std::int64_t>(910))}));
  EXPECT_EQ(refs.FieldByName("MODELO").AsString(), "65");
  EXPECT_EQ(refs.FieldByName("CHAVE").AsString(), "CHAVE910");
  mensagens_.Script({0});
  tela.ExcluirCupom();
  EXPECT_EQ(refs.RecordCount(), 3);
}

TEST_F(CuponsNFCeTest, OpenerTellsWhetherTheListIsToBeUsed) {
  db::TClientDataSet refs("cdsCupomREF");  // no structure yet
  int gravar = QDialog::Accepted;
  modais_.On<cashier::TFormNotaCupom>([&gravar](cashier::TFormNotaCupom& tela) {
    tela.show();
    EXPECT_EQ(tela.ClienteNota, 50);
    tela.EditCOO->setText("123");
    tela.AdvGlowButton1Click();
    gravar == QDialog::Accepted ? tela.btnExportar->click() : tela.btnFechar->click();
    return tela.result();
  });
  EXPECT_TRUE(cashier::AbrirNotaCupom(Dm(), nullptr, refs, 50).Gravar);
  EXPECT_EQ(refs.RecordCount(), 1);
  gravar = QDialog::Rejected;
  EXPECT_FALSE(cashier::AbrirNotaCupom(Dm(), nullptr, refs, 50).Gravar);
  EXPECT_EQ(refs.RecordCount(), 1);  // the same reference is not added twice
}

}  // namespace
