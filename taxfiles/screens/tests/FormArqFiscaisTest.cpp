// The tax-files screen on the seeded month: its resets, a generation into
// the data folder's fiscal folder with the final message, and a run without
// that folder.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include "core/Action.h"
#include "core/tests/DataModuleFixture.h"
#include "taxfiles/screens/FormArqFiscais.h"
#include "tests/fiscal/MesPosto.h"
#include "tests/sped/SpedFileCheck.h"
#include "tests/ui/ScreenTest.h"

namespace taxfiles::screens {
namespace {

namespace mes = testing_fiscal::mes_posto;

class FormArqFiscaisTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    testing_fiscal::SemearMesPosto(Conn());
    Dm().FEmpresa = mes::kEmpresa;
    tela_ = std::make_unique<TFormArqFiscais>(Dm());
    tela_->Hoje = [] { return rtl::TDateTime::EncodeDate(2024, 4, 10); };
    tela_->show();
    tela_->AguardarAcoes();
  }
  void TearDown() override {
    tela_.reset();
    DataModuleTest::TearDown();
  }
  TFormArqFiscais& Tela() { return *tela_; }
  std::string Pasta() const { return TempFolder() + "/FISCAL"; }
  void Mes() {
    Tela().DtIniSFiscal->setDate(QDate(2024, 3, 1));
    Tela().DtFimSFiscal->setDate(QDate(2024, 3, 31));
  }
  QStringList Memo() const { return tela_->MemoSFiscal->toPlainText().split('\n'); }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<TFormArqFiscais> tela_;
};

// "Sped Fiscal" resets the period, purpose, profile, activity, block H and
// value basis, and keeps the block choices made before.
TEST_F(FormArqFiscaisTest, SpedFiscalReiniciaAsOpcoes) {
  EXPECT_EQ(Tela().pcPrincipal->currentWidget(), Tela().TabInicial);
  Tela().acSpedFiscal->trigger();
  EXPECT_EQ(Tela().pcPrincipal->currentWidget(), Tela().TabSFiscal);
  EXPECT_EQ(Tela().DtIniSFiscal->date(), QDate(2024, 4, 10));
  EXPECT_TRUE(Tela().ckBloco1->isChecked()) << "a fuel station";
  EXPECT_FALSE(Tela().dtEditInventario->isEnabled());

  Tela().ckBlocoC->setChecked(false);
  Tela().rbPerfilC->setChecked(true);
  Tela().ckBlocoH->setChecked(true);
  EXPECT_TRUE(Tela().dtEditInventario->isEnabled());
  Tela().cbxMotivoInv->setCurrentIndex(4);
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET RAMO = 1 WHERE ID = 1");
  Tela().acSpedFiscal->trigger();
  EXPECT_FALSE(Tela().ckBlocoC->isChecked());
  EXPECT_EQ(Tela().cbxMotivoInv->currentIndex(), 4);
  EXPECT_TRUE(Tela().rbPerfilA->isChecked());
  EXPECT_FALSE(Tela().ckBlocoH->isChecked());
  EXPECT_FALSE(Tela().ckBloco1->isChecked());
  EXPECT_TRUE(Tela().rbPrecoVenda->isChecked());
  EXPECT_FALSE(Tela().acNFCE->isEnabled()) << "no NFC-e query screen in this program";
}

// A run writes the month into the fiscal folder and says where; the memo
// keeps one progress line per list.
TEST_F(FormArqFiscaisTest, GeraOArquivoNaPastaFiscal) {
  std::filesystem::create_directory(Pasta());
  Tela().acSpedFiscal->trigger();
  Mes();
  Tela().ckBlocoH->setChecked(true);
  Tela().dtEditInventario->setDate(QDate(2024, 3, 31));
  Tela().rbPrecoCusto->setChecked(true);
  Tela().acGeraFiscal->trigger();

  const std::string arquivo = Pasta() + "/SpedFiscal_Auto Posto Trumo Ltda_01032024_31032024.txt";
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Arquivo gerado com sucesso " + arquivo, 0), 0u) << mensagens_.Texts()[0];
  const auto linhas = testing_support::SpedFileLines(arquivo);
  testing_support::CheckSpedFrame(linhas);
  EXPECT_DOUBLE_EQ(testing_support::SpedNumber(testing_support::SpedRecords(linhas, "H005").at(0).at(2)),
                   mes::kInventarioCusto);
  const QStringList memo = Memo();
  EXPECT_EQ(memo.front(), QString::fromUtf8("Início da Geração do Arquivo..."));
  EXPECT_TRUE(memo.contains("Inserindo NFCE (4 de 4)..."));
  EXPECT_FALSE(memo.contains("Inserindo NFCE (1 de 4)...")) << "overwritten by the next progress line";
  EXPECT_TRUE(memo.contains("Arquivo Gerado..."));
  EXPECT_TRUE(Tela().acGeraFiscal->isEnabled());
}

// Every message of the writer's record checks is listed, and the final
// message points to them.
TEST_F(FormArqFiscaisTest, ListaAsVerificacoesDoArquivo) {
  std::filesystem::create_directory(Pasta());
  Conn().ExecSQL("UPDATE CLIENTES SET CPF_CNPJ = '33.444.555/0001-00' WHERE ID = 1");
  Tela().acSpedFiscal->trigger();
  Mes();
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_NE(mensagens_.Texts()[0].find("1 aviso(s) de verificação"), std::string::npos) << mensagens_.Texts()[0];
  const QStringList memo = Memo();
  const auto titulo = memo.indexOf(QString::fromUtf8("Verificações do arquivo (1):"));
  ASSERT_GE(titulo, 0);
  EXPECT_TRUE(memo.at(titulo + 1).contains("33444555000100")) << memo.at(titulo + 1).toStdString();
}

// Without the fiscal folder the run stops at block 0 and says why; no
// success message.
TEST_F(FormArqFiscaisTest, SemPastaFiscalInformaAFalha) {
  Tela().acSpedFiscal->trigger();
  Mes();
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Não foi possível gerar o arquivo: ", 0), 0u) << mensagens_.Texts()[0];
  EXPECT_FALSE(Memo().contains("Arquivo Gerado..."));
  EXPECT_FALSE(std::filesystem::exists(Pasta()));
}

}  // namespace
}  // namespace taxfiles::screens
