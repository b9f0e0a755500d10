// The statements with a fixed text of the main data module, on a fresh
// database: what they read, what they write, and that a unit of work through
// them rolls back as one.

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace {

using rtl::TDateTime;
using Linha = std::vector<std::pair<std::string, rtl::Variant>>;

// Days of March 2024, valid from 1 to 31. The day before the first is written Dia(1).IncDay(-1),
// which is 29 February, because Dia(0) is no date.
TDateTime Dia(int dia) { return TDateTime::EncodeDate(2024, 3, dia); }

// A whole day binds as a date, anything else after its own type.
void Preencher(db::TQuery& comando, const Linha& linha) {
  // Get gives a null pointer when the value is not a date and time. A whole number of days, such
  // as Dia(12), is bound as a date; 12 March at 14:30:05 has a fraction of about 0.604 and keeps
  // its time. A timestamp at exactly midnight would therefore also be bound as a date.
  for (const auto& [nome, valor] : linha) {
    db::TParam& p = comando.ParamByName(nome);
    const TDateTime* data = valor.Get<TDateTime>();
    if (data && data->Value() == std::floor(data->Value())) p.SetAsDate(*data);
    else p.SetValue(valor);
  }
}

// Helpers seed openings, nozzle readings and instalments with plain SQL through Conn(), so the
// data module's own statements are used only where a test examines them.
class ComandosTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // The two operators the openings refer to; the query on openings shows their names, so the
    // tests depend on these ids.
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (7, 'ANA')");
    Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (8, 'BETO')");
  }

  void Abertura(int id, TDateTime data, int usuario = 7, int empresa = 1) {
    db::TParams p;
    p.Add("ID").SetAsInteger(id);
    p.Add("U").SetAsInteger(usuario);
    p.Add("D").SetAsDate(data);
    p.Add("E").SetAsInteger(empresa);
    Conn().ExecSQL("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (:ID, :U, :D, :E)", p);
  }

  // The reading's date defaults to the first of March whatever the date of its opening, so a test
  // that seeds through the default ties a reading to its opening by ID_CAIXA alone.
  void Leitura(int caixa, int bico, int tanque, int bomba, double ef, TDateTime data = Dia(1)) {
    db::TParams p;
    p.Add("D").SetAsDate(data);
    p.Add("C").SetAsInteger(caixa);
    p.Add("B").SetAsInteger(bico);
    p.Add("T").SetAsInteger(tanque);
    p.Add("P").SetAsInteger(bomba);
    p.Add("EF").SetAsFloat(ef);
    Conn().ExecSQL("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EF) "
                   "VALUES (:D, :C, :B, :T, :P, :EF)", p);
  }

  // An instalment of the customer with its balance and last payment date.
  void Duplicata(int handle, int cliente, TDateTime vencimento, double saldo,
                 const rtl::Variant& pagamento = {}) {
    // One amount fills both NVALOR and SALDO, because :S appears twice in the statement. A settled
    // instalment seeded with 0 therefore has a face value of 0 as well.
    db::TParams p;
    p.Add("H").SetAsInteger(handle);
    p.Add("C").SetAsInteger(cliente);
    p.Add("V").SetAsDate(vencimento);
    p.Add("S").SetAsCurrency(rtl::Currency::FromDouble(saldo));
    // The null is given the date type explicitly, so the parameter has a type even without a
    // value.
    if (pagamento.IsNull()) p.Add("P").Clear(db::TFieldType::Date);
    else p.Add("P").SetAsDate(pagamento.AsDateTime());
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, FK_CLIENTE, DVENCIMENTO, NVALOR, SALDO, "
                   "TIPO, DATA_PAG_ULT) VALUES (:H, :C, :V, :S, :S, 'V', :P)", p);
  }

  // The row of `tabela` where `condicao` holds, as the program reads it.
  std::unique_ptr<db::TQuery> Ler(db::TConnection& conexao, const std::string& tabela,
                                  const std::string& condicao) {
    // The query is returned open and owned by the caller. Table and condition are pasted into the
    // SQL as they are, so pass only text written in the tests.
    auto q = std::make_unique<db::TQuery>(conexao);
    q->SetSQL("SELECT * FROM " + tabela + " WHERE " + condicao);
    q->Open();
    return q;
  }
  // Reads through the fixture's connection; use the other overload to look through a particular
  // one.
  std::unique_ptr<db::TQuery> Ler(const std::string& tabela, const std::string& condicao) {
    return Ler(Conn(), tabela, condicao);
  }

  // Every column of the row holds the value written, all the others null.
  void ConferirLinha(db::TQuery& lida, const Linha& linha, const std::vector<std::string>& nulas = {}) {
    // More or fewer than one row ends this helper, but not the test that called it.
    ASSERT_EQ(lida.RecordCount(), 1);
    for (const auto& [nome, valor] : linha)
      EXPECT_EQ(lida.FieldByName(nome).Value().AsString(), valor.AsString()) << nome;
    // Values are compared as text, so a column's type may differ from the type bound. A column
    // that is in neither list is not checked.
    for (const std::string& nome : nulas) EXPECT_TRUE(lida.FieldByName(nome).IsNull()) << nome;
  }

  // Takes the connection, so that a test can count inside an open transaction as well as after it.
  long long Contar(db::TConnection& conexao, const std::string& tabela) {
    return conexao.ExecScalar("SELECT COUNT(*) FROM " + tabela).AsInteger();
  }
};

// ---------------------------------------------------------------- reads

TEST_F(ComandosTest, CashierOpeningsBetweenTwoDatesByDateAndOperator) {
  // Ids run against the expected order: opening 3 is first by date, then 2 before 1 because ANA
  // sorts before BETO on the same day.
  Abertura(1, Dia(2), 8);
  Abertura(2, Dia(2), 7);
  Abertura(3, Dia(1), 7);
  Abertura(4, Dia(5), 7);   // after D2
  Abertura(5, Dia(1).IncDay(-1), 8);  // before D1

  db::TQuery& q = Dm().sqlCaixa2;
  q.ParamByName("D1").SetAsDate(Dia(1));
  // The period runs from day 1 to day 4. Opening 3 lies on its first day and must be included, so
  // the start is inclusive.
  q.ParamByName("D2").SetAsDate(Dia(4));
  q.Open();
  std::vector<std::pair<long long, std::string>> lidas;
  for (q.First(); !q.Eof(); q.Next())
    lidas.emplace_back(q.FieldByName("ID").AsInteger(), q.FieldByName("NOMEUSUARIO").AsString());
  EXPECT_EQ(lidas, (std::vector<std::pair<long long, std::string>>{{3, "ANA"}, {2, "ANA"}, {1, "BETO"}}));
  // Only the presence of these columns is checked, since other code can read them by name; their
  // values are not.
  for (const char* coluna : {"ID_USUARIO", "DATA", "HORA", "SALDO_INICIAL", "DATA_FECHA", "HORA_FECHA",
                             "DATA_LIVRO", "FLAG_CONF", "DATA_CONF", "ID_USUARIO_CONF", "USUARIO_CONF",
                             "ID_CONTRIBUINTE"})
    EXPECT_NE(q.FindField(coluna), nullptr) << coluna;
}

// The search has two steps: pick the highest opening id that is below the new one and dated on or
// before the day asked, then read that opening's totalizer for the nozzle, tank and pump.
TEST_F(ComandosTest, ClosingTotalizerOfTheLatestOpeningBeforeTheNewOne) {
  Abertura(10, Dia(1));
  Abertura(11, Dia(2));
  Abertura(12, Dia(3));  // without a reading of nozzle 1
  Abertura(14, Dia(2));  // a higher id with an earlier date
  Abertura(15, Dia(5));
  // Each totalizer is the opening's id times 100, so the value found tells which opening was used:
  // 1400 means opening 14.
  for (int caixa : {10, 11, 14, 15}) Leitura(caixa, 1, 1, 1, caixa * 100.0);
  Leitura(12, 2, 1, 1, 1200.0);
  // Same opening and nozzle as a reading above but tank 2, so a search that ignored the tank would
  // confuse 999 with 1100.
  Leitura(11, 1, 2, 1, 999.0, Dia(2));  // the same nozzle number on another tank

  struct Caso {
    const char* nome;
    int data, idNovo, bico, tanque, bomba;
    double ef;  // < 0: no row
  };
  // For day 5 and new id 15, opening 15 is excluded and 14 wins over 10, 11 and 12, although 12
  // has a later date. For day 3 and new id 14, opening 12 is chosen; it has no reading of nozzle
  // 1, so no row comes back and the search does not fall back to 11.
  const Caso casos[] = {
      {"highest id of all", 5, 16, 1, 1, 1, 1500},
      {"id below the new one", 5, 15, 1, 1, 1, 1400},
      {"dated on the day asked, highest id wins over the later date", 2, 16, 1, 1, 1, 1400},
      {"on or before the date and below the new id", 2, 14, 1, 1, 1, 1100},
      {"latest opening has no reading of the nozzle", 3, 14, 1, 1, 1, -1},
      {"no opening that early", 0, 16, 1, 1, 1, -1},
      {"tank of the reading", 2, 14, 1, 2, 1, 999},
      {"pump of the reading", 5, 16, 1, 1, 2, -1},
  };
  db::TQuery& q = Dm().sqlPegaencerrante;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The same query serves every case, so it is closed before new parameters are bound and Open()
    // runs it again.
    q.Close();
    q.ParamByName("NRBICO").SetAsInteger(c.bico);
    q.ParamByName("NRTANQUE").SetAsInteger(c.tanque);
    q.ParamByName("NRBOMBA").SetAsInteger(c.bomba);
    // Day 0 in the table stands for the day before the first opening.
    q.ParamByName("DATA").SetAsDate(c.data == 0 ? Dia(1).IncDay(-1) : Dia(c.data));
    q.ParamByName("ID_NOVO").SetAsInteger(c.idNovo);
    q.Open();
    if (c.ef < 0) {
      EXPECT_TRUE(q.IsEmpty());
    } else {
      ASSERT_FALSE(q.IsEmpty());
      EXPECT_DOUBLE_EQ(q.FieldByName("ef").AsFloat(), c.ef);
    }
  }
}

// The balance decides, not the payment date: instalment 4 has a payment but still owes 30 and
// stays, while 6 owes 0 and goes.
TEST_F(ComandosTest, OpenInstalmentsKeepPartlyPaidOnesAndLeaveSettledOnesOut) {
  Duplicata(2, 5, Dia(10), 100);
  Duplicata(4, 5, Dia(5), 30, Dia(3));  // partly paid
  Duplicata(6, 5, Dia(1), 0, Dia(2));   // settled
  Duplicata(8, 9, Dia(1), 50);          // another customer

  db::TQuery& q = Dm().sqlDuplicatas;
  q.ParamByName("FK_CLIENTE").SetAsInteger(5);
  q.Open();
  std::vector<long long> handles;
  for (q.First(); !q.Eof(); q.Next()) handles.push_back(q.FieldByName("HANDLE").AsInteger());
  // Due dates give the order, day 5 before day 10, against the order of the handles.
  EXPECT_EQ(handles, (std::vector<long long>{4, 2}));
}

// The caller gives these two queries their SQL, so parameters can be bound only after SetSQL has
// named them.
TEST_F(ComandosTest, CallerStatementsOfCustomersAndVehicles) {
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (5, 1, 'JOAO')");
  Conn().ExecSQL("INSERT INTO CLIENTES_VEICULO (ID_CLIENTE, PLACA) VALUES (5, 'ABC1D23')");

  db::TQuery& clientes = Dm().qryClientes;
  clientes.SetSQL("SELECT ID, RAZAOSOCIAL FROM CLIENTES WHERE TIPO_CAD = :TIPO_CAD");
  clientes.ParamByName("TIPO_CAD").SetAsInteger(1);
  clientes.Open();
  EXPECT_EQ(clientes.FieldByName("RAZAOSOCIAL").AsString(), "JOAO");

  db::TQuery& veiculos = Dm().qryClientesVeiculos;
  veiculos.SetSQL("SELECT PLACA FROM CLIENTES_VEICULO WHERE ID_CLIENTE = :ID");
  veiculos.ParamByName("ID").SetAsInteger(5);
  veiculos.Open();
  EXPECT_EQ(veiculos.FieldByName("PLACA").AsString(), "ABC1D23");
}

// ---------------------------------------------------------------- writes

TEST_F(ComandosTest, ExpenseBelongsToTheCompanyOfItsOpening) {
  // The opening belongs to company 2, not to the default 1, so a fixed company in the statement
  // would show up below.
  Abertura(3, Dia(2), 7, 2);
  const Linha despesa = {{"ID", 41},       {"ID_CAIXA", 3},
                         {"DATA", Dia(2)}, {"VALOR", rtl::Currency::FromDouble(25.5)},
                         {"HISTORICO", "SANGRIA DINHEIRO"}, {"TIPO", "SANGRIA"},
                         {"ID_VENDEDOR", 0}};
  Preencher(Dm().sqlInserirDespesa, despesa);
  EXPECT_EQ(Dm().sqlInserirDespesa.ExecSQL(), 1);

  auto lida = Ler("CF_DESPESAS", "ID = 41");
  ConferirLinha(*lida, despesa);
  // The expense names no company, so the 2 can only come from opening 3.
  EXPECT_EQ(lida->FieldByName("ID_CONTRIBUINTE").AsInteger(), 2);
}

// The first insert fills every parameter, the second only three. Any value left over from the
// first would show up in the second row.
TEST_F(ComandosTest, InstalmentInsertWritesEveryColumnAndNothingOfAnEarlierCaller) {
  const Linha completa = {
      {"HANDLE", 2},          {"TNOTA", 0},           {"CNUMERO", "01"},
      {"DVENCIMENTO", Dia(30)}, {"NVALOR", rtl::Currency::FromDouble(80)}, {"TBANCO", 3},
      {"IMPRESSAO", "C"},     {"SEQ_REMESSA", 9},     {"FK_CLIENTE", 5},
      {"TIPO", "V"},          {"IDUSUARIO", 7},       {"NOMEUSUARIO", "ANA"},
      {"NUMEROCAIXA", 12},    {"N_CUPOM", 345},       {"SERIAL", "BE0123"},
      {"SALDO", rtl::Currency::FromDouble(80)}, {"DATA_PAG_ULT", Dia(2)},
      {"VALOR_PAG_ULT", rtl::Currency::FromDouble(1.5)}, {"FLAG_ENTRADA", "N"},
      {"COD_PLANO", 11},      {"DATA_VENDA", Dia(1)}, {"JUROS", rtl::Currency::FromDouble(0.25)},
      {"MULTA", rtl::Currency::FromDouble(2)}, {"VALE", "PED.17"}, {"ID_CONTRIBUINTE", 1},
      {"ID_TURNO", 4},        {"ID_PRODUTO", 55},     {"DESCRICAO", "GASOLINA COMUM"},
      {"PRECO", rtl::Currency::FromDouble(5.89)}, {"QTD", 13.582}, {"PLACA", "ABC1D23"},
      {"KM", 120500},         {"ID_CONTA", 6},        {"SEQ_BOLETO", "B-1"},
      {"BARRAS", "34191790010104351004791020150008291070026000"},
      {"LINK", "https://cobranca.example/b/1"}, {"PDF", "https://cobranca.example/b/1.pdf"},
      {"ID_COBRANCA", "C-1"}, {"STATUS", "waiting"}};
  // One command object is used for both inserts, which is the point of the test: its parameters
  // must be empty again after ExecSQL.
  core::TComandoFixo& insere = Dm().sqlInsertDuplicatas;
  Preencher(insere, completa);
  EXPECT_EQ(insere.ExecSQL(), 1);
  ConferirLinha(*Ler("TNOTADUPLICATA", "HANDLE = 2"), completa);

  // The next caller sets only what it writes: the rest stays null.
  const Linha parcial = {{"HANDLE", 4}, {"FK_CLIENTE", 6}, {"SALDO", rtl::Currency::FromDouble(10)}};
  Preencher(insere, parcial);
  insere.ExecSQL();
  // The expected nulls are derived from the full row less the three columns set, so a column added
  // there is checked here too.
  std::vector<std::string> nulas;
  for (const auto& [nome, valor] : completa)
    if (nome != "HANDLE" && nome != "FK_CLIENTE" && nome != "SALDO") nulas.push_back(nome);
  ConferirLinha(*Ler("TNOTADUPLICATA", "HANDLE = 4"), parcial, nulas);
}

TEST_F(ComandosTest, CouponUpdateWritesItsCustomerAndKeepsWhatTheCallerLeavesOut) {
  // Each key holds two SQL values, number and serial. Coupons 10/A and 10/B share the number, so
  // an update that ignored the serial would change both.
  for (const char* chave : {"10, 'A'", "10, 'B'", "11, 'A'"})
    Conn().ExecSQL(std::string("INSERT INTO CF_CUPOM (COO, SERIAL, NOME, ENDERECO, INFADICIONALNFCE) "
                               "VALUES (") + chave + ", 'CONSUMIDOR', 'RUA VELHA', 'OBS DO PDV')");
  const Linha identificado = {
      {"COO", 10},           {"SERIAL", "A"},        {"CPF_CNPJ", "12345678909"},
      {"ID_CLIENTE", 5},     {"NOME", "JOAO"},       {"PLACA", "ABC1D23"},
      {"HODOMETRO", "120500"}, {"ENDERECO", "RUA NOVA"}, {"NUMERO", "100"},
      {"COMPLEMENTO", "SALA 2"}, {"BAIRRO", "CENTRO"}, {"CEP", "80000000"},
      {"UF", "PR"},          {"CIDADE", "CURITIBA"}, {"CODMUN", 4106902},
      {"INFADICIONALNFCE", "PEDIDO 17"}};
  // Used twice like the instalment insert, first with a full address and then without one.
  core::TComandoFixo& altera = Dm().Update_CF_CUPOM;
  Preencher(altera, identificado);
  EXPECT_EQ(altera.ExecSQL(), 1);
  ConferirLinha(*Ler("CF_CUPOM", "COO = 10 AND SERIAL = 'A'"), identificado);

  // A sale on credit names the customer only.
  const Linha credito = {{"COO", 11},          {"SERIAL", "A"}, {"CPF_CNPJ", "98765432100"},
                         {"ID_CLIENTE", 6},    {"NOME", "MARIA"}, {"PLACA", "XYZ9A87"},
                         {"HODOMETRO", "5000"}};
  Preencher(altera, credito);
  EXPECT_EQ(altera.ExecSQL(), 1);
  auto lida = Ler("CF_CUPOM", "COO = 11 AND SERIAL = 'A'");
  // These columns were null when the coupon was inserted, so a value here would have come from the
  // previous update.
  ConferirLinha(*lida, credito, {"NUMERO", "COMPLEMENTO", "BAIRRO", "CEP", "UF", "CIDADE", "CODMUN"});
  // The address and the additional text behave differently from the other columns: when the caller
  // leaves them unset, the stored value stays and is not overwritten with null.
  EXPECT_EQ(lida->FieldByName("ENDERECO").AsString(), "RUA VELHA");
  EXPECT_EQ(lida->FieldByName("INFADICIONALNFCE").AsString(), "OBS DO PDV");

  auto outra = Ler("CF_CUPOM", "COO = 10 AND SERIAL = 'B'");
  EXPECT_EQ(outra->FieldByName("NOME").AsString(), "CONSUMIDOR");
  EXPECT_TRUE(outra->FieldByName("ID_CLIENTE").IsNull());
}

// ---------------------------------------------------------------- a customer receipt

class RecebimentoTest : public ComandosTest {
protected:
  // Customer 5 starts with two instalments. The receipt concerns number 2, with a balance of 100;
  // number 6 is there to show that it is left alone.
  void SetUp() override {
    ComandosTest::SetUp();
    Duplicata(2, 5, Dia(10), 100);
    Duplicata(6, 5, Dia(20), 40);
  }

  // What a receipt of 60 on instalment 2 writes: the instalment settled, the
  // remainder re-issued, the payment, the tender and their change-log rows.
  // Gives the tender's ID.
  // liquidadas: the instalment rows the settlement changes (0 once it is settled).
  long long Receber(int remanescente = 8, int liquidadas = 1) {
    // The row count is checked because the update must skip an instalment that is already settled:
    // the first receipt changes one row, a repeated one changes none.
    Preencher(Dm().UpdateDuplicatas, {{"SALDO", rtl::Currency::FromInt(0)},
                                      {"DATA_PAG_ULT", Dia(12)},
                                      {"VALOR_PAG_ULT", rtl::Currency::FromInt(60)},
                                      {"HANDLE", 2}});
    EXPECT_EQ(Dm().UpdateDuplicatas.ExecSQL(), liquidadas);
    // The 40 left of 100 after paying 60 becomes a new instalment. Its handle is a parameter, so
    // that a second receipt can use another one.
    Preencher(Dm().sqlInsertDuplicatas, {{"HANDLE", remanescente}, {"CNUMERO", "01"}, {"DVENCIMENTO", Dia(12)},
                                         {"NVALOR", rtl::Currency::FromInt(40)},
                                         {"SALDO", rtl::Currency::FromInt(40)}, {"FK_CLIENTE", 5},
                                         {"TIPO", "V"}, {"FLAG_ENTRADA", "N"}});
    Dm().sqlInsertDuplicatas.ExecSQL();
    Preencher(Dm().sqlInsertDuplicatas_rec, pagamento_);
    Dm().sqlInsertDuplicatas_rec.ExecSQL();
    Preencher(Dm().sqlinsertRecebimentos, tender_);
    // Opened as a query, not executed, because this insert returns a row with the ID the database
    // gave the tender. The ID is needed for the change log below.
    Dm().sqlinsertRecebimentos.Open();
    const long long id = Dm().sqlinsertRecebimentos.FieldByName("ID").AsInteger();
    Dm().sqlinsertRecebimentos.Close();

    db::TQuery& log = Dm().qryReplicacao;
    log.SetSQL("INSERT INTO REPLICACAO (DADOS, TIPO, TABELA, CAMPO_CHAVE) "
               "VALUES (:DADOS, :TIPO, :TABELA, :CAMPO_CHAVE)");
    // Four log rows, one for each row touched: the settled instalment, its remainder, the payment
    // and the tender, each with the name of its key column.
    for (const auto& [dados, tabela, chave] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"2", "TNOTADUPLICATA", "HANDLE"}, {std::to_string(remanescente), "TNOTADUPLICATA", "HANDLE"},
             {"2", "TNOTADUPLICATA_REC", "HANDLE"}, {std::to_string(id), "TNOTADUPLICATA_PAG", "ID"}}) {
      log.ParamByName("DADOS").SetAsString(dados);
      log.ParamByName("TIPO").SetAsString("I");
      log.ParamByName("TABELA").SetAsString(tabela);
      log.ParamByName("CAMPO_CHAVE").SetAsString(chave);
      log.ExecSQL();
    }
    return id;
  }

  // The payment repeats the instalment's handle and carries 60 paid in NVALOR and 40 left in
  // SALDO, in line with the rows Receber() writes.
  const Linha pagamento_ = {
      {"HANDLE", 2},        {"TNOTA", 0},          {"CNUMERO", "01"},      {"DVENCIMENTO", Dia(10)},
      {"NVALOR", rtl::Currency::FromInt(60)}, {"TBANCO", 0}, {"IMPRESSAO", "N"}, {"SEQ_REMESSA", 0},
      {"FK_CLIENTE", 5},    {"TIPO", "V"},         {"IDUSUARIO", 0},       {"NOMEUSUARIO", ""},
      {"NUMEROCAIXA", 0},   {"N_CUPOM", 345},      {"SERIAL", ""},
      {"SALDO", rtl::Currency::FromInt(40)}, {"DATA_PAG_ULT", Dia(12)},
      {"VALOR_PAG_ULT", rtl::Currency::FromInt(0)}, {"FLAG_ENTRADA", "S"}, {"COD_PLANO", 0},
      {"DATA_VENDA", Dia(12)}, {"JUROS", rtl::Currency::FromDouble(1.2)},
      {"MULTA", rtl::Currency::FromInt(2)}, {"SEQUENCIAL", 31}};
  // The amounts fit together: 60 paid plus 1.20 interest and 2 penalty make 63.20, and less the
  // 0.50 discount 62.70 is paid. SEQUENCIAL is 31 here and in the payment, which links the two.
  // HORA_PAG carries a time of day, so Preencher() binds it as a full timestamp.
  const Linha tender_ = {
      {"ID_CLIENTE", 5},    {"ID_FORMA", 1},       {"FORMA_RETAGUARDA", 1},
      {"VALOR", rtl::Currency::FromDouble(63.2)},  {"DATA_PAG", Dia(12)},
      {"HORA_PAG", TDateTime::EncodeDateTime(2024, 3, 12, 14, 30, 5)}, {"COO", 0},
      {"SERIAL", ""},       {"IDUSUARIO", 0},      {"NOMEUSUARIO", ""},    {"NUMEROCAIXA", 0},
      {"JUROS", rtl::Currency::FromInt(0)}, {"MULTA", rtl::Currency::FromInt(0)},
      {"DESCONTO", rtl::Currency::FromDouble(0.5)}, {"VALOR_PAG", rtl::Currency::FromDouble(62.7)},
      {"SEQUENCIAL", 31},   {"BANCO", "001"},      {"AGENCIA", "1234"},    {"CONTA", "55678-9"},
      {"CHEQUE", "000123"}, {"DATA_CHEQUE", Dia(15)}};
};

TEST_F(RecebimentoTest, ReceiptRowsAndTheBalanceOfOnlyItsInstalment) {
  // The ID returned is used below to find the tender and its log row, and to check that a later
  // receipt gets a higher one.
  const long long id = Receber();

  auto settled = Ler("TNOTADUPLICATA", "HANDLE = 2");
  EXPECT_EQ(settled->FieldByName("SALDO").AsCurrency(), rtl::Currency::FromInt(0));
  EXPECT_EQ(settled->FieldByName("VALOR_PAG_ULT").AsCurrency(), rtl::Currency::FromInt(60));
  EXPECT_EQ(settled->FieldByName("DATA_PAG_ULT").AsDateTime().Value(), Dia(12).Value());
  // The second instalment of the same customer must keep its balance and have no payment date,
  // which shows that the update goes by handle and not by customer.
  auto other = Ler("TNOTADUPLICATA", "HANDLE = 6");
  EXPECT_EQ(other->FieldByName("SALDO").AsCurrency(), rtl::Currency::FromInt(40));
  EXPECT_TRUE(other->FieldByName("DATA_PAG_ULT").IsNull());

  ConferirLinha(*Ler("TNOTADUPLICATA_REC", "HANDLE = 2"), pagamento_);
  ConferirLinha(*Ler("TNOTADUPLICATA_PAG", "ID = " + std::to_string(id)), tender_);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM REPLICACAO WHERE TABELA = 'TNOTADUPLICATA_PAG' "
                              "AND CAMPO_CHAVE = 'ID' AND DADOS = :D AND TIPO = 'I'",
                              {{"D", std::to_string(id)}})
                .AsInteger(),
            1);
  // The table numbers the tenders itself; a settled instalment is not settled again.
  EXPECT_GT(Receber(10, 0), id);
}

TEST_F(RecebimentoTest, ReceiptRolledBackLeavesNothing) {
  {
    // Opened on the data module's connection, the one Receber() writes through. Without a commit,
    // leaving the block rolls everything back.
    db::TTransaction transacao(Dm().Conexao);
    Receber();
    // Counted inside the transaction to prove that the rows were really written; otherwise the
    // zeros below would prove nothing.
    EXPECT_EQ(Contar(Dm().Conexao, "TNOTADUPLICATA_PAG"), 1);
    EXPECT_EQ(Contar(Dm().Conexao, "REPLICACAO"), 4);
  }  // not committed

  for (const char* tabela : {"TNOTADUPLICATA_REC", "TNOTADUPLICATA_PAG", "REPLICACAO"})
    EXPECT_EQ(Contar(Conn(), tabela), 0) << tabela;
  // Back to the two instalments from the set-up: the remainder, handle 8, is gone and instalment 2
  // owes 100 again.
  EXPECT_EQ(Contar(Conn(), "TNOTADUPLICATA"), 2);
  auto intacta = Ler("TNOTADUPLICATA", "HANDLE = 2");
  EXPECT_EQ(intacta->FieldByName("SALDO").AsCurrency(), rtl::Currency::FromInt(100));
  EXPECT_TRUE(intacta->FieldByName("DATA_PAG_ULT").IsNull());
}

}  // namespace
