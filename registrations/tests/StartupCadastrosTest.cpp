/*
 * Runs a start-up on an installation made for the test, opens the master-data module on the core
 * module that results, and follows one company edit into the audit database. Order matters: the
 * profile is picked before DataModuleCreate, and the tax table is in place before TdmCadastros
 * opens, since opening loads it.
 */
#include <gtest/gtest.h>

#include "core/screens/base/tests/StartupFixture.h"
#include "platform/db/Query.h"
#include "registrations/dmCadastros.h"

namespace {

// The master-data module as the entry routine creates it: after a completed
// start-up, on the chosen profile's connections.
class StartupCadastrosTest : public StartupFixture {};

TEST_F(StartupCadastrosTest, OpensOnTheConnectionsOfACompletedStartUp) {
  CreateInstallation();
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer);
  auto modulo = NewModule();
  modulo->DataModuleCreate();
  ASSERT_TRUE(modulo->InicializacaoConcluida);
  ASSERT_TRUE(modulo->FAuditoria);

  modulo->Conexao.ExecSQL("UPDATE CONTRIBUINTE SET UF = 'MG'");
  // Drops the row held from before the update, so that the next read finds MG and the file written
  // below is the one looked for.
  modulo->Contribuinte.Close();
  testing_support::WriteFile(File("IBPT/TabelaIBPTaxMG.csv"),
                             "cabecalho\n27101259;;0;Gasolina;13.45;16.20;18.00;0.00;01/01/2025;"
                             "30/06/2025;A;25.1.A;IBPT\n");

  registrations::TdmCadastros cadastros(*modulo);
  cadastros.DataModuleCreate();
  EXPECT_TRUE(messages.Messages().empty());
  ASSERT_FALSE(cadastros.Contribuinte.IsEmpty());
  // The header line is not counted: two lines in the file, one record.
  EXPECT_EQ(cadastros.tmpCadastro.RecordCount(), 1);

  // A change of the company record lands in the installation's audit file.
  modulo->FNomeUsuario = "ADMIN";
  cadastros.Contribuinte.Edit();
  cadastros.Contribuinte.FieldByName("FONE1").SetAsString("(41) 3333-4444");
  cadastros.Contribuinte.Post();
  db::TQuery auditoria(modulo->ConnAuditoria);
  auditoria.SetSQL("SELECT TABELA, CAMPO, VALOR_ALTERADO, USUARIO, OPERACAO FROM AUDITORIA");
  auditoria.Open();
  // One row for the whole post: only FONE1 got a new value, and fields left as they were write
  // nothing.
  ASSERT_EQ(auditoria.RecordCount(), 1);
  EXPECT_EQ(auditoria.FieldByName("TABELA").AsString(), "Contribuinte");
  EXPECT_EQ(auditoria.FieldByName("CAMPO").AsString(), "FONE1");
  EXPECT_EQ(auditoria.FieldByName("VALOR_ALTERADO").AsString(), "(41) 3333-4444");
  EXPECT_EQ(auditoria.FieldByName("USUARIO").AsString(), "ADMIN");
  EXPECT_EQ(auditoria.FieldByName("OPERACAO").AsString(), "ALTERAÇÃO");

  modulo->Log("USUÁRIO ENTROU NO SISTEMA", 0, 1, "ADMIN");
  EXPECT_EQ(modulo->ConnAuditoria.ExecScalar("SELECT COUNT(*) FROM LOG").AsInteger(), 1);
  const std::int64_t primeiro = modulo->CreateID("TNOTA");
  // Two calls in a row for the same name give consecutive numbers.
  EXPECT_EQ(modulo->CreateID("TNOTA"), primeiro + 1);
}

}  // namespace
