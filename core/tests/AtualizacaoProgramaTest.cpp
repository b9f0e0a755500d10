/*
 * Checks how published versions are compared and how the program and its IBPT table are updated
 * from a test server. The fixture gives each test a server, a program folder and a station name; a
 * test records an installed version, publishes a file, allows a number of FTP sessions and then
 * runs the updater against the data module. Results are read from the files on disk, the VERSOES
 * rows and the recorded messages. Restarts are only noted in a list, so no process is started.
 * Publishing and the session allowance must come before the updater runs.
 */
#include "core/AtualizacaoPrograma.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/StartupServices.h"
#include "core/tests/ArquivoTeste.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "tests/MessageRecorder.h"
#include "tests/db/OutroProcessoSqlite.h"
#include "tests/update/ServidorAtualizacao.h"

namespace {

namespace fs = std::filesystem;
using core::TAtualizacaoPrograma;
using testing_update::ServidorAtualizacao;
using E = testing_update::TEntradaTeste;

TEST(CompararVersoesTest, ComponentByComponent) {
  struct Caso {
    const char *a, *b;
    int sinal;
  };
  const Caso casos[] = {
      {"1.0.10.0", "1.0.9.0", 1}, {"1.0.0.9", "1.0.1.0", -1}, {"1.0.10.0", "1.1.0.0", -1},
      {"2.1.5.3", "2.1.5.3", 0},  {"1.0", "1.0.0.0", 0},      {"1.0.0.1", "1.0", 1},
      {"", "1.0.0.0", -1},        {"x.y", "0.0", 0},          {"10.0.0.0", "9.99.99.99", 1},
  };
  for (const Caso& c : casos) {
    const int r = core::CompararVersoes(c.a, c.b);
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sinal) << c.a << " vs " << c.b;
  }
}

TEST(CompararVersoesTest, TheDownloadText) {
  // 1572864 bytes divided by 1048576 give 1,500, with a decimal comma and three places, and half
  // of 3145728 gives 50%.
  EXPECT_EQ(core::TextoProgresso(1572864, 3145728), "Baixando 1,500 KBs - 50%");
  // A total of zero, as when the size is not known, must give 0% and not divide by zero.
  EXPECT_EQ(core::TextoProgresso(10, 0), "Baixando 0,000 KBs - 0%");
}

// The server, the program's folder and the list of restarts are shared by the helpers, and a test
// may replace the first two before it calls Atualizacao().
class AtualizacaoProgramaTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    servidor_ = std::make_unique<ServidorAtualizacao>(TempFolder());
    pasta_ = rtl::PathJoin(TempFolder(), "programa");
    fs::create_directories(pasta_);
    // The IBPT folder lies beside the program's folder, not inside it; TabelaIBPT() looks for the
    // table there.
    fs::create_directories(rtl::PathJoin(TempFolder(), "IBPT"));
    // This must stay the same as the station written in the SQL of Instalada() and Instalar(), or
    // the tests would read and seed rows of another station.
    Dm().vNomeEstacao = "CAIXA01";
    // The state PR goes with the PR in the table's file name, used by TabelaIBPT() and by the
    // published paths.
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (NOMEFANTASIA, RAZAOSOCIAL, UF) VALUES ('POSTO', 'POSTO', 'PR')");
  }

  // Builds a new updater from the current values of pasta_ and servidor_, so changes to them must
  // be made before the call. Passing another password is how a test gets a refused login.
  TAtualizacaoPrograma Atualizacao(const std::string& senha = ServidorAtualizacao::kSenha) {
    TAtualizacaoPrograma::TConfig config;
    config.Servidor.Url = servidor_->Url();
    config.Servidor.Usuario = ServidorAtualizacao::kUsuario;
    config.Servidor.Senha = senha;
    config.Servidor.Tls.CaFile = servidor_->CaFile();
    config.PastaPrograma = pasta_;
    config.Executavel = rtl::PathJoin(pasta_, "trumoadm");
    config.Argumentos = {"--perfil", "LOJA 1"};
    // Stands in for starting the program: it notes the path and arguments and reports success. It
    // captures the fixture, so the updater must not outlive the test.
    config.Reiniciar = [this](const std::string& programa, const std::vector<std::string>& argumentos) {
      reinicios_.emplace_back(programa, argumentos);
      return true;
    };
    return TAtualizacaoPrograma(config);
  }

  // MAX gives one row even when the station has none for the application; its null then reads as
  // an empty text, which the missing IBPT table test relies on.
  std::string Instalada(const std::string& app) {
    return Conn()
        .ExecScalar("SELECT MAX(VERSAO) FROM VERSOES WHERE APP = :A AND ESTACAO = 'CAIXA01'", {{"A", app}})
        .AsString();
  }
  void Instalar(const std::string& app, const std::string& versao) {
    Conn().ExecSQL("INSERT INTO VERSOES (APP, ESTACAO, VERSAO) VALUES (:A, 'CAIXA01', :V)", {{"A", app}, {"V", versao}});
  }
  // The place where the downloaded archive would lie. Its name ends in .rar, but the bytes the
  // tests publish through Compactado() are a ZIP.
  std::string Arquivo() const { return rtl::PathJoin(pasta_, "TrumoADM.rar"); }
  std::string TabelaIBPT() const { return rtl::PathJoin(TempFolder(), "IBPT/TabelaIBPTaxPR.csv"); }
  // Reads in binary so that bytes compare exactly. A file that does not exist gives an empty text,
  // not an error.
  static std::string Ler(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // A real archive of the entries, as the update server publishes it.
  std::string Compactado(const std::vector<testing_update::TEntradaTeste>& entradas) {
    // Each call overwrites the same file, which is harmless because the bytes are returned before
    // the next call.
    const std::string arquivo = rtl::PathJoin(TempFolder(), "publicado.zip");
    testing_update::GravarArquivoTeste(arquivo, entradas);
    return Ler(arquivo);
  }

  std::unique_ptr<ServidorAtualizacao> servidor_;
  std::string pasta_;
  std::vector<std::pair<std::string, std::vector<std::string>>> reinicios_;
  // 200003 bytes with a distinct ending, so a download or extraction cut short would not compare
  // equal.
  const std::string programa_ = std::string(200000, 'P') + "fim";
};

TEST_F(AtualizacaoProgramaTest, ANewerVersionIsDownloadedVerifiedInstalledAndStartedAgain) {
  Instalar("TrumoADM", "1.0.9.0");
  std::ofstream(rtl::PathJoin(pasta_, "trumoadm")) << "programa antigo";
  std::ofstream(rtl::PathJoin(pasta_, "TrumoADMLocal.ini")) << "[antigo]";
  // The archive has no entry for the plugins folder itself, so installing has to create it.
  servidor_->Publicar("TrumoADM", "1.0.10.0", "atualizacao/TrumoADM.rar",
                      Compactado({{E::Arquivo, "trumoadm", programa_, 0755}, {E::Arquivo, "plugins/libp.so", "p"}}));
  servidor_->SessoesFtp(2);  // the account check, the download
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({0, 0});  // "SIM", then the notice
  auto atualizacao = Atualizacao();
  atualizacao.VerificarAtualizacao(Dm());
  // An assertion that stops the test, because the lines below index both messages.
  ASSERT_EQ(mensagens.Messages().size(), 2u) << mensagens.Texts().back();
  EXPECT_EQ(mensagens.Messages()[0].title, "Pergunta");
  EXPECT_EQ(mensagens.Messages()[0].buttons, (std::vector<std::string>{"SIM", "NÃO"}));
  EXPECT_EQ(mensagens.Messages()[1].text, "Atualização concluída com sucesso. A aplicação será reiniciada.");
  EXPECT_EQ(Ler(rtl::PathJoin(pasta_, "trumoadm")), programa_);
  // The replaced executable is kept under its own name plus _Backup.
  EXPECT_EQ(Ler(rtl::PathJoin(pasta_, "trumoadm_Backup")), "programa antigo");
  EXPECT_EQ(Ler(rtl::PathJoin(pasta_, "plugins/libp.so")), "p");
  EXPECT_FALSE(fs::exists(Arquivo())) << "the installed archive stays in the program's folder";
  EXPECT_FALSE(fs::exists(rtl::PathJoin(pasta_, "TrumoADMLocal.ini")));
  EXPECT_EQ(Instalada("TrumoADM"), "1.0.10.0");
  // Started again as it was started, and this one ends after its start-up.
  ASSERT_EQ(reinicios_.size(), 1u);
  EXPECT_EQ(reinicios_[0].first, rtl::PathJoin(pasta_, "trumoadm"));
  EXPECT_EQ(reinicios_[0].second, (std::vector<std::string>{"--perfil", "LOJA 1"}));
  EXPECT_TRUE(Dm().TerminationRequested());
  const auto comandos = servidor_->ComandosFtp();
  // PROT P is the FTP command that asks for an encrypted data channel, so the archive does not
  // travel in clear.
  EXPECT_NE(std::find(comandos.begin(), comandos.end(), "PROT P"), comandos.end());
  for (const std::string& pedido : servidor_->Pedidos()) EXPECT_EQ(pedido.find("s3nha"), std::string::npos);
}

TEST_F(AtualizacaoProgramaTest, AnArchiveThatCannotBeInstalledKeepsTheOldProgramAndSaysWhy) {
  Instalar("TrumoADM", "1.0.9.0");
  std::ofstream(rtl::PathJoin(pasta_, "trumoadm")) << "programa antigo";
  // The good program entry comes first and the one that climbs out of the folder second. The old
  // program must survive even so, which means one bad entry refuses the whole archive.
  servidor_->Publicar("TrumoADM", "1.0.10.0", "atualizacao/TrumoADM.rar",
                      Compactado({{E::Arquivo, "trumoadm", programa_}, {E::Arquivo, "../../fora", "x"}}));
  servidor_->SessoesFtp(2);
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({0, 0});
  Atualizacao().VerificarAtualizacao(Dm());
  ASSERT_EQ(mensagens.Messages().size(), 2u);
  EXPECT_EQ(mensagens.Messages()[1].title, "Erro");
  // rfind with position 0 can match only at the start, so this is a "starts with" test; whatever
  // follows the sentence is left open.
  EXPECT_EQ(mensagens.Messages()[1].text.rfind("A atualização não pôde ser instalada: a entrada \"../../fora\" sai "
                                               "da pasta do programa.", 0),
            0u)
      << mensagens.Messages()[1].text;
  EXPECT_EQ(Ler(rtl::PathJoin(pasta_, "trumoadm")), "programa antigo");
  // No backup may remain either: a refused archive leaves the folder as it was before the
  // download.
  EXPECT_FALSE(fs::exists(rtl::PathJoin(pasta_, "trumoadm_Backup")));
  EXPECT_FALSE(fs::exists(Arquivo()));
  EXPECT_EQ(Instalada("TrumoADM"), "1.0.9.0");
  EXPECT_TRUE(reinicios_.empty());
  EXPECT_FALSE(Dm().TerminationRequested());
}

// The program's folder is its data folder unless TRUMO_HOME names another:
// an archive holding the database's name is refused before anything is
// replaced, and the database the program works on stays as it was.
TEST_F(AtualizacaoProgramaTest, AnArchiveWithTheDatabasesNameKeepsTheLiveDatabaseAndSaysWhy) {
  // Moves the program's folder onto the data folder, so an entry named TRUMO.db would land on the
  // database in use. It has to be set before Atualizacao() copies it into the configuration.
  pasta_ = TempFolder();
  Instalar("TrumoADM", "1.0.9.0");
  std::ofstream(rtl::PathJoin(pasta_, "trumoadm")) << "programa antigo";
  servidor_->Publicar("TrumoADM", "1.0.10.0", "atualizacao/TrumoADM.rar",
                      Compactado({{E::Arquivo, "trumoadm", programa_}, {E::Arquivo, "TRUMO.db", "não é a base"}}));
  servidor_->SessoesFtp(2);
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({0, 0});
  auto atualizacao = Atualizacao();
  atualizacao.VerificarAtualizacao(Dm());
  ASSERT_EQ(mensagens.Messages().size(), 2u);
  EXPECT_EQ(mensagens.Messages()[1].title, "Erro");
  EXPECT_EQ(mensagens.Messages()[1].text.rfind("A atualização não pôde ser instalada: a entrada TRUMO.db tem o nome "
                                               "de um arquivo de dados do terminal",
                                               0),
            0u)
      << mensagens.Messages()[1].text;
  EXPECT_EQ(Ler(rtl::PathJoin(pasta_, "trumoadm")), "programa antigo");
  EXPECT_EQ(Instalada("TrumoADM"), "1.0.9.0");
  // Writing and reading after the refusal shows that the open connection still works on its
  // database.
  Conn().ExecSQL("INSERT INTO VERSOES (APP, ESTACAO, VERSAO) VALUES ('OUTRO', 'CAIXA01', '1')");
  EXPECT_EQ(Instalada("OUTRO"), "1");
  // Only SQLite keeps the database in a file that another process can open by path. That process
  // must count two rows, TrumoADM and OUTRO, so it sees the same file the connection writes to.
  if (Engine() == db::TEngine::SQLite) {
    EXPECT_EQ(db::fixture::ConsultaDeOutroProcesso(MainParams().Database,
                                                   "SELECT COUNT(*) FROM VERSOES WHERE ESTACAO = 'CAIXA01'"),
              "2");
  }
  EXPECT_TRUE(reinicios_.empty());
}

TEST_F(AtualizacaoProgramaTest, AnOlderOrEqualPublishedVersionIsNotOffered) {
  // One older and one equal version. Each pass needs a new server and an empty VERSOES, so nothing
  // carries over from the pass before.
  for (const char* publicada : {"1.0.9.0", "1.0.10.0"}) {
    servidor_ = std::make_unique<ServidorAtualizacao>(TempFolder());
    Conn().ExecSQL("DELETE FROM VERSOES");
    Instalar("TrumoADM", "1.0.10.0");
    servidor_->Publicar("TrumoADM", publicada, "atualizacao/TrumoADM.rar", programa_);
    // One session covers the account check; no second one is allowed for, as nothing should be
    // downloaded.
    servidor_->SessoesFtp(1);
    testing_ui::MessageRecorder mensagens;
    Atualizacao().VerificarAtualizacao(Dm());
    EXPECT_TRUE(mensagens.Messages().empty()) << publicada;
    EXPECT_FALSE(fs::exists(Arquivo()));
  }
}

TEST_F(AtualizacaoProgramaTest, ADigestThatDoesNotMatchIsRefusedAndNothingKept) {
  // The digest published is that of another text, so the transfer succeeds and only the comparison
  // afterwards fails.
  servidor_->Publicar("TrumoADM", "2.0.0.0", "atualizacao/TrumoADM.rar", programa_,
                      ServidorAtualizacao::Sha256("outro arquivo"));
  servidor_->SessoesFtp(2);
  testing_ui::MessageRecorder mensagens;
  mensagens.Script({0, 0});
  Atualizacao().VerificarAtualizacao(Dm());
  EXPECT_TRUE(mensagens.Saw("A atualização baixada não confere com a versão publicada e foi descartada."));
  EXPECT_FALSE(fs::exists(Arquivo()));
  // A first look on the station recorded its row, and nothing since.
  EXPECT_EQ(Instalada("TrumoADM"), "1.0.0.0");
}

TEST_F(AtualizacaoProgramaTest, ServerFailuresAreReportedAndChangeNothing) {
  {
    // Each block has its own recorder, so the message count starts from zero for every failure.
    testing_ui::MessageRecorder mensagens;
    Atualizacao("errada").VerificarAtualizacao(Dm());
    ASSERT_EQ(mensagens.Messages().size(), 1u);
    EXPECT_EQ(mensagens.Messages()[0].text.rfind("Não foi possivel conectar ao Servidor de Atualização: ", 0), 0u);
  }
  {
    // The file server down: the splash's status is not the only word, the
    // message says what failed and that the program stays as it is.
    servidor_->FtpForaDoAr();
    testing_ui::MessageRecorder mensagens;
    Atualizacao().VerificarAtualizacao(Dm());
    ASSERT_EQ(mensagens.Messages().size(), 1u);
    const std::string& texto = mensagens.Messages()[0].text;
    EXPECT_EQ(mensagens.Messages()[0].title, "Erro");
    EXPECT_EQ(texto.rfind("Não foi possível verificar se há uma nova versão: o servidor de arquivos da atualização "
                          "não respondeu (",
                          0),
              0u)
        << texto;
    // With the parenthesis opening at position p, the closing one must be at p+3 or later, which
    // leaves at least two bytes for the reason.
    EXPECT_GT(texto.find("). "), texto.find('(') + 2) << "the reason is given: " << texto;
    EXPECT_NE(texto.find("O programa continua na versão atual."), std::string::npos);
  }
  {
    // A new server replaces the one taken down. Nothing is published on it, so the login works and
    // the version lookup finds nothing.
    servidor_ = std::make_unique<ServidorAtualizacao>(TempFolder());
    servidor_->SessoesFtp(1);
    testing_ui::MessageRecorder mensagens;
    Atualizacao().VerificarAtualizacao(Dm());
    EXPECT_TRUE(mensagens.Saw("Sem versão online para esta aplicação"));
  }
  EXPECT_EQ(Instalada("TrumoADM"), "1.0.0.0");
  EXPECT_FALSE(fs::exists(Arquivo()));
}

TEST_F(AtualizacaoProgramaTest, ThePasswordIsNeverSentToAPlainHttpAddress) {
  servidor_->Publicar("TrumoADM", "2.0.0.0", "atualizacao/TrumoADM.rar", programa_);
  TAtualizacaoPrograma::TConfig config;
  // Cuts the five letters of https and puts http in front of the rest, so host and port still
  // point at the running server.
  config.Servidor.Url = "http" + servidor_->Url().substr(std::string("https").size());
  config.Servidor.Usuario = ServidorAtualizacao::kUsuario;
  config.Servidor.Senha = ServidorAtualizacao::kSenha;
  config.PastaPrograma = pasta_;
  testing_ui::MessageRecorder mensagens;
  TAtualizacaoPrograma(config).VerificarAtualizacao(Dm());
  ASSERT_EQ(mensagens.Messages().size(), 1u);
  EXPECT_EQ(mensagens.Messages()[0].text.rfind("Não foi possivel conectar ao Servidor de Atualização: ", 0), 0u);
  // The server noted no request at all, so the refusal comes before anything is sent, not from the
  // server's answer.
  EXPECT_TRUE(servidor_->Pedidos().empty());
  EXPECT_FALSE(fs::exists(Arquivo()));
}

// The file's absence alone triggers the download. No version is recorded by it, so Instalada()
// still gives an empty text.
TEST_F(AtualizacaoProgramaTest, AMissingIbptTableIsDownloadedWithoutRecordingAVersion) {
  servidor_->Publicar(TAtualizacaoPrograma::kAppIBPT, "1.0.0.0", "atualizacao/ibpt/TabelaIBPTaxPR.csv", "tabela PR");
  servidor_->SessoesFtp(2);
  testing_ui::MessageRecorder mensagens;
  Atualizacao().VerificarTabelaIBPT(Dm());
  EXPECT_EQ(Ler(TabelaIBPT()), "tabela PR");
  EXPECT_EQ(Instalada(TAtualizacaoPrograma::kAppIBPT), "");
}

TEST_F(AtualizacaoProgramaTest, ANewerIbptTableReplacesTheOldOneAndIsRecorded) {
  std::ofstream(TabelaIBPT()) << "antiga";
  Instalar(TAtualizacaoPrograma::kAppIBPT, "1.0.0.0");
  servidor_->Publicar(TAtualizacaoPrograma::kAppIBPT, "1.0.1.0", "atualizacao/ibpt/TabelaIBPTaxPR.csv", "nova");
  servidor_->SessoesFtp(2);
  testing_ui::MessageRecorder mensagens;
  Atualizacao().VerificarTabelaIBPT(Dm());
  EXPECT_EQ(Ler(TabelaIBPT()), "nova");
  EXPECT_EQ(Instalada(TAtualizacaoPrograma::kAppIBPT), "1.0.1.0");
}

TEST_F(AtualizacaoProgramaTest, ACorruptIbptTableKeepsTheOldOneAndItsVersion) {
  std::ofstream(TabelaIBPT()) << "antiga";
  Instalar(TAtualizacaoPrograma::kAppIBPT, "1.0.0.0");
  servidor_->Publicar(TAtualizacaoPrograma::kAppIBPT, "1.0.1.0", "atualizacao/ibpt/TabelaIBPTaxPR.csv", "nova",
                      ServidorAtualizacao::Sha256("outra"));
  servidor_->SessoesFtp(2);
  testing_ui::MessageRecorder mensagens;
  // Unlike the program's update, which returns after the same kind of mismatch, the table's check
  // ends in EAbort, and callers have to expect it.
  EXPECT_THROW(Atualizacao().VerificarTabelaIBPT(Dm()), core::EAbort);
  EXPECT_TRUE(mensagens.Saw("A tabela IBPT baixada não confere com a versão publicada e foi descartada."));
  EXPECT_EQ(Ler(TabelaIBPT()), "antiga");
  // The partial file next to the table must be gone too, while the old table keeps its content.
  EXPECT_FALSE(fs::exists(TabelaIBPT() + ".download"));
  EXPECT_EQ(Instalada(TAtualizacaoPrograma::kAppIBPT), "1.0.0.0");
}

}  // namespace
