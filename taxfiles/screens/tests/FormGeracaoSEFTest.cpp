// The SEF II / eDoc screen on the seeded month: its opening, the eDoc
// content closing the list of books, two runs in one opening, a run without
// the fiscal folder, and the profile check of its buttons.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/tests/DataModuleFixture.h"
#include "taxfiles/screens/FormGeracaoSEF.h"
#include "taxfiles/sef/tests/SefTestSupport.h"
#include "tests/fiscal/MesPosto.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedFileCheck.h"
#include "tests/ui/ScreenTest.h"

namespace taxfiles::screens {
namespace {

namespace mes = testing_fiscal::mes_posto;

class FormGeracaoSEFTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    testing_fiscal::SemearMesPosto(Conn());
    Dm().FEmpresa = mes::kEmpresa;
    // The file's responsible person (0005), which the layout requires.
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET RESPONSAVEL = 'JOAO DA SILVA', CPF_RESP = '529.982.247-25', "
                   "CEP_RESP = '01310-100' WHERE ID = :E",
                   {{"E", mes::kEmpresa}});
  }
  void TearDown() override {
    tela_.reset();
    DataModuleTest::TearDown();
  }
  TFormGeracaoSEF& Tela() {
    if (!tela_) {
      tela_ = std::make_unique<TFormGeracaoSEF>(Dm());
      tela_->Hoje = [] { return rtl::TDateTime::EncodeDate(2024, 4, 10); };
      tela_->AbrirEmpresa = [this](QWidget*) { ++perfis_; };
      tela_->show();
      tela_->AguardarAcoes();
    }
    return *tela_;
  }
  void Marcar(int item) { Tela().chkBlocos->item(item)->setCheckState(Qt::Checked); }
  void Periodo(QDate inicio, QDate fim) {
    Tela().EDataI->setDate(inicio);
    Tela().EDataF->setDate(fim);
  }
  std::string Pasta() const { return TempFolder() + "/FISCAL"; }

  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer modais_;
  std::unique_ptr<TFormGeracaoSEF> tela_;
  int perfis_ = 0;
};

TEST_F(FormGeracaoSEFTest, AbreNoDiaEOExtratoFechaALista) {
  TFormGeracaoSEF& t = Tela();
  EXPECT_EQ(t.windowTitle(), QString::fromUtf8("SEF2012 e EDOC"));
  EXPECT_EQ(t.EDataI->date(), QDate(2024, 4, 10));
  EXPECT_EQ(t.EDataF->date(), QDate(2024, 4, 10));
  EXPECT_EQ(t.Opcoes().Conteudo, sef::TSEFIIConteudArquivo::caLancOpResultFiscal);
  EXPECT_TRUE(t.chkBlocos->isEnabled());

  Marcar(TFormGeracaoSEF::kItemE);
  Marcar(TFormGeracaoSEF::kItemH);
  t.rgConteudoArquivo->button(TFormGeracaoSEF::kConteudoEdoc)->click();
  EXPECT_FALSE(t.chkBlocos->isEnabled());
  const TOpcoesSEF edoc = t.Opcoes();
  EXPECT_EQ(edoc.Conteudo, sef::TSEFIIConteudArquivo::caExtratodocfiscais);
  EXPECT_FALSE(edoc.BlocoE);
  EXPECT_TRUE(edoc.BlocoH) << "kept while the list is closed";
  t.rgConteudoArquivo->button(1)->click();
  EXPECT_TRUE(t.chkBlocos->isEnabled());
  EXPECT_TRUE(t.Opcoes().BlocoH);

  t.cbxFinalidade->setCurrentIndex(2);
  EXPECT_EQ(t.Opcoes().Finalidade, sef::TSEFIICodFinalidade::raRetificado);
  t.cxButton2->click();
  EXPECT_EQ(perfis_, 1);
}

// The month with every book, then another period in the same opening: two
// whole files, each message naming its own.
TEST_F(FormGeracaoSEFTest, DuasGeracoesDuasArquivos) {
  std::filesystem::create_directory(Pasta());
  // A supplier without a registration of its state: no check to report.
  Conn().ExecSQL("UPDATE CLIENTES SET IE = NULL WHERE ID = 2");
  Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
  Marcar(TFormGeracaoSEF::kItemE);
  Marcar(TFormGeracaoSEF::kItemF);
  Marcar(TFormGeracaoSEF::kItemH);
  Tela().cxButton1->click();
  const std::string marco = Pasta() + "/SEF_01032024_31032024.txt";
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0], "Arquivo gerado com sucesso " + marco);
  EXPECT_EQ(mensagens_.Messages()[0].kind, core::MessConfirma);
  const auto linhas = testing_support::SpedFileLines(marco);
  testing_support::CheckSpedFrame(linhas);
  sef::CheckLayout(linhas);
  EXPECT_EQ(testing_support::SpedRecords(linhas, "E020").size(), std::size_t(mes::kDocumentosC100));
  EXPECT_DOUBLE_EQ(testing_support::SpedNumber(testing_support::SpedRecords(linhas, "H020").at(0).at(3)),
                   mes::kInventarioCusto);

  Periodo(QDate(2024, 2, 1), QDate(2024, 2, 29));
  Tela().cxButton1->click();
  const std::string fevereiro = Pasta() + "/SEF_01022024_29022024.txt";
  ASSERT_EQ(mensagens_.Texts().size(), 2u);
  // February holds no stock of its last day: written, with that warning.
  EXPECT_EQ(mensagens_.Texts()[1].rfind("Arquivo gerado com 1 aviso(s) de verificação, que o validador pode recusar: " +
                                            fevereiro,
                                        0),
            0u)
      << mensagens_.Texts()[1];
  EXPECT_NE(mensagens_.Texts()[1].find("- Registro H005: não há estoque registrado para a data do inventário "
                                       "(29/02/2024)"),
            std::string::npos);
  testing_support::CheckSpedFrame(testing_support::SpedFileLines(fevereiro));
  EXPECT_TRUE(Tela().cxButton1->isEnabled());
}

// A fresh data folder: the fiscal folder is made by the run.
TEST_F(FormGeracaoSEFTest, SemPastaFiscalCriaAPasta) {
  ASSERT_FALSE(std::filesystem::exists(Pasta()));
  Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
  Tela().cxButton1->click();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0], "Arquivo gerado com sucesso " + Pasta() + "/SEF_01032024_31032024.txt");
}

// A period typed with its end before its start is refused and nothing is
// written.
TEST_F(FormGeracaoSEFTest, PeriodoInvertidoNaoGeraArquivo) {
  std::filesystem::create_directory(Pasta());
  testing_ui::DigitarData(Tela().EDataI, QStringLiteral("31032024"));
  testing_ui::DigitarData(Tela().EDataF, QStringLiteral("01032024"));
  QTest::mouseClick(Tela().cxButton1, Qt::LeftButton);
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "Não foi possível gerar o arquivo: O período termina antes de começar: a data final (01/03/2024) é "
            "anterior à data inicial (31/03/2024). Corrija o período e gere o arquivo de novo.");
  EXPECT_TRUE(std::filesystem::is_empty(Pasta()));
}

// The writer's checks found what the file cannot carry (a participant's
// registration that is not of its state): the file is written and the run
// ends as a warning that lists them.
TEST_F(FormGeracaoSEFTest, VerificacoesTerminamEmAviso) {
  Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
  Marcar(TFormGeracaoSEF::kItemE);
  Tela().cxButton1->click();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  const std::string texto = mensagens_.Texts()[0];
  EXPECT_EQ(texto.rfind("Arquivo gerado com 1 aviso(s) de verificação, que o validador pode recusar: " + Pasta() +
                            "/SEF_01032024_31032024.txt",
                        0),
            0u)
      << texto;
  EXPECT_NE(texto.find("\n- Registro 0150, campo IE: "), std::string::npos) << texto;
  EXPECT_EQ(mensagens_.Messages()[0].kind, core::MessAtencao);
  EXPECT_TRUE(std::filesystem::exists(Pasta() + "/SEF_01032024_31032024.txt"));
}

// A fiscal folder that cannot be made is told, never success.
TEST_F(FormGeracaoSEFTest, PastaFiscalImpossivelInformaAFalha) {
  testing_support::WriteFile(Pasta(), "não é uma pasta");
  Periodo(QDate(2024, 3, 1), QDate(2024, 3, 31));
  Tela().cxButton1->click();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Não foi possível gerar o arquivo: Não foi possível criar a pasta ", 0), 0u)
      << mensagens_.Texts()[0];
}

// The fields, the lists and the buttons keep a margin from the frame, and
// the captions stand apart from their boxes.
TEST_F(FormGeracaoSEFTest, OCorpoTemMargemDaMoldura) {
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(Tela(), {Tela().cbxFinalidade, Tela().EDataF, Tela().chkBlocos, Tela().cxButton1,
                                             Tela().cxButton2});
  QLabel* rotulo = nullptr;
  for (QLabel* l : Tela().findChildren<QLabel*>())
    if (l->text() == QString::fromUtf8("Beneficio ICMS")) rotulo = l;
  ASSERT_NE(rotulo, nullptr);
  EXPECT_GE(Tela().cbxBeneficioICMS->mapTo(&Tela(), QPoint(0, 0)).x() -
                (rotulo->mapTo(&Tela(), QPoint(0, 0)).x() + rotulo->width()),
            4)
      << "the caption and its box do not touch";
}

TEST_F(FormGeracaoSEFTest, OsBotoesSaoTestadosPeloPerfil) {
  std::filesystem::create_directory(Pasta());
  Dm().xPerfil = 5;  // no permission rows
  int logins = 0;
  modais_.On<core::TFormLogin>([&logins](core::TFormLogin&) {
    ++logins;
    return int(QDialog::Rejected);
  });
  Tela().cxButton1->click();
  Tela().cxButton2->click();
  EXPECT_EQ(logins, 2);
  EXPECT_EQ(perfis_, 0);
  EXPECT_TRUE(std::filesystem::is_empty(Pasta()));
}

}  // namespace
}  // namespace taxfiles::screens
