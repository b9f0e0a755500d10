/*
 * Recomputes hand-written figures of the seeded month with SQL over the seeded rows, so a changed
 * row or a changed constant shows up as a failed comparison.
 */
#include "tests/fiscal/MesPosto.h"

#include <gtest/gtest.h>

#include "platform/db/Connection.h"

namespace testing_fiscal {
namespace {

using namespace mes_posto;

double Soma(db::TConnection& conn, const std::string& sql) {
  db::TParams p;
  p.Add("E").SetAsInteger(kEmpresa);
  p.Add("D1").SetAsDate(Inicio());
  p.Add("D2").SetAsDate(Fim());
  // A SUM over no rows yields null; counting it as zero makes a missing seed fail the comparison
  // as an ordinary wrong figure.
  const rtl::Variant v = conn.ExecScalar(sql, p);
  return v.IsNull() ? 0.0 : v.AsFloat();
}

// The figures beside the month are those its rows give.
TEST_F(MesPostoTest, OsNumerosDoMesSaoOsDasLinhas) {
  EXPECT_DOUBLE_EQ(kCartoesAdministradora,
                   Soma(Conn(), "SELECT SUM(B.VALOR) FROM CF_BANDEIRAS_FPG B JOIN CF_CUPOM C ON C.COO = B.COO AND "
                                "C.SERIAL = B.SERIAL AND C.ID_CONTRIBUINTE = B.ID_CONTRIBUINTE "
                                "WHERE C.ID_CONTRIBUINTE = :E AND C.DATA_MOVIMENTO BETWEEN :D1 AND :D2"));
  // MIN(COD_GRADE) picks a single row per product for the warehouse part. Soft drinks give (6 + 4)
  // * 2.00 in the store plus 5 * 2.00 in the warehouse, 30.00; adding the 5 for both variants
  // would give 40.00.
  EXPECT_DOUBLE_EQ(kInventarioCusto,
                   // Every variant's store stock, the product's warehouse stock once.
                   Soma(Conn(), "SELECT SUM(M.QTD_ESTOQUE * M.VALOR_CUSTO) + (SELECT SUM(D.QTD_DEPOSITO * "
                                "D.VALOR_CUSTO) FROM PRODUTOS_MES D WHERE D.DATA = :D2 AND D.COD_GRADE = (SELECT "
                                "MIN(G.COD_GRADE) FROM PRODUTOS_MES G WHERE G.DATA = D.DATA AND G.ID_PRODUTO = "
                                "D.ID_PRODUTO) AND EXISTS (SELECT 1 FROM PRODUTOS P WHERE P.ID = D.ID_PRODUTO)) "
                                "FROM PRODUTOS_MES M JOIN PRODUTOS P ON P.ID = M.ID_PRODUTO WHERE M.DATA = :D2"));
  // Company, type and date belong to the note, so the items' credit is reached through the join.
  EXPECT_DOUBLE_EQ(kCreditosIcms, Soma(Conn(), "SELECT SUM(I.NICMS_VLRICMS) FROM TNOTAITEM I JOIN TNOTA N ON "
                                               "N.HANDLE = I.TNOTA WHERE N.CTIPONFE = '2' AND N.ID_CONTRIBUINTE = "
                                               ":E AND N.DDATAENTSAIDA BETWEEN :D1 AND :D2"));
  EXPECT_EQ(kPaginasLmc, static_cast<int>(Soma(Conn(), "SELECT COUNT(*) FROM LMC WHERE ID_CONTRIBUINTE = :E AND "
                                                        "DATA BETWEEN :D1 AND :D2")));
  // This checks the table against itself, without the database: tank 1 on day 1 gives 11000 - 180
  // = 10820.
  for (const auto& t : kTanques)
    EXPECT_NEAR(t.escritural, t.disponivel - t.saidas, 1e-9) << t.tanque;
}

}  // namespace
}  // namespace testing_fiscal
