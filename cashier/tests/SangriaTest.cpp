// Bleedings: the amounts as typed, the rows and the receipts of both modes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <clocale>

#include "cashier/screens/FormSangria.h"
#include "cashier/Sangria.h"
#include "cashier/tests/DiaCaixa.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier::TFormSangria;
using cashier_test::kDia;

// The whole table runs under both an American and a Brazilian default locale, since the point and
// comma must mean the same on each station: "1.250,50" is 1250.5 either way. Text that is no
// number, such as "abc" or "12,5,0" with its two commas, gives 0 rather than an error, and a minus
// sign is kept, so the caller has to refuse amounts of zero or less itself.
TEST(ValorSangria, BrazilianConventionWhateverTheLocale) {
  struct Caso {
    const char* texto;
    double valor;
  };
  const Caso casos[] = {
      {"12,50", 12.50}, {"1.250,00", 1250.00}, {"1.250,50", 1250.50}, {"1.234.567,89", 1234567.89},
      {"100", 100},     {"  7,5 ", 7.5},       {"abc", 0},            {"", 0},
      {"-10,00", -10},  {"12,5,0", 0},
  };
  for (const QLocale& local : {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
    QLocale::setDefault(local);
    // Pins the C library's locale as well, so that Qt's default is the one thing that changes
    // between the two rounds.
    std::setlocale(LC_ALL, "C.UTF-8");
    for (const Caso& c : casos)
      EXPECT_DOUBLE_EQ(cashier::ValorSangria(c.texto), c.valor) << c.texto << " em " << local.name().toStdString();
  }
  // The default locale is global to the process; without this reset the Brazilian one would leak
  // into the tests that run next. The checks above are EXPECT, not ASSERT, so a failure still gets
  // here.
  QLocale::setDefault(QLocale::c());
}

TEST(ReciboSangria, TheTwoCopies) {
  const cashier::TEmpresaRecibo empresa{"POSTO MODELO", "POSTO MODELO LTDA", "11222333000181", "9012345678",
                                        "RUA A", "100", "", "CENTRO", "CURITIBA", "PR", "4133334444", "", ""};
  const auto emissao = rtl::TDateTime::EncodeDateTime(2024, 3, 5, 14, 30, 0);
  const std::vector<std::string> primeira = cashier::ReciboSangria(empresa, 1, emissao, 10, 1250.5, "DINHEIRO");
  // Compared as a whole, so blank lines, padding and order all count. The positions matter to the
  // other checks, which index into them: 9 names the copy, 13 the cashier, 14 the amount and 15
  // the tender.
  const std::vector<std::string> esperado = {
      "POSTO MODELO", "POSTO MODELO LTDA", "CNPJ: 11222333000181  IE:9012345678", "RUA A, 100 ",
      "CENTRO-CURITIBA-PR", "FONE: 4133334444", "", std::string(48, '-'),
      "<n>                   SANGRIA</n>", "<n>               1ª VIA ENVELOPE</n>", std::string(48, '-'), "",
      "Emissão: 05/03/2024 14:30:00", "Caixa Nº:10", "<e><n>Valor: 1.250,50</e></n>",
      "<e><n>Forma: DINHEIRO</e></n>", "", std::string(48, '-'), ""};
  EXPECT_EQ(primeira, esperado);
  const std::vector<std::string> segunda = cashier::ReciboSangria(empresa, 2, emissao, 10, 1250.5, "DINHEIRO");
  EXPECT_EQ(segunda[9], "<n>               2ª VIA VENDEDOR</n>");
  // The second copy has a space after "Nº:" that the first lacks, so the two copies differ in more
  // than the title at index 9.
  EXPECT_EQ(segunda[13], "Caixa Nº: 10");
}

// Puts the form on the day's data of the base fixture and catches what it would print and show, so
// a test can drive GravarClick and then look at rows, receipts and messages.
class FormSangriaTest : public cashier_test::DiaCaixaTest {
protected:
  void SetUp() override {
    DiaCaixaTest::SetUp();
    testing_ui::App();
    tela_ = std::make_unique<TFormSangria>(Dm());
    tela_->PausaImpressaoMs = 0;
    tela_->Imprimir = [this](const std::vector<std::string>& linhas) { recibos_.push_back(linhas); };
  }
  // The form was built on the base fixture's Dm(), so it goes before the base takes its own state
  // down.
  void TearDown() override {
    tela_.reset();
    DiaCaixaTest::TearDown();
  }
  TFormSangria& Tela() { return *tela_; }
  // The condition is pasted after the AND, and the default "1 = 1" keeps the statement valid
  // without one. Rows already in the day's data count too, which is why tests compare a count
  // before and after.
  long long Sangrias(const std::string& onde = "1 = 1") {
    return Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE TIPO = 'SANGRIA' AND " + onde);
  }

  testing_ui::MessageRecorder mensagens_;
  std::vector<std::vector<std::string>> recibos_;
  std::unique_ptr<TFormSangria> tela_;
};

// Four amounts are typed and two rows result: "abc" reads as 0 and "-5,00" is negative, and both
// are passed over without a message because other amounts are valid.
TEST_F(FormSangriaTest, ConferenceModeWritesOneRowPerAmountForTheConferredOpening) {
  Tela().FID_CAIXA = "10";
  Tela().vVendedor = 2;
  Tela().show();
  Tela().DefinirValor("DINHEIRO", "1.250,50");
  Tela().DefinirValor("CHEQUE", "80");
  Tela().DefinirValor("VALE", "abc");
  Tela().DefinirValor("MOEDAS", "-5,00");
  const long long antes = Sangrias();

  Tela().GravarClick();

  EXPECT_EQ(Tela().result(), QDialog::Accepted);
  EXPECT_TRUE(mensagens_.Messages().empty());
  EXPECT_EQ(Sangrias() - antes, 2);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM CF_DESPESAS WHERE HISTORICO = 'DINHEIRO' AND ID_VENDEDOR = 2"), 1250.5);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_DESPESAS WHERE HISTORICO = 'CHEQUE' AND ID_CAIXA = 10 AND "
                   "ID_VENDEDOR = 2 AND VALOR = 80"),
            1);
  db::TParams p;
  p.Add("D").SetAsDateTime(kDia);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM CF_DESPESAS WHERE HISTORICO = 'CHEQUE' AND DATA = :D", p).AsInteger(),
            1);  // the opening's date
  EXPECT_TRUE(recibos_.empty());  // nothing printed from the conference
}

TEST_F(FormSangriaTest, OrderDeskModePrintsTwoReceiptsPerAmount) {
  Dm().FIDUsuario = 7;
  db::TParams p;
  // This mode looks for the user's open opening of today, so the row takes its date from the data
  // module instead of the fixture's fixed day. FID_CAIXA stays unset: opening 20 has to be found
  // through user 7.
  p.Add("D").SetAsDate(Dm().sqlDataHojedata().AsDateTime());
  Conn().ExecSQL("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (20, 7, :D, 1)", p);
  Tela().pOperacao = "P";
  Tela().show();
  EXPECT_FALSE(Tela().cbxVendedor->isVisible());
  Tela().DefinirValor("DINHEIRO", "12,50");
  Tela().DefinirValor("TRANSFERENCIA / PIX", "30");

  Tela().GravarClick();

  EXPECT_EQ(Tela().result(), QDialog::Accepted) << testing::PrintToString(mensagens_.Texts());
  EXPECT_EQ(Sangrias("ID_CAIXA = 20"), 2);
  // Two amounts with two copies each make four receipts, grouped by amount: 0 and 1 are DINHEIRO,
  // 2 and 3 the transfer. The ASSERT stops the test before it indexes past a shorter list.
  ASSERT_EQ(recibos_.size(), 4u);
  EXPECT_EQ(recibos_[0][0], "POSTO MODELO");
  EXPECT_EQ(recibos_[0][9], "<n>               1ª VIA ENVELOPE</n>");
  EXPECT_EQ(recibos_[1][9], "<n>               2ª VIA VENDEDOR</n>");
  EXPECT_EQ(recibos_[0][14], "<e><n>Valor: 12,50</e></n>");
  EXPECT_EQ(recibos_[3][15], "<e><n>Forma: TRANSFERENCIA / PIX</e></n>");
}

TEST_F(FormSangriaTest, RefusalsWriteNothing) {
  struct Caso {
    const char* operacao;
    const char* caixa;
    const char* valor;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"", "10", "", "Favor informar o valor da sangria."},  // an empty "Gravar"
      {"", "10", "0,00", "Favor informar o valor da sangria."},
      {"", "99", "10", "Caixa: 99 não encontrado!"},
      {"", "10, 11", "10", "Favor informar um caixa!"},
      {"P", "", "10", "Favor informar um caixa!"},  // no open opening of today
  };
  for (const Caso& c : casos) {
    // A new form for each case, so that no amount, cashier or result carries over from the one
    // before. It does not get the fixture's recorder, hence the empty Imprimir.
    TFormSangria tela(Dm());
    tela.Imprimir = [](const std::vector<std::string>&) {};
    tela.pOperacao = c.operacao;
    tela.FID_CAIXA = c.caixa;
    tela.show();
    tela.DefinirValor("DINHEIRO", c.valor);
    const long long antes = Sangrias();
    tela.GravarClick();
    EXPECT_NE(tela.result(), QDialog::Accepted) << c.mensagem;
    EXPECT_EQ(Sangrias(), antes);
    EXPECT_TRUE(mensagens_.Saw(c.mensagem)) << c.mensagem;
  }
}

TEST_F(FormSangriaTest, AFailedInsertIsReportedAndARetryDoesNotRepeatTheRowsWritten) {
  Tela().FID_CAIXA = "10";
  Tela().show();
  Tela().DefinirValor("DINHEIRO", "10");
  Tela().DefinirValor("CHEQUE", "20");
  // The sequence hands out a key already taken: the second insert fails.
  const long long proximo = Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'CF_DESPESAS'") + 4;
  // The key counter rises by 2 for each row. From N, DINHEIRO takes N + 2 and CHEQUE would take N
  // + 4, the id planted here. The type 'DESPESA' keeps the planted row out of Sangrias().
  Sql("INSERT INTO CF_DESPESAS (ID, ID_CAIXA, VALOR, HISTORICO, TIPO) VALUES (" + std::to_string(proximo) +
      ", 11, 1, 'X', 'DESPESA')");
  const long long antes = Sangrias();

  Tela().GravarClick();

  EXPECT_NE(Tela().result(), QDialog::Accepted);
  ASSERT_EQ(mensagens_.Messages().size(), 1u);
  // Only the start of the message is compared, as the rest is the database's own error text.
  EXPECT_EQ(mensagens_.Messages()[0].text.rfind("Erro ao gravar a sangria: ", 0), 0u);
  // The rows are not one unit of work: the first stays although the second failed. The form
  // therefore empties each amount once it is written, and an empty amount counts as 0, so pressing
  // the button again would write CHEQUE alone.
  EXPECT_EQ(Sangrias() - antes, 1);
  EXPECT_TRUE(Tela().btnGravar->isEnabled());
  EXPECT_EQ(Tela().Valor("DINHEIRO"), "");  // written
  EXPECT_EQ(Tela().Valor("CHEQUE"), "20");  // still to be written
}

}  // namespace
