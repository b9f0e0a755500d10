// The tax-files screen on the seeded month: its resets, a generation of each
// file into the data folder's fiscal folder with the final message, a run
// without that folder or with a document the file cannot take, and the
// rewrite of the notes' taxes.

#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QHelpEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolTip>

#include "core/screens/base/Action.h"
#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "platform/ui/ListaResumida.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/screens/FormArqFiscais.h"
#include "tests/fiscal/MesPosto.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedFileCheck.h"
#include "tests/telas/Liberacao.h"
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
  // Types a date into a period editor as a user does: the editor entered
  // (its day selected) and the digits typed, the editor not left.
  static void Digitar(QDateEdit* editor, const char* digitos) {
    editor->setFocus();
    editor->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(editor, QString::fromLatin1(digitos));
  }
  QStringList MemoContrib() const { return tela_->MemoSContrib->toPlainText().split('\n'); }
  void MesContrib() {
    Tela().acSpedContrib->trigger();
    Tela().DtIniSContrib->setDate(QDate(2024, 3, 1));
    Tela().DtFimSContrib->setDate(QDate(2024, 3, 31));
  }
  std::string PisItem(long long item) {
    db::TQuery q(Conn());
    q.SetSQL("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = :H");
    q.ParamByName("H").SetAsInteger(item);
    q.Open();
    return q.FieldByName("CPIS_CST").AsString();
  }

  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer modais_;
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
  EXPECT_TRUE(Tela().rbPrecoCusto->isChecked()) << "the inventory is filed at cost";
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

// A period typed into the date editors, as a user types it, is the period
// written (the file's name carries it).
TEST_F(FormArqFiscaisTest, UmPeriodoDigitadoEOPeriodoGerado) {
  std::filesystem::create_directory(Pasta());
  Tela().acSpedFiscal->trigger();
  ASSERT_EQ(Tela().DtIniSFiscal->date(), QDate(2024, 4, 10));
  testing_ui::DigitarData(Tela().DtIniSFiscal, QStringLiteral("01/03/2024"));
  testing_ui::DigitarData(Tela().DtFimSFiscal, QStringLiteral("31032024"));
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  const std::string arquivo = Pasta() + "/SpedFiscal_Auto Posto Trumo Ltda_01032024_31032024.txt";
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Arquivo gerado com sucesso " + arquivo, 0), 0u) << mensagens_.Texts()[0];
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

// A fresh data folder has no fiscal folder: the run makes it and writes
// the file there.
TEST_F(FormArqFiscaisTest, SemPastaFiscalCriaAPasta) {
  ASSERT_FALSE(std::filesystem::exists(Pasta()));
  Tela().acSpedFiscal->trigger();
  Mes();
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "Arquivo gerado com sucesso " + Pasta() + "/SpedFiscal_Auto Posto Trumo Ltda_01032024_31032024.txt");
  EXPECT_TRUE(Memo().contains("Arquivo Gerado..."));
}

// A fiscal folder that cannot be made (a file of that name) stops the run at
// block 0 and says why; no success message.
TEST_F(FormArqFiscaisTest, PastaFiscalImpossivelInformaAFalha) {
  testing_support::WriteFile(Pasta(), "não é uma pasta");
  Tela().acSpedFiscal->trigger();
  Mes();
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Não foi possível gerar o arquivo: Não foi possível criar a pasta " + Pasta(),
                                        0),
            0u)
      << mensagens_.Texts()[0];
  EXPECT_FALSE(Memo().contains("Arquivo Gerado..."));
}

// The period as the user types it into the two editors, not as the page's
// reset left it: the file is named after the typed days and holds them.
// (A day the month shown does not have, 31 while April is shown, is the
// date editor's own matter.)
TEST_F(FormArqFiscaisTest, PeriodoDigitadoEhOQueSeGera) {
  Tela().acSpedFiscal->trigger();
  ASSERT_EQ(Tela().DtIniSFiscal->date(), QDate(2024, 4, 10));
  // A period that is not a whole month is refused before anything is
  // written: the validator takes the file of one calendar month only.
  for (auto [editor, texto] : {std::pair{Tela().DtIniSFiscal, "01032024"}, std::pair{Tela().DtFimSFiscal, "20032024"}})
    Digitar(editor, texto);
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "Não foi possível gerar o arquivo: O período de 01/03/2024 a 20/03/2024 não é um mês do calendário: o "
            "validador só aceita o arquivo de um mês, do dia 1º ao último dia desse mês. Corrija o período e gere o "
            "arquivo de novo.");
  EXPECT_FALSE(std::filesystem::exists(Pasta() + "/SpedFiscal_Auto Posto Trumo Ltda_01032024_20032024.txt"));

  Digitar(Tela().DtFimSFiscal, "31032024");
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 2u);
  const auto linhas = testing_support::SpedFileLines(Pasta() + "/SpedFiscal_Auto Posto Trumo Ltda_01032024_31032024.txt");
  EXPECT_EQ(testing_support::SpedRecords(linhas, "0000").at(0).at(3), "01032024");
  EXPECT_EQ(testing_support::SpedRecords(linhas, "0000").at(0).at(4), "31032024");
}

// Dates that the validator refuses, typed on the page: a period that ends
// before it starts, and an inventory dated after the period's end. The run
// stops before anything is written, and the message says what to correct.
TEST_F(FormArqFiscaisTest, PeriodoInvertidoOuInventarioForaDoPeriodoNaoGeraArquivo) {
  std::filesystem::create_directory(Pasta());
  auto* gerar = Tela().findChild<QWidget*>("btnGeraFiscal");
  ASSERT_NE(gerar, nullptr);
  Tela().acSpedFiscal->trigger();
  testing_ui::DigitarData(Tela().DtIniSFiscal, QStringLiteral("31032024"));
  testing_ui::DigitarData(Tela().DtFimSFiscal, QStringLiteral("01032024"));
  QTest::mouseClick(gerar, Qt::LeftButton);
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "Não foi possível gerar o arquivo: O período termina antes de começar: a data final (01/03/2024) é "
            "anterior à data inicial (31/03/2024). Corrija o período e gere o arquivo de novo.");
  EXPECT_EQ(mensagens_.Messages()[0].kind, core::MessError);
  EXPECT_TRUE(std::filesystem::is_empty(Pasta()));

  testing_ui::DigitarData(Tela().DtIniSFiscal, QStringLiteral("01032024"));
  testing_ui::DigitarData(Tela().DtFimSFiscal, QStringLiteral("31032024"));
  Tela().ckBlocoH->setFocus();
  QTest::keyClick(Tela().ckBlocoH, Qt::Key_Space);
  ASSERT_TRUE(Tela().dtEditInventario->isEnabled());
  testing_ui::DigitarData(Tela().dtEditInventario, QStringLiteral("01042024"));
  QTest::mouseClick(gerar, Qt::LeftButton);
  ASSERT_EQ(mensagens_.Texts().size(), 2u);
  EXPECT_EQ(mensagens_.Texts()[1],
            "Não foi possível gerar o arquivo: A data do inventário (01/04/2024) é posterior ao fim do período "
            "(31/03/2024): o inventário do arquivo deve ser de uma data até o fim do período. Corrija a data do "
            "inventário e gere o arquivo de novo.");
  EXPECT_TRUE(std::filesystem::is_empty(Pasta()));
  EXPECT_FALSE(Memo().contains("Arquivo Gerado..."));

  // The inventory of the end of an earlier month (31 December in February's
  // file, as the layout asks) stands; the month holds no stock of that day,
  // which the run says instead of a success.
  testing_ui::DigitarData(Tela().dtEditInventario, QStringLiteral("29022024"));
  QTest::mouseClick(gerar, Qt::LeftButton);
  ASSERT_EQ(mensagens_.Texts().size(), 3u);
  EXPECT_EQ(mensagens_.Texts()[2].rfind("Arquivo gerado com 1 aviso(s) de verificação", 0), 0u)
      << mensagens_.Texts()[2];
  EXPECT_FALSE(Memo().filter("Registro H005: não há estoque registrado para a data do inventário (29/02/2024)").isEmpty());
}

TEST_F(FormArqFiscaisTest, PeriodoInvertidoDeContribuicoesNaoGeraArquivo) {
  std::filesystem::create_directory(Pasta());
  Tela().acSpedContrib->trigger();
  testing_ui::DigitarData(Tela().DtIniSContrib, QStringLiteral("31032024"));
  testing_ui::DigitarData(Tela().DtFimSContrib, QStringLiteral("01032024"));
  auto* gerar = Tela().findChild<QWidget*>("btnGerarContribuicoes");
  ASSERT_NE(gerar, nullptr);
  QTest::mouseClick(gerar, Qt::LeftButton);
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0],
            "Não foi possível gerar o arquivo: O período termina antes de começar: a data final (01/03/2024) é "
            "anterior à data inicial (31/03/2024). Corrija o período e gere o arquivo de novo.");
  EXPECT_TRUE(std::filesystem::is_empty(Pasta()));
}

// A run whose checks found what the validator refuses (a participant's CNPJ
// that is none) writes the file and ends as a warning, never a success.
TEST_F(FormArqFiscaisTest, VerificacoesTerminamEmAvisoNaoEmSucesso) {
  Conn().ExecSQL("UPDATE CLIENTES SET CPF_CNPJ = '33.444.555/0001-00' WHERE ID = 1");
  Tela().acSpedFiscal->trigger();
  Mes();
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  const std::string arquivo = Pasta() + "/SpedFiscal_Auto Posto Trumo Ltda_01032024_31032024.txt";
  EXPECT_EQ(mensagens_.Texts()[0],
            "Arquivo gerado com 1 aviso(s) de verificação, que o validador pode recusar: " + arquivo +
                ". Corrija o que eles apontam e gere o arquivo de novo.\nOs avisos estão listados em \"Status do "
                "Processo\".");
  EXPECT_EQ(mensagens_.Messages()[0].kind, core::MessAtencao);
  EXPECT_TRUE(std::filesystem::exists(arquivo));
}

// A fuel station's month without any day of the fuel book: the file is
// written, and the memo and the final message say that 1300 is missing.
TEST_F(FormArqFiscaisTest, PostoSemLMCNoPeriodoAvisa) {
  Tela().acSpedFiscal->trigger();
  Tela().DtIniSFiscal->setDate(QDate(2024, 2, 1));  // a month the screen's today (10 April) has seen end
  Tela().DtFimSFiscal->setDate(QDate(2024, 2, 29));
  Tela().acGeraFiscal->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_NE(mensagens_.Texts()[0].find("1 aviso(s) de verificação"), std::string::npos) << mensagens_.Texts()[0];
  EXPECT_FALSE(Memo().filter("Registro 1010: IND_COMB").isEmpty());
}

// "Sped Contrib." resets the period and the memo only; the page's defaults
// are the file's usual settings.
TEST_F(FormArqFiscaisTest, SpedContribReiniciaPeriodoEMantemAsOpcoes) {
  Tela().acSpedContrib->trigger();
  EXPECT_EQ(Tela().pcPrincipal->currentWidget(), Tela().TabSContrib);
  EXPECT_EQ(Tela().DtFimSContrib->date(), QDate(2024, 4, 10));
  const contribuicoes_dados::TOpcoesContribuicoes padrao = Tela().OpcoesContribuicoes();
  EXPECT_EQ(padrao.Versao, 6);
  EXPECT_EQ(padrao.Escrituracao, 0);
  EXPECT_EQ(padrao.SituacaoEspecial, 5);
  EXPECT_EQ(padrao.Natureza, 0);
  EXPECT_EQ(padrao.Atividade, 5);
  EXPECT_EQ(padrao.IndApuracao, -1);
  EXPECT_EQ(Tela().cbIndApuracaoSContrib->currentText(), "") << "no item chosen";
  EXPECT_EQ(padrao.IncidenciaTributaria, 2);
  EXPECT_EQ(padrao.MetodoApropriacao, 0);
  EXPECT_EQ(padrao.TipoContribuicao, 0);
  EXPECT_EQ(padrao.CriterioEscrituracao, 0);

  Tela().cbAtividadeSContrib->setCurrentIndex(2);
  Tela().MemoSContrib->appendPlainText("linha antiga");
  Tela().DtIniSContrib->setDate(QDate(2024, 3, 1));
  Tela().acSpedContrib->trigger();
  EXPECT_EQ(Tela().OpcoesContribuicoes().Atividade, 2);
  EXPECT_EQ(Tela().DtIniSContrib->date(), QDate(2024, 4, 10));
  EXPECT_TRUE(Tela().MemoSContrib->toPlainText().isEmpty());
}

// The month's EFD-Contribuições file: the page's settings in 0000/0110, the
// documents filed, the inbound shop note's PIS/COFINS as stored, block M
// without data, and the final message naming the file.
TEST_F(FormArqFiscaisTest, GeraOArquivoDeContribuicoesDoMes) {
  std::filesystem::create_directory(Pasta());
  MesContrib();
  Tela().cbAtividadeSContrib->setCurrentIndex(2);
  Tela().cbIndIncidTribSContrib->setCurrentIndex(0);
  Tela().cbEscrituracaoSContrib->setCurrentIndex(1);
  Tela().acGerarContribuicoes->trigger();

  // The month's checks (the accountant's phone, the fuel load's description
  // with the delimiter, the shop's exempt revenue without a nature of
  // revenue, with the two products named) are what the validator refuses: a
  // warning.
  const std::string arquivo = Pasta() + "/SPEDContribuicao_Auto Posto Trumo Ltda_01032024_31032024.txt";
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Arquivo gerado com 6 aviso(s) de verificação, que o validador pode recusar: " +
                                            arquivo,
                                        0),
            0u)
      << mensagens_.Texts()[0];
  EXPECT_EQ(mensagens_.Messages()[0].kind, core::MessAtencao);
  const auto linhas = testing_support::SpedFileLines(arquivo);
  testing_support::CheckSpedFrame(linhas);
  const auto r0000 = testing_support::SpedRecords(linhas, "0000").at(0);
  EXPECT_EQ(r0000.at(1), "006");
  EXPECT_EQ(r0000.at(2), "1") << "rectifying";
  EXPECT_EQ(r0000.at(13), "2") << "trade";
  EXPECT_EQ(testing_support::SpedRecords(linhas, "0110").at(0).at(1), "1");
  // The month's documents: the own notes issued and the purchases come in in
  // March (the fuel load issued on 29 February too).
  EXPECT_EQ(testing_support::SpedRecords(linhas, "C100").size(), std::size_t(mes::kDocumentosC100));
  bool achou = false;
  for (const auto& c170 : testing_support::SpedRecords(linhas, "C170")) {
    if (c170.at(25) != "200,00") continue;
    achou = true;
    EXPECT_DOUBLE_EQ(testing_support::SpedNumber(c170.at(29)), 3.30);
    EXPECT_DOUBLE_EQ(testing_support::SpedNumber(c170.at(35)), 15.20);
  }
  EXPECT_TRUE(achou) << "the shop purchase's taxed item";
  // Block M assessed from the month's documents.
  EXPECT_EQ(testing_support::SpedRecords(linhas, "M001").at(0).at(1), "0");
  EXPECT_EQ(testing_support::SpedRecords(linhas, "M200").size(), 1u);
  EXPECT_EQ(testing_support::SpedRecords(linhas, "M600").size(), 1u);
  const QStringList memo = MemoContrib();
  EXPECT_EQ(memo.front(), QString::fromUtf8("Início da Geração do Arquivo..."));
  EXPECT_TRUE(memo.contains("Arquivo Gerado..."));
  for (const char* produto : {"o produto 3 (Óleo Lubrificante 1L)", "o produto 4 (Refrigerante Lata 350ml)"})
    EXPECT_EQ(memo.filter(QString::fromUtf8(produto)).size(), 1) << produto << "\n"
                                                                  << memo.join('\n').toStdString();
  EXPECT_EQ(memo.filter("Inserindo (").size(), 1) << "one progress line, overwritten";
  EXPECT_TRUE(Tela().acGerarContribuicoes->isEnabled());
}

// Under the proportional apportionment of credits the file's 0111 carries the
// revenues typed in "Rateio de Crédito do ICMS"; a revenue that is no amount
// stops the run naming its field.
TEST_F(FormArqFiscaisTest, ORateioLevaAsReceitasDigitadasAo0111) {
  std::filesystem::create_directory(Pasta());
  MesContrib();
  Tela().cbIndIncidTribSContrib->setCurrentIndex(0);
  Tela().cbMetAproSContrib->setCurrentIndex(1);
  EXPECT_EQ(Tela().EditReceitaBruTotal->text(), "0,00");
  const auto digitar = [](QLineEdit* campo, const char* texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, QString::fromUtf8(texto));
  };
  digitar(Tela().EditReceitaBruta, "1.500,25");
  digitar(Tela().EditReceitaBrutaAli0, "300");
  digitar(Tela().EditReceitaBruTotal, "1800,25");
  Tela().acGerarContribuicoes->trigger();
  const std::string arquivo = Pasta() + "/SPEDContribuicao_Auto Posto Trumo Ltda_01032024_31032024.txt";
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_NE(mensagens_.Texts()[0].find(arquivo), std::string::npos) << mensagens_.Texts()[0];
  const auto linhas = testing_support::SpedFileLines(arquivo);
  EXPECT_EQ(testing_support::SpedRecords(linhas, "0110").at(0).at(2), "2");
  const auto r0111 = testing_support::SpedRecords(linhas, "0111");
  ASSERT_EQ(r0111.size(), 1u);
  EXPECT_EQ(r0111[0], (std::vector<std::string>{"0111", "1500,25", "300,00", "0,00", "0,00", "1800,25"}));

  std::filesystem::remove(arquivo);
  digitar(Tela().EditReceitaNaoCumulaEX, "12a");
  Tela().acGerarContribuicoes->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 2u);
  EXPECT_EQ(mensagens_.Texts()[1],
            "Não foi possível gerar o arquivo: Receita Bruta Não-Cumulativa - Exportação: \"12a\" não é um valor");
  EXPECT_FALSE(std::filesystem::exists(arquivo));
}

// A document the file cannot take (a freight code the layout does not know)
// stops the run: the failure is shown, never success.
TEST_F(FormArqFiscaisTest, UmDocumentoRecusadoNaoEhSucesso) {
  std::filesystem::create_directory(Pasta());
  Conn().ExecSQL("UPDATE TNOTA SET CMODFRETE = '7' WHERE HANDLE = 11");
  MesContrib();
  Tela().acGerarContribuicoes->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_EQ(mensagens_.Texts()[0].rfind("Não foi possível gerar o arquivo: ", 0), 0u) << mensagens_.Texts()[0];
  EXPECT_NE(mensagens_.Texts()[0].find("IND_FRT"), std::string::npos) << mensagens_.Texts()[0];
  EXPECT_FALSE(MemoContrib().contains("Arquivo Gerado..."));
  EXPECT_TRUE(MemoContrib().last().startsWith(QString::fromUtf8("Geração interrompida: ")));
}

TEST_F(FormArqFiscaisTest, SemPastaFiscalContribuicoesCriaAPasta) {
  MesContrib();
  Tela().acGerarContribuicoes->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  const std::string arquivo = Pasta() + "/SPEDContribuicao_Auto Posto Trumo Ltda_01032024_31032024.txt";
  EXPECT_NE(mensagens_.Texts()[0].find(arquivo), std::string::npos) << mensagens_.Texts()[0];
  EXPECT_TRUE(std::filesystem::exists(arquivo));
}

// The EFD-Contribuições page's period as typed, too.
TEST_F(FormArqFiscaisTest, PeriodoDigitadoDeContribuicoes) {
  Tela().acSpedContrib->trigger();
  for (auto [editor, texto] :
       {std::pair{Tela().DtIniSContrib, "01032024"}, std::pair{Tela().DtFimSContrib, "20032024"}})
    Digitar(editor, texto);
  Tela().acGerarContribuicoes->trigger();
  ASSERT_EQ(mensagens_.Texts().size(), 1u);
  EXPECT_NE(mensagens_.Texts()[0].find("O período de 01/03/2024 a 20/03/2024 não é um mês do calendário"),
            std::string::npos)
      << mensagens_.Texts()[0];
  EXPECT_FALSE(std::filesystem::exists(Pasta() + "/SPEDContribuicao_Auto Posto Trumo Ltda_01032024_20032024.txt"));
}

// "Atualizar Impostos" asks first; "NÃO" changes nothing, "SIM" rewrites the
// period's note items, of purchases and sales, authorised or not: the shop
// purchase's soft drink takes the product's entry setting, the authorised
// NF-e 101's its exit setting, and the message counts them.
TEST_F(FormArqFiscaisTest, AtualizarImpostosPerguntaAntes) {
  Conn().ExecSQL("UPDATE PRODUTOS SET PIS_CST_E = '50', PIS_CST = '01' WHERE ID = 4");
  MesContrib();
  ASSERT_NE(PisItem(11), "01");
  mensagens_.Script({1});
  Tela().acCalculaImp->trigger();
  EXPECT_NE(PisItem(4), "50");
  mensagens_.Script({0, 0});
  Tela().acCalculaImp->trigger();
  EXPECT_EQ(mensagens_.Texts().back(), "Dados atualizados com sucesso!");
  EXPECT_EQ(mensagens_.Messages().back().kind, core::MessConfirma);
  EXPECT_EQ(PisItem(4), "50");
  EXPECT_EQ(PisItem(11), "01");
  EXPECT_TRUE(MemoContrib().last().startsWith("Impostos atualizados: ")) << MemoContrib().last().toStdString();
  EXPECT_FALSE(MemoContrib().last().startsWith("Impostos atualizados: 0 item(ns)")) << MemoContrib().last().toStdString();
}

// Both actions of the page are functions a profile may be refused: a refused
// one asks for a supervisor and does nothing without one.
TEST_F(FormArqFiscaisTest, AcoesDeContribuicoesSaoTestadasPeloPerfil) {
  std::filesystem::create_directory(Pasta());
  tela_.reset();
  Dm().xPerfil = 5;  // no permission rows
  int logins = 0;
  modais_.On<core::TFormLogin>([&logins](core::TFormLogin&) {
    ++logins;
    return int(QDialog::Rejected);
  });
  tela_ = std::make_unique<TFormArqFiscais>(Dm());
  tela_->show();
  tela_->AguardarAcoes();
  MesContrib();
  Conn().ExecSQL("UPDATE PRODUTOS SET PIS_CST_E = '50' WHERE ID = 4");
  Tela().acGerarContribuicoes->trigger();
  Tela().acCalculaImp->trigger();
  EXPECT_EQ(logins, 3) << "the side action, \"Gerar Arquivo\" and \"Atualizar Impostos\"";
  EXPECT_TRUE(std::filesystem::is_empty(Pasta()));
  EXPECT_NE(PisItem(4), "50");
}

// A supervisor's release of the NFC-e query is logged under the action's
// caption, as every release is, and opens the query.
TEST_F(FormArqFiscaisTest, ALiberacaoDaConsultaNFCEFicaNoLogComONomeDaAcao) {
  tela_.reset();
  testing_telas::NovoPerfil(Conn(), 5, "CAIXA", {});
  testing_telas::NovoPerfil(Conn(), 6, "GERENTE", {TFormArqFiscais::kTagNFCE});
  testing_telas::NovoUsuario(Conn(), 20, "GERALDO", "gerente1", 6, mes::kEmpresa);
  Dm().xPerfil = 5;
  modais_.On<core::TFormLogin>(
      [](core::TFormLogin& login) { return testing_telas::DigitarLogin(login, "GERALDO", "gerente1"); });
  tela_ = std::make_unique<TFormArqFiscais>(Dm());
  int consultas = 0;
  tela_->AbrirConsultaNFCE = [&consultas](QWidget*) { ++consultas; };
  tela_->show();
  tela_->AguardarAcoes();
  Tela().acNFCE->trigger();
  EXPECT_EQ(consultas, 1);
  EXPECT_EQ(testing_telas::LinhasDoLog(Audit(), TFormArqFiscais::kTagNFCE),
            std::vector<std::string>{"FUNÇÃO AUTORIZADA: NFCE"});
}

// The options of the contributions page show their choices (they showed a
// few letters), and the page still fits the screen's own size.
TEST_F(FormArqFiscaisTest, AsOpcoesDeContribuicoesMostramAEscolhaECabemNaTela) {
  Tela().acSpedContrib->trigger();
  QApplication::processEvents();
  // The pages share the window: each fits the width the other pages leave it.
  EXPECT_LE(Tela().TabSContrib->minimumSizeHint().width(), Tela().pcPrincipal->width());
  for (QComboBox* c : Tela().TabSContrib->findChildren<QComboBox*>()) {
    int largo = 0;
    for (int i = 0; i < c->count(); ++i) largo = std::max(largo, c->fontMetrics().horizontalAdvance(c->itemText(i)));
    EXPECT_GE(c->width(), std::min(largo + 20, 300)) << c->objectName().toStdString();
  }
}

// On a 1280 x 800 window every choice of the contributions page, picked with
// the keys, shows whole in its closed box or cut with "…" after a readable
// start (it was cut mid-letter at the frame), and then whole in the tooltip.
TEST_F(FormArqFiscaisTest, AsEscolhasLongasDeContribuicoesAparecemResumidasEInteirasNaDica) {
  Tela().resize(1280, 800);
  Tela().acSpedContrib->trigger();
  QApplication::processEvents();
  int resumidas = 0;
  for (QComboBox* lista : Tela().TabSContrib->findChildren<QComboBox*>()) {
    if (!lista->isEnabled()) continue;
    // A plain box draws its whole choice and the frame cuts it.
    auto* resumida = dynamic_cast<ui::TListaResumida*>(lista);
    const std::string nome = lista->objectName().toStdString();
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Home);
    for (int i = 0; i < lista->count(); ++i, QTest::keyClick(lista, Qt::Key_Down)) {
      ASSERT_EQ(lista->currentIndex(), i) << nome;
      const QString escolha = lista->currentText();
      const QString mostrado = resumida ? resumida->TextoMostrado() : escolha;
      QStyleOptionComboBox opcao;
      opcao.initFrom(lista);
      const QRect area =
          lista->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, lista);
      EXPECT_LE(lista->fontMetrics().horizontalAdvance(mostrado), area.width())
          << nome << ": " << mostrado.toStdString();
      QToolTip::hideText();
      QHelpEvent dica(QEvent::ToolTip, QPoint(5, 5), lista->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(lista, &dica);
      if (mostrado == escolha) continue;
      ++resumidas;
      ASSERT_TRUE(mostrado.endsWith(QChar(0x2026))) << nome << ": " << mostrado.toStdString();
      EXPECT_TRUE(escolha.startsWith(mostrado.chopped(1))) << nome << ": " << mostrado.toStdString();
      EXPECT_GE(mostrado.size(), 30) << nome << ": " << mostrado.toStdString();
      EXPECT_EQ(QToolTip::text(), escolha) << nome;
    }
  }
  EXPECT_GE(resumidas, 3) << "the long choices of the incidence, contribution and criterion boxes";
  QToolTip::hideText();
}

// The heading, the button column and the pages keep a margin from the
// frame's edge; only the title bar runs edge to edge.
TEST_F(FormArqFiscaisTest, OCorpoTemMargemDaMoldura) {
  QApplication::processEvents();
  const auto caixa = [this](QWidget* w) { return QRect(w->mapTo(&Tela(), QPoint(0, 0)), w->size()); };
  auto* botao = Tela().findChild<QWidget*>("btnSpedFiscal");
  ASSERT_NE(botao, nullptr);
  for (QWidget* w : {static_cast<QWidget*>(Tela().LabelEmpresa), botao}) EXPECT_GE(caixa(w).left(), 8);
  EXPECT_GE(caixa(Tela().pcPrincipal).left() - caixa(botao).right(), 4);
  EXPECT_GE(Tela().width() - caixa(Tela().pcPrincipal).right(), 8);
  EXPECT_GE(Tela().height() - caixa(Tela().pcPrincipal).bottom(), 8);
}

}  // namespace

}  // namespace taxfiles::screens
