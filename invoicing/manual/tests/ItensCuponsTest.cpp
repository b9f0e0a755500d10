// The note's items built from the counter coupons it refers to: grouped by
// product with the average net price (VLMARGEM) or per unit price, with the
// coupon discounts, without cancelled items, after the items already keyed
// in, and refused whole when a group cannot be divided.

#include <gtest/gtest.h>

#include <QInputDialog>

#include "cashier/screens/FormNotaCupom.h"
#include "invoicing/manual/screens/ItensCupons.h"
#include "invoicing/manual/screens/NotaManual.h"
#include "invoicing/tests/NotaFixture.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing_test;
using namespace invoicing::manual;

namespace {

// Each test starts with a note that refers to coupons 10 and 11 and runs TItensCupons on it. The
// import writes its items into nota_, where the tests read them.
class ItensCuponsTest : public NotaTest {
protected:
  void SetUp() override {
    // Qt needs its application object before any widget is made, and the last test goes through
    // dialogs.
    testing_ui::App();
    NotaTest::SetUp();
    // The import takes the taxes from the product, so the 12 % and CST set here are what the items
    // are expected to show.
    Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_ALIQ = 12, ICMS_CST = '00', ICMS_ORIG = '0', UNIDADE = 'LT' WHERE ID = :ID",
                   {{"ID", kDieselS10}});
    Cad().DEPOSITO.Open();
    nota_ = std::make_unique<TNotaManual>(Dm().Conexao);
    // The editor works on this same copy, so nota_ is made first and, being declared first, is
    // destroyed last.
    editor_ = std::make_unique<TEditorNFe>(TEditorNFe{Dm(), NFE(), *nota_, nullptr, nullptr, {}, {}});
    nota_->cdsNota.Append();
    nota_->cdsNota.FieldByName("HANDLE").SetAsInteger(51);
    nota_->cdsNota.Post();
    // NFC-e 10 (series 1) and 11: 10 l at 6,00 and 5 l at 6,20 of diesel; a cancelled item.
    Cupom(10, "S1", {{1, 10, 6.00, 60, 2, 1, false}, {2, 3, 6.00, 18, 0, 0, true}});
    Cupom(11, "S1", {{1, 5, 6.20, 31, 0, 0, false}});
    Referencia(10);
    Referencia(11);
  }
  struct TItemCupom {
    int item;
    double qtd, valor, bruto, desconto, descontoRateado;
    bool cancelado;
  };
  // Stores a coupon with its items. The net value is derived from gross and both discounts, so the
  // rows stay consistent as long as the caller's gross is quantity times price.
  void Cupom(int numero, const char* serial, std::vector<TItemCupom> itens) {
    Inserir("CF_CUPOM", {{"COO", numero}, {"SERIAL", serial}, {"NUMERONFCE", numero}, {"SERIENFCE", 1}});
    for (const TItemCupom& i : itens)
      Inserir("CF_CUPOM_ITEM", {{"COO", numero}, {"SERIAL", serial}, {"ITEM", i.item}, {"ID_PRODUTO", kDieselS10},
                                {"QTD", i.qtd}, {"VALOR", i.valor}, {"VL_TOTAL_PROD", i.bruto},
                                {"VALOR_LIQ", i.bruto - i.desconto - i.descontoRateado}, {"DESCONTO", i.desconto},
                                {"DESCONTO_RAT", i.descontoRateado}, {"ACRESCIMO", 0.0}, {"ACRESCIMO_RAT", 0.0},
                                {"CANCELADO", i.cancelado ? "S" : "N"}});
  }
  // Points the note at a stored coupon by number and series, the same values Cupom writes to
  // NUMERONFCE and SERIENFCE. Model 65 is the NFC-e.
  void Referencia(int numero) {
    nota_->cdsCupomREF.Append();
    nota_->cdsCupomREF.FieldByName("COO").SetAsInteger(numero);
    nota_->cdsCupomREF.FieldByName("ECF").SetAsInteger(1);
    nota_->cdsCupomREF.FieldByName("MODELO").SetAsString("65");
    nota_->cdsCupomREF.Post();
  }
  // Reads the current row, so First or Locate has to come before it.
  double Coluna(const char* c) { return nota_->cdsNOTAITEM.FieldByName(c).AsFloat(); }

  std::unique_ptr<TNotaManual> nota_;
  std::unique_ptr<TEditorNFe> editor_;
};

TEST_F(ItensCuponsTest, ComMargemUmItemPeloPrecoLiquidoMedio) {
  ASSERT_EQ(1, TItensCupons(*editor_, true).Importar("5656", false));
  db::TDataSet& i = nota_->cdsNOTAITEM;
  i.First();
  // 10 + 5 litres; net 57 + 31 = 88; 88 / 15 = 5,8666...; ICMS 12 % of 88 = 10,56.
  EXPECT_DOUBLE_EQ(15, Coluna("NQTDECOMERCIALIZADA"));
  EXPECT_DOUBLE_EQ(88, Coluna("NVLRBRUTOPRODUTO"));
  EXPECT_NEAR(88.0 / 15, Coluna("NVLRUNITCOMERCIALIZACAO"), 1e-9);
  // The discounts are already inside the average price; showing them here too would take them off
  // twice.
  EXPECT_DOUBLE_EQ(0, Coluna("NDESC_VALOR"));
  EXPECT_DOUBLE_EQ(88, Coluna("NICMS_VBC"));
  EXPECT_DOUBLE_EQ(10.56, Coluna("NICMS_VLRICMS"));
  EXPECT_EQ("5656", i.FieldByName("CCFOP").AsString());
  EXPECT_EQ("0", i.FieldByName("CICMS_CST").AsString());  // the CST as a whole number
  EXPECT_EQ(51, i.FieldByName("TNOTA").AsInteger());
}

TEST_F(ItensCuponsTest, SemMargemUmItemPorPrecoComOsDescontos) {
  // The prices 6,00 and 6,20 make two groups, hence two items.
  ASSERT_EQ(2, TItensCupons(*editor_, false).Importar("5656", false));
  db::TDataSet& i = nota_->cdsNOTAITEM;
  // Locate also moves to the row that the Coluna calls below read.
  ASSERT_TRUE(i.Locate("NVLRUNITCOMERCIALIZACAO", {6.0}));
  // Gross 60 at 6,00: 10 litres; discount 2 + 1 = 3, 5 %.
  EXPECT_DOUBLE_EQ(10, Coluna("NQTDECOMERCIALIZADA"));
  EXPECT_DOUBLE_EQ(60, Coluna("NVLRBRUTOPRODUTO"));
  EXPECT_DOUBLE_EQ(3, Coluna("NDESC_VALOR"));
  // 3 / 60 = 5 %, taken on the gross value.
  EXPECT_DOUBLE_EQ(5, Coluna("NDESC_PERC"));
  ASSERT_TRUE(i.Locate("NVLRUNITCOMERCIALIZACAO", {6.2}));
  EXPECT_DOUBLE_EQ(5, Coluna("NQTDECOMERCIALIZADA"));
}

TEST_F(ItensCuponsTest, AcrescentaDepoisDosItensLancados) {
  db::TDataSet& i = nota_->cdsNOTAITEM;
  i.Append();
  // The number 4 on a single item tells the two ways of counting apart: following the last number
  // gives 5, counting rows would give 2.
  i.FieldByName("NORDEMITEM").SetAsInteger(4);
  i.FieldByName("FK_PRODUTO").SetAsInteger(kOleo);
  i.Post();
  TItensCupons(*editor_, true).Importar("5656", false);
  i.Last();
  EXPECT_EQ(5, i.FieldByName("NORDEMITEM").AsInteger());
}

TEST_F(ItensCuponsTest, GrupoQueNaoSeDivideRecusaTudo) {
  // A price of zero forms a group of its own, whose quantity cannot be had by dividing gross by
  // price.
  Cupom(12, "S1", {{1, 2, 0.0, 0, 0, 0, false}});
  Referencia(12);
  EXPECT_THROW(TItensCupons(*editor_, false).Importar("5656", false), ECalculoNota);
  // The groups at 6,00 and 6,20 are good, yet they are not added either.
  EXPECT_TRUE(nota_->cdsNOTAITEM.IsEmpty());
}

TEST_F(ItensCuponsTest, CfopQueNaoEInteiroERecusado) {
  testing_ui::MessageRecorder mensagens;
  // The answers are set before Executar, because a modal dialog would otherwise wait for a user.
  testing_ui::ModalAnswerer modais;
  modais.On<cashier::TFormNotaCupom>([](cashier::TFormNotaCupom&) { return int(QDialog::Accepted); });
  modais.On<QInputDialog>([](QInputDialog& d) {
    // The dot makes the text something other than a whole number, although its digits are those of
    // a CFOP the other tests accept.
    d.setTextValue("5.656");
    return int(QDialog::Accepted);
  });
  EXPECT_FALSE(TItensCupons(*editor_, true).Executar(nullptr));
  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"CFOP inválida!!!."});
  EXPECT_TRUE(nota_->cdsNOTAITEM.IsEmpty());
  EXPECT_EQ(2, nota_->cdsCupomREF.RecordCount());  // the coupons chosen stay
}

}  // namespace
