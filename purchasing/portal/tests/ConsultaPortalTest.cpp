// The portal recovery against the loopback HTTPS stand-in: nothing is
// fetched until the user asks; the captcha (by address or inline) is shown;
// the key and the answer lead through the portal's pages to the note's XML;
// a note not found, a wrong answer and an unverified server are refused.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "core/Exec.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/net/tests/TestCertificates.h"
#include "purchasing/portal/ConsultaPortal.h"
#include "purchasing/portal/screens/FrmImportaXML.h"
#include "purchasing/portal/tests/PaginaPortal.h"
#include "tests/TestSupport.h"
#include "tests/portal/ServidorPortal.h"
#include "tests/ui/ScreenTest.h"

namespace {

using testing_portal::ServidorPortal;

TEST(PortalPagina, TagsAndScriptLinesLeaveTheText) {
  // Only complete tags go: the last "<" has no ">" after it and stays with its text. Entities are
  // not decoded, so "&amp;" comes through unchanged.
  EXPECT_EQ(purchasing::RemoverTags("<b>Nota</b> <i>1</i> &amp; 2 < sem fim"), "Nota 1 &amp; 2 < sem fim");
  // "&nbsp;" is removed in either case, which turns "A&NBSP;B" into "AB". The line of spaces and
  // the three script lines vanish with their line ends, leaving two lines that each keep their
  // CRLF.
  EXPECT_EQ(purchasing::LimparTextoPagina("A&NBSP;B\r\n   \r\nfunction x()\r\n}\r\nvar document\r\nC&nbsp;\r\n"),
            "AB\r\nC\r\n");
}

class ConsultaPortalTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    // One page is registered under the sample key, so a query for a different key, such as 44
    // ones, finds no note.
    portal.Nota(portal_teste::Chave(), portal_teste::Html(portal_teste::Pagina()));
  }
  std::unique_ptr<purchasing::TFrmImportaXML> Tela() {
    auto tela = std::make_unique<purchasing::TFrmImportaXML>(Dm());
    // The address and the certificate must be set before the first button click, because the
    // screen hands them to its TConsultaPortal then. The content code has "+" and "=" so that the
    // tests can see it escaped in the requests.
    tela->Endereco = {portal.Url(), "C0NT+EUDO="};
    tela->Http.Tls.CaFile = cert.CertFile.string();
    tela->show();
    return tela;
  }

  testing_support::TempDir certificados;
  net::testing::TTestCertificate cert =
      net::testing::MakeSelfSigned(certificados.Path(), "portal", "localhost", "DNS:localhost,IP:127.0.0.1");
  ServidorPortal portal{{cert.CertFile.string(), cert.KeyFile.string()}, "C0NT+EUDO="};
  testing_ui::MessageRecorder mensagens;
};

TEST_F(ConsultaPortalTest, TheKeyAndTheCaptchasAnswerBringTheNotesXml) {
  auto tela = Tela();
  EXPECT_TRUE(portal.Pedidos().empty()) << "nothing is fetched before the user asks";
  EXPECT_FALSE(tela->Button1->isEnabled());
  tela->btnNovaConsultaClick();
  // front() is evaluated only when the assertion fails, that is, when there is at least one
  // message; on an empty list it must not be called.
  ASSERT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
  EXPECT_FALSE(tela->Image1->pixmap().isNull());
  EXPECT_EQ(testing_support::ReadFile(Dm().vCaminho + "/captcha.gif"), ServidorPortal::Gif());
  tela->edtChaveNFe->setText(QString::fromStdString(portal_teste::Chave()));
  tela->edtCaptcha->setText(ServidorPortal::kCaptcha);
  // Button1Click ends in a message box; the scripted 0 answers it, so the test does not wait for a
  // user.
  mensagens.Script({0});
  tela->Button1Click();
  const std::string esperado = Dm().vCaminho + "/ImportacaoNFe/" + portal_teste::Chave() + "-nfe.xml";
  ASSERT_EQ(mensagens.Texts().size(), 1u);
  EXPECT_EQ(mensagens.Texts().back(), "XML " + esperado + " gerado com sucesso!");
  EXPECT_EQ(mensagens.Messages().back().kind, core::MessConfirma);
  EXPECT_EQ(tela->FArquivo, esperado);
  EXPECT_TRUE(std::filesystem::exists(esperado));
  EXPECT_TRUE(tela->WBXML->toPlainText().contains("<xNome>DISTRIBUIDORA ALFA LTDA</xNome>"));
  EXPECT_TRUE(tela->Memo2->toPlainText().startsWith("Consulta Completa"));
  EXPECT_FALSE(tela->Memo2->toPlainText().contains("function"));
  EXPECT_FALSE(tela->Button1->isEnabled()) << "a captcha answers one query";
  const std::vector<std::string> pedidos = portal.Pedidos();
  // The exact count shows that the run makes no extra request. In the first and last entries "+"
  // has become "%2B" and "=" has become "%3D"; unescaped, a "+" in a query is commonly read as a
  // space.
  ASSERT_EQ(pedidos.size(), 6u);
  EXPECT_EQ(pedidos[0], "GET /portal/consultaResumoCompletaAntiga.aspx?tipoConsulta=completa&tipoConteudo=C0NT%2BEUDO%3D");
  EXPECT_EQ(pedidos[3], "GET /portal/visualizacaoNFe/completa/Default.aspx");
  EXPECT_EQ(pedidos[5], "GET /portal/consultaCompleta.aspx?tipoConteudo=C0NT%2BEUDO%3D");
}

TEST_F(ConsultaPortalTest, AnInlineCaptchaIsDecodedAndShown) {
  portal.CaptchaEmbutido(true);
  auto tela = Tela();
  tela->btnNovaConsultaClick();
  ASSERT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
  EXPECT_FALSE(tela->Image1->pixmap().isNull());
  EXPECT_EQ(testing_support::ReadFile(Dm().vCaminho + "/captcha.png"), ServidorPortal::Png());
  // The single request is the query page itself, since the picture's bytes came inside it.
  EXPECT_EQ(portal.Pedidos().size(), 1u) << "no picture address to fetch";
}

TEST_F(ConsultaPortalTest, ANoteNotFoundAWrongAnswerOrAnUnverifiedServerAreRefused) {
  struct Caso {
    std::string chave, captcha, mensagem;
  } casos[] = {
      {std::string(44, '1'), ServidorPortal::kCaptcha,
       "NF-e INEXISTENTE na base nacional, favor consultar esta NF-e no site da SEFAZ de origem."},
      {portal_teste::Chave(), "ERRADO", "O portal não aceitou a chave ou o código da imagem. Faça uma nova consulta."},
  };
  // Each case spoils one input only: first an unknown key with the right answer, then the known
  // key with a wrong answer. A new screen each time gives each case its own query.
  for (const Caso& c : casos) {
    auto tela = Tela();
    tela->btnNovaConsultaClick();
    tela->edtChaveNFe->setText(QString::fromStdString(c.chave));
    tela->edtCaptcha->setText(QString::fromStdString(c.captcha));
    mensagens.Script({0});
    tela->Button1Click();
    EXPECT_EQ(mensagens.Texts().back(), c.mensagem);
    EXPECT_FALSE(std::filesystem::exists(Dm().vCaminho + "/ImportacaoNFe/" + c.chave + "-nfe.xml"));
  }
  auto tela = Tela();
  // Cleared before the first click, so the very first connection already fails.
  // btnNovaConsultaClick catches that exception, shows it under "Erro" and leaves Button1
  // disabled.
  tela->Http.Tls.CaFile.clear();  // the stand-in's certificate is not trusted
  mensagens.Script({0});
  tela->btnNovaConsultaClick();
  EXPECT_FALSE(tela->Button1->isEnabled());
  EXPECT_EQ(mensagens.Messages().back().title, "Erro");
  // A plain http address is turned down by the constructor, before any query is asked for.
  EXPECT_THROW(purchasing::TConsultaPortal({"http://localhost", ""}, {}, Dm().vCaminho), purchasing::EConsultaPortal);
}

// The key, the answer and the buttons keep a margin from the frame.
TEST_F(ConsultaPortalTest, TheScreenKeepsAMarginFromTheFrame) {
  auto tela = Tela();
  // Pending layout events must run first, or the positions measured below would not be the final
  // ones.
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(*tela, {tela->edtChaveNFe, tela->edtCaptcha, tela->Button1, tela->btnNovaConsulta});
}

}  // namespace
