// The rules and calculated fields of the master-data module's direct tables.

#include <gtest/gtest.h>

#include "core/StartupServices.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "registrations/RegrasCadastro.h"
#include "registrations/dmCadastros.h"
#include "tests/ui/ScreenTest.h"

namespace {

using registrations::CalcularEncargos;
using registrations::ERegraCadastro;
using registrations::TdmCadastros;
using registrations::TRegraJuros;

// Id of the company that SetUp inserts and that stamped rows must carry. The SQL in SetUp and in
// the stamp test repeats it as a plain 3, so a change here must be made there too.
constexpr int kEmpresa = 3;

// Common ground for the rule tests: a database with two companies and a TdmCadastros over it. A
// test puts its starting rows in by SQL, calls DataModuleCreate and then works through the tables,
// so the rules run on Append and Post while the SQL rows bypass them.
class RegrasCadastroTest : public DataModuleTest {
protected:
  // Only constructs the data module; DataModuleCreate is left to each test, because starting rows,
  // and in one test a replaced date function, have to be in place before it runs.
  void SetUp() override {
    DataModuleTest::SetUp();
    // The company record is the lowest id; the other company's id must not be stamped.
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF) VALUES (9, 'FILIAL', 'SC')");
    // Interest 3, fine 2, type 'P' and no grace days. The instalment test reads its charges from
    // this row: 100 due ten days ago must give a fine of 2 and interest of 1.
    Conn().ExecSQL(
        "INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF, JUROS, MULTA, TIPO_JUROS, DIAS) "
        "VALUES (3, 'POSTO', 'PR', 3, 2, 'P', 0)");
    cad_ = std::make_unique<TdmCadastros>(Dm());
  }
  // cad_ was built on Dm(), so it has to go before the base class tears that down.
  void TearDown() override {
    cad_.reset();
    DataModuleTest::TearDown();
  }

  TdmCadastros& Cad() { return *cad_; }
  rtl::TDateTime Hoje() { return Dm().sqlDataHojedata().AsDateTime(); }

  long long Contar(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params).AsInteger();
  }
  rtl::Variant Valor(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params);
  }

  // Posts the pending row and gives the refusal's text (empty when it posted).
  static std::string Recusa(db::TDataSet& ds) {
    // Only a rule's refusal is turned into text. Any other exception leaves this function and
    // fails the test, so a database error cannot pass for a refusal.
    try {
      ds.Post();
    } catch (const ERegraCadastro& e) {
      return e.what();
    }
    return {};
  }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<TdmCadastros> cad_;
};

// ---------------------------------------------------------------- company stamp

TEST_F(RegrasCadastroTest, RowsOfTheCompanyTablesAreStampedWithTheCurrentCompany) {
  Conn().ExecSQL("INSERT INTO DEPOSITO (ID, DESCRICAO, TIPO) VALUES (101, 'LOJA', 1)");
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (101, 1, 'ANA')");
  Cad().DataModuleCreate();

  Cad().Produtos.Append();
  Cad().Produtos.FieldByName("DESCRICAO").SetAsString("OLEO");
  Cad().Produtos.Post();
  // The test never sets an ID, so the one given by the post is read back here for the tank and
  // deposit rows below.
  const std::int64_t produto = Cad().Produtos.FieldByName("ID").AsInteger();

  ASSERT_TRUE(Cad().AbrirCliente(101));
  Cad().Clientes.Edit();
  // The other company's id is written on purpose. The post must replace 9 with 3, which shows that
  // edits are stamped too and that a value already in the field does not survive.
  Cad().Clientes.FieldByName("ID_CONTRIBUINTE").SetAsInteger(9);
  Cad().Clientes.Post();

  for (db::TTable* posto : {&Cad().TANQUES, &Cad().BOMBAS, &Cad().BICOS}) posto->Open();
  // Posts directly instead of through Recusa, so a rule that refuses one of these rows ends the
  // test with its exception.
  auto inserir = [](db::TDataSet& ds, std::vector<std::pair<const char*, rtl::Variant>> valores) {
    ds.Append();
    for (auto& [campo, valor] : valores) ds.FieldByName(campo).SetValue(valor);
    ds.Post();
  };
  inserir(Cad().TNOTADUPLICATA, {{"HANDLE", 2}, {"FK_CLIENTE", 101}, {"TIPO", "V"}, {"SALDO", 10.0}});
  inserir(Cad().TANQUES, {{"NRTANQUE", 1}, {"ID_PRODUTO", produto}});
  inserir(Cad().BOMBAS, {{"NRBOMBA", 1}});
  inserir(Cad().BICOS, {{"NRBICO", 1}});
  inserir(Cad().PRODUTOS_DEPOSITO, {{"ID_PRODUTO", produto}, {"ID_DEPOSITO", 101}, {"QTD", 1.0}});
  inserir(Cad().USUARIO, {{"NOMEUSUARIO", "CAIXA"}});

  for (const char* tabela :
       {"PRODUTOS", "CLIENTES", "TNOTADUPLICATA", "TANQUES", "BOMBAS", "BICOS", "PRODUTOS_DEPOSITO", "USUARIO"}) {
    SCOPED_TRACE(tabela);
    // Comparing the stamped rows with all rows catches both an empty company and a 9. The posts
    // above leave at least one row in each table, so the check never comes down to 0 = 0.
    EXPECT_EQ(Contar(std::string("SELECT COUNT(*) FROM ") + tabela + " WHERE ID_CONTRIBUINTE = 3"),
              Contar(std::string("SELECT COUNT(*) FROM ") + tabela));
  }
  // The station tables, the deposits and the users keep no audit trail.
  EXPECT_EQ(CountAudit("TABELA IN ('TANQUES', 'BOMBAS', 'BICOS', 'PRODUTOS_DEPOSITO', 'USUARIO')"), 0);
  // The audit key is the key column's name and value. The stamped company appears as a field of
  // its own in the trail, so the stamp must be in the row by the time it is audited.
  EXPECT_EQ(CountAudit("TABELA = 'TNOTADUPLICATA' AND CHAVE = 'HANDLE: 2' AND CAMPO = 'ID_CONTRIBUINTE'"), 1);
}

// ---------------------------------------------------------------- products

TEST_F(RegrasCadastroTest, AReferenceBelongsToOneProduct) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, REFERENCIA) VALUES (101, 'FILTRO', 'REF-1')");
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, REFERENCIA, INATIVO) VALUES (102, 'VELHO', 'REF-9', 'S')");
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, REFERENCIA) VALUES (103, 'OLEO', 'REF-2')");
  Cad().DataModuleCreate();
  db::TTable& produtos = Cad().Produtos;

  for (const char* repetida : {"REF-1", "REF-9"}) {  // an inactive product's reference counts too
    SCOPED_TRACE(repetida);
    produtos.Append();
    produtos.FieldByName("DESCRICAO").SetAsString("NOVO");
    produtos.FieldByName("REFERENCIA").SetAsString(repetida);
    EXPECT_EQ(Recusa(produtos), "Referência já cadastrada!");
    // A refusal leaves the new row pending in the Insert state, with its values, so the caller can
    // correct it or cancel. The test cancels before it appends the next one.
    EXPECT_EQ(produtos.State(), db::TDataSetState::Insert);
    produtos.Cancel();
  }
  // These are the three rows inserted by SQL, which leaves no audit trail. Any audit row counted
  // next would therefore have come from a refused post.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS"), 3);
  EXPECT_EQ(CountAudit(), 0);

  // Its own row does not count; another product's does.
  ASSERT_TRUE(Cad().AbrirProduto(103));
  produtos.Edit();
  produtos.FieldByName("DESCRICAO").SetAsString("OLEO 20W50");
  EXPECT_EQ(Recusa(produtos), "");
  produtos.Edit();
  produtos.FieldByName("REFERENCIA").SetAsString("REF-1");
  EXPECT_EQ(Recusa(produtos), "Referência já cadastrada!");
  produtos.Cancel();

  // A reference of blanks is no reference.
  for (int i = 0; i < 2; ++i) {
    // Two products are posted with the same blanks because a single one would prove nothing: if
    // blanks counted as a reference, the second post would be refused as a repeat.
    produtos.Append();
    produtos.FieldByName("DESCRICAO").SetAsString("SEM REF");
    produtos.FieldByName("REFERENCIA").SetAsString("   ");
    EXPECT_EQ(Recusa(produtos), "");
  }
}

// Nothing here asks for a snapshot: the product's own post writes the PRODUTOS_MES row, with the
// ID the product was given and the stock of 7 as posted.
TEST_F(RegrasCadastroTest, APostedProductGetsItsDailySnapshot) {
  Cad().DataModuleCreate();
  Cad().Produtos.Append();
  Cad().Produtos.FieldByName("DESCRICAO").SetAsString("OLEO");
  Cad().Produtos.FieldByName("ESTOQUE").SetAsFloat(7);
  Cad().Produtos.Post();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_MES"), 1);
  EXPECT_EQ(Valor("SELECT ID_PRODUTO FROM PRODUTOS_MES").AsInteger(), Cad().Produtos.FieldByName("ID").AsInteger());
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_ESTOQUE FROM PRODUTOS_MES").AsFloat(), 7);
}

// The reserve is the sum of the items of open orders. The quantities are chosen so that every
// combination has a different sum: 2 + 3 = 5 is expected, while a result of 15 would mean the
// cancelled item was counted and 45 that the paid order was.
TEST_F(RegrasCadastroTest, ReservedQuantityOfOpenOrders) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO) VALUES (101, 'OLEO'), (102, 'FILTRO')");
  // An order is known by number and type together: 1/P and 1/O are two orders. Matching items to
  // orders by number alone would count both items twice and give 10 instead of 5.
  struct Pedido {
    int id;
    const char* tipo;
    const char* cancelado;
    bool pago, faturado;
    const char* itemCancelado;
    double qtd;
  };
  const std::vector<Pedido> pedidos{
      {1, "P", nullptr, false, false, nullptr, 2},  // counts
      {1, "O", "N", false, false, "N", 3},          // counts: same number, another type
      {2, "R", nullptr, false, false, "S", 10},     // item cancelled
      {3, "P", "S", false, false, nullptr, 20},     // order cancelled
      {4, "O", nullptr, true, false, nullptr, 40},  // paid
      {5, "R", nullptr, false, true, nullptr, 80},  // invoiced
      {6, "D", nullptr, false, false, nullptr, 160},  // not an order type that reserves
  };
  for (const Pedido& p : pedidos) {
    db::TParams v;
    v.Add("ID").SetAsInteger(p.id);
    v.Add("T").SetAsString(p.tipo);
    // A null pointer is stored as SQL NULL, and Clear is given the type so that the empty
    // parameter still has one. NULL and "N" must both be read as not cancelled.
    if (p.cancelado) v.Add("C").SetAsString(p.cancelado); else v.Add("C").Clear(db::TFieldType::String);
    // Being paid or invoiced is not a flag in the table: a filled DATA_PAG or DATA_EMISSAO says
    // so, and the two booleans become today's date or NULL.
    if (p.pago) v.Add("P").SetAsDateTime(Hoje()); else v.Add("P").Clear(db::TFieldType::DateTime);
    if (p.faturado) v.Add("E").SetAsDateTime(Hoje()); else v.Add("E").Clear(db::TFieldType::DateTime);
    Conn().ExecSQL("INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, CANCELADO, DATA_PAG, DATA_EMISSAO) "
                   "VALUES (:ID, :T, :C, :P, :E)", v);
    db::TParams i;
    i.Add("ID").SetAsInteger(p.id);
    i.Add("T").SetAsString(p.tipo);
    i.Add("Q").SetAsFloat(p.qtd);
    if (p.itemCancelado) i.Add("C").SetAsString(p.itemCancelado); else i.Add("C").Clear(db::TFieldType::String);
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, CANCELADO) "
                   "VALUES (:ID, :T, 1, 101, :Q, :C)", i);
  }
  Cad().DataModuleCreate();
  ASSERT_TRUE(Cad().AbrirProduto(101));
  EXPECT_DOUBLE_EQ(Cad().Produtos.FieldByName("QTD_RESERVA").AsFloat(), 5);
  ASSERT_TRUE(Cad().AbrirProduto(102));
  // Every item above is for product 101, so 102 has nothing reserved and must not pick up the
  // total of the product opened before it.
  EXPECT_DOUBLE_EQ(Cad().Produtos.FieldByName("QTD_RESERVA").AsFloat(), 0);
}

TEST_F(RegrasCadastroTest, VariantStockIsSummedIntoTheProductBeingEdited) {
  // The 99 matches no sum of variants, so it shows whether the product's stock is replaced by the
  // sum or added to it.
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, ESTOQUE) VALUES (101, 'CAMISETA', 99)");
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, ESTOQUE, DEPOSITO, AVARIA) "
                 "VALUES (101, '101000001', 'P', 3, 1, NULL)");
  Cad().DataModuleCreate();
  db::TTable& produtos = Cad().Produtos;
  db::TTable& grade = Cad().PRODUTOS_GRADE;
  ASSERT_TRUE(Cad().AbrirProduto(101));
  // The variants were not opened by the test: opening the product brings its own variant rows
  // along.
  ASSERT_EQ(grade.RecordCount(), 1);

  // The product must be in edit before the variant is posted, because that post writes the sums
  // into the product's pending row.
  produtos.Edit();
  grade.Append();
  grade.FieldByName("ID_PRODUTO").SetAsInteger(101);
  grade.FieldByName("ID_GRADE").SetAsString("101000002");
  grade.FieldByName("DESCRICAO").SetAsString("M");
  grade.FieldByName("ESTOQUE").SetAsFloat(4);
  grade.FieldByName("AVARIA").SetAsFloat(1);
  grade.Post();

  // 3 + 4 = 7 replaces the 99. The empty AVARIA of the first variant and the unset DEPOSITO of the
  // second count as zero, which gives 1 for each. These are still pending values; the product's
  // row in the database changes with its own post below.
  EXPECT_DOUBLE_EQ(produtos.FieldByName("ESTOQUE").AsFloat(), 7);
  EXPECT_DOUBLE_EQ(produtos.FieldByName("QTD_DEPOSITO").AsFloat(), 1);
  EXPECT_DOUBLE_EQ(produtos.FieldByName("QTD_AVARIA").AsFloat(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_MES"), 2);  // the day's snapshot of both variants
  produtos.Post();
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 101").AsFloat(), 7);

  // Without the product in edit the variant stays posted and the product table's error reaches the caller.
  grade.Edit();
  grade.FieldByName("ESTOQUE").SetAsFloat(10);
  EXPECT_ANY_THROW(grade.Post());
  EXPECT_EQ(grade.State(), db::TDataSetState::Browse);
  // The 10 replaces the 4 of the variant posted last, so 3 + 10 = 13 is stored even though Post
  // threw. The product's row keeps the earlier sum of 7.
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(ESTOQUE) FROM PRODUTOS_GRADE").AsFloat(), 13);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 101").AsFloat(), 7);
}

TEST_F(RegrasCadastroTest, DepositQuantitiesFeedTheStockColumnOfTheirType) {
  // Starting values of 50, 60 and 70 that no deposit adds up to, so each column shows whether it
  // was recalculated or left alone.
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, ESTOQUE, QTD_DEPOSITO, QTD_AVARIA) "
                 "VALUES (101, 'OLEO', 50, 60, 70)");
  Conn().ExecSQL("INSERT INTO DEPOSITO (ID, DESCRICAO, TIPO) VALUES (101, 'LOJA', 1), (102, 'LOJA 2', 1), "
                 "(103, 'ARMAZEM', 2), (104, 'OUTRO', 4)");
  Conn().ExecSQL("INSERT INTO PRODUTOS_DEPOSITO (ID_PRODUTO, ID_DEPOSITO, QTD) VALUES (101, 101, 5), (101, 104, 9)");
  Cad().DataModuleCreate();
  db::TTable& depositos = Cad().PRODUTOS_DEPOSITO;
  ASSERT_TRUE(Cad().AbrirProduto(101));
  ASSERT_EQ(depositos.RecordCount(), 2);

  // The product is not put in edit here. Unlike a variant, a deposit row updates the product by
  // itself when it is posted.
  for (auto [deposito, qtd] : {std::pair{102, 2.5}, std::pair{103, 8.0}}) {
    depositos.Append();
    depositos.FieldByName("ID_PRODUTO").SetAsInteger(101);
    depositos.FieldByName("ID_DEPOSITO").SetAsInteger(deposito);
    depositos.FieldByName("QTD").SetAsFloat(qtd);
    depositos.Post();
  }

  // Type 1 is the store, 2 the warehouse; the damaged goods have no deposit, and type 4 feeds nothing.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 101").AsFloat(), 7.5);
  // The store columns add up 5 + 2.5 = 7.5 over the two type 1 deposits, and the warehouse gets
  // its 8. The 9 in the type 4 deposit appears in neither.
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 101").AsFloat(), 8);
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_AVARIA FROM PRODUTOS WHERE ID = 101").AsFloat(), 70);
  // The open product table shows the new stock without being opened again, and it is left in
  // Browse, not in a half-finished edit.
  EXPECT_DOUBLE_EQ(Cad().Produtos.FieldByName("ESTOQUE").AsFloat(), 7.5);
  EXPECT_EQ(Cad().Produtos.State(), db::TDataSetState::Browse);
  // Only the first deposit post changes ESTOQUE, to 7.5; the second one moves QTD_DEPOSITO. So
  // there is a single audit row with this value, written with a decimal comma.
  EXPECT_EQ(CountAudit("TABELA = 'Produtos' AND CAMPO = 'ESTOQUE' AND VALOR_ALTERADO = '7,5'"), 1);
}

// ---------------------------------------------------------------- customers

class ClientesTest : public RegrasCadastroTest {
protected:
  // Adds two customers that already hold documents, one of them with an empty TIPO_CAD, and then
  // creates the data module. Tests of this class must not count on an empty CLIENTES table.
  void SetUp() override {
    RegrasCadastroTest::SetUp();
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, PESSOA, CPF_CNPJ, RAZAOSOCIAL) VALUES "
                   "(101, 1, 'F', '529.982.247-25', 'ANA'), (102, NULL, 'J', '11.222.333/0001-81', 'LOJA')");
    Cad().DataModuleCreate();
  }

  // One registration to try. A null pointer leaves the column untouched, which is not the same as
  // writing blanks into it; the anonymous customer test relies on that difference.
  struct Cadastro {
    const char* tipoCad;  // null: empty
    const char* pessoa;
    const char* documento;
    const char* isento;
    const char* ie;
    const char* uf;
  };

  // Appends one customer and returns the refusal, or an empty text when it was saved. A refused
  // row is cancelled, so the table is ready for the next call; a saved row stays and can make a
  // later document a repeat.
  std::string Incluir(const Cadastro& c) {
    db::TTable& clientes = Cad().Clientes;
    clientes.Append();
    clientes.FieldByName("RAZAOSOCIAL").SetAsString("NOVO");
    if (c.tipoCad) clientes.FieldByName("TIPO_CAD").SetAsString(c.tipoCad);
    if (c.pessoa) clientes.FieldByName("PESSOA").SetAsString(c.pessoa);
    if (c.documento) clientes.FieldByName("CPF_CNPJ").SetAsString(c.documento);
    if (c.isento) clientes.FieldByName("ISENTO_IE").SetAsString(c.isento);
    if (c.ie) clientes.FieldByName("IE").SetAsString(c.ie);
    if (c.uf) clientes.FieldByName("UF").SetAsString(c.uf);
    const std::string recusa = Recusa(clientes);
    if (!recusa.empty()) {
      EXPECT_EQ(clientes.State(), db::TDataSetState::Insert);
      clientes.Cancel();
    }
    return recusa;
  }
};

TEST_F(ClientesTest, DocumentChecksAndTheirRefusals) {
  struct Caso {
    Cadastro cadastro;
    std::string recusa;
  };
  // The invalid documents differ from valid ones only in the last check digit: -24 for -25 in the
  // CPF, -80 for -81 in the CNPJ, and 115 for 114 at the end of the state registration. The order
  // counts, because accepted rows remain: 11.444.777/0001-61 is refused first and saved by the
  // exempt case after it.
  const std::vector<Caso> casos{
      {{"1", "F", "529.982.247-25", nullptr, nullptr, nullptr}, "CPF/CNPJ já cadastrado!"},
      {{"2", "F", "529.982.247-25", nullptr, nullptr, nullptr}, ""},  // a supplier may share it
      {{nullptr, "J", "11.222.333/0001-81", nullptr, nullptr, nullptr}, "CPF/CNPJ já cadastrado!"},
      {{"1", "F", "529.982.247-24", nullptr, nullptr, nullptr}, "CPF INVÁLIDO!"},
      {{"1", "J", "11.222.333/0001-80", nullptr, nullptr, nullptr}, "CNPJ INVÁLIDO!"},
      {{"1", "P", "123", nullptr, nullptr, nullptr}, ""},  // a rural producer is not checked
      {{"3", "J", "00.000.000/0001-91", "N", "110042490114", "SP"}, ""},
      {{"3", "J", "11.444.777/0001-61", "N", "110042490115", "SP"}, "Insc. Estadual inválida para UF: SP!"},
      {{"3", "J", "11.444.777/0001-61", "S", "123", "SP"}, ""},  // exempt: not checked
      {{"1", "J", "45.997.418/0001-53", nullptr, "123", "SP"}, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.cadastro.documento) + " " + (caso.cadastro.tipoCad ? caso.cadastro.tipoCad : "-"));
    EXPECT_EQ(Incluir(caso.cadastro), caso.recusa);
  }
  // Refused posts leave neither rows nor audit rows.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES"), 2 + 5);
  // One audit row for RAZAOSOCIAL per included customer. The two customers from SetUp came in by
  // SQL and have none, so the count is 5 here and 7 in the table.
  EXPECT_EQ(CountAudit("OPERACAO = 'INCLUSÃO' AND CAMPO = 'RAZAOSOCIAL'"), 5);
}

TEST_F(ClientesTest, WithoutADocumentACustomerIsTheAnonymousPerson) {
  // The blank document is replaced by eleven zeros and the person type turns from J to F. Doing it
  // twice shows that the repeated-document check lets these zeros through.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Incluir({"1", "J", "  ", nullptr, nullptr, nullptr}), "");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CLIENTES WHERE CPF_CNPJ = '00000000000' AND PESSOA = 'F'"), 2);
  db::TParams hoje;
  hoje.Add("D").SetAsDate(Hoje());
  // Incluir never sets DATA_CAD, so the date comes from the table's rules. The parameter is a
  // plain date, which would not match a stored value with a time of day.
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM CLIENTES WHERE DATA_CAD = :D", hoje).AsInteger(), 2);
}

TEST_F(ClientesTest, OpenDebtAndAvailableCredit) {
  Conn().ExecSQL("UPDATE CLIENTES SET LIMITE = 500, TIPO_CAD = 1 WHERE ID = 101");
  Conn().ExecSQL("UPDATE CLIENTES SET TIPO_CAD = 2 WHERE ID = 102");
  // For customer 101 the type V balances count: 100 + 50 + 0 = 150. The 70 of type C is left out,
  // and a filled DATA_PAG_ULT does not close an instalment, since its balance decides.
  Conn().ExecSQL(
      "INSERT INTO TNOTADUPLICATA (HANDLE, FK_CLIENTE, TIPO, SALDO, DATA_PAG_ULT) VALUES "
      "(2, 101, 'V', 100, NULL), (4, 101, 'V', 50, :D), (6, 101, 'V', 0, :D), (8, 101, 'C', 70, NULL), "
      "(10, 102, 'V', 1000, NULL)",
      {{"D", Hoje()}});
  // Record 102 has TIPO_CAD 2, so its debt is read from the unpaid expenses, 30 + 20 = 50. The
  // paid 99 is left out, and so is its 1000 in TNOTADUPLICATA; likewise the expense of 5 does not
  // reach customer 101.
  Conn().ExecSQL("INSERT INTO DESPESAS_MOVIMENTO (ID_FORNECEDOR, VALOR, DATA_PAG) VALUES "
                 "(102, 30, NULL), (102, 20, NULL), (102, 99, :D), (101, 5, NULL)",
                 {{"D", Hoje()}});
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, LIMITE) VALUES (103, 1, 'SEM DIVIDA', 80)");
  db::TTable& clientes = Cad().Clientes;

  // Available credit is the limit less the open debt: 500 - 150 = 350. Record 102 has no limit,
  // which counts as zero and gives -50, so the result may be negative. Without any debt rows the
  // total is 0 and the whole limit of 80 is available.
  struct Esperado {
    int id;
    double total, disponivel;
  };
  // The partly paid instalment is open debt too.
  for (const Esperado& e : std::vector<Esperado>{{101, 150, 350}, {102, 50, -50}, {103, 0, 80}}) {
    SCOPED_TRACE(e.id);
    ASSERT_TRUE(Cad().AbrirCliente(e.id));
    EXPECT_DOUBLE_EQ(clientes.FieldByName("TOTAL").AsFloat(), e.total);
    EXPECT_DOUBLE_EQ(clientes.FieldByName("SALDODISP").AsFloat(), e.disponivel);
  }
  ASSERT_TRUE(Cad().AbrirCliente(101));
  EXPECT_EQ(clientes.FieldByName("TOTAL").DisplayText(), "150,00");
}

// ---------------------------------------------------------------- interest and fine

TEST(EncargosTest, FineAndInterestOfOverdueInstalments) {
  const rtl::TDateTime hoje = rtl::TDateTime::EncodeDate(2025, 3, 20);
  // The values are interest, fine, type and days of grace. With "P" the fine is 2% once and the
  // interest 3% spread over 30 days, so 100 earns 0.10 for each day late.
  const TRegraJuros percentual{3, 2, "P", 0};
  // With "V" both values are money: 0.50 for each day late and a single fine of 5, whatever the
  // balance. Ten days make 5 + 5, so 100 becomes 110.
  const TRegraJuros valor{0.5, 5, "V", 0};
  // Grace delays the charges but does not shorten them. Three days late costs nothing; on the
  // fourth the interest covers all four days, 0.40 and not 0.10, and the fine is due as well.
  const TRegraJuros carencia{3, 2, "P", 3};
  struct Caso {
    const char* nome;
    TRegraJuros regra;
    int diasAtraso;
    double multa, juros, corrigido;
  };
  const std::vector<Caso> casos{
      {"due today", percentual, 0, 0, 0, 100},
      {"not yet due", percentual, -5, 0, 0, 100},
      {"one day, no grace", percentual, 1, 2, 0.1, 102.1},
      {"ten days in percent", percentual, 10, 2, 1, 103},
      {"ten days in money", valor, 10, 5, 5, 110},
      {"within the grace", carencia, 3, 0, 0, 100},
      {"past the grace: every day counts", carencia, 4, 2, 0.4, 102.4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A negative delay puts the due date in the future: -5 falls due five days after the fixed
    // day.
    const auto e = CalcularEncargos(100, hoje.IncDay(-c.diasAtraso), hoje, c.regra);
    EXPECT_NEAR(e.VMULTA, c.multa, 1e-9);
    EXPECT_NEAR(e.VJUROS, c.juros, 1e-9);
    // Fine and interest are compared with a tolerance because they keep their fractions, while the
    // total is rounded. For 33.33 seven days late, 0.6666 of fine and 0.23331 of interest give
    // 34.22991, which becomes 34.23.
    EXPECT_DOUBLE_EQ(e.VALOR_CORRIGIDO, c.corrigido);
  }
  // The corrected value is in cents.
  EXPECT_DOUBLE_EQ(CalcularEncargos(33.33, hoje.IncDay(-7), hoje, percentual).VALOR_CORRIGIDO, 34.23);
}

TEST_F(RegrasCadastroTest, InstalmentsShowTheirChargesByTheCompanysRule) {
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (101, 1, 'ANA')");
  const rtl::TDateTime hoje = rtl::TDateTime::EncodeDate(2025, 3, 20);
  Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, FK_CLIENTE, TIPO, SALDO, DVENCIMENTO) VALUES "
                 "(2, 101, 'V', 100, :VENCIDA), (4, 101, 'V', 100, :HOJE), (6, 101, 'V', 100, NULL)",
                 {{"VENCIDA", hoje.IncDay(-10)}, {"HOJE", hoje}});
  // Fixes today's date for the rules before the tables are opened. With the real date the overdue
  // instalment would be later every day and the expected 2, 1 and 103 would not hold.
  Cad().Regras().Hoje = [hoje] { return hoje; };
  Cad().DataModuleCreate();
  ASSERT_TRUE(Cad().AbrirCliente(101));

  db::TQuery& consulta = Cad().qryNotaDuplicata;
  consulta.ParamByName("ID").SetAsInteger(101);
  consulta.Open();
  // The table and the query calculate these columns separately for the caller, so the same checks
  // run on both and they cannot drift apart.
  for (db::TDataSet* parcelas : {static_cast<db::TDataSet*>(&Cad().TNOTADUPLICATA),
                                 static_cast<db::TDataSet*>(&consulta)}) {
    SCOPED_TRACE(parcelas->Name());
    ASSERT_EQ(parcelas->RecordCount(), 3);
    ASSERT_TRUE(parcelas->Locate("HANDLE", {2}));
    EXPECT_DOUBLE_EQ(parcelas->FieldByName("VMULTA").AsFloat(), 2);
    EXPECT_DOUBLE_EQ(parcelas->FieldByName("VJUROS").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(parcelas->FieldByName("VALOR_CORRIGIDO").AsFloat(), 103);
    for (int sem : {4, 6}) {  // due today, and without a due date
      ASSERT_TRUE(parcelas->Locate("HANDLE", {sem}));
      EXPECT_DOUBLE_EQ(parcelas->FieldByName("VALOR_CORRIGIDO").AsFloat(), 100);
    }
  }
}

// ---------------------------------------------------------------- price tables and spec sheets

TEST_F(RegrasCadastroTest, ANewPriceTableListsEveryProductAtItsSalePrice) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, VALOR_VENDA, INATIVO) VALUES "
                 "(101, 'OLEO', 40, NULL), (102, 'VELHO', 9.9, 'S')");
  Cad().DataModuleCreate();
  db::TTable& tabelas = Cad().TABELA_PRECO;
  tabelas.Open();
  tabelas.Append();
  tabelas.FieldByName("DESCRICAO").SetAsString("ATACADO");
  tabelas.Post();
  const std::int64_t tabela = tabelas.FieldByName("ID").AsInteger();

  // Posting the price table creates these rows. The inactive product is included, and each price
  // is copied from VALOR_VENDA.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABELA_PRECO_PROD WHERE ID_TABELA = :T", {{"T", tabela}}), 2);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM TABELA_PRECO_PROD WHERE ID_PRODUTO = 102").AsFloat(), 9.9);
  EXPECT_TRUE(Valor("SELECT TIPO FROM TABELA_PRECO_PROD WHERE ID_PRODUTO = 101").IsNull());

  // Posting it again keeps the prices already set and adds only what is missing.
  Conn().ExecSQL("UPDATE TABELA_PRECO_PROD SET VALOR = 35 WHERE ID_PRODUTO = 101");
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, VALOR_VENDA) VALUES (103, 'FILTRO', 15)");
  tabelas.Edit();
  tabelas.FieldByName("DESCRICAO").SetAsString("ATACADO 2");
  tabelas.Post();
  // The second post adds only product 103. Product 101 keeps its 35, although its sale price is
  // still 40.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABELA_PRECO_PROD"), 3);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM TABELA_PRECO_PROD WHERE ID_PRODUTO = 101").AsFloat(), 35);

  // The product's price rows show the table's name.
  ASSERT_TRUE(Cad().AbrirProduto(101));
  Cad().TABELA_PRODUTO.Open();
  ASSERT_EQ(Cad().TABELA_PRODUTO.RecordCount(), 1);
  EXPECT_EQ(Cad().TABELA_PRODUTO.FieldByName("TABELA").AsString(), "ATACADO 2");
}

TEST_F(RegrasCadastroTest, ASheetFieldReachesEveryProductAndEmptyFieldsAreDropped) {
  // Neither product uses sheet 101, yet both must receive its fields: the product's own ID_FICHA
  // plays no part in the choice.
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, ID_FICHA) VALUES (101, 'PNEU', 1), (102, 'OLEO', 2)");
  Conn().ExecSQL("INSERT INTO FICHA (ID, DESCRICAO) VALUES (101, 'PNEUS')");
  Cad().DataModuleCreate();
  Cad().FICHA.Open();
  db::TTable& campos = Cad().FICHA_ITEM;
  campos.Open();
  for (int vez = 0; vez < 2; ++vez) {
    campos.Append();
    campos.FieldByName("ID_FICHA").SetAsInteger(101);
    campos.FieldByName("CAMPO").SetAsString(vez == 0 ? "ARO" : "LARGURA");
    campos.FieldByName("ORDEM").SetAsInteger(vez + 1);
    campos.Post();
  }
  campos.Edit();
  campos.FieldByName("ORDEM").SetAsInteger(5);  // the same field again: nothing new
  campos.Post();
  // Two fields for two products make 4 rows. The third post edits LARGURA, the field posted last,
  // and would have made 6 if it inserted again.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_FICHA"), 4);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_FICHA WHERE ID_FICHA = 101 AND CAMPO = 'ARO' AND "
                   "ORDEM = 1 AND VALOR IS NULL"),
            2);

  db::TTable& valores = Cad().produtos_ficha;
  valores.Append();
  valores.FieldByName("ID_FICHA").SetAsInteger(101);
  valores.FieldByName("ID_PRODUTO").SetAsInteger(101);
  valores.FieldByName("CAMPO").SetAsString(" ");
  // A blank field name is dropped, not refused with a message: the post ends in EAbort and the
  // pending row is already gone, so no Cancel is needed, unlike after a refusal by ERegraCadastro.
  EXPECT_THROW(valores.Post(), core::EAbort);
  EXPECT_EQ(valores.State(), db::TDataSetState::Browse);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PRODUTOS_FICHA"), 4);
}

TEST_F(RegrasCadastroTest, AKitComponentShowsItsProductsDescription) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO) VALUES (101, 'KIT TROCA'), (102, 'FILTRO')");
  Conn().ExecSQL("INSERT INTO PRODUTOS_COMP (ID_PRODUTO, ID_PRODUTO_COMP, QTD) VALUES (101, 102, 1)");
  Cad().DataModuleCreate();
  ASSERT_TRUE(Cad().AbrirProduto(101));
  ASSERT_EQ(Cad().PRODUTOS_COMP.RecordCount(), 1);
  // PRODUTOS_COMP was given no description. The text comes from the component, product 102, and
  // not from the kit that owns the row.
  EXPECT_EQ(Cad().PRODUTOS_COMP.FieldByName("DESCRICAO").AsString(), "FILTRO");
}

// ---------------------------------------------------------------- station, LPG map and cheques

TEST_F(RegrasCadastroTest, NozzleMillionsLpgMonthAndChequeDate) {
  Cad().DataModuleCreate();
  db::TTable& bicos = Cad().BICOS;
  bicos.Open();
  // MIL holds the whole millions of the counter reading, cut off and not rounded: 2345678 gives 2,
  // 999999.9 still gives 0, and 1000000 is the first to give 1.
  struct Caso {
    double encerrante;
    int mil;
  };
  int numero = 0;
  for (const Caso& c : std::vector<Caso>{{2345678, 2}, {999999.9, 0}, {1000000, 1}}) {
    bicos.Append();
    bicos.FieldByName("NRBICO").SetAsInteger(++numero);
    bicos.FieldByName("ENCERRANTE_MIL").SetAsFloat(c.encerrante);
    // These nozzles name no tank or pump and are saved although none is registered, so empty
    // numbers pass the check tested below.
    bicos.Post();
    EXPECT_EQ(bicos.FieldByName("MIL").AsInteger(), c.mil) << c.encerrante;
  }

  db::TTable& mapa = Cad().MAPA_GAS;
  mapa.Open();
  mapa.Append();
  mapa.FieldByName("MES").SetAsInteger(5);
  mapa.FieldByName("ANO").SetAsInteger(2025);
  mapa.FieldByName("ID_PRODUTO").SetAsInteger(101);
  mapa.FieldByName("QTD_ANT").SetAsFloat(120);
  mapa.FieldByName("QTD_ENTRADA").SetAsFloat(300);
  mapa.FieldByName("QTD_VENDA").SetAsFloat(250.5);
  mapa.Post();
  // The post works out the month's quantity as previous plus received less sold: 120 + 300 - 250.5
  // = 169.5. The audit key of this table joins month and year instead of showing an ID.
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD_MES FROM MAPA_GAS").AsFloat(), 169.5);
  EXPECT_EQ(CountAudit("TABELA = 'MAPA_GAS' AND CHAVE = 'MES/ANO: 5/2025' AND CAMPO = 'QTD_MES'"), 1);

  Cad().Cheques_local.Open();
  Cad().Cheques_local.Append();
  // The date is filled in by Append itself, so it is there before anything is posted. The row is
  // then cancelled, as only this starting value matters.
  EXPECT_EQ(Cad().Cheques_local.FieldByName("DATA_CAD").AsDateTime(), Hoje());
  Cad().Cheques_local.Cancel();
}

TEST_F(RegrasCadastroTest, ANozzleDrawsFromARegisteredTankOnARegisteredPump) {
  // Tank 2 and pump 4 are the company's; tank 5 and pump 6 are another company's.
  Conn().ExecSQL("INSERT INTO TANQUES (NRTANQUE, ID_CONTRIBUINTE) VALUES (2, :E), (5, 9)", {{"E", kEmpresa}});
  Conn().ExecSQL("INSERT INTO BOMBAS (NRBOMBA, ID_CONTRIBUINTE) VALUES (4, :E), (6, 9)", {{"E", kEmpresa}});
  Cad().DataModuleCreate();
  db::TTable& bicos = Cad().BICOS;
  bicos.Open();
  // A number registered for another company is refused just like one that does not exist, with the
  // same text. The message pads the number to three digits, so 3 reads 003. Each refused case has
  // one wrong number only, so its message shows which check stopped it.
  struct Caso {
    int tanque, bomba;
    const char* recusa;  // nullptr: saved
  } casos[] = {{2, 4, nullptr},
               {3, 4, "Tanque 003 não cadastrado."},
               {5, 4, "Tanque 005 não cadastrado."},
               {2, 1, "Bomba 001 não cadastrada."},
               {2, 6, "Bomba 006 não cadastrada."}};
  int numero = 10;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.tanque) + "/" + std::to_string(c.bomba));
    bicos.Append();
    bicos.FieldByName("NRBICO").SetAsInteger(++numero);
    bicos.FieldByName("NRTANQUE").SetAsInteger(c.tanque);
    bicos.FieldByName("NRBOMBA").SetAsInteger(c.bomba);
    if (!c.recusa) {
      EXPECT_NO_THROW(bicos.Post());
      continue;
    }
    // Catches any standard exception and compares its text, so the wording is fixed here but not
    // the exception's type.
    try {
      bicos.Post();
      ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.recusa);
    }
    // The refused nozzle is still pending and has to be dropped before the next case appends its
    // own.
    bicos.Cancel();
  }
  // Only the pair 2/4 was saved; the four refused nozzles left no row behind.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOS"), 1);
}

}  // namespace
