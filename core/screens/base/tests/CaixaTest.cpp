// Cashier openings and the nozzle lookups of the main data module.

#include <QInputDialog>
#include <QLineEdit>
#include <latch>
#include <thread>

#include "core/AberturaCaixa.h"
#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/PasswordHash.h"
#include "core/tests/DataModuleFixture.h"
#include "tests/ui/ScreenTest.h"
#include "platform/db/Query.h"

namespace {

// Runs cashier openings and closings, nozzle lookups and the cash conference tables through the
// data module against a test database. Abertura writes CAIXA rows directly to set the scene, the
// module's own methods then act on them, and LerCaixa and Contar read back what was stored.
// Dialogs are answered by handlers that have to be registered before the call that opens them, and
// Saldo keeps what the balance dialog showed in three strings for later checks. Tests on competing
// stations build further modules on the same database.
class CaixaTest : public DataModuleTest {
protected:
  // The server's date as the module holds it.
  rtl::TDateTime Hoje() { return Dm().sqlDataHojedata().AsDateTime(); }

  // The base set-up comes first because the inserts go through the connection it prepares. Both
  // companies start with RAMO 2, under which the day lookup ignores yesterday's opening; Ramo(3)
  // switches to the restaurant rule.
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, RAMO) VALUES (1, 'POSTO', 2)");
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, RAMO) VALUES (2, 'FILIAL', 2)");
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (7, 'ANA')");
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (8, 'BETO')");
  }

  // An opening of the user `dias` days before today, open or closed.
  int Abertura(int usuario, int dias, bool fechada = false) {
    db::TParams p;
    p.Add("U").SetAsInteger(usuario);
    // Counts backwards: dias 0 is today and dias 1 is yesterday, both measured from the module's
    // own date and not from the clock of the test machine.
    p.Add("D").SetAsDate(Hoje().IncDay(-dias));
    // A null DATA_FECHA is what makes an opening count as open. The closing date equals the
    // opening date, so a closed row is one opened and closed on the same day.
    if (fechada) p.Add("F").SetAsDate(Hoje().IncDay(-dias));
    else p.Add("F").Clear(db::TFieldType::Date);
    // The dialect adds its own clause for handing back the generated ID, so the insert itself
    // returns the key and no second query has to guess the newest row.
    return static_cast<int>(
        Conn()
            .ExecScalar("INSERT INTO CAIXA (ID_USUARIO, DATA, DATA_FECHA, ID_CONTRIBUINTE) "
                        "VALUES (:U, :D, :F, 1)" + Conn().SQLDialect().Returning("ID"),
                        p)
            .AsInteger());
  }

  void Ramo(int ramo) {
    // There is no WHERE, so both companies change together and the result does not depend on which
    // one the module takes as current.
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET RAMO = :R", {{"R", ramo}});
  }

  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }

  // The opening row's columns as the program reads them.
  std::unique_ptr<db::TQuery> LerCaixa(int id) {
    // The caller owns the query and gets it already open on the row. Used as a temporary, it lives
    // until the end of the full expression, which is long enough to read one field.
    auto q = std::make_unique<db::TQuery>(Conn());
    q->SetSQL("SELECT * FROM CAIXA WHERE ID = :ID");
    q->ParamByName("ID").SetAsInteger(id);
    q->Open();
    return q;
  }

  // Answers the opening-balance dialog with `texto`, or cancels it.
  void Saldo(testing_ui::ModalAnswerer& respostas, std::string texto, bool confirma = true) {
    // The handler runs later, inside the call under test, so texto and confirma are captured by
    // copy; references to Saldo's parameters would be dangling by then.
    respostas.On<QInputDialog>([texto, confirma, this](QInputDialog& d) {
      titulo = d.windowTitle().toStdString();
      rotulo = d.labelText().toStdString();
      // The proposed value has to be read before setTextValue replaces it, otherwise the test
      // would see its own answer.
      proposto = d.textValue().toStdString();
      d.setTextValue(QString::fromStdString(texto));
      // The text is filled in even when the dialog is cancelled, so a test can tell whether a
      // rejected entry is ignored.
      return confirma ? QDialog::Accepted : QDialog::Rejected;
    });
  }

  // Hold the window title, label and proposed value of the last balance dialog answered through
  // Saldo; they stay empty until one has run.
  std::string titulo, rotulo, proposto;
};

TEST_F(CaixaTest, OpenCashierLookupsByUserAndDay) {
  const int ontem = Abertura(7, 1);
  // A closed opening of today sits beside the open one of yesterday. If a lookup ignored
  // DATA_FECHA, the day lookup below would return this row instead of 0.
  Abertura(7, 0, /*fechada=*/true);
  const int hojeBeto = Abertura(8, 0);
  Abertura(8, 0);

  EXPECT_EQ(Dm().GetCaixaAberto(7), ontem);  // any day
  EXPECT_EQ(Dm().GetCaixaAbertoDia(7), 0);   // only today's count
  EXPECT_EQ(Dm().GetCaixaAberto(8), hojeBeto);  // the first of two
  EXPECT_EQ(Dm().GetCaixaAbertoDia(8), hojeBeto);
  // A user without openings gives 0, which generated keys do not use, so callers can test for a
  // positive number.
  EXPECT_EQ(Dm().GetCaixaAberto(99), 0);

  // A restaurant's tables run past midnight: yesterday's opening still counts.
  Ramo(3);
  // Same row and same call as the check that gave 0 above; the changed RAMO alone makes
  // yesterday's opening count.
  EXPECT_EQ(Dm().GetCaixaAbertoDia(7), ontem);

  EXPECT_EQ(Dm().GetUsuarioCaixa(ontem), "ANA");
  // An unknown opening yields an empty name and no exception.
  EXPECT_EQ(Dm().GetUsuarioCaixa(9999), "");
}

TEST_F(CaixaTest, TheDayLookupReadsTheBusinessDateAgain) {
  const int hoje = Abertura(7, 0);
  // A date held since yesterday's start is replaced by the server's date.
  Dm().sqlDataHoje.Close();
  // Swaps the module's date query for one that answers yesterday, as on a station left running
  // overnight. The dialect builds the date arithmetic because its syntax differs between
  // databases.
  Dm().sqlDataHoje.SetSQL("SELECT " + Conn().SQLDialect().AddDays(Conn().SQLDialect().CurrentDate(), "-1") +
                              " AS DATA");
  Dm().sqlDataHoje.SetFieldType("DATA", db::TFieldType::Date);
  Dm().sqlDataHoje.Open();
  // With the stale date the lookup would search yesterday and return 0, so finding today's row
  // shows that the date was read again first.
  EXPECT_EQ(Dm().GetCaixaAbertoDia(7), hoje);
}

TEST_F(CaixaTest, OpeningStampsTheBalanceTheDayAndTheCurrentCompany) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  Saldo(respostas, "1.234,56");
  // Company 2 is not the one Abertura writes, so the later check on ID_CONTRIBUINTE shows that the
  // current company was used.
  Dm().FEmpresa = 2;

  const int caixa = Dm().AbrirCaixa(7);

  ASSERT_GT(caixa, 0);
  EXPECT_EQ(titulo, "Informe o saldo inicial do caixa");
  EXPECT_EQ(rotulo, "saldo inicial do caixa");
  EXPECT_EQ(proposto, "0,00");
  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"Caixa Aberto com Sucesso!"});
  EXPECT_EQ(mensagens.KindOf("Caixa Aberto com Sucesso!"), core::MessConfirma) << "a success is no warning";
  auto linha = LerCaixa(caixa);
  ASSERT_FALSE(linha->IsEmpty());
  EXPECT_EQ(linha->FieldByName("ID_USUARIO").AsInteger(), 7);
  EXPECT_EQ(linha->FieldByName("DATA").AsDateTime(), Hoje());
  // HORA carries a date along with the time. The time cannot be predicted, so just its date part
  // is compared.
  EXPECT_EQ(linha->FieldByName("HORA").AsDateTime().DateOnly(), Hoje());
  // The point groups thousands and the comma marks decimals, so the text means 1234.56. Currency
  // counts ten-thousandths: 1234.56 x 10000 = 12345600.
  EXPECT_EQ(linha->FieldByName("SALDO_INICIAL").AsCurrency(), rtl::Currency::FromScaled(12345600));
  EXPECT_EQ(linha->FieldByName("ID_CONTRIBUINTE").AsInteger(), 2);
  EXPECT_TRUE(linha->FieldByName("DATA_FECHA").IsNull());
  EXPECT_EQ(Dm().GetCaixaAbertoDia(7), caixa);
}

TEST_F(CaixaTest, BalanceTextsThatAreNotANumberOpenWithZero) {
  struct Caso {
    std::string texto;
    bool confirma;
    long long centavos;
  };
  // Text that is no number, an empty text and a cancelled dialog all open with zero. The cancelled
  // case types 999 to show that the value is dropped while the opening still goes ahead.
  const std::vector<Caso> casos{
      {"150,5", true, 15050}, {"abc", true, 0}, {"", true, 0}, {"999", false, 0}};
  int usuario = 100;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    // Each case gets a user of its own, 101 to 104, because a second opening for one user is
    // refused while the first is still open.
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (:ID, 'X')", {{"ID", ++usuario}});
    testing_ui::MessageRecorder mensagens;
    testing_ui::ModalAnswerer respostas;
    Saldo(respostas, caso.texto, caso.confirma);
    const int caixa = Dm().AbrirCaixa(usuario);
    ASSERT_GT(caixa, 0);
    // Cents become Currency's ten-thousandths by a factor of 100: 15050 x 100 = 1505000, which is
    // 150.50.
    EXPECT_EQ(LerCaixa(caixa)->FieldByName("SALDO_INICIAL").AsCurrency(),
              rtl::Currency::FromScaled(caso.centavos * 100));
  }
}

TEST_F(CaixaTest, ASecondOpeningIsRefusedWhileOneIsOpen) {
  Abertura(7, 0);
  // An opening from another day blocks as well, even under RAMO 2, where the day lookup would not
  // report it. The refusal therefore rests on any open row of the user.
  Abertura(8, 1);  // yesterday's, never closed
  for (int usuario : {7, 8}) {
    SCOPED_TRACE(usuario);
    testing_ui::MessageRecorder mensagens;
    // No handler is registered: the refusal has to come before the balance dialog, and the count
    // below confirms that none was answered.
    testing_ui::ModalAnswerer respostas;
    EXPECT_EQ(Dm().AbrirCaixa(usuario), 0);
    EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"Já existe um caixa aberto!"});
    EXPECT_EQ(respostas.Count(), 0);  // no balance asked
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA"), 2);
}

// Another station: a module of its own on its own connection to the database.
std::unique_ptr<core::Tdm> OutraEstacao(const db::ConnectionParams& banco, const std::string& pasta) {
  // The returned module shares nothing with the fixture's module except the database, so what one
  // station knows about the other comes from stored rows.
  auto dm = std::make_unique<core::Tdm>();
  dm->vCaminho = pasta;
  dm->Conexao.SetParams(banco);
  dm->Conexao.Open();
  dm->RESTDataBase.Open("", 0, "", "");
  // The date comes from the server, so it is read once the connection is open.
  dm->LerDataHoje();
  return dm;
}

TEST_F(CaixaTest, AStationOpeningTheCashierWhileTheBalanceIsTypedElsewhereLeavesOneOpening) {
  auto outra = OutraEstacao(MainParams(), TempFolder());
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  // Starts at -1 because 0 already means a refused opening; a value still at -1 would show that
  // the other station never ran.
  int caixaDaOutra = -1;
  bool primeiraPergunta = true;
  respostas.On<QInputDialog>([&](QInputDialog& d) {
    // While this station's balance dialog is up, the other station opens the same user's cashier.
    if (primeiraPergunta) {
      // Cleared before the nested call, since the other station's own balance dialog comes back to
      // this same handler. Otherwise each dialog would start another opening without end.
      primeiraPergunta = false;
      caixaDaOutra = outra->AbrirCaixa(7);
    }
    d.setTextValue("10,00");
    return QDialog::Accepted;
  });

  // The first check found no open cashier, or no dialog would have appeared. By the time this
  // dialog is accepted the other station has written its row, so the refusal has to come from a
  // second check at writing time.
  EXPECT_EQ(Dm().AbrirCaixa(7), 0);

  EXPECT_GT(caixaDaOutra, 0);
  // The order shows the nesting: the inner opening reports success before the outer one is
  // refused.
  EXPECT_EQ(mensagens.Texts(), (std::vector<std::string>{"Caixa Aberto com Sucesso!", "Já existe um caixa aberto!"}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA WHERE DATA_FECHA IS NULL"), 1);
  EXPECT_EQ(Dm().GetCaixaAberto(7), caixaDaOutra);
}

TEST_F(CaixaTest, TwoConnectionsWritingTheSameUsersOpeningAtOnceWriteOne) {
  // Each thread gets its own module and connection, so the two compete in the database and not
  // over shared objects.
  auto a = OutraEstacao(MainParams(), TempFolder());
  auto b = OutraEstacao(MainParams(), TempFolder());
  // Twenty rounds, each with a new user, give the two writers many chances to overlap; a single
  // round could pass by lucky timing.
  for (int usuario = 200; usuario < 220; ++usuario) {
    SCOPED_TRACE(usuario);
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (:ID, 'X')", {{"ID", usuario}});
    // Holds both threads until the second arrives, so the writes start almost together. A latch
    // cannot be reset, hence a new one for each round.
    std::latch largada(2);
    int caixaA = -1, caixaB = -1;
    const auto abrir = [&largada, usuario](core::Tdm& estacao, int& caixa) {
      largada.arrive_and_wait();
      // Calls the writing step directly, past AbrirCaixa and its dialogs, because Qt widgets may
      // not be used outside the main thread.
      caixa = core::GravarAberturaCaixa(estacao, usuario, 0);
    };
    // std::thread copies its arguments, so std::ref is needed to hand over the module itself and
    // to let the result land in the local variable.
    std::thread ta(abrir, std::ref(*a), std::ref(caixaA));
    std::thread tb(abrir, std::ref(*b), std::ref(caixaB));
    // Both joins come before the results are read; until then the threads may still be writing
    // them.
    ta.join();
    tb.join();
    // True when exactly one of the two got a key. Two positive keys would mean a duplicate
    // opening, and none would mean that both writers were turned away.
    EXPECT_TRUE((caixaA > 0) != (caixaB > 0)) << caixaA << " " << caixaB;
    EXPECT_EQ(Conn()
                  .ExecScalar("SELECT COUNT(*) FROM CAIXA WHERE ID_USUARIO = :U AND DATA_FECHA IS NULL",
                              {{"U", usuario}})
                  .AsInteger(),
              1);
  }
}

TEST_F(CaixaTest, ClosingStampsTheHeldBusinessDateAndTheServerTime) {
  // Opened yesterday, so a closing date equal to Hoje() cannot have been copied from the opening's
  // own date.
  const int caixa = Abertura(7, 1);
  testing_ui::MessageRecorder mensagens;

  EXPECT_TRUE(Dm().FecharCaixa(7));

  ASSERT_EQ(mensagens.Messages().size(), 1u);
  EXPECT_EQ(mensagens.Messages()[0].text, "TURNO FECHADO COM SUCESSO!");
  EXPECT_EQ(mensagens.Messages()[0].title, "AVISO");
  EXPECT_EQ(mensagens.Messages()[0].kind, core::MessConfirma);
  auto linha = LerCaixa(caixa);
  EXPECT_EQ(linha->FieldByName("DATA_FECHA").AsDateTime(), Hoje());
  EXPECT_FALSE(linha->FieldByName("HORA_FECHA").IsNull());
  EXPECT_EQ(Dm().GetCaixaAberto(7), 0);
}

TEST_F(CaixaTest, ClosingWithoutAnOpenCashierSaysSo) {
  // Another user's open cashier is the witness: closing for user 7 must neither take it for its
  // own nor change it.
  const int outro = Abertura(8, 0);
  testing_ui::MessageRecorder mensagens;

  EXPECT_FALSE(Dm().FecharCaixa(7));

  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"Não existe caixa aberto para o usuário!"});
  EXPECT_TRUE(LerCaixa(outro)->FieldByName("DATA_FECHA").IsNull());
}

TEST_F(CaixaTest, AClosingThatFailsIsReportedAndLeavesTheOpeningOpen) {
  const int caixa = Abertura(7, 0);
  testing_ui::MessageRecorder mensagens;
  // Conn() still works after this, so the failure is limited to the closing and the row can be
  // read back below.
  Dm().RESTDataBase.Close();  // the data server went away

  EXPECT_FALSE(Dm().FecharCaixa(7));

  ASSERT_EQ(mensagens.Messages().size(), 1u);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // error detail behind it free.
  EXPECT_EQ(mensagens.Messages()[0].text.rfind("ERRO AO FECHAR TURNO: ", 0), 0u)
      << mensagens.Messages()[0].text;
  EXPECT_EQ(mensagens.Messages()[0].kind, core::MessError) << "a failure never shows the success icon";
  EXPECT_TRUE(LerCaixa(caixa)->FieldByName("DATA_FECHA").IsNull());
}

TEST_F(CaixaTest, NozzlePriceAndProductName) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, VALOR_VENDA) VALUES (10, 'GASOLINA COMUM', 6.39)");
  Conn().ExecSQL("INSERT INTO BICOS (NRBICO, CODIGO) VALUES (1, 10)");
  Conn().ExecSQL("INSERT INTO BICOS (NRBICO, CODIGO, TABELA_PRECO) VALUES (2, 10, 3)");
  Conn().ExecSQL("INSERT INTO BICOS (NRBICO, CODIGO) VALUES (3, 99)");

  struct Caso {
    std::string bico;
    double preco;
    std::string produto;
  };
  // The nozzle is compared as a number, so "001" finds nozzle 1. When TABELA_PRECO is set the
  // price is 0 although the product costs 6.39, and the name is still found. Text that is not a
  // nozzle number gives 0 and an empty name, like an unknown nozzle.
  const std::vector<Caso> casos{
      {"001", 6.39, "GASOLINA COMUM"},
      {"2", 0.0, "GASOLINA COMUM"},  // priced by its price table
      {"3", 0.0, ""},                // product not registered
      {"004", 0.0, ""},              // no such nozzle
      {"1' OR '1'='1", 0.0, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.bico);
    EXPECT_DOUBLE_EQ(Dm().GetPrecoBico(caso.bico), caso.preco);
    EXPECT_EQ(Dm().GetProdutoNomeBico(caso.bico), caso.produto);
  }
}

TEST_F(CaixaTest, NozzleShortageAndCountedCashDifference) {
  struct Leitura {
    int bico;
    const char* ef;  // null: not keyed in yet
    double vendas, afericao, falta;
  };
  // The opening reading EI is 1000 for all five. FALTA is (EF - EI) - VENDAS - AFERICAO: nozzle 1
  // gives 500 - 450 - 20 = 30, nozzle 5 gives 200 - 250 - 0 = -50. A missing EF, or one below EI
  // such as 900, gives 0 instead of a misleading difference.
  const std::vector<Leitura> leituras{
      {1, "1500", 450, 20, 30},   // 30 litres unexplained
      {2, "1500", 480, 20, 0},    // all explained
      {3, nullptr, 0, 0, 0},      // closing reading missing
      {4, "900", 0, 0, 0},        // totalizer below the opening one
      {5, "1200", 250, 0, -50},   // more sold than measured
  };
  for (const Leitura& l : leituras) {
    db::TParams p;
    p.Add("D").SetAsDate(Hoje());
    p.Add("B").SetAsInteger(l.bico);
    if (l.ef) p.Add("EF").SetAsFloat(std::stod(l.ef));
    else p.Add("EF").Clear(db::TFieldType::Float);
    p.Add("V").SetAsFloat(l.vendas);
    p.Add("A").SetAsFloat(l.afericao);
    Conn().ExecSQL("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, EI, EF, VENDAS, AFERICAO) "
                   "VALUES (:D, 5, :B, 1000, :EF, :V, :A)", p);
  }
  // Belongs to cashier 6, so the filter has to leave it out; the count of 5 would be 6 otherwise.
  Conn().ExecSQL("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, EI, EF) VALUES (:D, 6, 1, 0, 10)",
                 {{"D", Hoje()}});

  db::TTable& bicos = Dm().CAIXA_BICOS;
  bicos.SetFilterSQL("ID_CAIXA IN (5)");
  bicos.Open();
  ASSERT_EQ(bicos.RecordCount(), 5);
  // Walks the list and the table side by side, which works because the table delivers its rows in
  // nozzle order. The NRBICO check would expose any shift.
  for (const Leitura& l : leituras) {
    SCOPED_TRACE(l.bico);
    EXPECT_EQ(bicos.FieldByName("NRBICO").AsInteger(), l.bico);
    EXPECT_DOUBLE_EQ(bicos.FieldByName("FALTA").AsFloat(), l.falta);
    EXPECT_TRUE(bicos.FieldByName("EI_CALC").IsNull());
    bicos.Next();
  }
  // The loop has moved past the last row, so the cursor returns to nozzle 1 before its display
  // text is read.
  bicos.First();
  EXPECT_EQ(bicos.FieldByName("FALTA").DisplayText(), "30,000");

  Conn().ExecSQL("INSERT INTO CAIXAFISICO (ID_CAIXA, INDICE, DESCRICAO, VALOR, VALOR_CALC) "
                 "VALUES (5, '1', 'DINHEIRO', 1100, 1120.5)");
  db::TTable& fisico = Dm().CAIXAFISICO;
  fisico.Open();
  // Counted minus calculated: 1100 - 1120.5 = -20.5, so a negative DIF means less money in the
  // drawer than expected.
  EXPECT_DOUBLE_EQ(fisico.FieldByName("DIF").AsFloat(), -20.5);
  EXPECT_EQ(fisico.FieldByName("VALOR").DisplayText(), "1.100,00");
}

TEST_F(CaixaTest, ConferenceTablesWriteTheirAuditRows) {
  // The audit rows are later searched by this name, so it has to be set before the first Post.
  Dm().FNomeUsuario = "ANA";
  db::TTable& bicos = Dm().CAIXA_BICOS;
  bicos.Open();
  bicos.Append();
  bicos.FieldByName("DATA").SetAsDateTime(Hoje());
  bicos.FieldByName("ID_CAIXA").SetAsInteger(5);
  bicos.FieldByName("NRBICO").SetAsInteger(3);
  bicos.FieldByName("EI").SetAsFloat(100);
  bicos.Post();
  // After the Post the new row stays current, so edit and delete act on it without a search.
  bicos.Edit();
  bicos.FieldByName("EF").SetAsFloat(150);
  bicos.Post();
  bicos.Delete();

  // Counts rows in the separate audit database by their exact key text, including the uneven
  // spacing after the colons.
  auto contar = [this](const std::string& operacao) {
    return Audit()
        .ExecScalar("SELECT COUNT(*) FROM AUDITORIA WHERE TABELA = 'CAIXA_BICOS' AND "
                    "CHAVE = 'CAIXA: 5, BICO:3' AND USUARIO = 'ANA' AND OPERACAO = :OP",
                    {{"OP", operacao}})
        .AsInteger();
  };
  EXPECT_GT(contar("INCLUSÃO"), 0);
  EXPECT_EQ(contar("ALTERAÇÃO"), 2);  // EF and the shortage it makes
  EXPECT_GT(contar("EXCLUSÃO"), 0);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM CAIXA_BICOS").AsInteger(), 0);
}

TEST_F(CaixaTest, TanksExitsChequesAndTheCashBookWriteTheirAuditRows) {
  Dm().FNomeUsuario = "ANA";
  struct Caso {
    db::TTable* tabela;
    std::vector<std::pair<const char*, rtl::Variant>> valores;  // of the new row
    const char* alterado;  // a field changed by the edit
    const char* chave;     // the key text, {ID} standing for the generated key
  };
  // Each case lists the fields of a new row, one field to change and the key text expected in the
  // audit. CAIXADESPESAS receives its ID from the test; the tables with {ID} get theirs on insert.
  const Caso casos[] = {
      {&Dm().CAIXA_TANQUES, {{"DATA", Hoje()}, {"ID_CAIXA", 5}, {"NRTANQUE", 2}, {"EI", 9000.0}}, "EF",
       "CAIXA: 5, TQ:2"},
      {&Dm().CAIXADESPESAS, {{"ID", 41}, {"ID_CAIXA", 5}, {"VALOR", 50.0}, {"TIPO", "SANGRIA"}}, "HISTORICO",
       "CAIXA: 5, FPG:41"},
      {&Dm().CHEQUES, {{"COO", 123}, {"SERIAL", "BE0001"}, {"VALOR", 80.0}, {"ID_CAIXA", 5}}, "NOME",
       "ID: {ID}"},
      {&Dm().LIVROCAIXA, {{"DATA", Hoje()}, {"OPERACAO", "ENTRADA"}, {"VALOR", 10.0}, {"ID_CONTA", 1}},
       "HISTORICO", "ID: {ID}"},
  };
  for (const Caso& c : casos) {
    db::TTable& t = *c.tabela;
    SCOPED_TRACE(t.Name());
    t.Open();
    t.Append();
    for (const auto& [campo, valor] : c.valores) t.FieldByName(campo).SetValue(valor);
    t.Post();
    std::string chave = c.chave;
    // The generated ID is known only after the Post and can no longer be read after the Delete, so
    // the key text is completed here. The 4 is the length of "{ID}".
    if (auto at = chave.find("{ID}"); at != std::string::npos) chave.replace(at, 4, t.FieldByName("ID").AsString());
    t.Edit();
    // alterado is a char pointer, so one side becomes a std::string to compare text and not
    // addresses. EF takes a number, the other fields take text.
    t.FieldByName(c.alterado).SetValue(c.alterado == std::string("EF") ? rtl::Variant(8500.0) : "CONFERIDO");
    t.Post();
    t.Delete();

    auto contar = [&](const std::string& operacao) {
      return Audit()
          .ExecScalar("SELECT COUNT(*) FROM AUDITORIA WHERE TABELA = :T AND CHAVE = :C AND USUARIO = 'ANA' "
                      "AND OPERACAO = :OP",
                      {{"T", t.Name()}, {"C", chave}, {"OP", operacao}})
          .AsInteger();
    };
    // An insert writes one audit row per field given a value, four in each of these cases.
    EXPECT_EQ(contar("INCLUSÃO"), static_cast<long long>(c.valores.size()));
    EXPECT_EQ(contar("ALTERAÇÃO"), 1);
    // A deletion records all fields of the row, empty ones too, so the count matches the table's
    // field count and not the four values set.
    EXPECT_EQ(contar("EXCLUSÃO"), t.FieldCount());
    EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM " + t.TableName()).AsInteger(), 0);
  }
}

TEST_F(CaixaTest, WithoutAUserTheCashierIsOpenedForWhoeverLogsIn) {
  // The users from SetUp have no password, so this test adds one that can really log in.
  Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE) "
                 "VALUES (9, 'CAIXA', :P, 1, 1)",
                 {{"P", core::HashPassword("segredo", 1000)}});
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  // Drives the real login screen and returns its own result, so a refused login would reach
  // AbrirCaixa as a refusal.
  respostas.On<core::TFormLogin>([](core::TFormLogin& login) {
    login.edtUsuario->setText("CAIXA");
    login.edtSenha->setText("segredo");
    login.btnEntrarClick();
    return login.result();
  });
  Saldo(respostas, "10");

  // User 0 stands for nobody logged in. The login comes first, then the balance dialog, and the
  // opening goes to user 9.
  const int caixa = Dm().AbrirCaixa(0);

  ASSERT_GT(caixa, 0);
  EXPECT_EQ(Dm().FIDUsuario, 9);
  EXPECT_EQ(Dm().FNomeUsuario, "CAIXA");
  EXPECT_EQ(LerCaixa(caixa)->FieldByName("ID_USUARIO").AsInteger(), 9);
  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"Caixa Aberto com Sucesso!"});
}

TEST_F(CaixaTest, WithoutAUserACancelledLoginOpensNothing) {
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer respostas;
  // No balance handler is registered, because a cancelled login has to end the opening before any
  // balance is asked.
  respostas.On<core::TFormLogin>([](core::TFormLogin&) { return QDialog::Rejected; });

  EXPECT_EQ(Dm().AbrirCaixa(0), 0);

  EXPECT_EQ(mensagens.Texts(), std::vector<std::string>{"Favor informar Usuário e senha!"});
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA"), 0);
}

}  // namespace
