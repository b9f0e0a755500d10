// The product and price look-up: the reference, bar code and code cascade,
// the name search over products, variants and applications, inactive
// products, and the picker's choices.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/ui/DataSetModel.h"
#include "registrations/ConsultaProdutos.h"
#include "registrations/screens/Formconsultapreco.h"
#include "registrations/tests/CadastroFixture.h"

namespace {

using registrations::TConsultaProdutos;
using registrations::TFormconsultapreco;

class ConsultaProdutosTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    Conn().ExecSQL(
        "INSERT INTO PRODUTOS (ID, DESCRICAO, COMPLEMENTO, REFERENCIA, EAN, VALOR_VENDA, ESTOQUE, QTD_DEPOSITO, "
        "INATIVO) VALUES "
        "(1, 'OLEO 20W50', NULL, 'ABC', '7890000000017', 32, 10, 2, 'N'), "
        "(2, 'FILTRO DE AR', 'MOTOR 1.0', NULL, '789ABC0000', 45, 3, 0, NULL), "
        "(3, 'CAMISETA', NULL, NULL, '7890000000031', 50, 9, 1, 'N'), "
        "(4, 'ADITIVO', NULL, NULL, NULL, 20, 5, 0, 'N'), "
        "(5, 'OLEO ANTIGO', NULL, 'XYZ', '7890000000055', 30, 0, 0, 'S')");
    Conn().ExecSQL(
        "INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE, DEPOSITO) VALUES "
        "(3, '3000001', 'P', 0, 4, 1), (3, '3000002', 'G', 55, 5, 0)");
    Conn().ExecSQL("INSERT INTO VEICULOS (ID, MARCA, MODELO) VALUES (1, 'FIAT', 'UNO')");
    Conn().ExecSQL("INSERT INTO PRODUTOS_APLIC (ID_PRODUTO, ID_VEICULO, DESCRICAO) VALUES (2, 1, 'MOTOR FIRE')");
  }

  static std::vector<long long> Ids(db::TQuery& q) {
    std::vector<long long> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    return ids;
  }
};

TEST_F(ConsultaProdutosTest, CodesAreTriedAsReferenceThenBarCodeThenCode) {
  TConsultaProdutos c(Dm().RESTDataBase);
  // "ABC" is a reference and also inside a bar code: references come first.
  c.PorCodigo("ABC");
  EXPECT_EQ(Ids(c.Linhas()), std::vector<long long>{1});
  c.PorCodigo("BC");  // no reference begins with it, one contains it
  EXPECT_EQ(Ids(c.Linhas()), std::vector<long long>{1});
  c.PorCodigo("7890000000031");
  EXPECT_EQ(c.Linhas().RecordCount(), 2);  // the product's two variants
  c.PorCodigo("0000000017");  // inside a bar code
  EXPECT_EQ(Ids(c.Linhas()), std::vector<long long>{1});

  // A code: the cursor on that product, among those that have a bar code.
  c.PorCodigo("2");
  EXPECT_EQ(c.Linhas().FieldByName("ID").AsInteger(), 2);
  c.PorCodigo("4");  // no bar code: not found this way
  EXPECT_NE(c.Linhas().FieldByName("ID").AsInteger(), 4);

  // Inactive products only when asked for.
  c.PorCodigo("XYZ");
  EXPECT_NE(c.Linhas().FieldByName("ID").AsInteger(), 5);
  c.vInativo = true;
  c.PorCodigo("XYZ");
  EXPECT_EQ(Ids(c.Linhas()), std::vector<long long>{5});
}

TEST_F(ConsultaProdutosTest, RowsCombineVariantsAndApplications) {
  TConsultaProdutos c(Dm().RESTDataBase);
  c.PorNome("CAMISETA");
  db::TQuery& l = c.Linhas();
  ASSERT_EQ(l.RecordCount(), 2);
  ASSERT_TRUE(l.Locate("ID_GRADE", {"3000001"}));
  EXPECT_EQ(l.FieldByName("valor_venda").AsFloat(), 50);  // no price of its own: the product's
  EXPECT_EQ(l.FieldByName("estoque").AsFloat(), 4);
  EXPECT_EQ(l.FieldByName("qtd_deposito").AsFloat(), 1);
  ASSERT_TRUE(l.Locate("ID_GRADE", {"3000002"}));
  EXPECT_EQ(l.FieldByName("valor_venda").AsFloat(), 55);
  EXPECT_EQ(l.FieldByName("DESC_GRADE").AsString(), "G");

  c.PorNome("FILTRO");
  ASSERT_EQ(l.RecordCount(), 1);
  EXPECT_EQ(l.FieldByName("nome").AsString(), "FILTRO DE AR  MOTOR 1.0 UNO MOTOR FIRE");
  c.PorNome("OLEO");
  EXPECT_EQ(Ids(l), std::vector<long long>{1});  // the inactive one is left out
  c.PorNome("ROTOM");
  EXPECT_TRUE(l.IsEmpty());
}

TEST_F(ConsultaProdutosTest, APickerClosesOnASingleRowOrAKeyInTheGrid) {
  {
    TFormconsultapreco f(Dm());
    f.FConfirma = true;
    f.show();
    f.EditBarras->setText("ABC");
    f.EditBarrasEnter();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.sqlp().FieldByName("ID").AsInteger(), 1);
  }
  {
    TFormconsultapreco f(Dm());
    f.FConfirma = true;
    f.show();
    QTest::keyClicks(f.EditNome, "CAMI");  // two rows: stays open
    EXPECT_GT(f.sqlp().RecordCount(), 1);
    EXPECT_EQ(f.result(), 0);
    QTest::keyClick(f.GridConsulta, Qt::Key_Down);
    QTest::keyClick(f.GridConsulta, Qt::Key_A);
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  {
    TFormconsultapreco f(Dm());  // a plain consultation never chooses
    f.show();
    f.EditBarras->setText("ABC");
    f.EditBarrasEnter();
    QTest::keyClick(f.GridConsulta, Qt::Key_A);
    EXPECT_EQ(f.result(), 0);
  }
}

// "%", "_" and "\\" typed in the look-up are characters like any other:
// they listed every product.
TEST_F(ConsultaProdutosTest, TypedWildcardsAreCharacters) {
  Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, REFERENCIA, EAN, VALOR_VENDA, INATIVO) VALUES "
                 "(6, 'DESCONTO 10%', 'R_1', '12%4', 5, 'N')");
  TConsultaProdutos c(Dm().RESTDataBase);
  struct Caso {
    const char* texto;
    std::vector<long long> porNome, porCodigo;
  };
  for (const Caso& caso : {Caso{"%", {}, {6}}, Caso{"_", {}, {6}}, Caso{"DESCONTO 10%", {6}, {}}, Caso{"o_eo", {}, {}},
                           Caso{"2%", {}, {6}}, Caso{"R_", {}, {6}}}) {
    SCOPED_TRACE(caso.texto);
    c.PorNome(caso.texto);
    EXPECT_EQ(Ids(c.Linhas()), caso.porNome);
    c.PorCodigo(caso.texto);
    if (caso.porCodigo.empty()) continue;  // the code cascade then lists every bar code
    EXPECT_EQ(Ids(c.Linhas()), caso.porCodigo);
  }
}

}  // namespace
