// The SMS queue: recipients from the customer filter and from an XLSX file
// (written by an independent library), a batch queued and answered by a
// gateway stand-in, pending-only deletion and two stations numbering batches.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <xlsxwriter.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/tests/DataModuleFixture.h"
#include "finance/sms/screens/FormEnviarSMS.h"
#include "finance/sms/PlanilhaSMS.h"
#include "platform/crypto/SecretCipher.h"
#include "finance/sms/dmSMS.h"
#include "platform/rtl/IniFile.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::TDateTime;

// Only "-", "(" and ")" are dropped; the space after the area code and a leading "+" stay. The
// batch test below relies on this when it expects "41 999990001" in the queue.
TEST(SMSFone, OnlyDashesAndParenthesesLeaveThePhone) {
  EXPECT_EQ(finance::LimparFone("(41) 99999-8888"), "41 999998888");
  EXPECT_EQ(finance::LimparFone("+55 41 3333-0000"), "+55 41 33330000");
  EXPECT_EQ(finance::LimparFone(""), "");
}

// Fixture with one company, five customers and a TdmSMS whose queue has its own database. The
// dialogs go to mensagens, which also supplies scripted answers, so no test waits for a person.
class SMSTest : public DataModuleTest {
protected:
  // The base goes first because Conn() and Dm() are used from the next lines on, and the SMS
  // module is built over Dm() once the rows exist.
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    // Both counters start at 0, so the first batch is number 1 and the first message takes ID 1.
    // The batch tests below count on these values.
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, LOTESMS, SEQSMS) VALUES (1, 'POSTO', 0, 0)");
    Dm().FEmpresa = 1;
    // The rows differ so that each filter can be told apart: 2 has a blank phone, 3 has another
    // TIPO_CAD, 4 is inactive and lives in another city, 5 has a July birthday. Codes 1, 2 and 4
    // share 15 March in different years.
    Cliente(1, 1, "ANA", "(41) 99999-0001", "CENTRO", "CURITIBA", "N", "1990-03-15");
    // The phone is two spaces, not an empty string, so a plain comparison with '' is not enough to
    // leave this row out.
    Cliente(2, 1, "BRUNO", "  ", "CENTRO", "CURITIBA", "N", "1985-03-15");
    Cliente(3, 2, "DISTRIBUIDORA", "41 3333-0003", "BATEL", "CURITIBA", "N", "2000-01-01");
    Cliente(4, 1, "CARLA", "41988880004", "CENTRO NORTE", "LONDRINA", "S", "1970-03-15");
    Cliente(5, 1, "DANI", "41977770005", "PORTAO", "CURITIBA", "N", "1992-07-01");
    sms = std::make_unique<finance::TdmSMS>(Dm());
    // The queue on the tests' engine: a file, or a database on the server.
    sms->ZConnection1.SetParams(OutroBanco("sms"));
  }
  void TearDown() override {
    // The module was built over Dm(), so it is released before the base takes the data module
    // down.
    sms.reset();
    DataModuleTest::TearDown();
  }
  void Cliente(int id, int tipo, const char* nome, const char* fone, const char* bairro, const char* cidade,
               const char* inativo, const char* nascimento) {
    // :D fills both DATA_NASC and DATA_CAD, so the registration date equals the birth date in
    // these rows.
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, FONE2, BAIRRO, CIDADE, INATIVO, DATA_NASC, "
                   "DATA_CAD) VALUES (:ID, :T, :N, :F, :B, :C, :I, :D, :D)",
                   {{"ID", id}, {"T", tipo}, {"N", nome}, {"F", fone}, {"B", bairro}, {"C", cidade}, {"I", inativo},
                    {"D", nascimento}});
  }
  static std::vector<int> Ids(const std::vector<finance::TDestinatario>& lista) {
    std::vector<int> ids;
    for (const auto& d : lista) ids.push_back(d.Matricula);
    return ids;
  }
  // Writes a workbook and returns its path. Rows count from 0, so key 0 is cell A1, and a row left
  // out of celulas is a truly empty cell. The path is the same on each call, so a later workbook
  // replaces the earlier one.
  std::string Planilha(const std::vector<std::pair<int, std::string>>& celulas, bool numero = false,
                       const char* folha = "Plan1") {
    const std::string arquivo = TempFolder() + "/destinatarios.xlsx";
    lxw_workbook* livro = workbook_new(arquivo.c_str());
    // A decoy placed first: a reader that takes the first worksheet instead of looking for its
    // name would return "NAO LER".
    lxw_worksheet* outra = workbook_add_worksheet(livro, "Resumo");
    worksheet_write_string(outra, 0, 0, "NAO LER", nullptr);
    lxw_worksheet* folhaA = workbook_add_worksheet(livro, folha);
    for (const auto& [linha, texto] : celulas) {
      // With numero set, only A2 becomes a numeric cell; the others stay text. That covers both
      // ways a phone can be stored in a column.
      if (numero && linha == 1)
        worksheet_write_number(folhaA, linha, 0, std::stod(texto), nullptr);
      else
        worksheet_write_string(folhaA, linha, 0, texto.c_str(), nullptr);
    }
    // Closing is what writes the file, so it must come before the path is handed out. EXPECT is
    // used because ASSERT cannot return from a function that yields a value.
    EXPECT_EQ(workbook_close(livro), LXW_NO_ERROR);
    return arquivo;
  }
  // Asks the queue's own connection; Conn() is the business database and not where these rows are
  // written.
  long long Fila(const std::string& sql) { return sms->Conectar().ExecScalar(sql).AsInteger(); }

  testing_ui::MessageRecorder mensagens;
  std::unique_ptr<finance::TdmSMS> sms;
};

TEST_F(SMSTest, TheQueueLivesBesideTheBusinessDatabaseAndItsPasswordIsKeptEncrypted) {
  db::ConnectionParams embutido;
  embutido.Database = TempFolder() + "/TRUMO.db";
  // With the embedded engine the queue is a file in the same folder as the business database.
  EXPECT_EQ(finance::ParametrosFila(embutido, TempFolder() + "/Config.ini").Database, TempFolder() + "/sms.db");

  db::ConnectionParams servidor;
  servidor.Engine = db::TEngine::PostgreSQL;
  servidor.Host = "127.0.0.1";
  servidor.Database = "trumo";
  servidor.User = "posto";
  servidor.Password = "segredo-do-posto";
  const std::string config = TempFolder() + "/Config.ini";
  // No login of its own: the business login on the database "sms".
  db::ConnectionParams fila = finance::ParametrosFila(servidor, config);
  EXPECT_EQ(fila.Database, "sms");
  EXPECT_EQ(fila.Host, "127.0.0.1");
  EXPECT_EQ(fila.User, "posto");
  {
    // The inner block ends this TIniFile before ParametrosFila opens the same path.
    rtl::TIniFile ini(config);
    ini.WriteString("SMS", "USUARIO", "gateway");
    ini.WriteString("SMS", "SENHA", "senha em claro");
  }
  // The first pass meets the password in clear and leaves it encrypted in the file, yet both
  // passes must return the same clear text.
  for (int uso = 0; uso < 2; ++uso) {  // the second use reads the encrypted password back
    fila = finance::ParametrosFila(servidor, config);
    EXPECT_EQ(fila.User, "gateway");
    EXPECT_EQ(fila.Password, "senha em claro");
    const std::string guardada = rtl::TIniFile(config).ReadString("SMS", "SENHA", "");
    EXPECT_NE(guardada.find("senha"), 0u);
    EXPECT_TRUE(core::SecretCipher::IsEncrypted(guardada));
  }
  // The whole file is searched rather than the one key, so a clear copy left anywhere in it would
  // fail the test.
  std::ifstream arquivo(config);
  const std::string texto((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  EXPECT_EQ(texto.find("claro"), std::string::npos);
}

TEST_F(SMSTest, TheFilterPicksPeopleWithAPhoneAndAddsTheControlNumbers) {
  using V = std::vector<int>;
  finance::TFiltroSMS f;
  EXPECT_EQ(Ids(sms->Buscar(f)), (V{1, 3, 5}));  // every kind of person; an empty phone is left out
  // Lower case finds "CENTRO". BRUNO lives there too but has no phone, and CARLA is inactive.
  f.Bairro = "centro";
  EXPECT_EQ(Ids(sms->Buscar(f)), (V{1}));
  // Bairro is still "centro" here, so finding CARLA in "CENTRO NORTE" shows that the district need
  // not match in full.
  f.Inativos = true;
  EXPECT_EQ(Ids(sms->Buscar(f)), (V{4}));  // only the inactive ones
  f = {};
  // Day then month, without the year: "1503" is 15 March and finds ANA, born 1990-03-15.
  f.Aniversario = "1503";
  EXPECT_EQ(Ids(sms->Buscar(f)), (V{1}));
  f = {};
  // The range 2 to 5 loses 2 for its blank phone and 4 for being inactive, which leaves 3 and 5.
  f.CodigoDe = 2;
  f.CodigoAte = 5;
  f.Cliente = 1;  // both codes replace the chosen customer
  EXPECT_EQ(Ids(sms->Buscar(f)), (V{3, 5}));
  f = {};
  // As a wildcard this would match every city; as plain text no city contains it.
  f.Cidade = "%";  // taken literally
  EXPECT_TRUE(sms->Buscar(f).empty());

  // FONE2 is left unset on purpose. The control entries keep the number of their key, 9999990 + 3
  // = 9999993 with "003" in the name, instead of closing the gap.
  rtl::TIniFile ini(Dm().vCaminho + "/Config.ini");
  ini.WriteString("MODEM", "FONE1", "41900000001");
  ini.WriteString("MODEM", "FONE3", "41900000003");
  const std::vector<finance::TDestinatario> lista = sms->Buscar({});
  EXPECT_EQ(Ids(lista), (V{1, 3, 5, 9999991, 9999993}));
  EXPECT_EQ(lista[4].Nome, "CONFIRMAÇÃO 003");
  EXPECT_EQ(lista[4].Fone, "41900000003");
}

// A customer found without a mobile phone is not listed, and the screen says
// why: BRUNO (code 2) has no FONE2.
TEST_F(SMSTest, TheScreenSaysWhyACustomerWithoutAMobilePhoneIsNotListed) {
  finance::TFormEnviarSMS tela(Dm(), *sms);
  // The window has to be shown, because isVisible() on the label is false while its parent is
  // hidden.
  tela.show();
  // The cases run in this order on one screen. The last one follows two with a notice, so it also
  // proves that the label is emptied and hidden again; code 4 in its range is inactive and does
  // not count as a customer without a phone.
  const struct {
    const char *de, *ate;
    std::size_t listados;
    QString aviso;
  } casos[] = {
      {"2", "2", 0, "1 cliente encontrado não tem celular (Fone 2) cadastrado e não aparece na lista"},
      {"1", "2", 1, "1 cliente encontrado não tem celular (Fone 2) cadastrado e não aparece na lista"},
      {"3", "5", 2, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.de) + "-" + c.ate);
    for (auto [editor, texto] : {std::pair{tela.Cod1, c.de}, {tela.Cod2, c.ate}}) {
      // Selecting the old text makes the typed keys replace it; otherwise "2" followed by "1"
      // would read "21".
      editor->selectAll();
      QTest::keyClicks(editor, texto);
    }
    QTest::mouseClick(tela.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(tela.Lista.size(), c.listados);
    EXPECT_EQ(tela.LabelSemCelular->isVisible(), !c.aviso.isEmpty());
    if (c.aviso.isEmpty())
      EXPECT_TRUE(tela.LabelSemCelular->text().isEmpty()) << tela.LabelSemCelular->text().toStdString();
    else
      EXPECT_TRUE(tela.LabelSemCelular->text().startsWith(c.aviso)) << tela.LabelSemCelular->text().toStdString();
  }
  EXPECT_TRUE(tela.LabelSemCelular->text().isEmpty());
}

TEST_F(SMSTest, ASpreadsheetGivesColumnAOfPlan1DownToTheFirstEmptyCell) {
  // A3 is missing, so the reading ends after A2 and A4 is not returned. A2 is a numeric cell and
  // must come back as the same plain digits.
  EXPECT_EQ(finance::LerColunaA(Planilha({{0, "41999990001"}, {1, "41999990002"}, {3, "41999990004"}}, true)),
            (std::vector<std::string>{"41999990001", "41999990002"}));
  finance::TFormEnviarSMS tela(Dm(), *sms);
  tela.show();
  std::string arquivo = Planilha({{0, "(41) 9999-0001"}, {1, "   "}, {2, "41 9999-0003"}});
  // The path is captured by reference, so assigning arquivo further down changes what the next
  // click opens.
  tela.EscolherArquivo = [&arquivo] { return arquivo; };
  tela.BitBtn4Click();
  EXPECT_TRUE(mensagens.Saw("Arquivo importado com sucesso."));
  ASSERT_EQ(tela.Lista.size(), 2u);  // the blank cell is skipped and the reading goes on
  EXPECT_EQ(tela.Lista[0].Matricula, 1);
  // The code is the spreadsheet row, not the place in the list: the second entry comes from A3 and
  // gets 3.
  EXPECT_EQ(tela.Lista[1].Matricula, 3);
  EXPECT_EQ(tela.Lista[1].Nome, "PLANILHA");
  EXPECT_EQ(tela.gDados->rowCount(), 2);
  // No worksheet "Plan1", or not a workbook at all.
  for (const std::string& ruim : {Planilha({{0, "41"}}, false, "Outra"), TempFolder() + "/nada.xlsx"}) {
    arquivo = ruim;
    tela.BitBtn4Click();
    EXPECT_TRUE(mensagens.Saw("Ocorreu um erro ao abrir o arquivo."));
    // The list held two entries from the earlier import, so a failed one must clear it rather than
    // leave old recipients ready to send.
    EXPECT_TRUE(tela.Lista.empty());
  }
}

TEST_F(SMSTest, ABatchIsQueuedWaitedForAndItsAnswersLogged) {
  finance::TFormEnviarSMS tela(Dm(), *sms);
  tela.show();
  tela.AguardarAcoes();
  tela.Cod1->setText("1");
  tela.Cod2->setText("5");
  tela.BitBtn1Click();
  ASSERT_EQ(tela.Lista.size(), 3u);
  // The empty message is refused before any number is taken: the real send below still gets batch
  // 1 and leaves SEQSMS at 3.
  tela.btnImprimirClick();
  EXPECT_TRUE(mensagens.Saw("Favor preencher a mensagem!"));
  // Of the 160 characters the editor keeps 150, and the counter shows what was kept, not what was
  // entered.
  tela.mmoMsg->setPlainText(QString(160, QLatin1Char('x')));
  EXPECT_EQ(tela.mmoMsg->toPlainText().size(), 150);
  EXPECT_EQ(tela.Label5->text(), QStringLiteral("Mensagem Quantidade de caracter: 150 restantes: 0"));
  tela.mmoMsg->setPlainText(QStringLiteral("Promoção de gasolina hoje"));

  // The gateway answers two of the three while the screen waits, the third never.
  std::vector<std::pair<int, std::string>> esperas;
  // Replaces the real pause, so the test does not sleep, and plays the gateway: the first wait
  // marks customers 1 and 3 as answered, while 5 stays pending until the polls run out.
  sms->Esperar = [&](int s, const std::string& texto) {
    esperas.emplace_back(s, texto);
    if (esperas.size() == 1)
      sms->Conectar().ExecSQL("UPDATE SMS SET RETORNO = 'OK', MSG_RETORNO = 'ENTREGUE' WHERE MATRICULA IN (1, 3)");
  };
  std::vector<std::string> abertos;
  ui::ScopedUrlHandler url([&abertos](const std::string& u) {
    abertos.push_back(u);
    return true;
  });
  tela.btnImprimirClick();
  // 10 s, then 30 down to 0, then the polls with a pause between them.
  ASSERT_GE(esperas.size(), 32u);
  // The countdown value n sits at index 31 - n: 30 at index 1 and 0 at index 31, after the single
  // 10 s wait at index 0.
  EXPECT_EQ(esperas[0].first, 10);
  EXPECT_EQ(esperas[1].second, "Espere 30 Segundos ");
  EXPECT_EQ(esperas[31].second, "Espere 0 Segundos ");
  // Ten polls have nine pauses between them, so 32 + 9 = 41 waits.
  EXPECT_EQ(esperas.size(), 32u + 9u);  // ten polls, the third never answered
  EXPECT_EQ(Fila("SELECT COUNT(*) FROM SMS WHERE LOTE = 1"), 3);
  EXPECT_EQ(sms->Conectar().ExecScalar("SELECT FONE FROM SMS WHERE MATRICULA = 1").AsString(), "41 999990001");
  EXPECT_EQ(Conn().ExecScalar("SELECT SEQSMS FROM CONTRIBUINTE").AsInteger(), 3);
  // Binary mode keeps the "\r\n" line ends as written, so the comparison sees them on each
  // platform.
  std::ifstream log(Dm().vCaminho + "/logSMS.txt", std::ios::binary);
  std::stringstream texto;
  texto << log.rdbuf();
  // Only answered messages are logged, with the phone as the list holds it, punctuation included.
  EXPECT_EQ(texto.str(), "ID: 1 - Fone: (41) 99999-0001 Log: ENTREGUE\r\nID: 3 - Fone: 41 3333-0003 Log: ENTREGUE\r\n");
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_NE(abertos[0].find("logSMS.txt"), std::string::npos);
  EXPECT_TRUE(tela.Lista[0].Processado);
  EXPECT_FALSE(tela.Lista[2].Processado);

  // "Histórico": the answered rows of today's last batch, with the phone as queued.
  tela.BitBtn3Click();
  // The history goes to a file of its own and takes the phone from the queue, hence "41 999990001"
  // without the parentheses.
  std::ifstream historico(Dm().vCaminho + "/xlogSMS.txt", std::ios::binary);
  std::stringstream h;
  h << historico.rdbuf();
  EXPECT_EQ(h.str(), "ID: 1 - Fone: 41 999990001 Log: ENTREGUE\r\nID: 3 - Fone: 41 33330003 Log: ENTREGUE\r\n");
}

TEST_F(SMSTest, AFailingInsertStopsTheBatchAndKeepsWhatWasQueued) {
  // Batch 99 keeps this row out of the count for batch 1 at the end.
  sms->Conectar().ExecSQL("INSERT INTO SMS (ID, LOTE) VALUES (2, 99)");  // the second message's number is taken
  finance::TFormEnviarSMS tela(Dm(), *sms);
  tela.show();
  tela.BitBtn1Click();
  tela.mmoMsg->setPlainText(QStringLiteral("oi"));
  int esperas = 0;
  sms->Esperar = [&esperas](int, const std::string&) { ++esperas; };
  tela.btnImprimirClick();
  // rfind with position 0 tests only the start of the text, since the rest is the database's own
  // message.
  EXPECT_EQ(mensagens.Texts().back().rfind("Erro ao enviar sms: ", 0), 0u);
  // Stopping on the error also skips the wait for answers, although message 1 is already in the
  // queue.
  EXPECT_EQ(esperas, 0);
  EXPECT_EQ(Fila("SELECT COUNT(*) FROM SMS WHERE LOTE = 1"), 1);
}

TEST_F(SMSTest, ApagarPendentesAsksAndDeletesOnlyWhatTheGatewayHasNotAnswered) {
  db::TConnection& fila = sms->Conectar();
  // Pending comes in two forms, NULL and an empty RETORNO. 'ERRO' is an answer too, so row 4
  // stays, and the rows span two batches.
  fila.ExecSQL("INSERT INTO SMS (ID, LOTE, RETORNO) VALUES (1, 1, 'OK'), (2, 1, NULL), (3, 1, ''), (4, 2, 'ERRO')");
  finance::TFormEnviarSMS tela(Dm(), *sms);
  // Answer 1 declines the question and nothing goes; answer 0, scripted below, confirms it.
  mensagens.Script({1});
  tela.BitBtn2Click();
  EXPECT_EQ(Fila("SELECT COUNT(*) FROM SMS"), 4);
  mensagens.Script({0});
  tela.BitBtn2Click();
  EXPECT_TRUE(mensagens.Saw("SMS apagadas com sucesso!"));
  EXPECT_EQ(Fila("SELECT COUNT(*) FROM SMS"), 2);
  EXPECT_EQ(Fila("SELECT SUM(ID) FROM SMS"), 5);
}

TEST_F(SMSTest, TwoStationsNeverShareABatchNumber) {
  // The second station has its own data module and connection on the same main database, so the
  // two can compete only for the counter stored there.
  core::Tdm outro;
  outro.Conexao.SetParams(MainParams());
  outro.Conexao.Open();
  outro.FEmpresa = 1;
  finance::TdmSMS segunda(outro);
  // Each thread fills only its own vector, and both are read after the joins, so no lock is
  // needed.
  std::vector<int> a, b;
  std::thread t1([&] {
    for (int i = 0; i < 25; ++i) a.push_back(sms->NovoLote());
  });
  std::thread t2([&] {
    for (int i = 0; i < 25; ++i) b.push_back(segunda.NovoLote());
  });
  t1.join();
  t2.join();
  std::set<int> todos(a.begin(), a.end());
  todos.insert(b.begin(), b.end());
  // 50 distinct numbers with 50 as the highest, counted from LOTESMS 0, means no repeats and no
  // gaps.
  EXPECT_EQ(todos.size(), 50u);
  EXPECT_EQ(*todos.rbegin(), 50);
  EXPECT_EQ(sms->LoteAtual(), 50);
}

}  // namespace
