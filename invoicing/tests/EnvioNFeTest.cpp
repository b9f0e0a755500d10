// Sending stored notes to the authority's stand-in: numbering, the processed
// note stored whole (official schema, xmlsec1), stock lowered once, and the
// outcomes that must not be taken for an authorisation: rejection, denial,
// a receipt without a final answer, a dropped connection, and a failure
// after the authorisation. Then the cancellation and the correction
// letters of the authorised note.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "invoicing/CancelamentoNFe.h"
#include "invoicing/CartaCorrecaoNFe.h"
#include "invoicing/EnvioNFe.h"
#include "invoicing/ExclusaoNFe.h"
#include "invoicing/screens/FormCCE.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/tests/SefazFixture.h"
#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/tests/Xmlsec.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SessionLock.h"
#include "tests/PowerCutDisk.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "core/screens/base/GridDados.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing;
using namespace invoicing_test;
using testing_sefaz::TFalha;

namespace {

// The sending, also through its screens (the application object first).
class EnvioNFeTest : public NotaSefazTest {
protected:
  void SetUp() override {
    testing_ui::App();
    NotaSefazTest::SetUp();
  }

  // The station lost what it knew of an authorised note 1 (the power went
  // before it reached the disk): no number, key, protocol or stock move, and
  // the numbering one back.
  void EsquecerNota1() {
    Conn().ExecSQL(
        "UPDATE TNOTA SET NUMERONF = NULL, CCHAVENFE = NULL, CPROTOCOLO = NULL, CSTAT = NULL, XML_RETORNO = NULL, "
        "XML_ENVIADO = NULL, FLAG_RETORNO = NULL, FLAG_ENVIAR = NULL, MSG_RETORNO = NULL, ESTOQUE_BAIXADO = NULL "
        "WHERE HANDLE = 1");
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET SEQ_NFE = SEQ_NFE - 1");
    Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 100");
  }
  void EnviarAs(int hora, int minuto) {
    Enviar().Agora = [=] { return rtl::TDateTime::EncodeDateTime(2024, 3, 15, hora, minuto, 0); };
  }
};

TEST_F(EnvioNFeTest, AutorizadaGuardaONFeProcInteiroEBaixaOEstoqueUmaVez) {
  const TEnvioNota r = Enviar1();
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_TRUE(r.ErroPosterior.empty()) << r.ErroPosterior;
  EXPECT_EQ(SeqNFe(), 1);
  EXPECT_EQ(Coluna("NUMERONF"), "1");
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_EQ(Coluna("FLAG_ENVIAR"), "<null>");
  EXPECT_EQ(Coluna("XML_ENVIADO"), "<null>");
  EXPECT_EQ(Coluna("CSTAT"), "100");
  EXPECT_EQ(Coluna("CPROTOCOLO").size(), 15u);
  const std::string chave = Coluna("CCHAVENFE");
  ASSERT_EQ(chave.size(), 44u);
  int dv = -1;
  ASSERT_TRUE(nfe::DigitoChaveAcesso(chave.substr(0, 43), dv));
  EXPECT_EQ(chave.back() - '0', dv);

  const std::string xml = Coluna("XML_RETORNO");
  std::string erros;
  EXPECT_TRUE(nfe_teste::ValidaNoSchema(xml, "procNFe_v4.00.xsd", erros)) << erros;
  EXPECT_NE(xml.find(chave), std::string::npos);
  EXPECT_TRUE(nfe_teste::XmlsecVerifica(xml, "infNFe"));
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);

  // An authorised note is never sent again, and its stock stays moved once.
  const int pedidos = sefaz_->Pedidos();
  EXPECT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(envio_->ConsultarEnviada(1, true).Resultado, TResultadoEnvio::Autorizada);
  EXPECT_EQ(sefaz_->Pedidos(), pedidos);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);
}

TEST_F(EnvioNFeTest, RejeitadaFicaComErroEONumeroEhReaproveitado) {
  sefaz_->ResultadoDaNota(1, 778);
  const TEnvioNota r = Enviar1();
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "E");
  EXPECT_EQ(Coluna("CPROTOCOLO"), "");
  EXPECT_EQ(Coluna("XML_ENVIADO"), "<null>");
  EXPECT_NE(Coluna("MSG_RETORNO").find("778"), std::string::npos) << Coluna("MSG_RETORNO");
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);

  // Corrected, the same number goes out and is authorised.
  sefaz_->ResultadoDaNota(1, 100);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  EXPECT_EQ(SeqNFe(), 1);
  EXPECT_EQ(Coluna("NUMERONF"), "1");
}

TEST_F(EnvioNFeTest, DenegadaTemProtocoloMasNaoMoveEstoque) {
  sefaz_->ResultadoDaNota(1, 302);
  const TEnvioNota r = Enviar1();
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Denegada) << r.Mensagem;
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_EQ(Coluna("CSTAT"), "302");
  EXPECT_FALSE(Coluna("CPROTOCOLO").empty());
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);
  EXPECT_EQ(Coluna("ESTOQUE_BAIXADO"), "<null>");
}

TEST_F(EnvioNFeTest, ReciboSemRespostaFicaPendenteEEhResolvidoPorConsulta) {
  sefaz_->ConsultasEmProcessamento = 100;
  const TEnvioNota r = Enviar1();
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Pendente) << r.Mensagem;
  EXPECT_EQ(Coluna("FLAG_ENVIAR"), "S");
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "<null>");
  EXPECT_EQ(Coluna("CPROTOCOLO"), "<null>");
  EXPECT_NE(Coluna("XML_ENVIADO"), "<null>");
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);

  // The next send asks for the protocol instead of sending the number again.
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  EXPECT_EQ(sefaz_->NotasRecebidas(), 1);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_EQ(Coluna("FLAG_ENVIAR"), "<null>");
  std::string erros;
  EXPECT_TRUE(nfe_teste::ValidaNoSchema(Coluna("XML_RETORNO"), "procNFe_v4.00.xsd", erros)) << erros;
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);
}

TEST_F(EnvioNFeTest, ConexaoDerrubadaConsultaAntesDeReenviar) {
  sefaz_->Falhar("", TFalha::derrubarConexao);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "E");
  EXPECT_NE(Coluna("XML_ENVIADO"), "<null>");
  EXPECT_EQ(Coluna("NUMERONF"), "1");

  // Still offline: the query fails and the note is not sent.
  EXPECT_EQ(Enviar1().Resultado, TResultadoEnvio::Pendente);
  EXPECT_EQ(sefaz_->NotasRecebidas(), 0);

  // The authority never got it (217): sent again under the same number.
  sefaz_->Falhar("", TFalha::nenhuma);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  EXPECT_EQ(sefaz_->NotasRecebidas(), 1);
  EXPECT_EQ(SeqNFe(), 1);
}

// The batch was received under a receipt and the receipt's answer was lost
// (the connection dropped, or an answer that cannot be read): the next send
// asks for the note's protocol instead of sending it again.
TEST_F(EnvioNFeTest, RespostaDoReciboPerdidaConsultaAntesDeReenviar) {
  int nota = 1;
  for (TFalha falha : {TFalha::derrubarConexao, TFalha::respostaMalformada}) {
    if (nota > 1) {
      Nota(nota, kConsumidorSP, {{"NUMERONF", rtl::Variant()}});
      Item(nota * 10, nota);
      Totais(nota, 1);
    }
    const auto coluna = [&](const char* c) {
      const rtl::Variant v =
          Conn().ExecScalar(std::string("SELECT ") + c + " FROM TNOTA WHERE HANDLE = :H", {{"H", nota}});
      return v.IsNull() ? std::string("<null>") : v.AsString();
    };
    sefaz_->Falhar("/ws/NFeRetAutorizacao4.asmx", falha);
    const TEnvioNota primeira = envio_->EnviarNota(nota, false, true);
    EXPECT_NE(primeira.Resultado, TResultadoEnvio::Autorizada) << primeira.Mensagem;
    EXPECT_NE(coluna("XML_ENVIADO"), "<null>") << primeira.Mensagem;
    sefaz_->Falhar("/ws/NFeRetAutorizacao4.asmx", TFalha::nenhuma);
    const TEnvioNota segunda = envio_->EnviarNota(nota, false, true);
    ASSERT_EQ(segunda.Resultado, TResultadoEnvio::Autorizada) << segunda.Mensagem;
    EXPECT_EQ(sefaz_->NotasRecebidas(), nota) << "sent once";
    EXPECT_EQ(coluna("FLAG_RETORNO"), "P");
    std::string erros;
    EXPECT_TRUE(nfe_teste::ValidaNoSchema(coluna("XML_RETORNO"), "procNFe_v4.00.xsd", erros)) << erros;
    ++nota;
  }
}

// The authority already holds the note of this key (204): its protocol is
// asked for and stored with the stock move, under the same number. The XML
// is stored as the authorised one only when it is the one the authority
// took: signed again at another moment, the note has its protocol and the
// user is told to import the authorised XML.
TEST_F(EnvioNFeTest, DuplicadaNaSefazGuardaOProtocoloDelaSemNovoNumero) {
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  const std::string protocolo = Coluna("CPROTOCOLO"), chave = Coluna("CCHAVENFE");
  const struct {
    int minuto;
    TResultadoEnvio resultado;
    const char* flag;
  } casos[] = {{0, TResultadoEnvio::Autorizada, "P"}, {5, TResultadoEnvio::Erro, "E"}};
  for (const auto& caso : casos) {
    EsquecerNota1();
    EnviarAs(14, caso.minuto);
    const TEnvioNota r = Enviar1();
    EXPECT_EQ(r.Resultado, caso.resultado) << caso.minuto << ": " << r.Mensagem;
    EXPECT_EQ(Coluna("FLAG_RETORNO"), caso.flag) << caso.minuto;
    EXPECT_EQ(Coluna("CPROTOCOLO"), protocolo) << caso.minuto;
    EXPECT_EQ(Coluna("CCHAVENFE"), chave) << caso.minuto;
    EXPECT_EQ(Coluna("NUMERONF"), "1") << caso.minuto;
    EXPECT_EQ(SeqNFe(), 1) << caso.minuto;
    EXPECT_EQ(Coluna("ESTOQUE_BAIXADO"), "S") << caso.minuto;
    EXPECT_DOUBLE_EQ(Estoque(), 96.0) << caso.minuto;
    if (caso.resultado == TResultadoEnvio::Autorizada) {
      std::string erros;
      EXPECT_TRUE(nfe_teste::ValidaNoSchema(Coluna("XML_RETORNO"), "procNFe_v4.00.xsd", erros)) << erros;
      EXPECT_TRUE(nfe_teste::XmlsecVerifica(Coluna("XML_RETORNO"), "infNFe"));
    } else {
      EXPECT_NE(r.Mensagem.find("importe o XML autorizado da nota"), std::string::npos) << r.Mensagem;
      EXPECT_EQ(Coluna("MSG_RETORNO"), r.Mensagem);
    }
  }
  EXPECT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro) << "a note with its protocol is not sent again";
  EXPECT_EQ(sefaz_->NotasRecebidas(), 3);
}

// The number is the authority's under another key (539): a note made after
// the station lost the one it had authorised draws that number again. The
// user is told which key holds it; the note keeps its number, is not
// numbered again and is not taken for the authorised one.
TEST_F(EnvioNFeTest, NumeroDeOutraChaveNaSefazAvisaEFicaComONumero) {
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  const std::string autorizada = Coluna("CCHAVENFE");
  EsquecerNota1();
  Nota(2, kConsumidorSP, {{"NUMERONF", rtl::Variant()}});
  Item(3, 2);
  Totais(2, 1);
  const auto coluna2 = [&](const char* coluna) {
    const rtl::Variant v = Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTA WHERE HANDLE = 2");
    return v.IsNull() ? std::string("<null>") : v.AsString();
  };
  for (int vez = 1; vez <= 2; ++vez) {
    const TEnvioNota r = envio_->EnviarNota(2, false, true);
    ASSERT_EQ(r.Resultado, TResultadoEnvio::Erro) << r.Mensagem;
    EXPECT_EQ(r.Mensagem.rfind("A SEFAZ já tem a NF-e 1 autorizada com outra chave de acesso (" + autorizada + ")", 0),
              0u)
        << r.Mensagem;
    EXPECT_EQ(coluna2("MSG_RETORNO"), r.Mensagem);
    EXPECT_EQ(coluna2("NUMERONF"), "1");
    EXPECT_EQ(coluna2("FLAG_RETORNO"), "E");
    EXPECT_EQ(coluna2("CPROTOCOLO"), "");
    EXPECT_NE(coluna2("CCHAVENFE"), autorizada);
    EXPECT_EQ(SeqNFe(), 1) << vez;
    EXPECT_DOUBLE_EQ(Estoque(), 100.0);
  }
}

// The power goes right after a note was authorised, the program still
// running: the note comes back authorised, with its number, protocol, XML
// and stock move, and the numbering past it.
class EnvioNFeQuedaDeEnergiaTest : public EnvioNFeTest {
protected:
  EnvioNFeQuedaDeEnergiaTest() {
    if (disco_.Available()) sqliteFolder_ = disco_.Path().string();
  }
  void SetUp() override {
    if (!disco_.Available()) GTEST_SKIP() << disco_.Reason();
    if (db::fixture::TestEngine() != db::TEngine::SQLite)
      GTEST_SKIP() << "a PostgreSQL server's power cut is the data layer's test (PowerCut)";
    EnvioNFeTest::SetUp();
  }
  // Every connection of the test closed, the disk mounted again as after the
  // next boot, and the business database opened again.
  void Religar() {
    for (db::TConnection* c : {&Dm().Conexao, &Dm().ConnAuditoria, &Conn(), &Audit()}) c->Close();
    disco_.Remount();
    Conn().Open();
  }

  testing_support::PowerCutDisk disco_;
};

TEST_F(EnvioNFeQuedaDeEnergiaTest, NotaAutorizadaContinuaAutorizada) {
  disco_.Settle();
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  const std::string protocolo = Coluna("CPROTOCOLO"), chave = Coluna("CCHAVENFE"), xml = Coluna("XML_RETORNO");
  disco_.Cut();
  Religar();
  EXPECT_EQ(Coluna("NUMERONF"), "1");
  EXPECT_EQ(Coluna("CCHAVENFE"), chave);
  EXPECT_EQ(Coluna("CPROTOCOLO"), protocolo);
  EXPECT_EQ(Coluna("XML_RETORNO"), xml);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_EQ(SeqNFe(), 1);
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);
}

// A server whose certificate chains to authorities the station does not
// trust: the sending says so and what to install, no note is received, and
// once the chain is set the note goes out.
// A note another station is sending is named by its number, as the list
// shows it, not by its sequence.
TEST_F(EnvioNFeTest, NotaEmEnvioNoutraEstacaoEhNomeadaPeloNumero) {
  Nota(3, kConsumidorSP, {{"NUMERONF", 2}});
  Item(3, 3);
  Totais(3, 1);
  const std::unique_ptr<db::TConnection> outra = OpenSecondConnection();
  const db::TSessionLock enviando(*outra, 55, 3);
  ASSERT_TRUE(enviando.Held());
  try {
    envio_->EnviarNota(3, false, false);
    ADD_FAILURE() << "sent while another station held it";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "A NF-e nº 2 série 1 está sendo enviada ou consultada em outra estação. Aguarde o fim do envio e "
              "consulte a situação da nota.");
  }
  EXPECT_EQ(sefaz_->NotasRecebidas(), 0);
}

// The company changed on another station and the send's reading of it fails
// (the server lost): the send fails with the connection's words, the note
// untouched, and nothing says that a change of the user's was saved; the
// next send reads the change again.
TEST_F(EnvioNFeTest, EmpresaDeOutraEstacaoQueNaoSeLeFalhaOEnvioComAConexao) {
  const std::string perdida =
      "A conexão com o servidor da base de dados foi perdida: a operação não foi concluída e nada do que ela "
      "gravava foi salvo. Verifique se o servidor está ligado e acessível e repita a operação.";
  int leituras = 0;
  bool falhar = true;
  const std::shared_ptr<void> ouvinte = Dm().AoAlterar([&](core::Tdm::TAlteracao) {
    ++leituras;
    if (falhar) throw db::EDatabaseError(perdida);
  });
  Dm().ConferirEmpresa();  // what this station holds
  OpenSecondConnection()->ExecSQL("UPDATE CONTRIBUINTE SET FONE1 = '1155556666'");
  testing_ui::MessageRecorder mensagens;
  try {
    Enviar1();
    ADD_FAILURE() << "sent without the company read again";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), perdida);
  }
  EXPECT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
  EXPECT_EQ(Coluna("NUMERONF"), "<null>");
  EXPECT_EQ(sefaz_->NotasRecebidas(), 0);
  EXPECT_EQ(leituras, 1);

  // The change is still unread: the next send reads it and goes on.
  falhar = false;
  EXPECT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  EXPECT_GE(leituras, 2);
}

TEST_F(EnvioNFeTest, ServidorNaoVerificadoDizOQueInstalar) {
  NFE().FiscNFe1.SSL().CaArquivo.clear();
  const TEnvioNota r = Enviar1();
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(r.Mensagem.rfind("Certificado do servidor da SEFAZ não verificado: instale a cadeia de certificados da "
                             "ICP-Brasil",
                             0),
            0u)
      << r.Mensagem;
  EXPECT_NE(r.Mensagem.find("\"Autoridades Certificadoras (ICP-Brasil)\""), std::string::npos) << r.Mensagem;
  EXPECT_NE(Coluna("MSG_RETORNO").find("ICP-Brasil"), std::string::npos) << Coluna("MSG_RETORNO");
  EXPECT_EQ(sefaz_->NotasRecebidas(), 0);
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);

  NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
}

// The protocol and the stock move are one unit: a failure between them
// stores neither, and the next send asks for the protocol instead of sending
// the note again, storing both.
TEST_F(EnvioNFeTest, FalhaNaBaixaDoEstoqueNaoGravaOProtocoloSemABaixa) {
  RecusarInsercao("PRODUTOS", "1 = 1", "UPDATE");
  const TEnvioNota r = Enviar1();
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Pendente) << r.Mensagem;
  EXPECT_NE(r.Mensagem.find("autorizada pela SEFAZ, mas o protocolo não foi gravado"), std::string::npos)
      << r.Mensagem;
  EXPECT_EQ(Coluna("CPROTOCOLO"), "<null>");
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "<null>");
  EXPECT_EQ(Coluna("FLAG_ENVIAR"), "S");
  EXPECT_NE(Coluna("XML_ENVIADO"), "<null>");
  EXPECT_EQ(Coluna("ESTOQUE_BAIXADO"), "<null>");
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);
  EXPECT_EQ(Coluna("MSG_RETORNO"), r.Mensagem);

  RetirarRecusa("PRODUTOS", "UPDATE");
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  EXPECT_EQ(sefaz_->NotasRecebidas(), 1);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_FALSE(Coluna("CPROTOCOLO").empty());
  EXPECT_EQ(Coluna("ESTOQUE_BAIXADO"), "S");
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);
}

TEST_F(EnvioNFeTest, NumeroGuardadoNaoTocaASequenciaENotaInexistenteEhErro) {
  Conn().ExecSQL("UPDATE TNOTA SET NUMERONF = 15 WHERE HANDLE = 1");
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  EXPECT_EQ(SeqNFe(), 0);
  EXPECT_EQ(Coluna("NUMERONF"), "15");
  EXPECT_THROW(envio_->EnviarNota(99, false, true), std::exception);
}

// From the screen: sent, authorised, and the DANFE offered at once and
// saved as a PDF that reads back with the note's key and protocol.
TEST_F(EnvioNFeTest, TelaEnviaEOfereceODanfeEmPdf) {
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({1});  // "Salvar"
  testing_ui::ModalAnswerer modais;
  const std::string pdf = TempFolder() + "/danfe.pdf";
  modais.On<QFileDialog>([&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(pdf));
    return int(QDialog::Accepted);
  });
  NFE().ServidorNfe = true;
  TFormConsultaNFe tela(Dm(), NFE());
  tela.DefinirTipoNota(TTipoNotaFiltro::Saida);
  tela.dt1->setDate(QDate(2024, 3, 1));
  tela.dt2->setDate(QDate(2024, 3, 31));
  tela.PesquisarNFe();
  ASSERT_TRUE(NFE().sqlConsultaNota.Locate("HANDLE", {1}));
  tela.dsPesquisaDataChange();
  EXPECT_FALSE(tela.actNota->Bloqueada(core::TAction::PorSituacao));
  tela.btnNotaClick();

  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P") << Coluna("MSG_RETORNO");
  EXPECT_EQ(tela.editSituacao->text().toStdString(), "AUTORIZADA");
  EXPECT_TRUE(tela.actNota->Bloqueada(core::TAction::PorSituacao));
  EXPECT_TRUE(mensagens.Saw("Como deseja gerar o Danfe?"));
  EXPECT_EQ(modais.Count(), 1);
  const std::string texto = testing_support::PdfText(pdf);
  EXPECT_NE(texto.find("DANFE"), std::string::npos) << texto.substr(0, 300);
  EXPECT_NE(texto.find(Coluna("CPROTOCOLO")), std::string::npos) << texto.substr(0, 2000);
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);  // NFEESTOQUE is off on this station
}

class CancelamentoNFeTest : public EnvioNFeTest {
protected:
  void SetUp() override {
    EnvioNFeTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
    Inserir("TNOTACUPOM", {{"TNOTA", 1}, {"COO", 77}});
    canc_ = std::make_unique<TCancelamentoNFe>(NFE());
  }
  std::unique_ptr<TCancelamentoNFe> canc_;
};

TEST_F(CancelamentoNFeTest, RecusasNaoGravamNada) {
  EXPECT_EQ(canc_->Recusa(1, "motivo curto 14"), "");
  EXPECT_EQ(canc_->Recusa(1, "motivo curto 1"), "Favor preencher o motivo com pelo menos 15 caracter.");
  EXPECT_EQ(canc_->Recusa(1, "Pedido cancelado pelo cliente"), "");
  Nota(2, kConsumidorSP);
  EXPECT_EQ(canc_->Recusa(2, "Pedido cancelado pelo cliente"), "Nota não foi enviada para SEFAZ.");
  EXPECT_THROW(canc_->Cancelar(1, "curto"), std::exception);
  EXPECT_EQ(Coluna("FLAG_CANCELAR"), "<null>");
  EXPECT_EQ(TCancelamentoNFe::LoteDoEvento(rtl::TDateTime::EncodeDateTime(2024, 3, 5, 9, 7, 2)), 305090702);
}

TEST_F(CancelamentoNFeTest, Cancelada135DevolveEstoqueELiberaCupons) {
  const TEnvioNota r = canc_->Cancelar(1, "Pedido cancelado pelo cliente");
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P");
  EXPECT_EQ(Coluna("FLAG_ENVIAR"), "<null>");
  EXPECT_EQ(Coluna("FLAG_CANCELAR"), "S");
  EXPECT_EQ(Coluna("CPROTCANCELAMENTO").size(), 15u);
  EXPECT_NE(Coluna("XML_CANCELAMENTO").find("135"), std::string::npos);
  EXPECT_NE(Coluna("MSG_RETORNO").find("Codigo:135"), std::string::npos) << Coluna("MSG_RETORNO");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTACUPOM").AsInteger(), 0);
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);
  EXPECT_EQ(canc_->Recusa(1, "Pedido cancelado pelo cliente"), "Nota já foi cancelada!");
}

TEST_F(CancelamentoNFeTest, Registrada155ForaDoPrazoTambemCancela) {
  sefaz_->EventosForaDePrazo = true;
  const TEnvioNota r = canc_->Cancelar(1, "Pedido cancelado pelo cliente");
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_NE(Coluna("MSG_RETORNO").find("Codigo:155"), std::string::npos) << Coluna("MSG_RETORNO");
  EXPECT_FALSE(Coluna("CPROTCANCELAMENTO").empty());
  EXPECT_DOUBLE_EQ(Estoque(), 100.0);
}

TEST_F(CancelamentoNFeTest, XmlQueNaoEhOAutorizadoNaoVaiParaASefaz) {
  // The note as signed, without its protocol, stands where the authorised one was.
  const std::string xml = Coluna("XML_RETORNO");
  const std::size_t fim = xml.find("</NFe>");
  ASSERT_NE(fim, std::string::npos);
  const std::size_t inicio = xml.find("<NFe");
  Conn().ExecSQL("UPDATE TNOTA SET XML_RETORNO = :X WHERE HANDLE = 1",
                 {{"X", xml.substr(inicio, fim + 6 - inicio)}});
  const int pedidos = sefaz_->Pedidos();
  const TEnvioNota r = canc_->Cancelar(1, "Pedido cancelado pelo cliente");
  EXPECT_EQ(r.Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "E");
  EXPECT_EQ(Coluna("CPROTCANCELAMENTO"), "<null>");
  EXPECT_EQ(sefaz_->Pedidos(), pedidos);
  EXPECT_DOUBLE_EQ(Estoque(), 96.0);
}

using CartaCorrecaoTest = CancelamentoNFeTest;

TEST_F(CartaCorrecaoTest, SequenciaSegueAUltimaAceita) {
  TCartaCorrecaoNFe cce(NFE());
  const auto coluna = [&](int h, const char* c) {
    const rtl::Variant v = Conn().ExecScalar(std::string("SELECT ") + c + " FROM TNOTACCE WHERE HANDLE = :H", {{"H", h}});
    return v.IsNull() ? std::string("<null>") : v.AsString();
  };
  EXPECT_THROW(cce.Criar(1, "   "), std::exception);
  const int primeira = cce.Criar(1, "Correcao do endereco de entrega da mercadoria");
  ASSERT_EQ(coluna(primeira, "FLAG_RETORNO"), "P") << coluna(primeira, "MSG_RETORNO");
  EXPECT_EQ(coluna(primeira, "NSEQEVENTO"), "1");
  EXPECT_NE(coluna(primeira, "MSG_RETORNO").find("<procEventoNFe"), std::string::npos);
  EXPECT_FALSE(coluna(primeira, "PROTOCOLO").empty());
  EXPECT_FALSE(cce.Excluir(primeira));

  // Too short or too long for the layout: refused in words before it is
  // kept, so that it takes no place in the note's list.
  for (const std::string& texto : {std::string("curta"), std::string("  quatorze 1234 "), std::string(1001, 'x')}) {
    try {
      cce.Criar(1, texto);
      ADD_FAILURE() << "kept: " << texto;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "A correção deve ter de 15 a 1000 caracteres");
    }
  }
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTACCE").AsInteger(), 1);

  // A letter that was sent and not accepted stays, as an error, to be sent
  // again or deleted; the next one follows the last accepted letter: 2, not 3.
  Conn().ExecSQL("INSERT INTO TNOTACCE (HANDLE, TNOTA, OBS, FLAG_RETORNO, MSG_RETORNO) VALUES "
                 "(900, 1, 'Correcao recusada pela SEFAZ', 'E', 'Rejeicao')");
  const int segunda = cce.Criar(1, "Correcao da placa do veiculo transportador");
  ASSERT_EQ(coluna(segunda, "FLAG_RETORNO"), "P") << coluna(segunda, "MSG_RETORNO");
  EXPECT_EQ(coluna(segunda, "NSEQEVENTO"), "2");
  EXPECT_NE(primeira, segunda);
  EXPECT_TRUE(cce.Excluir(900));
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTACCE").AsInteger(), 2);
  EXPECT_EQ(sefaz_->RecusadosPeloSchema(), 0);
}

TEST_F(CartaCorrecaoTest, TelaCriaEnviaEMostraACarta) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<QDialog>([](QDialog&) { return int(QDialog::Accepted); });  // the letter's preview
  TFormCCE tela(Dm(), NFE(), 1);
  tela.PedirCorrecao = [](QWidget*) { return std::string("Correcao do endereco de entrega da mercadoria"); };
  tela.FormShow();
  tela.show();
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(tela, {tela.Grid, tela.memoOBS, tela.memoRetorno});
  EXPECT_TRUE(tela.actReenvio->Bloqueada(core::TAction::PorSituacao));
  tela.SpeedButton2Click();
  ASSERT_EQ(tela.sqlCCE.RecordCount(), 1);
  EXPECT_EQ(tela.sqlCCE.FieldByName("FLAG_RETORNO").AsString(), "P")
      << tela.sqlCCE.FieldByName("MSG_RETORNO").AsString();
  EXPECT_TRUE(tela.actReenvio->Bloqueada(core::TAction::PorSituacao));
  EXPECT_TRUE(tela.actExcluir->Bloqueada(core::TAction::PorSituacao));
  tela.SpeedButton5Click();
  EXPECT_EQ(modais.Count(), 1);
  EXPECT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
}

// The letter typed in "Criando Carta de Correção": a text too short for the
// layout is refused there in words, the dialog open to correct it, and
// nothing is kept; the corrected text goes out as the note's letter 1.
TEST_F(CartaCorrecaoTest, TextoCurtoRecusadoNoDialogoSemGuardarACarta) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<QDialog>([](QDialog& d) {
    auto* texto = d.findChild<QPlainTextEdit*>("Memo1");
    auto* enviar = d.findChild<QPushButton*>("SpeedButton2");
    if (!texto || !enviar) return int(QDialog::Rejected);
    QTest::keyClicks(texto, QStringLiteral("curta"));
    enviar->click();
    if (d.result() == QDialog::Accepted) return int(QDialog::Accepted);
    QTest::keyClicks(texto, QStringLiteral(": endereco de entrega"));
    enviar->click();
    return d.result();
  });
  TFormCCE tela(Dm(), NFE(), 1);
  tela.FormShow();
  tela.SpeedButton2Click();
  ASSERT_EQ(mensagens.Texts().size(), 1u);
  EXPECT_EQ(mensagens.Texts()[0], "A correção deve ter de 15 a 1000 caracteres");
  ASSERT_EQ(tela.sqlCCE.RecordCount(), 1);
  EXPECT_EQ(tela.sqlCCE.FieldByName("OBS").AsString(), "curta: endereco de entrega");
  EXPECT_EQ(tela.sqlCCE.FieldByName("FLAG_RETORNO").AsString(), "P") << tela.sqlCCE.FieldByName("MSG_RETORNO").AsString();
  EXPECT_EQ(tela.sqlCCE.FieldByName("NSEQEVENTO").AsString(), "1");
}

TEST_F(EnvioNFeTest, ExclusaoRecusadaSemConsultaEFeitaDeUmaVez) {
  sefaz_->ResultadoDaNota(1, 778);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro);
  ASSERT_EQ(Coluna("CCHAVENFE").size(), 44u);
  Inserir("TNOTACUPOM", {{"TNOTA", 1}, {"COO", 77}});
  TExclusaoNFe exclusao(NFE());
  // Offline: the situation cannot be asked, nothing is deleted.
  sefaz_->Falhar("", TFalha::derrubarConexao);
  EXPECT_FALSE(exclusao.Recusa(1).empty());
  EXPECT_THROW(exclusao.Excluir(1), std::exception);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTAITEM").AsInteger(), 2);
  // The authority does not know the key: the note and its rows go together.
  sefaz_->Falhar("", TFalha::nenhuma);
  exclusao.Excluir(1);
  for (const char* tabela : {"TNOTA", "TNOTAITEM", "TNOTACUPOM"})
    EXPECT_EQ(Conn().ExecScalar(std::string("SELECT COUNT(*) FROM ") + tabela).AsInteger(), 0) << tabela;
}

TEST_F(EnvioNFeTest, ExclusaoDeNotaAutorizadaRecusada) {
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada);
  EXPECT_EQ(TExclusaoNFe(NFE()).Recusa(1), "NF-e consta na base de dados da Secretaria da Fazenda Estadual");
  EXPECT_THROW(TExclusaoNFe(NFE()).Excluir(1), std::exception);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA").AsInteger(), 1);
}

}  // namespace
