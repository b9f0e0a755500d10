// The shortages and overages of the cashier closings on a seeded month.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>

#include "reports/screens/FrmRelSobraFalta.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;

class SobraFaltaTest : public reports_test::RelatorioTest {};

TEST_F(SobraFaltaTest, EachSellersShortagesOveragesAndResult) {
  // CARLOS: two equal shortages of one day (both count), an overage, one on
  // the last day's evening; an entry without seller; one of another company,
  // one after the period, and a group that is neither.
  Executar(R"(
    INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-02', 1), (11, 1, '2026-11-30', 1);
    INSERT INTO VENDEDOR (ID, NOME) VALUES (5, 'CARLOS');
    INSERT INTO CONTAS_POSTO (DATA, DESCRICAO, VALOR, ID_TURNO, ID_CONTRIBUINTE, GRUPO, ID_VENDEDOR) VALUES
      ('2026-11-02 18:00:00', 'FALTA NO CAIXA', 10.00, 10, 1, 'FALTA', 5),
      ('2026-11-02 18:00:00', 'FALTA NO CAIXA', 10.00, 10, 1, 'FALTA', 5),
      ('2026-11-02 18:05:00', 'SOBRA NO CAIXA', 10.00, 10, 1, 'SOBRA', 5),
      ('2026-11-30 22:10:00', 'FALTA NO CAIXA', 10.00, 11, 1, 'FALTA', 5),
      ('2026-11-30 22:15:00', 'SOBRA SEM VENDEDOR', 3.25, 11, 1, 'SOBRA', NULL),
      ('2026-11-15 10:00:00', 'OUTRA EMPRESA', 99.00, 10, 2, 'FALTA', 5),
      ('2026-12-01 00:00:00', 'DEZEMBRO', 99.00, 11, 1, 'FALTA', 5),
      ('2026-11-15 10:00:00', 'DESPESA', 99.00, 10, 1, 'DESPESAS', 5)
  )");
  reports::TFrmRelSobraFalta tela(Dm());
  tela.show();
  tela.Data1->setDate(QDate(2026, 11, 1));
  tela.data2->setDate(QDate(2026, 11, 30));
  tela.btnExportarPDF->click();
  tela.btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela.ArquivoPdf());
  for (const char* esperado : {"RELATORIO DE SOBRAS / FALTAS", "PERIODO: 01/11/2026 A 30/11/2026", "VENDEDOR: CARLOS",
                               "TOTAIS", "30,00", "RESULTADO", "-20,00", "SOBRA SEM VENDEDOR", "3,25"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  const auto planilha = LerPlanilha(tela.ArquivoExcel());
  EsperaTitulos(tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Vendedor"), (std::vector<std::string>{"", "CARLOS", "CARLOS", "CARLOS", "CARLOS"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Falta"), 30.00);
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Sobra"), 13.25);
}

}  // namespace
