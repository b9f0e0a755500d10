// The product's stock side: the reversal of each kind of movement (a
// transfer between buckets on the product and its variant, a move out of
// stock, an inventory adjustment, one that names no bucket), a failure that
// leaves everything, and the stock editors locked by the profile.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "registrations/EstoqueProduto.h"
#include "registrations/screens/FormCadProdutoNew.h"
#include "registrations/tests/CadastroFixture.h"

namespace {

class EstoqueProdutoTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    Conn().ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, ESTOQUE, QTD_DEPOSITO, QTD_AVARIA) VALUES (7, 'GRAXA', 10, 5, NULL)");
    Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, ESTOQUE, DEPOSITO) VALUES (7, '7000001', 3, 2)");
  }
  std::int64_t Movimento(const std::string& origem, const std::string& destino, double qtd,
                         const std::string& grade = "", std::int64_t inventario = 0) {
    return Conn()
        .ExecScalar("INSERT INTO PRODUTOS_TRANSF (ID_PRODUTO, ORIGEM, DESTINO, QTD_TRANSF, ID_GRADE, ID_INVENTARIO) "
                    "VALUES (7, :O, :D, :Q, :G, :I)" +
                        Conn().SQLDialect().Returning("ID"),
                    {{"O", origem}, {"D", destino}, {"Q", qtd}, {"G", grade},
                     {"I", inventario > 0 ? rtl::Variant(inventario) : rtl::Variant()}})
        .AsInteger();
  }
  double Variante(const char* coluna) {
    return Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 7").AsFloat();
  }
  long long Movimentos() { return Conn().ExecScalar("SELECT COUNT(*) FROM PRODUTOS_TRANSF").AsInteger(); }
};

TEST_F(EstoqueProdutoTest, AReversalPutsBackWhatEachKindOfMovementMoved) {
  // 2 from the store to the warehouse, on the variant: back on both rows.
  ASSERT_TRUE(registrations::EstornarMovimento(Dm(), Movimento("LOJA", "DEPÓSITO", 2, "7000001")));
  EXPECT_EQ(Variante("ESTOQUE"), 5);
  EXPECT_EQ(Variante("DEPOSITO"), 0);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 7").AsFloat(), 12);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 7").AsFloat(), 3);

  // Out of stock: only the origin gets it back (an empty column counts as 0).
  ASSERT_TRUE(registrations::EstornarMovimento(Dm(), Movimento("AVARIA", "OUTROS", 4)));
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT QTD_AVARIA FROM PRODUTOS WHERE ID = 7").AsFloat(), 4);

  // An inventory that counted the warehouse: the adjustment comes off it and the counted item goes.
  const std::int64_t inventario =
      Conn().ExecScalar("INSERT INTO INVENTARIO (CAMPO) VALUES ('qtd_deposito')" + Conn().SQLDialect().Returning("ID"))
          .AsInteger();
  Conn().ExecSQL("INSERT INTO INVENTARIO_ITEM (ID_INVENTARIO, DATA, ID_PRODUTO, COD_GRADE, ID_CONTRIBUINTE) "
                 "VALUES (:I, CURRENT_TIMESTAMP, 7, '', 1)",
                 {{"I", inventario}});
  ASSERT_TRUE(registrations::EstornarMovimento(Dm(), Movimento("INVENTÁRIO", "DEPÓSITO", 3, "", inventario)));
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 7").AsFloat(), 0);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM INVENTARIO_ITEM").AsInteger(), 0);
  EXPECT_EQ(Movimentos(), 0) << "each reversed movement is gone";

  // No bucket and no inventory: nothing happens.
  Movimento("COMPRA", "LOJA", 1);
  EXPECT_FALSE(registrations::EstornarMovimento(Dm(), 1000));
  EXPECT_FALSE(registrations::EstornarMovimento(
      Dm(), Conn().ExecScalar("SELECT MAX(ID) FROM PRODUTOS_TRANSF").AsInteger()));
  EXPECT_EQ(Movimentos(), 1);
}

TEST_F(EstoqueProdutoTest, AnInventoryColumnOutsideTheBucketsOrAFailureChangesNothing) {
  const std::int64_t todos =
      Conn().ExecScalar("INSERT INTO INVENTARIO (CAMPO) VALUES ('todos')" + Conn().SQLDialect().Returning("ID"))
          .AsInteger();
  EXPECT_THROW(registrations::EstornarMovimento(Dm(), Movimento("INVENTÁRIO", "LOJA", 3, "", todos)),
               registrations::EEstornoEstoque);
  const std::int64_t lixo = Conn()
                                .ExecScalar("INSERT INTO INVENTARIO (CAMPO) VALUES ('ESTOQUE = 0, DESCRICAO')" +
                                            Conn().SQLDialect().Returning("ID"))
                                .AsInteger();
  EXPECT_THROW(registrations::EstornarMovimento(Dm(), Movimento("INVENTÁRIO", "LOJA", 3, "", lixo)),
               registrations::EEstornoEstoque);
  EXPECT_EQ(Conn().ExecScalar("SELECT DESCRICAO FROM PRODUTOS WHERE ID = 7").AsString(), "GRAXA");

  // The movement's own delete fails: the stock it had changed comes back too.
  const std::int64_t id = Movimento("LOJA", "DEPÓSITO", 5);
  RecusarInsercao("PRODUTOS_TRANSF", "1 = 1", "DELETE");
  EXPECT_ANY_THROW(registrations::EstornarMovimento(Dm(), id));
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 7").AsFloat(), 10);
  EXPECT_DOUBLE_EQ(Conn().ExecScalar("SELECT QTD_DEPOSITO FROM PRODUTOS WHERE ID = 7").AsFloat(), 5);
}

TEST_F(EstoqueProdutoTest, AProfileThatMayNotChangeStockSeesTheQuantitiesLocked) {
  const std::int64_t perfil =
      Conn().ExecScalar("INSERT INTO PERFIL (DESCRICAO, FLAG_ESTOQUE) VALUES ('CAIXA', 'S')" +
                        Conn().SQLDialect().Returning("CODIGO"))
          .AsInteger();
  Conn().ExecSQL("INSERT INTO USUARIO (ID, NOMEUSUARIO, ID_PERFIL) VALUES (41, 'JOANA', :P)", {{"P", perfil}});
  Dm().FIDUsuario = 41;
  {
    registrations::TFormCadProdutoNew travada(Dm(), Cad());
    EXPECT_TRUE(travada.EstoqueTravado());
    for (QLineEdit* e : {travada.EditEstoque, travada.EditDeposito, travada.EditAvaria, travada.EditEstoqueGrade,
                         travada.EditDepositoGrade})
      EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    EXPECT_TRUE(travada.EditEstoqueMin->isEnabled());
  }
  Conn().ExecSQL("UPDATE PERFIL SET FLAG_ESTOQUE = 'N' WHERE CODIGO = :P", {{"P", perfil}});
  registrations::TFormCadProdutoNew livre(Dm(), Cad());
  EXPECT_FALSE(livre.EstoqueTravado());
  EXPECT_TRUE(livre.EditEstoque->isEnabled());
  EXPECT_TRUE(livre.EditEstoqueGrade->isEnabled());
}

}  // namespace
