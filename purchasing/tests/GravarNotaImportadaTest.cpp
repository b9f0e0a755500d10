// The purchase import from the loaded note to the stored purchase: the
// counterpart found by its document's digits or registered, the items
// matched, converted and checked, and the note written as one unit with
// its items, instalments, payables, tank volumes and the products' stock
// and weighted average cost; a failure mid-write leaves nothing.

#include <gtest/gtest.h>

#include "finance/expenses/dmdespesas.h"
#include "invoicing/ExclusaoNFe.h"

#include "platform/rtl/Strings.h"
#include "purchasing/tests/CompraFixture.h"

using namespace purchasing;
using namespace purchasing_test;

namespace {

class GravarNotaImportadaTest : public CompraTest {
protected:
  // The supplier step and the products step as the user leaves them:
  // `produtos` associates the items in order.
  TImportacaoNFe Preparar(const std::string& xml, std::initializer_list<int> produtos, bool isento = false) {
    TImportacaoNFe imp = Carregar(xml);
    imp.Emitente.TCLIENTE = LocalizarContraparte(Conn(), imp.Emitente);
    imp.Emitente.dSaiEnt = rtl::TDateTime::EncodeDate(2024, 3, 18);
    imp.Emitente.ID_DEPOSITO = 1;
    GravarContraparte(Conn(), imp.Emitente, isento);
    TPassoProdutos passo(Conn(), imp);
    passo.Preparar();
    std::size_t i = 0;
    for (int produto : produtos) {
      if (imp.Prod[i].TPRODUTO == 0) passo.Associar(i, produto);
      ++i;
    }
    return imp;
  }
  TOpcoesGravacao Opcoes() {
    TOpcoesGravacao op;
    op.Empresa = 1;
    op.RegimeTributario = 3;
    return op;
  }
  long long Contar(const std::string& tabela, const std::string& where = "1 = 1") {
    return Inteiro("SELECT COUNT(*) FROM " + tabela + " WHERE " + where);
  }
};

TEST_F(GravarNotaImportadaTest, CombustivelComTanquesEParcelasViraCompraEContasAPagar) {
  const std::string xml = NotaDoFornecedor(501, [](nfe::TNFe& n) {
    ItemComprado(n, "DS10", "OLEO DIESEL S10", 10000, 5.0, "6655");
    n.InfAdic.infCpl = std::string(2000, 'X') + " PEDIDO 4471 " + std::string(2000, 'Y');
    Fechar(n, {{"001", 25010.5}, {"002", 0}, {"003", 25010.5}});
  });
  TImportacaoNFe imp = Preparar(xml, {invoicing_test::kOleo, invoicing_test::kDieselS10});
  EXPECT_GT(imp.Emitente.TCLIENTE, 0);
  EXPECT_EQ(Contar("CLIENTES", "TIPO_CAD = 2 AND CPF_CNPJ = '11444777000161'"), 1);
  EXPECT_EQ(imp.Prod[1].CFOP, "2652");
  EXPECT_DOUBLE_EQ(imp.Prod[1].NCUSTOUNITARIO, 5.0);

  TPassoProdutos passo(Conn(), imp);
  passo.InformarTanques();
  ASSERT_EQ(imp.Tanque.size(), 2u);
  EXPECT_EQ(imp.Tanque[0].NRTANQUE, "001");
  EXPECT_DOUBLE_EQ(imp.Tanque[0].QTD, 0);
  try {
    passo.Avancar();
    ADD_FAILURE() << "tanks without volume passed";
  } catch (const EImportacao& e) {
    EXPECT_NE(std::string(e.what()).find("não somam a quantidade"), std::string::npos) << e.what();
    EXPECT_EQ(passo.ItemComFalha(), 1u);
  }
  imp.Tanque[0].QTD = 6000;
  imp.Tanque[1].QTD = 4000;
  EXPECT_NO_THROW(passo.Avancar());

  TOpcoesGravacao op = Opcoes();
  op.Despesa = finance::TDespesaDuplicatas{3, "COMPRAS", "FIXA", {}, 0, 0};
  finance::Tdmdespesas despesas(Dm());
  despesas.DataModuleCreate();
  op.Despesas = &despesas;
  const std::int64_t nota = GravarNotaImportada(Dm().Conexao, imp, op);

  EXPECT_EQ(Texto("SELECT CTIPONFE FROM TNOTA WHERE HANDLE = :H", {{"H", nota}}), "2");
  EXPECT_EQ(Texto("SELECT CCHAVENFE FROM TNOTA WHERE HANDLE = :H", {{"H", nota}}), imp.Emitente.chNFe);
  EXPECT_EQ(Texto("SELECT XML_RETORNO FROM TNOTA WHERE HANDLE = :H", {{"H", nota}}), imp.XML);
  EXPECT_GT(imp.XML.size(), 8000u);  // stored whole
  EXPECT_EQ(Inteiro("SELECT FK_CLIENTE FROM TNOTA WHERE HANDLE = :H", {{"H", nota}}), imp.Emitente.TCLIENTE);
  EXPECT_EQ(Inteiro("SELECT FK_NATOP FROM TNOTA WHERE HANDLE = :H", {{"H", nota}}), 2652);
  EXPECT_EQ(Contar("TNOTAITEM", "TNOTA = " + std::to_string(nota)), 2);
  EXPECT_DOUBLE_EQ(Real("SELECT NQTDECOMERCIALIZADA FROM TNOTAITEM WHERE FK_PRODUTO = 20"), 10000);
  EXPECT_EQ(Texto("SELECT CCFOP FROM TNOTAITEM WHERE FK_PRODUTO = 20"), "2652");
  EXPECT_EQ(Contar("TNOTATANQUE", "TNOTA = " + std::to_string(nota)), 2);
  EXPECT_DOUBLE_EQ(Real("SELECT SUM(QTD) FROM TNOTATANQUE"), 10000);
  // The instalment of value 0 is skipped, for the payables too.
  EXPECT_EQ(Contar("TNOTADUPLICATA", "TNOTA = " + std::to_string(nota) + " AND TIPO = 'C'"), 2);
  EXPECT_EQ(Contar("DESPESAS_MOVIMENTO", "COD_DESPESA = 3 AND GRUPO = 'COMPRAS' AND NOME = 'DISTRIBUIDORA TESTE LTDA' "
                                         "AND REFERENCIA = 'REF A NFE 501.1'"),
            2);
  EXPECT_DOUBLE_EQ(Real("SELECT SUM(VALOR) FROM DESPESAS_MOVIMENTO"), 50021);
  // Written through the audited payables table: each row in the audit trail.
  EXPECT_EQ(despesas.DESPESAS_MOVIMENTO.RecordCount(), 2);
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(DISTINCT CHAVE) FROM AUDITORIA WHERE TABELA = 'DESPESAS_MOVIMENTO' AND "
                               "OPERACAO = 'INCLUSÃO'")
                .AsInteger(),
            2);
  // Stock and costs of the products: each item's quantity into its stock,
  // each tank's litres into the tank.
  EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 20"), 10100);
  EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10"), 102);
  EXPECT_DOUBLE_EQ(Real("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 1"), 6000);
  EXPECT_DOUBLE_EQ(Real("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 2"), 4000);
  EXPECT_TRUE(Conn().ExecScalar("SELECT QTD_ESTOQUE FROM TANQUES WHERE NRTANQUE = 3").IsNull());
  EXPECT_DOUBLE_EQ(Real("SELECT VALOR_CUSTO FROM PRODUTOS WHERE ID = 20"), 5.0);
  EXPECT_DOUBLE_EQ(Real("SELECT VALOR_COMPRA FROM PRODUTOS WHERE ID = 10"), 10.5);
  // The supplier's codes are remembered for its next note.
  EXPECT_EQ(Contar("TPRODFORNEC", "CODIGO = 'DS10' AND FK_PRODUTO = 20"), 1);

  // The same XML again is refused and writes nothing.
  try {
    GravarNotaImportada(Dm().Conexao, imp, op);
    ADD_FAILURE() << "imported twice";
  } catch (const EImportacao& e) {
    EXPECT_EQ(std::string(e.what()), "Erro ao importar a nota: Não foi possível importar. Nota fiscal já existe no sistema");
  }
  EXPECT_EQ(Contar("TNOTA"), 1);
  EXPECT_EQ(Contar("DESPESAS_MOVIMENTO"), 2);
  EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 20"), 10100);
  // The payables table, read again after the refusal, holds no row of it.
  EXPECT_EQ(despesas.DESPESAS_MOVIMENTO.RecordCount(), 0);
}

// Average cost weighted by the quantities: what was in stock at its average
// (without one, at the cost it was registered with), plus what arrives at its
// cost; no stock or no cost at all: the new cost.
TEST_F(GravarNotaImportadaTest, CustoMedioPonderadoPelaQuantidade) {
  Inserir("CLIENTES", {{"ID", 77}, {"TIPO_CAD", 2}, {"PESSOA", "J"}, {"CPF_CNPJ", "11.444.777/0001-61"},
                       {"RAZAOSOCIAL", "DISTRIBUIDORA ANTIGA"}, {"UF", "PR"}});
  SeguirChaves("CLIENTES");
  struct Caso {
    double estoque, medio, custo, esperado;
  } casos[] = {{24, 1.0, 1.2, (24 * 1.0 + 120 * 1.5) / 144}, {0, 1.0, 1.2, 1.5},
               {24, 0, 1.2, (24 * 1.2 + 120 * 1.5) / 144}, {24, 0, 0, 1.5}, {-6, 2.0, 1.2, 1.5},
               {120, 2.5, 1.2, 2.0}};
  int numero = 600;
  for (const Caso& c : casos) {
    Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = :E, VALOR_CUSTO_MEDIO = :M, VALOR_CUSTO = :C WHERE ID = :ID",
                   {{"E", c.estoque}, {"M", c.medio}, {"C", c.custo}, {"ID", kCaixa12}});
    // 10 boxes of 12 bottles for 180.00: 120 bottles at 1.50.
    const std::string xml = NotaDoFornecedor(++numero, [](nfe::TNFe& n) {
      n.Det.Clear();
      ItemComprado(n, "AG-12", "AGUA MINERAL CX 12", 10, 18.0);
      Fechar(n);
    });
    TImportacaoNFe imp = Preparar(xml, {kCaixa12});
    EXPECT_EQ(imp.Emitente.TCLIENTE, 77) << "the punctuated document is found";
    EXPECT_DOUBLE_EQ(imp.Prod[0].qtdEntrada, 120);
    EXPECT_DOUBLE_EQ(imp.Prod[0].NCUSTOUNITARIO, 1.5);
    TPassoProdutos(Conn(), imp).Avancar();
    GravarNotaImportada(Conn(), imp, Opcoes());
    EXPECT_NEAR(Real("SELECT VALOR_CUSTO_MEDIO FROM PRODUTOS WHERE ID = :ID", {{"ID", kCaixa12}}), c.esperado, 1e-4)
        << c.estoque << " at " << c.medio;
    EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID", {{"ID", kCaixa12}}), c.estoque + 120);
    EXPECT_DOUBLE_EQ(Real("SELECT VALOR_CUSTO_ANT FROM PRODUTOS WHERE ID = :ID", {{"ID", kCaixa12}}), c.custo);
    EXPECT_DOUBLE_EQ(Real("SELECT VALOR_CUSTO FROM PRODUTOS WHERE ID = :ID", {{"ID", kCaixa12}}), 1.5);
  }
  // Refreshed, never duplicated, and stored as digits.
  EXPECT_EQ(Contar("CLIENTES", "TIPO_CAD = 2"), 1);
  EXPECT_EQ(Texto("SELECT CPF_CNPJ FROM CLIENTES WHERE ID = 77"), kFornecedor);
  EXPECT_EQ(Texto("SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = 77"), "DISTRIBUIDORA TESTE LTDA");
  EXPECT_EQ(Texto("SELECT UF FROM CLIENTES WHERE ID = 77"), "PR");
}

// A product without a bar code takes the item's GTIN, never the "SEM GTIN"
// that a note writes for an item without one; a bar code it has stays.
TEST_F(GravarNotaImportadaTest, SemGTINNaoViraCodigoDeBarrasDoProduto) {
  struct Caso {
    const char* antes;
    const char* gtin;
    const char* depois;
  } casos[] = {{"", "", ""}, {"", "sem gtin", ""}, {"", "7891000315507", "7891000315507"},
               {"7891000100103", "7891000315507", "7891000100103"}};
  int numero = 700;
  for (const Caso& c : casos) {
    Conn().ExecSQL("UPDATE PRODUTOS SET EAN = :E WHERE ID = :ID", {{"E", c.antes}, {"ID", kCaixa12}});
    const std::string xml = NotaDoFornecedor(++numero, [&](nfe::TNFe& n) {
      n.Det.Clear();
      ItemComprado(n, "AG-12", "AGUA MINERAL CX 12", 10, 18.0).Prod.cEAN = c.gtin;
      Fechar(n);
    });
    TImportacaoNFe imp = Preparar(xml, {kCaixa12});
    TPassoProdutos(Conn(), imp).Avancar();
    GravarNotaImportada(Conn(), imp, Opcoes());
    EXPECT_EQ(Texto("SELECT COALESCE(EAN, '') FROM PRODUTOS WHERE ID = :ID", {{"ID", kCaixa12}}), c.depois)
        << "'" << c.gtin << "' over '" << c.antes << "'";
  }
}

// An item under CST 60 states the ST withheld before in the chain: it is kept
// as such, never as tax this note charges, and it is no part of the cost (the
// item's price already holds it).
TEST_F(GravarNotaImportadaTest, StRetidoAntesGuardadoComoRetido) {
  const std::string xml = NotaDoFornecedor(750, [](nfe::TNFe& n) {
    n.Det.Clear();
    nfe::TDetCollectionItem& item = ItemComprado(n, "AG-12", "AGUA MINERAL CX 12", 10, 18.0);
    item.Imposto.ICMS.CST = nfe::TdfCSTIcms::cst60;
    item.Imposto.ICMS.vBCSTRet = nfe_teste::Cur(216);
    item.Imposto.ICMS.vICMSSTRet = nfe_teste::Cur(10.8);
    Fechar(n);
  });
  TImportacaoNFe imp = Preparar(xml, {kCaixa12});
  TPassoProdutos(Conn(), imp).Avancar();
  const std::int64_t nota = GravarNotaImportada(Conn(), imp, Opcoes());
  const auto campo = [&](const char* coluna) {
    return Real(std::string("SELECT ") + coluna + " FROM TNOTAITEM WHERE TNOTA = :N", {{"N", nota}});
  };
  EXPECT_DOUBLE_EQ(campo("NVALBASEICMSRET"), 216);
  EXPECT_DOUBLE_EQ(campo("NVALICMSRET"), 10.8);
  EXPECT_DOUBLE_EQ(campo("COALESCE(NICMS_VBCST, 0)"), 0);
  EXPECT_DOUBLE_EQ(campo("COALESCE(NICMS_VICMSST, 0)"), 0);
  EXPECT_DOUBLE_EQ(campo("NCUSTOUNITARIO"), 1.5);
}

// The note's payment form comes from what it says of its payment: an
// instalment due after the issue day (15 March) is a purchase on credit.
TEST_F(GravarNotaImportadaTest, FormaDePagamentoVemDasParcelasDaNota) {
  struct Caso {
    const char* nome;
    int diasAteAParcela;  // -1: no instalment
    nfe::TdfIndicadorPagamento indicador;
    int forma;
  } casos[] = {{"sem parcela", -1, nfe::TdfIndicadorPagamento::ipNenhum, 1},
               {"parcela no dia da emissão", 0, nfe::TdfIndicadorPagamento::ipNenhum, 1},
               {"parcela 24 dias depois", 24, nfe::TdfIndicadorPagamento::ipNenhum, 2},
               {"pagamento a prazo sem parcelas", -1, nfe::TdfIndicadorPagamento::ipPrazo, 2}};
  int numero = 800;
  for (const Caso& c : casos) {
    const std::string xml = NotaDoFornecedor(++numero, [&](nfe::TNFe& n) {
      Fechar(n);
      n.pag.Items(0).indPag = c.indicador;
      if (c.diasAteAParcela < 0) return;
      auto& d = n.Cobr.Dup.New();
      d.nDup = "001";
      d.dVenc = n.Ide.dEmi.DateOnly().IncDay(c.diasAteAParcela);
      d.vDup = n.Total.ICMSTot.vNF;
    });
    TImportacaoNFe imp = Preparar(xml, {invoicing_test::kOleo});
    TPassoProdutos(Conn(), imp).Avancar();
    const std::int64_t nota = GravarNotaImportada(Conn(), imp, Opcoes());
    EXPECT_EQ(Inteiro("SELECT NINDFORMAPAGAMENTO FROM TNOTA WHERE HANDLE = :H", {{"H", nota}}), c.forma) << c.nome;
  }
}

TEST_F(GravarNotaImportadaTest, FalhaNoMeioDaGravacaoNaoDeixaNada) {
  const std::string xml = NotaDoFornecedor(701, [](nfe::TNFe& n) { Fechar(n, {{"1", 10.5}, {"2", 10.5}}); });
  TImportacaoNFe imp = Preparar(xml, {invoicing_test::kOleo});
  const long long numeradorAntes = Inteiro("SELECT SUM(SEQUENCIAL) FROM NUMERADOR");
  const double estoqueAntes = Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10");
  RecusarInsercao("DESPESAS_MOVIMENTO");
  TOpcoesGravacao op = Opcoes();
  op.Despesa = finance::TDespesaDuplicatas{3, "COMPRAS", "FIXA", rtl::TDateTime::EncodeDate(2024, 4, 1), 1, 0};
  finance::Tdmdespesas despesas(Dm());
  despesas.DataModuleCreate();
  op.Despesas = &despesas;
  try {
    GravarNotaImportada(Dm().Conexao, imp, op);
    ADD_FAILURE() << "written";
  } catch (const EImportacao& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro ao importar a nota: ", 0), 0u) << e.what();
  }
  for (const char* tabela : {"TNOTA", "TNOTAITEM", "TNOTADUPLICATA", "TNOTATANQUE", "DESPESAS_MOVIMENTO"})
    EXPECT_EQ(Contar(tabela), 0) << tabela;
  EXPECT_DOUBLE_EQ(Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10"), estoqueAntes);
  EXPECT_TRUE(Conn().ExecScalar("SELECT VALOR_COMPRA FROM PRODUTOS WHERE ID = 10").IsNull());
  EXPECT_EQ(Inteiro("SELECT SUM(SEQUENCIAL) FROM NUMERADOR"), numeradorAntes);
  EXPECT_EQ(despesas.DESPESAS_MOVIMENTO.RecordCount(), 0);
}

TEST_F(GravarNotaImportadaTest, QuantidadeZeroERecusada) {
  const std::string xml = NotaDoFornecedor(702);
  TImportacaoNFe imp = Preparar(xml, {invoicing_test::kOleo});
  TPassoProdutos passo(Conn(), imp);
  passo.FazerCalculo(0, 3, 2);  // 2 minus 2
  EXPECT_DOUBLE_EQ(imp.Prod[0].qtdEntrada, 0);
  EXPECT_THROW(passo.Avancar(), EImportacao);
  EXPECT_THROW(GravarNotaImportada(Conn(), imp, Opcoes()), EImportacao);
  EXPECT_EQ(Contar("TNOTA"), 0);
}

// "Associar Pedido": the recorded inbound note without protocol is replaced
// by the import in the same unit; any other note is refused and stays.
TEST_F(GravarNotaImportadaTest, AssociarPedidoSubstituiANotaNaMesmaGravacao) {
  Nota(90, invoicing_test::kEmpresaPR, {{"CTIPONFE", "2"}, {"CPROTOCOLO", ""}});
  Item(9001, 90);
  Inserir("TNOTADUPLICATA", {{"HANDLE", 9002}, {"TNOTA", 90}, {"NVALOR", 21.0}});
  Nota(91, invoicing_test::kEmpresaPR, {{"CTIPONFE", "1"}, {"CPROTOCOLO", "135240000000091"}});
  const std::string xml = NotaDoFornecedor(703);
  TImportacaoNFe imp = Preparar(xml, {invoicing_test::kOleo});

  TOpcoesGravacao op = Opcoes();
  op.HandleSubstituida = 91;
  EXPECT_FALSE(NotaSubstituivel(Conn(), 91));
  EXPECT_THROW(GravarNotaImportada(Conn(), imp, op), EImportacao);
  EXPECT_EQ(Contar("TNOTA"), 2);

  op.HandleSubstituida = 90;
  const std::int64_t nova = GravarNotaImportada(Conn(), imp, op);
  EXPECT_EQ(Contar("TNOTA", "HANDLE = 90"), 0);
  EXPECT_EQ(Contar("TNOTAITEM", "TNOTA = 90"), 0);
  EXPECT_EQ(Contar("TNOTADUPLICATA", "TNOTA = 90"), 0);
  EXPECT_EQ(Contar("TNOTA", "HANDLE = " + std::to_string(nova)), 1);
}

// What an import puts into stock (its items into their products and
// variants, its litres into the tanks) is taken back exactly when the note is
// deleted; a note that put nothing in (typed by hand, or imported before
// imports moved the stock) takes nothing back when it is deleted or replaced
// through "Associar Pedido"; a tank that is not registered refuses the
// import whole.
TEST_F(GravarNotaImportadaTest, EstoqueDaEntradaVoltaSoOQueANotaLancou) {
  using invoicing_test::kDieselS10;
  using invoicing_test::kOleo;
  Inserir("PRODUTOS_GRADE", {{"ID_PRODUTO", kOleo}, {"ID_GRADE", "1L"}, {"ESTOQUE", 5.0}});
  Conn().ExecSQL("UPDATE TANQUES SET QTD_ESTOQUE = 1500 WHERE NRTANQUE = 1");
  // Lubricant, its variant 1L, diesel, tanks 001 and 002.
  const auto saldos = [this] {
    return std::vector<double>{Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10"),
                               Real("SELECT ESTOQUE FROM PRODUTOS_GRADE WHERE ID_PRODUTO = 10 AND ID_GRADE = '1L'"),
                               Real("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 20"),
                               Real("SELECT COALESCE(QTD_ESTOQUE, 0) FROM TANQUES WHERE NRTANQUE = 1"),
                               Real("SELECT COALESCE(QTD_ESTOQUE, 0) FROM TANQUES WHERE NRTANQUE = 2")};
  };
  // A note of 2 lubricants of variant 1L and `litros` of diesel split over
  // the tanks, through the products step.
  const auto preparar = [&](int nNF, double litros, std::vector<std::pair<std::string, double>> tanques) {
    TImportacaoNFe imp = Preparar(NotaDoFornecedor(nNF,
                                                   [litros](nfe::TNFe& n) {
                                                     ItemComprado(n, "DS10", "OLEO DIESEL S10", litros, 5.0, "6655");
                                                     Fechar(n);
                                                   }),
                                  {kOleo, kDieselS10});
    TPassoProdutos passo(Conn(), imp);
    passo.CancelarAssociacao(0);
    passo.Associar(0, kOleo, "1L");
    imp.Tanque.clear();
    for (const auto& [numero, qtd] : tanques) imp.Tanque.push_back({numero, qtd, qtd, 5.0, imp.Emitente.dSaiEnt});
    passo.Avancar();
    return imp;
  };
  const auto gravar = [this](const TImportacaoNFe& imp, std::int64_t substituida) {
    TOpcoesGravacao op = Opcoes();
    op.HandleSubstituida = substituida;
    return GravarNotaImportada(Conn(), imp, op);
  };
  const auto excluir = [this](std::int64_t nota) { invoicing::TExclusaoNFe(NFE()).Excluir(static_cast<int>(nota)); };

  const std::vector<double> antes = {100, 5, 100, 1500, 0};
  ASSERT_EQ(saldos(), antes);
  const std::int64_t entrega = gravar(preparar(710, 10000, {{"001", 6000}, {"002", 4000}}), 0);
  EXPECT_EQ(saldos(), (std::vector<double>{102, 7, 10100, 7500, 4000}));
  // A tank that left the station's tree after the products step: nothing of
  // that note is written or moved.
  TImportacaoNFe semTanque = preparar(711, 500, {{"002", 500}});
  semTanque.Tanque[0].NRTANQUE = "009";
  try {
    gravar(semTanque, 0);
    ADD_FAILURE() << "imported into a tank that does not exist";
  } catch (const EImportacao& e) {
    EXPECT_EQ(std::string(e.what()), "Erro ao importar a nota: O tanque 009 não está cadastrado: cadastre-o em "
                                     "Cadastros → Arvore do Posto ou corrija o tanque da nota.");
  }
  EXPECT_EQ(Contar("TNOTA"), 1);
  EXPECT_EQ(saldos(), (std::vector<double>{102, 7, 10100, 7500, 4000}));
  excluir(entrega);
  EXPECT_EQ(Contar("TNOTA"), 0);
  EXPECT_EQ(saldos(), antes);

  // Notes in the books that put nothing into stock.
  for (int nota : {90, 92}) {
    Nota(nota, invoicing_test::kEmpresaPR, {{"CTIPONFE", "2"}, {"CPROTOCOLO", ""}});
    Item(nota * 100 + 1, nota);
    Inserir("TNOTATANQUE", {{"TNOTA", nota}, {"NRTANQUE", "001"}, {"QTD", 800.0}, {"SALDO", 800.0}});
  }
  const std::int64_t pedido = gravar(preparar(712, 1000, {{"001", 1000}}), 90);
  EXPECT_EQ(Contar("TNOTA", "HANDLE = 90"), 0);
  EXPECT_EQ(saldos(), (std::vector<double>{102, 7, 1100, 2500, 0}));
  excluir(92);
  EXPECT_EQ(saldos(), (std::vector<double>{102, 7, 1100, 2500, 0}));
  excluir(pedido);
  EXPECT_EQ(saldos(), antes);
}

TEST_F(GravarNotaImportadaTest, GarantiaMarcadaETransportadoraPeloNumeroDeDigitos) {
  Nota(80, invoicing_test::kEmpresaPR, {{"DTGARANTIA_ENVIO", rtl::TDateTime::EncodeDate(2024, 2, 1)}});
  const std::string xml = NotaDoFornecedor(704, [](nfe::TNFe& n) {
    n.Transp.modFrete = nfe::TdfModalidadeFrete::mfContaDestinatario;
    n.Transp.Transporta.CNPJCPF = "52998224725";
    n.Transp.Transporta.xNome = "JOAO FRETES";
  });
  TImportacaoNFe imp = Preparar(xml, {invoicing_test::kOleo});
  GravarTransportadora(Conn(), imp.Emitente, true);
  EXPECT_GT(imp.Emitente.TTRANSP, 0);
  EXPECT_EQ(Texto("SELECT PESSOA FROM CLIENTES WHERE ID = :ID", {{"ID", imp.Emitente.TTRANSP}}), "F");
  EXPECT_EQ(Texto("SELECT ISENTO_IE FROM CLIENTES WHERE ID = :ID", {{"ID", imp.Emitente.TTRANSP}}), "S");
  TOpcoesGravacao op = Opcoes();
  op.HandleGarantia = 80;
  const std::int64_t nova = GravarNotaImportada(Conn(), imp, op);
  EXPECT_EQ(Inteiro("SELECT NFGARANTIA_DEV FROM TNOTA WHERE HANDLE = 80"), nova);
  EXPECT_EQ(Inteiro("SELECT FK_TRANSPORTADORA FROM TNOTA WHERE HANDLE = :H", {{"H", nova}}), imp.Emitente.TTRANSP);
  // The carrier is found again by its digits.
  TEmitenteImportacao outra = imp.Emitente;
  outra.CNPJCPF_TRANSP = "529.982.247-25";
  GravarTransportadora(Conn(), outra, false);
  EXPECT_EQ(outra.TTRANSP, imp.Emitente.TTRANSP);
}

TEST_F(GravarNotaImportadaTest, DadosDaNotaEditadosSaoUsados) {
  TImportacaoNFe imp = Carregar(NotaDoFornecedor(705));
  const std::string chave = imp.Emitente.chNFe;
  struct Caso {
    std::string chave, numero, serie, mensagem;
  } casos[] = {{"", "1", "1", "Chave não pode ser em branco, Favor Revisar"},
               {chave.substr(0, 43), "1", "1", "Chave Menor que o Permitido 44, Favor Revisar"},
               {chave + "1", "1", "1", "Chave Maior que o Permitido 44, Favor Revisar"},
               {chave, " ", "1", "Favor Preencher o número da nota"},
               {chave, "1", "", "Favor Preencher a série da nota"}};
  for (const Caso& c : casos) {
    try {
      AplicarDadosNota(imp.Emitente, c.chave, c.numero, c.serie);
      ADD_FAILURE() << c.mensagem;
    } catch (const EImportacao& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
  AplicarDadosNota(imp.Emitente, chave, "7050", "2");
  EXPECT_EQ(imp.Emitente.nNF, 7050);
  EXPECT_EQ(imp.Emitente.serie, "2");
}

}  // namespace
