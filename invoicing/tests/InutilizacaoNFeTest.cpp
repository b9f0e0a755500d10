// Voiding number ranges at the authority's stand-in: the row marked done
// with its protocol and reply, the company's last number raised past the
// range and never lowered, and the refusals stored on the row.

#include <gtest/gtest.h>

#include <QToolButton>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "invoicing/screens/FormInutilizar.h"
#include "invoicing/InutilizacaoNFe.h"
#include "invoicing/tests/NotaFixture.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing;
using namespace invoicing_test;

namespace {

class InutilizacaoNFeTest : public NotaTest {
protected:
  void SetUp() override {
    testing_ui::App();
    NotaTest::SetUp();
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    nfe::TConfiguracoesNFe& conf = NFE().FiscNFe1.Configuracoes();
    conf.WebServices().Params = sefaz_.Servicos("NFe_SP_H");
    NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET SEQ_NFE = 10");
  }
  long long Faixa(int inicial, int final, const std::string& justificativa = "Numeracao pulada por falha") {
    Inserir("INUTILIZAR", {{"ANO", 24}, {"MODELO", 55}, {"SERIE", 1}, {"NUMERO_INICIAL", inicial},
                           {"NUMERO_FINAL", final}, {"JUSTIFICATIVA", justificativa}});
    return Conn().ExecScalar("SELECT MAX(ID) FROM INUTILIZAR").AsInteger();
  }
  std::string Coluna(long long id, const char* coluna) {
    const rtl::Variant v = Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM INUTILIZAR WHERE ID = :ID",
                                             {{"ID", id}});
    return v.IsNull() ? std::string("<null>") : v.AsString();
  }
  long long SeqNFe() { return Conn().ExecScalar("SELECT SEQ_NFE FROM CONTRIBUINTE").AsInteger(); }

  testing_sefaz::TServidorSefaz sefaz_;
};

TEST_F(InutilizacaoNFeTest, FaixaInutilizadaMarcaALinhaEElevaASequencia) {
  const long long id = Faixa(11, 20);
  const TEnvioNota r = TInutilizacaoNFe(NFE()).Inutilizar(id);
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_EQ(Coluna(id, "FLAG_RETORNO"), "P");
  EXPECT_NE(Coluna(id, "PROTOCOLO"), "<null>");
  EXPECT_NE(Coluna(id, "XML_RETORNO").find("102"), std::string::npos);
  EXPECT_NE(Coluna(id, "DATA_RECIBO"), "<null>");
  EXPECT_EQ(SeqNFe(), 20);
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);

  // Done once: not sent again. A range below the sequence leaves it.
  const int pedidos = sefaz_.Pedidos();
  EXPECT_EQ(TInutilizacaoNFe(NFE()).Inutilizar(id).Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(sefaz_.Pedidos(), pedidos);
  ASSERT_EQ(TInutilizacaoNFe(NFE()).Inutilizar(Faixa(3, 4)).Resultado, TResultadoEnvio::Autorizada);
  EXPECT_EQ(SeqNFe(), 20);
}

TEST_F(InutilizacaoNFeTest, RecusasFicamNaLinha) {
  const long long curta = Faixa(11, 12, "  motivo curto  ");  // 12 characters once trimmed
  EXPECT_EQ(TInutilizacaoNFe(NFE()).Inutilizar(curta).Resultado, TResultadoEnvio::Erro);
  EXPECT_NE(Coluna(curta, "MSG_RETORNO").find("minimo 15 caracteres"), std::string::npos)
      << Coluna(curta, "MSG_RETORNO");
  EXPECT_EQ(Coluna(curta, "FLAG_RETORNO"), "<null>");

  sefaz_.cStatInutilizacao = 563;
  const long long repetida = Faixa(30, 31);
  EXPECT_EQ(TInutilizacaoNFe(NFE()).Inutilizar(repetida).Resultado, TResultadoEnvio::Erro);
  EXPECT_NE(Coluna(repetida, "MSG_RETORNO").find("Duplicidade"), std::string::npos) << Coluna(repetida, "MSG_RETORNO");
  EXPECT_EQ(Coluna(repetida, "FLAG_RETORNO"), "<null>");
  EXPECT_EQ(SeqNFe(), 10);
}

// Two stations: the raise only ever raises, so the later and the lower lose.
TEST_F(InutilizacaoNFeTest, SequenciaSoSobeEntreEstacoes) {
  const long long empresa = Conn().ExecScalar("SELECT ID FROM CONTRIBUINTE").AsInteger();
  std::unique_ptr<db::TConnection> outra = OpenSecondConnection();
  EXPECT_TRUE(ElevarSeqNFe(Conn(), empresa, 30));
  EXPECT_FALSE(ElevarSeqNFe(*outra, empresa, 30));
  EXPECT_FALSE(ElevarSeqNFe(*outra, empresa, 25));
  EXPECT_EQ(SeqNFe(), 30);
}

// The screen: a new row gets model 55 and the company's series, is saved,
// voided and its receipt shown; a row done can no longer be changed.
TEST_F(InutilizacaoNFeTest, TelaNovaSalvaInutilizaEImprime) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<QDialog>([](QDialog&) { return int(QDialog::Accepted); });  // the receipt's preview
  NFE().ServidorNfe = true;
  TFormInutilizar tela(Dm(), NFE());
  tela.FormShow();
  tela.btnNovoClick();
  EXPECT_EQ(tela.edtModelo->text().toStdString(), "55");
  EXPECT_EQ(tela.edtSerie->text().toStdString(), "1");
  EXPECT_TRUE(tela.actInutilizar->Bloqueada(core::TAction::PorSituacao));
  tela.edtAno->setText("24");
  tela.edtNumeroInicial->setText("11");
  tela.edtNumeroFinal->setText("12");
  tela.edtJustificativa->setText("Numeracao pulada por falha");
  tela.btnSalvarClick();
  ASSERT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM INUTILIZAR").AsInteger(), 1) << mensagens.Texts().size();
  EXPECT_FALSE(tela.actInutilizar->Bloqueada(core::TAction::PorSituacao));
  tela.btnInutilizarClick();
  EXPECT_FALSE(tela.edtProtocolo->text().isEmpty()) << tela.edtMensagem->text().toStdString();
  EXPECT_EQ(modais.Count(), 1);
  EXPECT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
  EXPECT_TRUE(tela.actAlterar->Bloqueada(core::TAction::PorSituacao));
  EXPECT_TRUE(tela.actInutilizar->Bloqueada(core::TAction::PorSituacao));
  EXPECT_FALSE(tela.actComprovante->Bloqueada(core::TAction::PorSituacao));
  EXPECT_EQ(SeqNFe(), 12);
}

// The voiding screen's buttons speak Portuguese, as the rest of the program.
TEST_F(InutilizacaoNFeTest, OsBotoesFalamPortugues) {
  TFormInutilizar tela(Dm(), NFE());
  tela.show();
  QStringList textos;
  for (QToolButton* b : tela.findChildren<QToolButton*>())
    if (b->isVisible() && !b->text().isEmpty()) textos << QString(b->text()).remove(QLatin1Char('&'));
  for (const char* esperado : {"Novo", "Alterar", "Salvar", "Cancelar", "Excluir", "Inutilizar", "Comprovante"})
    EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << " in " << textos.join(" | ").toStdString();
  EXPECT_FALSE(textos.contains(QStringLiteral("Cancel")));
}

// A range typed upside down is refused at "Salvar" with the reason, and
// nothing is stored; a voiding the component or the authority refuses says
// why on screen, on the row's detail page.
TEST_F(InutilizacaoNFeTest, TelaRecusaFaixaInvertidaEDizPorQueNaoInutilizou) {
  testing_ui::MessageRecorder mensagens;
  NFE().ServidorNfe = true;
  TFormInutilizar tela(Dm(), NFE());
  tela.FormShow();
  tela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
  const auto clicar = [&tela](const char* botao) {
    auto* b = tela.findChild<QWidget*>(botao);
    ASSERT_NE(b, nullptr) << botao;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  const auto digitar = [](QLineEdit* campo, const char* texto) {
    campo->selectAll();
    QTest::keyClicks(campo, QString::fromUtf8(texto));
  };
  clicar("btnNovo");
  digitar(tela.edtAno, "24");
  digitar(tela.edtNumeroInicial, "20");
  digitar(tela.edtNumeroFinal, "11");
  digitar(tela.edtJustificativa, "motivo curto");
  clicar("btnSalvar");
  ASSERT_EQ(mensagens.Texts().size(), 1u);
  EXPECT_EQ(mensagens.Texts()[0],
            "O número final (11) é menor que o número inicial (20): informe a faixa do menor para o maior número.");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM INUTILIZAR").AsInteger(), 0);

  digitar(tela.edtNumeroFinal, "21");
  clicar("btnSalvar");
  ASSERT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM INUTILIZAR").AsInteger(), 1);
  const int pedidos = sefaz_.Pedidos();
  clicar("btnInutilizar");
  ASSERT_EQ(mensagens.Texts().size(), 2u);
  EXPECT_EQ(mensagens.Texts()[1].rfind("Não foi possível inutilizar a numeração: A Justificativa", 0), 0u)
      << mensagens.Texts()[1];
  EXPECT_EQ(tela.Paginas->currentIndex(), 1);
  EXPECT_EQ("Não foi possível inutilizar a numeração: " + tela.edtMensagem->text().toStdString(), mensagens.Texts()[1])
      << "the row's message, as it stays";
  EXPECT_EQ(sefaz_.Pedidos(), pedidos);
}

// A range stored upside down before the screen refused it never goes out.
TEST_F(InutilizacaoNFeTest, FaixaInvertidaGuardadaNaoVaiParaASefaz) {
  const long long id = Faixa(20, 11);
  const int pedidos = sefaz_.Pedidos();
  const TEnvioNota r = TInutilizacaoNFe(NFE()).Inutilizar(id);
  EXPECT_EQ(r.Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(r.Mensagem,
            "O número final (11) é menor que o número inicial (20): informe a faixa do menor para o maior número.");
  EXPECT_EQ(Coluna(id, "MSG_RETORNO"), r.Mensagem);
  EXPECT_EQ(sefaz_.Pedidos(), pedidos);
  EXPECT_EQ(SeqNFe(), 10);
}

// Without the NF-e service at this station a saved range cannot be voided,
// and the screen says why instead of leaving the button off without a word.
TEST_F(InutilizacaoNFeTest, SemServicoATelaDizPorQueNaoInutiliza) {
  testing_ui::MessageRecorder mensagens;
  NFE().ServidorNfe = false;
  NFE().MotivoSemServico = "Certificado digital não informado";
  TFormInutilizar tela(Dm(), NFE());
  tela.FormShow();
  tela.btnNovoClick();
  EXPECT_TRUE(tela.LabelSemServico->isHidden());
  tela.edtAno->setText("24");
  tela.edtNumeroInicial->setText("11");
  tela.edtNumeroFinal->setText("12");
  tela.edtJustificativa->setText("Numeracao pulada por falha");
  tela.btnSalvarClick();
  EXPECT_TRUE(tela.actInutilizar->Bloqueada(core::TAction::PorSituacao));
  EXPECT_FALSE(tela.LabelSemServico->isHidden());
  EXPECT_EQ(tela.LabelSemServico->text().toStdString(),
            "Inutilização indisponível: Certificado digital não informado.");
}

// The button column and the list keep a margin from the frame's edge; only
// the title bar runs edge to edge.
TEST_F(InutilizacaoNFeTest, OCorpoTemMargemDaMoldura) {
  TFormInutilizar tela(Dm(), NFE());
  tela.show();
  QApplication::processEvents();
  const auto caixa = [&tela](QWidget* w) { return QRect(w->mapTo(&tela, QPoint(0, 0)), w->size()); };
  auto* novo = tela.findChild<QWidget*>("btnNovo");
  ASSERT_NE(novo, nullptr);
  EXPECT_GE(caixa(novo).left(), 8);
  EXPECT_GE(caixa(tela.Paginas).left() - caixa(novo).right(), 4);
  EXPECT_GE(tela.width() - caixa(tela.Paginas).right(), 8);
  EXPECT_GE(tela.height() - caixa(tela.Paginas).bottom(), 8);
}

}  // namespace
