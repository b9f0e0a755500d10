// The tax classification screen: its checks in order, the situation letter,
// a save that writes only what changed, and the picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "registrations/screens/FormCadClassFiscalNew.h"
#include "registrations/tests/CadastroFixture.h"
#include "platform/ui/DataSetModel.h"
#include "tests/ui/ScreenTest.h"

namespace {

using registrations::TFormCadClassFiscalNew;

class FormCadClassFiscalTest : public CadastroTest {
protected:
  std::unique_ptr<TFormCadClassFiscalNew> Abrir() {
    auto form = std::make_unique<TFormCadClassFiscalNew>(Dm(), Cad());
    form->show();
    return form;
  }

  // A complete classification for a Simples Nacional company.
  static void Preencher(TFormCadClassFiscalNew& f, const QString& cst = "00") {
    f.Linha("DESCRICAO")->setText("TRIBUTADO 18");
    Escolher(f.Lista("ICMS_ORIG"), "0");
    Escolher(f.Lista("ICMS_CST"), cst);
    Escolher(f.Lista("IPI_CST"), "99");
    f.Linha("IPI_CODENQ")->setText("999");
    Escolher(f.Lista("PIS_CST"), "01");
    Escolher(f.Lista("COFINS_CST"), "01");
    Escolher(f.Lista("SIMPLES_CSOSN"), "102");
    f.Linha("ICMS_ALIQ")->setText("18,00");
  }

  // The company's IPI indicator (IND16): "0 - Sim" for an industry.
  void ContribuinteIPI(const char* indicador) {
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET IND16 = :I", {{"I", indicador}});
    Cad().Contribuinte.Close();
    Cad().Contribuinte.Open();
  }

  void Buscar(TFormCadClassFiscalNew& f, const QString& texto = "") {
    f.cbxPesquisa->setCurrentIndex(0);
    f.EditPesquisa->setText(texto);
    f.btnPesquisa->click();
  }
};

TEST_F(FormCadClassFiscalTest, ChecksRunInOrderAndNameTheirTab) {
  ContribuinteIPI("0 - Sim");
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  Preencher(*f);
  const struct {
    const char* limpar;
    const char* mensagem;
    int aba;
  } casos[] = {
      {"DESCRICAO", "Favor Preencher a Descrição", -1},
      {"ICMS_ORIG", "Favor Preencher a Origem no ICMS", TFormCadClassFiscalNew::TabICMS},
      {"ICMS_CST", "Favor Preencher o CST no ICMS", TFormCadClassFiscalNew::TabICMS},
      {"IPI_CST", "Favor Preencher o CST no IPI", TFormCadClassFiscalNew::TabIPI},
      {"IPI_CODENQ", "Favor Preencher o Código de Enquadramento no IPI", TFormCadClassFiscalNew::TabIPI},
      {"PIS_CST", "Favor Preencher o CST no PIS", TFormCadClassFiscalNew::TabPIS},
      {"COFINS_CST", "Favor Preencher o CST no COFINS", TFormCadClassFiscalNew::TabCOFINS},
      {"SIMPLES_CSOSN", "Favor Preencher o CSOSN", TFormCadClassFiscalNew::TabICMS},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    Preencher(*f);
    f->MostrarAba(0);
    if (auto* lista = f->Lista(caso.limpar)) {
      lista->setCurrentIndex(-1);
    } else {
      f->Linha(caso.limpar)->setText("  ");
    }
    f->Ac_Salvar->trigger();
    EXPECT_EQ(Ultima(), caso.mensagem);
    if (caso.aba >= 0) {
      EXPECT_EQ(f->pcCadastro->currentIndex(), caso.aba);
    }
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_CLASSFISC"), 0);
  }

  // The normal regime may leave the CSOSN empty.
  Regime(3);
  Preencher(*f);
  f->Lista("SIMPLES_CSOSN")->setCurrentIndex(-1);
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_CLASSFISC WHERE SIMPLES_CSOSN IS NULL"), 1);
  EXPECT_EQ(f->PC->currentWidget(), f->tbQuery);
}

// A company that pays no IPI (a retailer: IND16 empty or "1 - Não") is not
// asked for the IPI codes; one that pays it is.
TEST_F(FormCadClassFiscalTest, IpiCodesAreAskedOnlyOfAnIpiTaxpayer) {
  const struct {
    const char* indicador;
    bool exigido;
  } casos[] = {{"", false}, {"1 - Não", false}, {"0 - Sim", true}};
  int gravadas = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.indicador);
    ContribuinteIPI(caso.indicador);
    auto f = Abrir();
    f->Ac_Incluir->trigger();
    Preencher(*f);
    f->Lista("IPI_CST")->setCurrentIndex(-1);
    f->Linha("IPI_CODENQ")->clear();
    f->Ac_Salvar->trigger();
    if (caso.exigido) {
      EXPECT_EQ(Ultima(), "Favor Preencher o CST no IPI");
    } else {
      ++gravadas;
    }
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_CLASSFISC WHERE IPI_CST IS NULL"), gravadas);
  }
}

TEST_F(FormCadClassFiscalTest, TheSituationLetterFollowsTheCstAtSave) {
  auto f = Abrir();
  const struct {
    const char* cst;
    const char* letra;
  } casos[] = {{"00", "T"}, {"10", "F"}, {"20", "T"}, {"30", "F"}, {"40", "I"}, {"41", "N"},
               {"50", "N"}, {"51", "N"}, {"60", "F"}, {"70", "F"}, {"90", "I"}};
  for (const auto& caso : casos) {
    f->Ac_Incluir->trigger();
    Preencher(*f, caso.cst);
    f->Linha("DESCRICAO")->setText(QString("CST ") + caso.cst);
    f->Ac_Salvar->trigger();  // the focus never left the list
    EXPECT_EQ(Valor("SELECT ICMS_STB FROM PRODUTOS_CLASSFISC WHERE DESCRICAO = :D",
                    {{"D", std::string("CST ") + caso.cst}})
                  .AsString(),
              caso.letra)
        << caso.cst;
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_CLASSFISC WHERE ICMS_IPPT = 'T' AND ICMS_IAT = 'T'"), 11);
}

TEST_F(FormCadClassFiscalTest, EditLoadsCodesAndWritesOnlyWhatChanged) {
  Conn().ExecSQL(
      "INSERT INTO PRODUTOS_CLASSFISC (ID, DESCRICAO, ICMS_ORIG, ICMS_CST, ICMS_STB, IPI_CST, IPI_CODENQ, "
      "PIS_CST, COFINS_CST, SIMPLES_CSOSN, ICMS_ALIQ, PIS_ALIQPROD, IPI_TIPOCALC) "
      "VALUES (7, 'GASOLINA', '8', '2', 'F', '99', '999', '04', '04', '500', 0, 1.5, 'X')");
  auto f = Abrir();
  Buscar(*f, "GAS");
  f->Ac_Editar->trigger();
  // A one-digit CST and origin 8 find their items.
  EXPECT_TRUE(f->Lista("ICMS_CST")->currentText().startsWith("02-"));
  EXPECT_TRUE(f->Lista("ICMS_ORIG")->currentText().startsWith("8 - "));
  EXPECT_EQ(f->vICMS_STB, "F");

  // Another station changes the rate meanwhile; this one changes the description only.
  Conn().ExecSQL("UPDATE PRODUTOS_CLASSFISC SET ICMS_ALIQ = 12 WHERE ID = 7");
  f->Linha("DESCRICAO")->setText("GASOLINA C");
  f->Ac_Salvar->trigger();
  EXPECT_EQ(Valor("SELECT DESCRICAO FROM PRODUTOS_CLASSFISC WHERE ID = 7").AsString(), "GASOLINA C");
  EXPECT_EQ(Valor("SELECT ICMS_ALIQ FROM PRODUTOS_CLASSFISC WHERE ID = 7").AsFloat(), 12);
  // The fuel CST keeps its letter; columns without an editor keep theirs.
  EXPECT_EQ(Valor("SELECT ICMS_STB FROM PRODUTOS_CLASSFISC WHERE ID = 7").AsString(), "F");
  EXPECT_EQ(Valor("SELECT PIS_ALIQPROD FROM PRODUTOS_CLASSFISC WHERE ID = 7").AsFloat(), 1.5);
  EXPECT_EQ(Valor("SELECT IPI_TIPOCALC FROM PRODUTOS_CLASSFISC WHERE ID = 7").AsString(), "X");
  EXPECT_EQ(Valor("SELECT ICMS_CST FROM PRODUTOS_CLASSFISC WHERE ID = 7").AsString(), "2");
}

// The tab headers are hidden: the button of the page shown stays pressed,
// whether the page came by a click or by a check that failed on it.
TEST_F(FormCadClassFiscalTest, TheTaxButtonsShowWhichPageIsShown) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  const auto pressionados = [&f] {
    std::vector<int> abas;
    for (int aba = TFormCadClassFiscalNew::TabICMS; aba <= TFormCadClassFiscalNew::TabIPI; ++aba)
      if (f->BotaoAba(aba)->isChecked()) abas.push_back(aba);
    return abas;
  };
  EXPECT_EQ(pressionados(), std::vector<int>{TFormCadClassFiscalNew::TabICMS});
  for (int aba : {TFormCadClassFiscalNew::TabPIS, TFormCadClassFiscalNew::TabIPI, TFormCadClassFiscalNew::TabCOFINS}) {
    QTest::mouseClick(f->BotaoAba(aba), Qt::LeftButton);
    EXPECT_EQ(f->pcCadastro->currentIndex(), aba);
    EXPECT_EQ(pressionados(), std::vector<int>{aba});
  }
  Preencher(*f);
  f->Lista("PIS_CST")->setCurrentIndex(-1);
  f->MostrarAba(TFormCadClassFiscalNew::TabICMS);
  f->Ac_Salvar->trigger();  // refused on the PIS page
  EXPECT_EQ(f->pcCadastro->currentIndex(), TFormCadClassFiscalNew::TabPIS);
  EXPECT_EQ(pressionados(), std::vector<int>{TFormCadClassFiscalNew::TabPIS});
}

// The long CST and CSOSN descriptions made the ICMS page wider than the
// window: the lists ran past its right edge, their arrows out of sight.
TEST_F(FormCadClassFiscalTest, TheListsStayWithinTheWindow) {
  auto f = Abrir();
  f->Ac_Incluir->trigger();
  Preencher(*f);
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(*f, {f->Lista("ICMS_ORIG"), f->Lista("ICMS_CST"), f->Lista("SIMPLES_CSOSN")});
}

TEST_F(FormCadClassFiscalTest, APickerReturnsTheRowDoubleClicked) {
  Conn().ExecSQL("INSERT INTO PRODUTOS_CLASSFISC (DESCRICAO, ICMS_CST) VALUES ('ISENTO', '40'), ('ST', '60')");
  auto f = Abrir();
  f->VTipo = "P";
  Buscar(*f);
  f->GridVales->setCurrentIndex(f->dsGridPesquisa->index(1, 0));
  f->GridValesDblClick();
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(f->SQLPesquisa.FieldByName("DESCRICAO").AsString(), "ST");
  EXPECT_EQ(f->PC->currentWidget(), f->tbQuery);
}

}  // namespace
