/*
 * Exercises the master-data module on a test database: what opens with it, how single rows are
 * fetched, what its statements change, which writes reach the audit and how the state's tax table
 * is loaded. A test first stores its rows and files, then calls DataModuleCreate, which opens the
 * tables and reads the tax file. From there AbrirProduto and AbrirCliente bring in one master row
 * at a time, and the detail tables follow it. Tests that need only the queries or the file name
 * work on the module without opening it. Results are checked in the datasets and, through Contar
 * and CountAudit, in what was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/tests/DataModuleFixture.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "registrations/dmCadastros.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using registrations::TdmCadastros;

// Gives each test a core module from the base fixture, two stored companies and a TdmCadastros
// built on them. The data folder is the core module's vCaminho, so tax tables are written there.
class dmCadastrosTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Companies stored out of id order: the company record is the lowest id.
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, NOMEFANTASIA, UF) "
                   "VALUES (9, 'FILIAL', 'FILIAL', 'SC')");
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, NOMEFANTASIA, UF) "
                   "VALUES (3, 'POSTO MATRIZ LTDA', 'POSTO MATRIZ', 'PR')");
    // Built but not opened here: a test calls DataModuleCreate itself once its rows and files are
    // in place, because rows stored later would not be seen by tables already read.
    cad_ = std::make_unique<TdmCadastros>(Dm());
  }
  void TearDown() override {
    // Goes before the base fixture's teardown, since the module was built on Dm() and must not
    // outlive it.
    cad_.reset();
    DataModuleTest::TearDown();
  }

  TdmCadastros& Cad() { return *cad_; }

  void Tabela(const std::string& uf, const std::string& linhas) {
    const std::filesystem::path pasta = std::filesystem::path(Dm().vCaminho) / "IBPT";
    std::filesystem::create_directories(pasta);
    testing_support::WriteFile(pasta / ("TabelaIBPTax" + uf + ".csv"),
                               "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                               "vigenciainicio;vigenciafim;chave;versao;fonte\n" +
                                   linhas);
  }

  // Asks the database itself and not the module's datasets, so it shows what was stored even when
  // a dataset holds something else in memory.
  long long Contar(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params).AsInteger();
  }

  // Records from the fixture's construction on, so a test can also demand that opening the module
  // showed no message at all.
  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<TdmCadastros> cad_;
};

TEST_F(dmCadastrosTest, OpensTheCompanyRecordAndNoRegistryWholeOnAFreshDatabase) {
  Cad().DataModuleCreate();
  EXPECT_TRUE(mensagens_.Messages().empty());
  // Id 9 was stored first, so getting 3 shows that insertion order does not decide.
  EXPECT_EQ(Cad().Contribuinte.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(Cad().Contribuinte.FieldByName("NOMEFANTASIA").AsString(), "POSTO MATRIZ");
  EXPECT_EQ(Dm().ContribuinteCadastros, &Cad().Contribuinte) << "the record each login narrows";
  // Both companies are listed here, although Contribuinte stands on a single one.
  EXPECT_EQ(Cad().LOJA.RecordCount(), 2);
  EXPECT_TRUE(Cad().PERFIL.Active());
  EXPECT_TRUE(Cad().Produtos.FieldByName("ID").ReadOnly);
  EXPECT_TRUE(Cad().Produtos.IsEmpty()) << "no product is read until one is asked for";
  EXPECT_TRUE(Cad().Clientes.Active());
  EXPECT_TRUE(Cad().Clientes.IsEmpty()) << "nor a customer";

  for (db::TTable* t : {&Cad().DEPOSITO, &Cad().USUARIO, &Cad().Clientes, &Cad().CLIENTES_VEICULO,
                        &Cad().CLIENTES_OCORENCIA, &Cad().TNOTADUPLICATA, &Cad().NOTA_CREDITO,
                        &Cad().produtos_ficha, &Cad().produtos_transf, &Cad().PRODUTOS_DEPOSITO,
                        &Cad().PRODUTOS_COMP, &Cad().PRODUTOS_GRADE, &Cad().PRODUTOS_APLIC,
                        &Cad().PRODUTOS_SIMILAR}) {
    EXPECT_TRUE(t->Active()) << t->Name();
    // These two may hold rows on a fresh database, so only their being open is checked.
    if (t != &Cad().DEPOSITO && t != &Cad().USUARIO) {
      EXPECT_TRUE(t->IsEmpty()) << t->Name();
    }
  }
  // Opened by the screens and rules that use them (the station tables each
  // time the station tree opens, the cheques by the cheque screen's filter).
  for (db::TTable* t : {&Cad().TABELA_PRODUTO, &Cad().MAPA_GAS, &Cad().MAPA_GAS_ENTRADA, &Cad().MAPA_GAS_SAIDA,
                        &Cad().ProdutosRapida, &Cad().TANQUES, &Cad().BOMBAS, &Cad().BICOS, &Cad().GRUPOSGERAL,
                        &Cad().TIPOS_CLIENTE, &Cad().Grupos, &Cad().VENDEDOR, &Cad().CARTAO_ID,
                        &Cad().TABELA_PRECO, &Cad().TIPOS_PAG, &Cad().VEICULOS, &Cad().FICHA, &Cad().FICHA_ITEM,
                        &Cad().CONTABILISTA, &Cad().UNIDADES, &Cad().CF_BANDEIRA, &Cad().FATOR,
                        &Cad().Cheques_local, &Cad().CONTAS, &Cad().TCFOP, &Cad().PLANO_CONTAS,
                        &Cad().PLANO_CONTAS_CONFIG})
    EXPECT_FALSE(t->Active()) << t->Name();
}

TEST_F(dmCadastrosTest, EveryStatementCompilesOnTheDatabase) {
  // Counts the statements really prepared, for the check after the loop.
  int comSql = 0;
  for (db::TQuery* q : Cad().Consultas()) {
    // A query without text has nothing to prepare and is left out of the count.
    if (q->SQL().empty()) continue;
    ++comSql;
    // Preparing has the server parse the statement against the real schema without running it, so
    // a wrong table or column name shows up here and no data changes.
    EXPECT_NO_THROW(q->Prepare()) << q->Name() << ": " << q->SQL();
    q->Unprepare();
  }
  // Guards the loop itself: if Consultas() returned nothing, or queries without text, no Prepare
  // could fail and the test would pass having checked nothing.
  EXPECT_GT(comSql, 95);
}

// Only 'S' takes a product out; 'N', null and the empty text all count as active. The null row is
// the delicate one: in SQL a bare INATIVO <> 'S' is not true for null and would lose product 103.
TEST_F(dmCadastrosTest, InactiveProductsAreLeftOutOfTheProductTable) {
  Conn().ExecSQL(
      "INSERT INTO PRODUTOS (ID, DESCRICAO, INATIVO) VALUES (101, 'ATIVO', 'N'), (102, 'INATIVO', 'S'),"
      " (103, 'SEM MARCA', NULL), (104, 'VAZIO', '')");
  Cad().DataModuleCreate();
  for (const auto& [id, descricao] : {std::pair{101, "ATIVO"}, std::pair{103, "SEM MARCA"}, std::pair{104, "VAZIO"}}) {
    SCOPED_TRACE(descricao);
    ASSERT_TRUE(Cad().AbrirProduto(id));
    EXPECT_EQ(Cad().Produtos.RecordCount(), 1);
    EXPECT_EQ(Cad().Produtos.FieldByName("DESCRICAO").AsString(), descricao);
  }
  EXPECT_FALSE(Cad().AbrirProduto(102));
  // Product 104 was loaded just before, so an empty table shows that a refused request also clears
  // the previous row.
  EXPECT_TRUE(Cad().Produtos.IsEmpty());
  EXPECT_FALSE(Cad().AbrirProduto(999)) << "no such product";
}

TEST_F(dmCadastrosTest, TheProductTableHoldsTheProductAskedForWithItsDetails) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, ESTOQUE) VALUES (101, 'CAMISETA', 1), (102, 'OLEO', 2)");
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO) VALUES (101, '101000001', 'P'),"
                 " (101, '101000002', 'M')");
  Cad().DataModuleCreate();
  // Two rows are stored for product 101, but with no current product the detail table has no
  // master to follow and stays empty.
  EXPECT_TRUE(Cad().PRODUTOS_GRADE.IsEmpty());

  ASSERT_TRUE(Cad().AbrirProduto(101));
  EXPECT_EQ(Cad().PRODUTOS_GRADE.RecordCount(), 2);
  ASSERT_TRUE(Cad().AbrirProduto(102));
  EXPECT_TRUE(Cad().PRODUTOS_GRADE.IsEmpty());

  // Asked for again, the product is read again; a pending edit is posted first.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 5 WHERE ID = 102");
  // The update went past the dataset, which still holds a stock of 2. Reading 5 proves a second
  // read; skipping the query because 102 is already current would keep the old figure.
  ASSERT_TRUE(Cad().AbrirProduto(102));
  EXPECT_DOUBLE_EQ(Cad().Produtos.FieldByName("ESTOQUE").AsFloat(), 5);
  Cad().Produtos.Edit();
  Cad().Produtos.FieldByName("DESCRICAO").SetAsString("OLEO 20W50");
  // Moving to another product ends the edit on 102 without a call to Post by the test.
  ASSERT_TRUE(Cad().AbrirProduto(101));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS WHERE DESCRICAO = 'OLEO 20W50'"), 1);

  // A new product stays the table's row when the table is read again.
  Cad().Produtos.Append();
  Cad().Produtos.FieldByName("DESCRICAO").SetAsString("FILTRO");
  Cad().Produtos.Post();
  // Taken after the post, when the new row has its id.
  const std::int64_t novo = Cad().Produtos.FieldByName("ID").AsInteger();
  // The last product asked for was 101. A refresh still bound to that id would bring CAMISETA back
  // in place of FILTRO.
  Cad().Produtos.Refresh();
  ASSERT_EQ(Cad().Produtos.RecordCount(), 1);
  EXPECT_EQ(Cad().Produtos.FieldByName("ID").AsInteger(), novo);
}

TEST_F(dmCadastrosTest, DetailTablesFollowTheCurrentRowOfTheirMaster) {
  // Explicit ids above the ones the database hands out to new rows.
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (101, 1, 'ANA'), (102, 1, 'BRUNO')");
  // Customer 101 has balances of 50, 0 and 30 in handles 2, 4 and 6. Handle 6 carries a payment
  // date, so a filter on that date instead of the balance would drop it and keep the settled 4.
  // For customer 102, handle 8 is stored first but falls due after 10, so id order and due order
  // disagree.
  Conn().ExecSQL(
      "INSERT INTO TNOTADUPLICATA (HANDLE, FK_CLIENTE, TIPO, SALDO, DVENCIMENTO, DATA_PAG_ULT) VALUES "
      "(2, 101, 'V', 50, :D1, NULL), (4, 101, 'V', 0, :D1, NULL), (6, 101, 'V', 30, :D2, :D1), "
      "(8, 102, 'V', 70, :D2, NULL), (10, 102, 'V', 10, :D1, NULL)",
      {{"D1", rtl::StrToDate("10/01/2025")}, {"D2", rtl::StrToDate("10/02/2025")}});
  Conn().ExecSQL("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA) VALUES (102, 'ABC1D23')");
  Cad().DataModuleCreate();
  EXPECT_TRUE(Cad().TNOTADUPLICATA.IsEmpty()) << "no customer is read until one is asked for";

  ASSERT_TRUE(Cad().AbrirCliente(101));
  ASSERT_EQ(Cad().Clientes.FieldByName("RAZAOSOCIAL").AsString(), "ANA");
  // Open instalments only: not the settled one; the partly paid one is still open.
  ASSERT_EQ(Cad().TNOTADUPLICATA.RecordCount(), 2);
  // Handles 2 and 6 remain, and 2 comes first because D1 is before D2.
  EXPECT_EQ(Cad().TNOTADUPLICATA.FieldByName("HANDLE").AsInteger(), 2);
  EXPECT_TRUE(Cad().CLIENTES_VEICULO.IsEmpty());

  ASSERT_TRUE(Cad().AbrirCliente(102));
  ASSERT_EQ(Cad().TNOTADUPLICATA.RecordCount(), 2);
  EXPECT_EQ(Cad().TNOTADUPLICATA.FieldByName("HANDLE").AsInteger(), 10);  // earliest due first
  EXPECT_EQ(Cad().CLIENTES_VEICULO.RecordCount(), 1);

  // A new customer has nothing yet.
  Cad().Clientes.Append();
  Cad().Clientes.FieldByName("RAZAOSOCIAL").SetAsString("CARLA");
  Cad().Clientes.FieldByName("TIPO_CAD").SetAsInteger(1);
  // The post makes CARLA the current master row, so the details must let go of the two instalments
  // and the vehicle of customer 102.
  Cad().Clientes.Post();
  EXPECT_TRUE(Cad().TNOTADUPLICATA.IsEmpty());
  EXPECT_TRUE(Cad().CLIENTES_VEICULO.IsEmpty());
  // Read again, the table keeps the new customer.
  const std::int64_t nova = Cad().Clientes.FieldByName("ID").AsInteger();
  Cad().Clientes.Refresh();
  ASSERT_EQ(Cad().Clientes.RecordCount(), 1);
  EXPECT_EQ(Cad().Clientes.FieldByName("ID").AsInteger(), nova);
  // A failed request leaves no customer behind, hence no details either.
  EXPECT_FALSE(Cad().AbrirCliente(999)) << "no such customer";
  EXPECT_TRUE(Cad().CLIENTES_VEICULO.IsEmpty());
}

TEST_F(dmCadastrosTest, DirectPostsAreAuditedAndRestStatementsAreNot) {
  // Stored as the customer rules leave a row, so that the edit changes the city only.
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, CIDADE, PESSOA, CPF_CNPJ, ID_CONTRIBUINTE) "
                 "VALUES (105, 1, 'ANA', 'CURITIBA', 'F', '00000000000', 3)");
  Cad().DataModuleCreate();
  ASSERT_TRUE(Cad().AbrirCliente(105));

  Cad().Clientes.Edit();
  Cad().Clientes.FieldByName("CIDADE").SetAsString("PONTA GROSSA");
  Cad().Clientes.Post();
  EXPECT_EQ(CountAudit("TABELA = 'Clientes' AND CAMPO = 'CIDADE' AND CHAVE = 'ID: 105' AND "
                       "VALOR_ANTERIOR = 'CURITIBA' AND VALOR_ALTERADO = 'PONTA GROSSA'"),
            1);
  // The total, without a condition, shows that the post wrote no row for a field other than
  // CIDADE.
  EXPECT_EQ(CountAudit(), 1);

  Cad().qryClienteE.ParamByName("ID").SetAsInteger(105);
  // The statement has a parameter for each of these columns, so they are filled from the stored
  // row and the update changes nothing else. CIDADE must be set after the loop, which would
  // otherwise put CURITIBA back.
  for (const std::string& coluna : TdmCadastros::ColunasClientes())
    Cad().qryClienteE.ParamByName(coluna).SetValue(
        Conn().ExecScalar("SELECT " + coluna + " FROM CLIENTES WHERE ID = 105"));
  Cad().qryClienteE.ParamByName("CIDADE").SetAsString("CASTRO");
  EXPECT_EQ(Cad().qryClienteE.ExecSQL(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE CIDADE = 'CASTRO'"), 1);
  // Still the single row of the earlier post: a statement run through ExecSQL adds nothing to the
  // audit.
  EXPECT_EQ(CountAudit(), 1);

  // The delete writes one row per field, keyed as the post was.
  Cad().Clientes.Refresh();
  Cad().Clientes.Delete();
  // Tied to FieldCount, so fields without a value must get their row too.
  EXPECT_EQ(CountAudit("OPERACAO = 'EXCLUSÃO' AND CHAVE = 'ID: 105'"), Cad().Clientes.FieldCount());
}

// Writes once through a statement and once through a dataset inside the same transaction, first
// abandoned and then committed, and expects both writes and the audit to share the outcome.
TEST_F(dmCadastrosTest, BothPathsCommitOrRollBackAsOneUnit) {
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (105, 1, 'ANA')");
  Cad().DataModuleCreate();
  ASSERT_TRUE(Cad().AbrirCliente(105));
  // Clears each column first, so those not set afterwards go in as null and the second call
  // carries nothing over from the first.
  auto incluirPeloRest = [this](const std::string& nome) {
    for (const std::string& coluna : TdmCadastros::ColunasClientes())
      Cad().qryClienteI.ParamByName(coluna).Clear();
    Cad().qryClienteI.ParamByName("TIPO_CAD").SetAsInteger(1);
    Cad().qryClienteI.ParamByName("RAZAOSOCIAL").SetAsString(nome);
    Cad().qryClienteI.ExecSQL();
  };
  auto alterarDireto = [this](const std::string& cidade) {
    Cad().Clientes.Edit();
    Cad().Clientes.FieldByName("CIDADE").SetAsString(cidade);
    Cad().Clientes.Post();
  };

  {
    // Leaving the scope without Commit rolls back, which undoes both the insert and the dataset's
    // post.
    db::TTransaction t(Dm().Conexao);
    incluirPeloRest("DESFEITO");
    alterarDireto("DESFEITA");
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE RAZAOSOCIAL = 'DESFEITO'"), 0);
  // ANA was stored without a city, so finding one at all would mean that the post had survived.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE CIDADE IS NOT NULL"), 0);
  // Writes out whatever is pending before the count. Without this call an audit row still waiting
  // in the queue would go unnoticed, and the zero would prove nothing about the rollback.
  Dm().GravarAuditoriaPendente();
  EXPECT_EQ(CountAudit(), 0);

  Cad().Clientes.Refresh();
  {
    // The dataset was refreshed first, so this edit starts from the stored row and not from the
    // city posted in the abandoned transaction.
    db::TTransaction t(Dm().Conexao);
    incluirPeloRest("CONFIRMADO");
    alterarDireto("LAPA");
    // Has to come before the scope ends; the queued audit row for LAPA is written only after it.
    t.Commit();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE RAZAOSOCIAL = 'CONFIRMADO'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE CIDADE = 'LAPA'"), 1);
  Dm().GravarAuditoriaPendente();
  EXPECT_EQ(CountAudit("CAMPO = 'CIDADE' AND VALOR_ALTERADO = 'LAPA'"), 1);
}

TEST_F(dmCadastrosTest, ListStatementsChangeOnlyTheRowTheyName) {
  // A field is renamed in its own sheet only.
  Conn().ExecSQL("INSERT INTO FICHA_ITEM (ID_FICHA, CAMPO, ORDEM) VALUES (1, 'COR', 1), (2, 'COR', 1)");
  // CAMPOW is the name the field has now and CAMPO the one to store, so the row can be found while
  // its key changes. COR stands in sheets 1 and 2; one changed row shows that ID_FICHA narrows the
  // match as well.
  db::TQuery& ficha = Cad().qryFichaItemE;
  ficha.ParamByName("ID_FICHA").SetAsInteger(1);
  ficha.ParamByName("CAMPO").SetAsString("COR EXTERNA");
  ficha.ParamByName("ORDEM").SetAsInteger(2);
  ficha.ParamByName("CAMPOW").SetAsString("COR");
  EXPECT_EQ(ficha.ExecSQL(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM FICHA_ITEM WHERE ID_FICHA = 2 AND CAMPO = 'COR'"), 1);

  // Changing an active card leaves the cancelled card of the same number as history.
  Conn().ExecSQL(
      "INSERT INTO CARTAO_ID (ID_VENDEDOR, IDENTFID, DATA_CANC, MOTIVO) VALUES (4, 'A1', :D, 'PERDIDO'), "
      "(4, 'A1', NULL, NULL)",
      {{"D", rtl::StrToDate("02/01/2025")}});
  // Two rows share seller 4 and number A1. One changed row means the match also looks at the
  // cancellation, since seller and number alone would hit both.
  db::TQuery& cartao = Cad().qryCartaoIDE;
  cartao.ParamByName("ID_VENDEDOR").SetAsInteger(4);
  cartao.ParamByName("IDENTFID").SetAsString("B2");
  // The null is given a type, because the value alone does not tell what kind of parameter it is.
  cartao.ParamByName("DATA_CANC").Clear(db::TFieldType::Date);
  cartao.ParamByName("MOTIVO").Clear(db::TFieldType::String);
  cartao.ParamByName("ID_VENDEDORW").SetAsInteger(4);
  cartao.ParamByName("IDENTFIDW").SetAsString("A1");
  EXPECT_EQ(cartao.ExecSQL(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CARTAO_ID WHERE IDENTFID = 'A1' AND MOTIVO = 'PERDIDO'"), 1);
  // At this point A1 is cancelled and B2 is active. Once B2 gets its date, no row without one is
  // left, hence the count of 0.
  db::TQuery& cancelar = Cad().qryCartaoIDD;
  cancelar.ParamByName("ID_VENDEDOR").SetAsInteger(4);
  cancelar.ParamByName("IDENTFID").SetAsString("B2");
  cancelar.ParamByName("DATA_CANC").SetAsDate(rtl::StrToDate("03/03/2025"));
  cancelar.ParamByName("MOTIVO").SetAsString("DANIFICADO");
  EXPECT_EQ(cancelar.ExecSQL(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CARTAO_ID WHERE DATA_CANC IS NULL"), 0);

  // Saving a seller without a new password keeps the stored one.
  Conn().ExecSQL("INSERT INTO VENDEDOR (ID, NOME, SENHA) VALUES (4, 'JOAO', 'hash-antigo')");
  db::TQuery& vendedor = Cad().qryVendedorE;
  for (const char* c : {"CPF", "RG", "FONE1", "FONE2", "EMAIL", "META", "COMISSAO", "INATIVO", "ID_CONTRIBUINTE"})
    vendedor.ParamByName(c).Clear();
  vendedor.ParamByName("NOME").SetAsString("JOAO DA SILVA");
  // Null stands for no new password. A statement that stored the parameter as it came would wipe
  // the hash each time a seller's name or phone was edited.
  vendedor.ParamByName("SENHA").Clear(db::TFieldType::String);
  vendedor.ParamByName("ID").SetAsInteger(4);
  EXPECT_EQ(vendedor.ExecSQL(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT SENHA FROM VENDEDOR WHERE ID = 4").AsString(), "hash-antigo");

  // A unit's own code can change, also when it has no description.
  Conn().ExecSQL("INSERT INTO UNIDADES (UNIDADE, DESCRICAO) VALUES ('UN', NULL)");
  db::TQuery& unidade = Cad().qryUnidadesE;
  unidade.ParamByName("UNIDADE").SetAsString("UND");
  unidade.ParamByName("DESCRICAO").SetAsString("UNIDADE");
  unidade.ParamByName("UNIDADEW").SetAsString("UN");
  // The old description is part of the match and here it is null. In SQL a comparison with = is
  // never true against null, so a plain DESCRICAO = :DESCRICAOW would change 0 rows instead of 1.
  unidade.ParamByName("DESCRICAOW").Clear(db::TFieldType::String);
  EXPECT_EQ(unidade.ExecSQL(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM UNIDADES WHERE UNIDADE = 'UND'"), 1);
}

TEST_F(dmCadastrosTest, LoadsTheIBPTTableOfTheCompanysState) {
  Tabela("PR",
         "27101259;;0;Gasolina;13.45;16.20;29.00;0.00;01/01/2025;30/06/2025;A;25.1.A;IBPT\n"
         "22071000;01;0;Etanol;11.43;13.95;18.00;0.00;01/01/2025;30/06/2025;A;25.1.A;IBPT\n");
  // Company 9 is in SC, so this table belongs to a stored company too. Two records, and not one or
  // three, show that the state of company 3 alone chose the file.
  Tabela("SC", "99999999;;0;Outro estado;1;1;1;1;01/01/2025;30/06/2025;A;25.1.A;IBPT\n");
  Cad().DataModuleCreate();
  db::TClientDataSet& ibpt = Cad().tmpCadastro;
  ASSERT_EQ(ibpt.RecordCount(), 2);
  // The load leaves the cursor on the first record, not on the last one added.
  EXPECT_EQ(ibpt.RecNo(), 1);
  ASSERT_TRUE(ibpt.Locate("NCM", {"22071000"}));
  // The text 01 is read as the number 1.
  EXPECT_EQ(ibpt.FieldByName("Ex").AsInteger(), 1);
  EXPECT_EQ(ibpt.FieldByName("Tabela").AsInteger(), 0);
  // The four rates come from the fifth to the eighth column in file order: 11.43 national, 13.95
  // imported, 18.00 state and 0.00 municipal. Swapped columns would show here, as the values all
  // differ.
  EXPECT_DOUBLE_EQ(ibpt.FieldByName("AliqFederal").AsFloat(), 11.43);
  EXPECT_DOUBLE_EQ(ibpt.FieldByName("AliqInternacional").AsFloat(), 13.95);
  EXPECT_DOUBLE_EQ(ibpt.FieldByName("AliqEstadual").AsFloat(), 18.0);
  EXPECT_DOUBLE_EQ(ibpt.FieldByName("AliqMunicipal").AsFloat(), 0.0);
  ASSERT_TRUE(ibpt.Locate("NCM", {"27101259"}));
  // An empty column becomes null and not 0, so a code without an exception can be told from one
  // numbered zero.
  EXPECT_TRUE(ibpt.FieldByName("Ex").IsNull());
}

// The Etanol line ends after 7 of the 13 columns. It is skipped without a message, and the
// complete Diesel line after it shows that reading goes on.
TEST_F(dmCadastrosTest, AShortLineOfTheIBPTTableIsLeftOutAndTheRestIsLoaded) {
  Tabela("PR",
         "27101259;;0;Gasolina;13.45;16.20;29.00;0.00;01/01/2025;30/06/2025;A;25.1.A;IBPT\n"
         "22071000;;0;Etanol;11.43;13.95;18.00\n"
         "27101921;;0;Diesel;13.45;16.20;12.00;0.00;01/01/2025;30/06/2025;A;25.1.A;IBPT\n");
  Cad().DataModuleCreate();
  EXPECT_TRUE(mensagens_.Messages().empty());
  ASSERT_EQ(Cad().tmpCadastro.RecordCount(), 2);
  EXPECT_FALSE(Cad().tmpCadastro.Locate("NCM", {"22071000"}));
  EXPECT_TRUE(Cad().tmpCadastro.Locate("NCM", {"27101921"}));
}

// Here the line has all its columns, but dezoito is not a number. Unlike a short line, this stops
// the load and is reported.
TEST_F(dmCadastrosTest, AMalformedIBPTTableIsReportedAndNothingOfItIsLoaded) {
  Tabela("PR",
         "27101259;;0;Gasolina;13.45;16.20;29.00;0.00;01/01/2025;30/06/2025;A;25.1.A;IBPT\n"
         "22071000;;0;Etanol;11.43;13.95;dezoito;0.00;01/01/2025;30/06/2025;A;25.1.A;IBPT\n");
  Cad().DataModuleCreate();
  // The Gasolina line before the bad one was well formed, yet it is not kept: a partly loaded
  // table would look like a whole one.
  EXPECT_TRUE(Cad().tmpCadastro.IsEmpty());
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  EXPECT_NE(mensagens_.Messages()[0].text.find("linha 3"), std::string::npos) << mensagens_.Messages()[0].text;
  EXPECT_NE(mensagens_.Messages()[0].text.find("TabelaIBPTaxPR.csv"), std::string::npos);
  // The module still opens.
  EXPECT_TRUE(Cad().Clientes.Active());
}

TEST_F(dmCadastrosTest, TheIBPTFileNameComesFromACheckedState) {
  struct Caso {
    const char* uf;
    const char* arquivo;  // relative to the data folder; empty: no file looked for
  };
  // Lower case is raised, so sp gives SP, and an empty state gives the name without a suffix. A
  // value with anything but letters, such as ./ or P1, yields no path, which keeps stray
  // characters out of the file name.
  const Caso casos[] = {{"PR", "IBPT/TabelaIBPTaxPR.csv"},
                        {"sp", "IBPT/TabelaIBPTaxSP.csv"},
                        {"", "IBPT/TabelaIBPTax.csv"},
                        {"./", ""},
                        {"P1", ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.uf);
    // Sets the state on both companies, so it does not matter which of them is read.
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET UF = :UF", {{"UF", std::string(c.uf)}});
    // Without closing, the row read for the previous case would still supply its state.
    Dm().Contribuinte.Close();
    // Tests the first character: an empty expectation must stay an empty text and not become the
    // data folder with a slash.
    const std::string esperado = *c.arquivo ? Dm().vCaminho + "/" + c.arquivo : "";
    EXPECT_EQ(Cad().ArquivoTabelaIBPT(), esperado);
  }
}

}  // namespace
