// Who may send, cancel, correct, delete and void notes: each of those
// actions is a function of the logged-in profile, asked of a supervisor
// where it is refused, and written to the function log with the user, the
// station, the note and how it ended; the order desk's road sends its note
// without showing the NF-e screen; an order without a registered customer
// is refused before its note takes a number, and a numbered note deleted
// offers the voiding of its number.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/GridDados.h"
#include "invoicing/screens/FormCCE.h"
#include "invoicing/screens/FormConsultaNFe.h"
#include "invoicing/screens/FormInutilizar.h"
#include "invoicing/screens/NFeDoPedidoTela.h"
#include "invoicing/tests/PedidoFixture.h"
#include "invoicing/tests/SefazFixture.h"
#include "tests/telas/Liberacao.h"
#include "tests/ui/ScreenTest.h"

using namespace invoicing;
using namespace invoicing_test;
using testing_telas::AvisoDeLiberacao;
using testing_telas::DigitarLogin;
using testing_telas::LinhasDoLog;

namespace {

constexpr int kPerfilCaixa = 2, kPerfilGerente = 3;

// A cashier (JOANA, at station CAIXA-01) whose profile has only
// `funcoesDoCaixa`, and a supervisor (GERALDO) who may send, cancel,
// correct, delete and void notes.
void Equipe(db::TConnection& conexao, core::Tdm& dm, std::initializer_list<int> funcoesDoCaixa) {
  testing_telas::NovoPerfil(conexao, kPerfilCaixa, "CAIXA", funcoesDoCaixa);
  testing_telas::NovoPerfil(conexao, kPerfilGerente, "GERENTE",
                            {TFormConsultaNFe::kTagEnviar, TFormConsultaNFe::kTagCancelar,
                             TFormConsultaNFe::kTagExcluir, TFormCCE::kTagCriar, TFormInutilizar::kTagInutilizar});
  testing_telas::NovoUsuario(conexao, 10, "JOANA", "caixa1", kPerfilCaixa, 1);
  testing_telas::NovoUsuario(conexao, 20, "GERALDO", "gerente1", kPerfilGerente, 1);
  dm.xPerfil = kPerfilCaixa;
  dm.FIDUsuario = 10;
  dm.FNomeUsuario = "JOANA";
  dm.vNomeEstacao = "CAIXA-01";
}

// The button of the action on the screen, clicked as a user clicks it.
void ClicarEm(QWidget& tela, const core::TAction* acao) {
  for (QToolButton* botao : tela.findChildren<QToolButton*>())
    if (botao->defaultAction() == acao && botao->isVisible()) {
      QTest::mouseClick(botao, Qt::LeftButton);
      return;
    }
  ADD_FAILURE() << "no visible button of " << acao->text().toStdString();
}

class DireitosNFeTest : public NotaSefazTest {
protected:
  void SetUp() override {
    testing_ui::App();
    NotaSefazTest::SetUp();
    if (IsSkipped()) return;
    NFE().ServidorNfe = true;
  }
  // The NF-e screen shown on note 1's detail page.
  std::unique_ptr<TFormConsultaNFe> TelaNaNota1() {
    auto tela = std::make_unique<TFormConsultaNFe>(Dm(), NFE());
    tela->DefinirTipoNota(TTipoNotaFiltro::Saida);
    tela->dt1->setDate(QDate(2024, 3, 1));
    tela->dt2->setDate(QDate(2024, 3, 31));
    tela->show();
    tela->ReabrirNaNota(1);
    tela->Paginas->setCurrentIndex(1);
    return tela;
  }
};

// "Enviar Nota" refused to the cashier: the login says that a supervisor
// must release it, naming it; given up, the note keeps no number; released,
// the note is sent and the log tells who, where, which note and how it ended.
TEST_F(DireitosNFeTest, EnviarRecusadoPedeOSupervisorEFicaNaAuditoria) {
  Equipe(Conn(), Dm(), {});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> avisos;
  bool supervisor = false;
  modais.On<core::TFormLogin>([&](core::TFormLogin& login) {
    avisos.push_back(AvisoDeLiberacao(login));
    if (supervisor) return DigitarLogin(login, "GERALDO", "gerente1");
    QTest::mouseClick(login.btnCancelar, Qt::LeftButton);
    return login.result();
  });
  modais.On<QFileDialog>([](QFileDialog&) { return int(QDialog::Rejected); });
  auto tela = TelaNaNota1();

  ClicarEm(*tela, tela->actNota);
  ASSERT_EQ(avisos.size(), 1u) << "the send asked for nobody";
  EXPECT_NE(avisos[0].find("\"Enviar Nota\""), std::string::npos) << avisos[0];
  EXPECT_EQ(Coluna("NUMERONF"), "<null>");
  EXPECT_EQ(SeqNFe(), 0);
  EXPECT_TRUE(LinhasDoLog(Audit(), TFormConsultaNFe::kTagEnviar).empty());

  supervisor = true;
  mensagens.Script({1});  // "Como deseja gerar o Danfe?" Salvar, then given up
  ClicarEm(*tela, tela->actNota);
  EXPECT_EQ(avisos.size(), 2u);
  EXPECT_EQ(Coluna("FLAG_RETORNO"), "P") << Coluna("MSG_RETORNO");
  // The supervisor's release, then the send.
  const std::vector<std::string> log = LinhasDoLog(Audit(), TFormConsultaNFe::kTagEnviar);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "FUNÇÃO AUTORIZADA: Enviar Nota");
  EXPECT_EQ(log[1].rfind("ENVIO DE NF-e: NF-e nº 1 série 1 - ESTAÇÃO CAIXA-01 - AUTORIZADA: ", 0), 0u) << log[1];
  EXPECT_NE(log[1].find(" - LIBERADO POR GERALDO"), std::string::npos) << log[1];
  EXPECT_EQ(Audit().ExecScalar("SELECT NOMEUSUARIO FROM LOG WHERE FUNCAO LIKE 'ENVIO%'").AsString(), "JOANA");
  EXPECT_EQ(Audit().ExecScalar("SELECT ID_USUARIO FROM LOG WHERE FUNCAO LIKE 'ENVIO%'").AsInteger(), 10);
}

// On an authorised note the cashier without the functions meets the login,
// naming each, at cancelling, at the correction letters and at deleting;
// given up, nothing of it reaches the authority or the note.
TEST_F(DireitosNFeTest, CancelarCartaEExclusaoRecusadosNaoFazemNada) {
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  Equipe(Conn(), Dm(), {});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> avisos;
  modais.On<core::TFormLogin>([&](core::TFormLogin& login) {
    avisos.push_back(AvisoDeLiberacao(login));
    QTest::mouseClick(login.btnCancelar, Qt::LeftButton);
    return login.result();
  });
  auto tela = TelaNaNota1();
  const int pedidos = sefaz_->Pedidos();
  for (const core::TAction* acao : {tela->actCancelarNota, tela->actCartaCorrecao, tela->actExcluirNota})
    ClicarEm(*tela, acao);
  ASSERT_EQ(avisos.size(), 3u);
  for (const auto& [aviso, funcao] : {std::pair{avisos[0], "\"Cancelar\""}, std::pair{avisos[1], "\"Carta de Correção\""},
                                      std::pair{avisos[2], "\"Excluir Nota\""}})
    EXPECT_NE(aviso.find(funcao), std::string::npos) << aviso;
  EXPECT_EQ(sefaz_->Pedidos(), pedidos) << "nothing went to the authority";
  EXPECT_EQ(Coluna("CPROTCANCELAMENTO"), "<null>");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA").AsInteger(), 1);
  EXPECT_TRUE(mensagens.Texts().empty()) << mensagens.Texts().front();
}

// Allowed to the profile, the cancellation and the correction letter run
// with no question and each leaves its row in the function log.
TEST_F(DireitosNFeTest, CancelamentoECartaFicamNaAuditoria) {
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  Equipe(Conn(), Dm(),
         {TFormConsultaNFe::kTagCartaCorrecao, TFormCCE::kTagCriar, TFormConsultaNFe::kTagCancelar});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<core::TFormLogin>([](core::TFormLogin&) {
    ADD_FAILURE() << "an allowed function asks nobody";
    return int(QDialog::Rejected);
  });
  modais.On<TFormCCE>([](TFormCCE& cartas) {
    cartas.PedirCorrecao = [](QWidget*) { return std::string("Correcao do endereco de entrega da mercadoria"); };
    cartas.show();
    ClicarEm(cartas, cartas.actCriar);
    return int(QDialog::Accepted);
  });
  modais.On<QInputDialog>([](QInputDialog&) { return int(QDialog::Accepted); });  // the default reason
  modais.On<QDialog>([](QDialog&) { return int(QDialog::Accepted); });            // the receipt's preview
  auto tela = TelaNaNota1();
  ClicarEm(*tela, tela->actCartaCorrecao);
  tela->Paginas->setCurrentIndex(1);
  ClicarEm(*tela, tela->actCancelarNota);

  const std::vector<std::string> cartas = LinhasDoLog(Audit(), TFormCCE::kTagCriar);
  ASSERT_EQ(cartas.size(), 1u);
  EXPECT_EQ(cartas[0].rfind("CARTA DE CORREÇÃO: NF-e nº 1 série 1, carta ", 0), 0u) << cartas[0];
  EXPECT_NE(cartas[0].find(" - ESTAÇÃO CAIXA-01 - ACEITA"), std::string::npos) << cartas[0];
  const std::vector<std::string> cancelamentos = LinhasDoLog(Audit(), TFormConsultaNFe::kTagCancelar);
  ASSERT_EQ(cancelamentos.size(), 1u);
  EXPECT_EQ(cancelamentos[0].rfind("CANCELAMENTO DE NF-e: NF-e nº 1 série 1 - ESTAÇÃO CAIXA-01 - AUTORIZADA", 0), 0u)
      << cancelamentos[0];
  EXPECT_EQ(cancelamentos[0].find("LIBERADO"), std::string::npos) << "nobody was asked";
  EXPECT_NE(Coluna("CPROTCANCELAMENTO"), "<null>");
  // The reply's reason and its moment read apart.
  EXPECT_NE(Coluna("MSG_RETORNO").find(" em: "), std::string::npos) << Coluna("MSG_RETORNO");
}

// A letter a supervisor released: its row names the event by its protocol
// (not by the event's XML, which is long and ran the release off the row)
// and says who released it.
TEST_F(DireitosNFeTest, CartaLiberadaDizOProtocoloEQuemLiberou) {
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Autorizada) << Coluna("MSG_RETORNO");
  Equipe(Conn(), Dm(), {TFormConsultaNFe::kTagCartaCorrecao});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  modais.On<core::TFormLogin>([](core::TFormLogin& login) { return DigitarLogin(login, "GERALDO", "gerente1"); });
  modais.On<TFormCCE>([](TFormCCE& cartas) {
    cartas.PedirCorrecao = [](QWidget*) { return std::string("Correcao do endereco de entrega da mercadoria"); };
    cartas.show();
    ClicarEm(cartas, cartas.actCriar);
    return int(QDialog::Accepted);
  });
  auto tela = TelaNaNota1();
  ClicarEm(*tela, tela->actCartaCorrecao);

  const std::string protocolo =
      Conn().ExecScalar("SELECT PROTOCOLO FROM TNOTACCE WHERE TNOTA = 1 AND FLAG_RETORNO = 'P'").AsString();
  ASSERT_FALSE(protocolo.empty());
  const std::vector<std::string> cartas = LinhasDoLog(Audit(), TFormCCE::kTagCriar);
  ASSERT_EQ(cartas.size(), 2u);
  EXPECT_EQ(cartas[0], "FUNÇÃO AUTORIZADA: Criar Carta");
  EXPECT_EQ(cartas[1].rfind("CARTA DE CORREÇÃO: NF-e nº 1 série 1, carta ", 0), 0u) << cartas[1];
  EXPECT_TRUE(cartas[1].ends_with(" - ESTAÇÃO CAIXA-01 - ACEITA - PROTOCOLO " + protocolo + " - LIBERADO POR GERALDO"))
      << cartas[1];
}

// The connection lost in the middle of a send: the user reads why at once,
// and the function log is then tried under the note as it was named before
// (reading the note again would only wait for the lost connection a second
// time, and its failure escaped the screen with the log never tried).
TEST_F(DireitosNFeTest, EnvioQuePerdeAConexaoDizPorQueEDepoisTentaAAuditoria) {
  Equipe(Conn(), Dm(), {TFormConsultaNFe::kTagEnviar});
  testing_ui::MessageRecorder mensagens;
  auto tela = TelaNaNota1();
  // The note is dated when it goes out: the server is gone by then, for
  // the business and the audit databases alike.
  NFE().Agora = [this] {
    Dm().Conexao.Close();
    Dm().ConnAuditoria.Close();
    return rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 0, 0);
  };
  ClicarEm(*tela, tela->actNota);
  Dm().Conexao.Open();
  Dm().ConnAuditoria.Open();

  const std::vector<std::string> textos = mensagens.Texts();
  ASSERT_EQ(textos.size(), 2u) << (textos.empty() ? std::string() : textos.front());
  EXPECT_EQ(mensagens.Messages()[0].title, "Erro") << textos[0];
  EXPECT_EQ(textos[1].rfind("Não foi possível gravar na auditoria: ENVIO DE NF-e - NF-e seq. 1 (sem número). ", 0),
            0u)
      << textos[1];
}

// A note rejected after its number was given, deleted: the screen goes back
// to the list, says that the number must be voided and offers it; the
// voiding screen opens on that number, the justification still to type.
TEST_F(DireitosNFeTest, ExcluirNotaNumeradaOfereceAInutilizacaoDoNumero) {
  sefaz_->ResultadoDaNota(1, 539);
  ASSERT_EQ(Enviar1().Resultado, TResultadoEnvio::Erro);
  ASSERT_EQ(Coluna("NUMERONF"), "1");
  const int ano = Conn().ExecScalar("SELECT DDATAEMIT FROM TNOTA WHERE HANDLE = 1").AsDateTime().Year() % 100;
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({0, 0});  // "Confirma exclusão?" Sim; voiding now: Sim
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> campos;
  modais.On<TFormInutilizar>([&campos](TFormInutilizar& inutilizar) {
    inutilizar.show();
    for (const QLineEdit* campo : {inutilizar.edtAno, inutilizar.edtModelo, inutilizar.edtSerie,
                                   inutilizar.edtNumeroInicial, inutilizar.edtNumeroFinal})
      campos.push_back(campo->text().toStdString());
    QTest::keyClicks(inutilizar.edtJustificativa, QStringLiteral("Nota rejeitada e excluida do sistema"));
    ClicarEm(inutilizar, inutilizar.actSalvar);
    return int(QDialog::Accepted);
  });
  auto tela = TelaNaNota1();
  ClicarEm(*tela, tela->actExcluirNota);

  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA").AsInteger(), 0);
  EXPECT_EQ(tela->Paginas->currentIndex(), 0) << "the list, not another note's page";
  ASSERT_EQ(mensagens.Texts().size(), 2u);
  EXPECT_EQ(mensagens.Texts()[1],
            "A NF-e nº 1 série 1 foi excluída, mas o número 1 já foi usado: ele deve ser inutilizado na SEFAZ para "
            "a série não ficar com um salto. Deseja inutilizar o número 1 agora?");
  EXPECT_EQ(campos, (std::vector<std::string>{std::to_string(ano), "55", "1", "1", "1"}));
  EXPECT_EQ(Conn().ExecScalar("SELECT NUMERO_FINAL FROM INUTILIZAR").AsInteger(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT JUSTIFICATIVA FROM INUTILIZAR").AsString(),
            "Nota rejeitada e excluida do sistema");
  const std::vector<std::string> log = LinhasDoLog(Audit(), TFormConsultaNFe::kTagExcluir);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("EXCLUSÃO DE NF-e: NF-e nº 1 série 1 - ESTAÇÃO ", 0), 0u) << log[0];
}

// A note never numbered goes without a word about voiding.
TEST_F(DireitosNFeTest, ExcluirNotaSemNumeroNaoFalaEmInutilizar) {
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({0});  // "Confirma exclusão?" Sim
  auto tela = TelaNaNota1();
  ClicarEm(*tela, tela->actExcluirNota);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA").AsInteger(), 0);
  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"Confirma exclusão?"});
  EXPECT_EQ(tela->Paginas->currentIndex(), 0);
}

// Voiding refused to the profile asks a supervisor; released, it goes out
// and is logged with the range.
TEST_F(DireitosNFeTest, InutilizarEhFuncaoDoPerfilEFicaNaAuditoria) {
  Equipe(Conn(), Dm(), {});
  Inserir("INUTILIZAR", {{"ID", 1}, {"ANO", 24}, {"MODELO", 55}, {"SERIE", 1}, {"NUMERO_INICIAL", 7},
                         {"NUMERO_FINAL", 7}, {"JUSTIFICATIVA", "Numero pulado por falha do sistema"}});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer modais;
  std::vector<std::string> avisos;
  modais.On<core::TFormLogin>([&](core::TFormLogin& login) {
    avisos.push_back(AvisoDeLiberacao(login));
    return DigitarLogin(login, "GERALDO", "gerente1");
  });
  modais.On<QDialog>([](QDialog&) { return int(QDialog::Accepted); });  // the receipt's preview
  TFormInutilizar tela(Dm(), NFE());
  tela.show();
  ClicarEm(tela, tela.actInutilizar);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("\"Inutilizar\""), std::string::npos) << avisos[0];
  EXPECT_EQ(Conn().ExecScalar("SELECT FLAG_RETORNO FROM INUTILIZAR").AsString(), "P");
  const std::vector<std::string> log = LinhasDoLog(Audit(), TFormInutilizar::kTagInutilizar);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "FUNÇÃO AUTORIZADA: Inutilizar");
  EXPECT_EQ(log[1].rfind("INUTILIZAÇÃO DE NF-e: NF-e modelo 55 série 1 nº 7 a 7 de 24 - ESTAÇÃO CAIXA-01 - "
                         "AUTORIZADA",
                         0),
            0u)
      << log[1];
  EXPECT_NE(log[1].find(" - LIBERADO POR GERALDO"), std::string::npos) << log[1];
}

// ---------------------------------------------------------------- the order desk's road

class NFeDoPedidoTelaTest : public PedidoTest {
protected:
  void SetUp() override {
    testing_ui::App();
    PedidoTest::SetUp();
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    ConfigurarSefaz(NFE(), sefaz_);
    NFE().ServidorNfe = true;
    // The CFOP searched by its code and picked with Enter, as a user does.
    modais_.On<core::TFormPesquisaPadrao>([this](core::TFormPesquisaPadrao& pesquisa) {
      pesquisa.show();
      titulos_.clear();
      for (int linha = 0; linha < pesquisa.ListaPesquisa->rowCount(); ++linha)
        titulos_.push_back(pesquisa.ListaPesquisa->item(linha, 0)->text().toStdString());
      QTest::keyClicks(pesquisa.EditorValor(0), QStringLiteral("5102"));
      QTest::keyClick(pesquisa.EditorValor(0), Qt::Key_Return);
      return pesquisa.result();
    });
    modais_.On<TFormConsultaNFe>([this](TFormConsultaNFe&) {
      ++telasNFe_;
      return int(QDialog::Rejected);
    });
    modais_.On<core::TFormLogin>([this](core::TFormLogin& login) {
      avisos_.push_back(AvisoDeLiberacao(login));
      return DigitarLogin(login, "GERALDO", "gerente1");
    });
    modais_.On<QFileDialog>([](QFileDialog&) { return int(QDialog::Rejected); });
  }
  long long NotasDoPedido(long long id) {
    return Conn().ExecScalar("SELECT COUNT(*) FROM TNOTA WHERE ID_PEDIDO = :ID", {{"ID", id}}).AsInteger();
  }

  testing_sefaz::TServidorSefaz sefaz_;
  testing_ui::MessageRecorder mensagens_;
  testing_ui::ModalAnswerer modais_;
  std::vector<std::string> titulos_, avisos_;
  int telasNFe_ = 0;
};

// A cashier allowed "Gerar NF-e" but not the send: the note of the order is
// made, "Deseja Enviar Nota?" asked, the send released by a supervisor, and
// no NF-e screen (with every other note) is ever shown.
TEST_F(NFeDoPedidoTelaTest, NotaDoPedidoEnviadaSemMostrarATelaDeNFe) {
  Equipe(Conn(), Dm(), {9506});
  mensagens_.Script({0, 1});  // "Deseja Enviar Nota?" Sim; "Como deseja gerar o Danfe?" Salvar, given up
  const int nota = GerarNFeDoPedido(nullptr, Dm(), NFE(), 5, "P");
  ASSERT_GT(nota, 0) << (mensagens_.Texts().empty() ? "" : mensagens_.Texts().front());
  EXPECT_EQ(titulos_, (std::vector<std::string>{"CFOP", "Descrição"}));
  EXPECT_EQ(telasNFe_, 0);
  EXPECT_TRUE(mensagens_.Saw("Deseja Enviar Nota?"));
  ASSERT_EQ(avisos_.size(), 1u);
  EXPECT_NE(avisos_[0].find("\"Enviar Nota\""), std::string::npos) << avisos_[0];
  EXPECT_FALSE(Valor("SELECT CPROTOCOLO FROM TNOTA WHERE HANDLE = " + std::to_string(nota)).AsString().empty())
      << Valor("SELECT MSG_RETORNO FROM TNOTA WHERE HANDLE = " + std::to_string(nota)).AsString();
  const std::vector<std::string> log = LinhasDoLog(Audit(), TFormConsultaNFe::kTagEnviar);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "FUNÇÃO AUTORIZADA: Enviar Nota");
  EXPECT_NE(log[1].find("AUTORIZADA"), std::string::npos) << log[1];
  EXPECT_NE(log[1].find("LIBERADO POR GERALDO"), std::string::npos) << log[1];
  for (QWidget* janela : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<TFormConsultaNFe*>(janela) && janela->isVisible());
}

// "Não" leaves the note stored and unsent, with no number.
TEST_F(NFeDoPedidoTelaTest, NaoDeixaANotaSemEnviar) {
  mensagens_.Script({1});
  const int nota = GerarNFeDoPedido(nullptr, Dm(), NFE(), 5, "P");
  ASSERT_GT(nota, 0);
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Deseja Enviar Nota?"});
  EXPECT_TRUE(Valor("SELECT NUMERONF FROM TNOTA WHERE HANDLE = " + std::to_string(nota)).IsNull());
  EXPECT_EQ(telasNFe_, 0);
}

// An order without a customer, or whose customer is not registered, is
// refused before anything is stored: no note, no number, and the message
// says what to do.
TEST_F(NFeDoPedidoTelaTest, PedidoSemClienteCadastradoRecusadoAntesDeNumerar) {
  struct Caso {
    long long pedido;
    rtl::Variant cliente;
    std::string inicio;
  };
  const Caso casos[] = {{6, rtl::Variant(), "Pedido sem cliente: "},
                        {7, rtl::Variant(0), "Pedido sem cliente: "},
                        {8, rtl::Variant(999), "O cliente do pedido (código 999) não está cadastrado: "}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pedido);
    Pedido(c.pedido, {{"ID_CLIENTE", c.cliente}, {"DATA_PAG", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 9, 0, 0)}});
    Linha(c.pedido, 1, kOleo, 1, 10, {{"TOTAL", 10.0}});
    const std::size_t antes = mensagens_.Texts().size();
    EXPECT_EQ(GerarNFeDoPedido(nullptr, Dm(), NFE(), c.pedido, "P"), 0);
    ASSERT_EQ(mensagens_.Texts().size(), antes + 1);
    const std::string aviso = mensagens_.Texts().back();
    EXPECT_EQ(aviso.rfind(c.inicio, 0), 0u) << aviso;
    EXPECT_NE(aviso.find("informe o cliente em Alteração (F6)"), std::string::npos) << aviso;
    EXPECT_EQ(NotasDoPedido(c.pedido), 0);
  }
  EXPECT_EQ(Valor("SELECT COALESCE(SEQ_NFE, 0) FROM CONTRIBUINTE").AsInteger(), 0);
}

// A stored note whose customer is gone is not numbered by its send either.
TEST_F(DireitosNFeTest, NotaSemClienteCadastradoNaoTomaNumero) {
  Conn().ExecSQL("UPDATE TNOTA SET FK_CLIENTE = 999 WHERE HANDLE = 1");
  const TEnvioNota r = Enviar1();
  EXPECT_EQ(r.Resultado, TResultadoEnvio::Erro);
  EXPECT_EQ(r.Mensagem,
            "A NF-e seq. 1 (sem número) não tem cliente cadastrado (código 999): ela não é numerada nem enviada. "
            "Exclua a nota e gere-a de novo para um cliente cadastrado.");
  EXPECT_EQ(Coluna("NUMERONF"), "<null>");
  EXPECT_EQ(SeqNFe(), 0);
  EXPECT_EQ(sefaz_->NotasRecebidas(), 0);
}

}  // namespace
