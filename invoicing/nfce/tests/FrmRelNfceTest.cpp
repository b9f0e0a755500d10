// The NFC-e report of a seeded period read back from its PDF: the
// authorised and the cancelled groups with their day and general totals,
// the net value without cancelled items, the authorisation time from the
// protocol, and the check of issue against hand-over month and year.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

#include "invoicing/nfce/FrmRelNfce.h"
#include "invoicing/nfce/tests/CupomFixture.h"
#include "core/frmFiltroRelatorio.h"
#include "tests/TestSupport.h"

using namespace nfce_test;

namespace {

rtl::TDateTime Dia(int a, int m, int d, int h = 0, int n = 0) { return rtl::TDateTime::EncodeDateTime(a, m, d, h, n, 0); }

// Holds the receipt time and nothing else, wrapped in the elements that lead to it, since the
// report takes the authorisation time from there.
std::string Protocolo(const char* dhRecbto) {
  return std::string("<nfeProc><protNFe><infProt><dhRecbto>") + dhRecbto + "</dhRecbto></infProt></protNFe></nfeProc>";
}

// Adds to the two seeded coupons the fields that an authorisation or cancellation would leave,
// written directly so that numbers, protocols and times are known in advance. No request goes to
// the server.
class FrmRelNfceTest : public CupomTest {
protected:
  void SetUp() override {
    CupomTest::SetUp();
    // The skip in the base left its SetUp early, before the coupons existed, so there is nothing
    // to update.
    if (IsSkipped()) return;
    // Replaces the step that opens the finished PDF in a viewer. The hook is static and is not put
    // back afterwards.
    core::TfrmFiltroRelatorio::AbrirArquivo = [](const std::string&) {};
    // 101 authorised (a cancelled item of 99,00 besides its 226,00); 102
    // authorised and later cancelled; 103 without protocol; 104 another
    // company's; 105 issued on 31/01 and handed over on 01/02; 106 a year apart.
    Atualizar(101, {{"NUMERONFCE", 11}, {"SERIENFCE", 1}, {"CHAVENFCE", "NFe35240311222333000181650010000000111000000117"},
                    {"PROTOCOLONFCE", "135240000000011"}, {"STATUS", "Autorizado o uso da NF-e"},
                    {"DATASAIDA", Dia(2024, 3, 15, 10, 30)}, {"XML_RETORNO", Protocolo("2024-03-15T10:31:05-03:00")}});
    // Counted by mistake, this item would raise the total of 101 from 226 to 325, a figure the
    // first test looks for.
    Inserir("CF_CUPOM_ITEM", {{"COO", 101}, {"SERIAL", kSerial}, {"ITEM", 4}, {"ID_PRODUTO", 2}, {"VALOR_LIQ", 99.0},
                              {"CANCELADO", "S"}, {"ID_CONTRIBUINTE", 1}});
    Atualizar(102, {{"NUMERONFCE", 12}, {"SERIENFCE", 1}, {"CHAVENFCE", "NFe35240311222333000181650010000000121000000122"},
                    {"PROTOCOLONFCE", "135240000000012"}, {"PROTOCOLONFCECANCEL", "135240000000099"},
                    {"CANCELADO", "S"}, {"STATUS", "Cancelamento homologado"}, {"DATASAIDA", Dia(2024, 3, 15, 11, 0)},
                    {"XML_RETORNO", Protocolo("2024-03-15T11:00:40-03:00")}});
    Cupom(103, Dia(2024, 3, 15), {{"NUMERONFCE", 13}});
    Cupom(104, Dia(2024, 3, 15), {{"NUMERONFCE", 14}, {"PROTOCOLONFCE", "135240000000014"}, {"ID_CONTRIBUINTE", 2}});
    // Only forty minutes or less past the month's end matter here: handed over at 00:10 on 1
    // February, the coupon still belongs to another month than its issue.
    Cupom(105, Dia(2024, 1, 31), {{"NUMERONFCE", 15}, {"PROTOCOLONFCE", "135240000000015"},
                                   {"DATASAIDA", Dia(2024, 2, 1, 0, 10)}});
    // March in both dates, so a comparison of the month without the year would miss this coupon.
    Cupom(106, Dia(2023, 3, 15), {{"NUMERONFCE", 16}, {"PROTOCOLONFCE", "135240000000016"},
                                   {"DATASAIDA", Dia(2024, 3, 15, 9, 0)}});
  }
  // Runs one UPDATE per column with the value bound. The column name is pasted into the SQL, so it
  // must be a literal of the test.
  void Atualizar(int coo, const TColunas& colunas) {
    for (const auto& [coluna, valor] : colunas)
      Conn().ExecSQL("UPDATE CF_CUPOM SET " + coluna + " = :V WHERE COO = :C", {{"V", valor}, {"C", coo}});
  }
  // Inserts a coupon with one item of 10.00. The extra columns replace the defaults, such as a
  // hand-over equal to the issue date. The name hides the base's Cupom(int) within this class.
  void Cupom(int coo, rtl::TDateTime dia, TColunas extra) {
    TColunas c = {{"COO", coo}, {"SERIAL", kSerial}, {"ID_CONTRIBUINTE", 1}, {"DATA_MOVIMENTO", dia},
                  {"ECF_TIPO", "NFC-E"}, {"CANCELADO", "N"}, {"DATASAIDA", dia}};
    for (auto& [k, v] : extra) c[k] = v;
    Inserir("CF_CUPOM", c);
    Inserir("CF_CUPOM_ITEM", {{"COO", coo}, {"SERIAL", kSerial}, {"ITEM", 1}, {"ID_PRODUTO", 2}, {"VALOR_LIQ", 10.0},
                              {"CANCELADO", "N"}, {"ID_CONTRIBUINTE", 1}});
  }
  // Opens a fresh report screen for each call, so no filter carries over, sets the period and the
  // option before the click, and returns the text of the exported PDF.
  std::string Pdf(QDate de, QDate ate, bool outroMes) {
    tela_ = std::make_unique<invoicing::nfce::TFrmRelNfce>(Dm());
    tela_->show();
    tela_->Data1->setDate(de);
    tela_->data2->setDate(ate);
    tela_->chkDataDif->setChecked(outroMes);
    tela_->btnExportarPDF->click();
    return testing_support::PdfText(tela_->ArquivoPdf());
  }
  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<invoicing::nfce::TFrmRelNfce> tela_;
};

bool Contem(const std::string& t, const std::string& s) { return t.find(s) != std::string::npos; }

TEST_F(FrmRelNfceTest, AuthorisedAndCancelledGroupsOfThePeriod) {
  const std::string pdf = Pdf(QDate(2024, 3, 15), QDate(2024, 3, 15), false);
  // Checked first, because a warning in place of the report would make the text checks below fail
  // without saying why.
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  for (const char* esperado : {"Relatório de NFC-e Emitida de 15/03/2024 até 15/03/2024", "CANCELADAS = N",
                               "CANCELADAS = S", "EMISSAO:15/03/2024", "35240311222333000181650010000000111000000117",
                               "135240000000011", "135240000000099", "15/03/2024 10:31:05", "15/03/2024 11:00:40",
                               "226,00", "3,00", "TOTAL DO DIA R$", "TOTAL GERAL R$", "5656"})
    EXPECT_TRUE(Contem(pdf, esperado)) << esperado << "\n" << pdf;
  // 226 + 99 = 325.
  EXPECT_FALSE(Contem(pdf, "325,00")) << "the cancelled item counts nothing";
  EXPECT_FALSE(Contem(pdf, "135240000000012")) << "the cancelled NFC-e is listed once, with its cancellation";
  EXPECT_FALSE(Contem(pdf, "135240000000014")) << "another company's";
  // 10:30 is the DATASAIDA of 101, while its protocol has 10:31:05, the time expected above.
  EXPECT_FALSE(Contem(pdf, "10:30:00")) << "the request time is not the authorisation";
}

TEST_F(FrmRelNfceTest, IssueAndHandOverInAnotherMonthOrYear) {
  // The period is wide enough to take in 106, issued in March 2023, and 105, issued in January
  // 2024. 101 lies in it too, but was issued and handed over on the same day, so the option leaves
  // it out.
  const std::string pdf = Pdf(QDate(2023, 1, 1), QDate(2024, 3, 31), true);
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  EXPECT_TRUE(Contem(pdf, "Com Diferença na Data de Emissão e Autorização")) << pdf;
  EXPECT_TRUE(Contem(pdf, "135240000000015")) << pdf;
  EXPECT_TRUE(Contem(pdf, "135240000000016")) << "same month, another year\n" << pdf;
  EXPECT_FALSE(Contem(pdf, "135240000000011")) << pdf;

  // No seeded coupon is dated April 2024. This call comes last because it leaves a message, which
  // the check for none above would trip over.
  Pdf(QDate(2024, 4, 1), QDate(2024, 4, 30), false);
  EXPECT_TRUE(mensagens_.Saw("Não existe informação para este relatório"));
}

}  // namespace
