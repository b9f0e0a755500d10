// The issued NFC-e of a seeded month by situation and day, read back from
// the PDF and the XLSX: the value without the items cancelled on the sale,
// the protocol's authorisation time rather than the request time, and the
// check of the month and year of issue against those of authorisation.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

#include "reports/screens/FrmRelNfce.h"
#include "platform/ui/DataSetModel.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Textos = std::vector<std::string>;

std::string Processada(const std::string& dhRecbto) {
  return "<nfeProc><NFe><infNFe><ide><dhEmi>2026-01-01T08:00:00-03:00</dhEmi></ide></infNFe></NFe>"
         "<protNFe><infProt><dhRecbto>" + dhRecbto + "</dhRecbto></infProt></protNFe></nfeProc>";
}

class NfceTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    RelatorioTest::SetUp();
    // 1: issued on 31/01, asked for at 23:50 and authorised at 00:10 of
    //    01/02; 30 + 20 and an item of 5 cancelled on the sale.
    // 2: issued and authorised on 31/01 (10).
    // 7: issued on 20/01/2026 and authorised a year later (7).
    // 3: authorised and then cancelled (40, every item marked cancelled).
    // Not listed: 4 has no protocol, 5 is another company's, 6 is a fiscal
    // printer's coupon, 8 is of February.
    Executar(R"(
      INSERT INTO PRODUTOS (ID, DESCRICAO, CODIGOCFOP) VALUES (1, 'GASOLINA', 5656), (2, 'FILTRO', 5405);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CONTRIBUINTE, ECF_TIPO, DATA_MOVIMENTO, NUMERONFCE, SERIENFCE, CHAVENFCE,
        PROTOCOLONFCE, PROTOCOLONFCECANCEL, CANCELADO, DATASAIDA, STATUS, XML_RETORNO) VALUES
        (1, 'PDV1', 1, 'NFC-E', '2026-01-31', 501, 1, 'NFe41260111222333000181650010000005011000005010',
          '141260000000501', NULL, 'N', '2026-01-31 23:50:00', 'AUTORIZADA', '%X1%'),
        (2, 'PDV1', 1, 'NFC-E', '2026-01-31', 502, 1, 'NFe41260111222333000181650010000005021000005020',
          '141260000000502', NULL, NULL, NULL, 'AUTORIZADA', '%X2%'),
        (7, 'PDV1', 1, 'NFC-E', '2026-01-20', 507, 1, 'NFe41260111222333000181650010000005071000005070',
          '141260000000507', NULL, 'N', NULL, 'AUTORIZADA', '%X7%'),
        (3, 'PDV1', 1, 'NFC-E', '2026-01-15', 503, 1, 'NFe41260111222333000181650010000005031000005030',
          '141260000000503', '141260000009503', 'S', NULL, 'CANCELADA', '%X3%'),
        (4, 'PDV1', 1, 'NFC-E', '2026-01-15', 504, 1, NULL, NULL, NULL, 'N', NULL, NULL, NULL),
        (5, 'PDV1', 2, 'NFC-E', '2026-01-15', 505, 1, NULL, '141260000000505', NULL, 'N', NULL, NULL, '%X2%'),
        (6, 'ECF1', 1, 'ECF', '2026-01-15', NULL, NULL, NULL, '141260000000506', NULL, 'N', NULL, NULL, NULL),
        (8, 'PDV1', 1, 'NFC-E', '2026-02-01', 508, 1, NULL, '141260000000508', NULL, 'N', NULL, NULL, '%X1%');
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, VALOR_LIQ, CANCELADO) VALUES
        (1, 'PDV1', 1, 1, 30.00, 'N'), (1, 'PDV1', 2, 2, 20.00, NULL), (1, 'PDV1', 3, 2, 5.00, 'S'),
        (2, 'PDV1', 1, 2, 10.00, 'N'), (7, 'PDV1', 1, 2, 7.00, 'N'),
        (3, 'PDV1', 1, 1, 25.00, 'S'), (3, 'PDV1', 2, 2, 15.00, 'S'),
        (4, 'PDV1', 1, 1, 99.00, 'N'), (5, 'PDV1', 1, 1, 99.00, 'N'), (6, 'ECF1', 1, 1, 99.00, 'N'),
        (8, 'PDV1', 1, 1, 99.00, 'N')
    )");
    Conn().ExecSQL("UPDATE CF_CUPOM SET XML_RETORNO = :X WHERE XML_RETORNO = '%X1%'",
                   {{"X", Processada("2026-02-01T00:10:00-03:00")}});
    Conn().ExecSQL("UPDATE CF_CUPOM SET XML_RETORNO = :X WHERE XML_RETORNO IN ('%X2%', '%X3%')",
                   {{"X", Processada("2026-01-31T18:00:00-03:00")}});
    Conn().ExecSQL("UPDATE CF_CUPOM SET XML_RETORNO = :X WHERE XML_RETORNO = '%X7%'",
                   {{"X", Processada("2027-01-20T08:00:00-03:00")}});
  }

  std::unique_ptr<reports::TFrmRelNfce> Tela() {
    auto tela = std::make_unique<reports::TFrmRelNfce>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 1, 1));
    tela->data2->setDate(QDate(2026, 1, 31));
    return tela;
  }
};

TEST_F(NfceTest, AuthorisedAndCancelledBySituationAndDay) {
  auto tela = Tela();
  tela->btnExportarPDF->click();
  tela->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();

  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado :
       {"Relatório de NFC-e Emitida de 01/01/2026 até 31/01/2026", "CANCELADAS = N", "CANCELADAS = S",
        "EMISSAO: 20/01/2026", "EMISSAO: 31/01/2026", "EMISSAO: 15/01/2026", "TOTAL DO DIA R$", "TOTAL GERAL R$",
        "41260111222333000181650010000005011000005010", "141260000009503", "01/02/2026 00:10:00", "AUTORIZADA",
        "5656", "50,00", "60,00", "67,00", "40,00"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  // The request time is not printed; the cancelled NFC-e shows its
  // cancellation protocol only; the key loses its "NFe" prefix.
  for (const char* ausente : {"23:50:00", "141260000000503", "NFe4126", "141260000000505"})
    EXPECT_EQ(pdf.find(ausente), std::string::npos) << ausente;

  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Nº NFC-e"), (Textos{"507", "501", "502", "503"}));
  EXPECT_EQ(Coluna(planilha, "Cancelado"), (Textos{"N", "N", "N", "S"}));
  EXPECT_EQ(Coluna(planilha, "Protocolo"),
            (Textos{"141260000000507", "141260000000501", "141260000000502", "141260000009503"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Valor líquido"), 107);
  EXPECT_EQ(std::count(planilha[0].begin(), planilha[0].end(), "XML_RETORNO"), 0);
  EXPECT_EQ(tela->DataSource1->ColumnOfField("XML_RETORNO"), -1);
  EXPECT_GE(tela->DataSource1->ColumnOfField("AUTORIZACAO"), 0);
}

// The hand-off to the NF-e server may leave STATUS empty: "SITUAÇÃO:" then
// says the situation the NFC-e is listed in.
TEST_F(NfceTest, TheSituationOfACouponWithoutTheServersStatus) {
  Conn().ExecSQL("UPDATE CF_CUPOM SET STATUS = NULL");
  auto tela = Tela();
  tela->btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  const auto vezes = [&pdf](const std::string& trecho) {
    int n = 0;
    for (std::size_t i = pdf.find(trecho); i != std::string::npos; i = pdf.find(trecho, i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(vezes("AUTORIZADA"), 3) << pdf;
  EXPECT_EQ(vezes("CANCELADA"), 3) << pdf;  // with the groups' "CANCELADAS = N" and "= S"
}

TEST_F(NfceTest, IssuedAndAuthorisedInDifferentMonthsOrYears) {
  auto tela = Tela();
  tela->chkDataDif->setChecked(true);
  tela->btnExportarPDF->click();
  tela->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  EXPECT_EQ(Coluna(LerPlanilha(tela->ArquivoExcel()), "Nº NFC-e"), (Textos{"507", "501"}));
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado : {"Com Diferença na Data de Emissão e Autorização", "20/01/2027 08:00:00", "57,00"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
}

TEST_F(NfceTest, NothingInThePeriodIsRefused) {
  auto tela = Tela();
  tela->Data1->setDate(QDate(2026, 3, 1));
  tela->data2->setDate(QDate(2026, 3, 31));
  tela->btnExportarPDF->click();
  EXPECT_EQ(mensagens_.Texts(), Textos{"Não existe informação para este relatório"});
}

TEST(HoraAutorizacao, ReadsTheProtocolsReceiptTime) {
  const struct {
    std::string xml;
    rtl::TDateTime hora;
  } casos[] = {
      {"<protNFe><infProt><dhRecbto>2026-02-01T00:10:05-03:00</dhRecbto>",
       rtl::TDateTime::EncodeDateTime(2026, 2, 1, 0, 10, 5)},
      {"<n:protNFe><n:dhRecbto>2026-02-01T00:10:05</n:dhRecbto>", rtl::TDateTime::EncodeDateTime(2026, 2, 1, 0, 10, 5)},
      {"<NFe><ide><dhEmi>2026-02-01T00:10:05-03:00</dhEmi></ide></NFe>", {}},  // contingency, no protocol
      {"<dhRecbto></dhRecbto>", {}},
      {"<xdhRecbto>2026-02-01T00:10:05</xdhRecbto>", {}},
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(reports::HoraAutorizacao(c.xml), c.hora) << c.xml;
}

}  // namespace
