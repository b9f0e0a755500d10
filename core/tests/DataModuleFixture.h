#pragma once
// A main data module on the fixture's fresh business and audit databases:
// both connections open, the REST path on the business connection, the
// audit trail on, a logged-in user and the business date read, and the data
// folder in the test's temporary folder.

#include <memory>

#include "core/dm.h"
#include "tests/db/DatabaseTest.h"

class DataModuleTest : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    dm_ = std::make_unique<core::Tdm>();
    dm_->vCaminho = TempFolder();
    dm_->Conexao.SetParams(MainParams());
    dm_->Conexao.Open();
    dm_->ConnAuditoria.SetParams(AuditParams());
    dm_->ConnAuditoria.Open();
    dm_->FAuditoria = true;
    dm_->RESTDataBase.Open("", 0, "", "");
    dm_->FNomeUsuario = "SUPERVISOR";
    dm_->LerDataHoje();
  }
  void TearDown() override {
    dm_.reset();  // its connections close before the databases are dropped
    DatabaseTest::TearDown();
  }

  core::Tdm& Dm() { return *dm_; }

  // The audit database as it stands.
  long long CountAudit(const std::string& where = "1 = 1") {
    return Audit().ExecScalar("SELECT COUNT(*) FROM AUDITORIA WHERE " + where).AsInteger();
  }

private:
  std::unique_ptr<core::Tdm> dm_;
};
