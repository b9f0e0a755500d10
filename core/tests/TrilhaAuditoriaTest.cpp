/*
 * Checks the audit trail of table changes and the operation log against the fixture's databases. A
 * post or delete on the test table saves one row per field concerned in the queue table
 * AUDITORIA_PENDENTE, in the same transaction as the change, and the queue moves to AUDITORIA in
 * the audit database once the change is final. So a rollback takes the rows with it, and a failing
 * audit database leaves them waiting. The tests change the table, break or undo a step on that
 * road, and count the rows on both sides.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/TrilhaAuditoria.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "tests/MessageRecorder.h"

namespace {

// A table of ten fields of the usual kinds, posted through a direct table
// whose events run the audit trail as the data modules wire it.
class TrilhaAuditoriaTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Conn().ExecSQL("CREATE TABLE AUDIT_TESTE (" + Conn().SQLDialect().IdentityColumn("ID") +
                   ", NOME VARCHAR(50), CIDADE VARCHAR(50), VALOR NUMERIC(18,4), QTD DOUBLE PRECISION,"
                   " DATA DATE, OBS TEXT, ATIVO VARCHAR(1), CODIGO INTEGER, UF VARCHAR(2))");
    // The table object is named AUDIT_TESTE_DS and works on AUDIT_TESTE; the trail records the
    // first of these names. AuditarTabela sets the events and takes the function that gives the
    // key text of a row, such as "ID: 1".
    tabela_ = std::make_unique<db::TTable>(Dm().Conexao, "AUDIT_TESTE_DS");
    tabela_->SetTableName("AUDIT_TESTE");
    tabela_->SetKeyFields("ID");
    tabela_->SetOrderBy("ID");
    Dm().AuditarTabela(*tabela_, [](db::TDataSet& d) { return "ID: " + d.FieldByName("ID").AsString(); });
    // Wraps the handler set by AuditarTabela, so this assignment must follow that call; the
    // capture copies the old handler before it is replaced. The refusal comes after the audit
    // step, so a test can see whether rows prepared for a refused post are dropped.
    tabela_->BeforePost = [this, auditar = tabela_->BeforePost](db::TDataSet& d) {
      auditar(d);
      if (recusar_) throw std::runtime_error("Nome inválido!");
    };
  }
  void TearDown() override {
    // The table uses the module's connection, so it goes before the base takes the fixture down.
    tabela_.reset();
    DataModuleTest::TearDown();
  }

  // A stored row with every field but OBS filled, read by the table.
  void Registro() {
    Conn().ExecSQL(
        "INSERT INTO AUDIT_TESTE (NOME, CIDADE, VALOR, QTD, DATA, ATIVO, CODIGO, UF) "
        "VALUES ('POSTO CENTRAL', 'CURITIBA', 12.5, 3.25, :DATA, 'S', 7, 'PR')",
        {{"DATA", rtl::StrToDate("05/03/2024")}});
    tabela_->Open();
  }

  // The two flags tell a null from an empty text, which look alike in the string members.
  struct Linha {
    std::string campo, anterior, alterado, operacao, chave, tabela, usuario;
    bool anteriorNulo, alteradoNulo;
  };
  // Reads the whole trail from the audit database; ordering by ID gives the rows in the order in
  // which they were written, and the indexes in the tests rely on it.
  std::vector<Linha> Linhas() {
    db::TQuery q(Audit());
    q.SetSQL("SELECT * FROM AUDITORIA ORDER BY ID");
    q.Open();
    std::vector<Linha> out;
    for (q.First(); !q.Eof(); q.Next())
      out.push_back({q.FieldByName("CAMPO").AsString(), q.FieldByName("VALOR_ANTERIOR").AsString(),
                     q.FieldByName("VALOR_ALTERADO").AsString(), q.FieldByName("OPERACAO").AsString(),
                     q.FieldByName("CHAVE").AsString(), q.FieldByName("TABELA").AsString(),
                     q.FieldByName("USUARIO").AsString(), q.FieldByName("VALOR_ANTERIOR").IsNull(),
                     q.FieldByName("VALOR_ALTERADO").IsNull()});
    return out;
  }

  std::unique_ptr<db::TTable> tabela_;
  bool recusar_ = false;
};

TEST_F(TrilhaAuditoriaTest, AnEditWritesOneRowPerChangedFieldWithBothTexts) {
  Registro();
  tabela_->Edit();
  tabela_->FieldByName("CIDADE").SetAsString("LONDRINA");
  tabela_->FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(1234.5));
  tabela_->FieldByName("UF").SetAsString("PR");  // the same value: no row
  tabela_->Post();

  const std::vector<Linha> linhas = Linhas();
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].campo, "CIDADE");
  EXPECT_EQ(linhas[0].anterior, "CURITIBA");
  EXPECT_EQ(linhas[0].alterado, "LONDRINA");
  EXPECT_EQ(linhas[1].campo, "VALOR");
  // Numbers are written with a decimal comma, without trailing zeros or a thousands separator:
  // 12.5 from a column of four decimals gives 12,5, and 1234.5 gives 1234,5.
  EXPECT_EQ(linhas[1].anterior, "12,5");
  EXPECT_EQ(linhas[1].alterado, "1234,5");
  for (const Linha& l : linhas) {
    EXPECT_EQ(l.operacao, "ALTERAÇÃO");
    EXPECT_EQ(l.tabela, "AUDIT_TESTE_DS");
    EXPECT_EQ(l.chave, "ID: 1");
    EXPECT_EQ(l.usuario, "SUPERVISOR");
  }
  db::TQuery q(Audit());
  q.SetSQL("SELECT DATA, HORA FROM AUDITORIA");
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.Open();
  EXPECT_EQ(q.FieldByName("DATA").AsDateTime().Value(), Dm().sqlDataHojedata().AsDateTime().Value());
  EXPECT_FALSE(q.FieldByName("HORA").IsNull());
}

// A screen writes its empty boxes into the record's empty fields: a field
// going from null to an empty text, or back, has not changed for the user.
TEST_F(TrilhaAuditoriaTest, ANullThatBecomesAnEmptyTextIsNoChange) {
  Registro();
  tabela_->Edit();
  tabela_->FieldByName("OBS").SetAsString("");
  tabela_->Post();
  tabela_->Edit();
  tabela_->FieldByName("OBS").Clear();
  tabela_->Post();
  EXPECT_TRUE(Linhas().empty());

  // A real change is still written, from and to null as it stands.
  tabela_->Edit();
  tabela_->FieldByName("OBS").SetAsString("TROCA DE BOMBA");
  tabela_->FieldByName("CIDADE").Clear();
  tabela_->Post();
  const std::vector<Linha> linhas = Linhas();
  ASSERT_EQ(linhas.size(), 2u);
  // OBS was set first, yet CIDADE comes first: rows follow the table's columns, not the order of
  // assignment.
  EXPECT_EQ(linhas[0].campo, "CIDADE");
  EXPECT_EQ(linhas[0].anterior, "CURITIBA");
  EXPECT_TRUE(linhas[0].alteradoNulo);
  EXPECT_EQ(linhas[1].campo, "OBS");
  EXPECT_TRUE(linhas[1].anteriorNulo);
  EXPECT_EQ(linhas[1].alterado, "TROCA DE BOMBA");
}

TEST_F(TrilhaAuditoriaTest, ANewRecordWritesOneRowPerFieldThatReceivedAValue) {
  tabela_->Open();
  tabela_->Append();
  tabela_->FieldByName("NOME").SetAsString("AUTO PEÇAS");
  tabela_->FieldByName("DATA").SetAsDateTime(rtl::StrToDate("31/01/2025"));
  tabela_->FieldByName("QTD").SetAsFloat(0.5);
  tabela_->Post();

  const std::vector<Linha> linhas = Linhas();
  // NOME, DATA and QTD were given values, so there are three rows; the fields left null, and the
  // ID given by the database, have none.
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas[0].campo, "NOME");
  EXPECT_EQ(linhas[1].campo, "QTD");
  EXPECT_EQ(linhas[1].alterado, "0,5");
  EXPECT_EQ(linhas[2].campo, "DATA");
  EXPECT_EQ(linhas[2].alterado, "31/01/2025");
  for (const Linha& l : linhas) {
    EXPECT_EQ(l.operacao, "INCLUSÃO");
    EXPECT_TRUE(l.anteriorNulo);
    // The key of a new record is known once the database numbered it.
    EXPECT_EQ(l.chave, "ID: " + tabela_->FieldByName("ID").AsString());
  }
}

TEST_F(TrilhaAuditoriaTest, ADeleteWritesEveryFieldNullOnesIncluded) {
  Registro();
  tabela_->Delete();

  const std::vector<Linha> linhas = Linhas();
  // Ten rows are the ID and the nine other columns. In that order index 5 is DATA and index 6 is
  // OBS, the one Registro leaves null.
  ASSERT_EQ(linhas.size(), 10u);
  for (const Linha& l : linhas) {
    EXPECT_EQ(l.operacao, "EXCLUSÃO");
    // A deleted field has no new value, so the old one stands in both columns.
    EXPECT_EQ(l.anterior, l.alterado);
    EXPECT_EQ(l.chave, "ID: 1");
  }
  EXPECT_EQ(linhas[6].campo, "OBS");
  EXPECT_TRUE(linhas[6].anteriorNulo);
  EXPECT_TRUE(linhas[6].alteradoNulo);
  EXPECT_EQ(linhas[5].anterior, "05/03/2024");
}

TEST_F(TrilhaAuditoriaTest, APostRefusedByACheckLeavesNoRow) {
  Registro();
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("RECUSADO");
  // The check now throws after the audit step has seen RECUSADO. The table stays in edit, so the
  // same edit can be corrected and posted below.
  recusar_ = true;
  EXPECT_THROW(tabela_->Post(), std::runtime_error);
  EXPECT_EQ(CountAudit(), 0);

  // Corrected and posted again: only this post's rows.
  recusar_ = false;
  tabela_->FieldByName("NOME").SetAsString("ACEITO");
  tabela_->Post();
  const std::vector<Linha> linhas = Linhas();
  // Two rows here would mean that the refused attempt had left its row behind.
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].alterado, "ACEITO");
}

TEST_F(TrilhaAuditoriaTest, RowsOfARolledBackTransactionAreNeverWritten) {
  Registro();
  {
    // No Commit follows, so leaving the block undoes the edit, the insert and their queued rows.
    db::TTransaction t(Dm().Conexao);
    tabela_->Edit();
    tabela_->FieldByName("NOME").SetAsString("DESFEITO");
    tabela_->Post();
    tabela_->Append();
    tabela_->FieldByName("NOME").SetAsString("NOVO DESFEITO");
    tabela_->Post();
  }  // rolled back
  // Asks for the queue to be moved, so the zero below cannot come from rows that are merely still
  // waiting.
  Dm().GravarAuditoriaPendente();
  EXPECT_EQ(CountAudit(), 0);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM AUDITORIA_PENDENTE").AsInteger(), 0);
}

TEST_F(TrilhaAuditoriaTest, RowsOfACommittedTransactionReachTheAuditDatabaseAfterTheCommit) {
  Registro();
  db::TTransaction t(Dm().Conexao);
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("CONFIRMADO");
  tabela_->Post();
  // Nothing in the audit database while the change may still be undone.
  EXPECT_EQ(CountAudit(), 0);
  t.Commit();

  // The next write moves the queue first, so the rows keep their order.
  tabela_->Edit();
  // The transaction ended with Commit though t is still in scope, so this post stands on its own
  // and is written at once, after CONFIRMADO is taken from the queue.
  tabela_->FieldByName("CIDADE").SetAsString("MARINGÁ");
  tabela_->Post();
  const std::vector<Linha> linhas = Linhas();
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].alterado, "CONFIRMADO");
  EXPECT_EQ(linhas[1].alterado, "MARINGÁ");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM AUDITORIA_PENDENTE").AsInteger(), 0);
}

TEST_F(TrilhaAuditoriaTest, ARolledBackSavepointDropsOnlyItsOwnRows) {
  Registro();
  db::TTransaction t(Dm().Conexao);
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("FICA");
  tabela_->Post();
  {
    // Opened inside another transaction, this one acts as a savepoint: without a Commit its end
    // undoes SAI and its row, while FICA stays for the outer commit.
    db::TTransaction interna(Dm().Conexao);
    tabela_->Edit();
    tabela_->FieldByName("CIDADE").SetAsString("SAI");
    tabela_->Post();
  }
  t.Commit();
  Dm().GravarAuditoriaPendente();
  const std::vector<Linha> linhas = Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].alterado, "FICA");
}

TEST_F(TrilhaAuditoriaTest, WithoutTheAuditDatabaseNothingIsWrittenAndPostsStillWork) {
  // Auditing is switched off here, which lets changes through without a trail; the next test keeps
  // it on and closes the connection, and there changes are refused.
  Dm().FAuditoria = false;
  Registro();
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("SEM AUDITORIA");
  tabela_->Post();
  tabela_->Delete();
  Dm().Log("USUÁRIO ENTROU NO SISTEMA", 0, 1, "SUPERVISOR");
  EXPECT_EQ(CountAudit(), 0);
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG").AsInteger(), 0);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM AUDIT_TESTE").AsInteger(), 0);
}

TEST_F(TrilhaAuditoriaTest, AChangeIsRefusedWhileTheAuditDatabaseCannotBeReached) {
  Registro();
  // Only the connection is closed; auditing itself stays on, so a change that cannot be traced is
  // refused and the stored name stays as it was.
  Dm().ConnAuditoria.Close();
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("SEM RASTRO");
  EXPECT_THROW(tabela_->Post(), db::EDatabaseError);
  EXPECT_THROW(tabela_->Delete(), db::EDatabaseError);
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM AUDIT_TESTE").AsString(), "POSTO CENTRAL");
}

TEST_F(TrilhaAuditoriaTest, WhenItsAuditRowsCannotBeWrittenTheChangeIsNotMadeEither) {
  Registro();
  // Without the queue table the audit rows cannot be saved, though the audit database itself can
  // be reached. Since a change and its rows share one transaction, the edit, the delete and the
  // insert below must each fail as a whole.
  Conn().ExecSQL("DROP TABLE AUDITORIA_PENDENTE");
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("SEM RASTRO");
  EXPECT_THROW(tabela_->Post(), db::EDatabaseError);
  EXPECT_EQ(tabela_->State(), db::TDataSetState::Edit);  // the user may still correct or cancel
  tabela_->Cancel();
  EXPECT_THROW(tabela_->Delete(), db::EDatabaseError);
  tabela_->Append();
  tabela_->FieldByName("NOME").SetAsString("NOVO SEM RASTRO");
  EXPECT_THROW(tabela_->Post(), db::EDatabaseError);
  EXPECT_TRUE(tabela_->FieldByName("ID").IsNull());  // no key of an insert that was undone

  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM AUDIT_TESTE").AsInteger(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM AUDIT_TESTE").AsString(), "POSTO CENTRAL");
  EXPECT_EQ(CountAudit(), 0);
}

TEST_F(TrilhaAuditoriaTest, AChangeSavedWhileTheAuditDatabaseFailsKeepsItsRowsQueued) {
  Registro();
  // With the table renamed the connection still works and just the writing to AUDITORIA fails.
  // That does not undo the change: its row waits in the main database until
  // GravarAuditoriaPendente can move it.
  Audit().ExecSQL("ALTER TABLE AUDITORIA RENAME TO AUDITORIA_FORA");
  tabela_->Edit();
  tabela_->FieldByName("NOME").SetAsString("NA FILA");
  EXPECT_NO_THROW(tabela_->Post());  // the change and its rows are saved together
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM AUDIT_TESTE").AsString(), "NA FILA");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM AUDITORIA_PENDENTE").AsInteger(), 1);

  Audit().ExecSQL("ALTER TABLE AUDITORIA_FORA RENAME TO AUDITORIA");
  Dm().GravarAuditoriaPendente();
  const std::vector<Linha> linhas = Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].alterado, "NA FILA");
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM AUDITORIA_PENDENTE").AsInteger(), 0);
}

TEST_F(TrilhaAuditoriaTest, TheLogKeepsTheFunctionTheUserAndTheMoment) {
  Dm().Log("FUNÇÃO AUTORIZADA: Cancelar Pedido", 312, 4, "MARIA");
  db::TQuery q(Audit());
  q.SetSQL("SELECT * FROM LOG");
  q.SetFieldType("DATA", db::TFieldType::Date);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("FUNCAO").AsString(), "FUNÇÃO AUTORIZADA: Cancelar Pedido");
  EXPECT_EQ(q.FieldByName("ID_FUNCAO").AsInteger(), 312);
  EXPECT_EQ(q.FieldByName("ID_USUARIO").AsInteger(), 4);
  EXPECT_EQ(q.FieldByName("NOMEUSUARIO").AsString(), "MARIA");
  EXPECT_EQ(q.FieldByName("DATA").AsDateTime().Value(), Dm().sqlDataHojedata().AsDateTime().Value());
  EXPECT_FALSE(q.FieldByName("HORA").IsNull());
}

// An operation's outcome may be long (an authority's text); the row is cut
// inside the outcome, so that it still names the supervisor who released it.
TEST_F(TrilhaAuditoriaTest, ALongOutcomeIsCutBeforeTheSupervisorWhoReleasedIt) {
  Dm().FIDUsuario = 4;
  Dm().FNomeUsuario = "MARIA";
  // The station named in the row's text comes from the module, not from an argument of
  // LogOperacao.
  Dm().vNomeEstacao = "CAIXA-01";
  const std::string motivo(700, 'x');
  Dm().LogOperacao(9505, "ENVIO DE NF-e", "NF-e nº 7 série 1", "ERRO: " + motivo, "GERALDO");
  // Without a supervisor the row ends at the outcome, with no LIBERADO POR part.
  Dm().LogOperacao(9505, "ENVIO DE NF-e", "NF-e nº 8 série 1", "AUTORIZADA: Autorizado o uso da NF-e");
  const std::vector<std::string> log = [&] {
    std::vector<std::string> linhas;
    db::TQuery q(Audit());
    q.SetSQL("SELECT FUNCAO FROM LOG ORDER BY ID");
    for (q.Open(); !q.Eof(); q.Next()) linhas.push_back(q.FieldByName("FUNCAO").AsString());
    return linhas;
  }();
  ASSERT_EQ(log.size(), 2u);
  // The width is counted in characters, not bytes: º and Ç take two bytes each in UTF-8, so size()
  // would give a larger number.
  EXPECT_EQ(rtl::Utf8Length(log[0]), core::TTrilhaAuditoria::kLarguraFuncao);
  EXPECT_EQ(log[0].rfind("ENVIO DE NF-e: NF-e nº 7 série 1 - ESTAÇÃO CAIXA-01 - ERRO: xxx", 0), 0u) << log[0];
  EXPECT_TRUE(log[0].ends_with("xxx - LIBERADO POR GERALDO")) << log[0];
  EXPECT_EQ(log[1], "ENVIO DE NF-e: NF-e nº 8 série 1 - ESTAÇÃO CAIXA-01 - AUTORIZADA: Autorizado o uso da NF-e");
}

// A row that cannot be written is told, naming the operation and the
// document; the operation stands as it ended.
TEST_F(TrilhaAuditoriaTest, AnOperationRowThatCannotBeWrittenIsTold) {
  // Must exist before the call, as it catches the message that LogOperacao shows when the row
  // cannot be written.
  testing_ui::MessageRecorder mensagens;
  Dm().ConnAuditoria.Close();
  Dm().LogOperacao(9505, "ENVIO DE NF-e", "NF-e seq. 7 (sem número)", "FALHA: sem conexão");
  ASSERT_EQ(mensagens.Texts().size(), 1u);
  // Just the start of the message is compared; the text after it is left open and printed if the
  // check fails.
  EXPECT_EQ(mensagens.Texts()[0].rfind(
                "Não foi possível gravar na auditoria: ENVIO DE NF-e - NF-e seq. 7 (sem número). ", 0),
            0u)
      << mensagens.Texts()[0];
}

}  // namespace
