/*
 * Drives the parameters screen against the fixture's data module and checks both what reaches the
 * parameter file and what the screen shows when it is opened again. A test opens the screen
 * through Abrir, changes controls, clicks btnConferencia to save or another button to leave, and
 * then reads the file with a separate TIniFile, so a value that lived on in the widgets alone
 * would not pass. The data module outlives the screens of a test, and it also carries the change
 * notices that holders subscribe to with AoAlterar. The rest covers stored values the screen
 * cannot represent and a file that cannot be written.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/Exec.h"
#include "core/screens/base/FormParametros.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/rtl/IniFile.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

namespace p = core::parametros;

// The switches of the general tab.
const char* const kSwitches[] = {
    "NAOIMPORTACUSTO", "MAPAGAS",       "PEDIDOPDV",    "NAOVENDEDORPV", "CAIXATURNOPV",
    "NAOIMPRIMIRPV",   "CODIGOMANUAL",  "NAOGUILHOTINA", "USAGAVETA",    "USAECF",
    "IMPRIMIRCUPOMPOSPEDIDO", "FORMCONTINUO", "INFFINANCEIRA", "PRAZOSOS", "USAETQ",
    "NAOVALIDAPROD",   "VALIDAESTOQUEPV", "UVALIDADEDAV", "OCULTADADOSP", "ATACAXCART",
    "VLMARGEM",        "NFEESTOQUE",    "CNPJREP"};

class FormParametrosTest : public DataModuleTest {
protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built, so this comes ahead of the
    // rest of the setup.
    testing_ui::App();
    DataModuleTest::SetUp();
    // The tests count on these rows being numbered 1 and 2 in this order: the combo's item 1 must
    // read "2 - DEPÓSITO", and choosing it must store 2.
    Conn().ExecSQL("INSERT INTO DEPOSITO (DESCRICAO, TIPO) VALUES ('LOJA', 1), ('DEPÓSITO', 2)");
  }

  // A screen as the menu shows it.
  std::unique_ptr<core::TFormParametros> Abrir() {
    auto form = std::make_unique<core::TFormParametros>(Dm());
    form->show();
    return form;
  }

  // Looks a control up by its Qt object name and widget type. The names in kSwitches serve twice,
  // here as object names and in Ini as keys of the CONFIG section, so a widget and its key have to
  // be renamed together.
  template <class W> W* Controle(core::TFormParametros& f, const char* nome) {
    W* w = f.findChild<W*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }

  // Opens the file anew on each call, so it sees what is on disk at that moment. The "<ausente>"
  // marker tells a key that was never written from one stored with an empty value.
  std::string Ini(const std::string& secao, const std::string& chave) {
    rtl::TIniFile ini(Dm().ArquivoParams());
    return ini.ValueExists(secao, chave) ? ini.ReadString(secao, chave, "") : "<ausente>";
  }

  testing_ui::MessageRecorder mensagens_;
};

TEST_F(FormParametrosTest, AFreshFileShowsEverySwitchOffAndNoPrinter) {
  auto form = Abrir();
  EXPECT_EQ(form->windowTitle().toStdString(), "Parâmetros de Configuração");
  for (const char* nome : kSwitches) EXPECT_FALSE(Controle<QCheckBox>(*form, nome)->isChecked()) << nome;
  EXPECT_EQ(form->cbxModelo->currentText().toStdString(), "NENHUM");
  EXPECT_EQ(Controle<QLineEdit>(*form, "IMPESPLINHA")->text(), "");
  EXPECT_EQ(Controle<QLineEdit>(*form, "IMPESPCUPOM")->text(), "");
  EXPECT_EQ(form->cbxModeloFisc->count(), 14);
  EXPECT_EQ(form->cbxModeloFisc->currentText().toStdString(), "ppTexto");
  // Two rows give two items: the list has no blank entry ahead of them, so item 1 is the second
  // location.
  ASSERT_EQ(form->cbxDeposito->count(), 2);
  EXPECT_EQ(form->cbxDeposito->itemText(1).toStdString(), "2 - DEPÓSITO");
  // The backup and fuel-code tabs stay hidden.
  EXPECT_TRUE(form->PageControl->isTabVisible(0));
  EXPECT_FALSE(form->PageControl->isTabVisible(3));
  EXPECT_FALSE(form->PageControl->isTabVisible(4));
}

TEST_F(FormParametrosTest, SavingWithoutChangesWritesEveryShownKey) {
  auto form = Abrir();
  form->btnConferencia->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  for (const char* nome : kSwitches) EXPECT_EQ(Ini("CONFIG", nome), "N") << nome;
  // FECHACONTA is a check box too, but its key sits in the BACKUP section, which is why kSwitches
  // leaves it out.
  EXPECT_EQ(Ini("BACKUP", "FECHACONTA"), "N");
  EXPECT_EQ(Ini("BACKUP", "BACKUP"), "N");
  EXPECT_EQ(Ini("BACKUP", "QTD"), "1");
  EXPECT_EQ(Ini("CONFIG", "MODELO"), "0");
  EXPECT_EQ(Ini("CONFIG", "TIPOBEMA"), "0");
  EXPECT_EQ(Ini("CONFIG", "IMPFISC"), "0");
  EXPECT_EQ(Ini("CONFIG", "MODELOETQ"), "0");
  EXPECT_EQ(Ini("CONFIG", "DPIETQ"), "0");
  EXPECT_EQ(Ini("CONFIG", "TEMPERATURAETQ"), "10");
  // The label keys start at the label printer's own defaults, which the
  // label screen reads back.
  EXPECT_EQ(Ini("CONFIG", "AVANCOETQ"), "0");
  EXPECT_EQ(Ini("CONFIG", "PORTAETQ"), "LPT1");
  // With no location picked, 0 is stored, which is the number of neither row inserted in SetUp.
  EXPECT_EQ(Ini("CONFIG", "DEPOSITOPV"), "0");
  // Keys the screen does not show are left alone.
  EXPECT_EQ(Ini("CONFIG", "ABREPREVENDA"), "<ausente>");
  EXPECT_EQ(Ini("CODCOMBUST", "CODGC"), "<ausente>");
}

TEST_F(FormParametrosTest, WhatIsSavedIsShownAgainNextTime) {
  {
    // This screen is destroyed at the end of the block, so the second one cannot take anything
    // from its widgets.
    auto form = Abrir();
    Controle<QCheckBox>(*form, "MAPAGAS")->setChecked(true);
    Controle<QCheckBox>(*form, "CNPJREP")->setChecked(true);
    Controle<QCheckBox>(*form, "FECHACONTA")->setChecked(true);
    form->cbxModelo->setCurrentIndex(3);
    form->cbxModeloFisc->setCurrentIndex(12);
    form->cbxModeloEtq->setCurrentIndex(3);
    form->cbxDpiEtq->setCurrentIndex(2);
    // Index 1 is the second location and is stored as its number, 2, whereas MODELO stores the
    // combo index itself: 3 here and 3 in the file.
    form->cbxDeposito->setCurrentIndex(1);
    Controle<QLineEdit>(*form, "TIPOBEMA")->setText("7");
    Controle<QLineEdit>(*form, "PORTA")->setText("/dev/usb/lp0");
    // The text typed is \\CAIXA\GAVETA; the file has to give the backslashes back unchanged,
    // neither halved nor taken as escapes.
    Controle<QLineEdit>(*form, "IMPRESSORAGAVETA")->setText("\\\\CAIXA\\GAVETA");
    Controle<QLineEdit>(*form, "IMPESPLINHA")->setText("30");
    Controle<QLineEdit>(*form, "PORTAETQ")->setText("COM3");
    form->btnConferencia->click();
  }
  EXPECT_EQ(Ini("CONFIG", "DEPOSITOPV"), "2");
  EXPECT_EQ(Ini("CONFIG", "MODELO"), "3");
  EXPECT_EQ(Ini("CONFIG", "IMPRESSORAGAVETA"), "\\\\CAIXA\\GAVETA");

  auto form = Abrir();
  EXPECT_TRUE(Controle<QCheckBox>(*form, "MAPAGAS")->isChecked());
  EXPECT_TRUE(Controle<QCheckBox>(*form, "CNPJREP")->isChecked());
  EXPECT_TRUE(Controle<QCheckBox>(*form, "FECHACONTA")->isChecked());
  // Never ticked above, so it shows that loading does not simply turn the switches on.
  EXPECT_FALSE(Controle<QCheckBox>(*form, "USAETQ")->isChecked());
  EXPECT_EQ(form->cbxModelo->currentText().toStdString(), "BEMATECH");
  EXPECT_EQ(form->cbxModeloFisc->currentText().toStdString(), "ppEscSunmi");
  EXPECT_EQ(form->cbxModeloEtq->currentText().toStdString(), "etqZPLII");
  EXPECT_EQ(form->cbxDpiEtq->currentText().toStdString(), "dpi600");
  EXPECT_EQ(form->cbxDeposito->currentIndex(), 1);
  EXPECT_EQ(Controle<QLineEdit>(*form, "TIPOBEMA")->text(), "7");
  EXPECT_EQ(Controle<QLineEdit>(*form, "PORTA")->text(), "/dev/usb/lp0");
  EXPECT_EQ(Controle<QLineEdit>(*form, "IMPESPLINHA")->text(), "30");
  EXPECT_EQ(Controle<QLineEdit>(*form, "PORTAETQ")->text(), "COM3");
}

// A saved switch counts for every screen opened afterwards, without a new
// login: the main module's own copies are read again and every registered
// holder (the order module, the menu) is told; SAIR tells nobody.
TEST_F(FormParametrosTest, ASaveTakesEffectAtOnce) {
  core::Tdm& dm = Dm();
  std::vector<core::Tdm::TAlteracao> avisos;
  // The registration lasts as long as this handle is held. It is declared after avisos and
  // therefore released before it, since the callback writes into that vector.
  const std::shared_ptr<void> registro = dm.AoAlterar([&avisos](core::Tdm::TAlteracao a) { avisos.push_back(a); });
  {
    auto form = Abrir();
    Controle<QCheckBox>(*form, "FECHACONTA")->setChecked(true);
    form->AdvGlowButton1->click();
  }
  EXPECT_TRUE(avisos.empty());
  EXPECT_FALSE(dm.vFechaConta);

  auto form = Abrir();
  Controle<QCheckBox>(*form, "FECHACONTA")->setChecked(true);
  Controle<QCheckBox>(*form, "CODIGOMANUAL")->setChecked(true);
  form->EditFundoTela->setText("/imagens/fundo.png");
  form->btnConferencia->click();
  // Three values changed, yet one save gives one notice, and it carries the kind Parametros.
  EXPECT_EQ(avisos, std::vector<core::Tdm::TAlteracao>{core::Tdm::TAlteracao::Parametros});
  EXPECT_TRUE(dm.vFechaConta);
  // vCodProd follows the CODIGOMANUAL switch, despite the different name.
  EXPECT_TRUE(dm.vCodProd);
  EXPECT_EQ(dm.vFundoEstacao, "/imagens/fundo.png");
}

// The file is written before anyone is told: a holder that cannot read it
// again says why, and the holders after it are still told.
TEST_F(FormParametrosTest, AHolderThatFailsDoesNotKeepTheOthersFromHearing) {
  int avisados = 0;
  // Registered ahead of outro on purpose: the other way round, outro would be told before the
  // exception and the count would prove nothing.
  const std::shared_ptr<void> falha =
      Dm().AoAlterar([](core::Tdm::TAlteracao) { throw std::runtime_error("tabela indisponível"); });
  const std::shared_ptr<void> outro = Dm().AoAlterar([&avisados](core::Tdm::TAlteracao) { ++avisados; });
  auto form = Abrir();
  Controle<QCheckBox>(*form, "MAPAGAS")->setChecked(true);
  form->btnConferencia->click();
  EXPECT_EQ(Ini("CONFIG", "MAPAGAS"), "S");
  // The failure is reported but does not undo the save: the file holds S and the screen still
  // closes as accepted.
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(avisados, 1);
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  EXPECT_NE(mensagens_.Messages()[0].text.find("tabela indisponível"), std::string::npos);
  EXPECT_EQ(mensagens_.Messages()[0].kind, core::MessError);
}

// A holder that dropped its handle (a freed module) is not told any more.
TEST_F(FormParametrosTest, AFreedHolderIsNotTold) {
  int avisados = 0;
  std::shared_ptr<void> registro = Dm().AoAlterar([&avisados](core::Tdm::TAlteracao) { ++avisados; });
  // Told once while the handle is held and once after it is released, so the count must stop at 1.
  Dm().Alterado(core::Tdm::TAlteracao::Parametros);
  registro.reset();
  Dm().Alterado(core::Tdm::TAlteracao::Parametros);
  EXPECT_EQ(avisados, 1);
}

// Stored values the screen cannot show do not all fare alike. An unknown MODELO of 7 selects
// nothing and is saved as -1, and the text MP4200 in the numeric TIPOBEMA becomes 0, but the
// unlisted location 99 is written back as it was.
TEST_F(FormParametrosTest, OddStoredValuesAreSavedAsTheEditorSays) {
  testing_support::WriteFile(Dm().ArquivoParams(),
                             "[CONFIG]\nMODELO=7\nTIPOBEMA=MP4200\nDEPOSITOPV=99\nMAPAGAS=s\n");
  auto form = Abrir();
  EXPECT_EQ(form->cbxModelo->currentIndex(), -1);  // no such printer: none chosen
  EXPECT_EQ(form->cbxDeposito->currentIndex(), -1);
  // The stored value is a lower-case s, and a switch counts as on with the capital S; the save
  // then turns it into N.
  EXPECT_FALSE(Controle<QCheckBox>(*form, "MAPAGAS")->isChecked());
  form->btnConferencia->click();
  EXPECT_EQ(Ini("CONFIG", "MODELO"), "-1");
  EXPECT_EQ(Ini("CONFIG", "TIPOBEMA"), "0");
  EXPECT_EQ(Ini("CONFIG", "DEPOSITOPV"), "99");  // a location no longer listed is kept
  EXPECT_EQ(Ini("CONFIG", "MAPAGAS"), "N");
}

TEST_F(FormParametrosTest, LeavingWithoutSavingWritesNothing) {
  // The stored S differs from the cleared box below, so an unwanted save would change the file and
  // the comparison of its whole text would catch it.
  testing_support::WriteFile(Dm().ArquivoParams(), "[CONFIG]\nMAPAGAS=S\n");
  const std::string antes = testing_support::ReadFile(Dm().ArquivoParams());
  for (int botao = 0; botao < 2; ++botao) {
    auto form = Abrir();
    Controle<QCheckBox>(*form, "MAPAGAS")->setChecked(false);
    if (botao == 0) form->AdvGlowButton1->click();
    else form->btnFecharTela->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
  }
  EXPECT_EQ(testing_support::ReadFile(Dm().ArquivoParams()), antes);
}

TEST_F(FormParametrosTest, TheFilePickerFillsTheBackgroundPicture) {
  // The file has to exist for the dialog to select it. It is no picture, and the screen still
  // takes its path.
  const std::string imagem = testing_support::SourceDir().string() + "/CMakeLists.txt";
  // The answer is registered before the click because a modal dialog holds the click until it is
  // closed.
  testing_ui::ModalAnswerer respostas;
  respostas.On<QFileDialog>([&imagem](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Selecione a Imagem");
    d.selectFile(QString::fromStdString(imagem));
    return static_cast<int>(QDialog::Accepted);
  });
  auto form = Abrir();
  form->SpeedButton1->click();
  EXPECT_EQ(form->EditFundoTela->text().toStdString(), imagem);
  form->btnConferencia->click();
  EXPECT_EQ(Ini("CONFIG", "FUNDOTELA"), imagem);
}

TEST_F(FormParametrosTest, AFileThatCannotBeWrittenKeepsTheScreenOpen) {
  // The folder does not exist, so the parameter file cannot be created in it; opening the screen
  // still works.
  Dm().vCaminho = TempFolder() + "/nao-existe";
  auto form = Abrir();
  Controle<QCheckBox>(*form, "MAPAGAS")->setChecked(true);
  form->btnConferencia->click();
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  // rfind with position 0 can match at the very start alone, so this checks the beginning of the
  // message and leaves the reason after it open.
  EXPECT_EQ(mensagens_.Messages()[0].text.rfind("Não foi possível gravar os parâmetros: ", 0), 0u);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(Controle<QCheckBox>(*form, "MAPAGAS")->isChecked());
}

}  // namespace
