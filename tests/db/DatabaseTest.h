#pragma once
// A GoogleTest fixture: each test gets a fresh business database with the
// main schema applied and a fresh audit database with the audit schema.
// SQLite files in a temporary folder by default; PostgreSQL when
// TRUMO_TEST_PG holds a libpq connection text (a server where the user may
// create databases): two new databases per test, dropped afterwards, with
// names unique across parallel test processes.
//
//   class CaixaTest : public db::fixture::DatabaseTest {};
//   TEST_F(CaixaTest, Abre) { Conn().ExecSQL("INSERT INTO ..."); }

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"

namespace db::fixture {

// The engine the database tests run on in this process.
TEngine TestEngine();
// "SQLite" or "PostgreSQL", for test names and messages.
std::string TestEngineName();

class DatabaseTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  TConnection& Conn() { return *main_; }
  TConnection& Audit() { return *audit_; }
  const ConnectionParams& MainParams() const { return mainParams_; }
  const ConnectionParams& AuditParams() const { return auditParams_; }
  TEngine Engine() const { return mainParams_.Engine; }

  // Another open connection to the same business database (a second station
  // or a worker thread); owned by the caller.
  std::unique_ptr<TConnection> OpenSecondConnection() const;
  // A folder of the test for files (removed afterwards).
  std::string TempFolder() const;
  // A further empty database of the test on the same engine (a program's own
  // database such as the SMS queue): a file of the test folder on SQLite, a
  // new database on the server on PostgreSQL; removed afterwards.
  ConnectionParams OutroBanco(const std::string& sufixo);

  // Makes the business database refuse ("falha injetada") every row of
  // `tabela` that meets `condicao` (NEW.<column> names the row's values) on
  // an INSERT, or on an UPDATE when `operacao` says so.
  // After rows written with explicit keys: the table's own numbering goes on
  // past them (a PostgreSQL identity does not see explicit keys).
  void SeguirChaves(const std::string& tabela);

  void RecusarInsercao(const std::string& tabela, const std::string& condicao = "1 = 1",
                       const std::string& operacao = "INSERT");
  // Takes that refusal away again.
  void RetirarRecusa(const std::string& tabela, const std::string& operacao = "INSERT");

  // Whether SetUp applies the schema sets (a test of the migrations turns
  // them off in its constructor).
  bool applyMainSchema_ = true;
  bool applyAuditSchema_ = true;
  // Where SetUp puts the SQLite files (a disk of the test's own); empty: the
  // test's temporary folder.
  std::string sqliteFolder_;

private:
  struct Resources;
  std::shared_ptr<Resources> resources_;
  ConnectionParams mainParams_, auditParams_;
  std::unique_ptr<TConnection> main_, audit_;
};

}  // namespace db::fixture
