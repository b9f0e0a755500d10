// The purchases of a product: only inbound notes of that product in the
// period, newest first, the variant's name and the current cost; the grade
// filter on the loaded rows; the code box's lookups.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "core/screens/base/GridDados.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "purchasing/history/screens/FormConsultaCompras.h"
#include "purchasing/tests/EstoqueFixture.h"
#include "registrations/screens/EditoresCadastro.h"
#include "tests/ui/ScreenTest.h"

namespace {

// Prepares a database in which just two of five notes belong in the default 30-day list. The
// others miss it by one condition each: the date, the note type or the product.
class ConsultaComprasTest : public EstoqueFixture {
protected:
  void SetUp() override {
    EstoqueFixture::SetUp();
    // Qt widgets need the application object, so it is set up before a test builds a form.
    testing_ui::App();
    camisa_ = NovoProduto("CAMISETA", 40, "", "", 6);
    outro_ = NovoProduto("BONE", 20);
    NovaGrade(camisa_, "101", "AZUL P", 0, 0);
    NovaGrade(camisa_, "102", "VERDE G", 0, 0);
    const long long sul = NovoFornecedor("CONFECCOES SUL");
    const long long norte = NovoFornecedor("MALHAS NORTE");
    const rtl::TDateTime hoje = rtl::TDateTime::Today();
    NotaEntrada(1, sul, hoje.IncDay(-40), camisa_, 5, 10);           // before the period
    NotaEntrada(2, sul, hoje.IncDay(-20), camisa_, 6, 11, "101");
    NotaEntrada(3, norte, hoje.IncDay(-2), camisa_, 7, 12, "102");
    NotaEntrada(4, norte, hoje.IncDay(-1), camisa_, 8, 13, "", "1");  // the company's own sale
    NotaEntrada(5, norte, hoje, outro_, 9, 14);                      // another product
    // Differs from the prices on the notes (10 to 13), so a row showing 11,5 proves that the cost
    // comes from the product.
    Conn().ExecSQL("UPDATE PRODUTOS SET VALOR_CUSTO = 11.5 WHERE ID = :P", {{"P", camisa_}});
  }

  // Turns the rows into text as supplier, variant, note number, price paid and current cost. It
  // walks the dataset itself, so a filter that is on limits the result and the cursor ends past
  // the last row.
  static std::vector<std::string> Linhas(db::TQuery& lista) {
    std::vector<std::string> linhas;
    for (lista.First(); !lista.Eof(); lista.Next())
      linhas.push_back(lista.FieldByName("RAZAOSOCIAL").AsString() + " " +
                       lista.FieldByName("DESC_GRADE").AsString() + " " +
                       std::to_string(lista.FieldByName("NUMERONF").AsInteger()) + " " +
                       rtl::FloatToStr(lista.FieldByName("NVLRUNITCOMERCIALIZACAO").AsFloat()) + " " +
                       rtl::FloatToStr(lista.FieldByName("VALOR_CUSTO").AsFloat()));
    return linhas;
  }

  long long camisa_ = 0, outro_ = 0;
};

TEST_F(ConsultaComprasTest, TheOpenerListsTheLastThirtyDaysOfInboundNotesNewestFirst) {
  // The handler runs while the modal form is open. What it sees is copied to the variables
  // outside, as the form no longer exists once AbrirConsultaCompras returns.
  testing_ui::ModalAnswerer respostas;
  std::vector<std::string> vistas;
  std::string periodo;
  respostas.On<purchasing::TFormConsultaCompras>([&](purchasing::TFormConsultaCompras& tela) {
    vistas = Linhas(tela.sqlCompras());
    periodo = tela.Data1->text().toStdString() + "-" + tela.data2->text().toStdString();
    EXPECT_EQ(tela.NomeProduto->text().toStdString(), "CAMISETA");
    return static_cast<int>(QDialog::Rejected);
  });
  purchasing::AbrirConsultaCompras(Dm(), nullptr, camisa_, "CAMISETA");
  // Note 3 is two days old and note 2 twenty, so 1003 comes first.
  EXPECT_EQ(vistas, (std::vector<std::string>{"MALHAS NORTE VERDE G 1003 12 11,5", "CONFECCOES SUL AZUL P 1002 11 11,5"}));
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  EXPECT_EQ(periodo, rtl::FormatDateTime("dd/mm/yyyy", hoje.IncDay(-30)) + "-" + rtl::FormatDateTime("dd/mm/yyyy", hoje));
}

// Follows one form through a filter typed before loading, a change of filter, its removal, an
// unknown code and a blank one. The steps build on each other, so their order matters.
TEST_F(ConsultaComprasTest, TheGradeFilterWorksOnTheLoadedRowsAndStaysOnReload) {
  testing_ui::MessageRecorder mensagens;
  purchasing::TFormConsultaCompras tela(Dm());
  tela.EditGrade->setText("AZUL");  // no list open yet: nothing happens
  EXPECT_FALSE(tela.sqlCompras().Active());
  // Sixty days back takes in note 1 as well. It has no variant, so the "AZUL" filter typed earlier
  // hides it until the filter is cleared.
  registrations::PorData(tela.Data1, rtl::TDateTime::Today().IncDay(-60));
  registrations::PorData(tela.data2, rtl::TDateTime::Today());
  tela.CodProd->setText(QString::number(camisa_));
  tela.CodProdExit();
  EXPECT_EQ(Linhas(tela.sqlCompras()), (std::vector<std::string>{"CONFECCOES SUL AZUL P 1002 11 11,5"}));
  tela.EditGrade->setText("VERDE");
  EXPECT_EQ(Linhas(tela.sqlCompras()), (std::vector<std::string>{"MALHAS NORTE VERDE G 1003 12 11,5"}));
  tela.EditGrade->clear();
  EXPECT_EQ(tela.sqlCompras().RecordCount(), 3);  // the note before the 30 days is inside 60

  tela.CodProd->setText("987654");
  // The unknown code warns once; the count of messages below shows that the blank code adds none.
  tela.CodProdExit();
  EXPECT_TRUE(mensagens.Saw("Produto não encontrado!"));
  tela.CodProd->clear();
  tela.CodProdExit();  // blank: nothing happens
  EXPECT_EQ(mensagens.Messages().size(), 1u);
  // The blank box is read as product 0, which has no purchases, so the query opens with no rows.
  tela.FiltrarDadosClick();  // a blank code loads an empty list
  EXPECT_TRUE(tela.sqlCompras().Active());
  EXPECT_EQ(tela.sqlCompras().RecordCount(), 0);
}

// The filters and the grid keep a margin from the frame.
TEST_F(ConsultaComprasTest, TheScreenKeepsAMarginFromTheFrame) {
  purchasing::TFormConsultaCompras tela(Dm());
  tela.show();
  // Lets Qt process the show and layout events, so the positions measured next are the final ones.
  QApplication::processEvents();
  testing_ui::EsperaDentroDaMoldura(tela, {tela.CodProd, tela.btnFiltrar, tela.Grid});
}

}  // namespace
