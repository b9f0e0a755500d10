// Sales per attendant and product over the seeded cashier day (hand-worked
// from its comments):
//   ANA   GASOLINA COMUM 130 l, gross 752,70, net 751,80 (3 fuellings: A1, A2, A1 of opening 11)
//         REFRIGERANTE   2, gross 10,50, net 10,00
//   BETO  ETANOL 30 l, gross 119,70, net 120,00;  OLEO MOTOR 1, gross 29,00, net 30,00
//   (no attendant) ETANOL 4 l, 15,96 (card XX)
// The calibration, the cancelled items and the items of the cancelled coupon stay out.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "cashier/screens/FormImportaCaixa.h"
#include "core/screens/base/GridDados.h"
#include "fuel/screens/FrmRelFrentistaProdutosNew.h"
#include "platform/rtl/Format.h"
#include "fuel/VendasFrentistas.h"
#include "fuel/tests/TurnoPlanilha.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier_test::kDia;
using fuel::TFiltroFrentistas;
using fuel::TPartesVenda;

// Gives the tests a filter over the seeded day and a way to render a whole result as one string,
// so that a single comparison checks rows, totals and their order together.
class VendasFrentistasTest : public fuel_test::TurnoPlanilhaTest {
protected:
  // Both ends of the period are the same day. The attendants are read from the database as a list,
  // and a case marks one by setting SEL on its entry.
  TFiltroFrentistas Filtro() {
    TFiltroFrentistas f;
    f.Data1 = kDia;
    f.Data2 = kDia;
    f.Frentistas = fuel::LerFrentistas(Dm());
    return f;
  }
  // One row becomes name/description/quantity/gross/net/count and a semicolon, as in
  // "ANA/REFRIGERANTE/2,00/10,50/10,00/1;". A changed row order fails the comparison just as a
  // changed amount does.
  static std::string Resumo(const std::vector<fuel::TVendaFrentista>& linhas) {
    std::string s;
    for (const auto& l : linhas)
      s += l.NOME + "/" + l.DESCRICAO + "/" + rtl::FormatFloat("0.00", l.Quantidade) + "/" +
           rtl::FormatFloat("0.00", l.Bruto) + "/" + rtl::FormatFloat("0.00", l.Liquido) + "/" +
           std::to_string(l.Registros) + ";";
    return s;
  }
};

TEST_F(VendasFrentistasTest, SimpleLayoutPerAttendantAndProduct) {
  struct Caso {
    const char* nome;
    std::function<void(TFiltroFrentistas&)> ajuste;
    const char* esperado;
  };
  // The "one time only" case pairs a real start with a blank time mask and expects the same rows
  // as "everything": the time window counts only when both ends are filled. "times" and "opening
  // 11" both single out the same 100 l fuelling. Marking BETO also drops the row without an
  // attendant.
  const Caso casos[] = {
      {"everything", [](TFiltroFrentistas&) {},
       "/ETANOL/4,00/15,96/15,96/1;ANA/GASOLINA COMUM/130,00/752,70/751,80/3;ANA/REFRIGERANTE/2,00/10,50/10,00/1;"
       "BETO/ETANOL/30,00/119,70/120,00/1;BETO/OLEO MOTOR/1,00/29,00/30,00/1;"},
      {"fuel only", [](TFiltroFrentistas& f) { f.Partes = TPartesVenda::Combustiveis; },
       "/ETANOL/4,00/15,96/15,96/1;ANA/GASOLINA COMUM/130,00/752,70/751,80/3;BETO/ETANOL/30,00/119,70/120,00/1;"},
      {"shop only", [](TFiltroFrentistas& f) { f.Partes = TPartesVenda::Produtos; },
       "ANA/REFRIGERANTE/2,00/10,50/10,00/1;BETO/OLEO MOTOR/1,00/29,00/30,00/1;"},
      {"times", [](TFiltroFrentistas& f) { f.HoraI = "10:30:00"; f.HoraF = "12:00:00"; },
       "ANA/GASOLINA COMUM/100,00/579,00/579,00/1;"},
      {"one time only", [](TFiltroFrentistas& f) { f.HoraI = "10:30:00"; f.HoraF = "__:__:__"; },
       "/ETANOL/4,00/15,96/15,96/1;ANA/GASOLINA COMUM/130,00/752,70/751,80/3;ANA/REFRIGERANTE/2,00/10,50/10,00/1;"
       "BETO/ETANOL/30,00/119,70/120,00/1;BETO/OLEO MOTOR/1,00/29,00/30,00/1;"},
      {"opening 11", [](TFiltroFrentistas& f) { f.Caixa = 11; }, "ANA/GASOLINA COMUM/100,00/579,00/579,00/1;"},
      {"marked BETO", [](TFiltroFrentistas& f) { f.Frentistas[1].SEL = true; },
       "BETO/ETANOL/30,00/119,70/120,00/1;BETO/OLEO MOTOR/1,00/29,00/30,00/1;"},
  };
  for (const Caso& c : casos) {
    TFiltroFrentistas f = Filtro();
    // The "marked BETO" case reaches him by position, so his place in the list is checked before
    // the adjustment runs.
    ASSERT_EQ(f.Frentistas[1].NOME_VENDEDOR, "BETO");
    c.ajuste(f);
    EXPECT_EQ(Resumo(fuel::VendasFrentistas(Dm(), f)), c.esperado) << c.nome;
  }
  // Detailed rows are not grouped, so their number equals the sum of the counts in the simple
  // layout: 1 + 3 + 1 + 1 + 1 = 7.
  TFiltroFrentistas detalhado = Filtro();
  detalhado.Detalhado = true;
  EXPECT_EQ(fuel::VendasFrentistas(Dm(), detalhado).size(), 7u);  // 5 fuellings, 2 items
}

TEST_F(VendasFrentistasTest, HandedInAmountsAndTheirDifferencesInThePdf) {
  testing_ui::App();
  std::vector<std::string> abertos;
  const auto abrirAntes = core::TfrmFiltroRelatorio::AbrirArquivo;
  // Takes the place of opening the exported file: the path is kept, and the PDF's text is read
  // from it below.
  core::TfrmFiltroRelatorio::AbrirArquivo = [&abertos](const std::string& f) { abertos.push_back(f); };
  fuel::TFrmRelFrentistaProdutosNew tela(Dm());
  tela.show();
  ASSERT_EQ(tela.gFrentistas->rowCount(), 4);
  tela.Data1->setDate(QDate(2024, 3, 5));
  tela.data2->setDate(QDate(2024, 3, 5));
  // Column 0 holds the mark and column 2 the amount handed in.
  tela.gFrentistas->item(0, 0)->setCheckState(Qt::Checked);  // ANA
  tela.gFrentistas->item(0, 2)->setText("700,00");
  tela.btnExportarPDFClick();
  ASSERT_EQ(abertos.size(), 1u);
  const std::string texto = testing_support::PdfText(abertos[0]);
  // Gross is 752,70 + 10,50 = 763,20 and net 751,80 + 10,00 = 761,80. Against the 700,00 handed
  // in, the differences are -63,20 and -61,80.
  for (const char* esperado : {"Relatório de vendas por frentistas de 05/03/2024 até 05/03/2024", "FRENTISTA ANA",
                               "Resultado das Vendas", "763,20", "761,80", "Prestou Conta de 700,00", "-63,20",
                               "-61,80", "Resultado Geral"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // Only ANA is marked, so no other attendant may reach the report.
  EXPECT_EQ(texto.find("BETO"), std::string::npos);

  // Nothing in the period: the simple layout is refused.
  testing_ui::MessageRecorder mensagens;
  // The mark and the amount stay as they were; only the period changes, so the refusal comes from
  // the dates.
  tela.Data1->setDate(QDate(2020, 1, 1));
  tela.data2->setDate(QDate(2020, 1, 1));
  tela.btnExportarPDFClick();
  EXPECT_TRUE(mensagens.Saw("Não existe informação para este relatório"));
  core::TfrmFiltroRelatorio::AbrirArquivo = abrirAntes;
}

// F2 typed anywhere on the form opens the cashier-opening picker.
TEST_F(VendasFrentistasTest, F2PicksTheCashierOpening) {
  testing_ui::App();
  testing_ui::ModalAnswerer respostas;
  // The answer is registered before the key press because the picker runs modally inside it. It
  // filters opening 11 alone, selects it and confirms.
  respostas.On<cashier::TFormImportaCaixa>([](cashier::TFormImportaCaixa& picker) {
    EXPECT_TRUE(picker.FLeitura);
    picker.show();
    picker.EditNumeroInicial->setText("11");
    picker.EditNumeroFinal->setText("11");
    picker.FiltrarClick();
    picker.gCaixas->selectAll();
    picker.ConfirmarClick();
    return picker.result();
  });
  fuel::TFrmRelFrentistaProdutosNew tela(Dm());
  tela.show();
  // The key goes to a date field, not to EditCaixa, which shows that the shortcut does not depend
  // on the focused field.
  QTest::keyClick(tela.Data1, Qt::Key_F2);
  EXPECT_EQ(tela.EditCaixa->text(), "11");
}

}  // namespace
