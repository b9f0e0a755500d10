/*
 * Runs the start-up of the main data module, DataModuleCreate, on an installation in a temporary
 * folder and checks how far it gets. A typical test prepares the installation, the profile and the
 * ini files, then puts the message recorder and the dialog answerer in place, and starts the
 * module last, because messages and the profile chooser appear during that call. Afterwards it
 * compares the gauge of the last step reached, the messages shown and the flags and connections of
 * the module. Some failures end the program, others are reported or passed over while the start
 * goes on.
 */
#include <QPushButton>
#include <filesystem>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cmath>

#include "core/DadosReferencia.h"
#include "core/Exec.h"
#include "core/StartupServices.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include <sys/stat.h>

#include "core/screens/base/tests/StartupFixture.h"

using core::TExec;

namespace {

// A loopback port that nothing listens on.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the system to pick a free one. getsockname
  // then tells which port it was, and closing the socket without ever calling listen leaves nobody
  // to answer there.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The address holds the port in network byte order, while the profile needs it as an ordinary
  // number.
  return ntohs(addr.sin_port);
}

// Reads a key of [DADOSADM] and turns it back into plain text with Crypt in mode "D". A missing
// key reaches Crypt as empty text.
std::string Unscrambled(const rtl::TIniFile& ini, const char* key) {
  return TExec::Crypt("D", ini.ReadString("DADOSADM", key, ""));
}

}  // namespace

using StartupTest = StartupFixture;

TEST_F(StartupTest, FirstStartWithoutProfilesCreatesAnEmptyListAndEnds) {
  testing_ui::ModalAnswerer answerer;
  // Starts at a number the chooser cannot show here, so the 0 expected below also proves that the
  // handler ran.
  std::size_t panels = 99;
  answerer.On<core::TFormAlias>([&](core::TFormAlias& form) {
    panels = form.Paineis.size();
    // The click has to come before result() is read, since closing the form is what sets the
    // result handed back as the answer.
    form.btnFechar->click();
    return form.result();
  });
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  EXPECT_EQ(panels, 0u);
  EXPECT_TRUE(std::filesystem::exists(File("alias.db")));
  EXPECT_FALSE(modulo->FConfirma);
  EXPECT_TRUE(modulo->TerminationRequested());
  EXPECT_FALSE(rtl::TIniFile(File("ConfigGeral.ini")).SectionExists("DADOSADM"));
  // Closing the chooser ends the start before the first gauge, so not even step 0 is recorded.
  EXPECT_TRUE(reached_.empty());
}

TEST_F(StartupTest, TheDatabaseFilesOfANewInstallationAreOwnerOnly) {
  const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(db::DefaultSchemaFolder());
  for (const std::string& base : {setup.Database, setup.AuditDatabase})
    for (const std::string& file : {base, base + "-wal", base + "-shm"}) {
      struct stat st {};
      // The base file must exist, but its -wal and -shm companions come and go with the open
      // connections, so an absent one is skipped instead of failing the test.
      if (file != base && ::stat(file.c_str(), &st) != 0) continue;  // no journal left
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, read and
      // write for the owner alone. A file left at 0644 would fail here.
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

TEST_F(StartupTest, CompleteStartWritesTheProfileAndOpensEverything) {
  CreateInstallation();
  // Needs the installation made above, because the profile is looked up in alias.db. The two
  // values come back further down as ABREPREVENDA=S and TERMONLINE=N in params.ini, and as
  // TelaPedido and TermOnline in the module.
  ChangeProfile(core::EmbeddedSetup::kEmpresa, {{"PEDIDO", "S"}, {"ONLINE", "N"}});
  testing_support::WriteFile(File("ConfigGeral.ini"),
                             "[CORES]\nESTRUTURA=255\nTEXTO=0\nLOGO=logo.png\n");
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  // The streamed text is evaluated only when the check fails, and then the list has a first entry,
  // so front() is never called on an empty list.
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().front();
  EXPECT_TRUE(modulo->FConfirma);
  EXPECT_TRUE(modulo->InicializacaoConcluida);
  EXPECT_FALSE(modulo->TerminationRequested());
  // The hook in NewModule drops a gauge equal to the one just before it, so several calls within a
  // step count once. A step left out, or one visited again later, still changes the list.
  EXPECT_EQ(reached_, (std::vector<int>{0, 15, 30, 45, 60, 75, 90, 98}));  // each step once, in order
  EXPECT_TRUE(modulo->Conexao.Connected());
  EXPECT_TRUE(modulo->FAuditoria);
  EXPECT_TRUE(modulo->Contribuinte.Active());
  EXPECT_FALSE(modulo->Contribuinte.IsEmpty());
  // Nothing else is read whole at start.
  for (const db::TDataSet* ds : std::initializer_list<const db::TDataSet*>{
           &modulo->QryECF, &modulo->Bicos, &modulo->sqlAbastec, &modulo->sqlCidade})
    EXPECT_FALSE(ds->Active()) << ds->Name();
  EXPECT_TRUE(modulo->forma_pag.Active());
  EXPECT_EQ(modulo->Splash(), nullptr);
  // The difference is in days. Up to one day is accepted, so a run across midnight or a database
  // clock in another time zone does not break the test.
  const double days = modulo->sqlDataHojedata().AsDateTime() - rtl::TDateTime::Today();
  EXPECT_LE(std::abs(days), 1.0);

  // [DADOSADM] holds the profile scrambled; PORTA keeps the file's "1433".
  const rtl::TIniFile config(File("ConfigGeral.ini"));
  EXPECT_EQ(Unscrambled(config, "SERVIDOR"), "");
  EXPECT_EQ(Unscrambled(config, "BANCO"), core::EmbeddedSetup::kBase);
  EXPECT_EQ(Unscrambled(config, "PORTA"), "1433");
  // Read without Crypt, the stored text must differ from the plain port. Together with the line
  // above this shows that the value is scrambled and can be recovered.
  EXPECT_NE(config.ReadString("DADOSADM", "PORTA", ""), "1433");
  // These two come from ESTRUTURA and LOGO in the [CORES] section written before the start, so
  // writing [DADOSADM] into the same file has not cost it its other sections.
  EXPECT_EQ(modulo->vCorBase, "255");
  EXPECT_EQ(modulo->vCaminhoLogo, "logo.png");

  const rtl::TIniFile params(File("params.ini"));
  EXPECT_EQ(params.ReadString("CONFIG", "ABREPREVENDA", ""), "S");
  EXPECT_EQ(params.ReadString("CONFIG", "TERMONLINE", ""), "N");
  EXPECT_TRUE(modulo->TelaPedido);
  EXPECT_FALSE(modulo->TermOnline);
  EXPECT_EQ(modulo->vTipoEmpresa, 0);
  EXPECT_EQ(modulo->vFundoSplash, File("Imagens/SplashLoja.jpg"));
}

TEST_F(StartupTest, StationSwitchesAndBusinessKind) {
  CreateInstallation();
  testing_support::WriteFile(File("params.ini"),
                             "[CONFIG]\nATIVIDADE=6\nCODIGOMANUAL=S\nFUNDOTELA=fundo.jpg\n"
                             "[BACKUP]\nFECHACONTA=S\n");
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  EXPECT_TRUE(modulo->InicializacaoConcluida);
  // ATIVIDADE=6 becomes 5 here, and this kind gets no splash background. The complete start above
  // sets no ATIVIDADE of its own and ends with 0 and SplashLoja.jpg.
  EXPECT_EQ(modulo->vTipoEmpresa, 5);
  EXPECT_EQ(modulo->vFundoSplash, "");
  EXPECT_TRUE(modulo->vCodProd);
  EXPECT_TRUE(modulo->vFechaConta);
  EXPECT_EQ(modulo->vFundoEstacao, "fundo.jpg");
}

TEST_F(StartupTest, UnreadableConfigurationStopsAtGauge15) {
  CreateInstallation();
  // The hook runs just before the step, so the steps ahead of gauge 15 still find the real file.
  // The file is removed first because a directory cannot be created over it; afterwards the name
  // exists but cannot be read as an ini file.
  beforeStep_ = [this](int gauge) {
    if (gauge != 15) return;
    std::filesystem::remove(File("ConfigGeral.ini"));
    std::filesystem::create_directory(File("ConfigGeral.ini"));
  };
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  // An assertion that stops the test, because the next line takes the first message by index.
  ASSERT_EQ(messages.Messages().size(), 1u);
  const ui::MessageRequest& m = messages.Messages()[0];
  EXPECT_EQ(m.text, "Não foi possivel abrir arquivo de configuração, favor contactar o suporte.");
  EXPECT_EQ(m.title, "Erro");
  EXPECT_EQ(m.kind, core::MessError);
  EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(LastStepReached(), 15);
  // FConfirma tells that a profile was chosen, not that the start succeeded: it stays true here
  // although the program is asked to end.
  EXPECT_TRUE(modulo->FConfirma);
  EXPECT_TRUE(modulo->TerminationRequested());
  EXPECT_FALSE(modulo->InicializacaoConcluida);
  EXPECT_FALSE(modulo->RESTDataBase.Connected());
  EXPECT_FALSE(modulo->Conexao.Connected());
}

TEST_F(StartupTest, UnreachableRestServerStopsAtGauge30) {
  CreateInstallation();
  // The loopback address with a port nobody listens on is refused at once, so the test needs no
  // network and waits for no timeout.
  ChangeProfile(core::EmbeddedSetup::kEmpresa,
                {{"API_SERVER", "127.0.0.1"}, {"API_PORTA", std::to_string(ClosedPort())}});
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string prefix = "Não foi possivel conectar ao Servidor";
  const std::string& text = messages.Messages()[0].text;
  // Searching backwards from position 0 can match only at the very start, so the result is 0 when
  // the text begins with the prefix and npos otherwise.
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  EXPECT_GT(text.size(), prefix.size()) << "the reason follows the message";
  EXPECT_EQ(messages.Messages()[0].kind, core::MessError);
  EXPECT_EQ(LastStepReached(), 30);
  EXPECT_TRUE(modulo->TerminationRequested());
  EXPECT_FALSE(modulo->Conexao.Connected());
}

TEST_F(StartupTest, MissingDatabaseStopsAtGauge60) {
  CreateInstallation();
  // The profile now names a base for which no file was created. The steps up to 60 do not need it,
  // so the start gets that far before it fails.
  ChangeProfile(core::EmbeddedSetup::kEmpresa, {{"BASE", "outra"}});
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string prefix = "Não foi possível conectar na base de dados: ";
  EXPECT_EQ(messages.Messages()[0].text.rfind(prefix, 0), 0u) << messages.Messages()[0].text;
  EXPECT_GT(messages.Messages()[0].text.size(), prefix.size());
  EXPECT_EQ(LastStepReached(), 60);
  EXPECT_TRUE(modulo->TerminationRequested());
  EXPECT_FALSE(modulo->Conexao.Connected());
  EXPECT_FALSE(modulo->Contribuinte.Active());
  // SQLite by default creates a missing file when it opens one. A mistyped base name must end in
  // the message and not in a new, empty database.
  EXPECT_FALSE(std::filesystem::exists(File("outra.db")));
}

TEST_F(StartupTest, MissingAuditDatabaseWarnsOnceAndCompletes) {
  CreateInstallation();
  // Only the audit file goes; the main database stays. Its absence costs a warning and leaves
  // FAuditoria false, but does not stop the start.
  std::filesystem::remove(File("TRUMO_ADT.db"));
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Favor Criar Base de Auditoria");
  EXPECT_EQ(messages.Messages()[0].title, "Aviso");
  EXPECT_EQ(messages.Messages()[0].kind, core::MessAviso);
  EXPECT_FALSE(modulo->FAuditoria);
  EXPECT_FALSE(modulo->ConnAuditoria.Connected());
  EXPECT_TRUE(modulo->InicializacaoConcluida);
  EXPECT_FALSE(modulo->TerminationRequested());
  EXPECT_FALSE(std::filesystem::exists(File("TRUMO_ADT.db")));
}

namespace {

// Throws from one of the two update calls, chosen by the gauge at which the start-up makes it.
// Both throw the same kind of exception, so a different outcome comes from how each step treats
// errors and not from the error itself.
class FailingUpdate : public core::IProgramUpdate {
public:
  explicit FailingUpdate(int failAt) : failAt_(failAt) {}
  void VerificarAtualizacao(core::Tdm&) override {
    if (failAt_ == 45) throw std::runtime_error("servidor de atualização fora do ar");
  }
  void VerificarTabelaIBPT(core::Tdm&) override {
    if (failAt_ == 90) throw std::runtime_error("falha ao baixar a tabela");
  }

private:
  int failAt_;
};

}  // namespace

TEST_F(StartupTest, UpdateErrorAtGauge45DoesNotStopTheStart) {
  CreateInstallation();
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  // Set before DataModuleCreate, which is the call that uses it.
  modulo->SetProgramUpdate(std::make_unique<FailingUpdate>(45));
  modulo->DataModuleCreate();
  // The error is swallowed without a message: an update server that is down must not hold up the
  // user.
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(modulo->InicializacaoConcluida);
}

TEST_F(StartupTest, UnguardedErrorAtGauge90IsReportedAndSkipsTheRest) {
  CreateInstallation();
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->SetProgramUpdate(std::make_unique<FailingUpdate>(90));
  modulo->DataModuleCreate();
  ASSERT_EQ(messages.Messages().size(), 1u);
  // The text shown is that of the exception itself, with nothing put in front of it. Step 98 is
  // then never reached, which leaves InicializacaoConcluida false.
  EXPECT_EQ(messages.Messages()[0].text, "falha ao baixar a tabela");
  EXPECT_EQ(LastStepReached(), 90);
  EXPECT_FALSE(modulo->InicializacaoConcluida);
  EXPECT_TRUE(modulo->FConfirma);
}

namespace {

// Counts the calls of the two snapshot routines. The counters are atomic because the routines run
// on threads other than the one that reads them.
class CountingSnapshots : public core::IStockSnapshots {
public:
  void SalvarEstoque() override { ++produtos; }
  void SalvarEstoqueCombustivel() override { ++tanques; }
  std::atomic<int> produtos{0}, tanques{0};
};

}  // namespace

TEST_F(StartupTest, SnapshotRoutinesRunOnceEachOnTheirThreads) {
  CreateInstallation();
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  // Shared, so the test keeps its own hold on the counters while the module uses the same object.
  auto snapshots = std::make_shared<CountingSnapshots>();
  auto modulo = NewModule();
  modulo->SetStockSnapshots(snapshots);
  modulo->DataModuleCreate();
  // Waits for the snapshot threads. Without it the counters could be read while they are still 0.
  modulo->AguardarSnapshots();
  EXPECT_EQ(snapshots->produtos, 1);
  EXPECT_EQ(snapshots->tanques, 1);
}

TEST_F(StartupTest, Lookups) {
  CreateInstallation();
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();
  // The inserts below need the open connection that only a completed start guarantees.
  ASSERT_TRUE(modulo->InicializacaoConcluida);
  db::TConnection& conn = modulo->Conexao;
  conn.ExecSQL("INSERT INTO CIDADE (CIDADE, CODMUN, UF) VALUES (:C, :M, 'PR')",
               {{"C", std::string("São José dos Pinhais")}, {"M", 4125506}});
  conn.ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO, ID_VENDEDOR) VALUES (7, 'ANA', 12)");
  conn.ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (8, 'BETO')");

  // The name is stored as "São José dos Pinhais", so the search ignores case, accented letters
  // included.
  EXPECT_EQ(modulo->RetornaFK_CIDADE_NOME("são josé dos pinhais"), 4125506);
  EXPECT_EQ(modulo->RetornaFK_CIDADE_NOME("Curitiba"), 0);
  // The quotes are part of the name searched for. Pasted into the SQL text they would make the
  // condition true for any row and return 4125506 instead of 0.
  EXPECT_EQ(modulo->RetornaFK_CIDADE_NOME("x' OR '1'='1"), 0);
  EXPECT_EQ(modulo->GetVendedorVinculado(7), 12);
  // User 8 exists without a linked seller and user 999 does not exist; both give 0, so a caller
  // cannot tell the two apart.
  EXPECT_EQ(modulo->GetVendedorVinculado(8), 0);
  EXPECT_EQ(modulo->GetVendedorVinculado(999), 0);
}

TEST_F(StartupTest, FailureBeforeTheDatabaseIsOpenEndsTheProgram) {
  CreateInstallation();
  // params.ini cannot be written: the start-up stops before any connection.
  std::filesystem::create_directory(File("params.ini"));
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].title, "Erro");
  EXPECT_EQ(messages.Messages()[0].kind, core::MessError);
  EXPECT_TRUE(modulo->FConfirma);
  EXPECT_FALSE(modulo->Conexao.Connected());
  EXPECT_TRUE(modulo->TerminationRequested());
}

TEST_F(StartupTest, FailedAuditQueueFlushDoesNotSkipTheRestOfGauge60) {
  CreateInstallation();
  ChangeProfile(core::EmbeddedSetup::kEmpresa, {{"PEDIDO", "S"}});
  {
    // A queued audit row that cannot reach the audit database.
    db::TConnection principal(db::ConnectionFromProfile("", core::EmbeddedSetup::kBase, "", "", Folder()));
    // Both connections live in this inner block, so they are closed before the module opens the
    // same files.
    principal.Open();
    principal.ExecSQL("INSERT INTO AUDITORIA_PENDENTE (TABELA, CAMPO, OPERACAO) VALUES ('X', 'Y', 'ALTERAÇÃO')");
    db::TConnection auditoria(db::AuditConnectionFor(principal.Params()));
    auditoria.Open();
    // The audit database can still be opened, but the queued row has no table to go to, so the
    // failure comes from the flush and not from the connection.
    auditoria.ExecSQL("DROP TABLE AUDITORIA");
  }
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(modulo->InicializacaoConcluida);
  // The date query and the PEDIDO setting are the signs that the work after the failed flush was
  // still done.
  EXPECT_TRUE(modulo->sqlDataHoje.Active());
  EXPECT_TRUE(modulo->TelaPedido);
  // The row stays queued for the next write.
  EXPECT_EQ(modulo->Conexao.ExecScalar("SELECT COUNT(*) FROM AUDITORIA_PENDENTE").AsInteger(), 1);
}

TEST_F(StartupTest, ANewInstallationHoldsTheOfficialTablesAndTheFirstRegistryRows) {
  const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(db::DefaultSchemaFolder());
  EXPECT_EQ(setup.Referencia.Tabelas.size(), 5u);
  EXPECT_TRUE(setup.Referencia.Cadastros);

  db::TConnection base(db::ConnectionFromProfile("", core::EmbeddedSetup::kBase, "", "", Folder()));
  base.Open();
  const core::TTabelasOficiais& oficiais = core::TabelasOficiais();
  // std::ssize gives a signed count, which compares with AsInteger without mixing signed and
  // unsigned numbers.
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM COD_NCM").AsInteger(), std::ssize(oficiais.Ncm.Codigos));
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM COD_CEST").AsInteger(), std::ssize(oficiais.Cest.Codigos));
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM TCFOP").AsInteger(), std::ssize(oficiais.Cfop.Codigos));
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM COD_ANP").AsInteger(), std::ssize(oficiais.Anp.Codigos));
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM COD_ANP_MONO").AsInteger(), std::ssize(oficiais.AnpMono.Codigos));
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM UNIDADES WHERE UNIDADE IN ('UN', 'LT', 'KG')").AsInteger(), 3);
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM TIPOS_PAG WHERE DESCRICAO = 'DINHEIRO'").AsInteger(), 1);
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM CF_BANDEIRA").AsInteger(), 8);
  EXPECT_FALSE(core::ReferenciaDesatualizada(base));
}

// A database whose tables came from an older copy (or from before the
// program shipped them) is brought up to date when the program opens it.
TEST_F(StartupTest, OpeningADatabaseWithOlderTablesBringsThemUpToDate) {
  CreateInstallation();
  {
    db::TConnection base(db::ConnectionFromProfile("", core::EmbeddedSetup::kBase, "", "", Folder()));
    base.Open();
    // An old version marks the table as out of date. One row is then deleted and another changed,
    // so the update has to both insert and overwrite to pass.
    base.ExecSQL("UPDATE DADOS_REFERENCIA SET VERSAO = '2001-01-01' WHERE DADOS = 'NCM'");
    base.ExecSQL("DELETE FROM COD_NCM WHERE NCM = '22030000'");
    base.ExecSQL("UPDATE COD_NCM SET DESCRICAO = 'TEXTO ANTIGO' WHERE NCM = '22021000'");
    // As a database from before the single-phase table shipped.
    base.ExecSQL("DELETE FROM DADOS_REFERENCIA WHERE DADOS = 'ANP_MONO'");
    // With neither rows nor a version entry, this table must be filled from nothing, unlike NCM
    // above, which is repaired.
    base.ExecSQL("DELETE FROM COD_ANP_MONO");
  }
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(modulo->InicializacaoConcluida);
  db::TConnection& c = modulo->Conexao;
  EXPECT_EQ(c.ExecScalar("SELECT COUNT(*) FROM COD_NCM WHERE NCM = '22030000'").AsInteger(), 1);
  EXPECT_NE(c.ExecScalar("SELECT DESCRICAO FROM COD_NCM WHERE NCM = '22021000'").AsString(), "TEXTO ANTIGO");
  EXPECT_EQ(core::VersoesReferencia(c).at("NCM"), core::TabelasOficiais().Ncm.Data);
  EXPECT_DOUBLE_EQ(c.ExecScalar("SELECT ICMS FROM COD_ANP_MONO WHERE COD = '320102001'").AsFloat(), 1.57);
  EXPECT_EQ(core::VersoesReferencia(c).at("ANP_MONO"), core::TabelasOficiais().AnpMono.Data);
}

TEST_F(StartupTest, AFailedUpdateOfTheTablesIsShownAndTheStartGoesOn) {
  CreateInstallation();
  {
    db::TConnection base(db::ConnectionFromProfile("", core::EmbeddedSetup::kBase, "", "", Folder()));
    base.Open();
    // Without its version entry the table counts as out of date, so the start will try to load it
    // again.
    base.ExecSQL("DELETE FROM DADOS_REFERENCIA WHERE DADOS = 'CFOP'");
    base.ExecSQL("DELETE FROM TCFOP WHERE CFOP = 5102");
    // Makes SQLite refuse any insert into TCFOP with a text the test can recognise. The row
    // deleted above makes sure there is something to insert.
    base.ExecSQL("CREATE TRIGGER RECUSA_CFOP BEFORE INSERT ON TCFOP BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
  }
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();

  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_TRUE(rtl::StartsText("Não foi possível atualizar as tabelas oficiais", messages.Messages()[0].text));
  EXPECT_NE(messages.Messages()[0].text.find("disco cheio"), std::string::npos);
  EXPECT_TRUE(modulo->InicializacaoConcluida);
  EXPECT_FALSE(modulo->TerminationRequested());
  // The failed load must not record the new version, or the missing row would never be tried
  // again.
  EXPECT_TRUE(core::ReferenciaDesatualizada(modulo->Conexao)) << "tried again at the next start";
}
