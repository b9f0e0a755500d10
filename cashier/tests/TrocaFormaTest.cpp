// The tender change of a coupon: each target kind with its rows, questions
// and change-log rows, as one unit of work.

#include <gtest/gtest.h>

#include <deque>

#include "cashier/TrocaForma.h"
#include "platform/rtl/Format.h"
#include "cashier/tests/FormasCupomFixture.h"
#include "platform/db/Query.h"

namespace {

using cashier::TDestinoForma;
using cashier::TFormaAntiga;
using cashier_test::kDia;

// The classes may overlap: "CARTEIRA DIGITAL" is both wallet and card. Case does not matter, and
// card is found with or without the accent. Credit compares the trimmed description as a whole, so
// " NOTAS A PRAZO " matches while "VENDA A PRAZO 30" does not. "PIX" belongs to no class.
TEST(ClassesDeForma, ByTheUpperCaseDescription) {
  struct Caso {
    const char* descricao;
    bool carteira, cartao, cheque, dinheiro, credito;
  };
  const Caso casos[] = {
      {"CARTEIRA DIGITAL", true, true, false, false, false}, {"Cartão Débito", false, true, false, false, false},
      {"CARTAO", false, true, false, false, false},          {"cheque pré", false, false, true, false, false},
      {"Dinheiro", false, false, false, true, false},        {"VALE", false, false, false, false, true},
      {"Vale Cliente", false, false, false, false, true},    {"CORRENTISTA", false, false, false, false, true},
      {"NOTAS_A_COBRAR", false, false, false, false, true},  {" NOTAS A PRAZO ", false, false, false, false, true},
      {"VENDA A PRAZO", false, false, false, false, true},   {"VENDA A PRAZO 30", false, false, false, false, false},
      {"PIX", false, false, false, false, false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(cashier::FormaCarteira(c.descricao), c.carteira) << c.descricao;
    EXPECT_EQ(cashier::FormaCartao(c.descricao), c.cartao) << c.descricao;
    EXPECT_EQ(cashier::FormaCheque(c.descricao), c.cheque) << c.descricao;
    EXPECT_EQ(cashier::FormaDinheiro(c.descricao), c.dinheiro) << c.descricao;
    EXPECT_EQ(cashier::FormaCredito(c.descricao), c.credito) << c.descricao;
  }
  // A wallet can become neither a wallet nor a card; a card cannot become a card.
  EXPECT_TRUE(cashier::MesmaClasse(TDestinoForma::Cartao, "CARTEIRA DIGITAL"));
  EXPECT_TRUE(cashier::MesmaClasse(TDestinoForma::Carteira, "CARTEIRA DIGITAL"));
  EXPECT_TRUE(cashier::MesmaClasse(TDestinoForma::Cartao, "CARTAO"));
  EXPECT_FALSE(cashier::MesmaClasse(TDestinoForma::Carteira, "CARTAO"));
  // The credit kinds do not block each other: a CORRENTISTA tender may still be turned into a
  // voucher.
  EXPECT_FALSE(cashier::MesmaClasse(TDestinoForma::Vale, "CORRENTISTA"));
}

// One point is removed, then the comma becomes the decimal mark. "1.234.567,89" keeps its second
// point, is no number any more and gives 0. ValorSangria reads the same text as 1234567.89, so the
// two functions cannot stand in for each other.
TEST(ValorDigitado, OnlyTheFirstPointIsAThousandsSeparator) {
  EXPECT_DOUBLE_EQ(cashier::ValorDigitado("1.234,56"), 1234.56);
  EXPECT_DOUBLE_EQ(cashier::ValorDigitado("50,00"), 50);
  EXPECT_DOUBLE_EQ(cashier::ValorDigitado("1.234.567,89"), 0);
  EXPECT_DOUBLE_EQ(cashier::ValorDigitado(""), 0);
  EXPECT_DOUBLE_EQ(cashier::ValorDigitado("x"), 0);
}

// Supplies the two things a change needs, the coupon's identity and a TTrocaForma with scripted
// answers, on top of the tender rows of the base fixture.
class TrocaFormaTest : public cashier_test::FormasCupomTest {
protected:
  // The number and the serial form the key together, so the same number under another serial is
  // another coupon. A date-time counts in days, so 10.0 / 24 puts the sale at 10:00 of the
  // movement day.
  cashier::TCupomForma Cupom(int coo, const std::string& serial = "S1") {
    cashier::TCupomForma c;
    c.Chave = {coo, serial};
    c.IdCaixa = 10;
    c.DataMovimento = kDia;
    c.DataHora = kDia + 10.0 / 24;
    return c;
  }
  // Answers the questions in order, "SIM" once the script runs out.
  cashier::TTrocaForma Troca(std::deque<bool> respostas = {}) {
    // The lambda owns a copy of the script and uses it up answer by answer, which is what mutable
    // allows. It also writes to perguntas_ through this, so the returned object must not outlive
    // the test.
    cashier::TTrocaForma troca(Dm(), [this, respostas](const std::string& pergunta) mutable {
      perguntas_.push_back(pergunta);
      if (respostas.empty()) return true;
      const bool r = respostas.front();
      respostas.pop_front();
      return r;
    });
    // Fixes the random part of a wallet's sale id, so that the id can be compared: coupon 102
    // gives "10242".
    troca.Sorteio = [] { return 42; };
    return troca;
  }
  // Grows over every Troca() of a test and is not cleared between them.
  std::vector<std::string> perguntas_;
};

TEST_F(TrocaFormaTest, AVoucherBecomesCashAndItsOpenInstalmentsGoWhenAsked) {
  // Item 1 is rewritten in place, so the later queries look for the new tender under the same item
  // number. Cash needs no further data, hence the empty last argument.
  Troca().Gravar(Cupom(102), 1, TFormaAntiga{"VALE", 50}, TDestinoForma::Dinheiro, 50, {});

  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), "DINHEIRO");
  EXPECT_EQ(Contar("SELECT INDICE FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), 1);
  EXPECT_EQ(Texto("SELECT FLAG_SIS FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), "A");
  EXPECT_EQ(perguntas_, (std::vector<std::string>{"Foi Localizado um registro de Vale deseja apagar?"}));
  // Only the unpaid instalment of this coupon; the paid one and the other serial's stay.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE IN (503, 505)"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 501"), 0);
  // The voucher had tied the coupon to a customer. Once its instalment is deleted that tie goes
  // too, and the columns become null, not 0 or empty.
  EXPECT_TRUE(Conn().ExecScalar("SELECT ID_CLIENTE FROM CF_CUPOM WHERE COO = 102 AND SERIAL = 'S1'").IsNull());
  EXPECT_TRUE(Conn().ExecScalar("SELECT CPF_CNPJ FROM CF_CUPOM WHERE COO = 102 AND SERIAL = 'S1'").IsNull());
  EXPECT_EQ(Replicacoes(), 0);  // no change-log row for a cash change
}

TEST_F(TrocaFormaTest, AnsweringNoKeepsTheOldKindsRowsButTheTenderIsStillRewritten) {
  // The amount is 49.9 instead of 50 so that a rewritten row can be told from one left alone. The
  // answer only decides about the voucher's instalment and the customer on the coupon; it does not
  // cancel the change.
  Troca({false}).Gravar(Cupom(102), 1, TFormaAntiga{"VALE", 50}, TDestinoForma::Dinheiro, 49.9, {});
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), 49.9);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 501"), 1);
  EXPECT_EQ(Contar("SELECT ID_CLIENTE FROM CF_CUPOM WHERE COO = 102 AND SERIAL = 'S1'"), 30);
}

TEST_F(TrocaFormaTest, AChequeBecomesACardWithItsFeeTermAndChangeLog) {
  cashier::TDadosForma dados;
  // Filled by position, so the order of the values has to follow the struct: network, brand id,
  // host, days to pay, fee, document, authorization, time.
  dados.Cartao = {"RMANUAL", 7, "MASTERCARD", 30, 2.5, "DOC1", "AUT1", rtl::TDateTime::EncodeTime(14, 5, 0)};
  Troca().Gravar(Cupom(102), 3, TFormaAntiga{"CHEQUE", 50}, TDestinoForma::Cartao, 100, dados);

  db::TQuery c(Conn());
  c.SetSQL("SELECT * FROM CF_BANDEIRAS_FPG WHERE COO = 102 AND SERIAL = 'S1'");
  c.Open();
  ASSERT_EQ(c.RecordCount(), 1);
  const long long id = c.FieldByName("ID").AsInteger();
  // The id comes from the key counter, which must stand at exactly this value after a single
  // insert.
  EXPECT_EQ(id, Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'CF_BANDEIRAS_FPG'"));
  EXPECT_EQ(c.FieldByName("ID_BANDEIRA").AsInteger(), 7);
  EXPECT_EQ(c.FieldByName("HOST").AsString(), "MASTERCARD");
  // The one document typed, "DOC1", fills both NSU and NUMDOC.
  EXPECT_EQ(c.FieldByName("NSU").AsString(), "DOC1");
  EXPECT_EQ(c.FieldByName("NUMDOC").AsString(), "DOC1");
  EXPECT_EQ(c.FieldByName("NUMAUT").AsString(), "AUT1");
  EXPECT_EQ(c.FieldByName("PARCELA").AsInteger(), 1);
  EXPECT_DOUBLE_EQ(c.FieldByName("DESC_TAXA").AsFloat(), 2.5);
  // What remains after the fee: 100 - 2.5 = 97.5, while VALOR_ORIG keeps the full 100.
  EXPECT_DOUBLE_EQ(c.FieldByName("SALDO_TAXA").AsFloat(), 97.5);
  EXPECT_DOUBLE_EQ(c.FieldByName("VALOR_ORIG").AsFloat(), 100);
  // The term counts from the coupon's movement day, not from the day of the change: 5 March plus
  // 30 days is 4 April 2024.
  EXPECT_EQ(c.FieldByName("VENCIMENTO").AsDateTime(), kDia.IncDay(30));
  // Joins the movement day with the time typed for the card, not with the coupon's own 10:00.
  // Comparing text down to the second keeps rounding in the day fraction out of the check.
  EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", c.FieldByName("DTHORA_TEF").AsDateTime()),
            "05/03/2024 14:05:00");
  EXPECT_EQ(c.FieldByName("ID_CONTRIBUINTE").AsInteger(), 1);
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 3"), "CARTAO");
  EXPECT_EQ(Contar("SELECT INDICE FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 3"), 2);
  // The log must point at the new row by its key column and value; a wrong column or id would make
  // this count 0.
  EXPECT_EQ(Replicacoes("TIPO = 'I' AND TABELA = 'CF_BANDEIRAS_FPG' AND CAMPO_CHAVE = 'ID' AND DADOS = '" +
                        std::to_string(id) + "'"),
            1);
  // The cheque question: this coupon's cheques go, the other serial's stay.
  EXPECT_EQ(perguntas_, (std::vector<std::string>{"Foi Localizado um registro de Cheque deseja apagar?"}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CHEQUE WHERE COO = 102"), 1);
}

TEST_F(TrocaFormaTest, AnAddedWalletTakesTheNextItemTheCurrentCompanyAndItsOwnKeyInTheLog) {
  Dm().FEmpresa = 5;
  cashier::TDadosForma dados;
  dados.Carteira = "pix";
  // Item 0 with no old tender means add instead of change. As nothing is replaced, no question is
  // asked, and the new item number is returned.
  const int item = Troca().Gravar(Cupom(102), 0, std::nullopt, TDestinoForma::Carteira, 12.5, dados);

  EXPECT_EQ(item, 4);  // after items 1 to 3
  EXPECT_TRUE(perguntas_.empty());
  EXPECT_EQ(Contar("SELECT INDICE FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 4"), 0);
  db::TQuery w(Conn());
  w.SetSQL("SELECT * FROM CF_CARTEIRAS_FPG WHERE COO = 102");
  w.Open();
  ASSERT_EQ(w.RecordCount(), 1);
  // Typed as "pix" and stored in capitals.
  EXPECT_EQ(w.FieldByName("NOME_CARTEIRA").AsString(), "PIX");
  EXPECT_EQ(w.FieldByName("ID_VENDA").AsString(), "10242");
  EXPECT_EQ(w.FieldByName("TIPO_PG").AsString(), "Carteira Digital");
  // The company set in the data module at the time of the change, which is why the test moves it
  // to 5 first.
  EXPECT_EQ(w.FieldByName("ID_CONTRIBUINTE").AsInteger(), 5);
  EXPECT_EQ(w.FieldByName("CANCELADO").AsString(), "N");
  // The movement day alone, although the coupon also carries the time 10:00.
  EXPECT_EQ(w.FieldByName("DTHORA").AsDateTime(), kDia);
  EXPECT_EQ(Replicacoes("TABELA = 'CF_CARTEIRAS_FPG' AND DADOS = '" + w.FieldByName("ID").AsString() + "'"), 1);

  // A coupon without tenders gets item 1.
  EXPECT_EQ(Troca().Gravar(Cupom(102, "S9"), 0, std::nullopt, TDestinoForma::Dinheiro, 5, {}), 1);
}

TEST_F(TrocaFormaTest, CashBecomesAVoucherOfACustomerWithItsInstalment) {
  cashier::TDadosForma dados;
  // By position again: voucher number, plate, odometer, customer id, name, tax number and days
  // until due.
  dados.Vale = {"V-77", "ABC1D23", "123456", 30, "TRANSPORTES X LTDA", "11444777000161", 15};
  Troca().Gravar(Cupom(100), 1, TFormaAntiga{"DINHEIRO", 75.80}, TDestinoForma::Vale, 75.80, dados);

  db::TQuery cupom(Conn());
  cupom.SetSQL("SELECT * FROM CF_CUPOM WHERE COO = 100");
  cupom.Open();
  EXPECT_EQ(cupom.FieldByName("NOME").AsString(), "TRANSPORTES X LTDA");
  EXPECT_EQ(cupom.FieldByName("ID_CLIENTE").AsInteger(), 30);
  EXPECT_EQ(cupom.FieldByName("PLACA").AsString(), "ABC1D23");
  EXPECT_EQ(cupom.FieldByName("HODOMETRO").AsString(), "123456");
  EXPECT_EQ(cupom.FieldByName("NUMERONFCE").AsInteger(), 5001);  // untouched

  db::TQuery parcela(Conn());
  parcela.SetSQL("SELECT * FROM TNOTADUPLICATA WHERE N_CUPOM = 100");
  parcela.Open();
  ASSERT_EQ(parcela.RecordCount(), 1);
  EXPECT_EQ(parcela.FieldByName("HANDLE").AsInteger(), 2);  // the sequence rises by 2
  EXPECT_EQ(parcela.FieldByName("CNUMERO").AsString(), "01");
  EXPECT_EQ(parcela.FieldByName("TIPO").AsString(), "V");
  // 15 days after the movement day of 5 March: due on 20 March 2024.
  EXPECT_EQ(parcela.FieldByName("DVENCIMENTO").AsDateTime(), kDia.IncDay(15));
  EXPECT_EQ(parcela.FieldByName("DATA_VENDA").AsDateTime(), kDia);
  EXPECT_DOUBLE_EQ(parcela.FieldByName("SALDO").AsFloat(), 75.80);
  EXPECT_EQ(parcela.FieldByName("VALE").AsString(), "V-77");
  // The odometer, typed as text, goes to the coupon and also to the instalment, where it is read
  // back as a number.
  EXPECT_EQ(parcela.FieldByName("KM").AsInteger(), 123456);
  EXPECT_EQ(parcela.FieldByName("NUMEROCAIXA").AsInteger(), 10);
  EXPECT_EQ(Replicacoes("TABELA = 'TNOTADUPLICATA' AND CAMPO_CHAVE = 'HANDLE' AND DADOS = '2'"), 1);
  // The old tender was cash, which leaves no rows of its own to clear away, so there is nothing to
  // ask about.
  EXPECT_TRUE(perguntas_.empty());
}

TEST_F(TrocaFormaTest, ACardBecomesAChequeWithItsDateAndTheHandEntryGoesWhenAsked) {
  // Two card entries with the amount of the old tender, one without a document number and one with
  // another network. Neither the null nor the network name may keep a row from being deleted.
  Sql("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, REDE, VALOR, NUMDOC) VALUES (90, 104, 'S1', 'RMANUAL', 15.96, NULL)");
  Sql("INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, REDE, VALOR, NUMDOC) VALUES (91, 104, 'S1', 'GETNET', 15.96, 'D9')");
  cashier::TDadosForma dados;
  dados.Cheque = {"001", "1234", "56789", "000123", "FULANO", rtl::TDateTime::EncodeDate(2024, 4, 5)};
  Troca().Gravar(Cupom(104), 1, TFormaAntiga{"CARTAO", 15.96}, TDestinoForma::Cheque, 15.96, dados);

  db::TQuery ch(Conn());
  ch.SetSQL("SELECT * FROM CF_CHEQUE WHERE COO = 104");
  ch.Open();
  ASSERT_EQ(ch.RecordCount(), 1);
  // DATA is the date written on the cheque, whereas HORA takes the coupon's full date and time. A
  // cheque without a customer gets ID_CLIENTE 0, not null.
  EXPECT_EQ(ch.FieldByName("DATA").AsDateTime(), rtl::TDateTime::EncodeDate(2024, 4, 5));
  EXPECT_EQ(ch.FieldByName("HORA").AsDateTime(), kDia + 10.0 / 24);
  EXPECT_EQ(ch.FieldByName("ID_CAIXA").AsInteger(), 10);
  EXPECT_EQ(ch.FieldByName("ID_CLIENTE").AsInteger(), 0);
  EXPECT_EQ(ch.FieldByName("NOME").AsString(), "FULANO");
  EXPECT_EQ(perguntas_, (std::vector<std::string>{"Foi Localizado um registro de Bandeira deseja apagar?"}));
  // Entries typed by hand go; the day-before terminal entry (ID 5, other value) stays.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE ID IN (90, 91)"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_BANDEIRAS_FPG WHERE ID = 5"), 1);
  // Neither the new cheque nor the deleted card entries are logged.
  EXPECT_EQ(Replicacoes(), 0);
}

TEST_F(TrocaFormaTest, AFailureLeavesNoPartOfTheChange) {
  // Makes the insert of the wallet row fail. The empty script answers "SIM", so the change would
  // also delete the instalment and clear the customer; the checks below show that all of it is
  // undone, and that the exception reaches the caller.
  RecusarInsercao("CF_CARTEIRAS_FPG");
  cashier::TDadosForma dados;
  dados.Carteira = "ame";
  EXPECT_THROW(Troca().Gravar(Cupom(102), 1, TFormaAntiga{"VALE", 50}, TDestinoForma::Carteira, 50, dados),
               std::exception);
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CF_CUPOM_FPG WHERE COO = 102 AND SERIAL = 'S1' AND ITEM = 1"), "VALE");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 501"), 1);  // the "SIM" came before
  EXPECT_EQ(Contar("SELECT ID_CLIENTE FROM CF_CUPOM WHERE COO = 102 AND SERIAL = 'S1'"), 30);
  EXPECT_EQ(Replicacoes(), 0);
}

TEST_F(TrocaFormaTest, OfflineNoChangeLogIsWritten) {
  // Wallet and card are the two targets tried because online both write a log row, so a count of 0
  // can only come from this switch.
  Dm().TermOnline = false;
  cashier::TDadosForma dados;
  dados.Carteira = "pix";
  Troca().Gravar(Cupom(100), 0, std::nullopt, TDestinoForma::Carteira, 10, dados);
  // The same data object still holds the wallet name; the target passed to Gravar decides which
  // part is used.
  dados.Cartao = {"RMANUAL", 8, "VISA", 1, 1.0, "D", "A", rtl::TDateTime::EncodeTime(9, 0, 0)};
  Troca().Gravar(Cupom(100), 0, std::nullopt, TDestinoForma::Cartao, 10, dados);
  EXPECT_EQ(Replicacoes(), 0);
  // The coupon's two original tenders plus the two added here: being offline stops the log, not
  // the change itself.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM_FPG WHERE COO = 100"), 4);
}

}  // namespace
