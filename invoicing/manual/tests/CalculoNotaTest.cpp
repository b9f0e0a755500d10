// The taxes and totals of a hand-keyed note, each expected value worked out
// by hand in the comment beside its case.

#include <gtest/gtest.h>

#include "invoicing/manual/CalculoNota.h"

using namespace invoicing::manual;

namespace {

TItemCalculo Item(double bruto, double desconto = 0) {
  TItemCalculo i;
  i.NQTDECOMERCIALIZADA = 1;
  i.NVLRUNITCOMERCIALIZACAO = bruto;
  i.NVLRBRUTOPRODUTO = bruto;
  i.NDESC_VALOR = desconto;
  return i;
}

TEST(TruncaCasas, CortaSemArredondar) {
  EXPECT_DOUBLE_EQ(12.34, TruncaCasas(2, 12.3456));
  EXPECT_DOUBLE_EQ(-1.23, TruncaCasas(2, -1.239));
  EXPECT_DOUBLE_EQ(7.0, TruncaCasas(2, 7.0));              // no decimals: unchanged
  EXPECT_DOUBLE_EQ(0.3, TruncaCasas(2, 0.1 + 0.2));        // 0.30000000000000004 shows as 0,3
  EXPECT_DOUBLE_EQ(29.0, TruncaCasas(2, 0.29 * 100));      // 28.999999999999996 shows as 29
}

TEST(CalculaValorBruto, TruncaOPrecoVezesQuantidade) {
  TItemCalculo i;
  i.NQTDECOMERCIALIZADA = 3;
  i.NVLRUNITCOMERCIALIZACAO = 0.3333;  // 0,9999
  CalculaValorBruto(i);
  EXPECT_DOUBLE_EQ(0.99, i.NVLRBRUTOPRODUTO);
}

TEST(Desconto, PercentualEValor) {
  TItemCalculo i = Item(200);
  i.NDESC_PERC = 10;  // 10 % of 200 = 20
  AplicaDescontoPercentual(i);
  EXPECT_DOUBLE_EQ(20, i.NDESC_VALOR);
  i.NDESC_VALOR = 15;  // 15 x 100 / 200 = 7,5 %
  AplicaDescontoValor(i);
  EXPECT_DOUBLE_EQ(7.5, i.NDESC_PERC);
}

TEST(Desconto, ValorSobreBrutoZeroRecusadoSemMudarNada) {
  TItemCalculo i = Item(0);
  i.NDESC_VALOR = 5;
  i.NDESC_PERC = 3;
  EXPECT_THROW(AplicaDescontoValor(i), ECalculoNota);
  EXPECT_DOUBLE_EQ(3, i.NDESC_PERC);
  EXPECT_DOUBLE_EQ(5, i.NDESC_VALOR);
}

// One ICMS case: gross, discount, item freight, FLAG_FRETE, rates, MVA, IPI
// and CSOSN in; base, value, ST base and ST value out.
struct CasoICMS {
  const char* nome;
  double bruto, desconto, frete;
  bool flagFrete;
  double aliq, reducao, mva, reducaoST, aliqST, ipi;
  const char* csosn;
  int motivo;
  double vBC, vICMS, vBCST, vICMSST, vDeson;
};

class ICMS : public testing::TestWithParam<CasoICMS> {};

TEST_P(ICMS, BaseValorESubstituicao) {
  const CasoICMS& c = GetParam();
  TItemCalculo i = Item(c.bruto, c.desconto);
  i.NVFRETE = c.frete;
  i.NICMS_PICMS = c.aliq;
  i.NICMS_PREDBC = c.reducao;
  i.NICMS_PMVAST = c.mva;
  i.NICMS_PREDBCST = c.reducaoST;
  i.NICMS_PICMSST = c.aliqST;
  i.NIPITRIB_VIPI = c.ipi;
  i.CCSOSN = c.csosn;
  i.NICMSDES_MOT = c.motivo;
  RecalculaICMSItem(i, c.flagFrete);
  EXPECT_NEAR(c.vBC, i.NICMS_VBC, 1e-9);
  EXPECT_NEAR(c.vICMS, i.NICMS_VLRICMS, 1e-9);
  EXPECT_NEAR(c.vBCST, i.NICMS_VBCST, 1e-9);
  EXPECT_NEAR(c.vICMSST, i.NICMS_VICMSST, 1e-9);
  EXPECT_NEAR(c.vDeson, i.NICMSDES_VALOR, 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Casos, ICMS, testing::Values(
  // CST 00: 100 - 10 = 90; 18 % of 90 = 16,20.
  CasoICMS{"cst00", 100, 10, 0, false, 18, 0, 0, 0, 0, 0, "0", 0, 90, 16.2, 0, 0, 0},
  // CST 20: 90 less 20 % = 72; 18 % of 72 = 12,96.
  CasoICMS{"cst20_reducao", 100, 10, 0, false, 18, 20, 0, 0, 0, 0, "0", 0, 72, 12.96, 0, 0, 0},
  // FLAG_FRETE "S": 90 + freight 5 = 95; 18 % = 17,10.
  CasoICMS{"cst00_frete_na_base", 100, 10, 5, true, 18, 0, 0, 0, 0, 0, "0", 0, 95, 17.1, 0, 0, 0},
  // FLAG_FRETE other than "S": the freight stays out, 90 / 16,20.
  CasoICMS{"cst00_frete_fora", 100, 10, 5, false, 18, 0, 0, 0, 0, 0, "0", 0, 90, 16.2, 0, 0, 0},
  // CST 40 / 41 (rate 0) with FLAG_FRETE "S": base is the freight 5, value 0.
  CasoICMS{"cst40_so_frete", 100, 0, 5, true, 0, 0, 0, 0, 0, 0, "0", 0, 5, 0, 0, 0, 0},
  // CST 40 without freight: nothing.
  CasoICMS{"cst40", 100, 0, 0, false, 0, 0, 0, 0, 0, 0, "0", 0, 0, 0, 0, 0, 0},
  // CST 51 (deferral, reduced base 33,33 %): 300 less 33,33 % = 200,01; 12 % = 24,0012.
  CasoICMS{"cst51", 300, 0, 0, false, 12, 33.33, 0, 0, 0, 0, "0", 0, 200.01, 24.0012, 0, 0, 0},
  // CST 10: own 18 of 100; ST base (100 + IPI 10) x 1,40 = 154; 18 % = 27,72 - 18 = 9,72.
  CasoICMS{"cst10_mva_ipi", 100, 0, 0, false, 18, 0, 40, 0, 18, 10, "0", 0, 100, 18, 154, 9.72, 0},
  // CST 70: own base 100 less 10 % = 90, 12 % = 10,80; ST 100 x 1,5 = 150 less 20 % = 120,
  // 18 % = 21,60 - 10,80 = 10,80.
  CasoICMS{"cst70", 100, 0, 0, false, 12, 10, 50, 20, 18, 0, "0", 0, 90, 10.8, 120, 10.8, 0},
  // CST 30 (no own ICMS): ST 200 x 1,3 = 260; 17 % = 44,20.
  CasoICMS{"cst30", 200, 0, 0, false, 0, 0, 30, 0, 17, 0, "0", 0, 0, 0, 260, 44.2, 0},
  // CST 90 with ST below the own ICMS: ST 100, 5 % = 5 - 18 = -13, never below 0.
  CasoICMS{"cst90_st_negativo", 100, 0, 0, false, 18, 0, 0, 0, 5, 0, "0", 0, 100, 18, 100, 0, 0},
  // CST 60 (ST charged earlier, no rates): nothing is computed.
  CasoICMS{"cst60", 100, 0, 0, false, 0, 0, 0, 0, 0, 0, "0", 0, 0, 0, 0, 0, 0},
  // CSOSN 201 with FLAG_FRETE "S": own base = freight 5, value 0; ST (100 + 5) + 100 x 40 % = 145,
  // 18 % = 26,10.
  CasoICMS{"csosn201_frete_na_st", 100, 0, 5, true, 0, 0, 40, 0, 18, 0, "201", 0, 5, 0, 145, 26.1, 0},
  // CSOSN 900 with FLAG_FRETE "S" and ST reduction 10 %: 145 less 10 % = 130,50; 18 % = 23,49.
  CasoICMS{"csosn900_reducao_st", 100, 0, 5, true, 0, 0, 40, 10, 18, 0, "900", 0, 5, 0, 130.5, 23.49, 0},
  // CSOSN 101 (or a company outside the Simples): freight out of the ST base: 140, 18 % = 25,20.
  CasoICMS{"csosn101_frete_fora_st", 100, 0, 5, true, 0, 0, 40, 0, 18, 0, "101", 0, 5, 0, 140, 25.2, 0},
  // CSOSN 102 / 400 (no ICMS due): nothing.
  CasoICMS{"csosn102", 100, 0, 0, false, 0, 0, 0, 0, 0, 0, "102", 0, 0, 0, 0, 0, 0},
  // Exemption reason 8 (public body), rate 12 on 100: exempted 12, base, rate and value 0.
  CasoICMS{"desonerado", 100, 0, 0, false, 12, 0, 0, 0, 0, 0, "0", 8, 0, 0, 0, 0, 12}
), [](const auto& info) { return std::string(info.param.nome); });
// clang-format on

TEST(ICMSManual, ABaseDigitadaFicaEAReducaoValeUmaVez) {
  TItemCalculo i = Item(500);
  i.NICMS_PICMS = 10;
  i.NICMS_VBC = 100;  // typed
  CalculaICMS(i, false, true);  // no reduction: the typed base stays; 10 % = 10
  EXPECT_DOUBLE_EQ(100, i.NICMS_VBC);
  EXPECT_DOUBLE_EQ(10, i.NICMS_VLRICMS);

  i.NICMS_PREDBC = 10;
  TBaseManual base;
  CalculaICMS(i, false, true, &base);  // 100 less 10 % = 90
  EXPECT_DOUBLE_EQ(90, i.NICMS_VBC);
  CalculaICMS(i, false, true, &base);  // left again without typing: still 90, not 81
  EXPECT_DOUBLE_EQ(90, i.NICMS_VBC);
  EXPECT_DOUBLE_EQ(9, i.NICMS_VLRICMS);
  i.NICMS_VBC = 200;  // a new base typed: 200 less 10 % = 180
  CalculaICMS(i, false, true, &base);
  EXPECT_DOUBLE_EQ(180, i.NICMS_VBC);
}

TEST(ICMSManual, StMantemABaseDigitada) {
  TItemCalculo i = Item(100);
  i.NICMS_VLRICMS = 18;
  i.NICMS_PICMSST = 18;
  i.NICMS_PMVAST = 40;
  i.NICMS_VBCST = 200;  // typed: 18 % of 200 = 36 - 18 = 18
  CalculaICMSST(i, false, true);
  EXPECT_DOUBLE_EQ(200, i.NICMS_VBCST);
  EXPECT_DOUBLE_EQ(18, i.NICMS_VICMSST);
}

TEST(PisCofinsIPI, ValoresPorAliquotaEAliquotaZeroLimpa) {
  TItemCalculo i = Item(100);
  i.NPIS_PPIS = 1.65, i.NPIS_VLRBC = 90;            // 1,485 -> 1,49
  i.NCOFINS_PCOFINS = 7.6, i.NCOFINS_VLRBC = 90;    // 6,84
  i.NPISST_PPIS = 0.65, i.NPISST_VBC = 100;         // 0,65
  i.NCOFINSST_PCOFINS = 3, i.NCOFINSST_VLRBC = 100; // 3,00
  i.NIPITRIB_PIPI = 10, i.NIPITRIB_VLRBC = 100;     // 10,00
  CalculaPisCofinsIPI(i);
  EXPECT_DOUBLE_EQ(1.49, i.NPIS_VPIS);
  EXPECT_DOUBLE_EQ(6.84, i.NCOFINS_VLRCOFINS);
  EXPECT_DOUBLE_EQ(0.65, i.NPISST_VPIS);
  EXPECT_DOUBLE_EQ(3, i.NCOFINSST_VCOFINS);
  EXPECT_DOUBLE_EQ(10, i.NIPITRIB_VIPI);
  i.NPIS_PPIS = 0;  // a rate set to 0 clears its value
  i.NIPITRIB_PIPI = 0;
  CalculaPisCofinsIPI(i);
  EXPECT_DOUBLE_EQ(0, i.NPIS_VPIS);
  EXPECT_DOUBLE_EQ(0, i.NIPITRIB_VIPI);
  EXPECT_DOUBLE_EQ(6.84, i.NCOFINS_VLRCOFINS);
}

TEST(PisCofinsIPI, BasesAcompanhamOValorLiquidoSalvoAsDigitadas) {
  TItemCalculo i = Item(0);
  i.NPIS_PPIS = 1.65, i.NCOFINS_PCOFINS = 7.6, i.NIPITRIB_PIPI = 5;
  i.NCOFINS_VLRBC = 30;  // typed by hand
  i.NQTDECOMERCIALIZADA = 4, i.NVLRUNITCOMERCIALIZACAO = 12.5;
  CalculaValorBruto(i);   // 50
  AcompanhaBases(i, 0);   // the bases stood at the former net value 0
  CalculaPisCofinsIPI(i);
  EXPECT_DOUBLE_EQ(50, i.NPIS_VLRBC);
  EXPECT_DOUBLE_EQ(0.83, i.NPIS_VPIS);    // 0,825 -> 0,83
  EXPECT_DOUBLE_EQ(30, i.NCOFINS_VLRBC);
  EXPECT_DOUBLE_EQ(2.28, i.NCOFINS_VLRCOFINS);
  EXPECT_DOUBLE_EQ(2.5, i.NIPITRIB_VIPI);
  EXPECT_DOUBLE_EQ(0, i.NPISST_VBC);      // no rate: no base
}

TEST(ICMSMonofasico, PorCst) {
  struct Caso {
    const char* cst;
    double mono, reten, dif, ret;
  };
  // 100 litres at 1,2 per litre (two decimals of an ad-rem rate): 120.
  for (const Caso& c : {Caso{"02", 120, -1, -1, -1}, Caso{"15", 120, 0, -1, -1}, Caso{"53", -1, -1, 0, -1},
                        Caso{"61", -1, -1, -1, 120}}) {
    TItemCalculo i = Item(600);
    i.NQTDECOMERCIALIZADA = 100;
    i.CICMS_CST = c.cst;
    // -1 marks the columns the CST leaves as they were.
    i.NICMSMONO_VALOR = i.NICMSMONORETEN_VALOR = i.NICMSMONODIF_VALOR = i.NICMSMONORET_VALOR = -1;
    ASSERT_TRUE(TemICMSMonofasico(c.cst));
    CalculaICMSMonofasico(i, 1.2);
    EXPECT_DOUBLE_EQ(c.mono, i.NICMSMONO_VALOR) << c.cst;
    EXPECT_DOUBLE_EQ(c.reten, i.NICMSMONORETEN_VALOR) << c.cst;
    EXPECT_DOUBLE_EQ(c.dif, i.NICMSMONODIF_VALOR) << c.cst;
    EXPECT_DOUBLE_EQ(c.ret, i.NICMSMONORET_VALOR) << c.cst;
  }
  EXPECT_FALSE(TemICMSMonofasico("00"));
}

TEST(RateiaFrete, ProporcionalESomaExata) {
  std::vector<TItemCalculo> dois = {Item(100), Item(200)};  // 30 x 1/3, 2/3 = 10, 20
  RateiaFrete(dois, 30);
  EXPECT_DOUBLE_EQ(10, dois[0].NVFRETE);
  EXPECT_DOUBLE_EQ(20, dois[1].NVFRETE);

  std::vector<TItemCalculo> tres = {Item(100), Item(100), Item(100)};  // 3,33 x 3 = 9,99: the cent left over
  RateiaFrete(tres, 10);
  EXPECT_NEAR(10, tres[0].NVFRETE + tres[1].NVFRETE + tres[2].NVFRETE, 1e-9);

  std::vector<TItemCalculo> zero = {Item(0)};
  zero[0].NVFRETE = 4;
  RateiaFrete(zero, 10);  // no gross value to share by: 0
  EXPECT_DOUBLE_EQ(0, zero[0].NVFRETE);
}

TEST(TotaisNota, ConfirmacaoGravacaoEDuplicatas) {
  // Items: 100 (ICMS 18 on 100, ST 9,72, IPI 10) and 200 with discount 10 and insurance 5, other 2.
  std::vector<TItemCalculo> itens = {Item(100), Item(200, 10)};
  itens[0].NICMS_VBC = 100, itens[0].NICMS_VLRICMS = 18, itens[0].NICMS_VBCST = 154;
  itens[0].NICMS_VICMSST = 9.72, itens[0].NIPITRIB_VIPI = 10;
  itens[1].NVSEG = 5, itens[1].NVOUTRAS = 2, itens[1].NICMSDES_VALOR = 10;
  TTotaisNota n;
  n.NTVFRETE = 30;
  // At confirmation with FLAG_FRETE "S" the freight and its ICMS (30 x 18 % = 5,40) join the ICMS
  // totals: base 130, ICMS 23,40. Value: 300 + 30 + 5 + 2 + 9,72 + 10 - 10 = 346,72.
  TotaisConfirmacaoItem(n, itens, true, 18);
  EXPECT_DOUBLE_EQ(130, n.NTVBCICMS);
  EXPECT_DOUBLE_EQ(23.4, n.NTVICMS);
  EXPECT_DOUBLE_EQ(300, n.NTVPROD_SERV);
  EXPECT_DOUBLE_EQ(346.72, n.NTVNF);
  // At save: no freight in the ICMS totals, the exempted ICMS 10 out of the value: 336,72.
  TotaisGravacao(n, itens, false);
  EXPECT_DOUBLE_EQ(100, n.NTVBCICMS);
  EXPECT_DOUBLE_EQ(18, n.NTVICMS);
  EXPECT_DOUBLE_EQ(336.72, n.NTVNF);
  // The instalments follow the note's value.
  EXPECT_DOUBLE_EQ(336.72, TotalDuplicatas(n, itens));
}

TEST(TotaisNota, DesoneradoSaiDoValorGravado) {
  // Products 100, exempted 10: running total 100, saved 90.
  std::vector<TItemCalculo> itens = {Item(100)};
  itens[0].NICMSDES_VALOR = 10;
  TTotaisNota n;
  TotaisConfirmacaoItem(n, itens, false, 0);
  EXPECT_DOUBLE_EQ(100, n.NTVNF);
  TotaisGravacao(n, itens, false);
  EXPECT_DOUBLE_EQ(90, n.NTVNF);
}

TEST(TotaisNota, MonofasicoNaAlteracaoArredondaAoCentavo) {
  std::vector<TItemCalculo> itens = {Item(100)};
  itens[0].NICMSMONO_VALOR = 12.345;  // half to even: 12,34
  TTotaisNota n;
  TotaisGravacao(n, itens, false);
  EXPECT_DOUBLE_EQ(0, n.NTVICMSMONO);  // a new note keeps the value of the last confirmation
  TotaisGravacao(n, itens, true);
  EXPECT_DOUBLE_EQ(12.34, n.NTVICMSMONO);
}

TEST(TotaisNota, SemItensMantemOsTotaisQueSoTemValorComItens) {
  TTotaisNota n;
  n.NTVNF = 50, n.NTVBCICMS = 40, n.NTVIPI = 3;
  TotaisGravacao(n, {}, false);
  EXPECT_DOUBLE_EQ(50, n.NTVNF);
  EXPECT_DOUBLE_EQ(40, n.NTVBCICMS);
  EXPECT_DOUBLE_EQ(0, n.NTVIPI);
}

TEST(RetencaoIR, OrgaoPublicoCombustivelEOutros) {
  std::vector<TItemCalculo> itens = {Item(1000), Item(500)};
  itens[0].TipoProduto = 2;  // fuel: 0,24 % of 1.000 = 2,40; other: 1,2 % of 500 = 6,00
  const TRetencaoIR r = CalculaRetencaoIR(itens, true);
  EXPECT_DOUBLE_EQ(1500, r.Base);
  EXPECT_DOUBLE_EQ(8.4, r.Retencao);
  EXPECT_DOUBLE_EQ(1500, r.TotalItens);
  const TRetencaoIR privado = CalculaRetencaoIR(itens, false);
  EXPECT_DOUBLE_EQ(0, privado.Base);
  EXPECT_DOUBLE_EQ(0, privado.Retencao);
  EXPECT_DOUBLE_EQ(1500, privado.TotalItens);
}

}  // namespace
