#include "taxfiles/geracao/contribuicoes/AtualizacaoImpostos.h"

#include <gtest/gtest.h>

#include "taxfiles/geracao/contribuicoes/tests/MesPosto.h"

namespace taxfiles::contribuicoes_dados {
namespace {

class AtualizacaoImpostosTest : public MesPostoTest {
protected:
  double Num(const std::string& sql) { return Valor(sql).AsFloat(); }
  std::string Txt(const std::string& sql) { return Valor(sql).AsString(); }
  // Every column of the items and heads that the rewrite may touch, as text.
  std::string Estado(int nota) {
    const std::string h = std::to_string(nota);
    return Txt("SELECT NTVPROD_SERV || '|' || NTVPIS || '|' || NTVCOFINS FROM TNOTA WHERE HANDLE = " + h) + "/" +
           Txt("SELECT COALESCE(CPIS_CST, '-') || '|' || NPIS_PPIS || '|' || NPIS_VPIS || '|' || NVLRBRUTOPRODUTO"
               " || '|' || COALESCE(CICMS_CST, '-') FROM TNOTAITEM WHERE TNOTA = " + h);
  }
};

TEST_F(AtualizacaoImpostosTest, RewritesThePeriodsNotesOfTheCompanyAuthorisedOrNot) {
  // The authorised sale holds a stale setting; the purchase carries its
  // supplier's authorisation, as an imported one does.
  Sql("UPDATE TNOTAITEM SET CPIS_CST = '99', NPIS_PPIS = 0, NPIS_VPIS = 0 WHERE HANDLE = 11");
  Sql("UPDATE TNOTA SET CPROTOCOLO = '141240000000003' WHERE HANDLE = 3");
  const std::string cancelada = Estado(4), outraEmpresa = Estado(5), abril = Estado(6);

  const TAtualizacaoImpostos r = AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());

  EXPECT_EQ(r.Notas, 3);  // the authorised sale, the sale of the last afternoon and the purchase
  EXPECT_EQ(r.Itens, 3);
  EXPECT_EQ(Txt("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 11"), "01");
  EXPECT_DOUBLE_EQ(Num("SELECT NPIS_VPIS FROM TNOTAITEM WHERE HANDLE = 11"), 0.83);
  // The sale: exit settings on 3 x 20.00, the empty ICMS code becomes 60.
  EXPECT_EQ(Txt("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 21"), "01");
  EXPECT_DOUBLE_EQ(Num("SELECT NPIS_PPIS FROM TNOTAITEM WHERE HANDLE = 21"), 1.65);
  EXPECT_DOUBLE_EQ(Num("SELECT NPIS_VLRBC FROM TNOTAITEM WHERE HANDLE = 21"), 60);
  EXPECT_DOUBLE_EQ(Num("SELECT NPIS_VPIS FROM TNOTAITEM WHERE HANDLE = 21"), 0.99);
  EXPECT_DOUBLE_EQ(Num("SELECT NCOFINS_VLRCOFINS FROM TNOTAITEM WHERE HANDLE = 21"), 4.56);
  EXPECT_DOUBLE_EQ(Num("SELECT NCOFINS_PCOFINS FROM TNOTAITEM WHERE HANDLE = 21"), 7.6);
  EXPECT_EQ(Txt("SELECT CICMS_CST FROM TNOTAITEM WHERE HANDLE = 21"), "60");
  // Its head agrees with its items.
  EXPECT_DOUBLE_EQ(Num("SELECT NTVPIS FROM TNOTA WHERE HANDLE = 2"), 0.99);
  EXPECT_DOUBLE_EQ(Num("SELECT NTVCOFINS FROM TNOTA WHERE HANDLE = 2"), 4.56);
  // The purchase takes the entry settings and keeps its ICMS code.
  EXPECT_EQ(Txt("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 31"), "70");
  EXPECT_EQ(Txt("SELECT CCOFINS_CST FROM TNOTAITEM WHERE HANDLE = 31"), "70");
  EXPECT_EQ(Txt("SELECT CICMS_CST FROM TNOTAITEM WHERE HANDLE = 31"), "61");
  EXPECT_DOUBLE_EQ(Num("SELECT NVLRBRUTOPRODUTO FROM TNOTAITEM WHERE HANDLE = 31"), 5500);
  // Cancelled, other company's and April's notes are untouched.
  EXPECT_EQ(Estado(4), cancelada);
  EXPECT_EQ(Estado(5), outraEmpresa);
  EXPECT_EQ(Estado(6), abril);
}

// A purchase goes with the month it came in, as the file lists it: the fuel
// issued on 29 February and received on 1 March (a day stored without a
// time) is rewritten by March's run, not by February's.
TEST_F(AtualizacaoImpostosTest, APurchaseIsRewrittenWithTheMonthItCameIn) {
  Sql("UPDATE TNOTA SET DDATAEMIT = :EMIT, DDATAENTSAIDA = '2024-03-01' WHERE HANDLE = 3",
      {{"EMIT", Dia(29, 2) + 0.7}});
  const std::string compra = Estado(3);
  EXPECT_EQ(AtualizarImpostosNotas(Dm(), 1, Dia(1, 2), Dia(29, 2)).Itens, 0);
  EXPECT_EQ(Estado(3), compra);

  const TAtualizacaoImpostos r = AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());
  EXPECT_EQ(r.Notas, 3);  // with both sales
  EXPECT_EQ(Txt("SELECT CPIS_CST FROM TNOTAITEM WHERE HANDLE = 31"), "70");
}

TEST_F(AtualizacaoImpostosTest, EveryChangedFieldIsAuditedAndTheRunLogged) {
  AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());

  EXPECT_EQ(CountAudit("TABELA = 'TNOTAITEM' AND CHAVE = 'HANDLE: 21' AND CAMPO = 'NPIS_VPIS'"), 1);
  EXPECT_EQ(CountAudit("TABELA = 'TNOTAITEM' AND CHAVE = 'HANDLE: 21' AND CAMPO = 'CICMS_CST'"), 1);
  EXPECT_EQ(CountAudit("TABELA = 'TNOTA' AND CHAVE = 'HANDLE: 2' AND CAMPO = 'NTVPIS'"), 1);
  // The cancelled note, untouched, has no audit row.
  EXPECT_EQ(CountAudit("CHAVE = 'HANDLE: 41' OR CHAVE = 'HANDLE: 4'"), 0);
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO LIKE 'ATUALIZAÇÃO DOS IMPOSTOS%'").AsInteger(),
            1);
}

TEST_F(AtualizacaoImpostosTest, ARunAgainChangesNothingMore) {
  AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());
  const long long auditadas = CountAudit();
  const TAtualizacaoImpostos r = AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim());
  EXPECT_EQ(r.Itens, 0);
  EXPECT_EQ(CountAudit(), auditadas);
}

TEST_F(AtualizacaoImpostosTest, AFailureLeavesItemsHeadsAndAuditAsTheyWere) {
  const std::string venda = Estado(2), compra = Estado(3);
  RecusarInsercao("TNOTA", "NEW.HANDLE = 2", "UPDATE");

  EXPECT_ANY_THROW(AtualizarImpostosNotas(Dm(), 1, Inicio(), Fim()));

  EXPECT_EQ(Estado(2), venda);
  EXPECT_EQ(Estado(3), compra);
  EXPECT_EQ(CountAudit("TABELA = 'TNOTAITEM'"), 0);
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
