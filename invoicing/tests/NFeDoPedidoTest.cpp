// An order of the desk becomes an NF-e: refused while open, cancelled or
// already invoiced, or when a product has no PIS/COFINS code; its product
// lines become the note's items with the product's ICMS, ST, PIS and COFINS,
// its tenders the note's payments and its receivables the note's
// instalments; and the note goes to the authority's stand-in, issued at the
// moment it is sent, and is authorised, the stock left as the order's
// closing moved it.

#include <gtest/gtest.h>

#include "invoicing/EnvioNFe.h"
#include "invoicing/NFeDoPedido.h"
#include "invoicing/dmEnviarNFE.h"
#include "invoicing/tests/PedidoFixture.h"
#include "nfe/model/FiscDFeException.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "tests/terminal/OutroTerminal.h"

using namespace invoicing;
using namespace invoicing_test;
using rtl::Currency;

namespace {

TEST(ImpostoItemPedido, PorCST) {
  struct Caso {
    int cst;
    double aliq, red, mva;
    bool icms, st;
    double vBC, vICMS, vBCST, vST;
  };
  // TOTAL 100, ICMS 18 %, ST 18 % on MVA 40 %.
  const Caso casos[] = {
      {0, 18, 0, 0, true, false, 100, 18, 0, 0},
      {0, 0, 0, 0, false, false, 0, 0, 0, 0},      // no rate, no ICMS
      {10, 18, 0, 40, true, true, 100, 18, 140, 7.2},
      {20, 18, 50, 0, true, false, 50, 9, 0, 0},    // reduced base
      {20, 18, 50, 40, true, true, 50, 9, 140, 16.2},
      {30, 18, 0, 40, false, true, 0, 0, 140, 25.2},
      {60, 18, 0, 40, false, false, 0, 0, 0, 0},    // ST charged before
      {70, 18, 50, 40, true, true, 50, 9, 140, 16.2},  // own ICMS and ST
  };
  for (const Caso& c : casos) {
    TImpostoItemPedido i;
    i.CST = c.cst;
    i.ICMS_ALIQ = c.aliq;
    i.ICMS_ALIQRED = c.red;
    i.ICMSST_MVA = c.mva;
    i.ICMSST_ALIQ = 18;
    i.TOTAL = Cur(100);
    CalcularImpostoItemPedido(i);
    SCOPED_TRACE("CST " + std::to_string(c.cst) + " mva " + std::to_string(c.mva));
    EXPECT_EQ(i.TemICMS, c.icms);
    EXPECT_EQ(i.TemST, c.st);
    EXPECT_EQ(i.vBC, Cur(c.vBC));
    EXPECT_EQ(i.vICMS, Cur(c.vICMS));
    EXPECT_EQ(i.vBCST, Cur(c.vBCST));
    EXPECT_EQ(i.vICMSST, Cur(c.vST));
  }
}

class NFeDoPedidoTest : public PedidoTest {
protected:
  static bool Contem(const std::string& xml, const std::string& trecho) {
    return xml.find(trecho) != std::string::npos;
  }
};

TEST_F(NFeDoPedidoTest, RecusaPedidoAbertoCanceladoOuJaFaturado) {
  TNFeDoPedido nfe(NFE());
  Pedido(6);  // open
  Pedido(7, {{"CANCELADO", "S"}, {"DATA_PAG", rtl::TDateTime::EncodeDate(2024, 3, 15)}});
  EXPECT_EQ(nfe.Recusa({6, "P"}), "Pedido em aberto: feche o pedido antes de gerar a NF-e.");
  EXPECT_EQ(nfe.Recusa({7, "P"}), "Pedido cancelado não gera NF-e.");
  EXPECT_EQ(nfe.Recusa({99, "P"}), "Favor selecionar um pedido!");
  EXPECT_THROW(nfe.Gerar({6, "P"}, 5102), nfe::EFiscDFeException);
  EXPECT_TRUE(Valor("SELECT COUNT(*) FROM TNOTA").AsInteger() == 0);

  EXPECT_EQ(nfe.Recusa({5, "P"}), "");
  const int h = nfe.Gerar({5, "P"}, 5102);
  EXPECT_EQ(nfe.Recusa({5, "P"}), "Pedido já foi enviado para NF-e em: 15/03/2024");
  // Once its note is cancelled the order can be invoiced again.
  Conn().ExecSQL("UPDATE TNOTA SET CPROTCANCELAMENTO = '135240000000099' WHERE HANDLE = :H", {{"H", h}});
  EXPECT_EQ(nfe.Recusa({5, "P"}), "");
}

// A company without its NF-e series (a new installation's) makes no note
// that could never be sent; the message says where the series is set.
TEST_F(NFeDoPedidoTest, SemSerieDaEmpresaNenhumaNota) {
  for (const char* serie : {"", "A", "-1"}) {
    SCOPED_TRACE(serie);
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET SERIE_NFE = :S", {{"S", std::string(serie)}});
    Cad().Contribuinte.Close();
    Cad().Contribuinte.Open();
    try {
      TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
      ADD_FAILURE() << "a note without a series";
    } catch (const nfe::EFiscDFeException& e) {
      EXPECT_EQ(std::string(e.what()),
                "A série da NF-e não está informada na empresa: preencha \"Série NFE\" em Configurações → "
                "Empresa, página FISCAL.");
    }
  }
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTA").AsInteger(), 0);
}

// The company record is the database's: the series another terminal blanks
// or sets is what this terminal's next note checks, without a new login.
TEST_F(NFeDoPedidoTest, SerieQueOutroTerminalGravaValeNaProximaNota) {
  Dm().ConferirEmpresa();  // the company as this terminal read it at its start
  const auto serie = [this](const std::string& valor) {
    const testing_support::TRespostaTerminal r =
        testing_support::OutroTerminal(MainParams(), {"empresa", "SERIE_NFE", valor}, TempFolder());
    ASSERT_EQ(r.Codigo, 0) << r.Saida;
  };
  serie("");
  try {
    TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
    ADD_FAILURE() << "a note with the series this terminal read at its start";
  } catch (const nfe::EFiscDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("A série da NF-e não está informada na empresa"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTA").AsInteger(), 0);

  serie("1");
  EXPECT_GT(TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTA").AsInteger(), 1);
}

TEST_F(NFeDoPedidoTest, NotaDoPedidoEhEnviadaEAutorizada) {
  const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  const auto item = [&](const char* coluna, int ordem) {
    return Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTAITEM WHERE TNOTA = :H AND NORDEMITEM = :O",
                             {{"H", h}, {"O", ordem}});
  };
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTAITEM").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(item("NDESC_VALOR", 1).AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(item("NDESC_PERC", 1).AsFloat(), 7.5);
  EXPECT_TRUE(item("NDESC_PERC", 4).IsNull());
  EXPECT_DOUBLE_EQ(item("NICMS_VLRICMS", 1).AsFloat(), 3.33);
  EXPECT_DOUBLE_EQ(item("NVLRBRUTOPRODUTO", 4).AsFloat(), 60.0);
  EXPECT_EQ(item("CCFOP", 4).AsString(), "5102");
  EXPECT_EQ(Valor("SELECT TIPO_PEDIDO FROM TNOTA").AsString(), "P");
  EXPECT_DOUBLE_EQ(Valor("SELECT NTVNF FROM TNOTA").AsFloat(), 78.5);

  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  testing_sefaz::TServidorSefaz sefaz;
  nfe::TConfiguracoesNFe& conf = NFE().FiscNFe1.Configuracoes();
  conf.WebServices().Params = sefaz.Servicos("NFe_SP_H");
  conf.WebServices().AguardarConsultaRet = 0;
  NFE().AguardarConsultaRet = 0;  // also after a later load of the settings
  conf.WebServices().IntervaloTentativas(0);
  NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  TEnvioNFe envio(NFE(), Enviar());
  const TEnvioNota r = envio.EnviarNota(h, false, true);
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_EQ(sefaz.RecusadosPeloSchema(), 0);
  // The order's closing took the goods out of stock: the note, sent with
  // "NF-e Baixa Estoque" on, does not take them again.
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10").AsFloat(), 100.0);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 20").AsFloat(), 100.0);
  EXPECT_TRUE(Conn().ExecScalar("SELECT ESTOQUE_BAIXADO FROM TNOTA WHERE HANDLE = :H", {{"H", h}}).IsNull());
}

// Each kind of tender of the desk by its NF-e payment code; a card by its
// brand's name, a VALE on credit.
TEST_F(NFeDoPedidoTest, FormasDoPedidoPeloCodigoDaNFe) {
  Forma(5, 1, "DINHEIRO", 10);
  Forma(5, 2, "CARTAO", 20);
  Forma(5, 3, "CHEQUE", 5);
  Forma(5, 4, "CARTAO", 8);
  Forma(5, 5, "VALE", 12.5);
  Forma(5, 6, "NOTA CREDITO", 3);
  Forma(5, 7, "PIX", 1);
  Cartao(5, 1, "VISA CRÉDITO", 20);
  Cartao(5, 2, "ELO DÉBITO", 8);
  struct Esperado {
    const char* tPag;
    int indPag;
    const char* xPag;
    double vPag;
  };
  const Esperado esperado[] = {{"01", 0, "", 10}, {"03", 0, "", 20}, {"02", 0, "", 5}, {"04", 0, "", 8},
                               {"05", 1, "", 12.5}, {"05", 0, "", 3}, {"99", 0, "PIX", 1}};
  const std::vector<TFormaPagamentoNota> formas = FormasDoPedido(Conn(), {5, "P"});
  ASSERT_EQ(formas.size(), std::size(esperado));
  for (std::size_t i = 0; i < formas.size(); ++i) {
    SCOPED_TRACE("tender " + std::to_string(i + 1));
    EXPECT_EQ(formas[i].tPag, esperado[i].tPag);
    EXPECT_EQ(formas[i].indPag, esperado[i].indPag);
    EXPECT_EQ(formas[i].xPag, esperado[i].xPag);
    EXPECT_EQ(formas[i].vPag, Cur(esperado[i].vPag));
  }
}

// A credit sale: cash and a VALE due on 15/01/2027. The note is on credit
// (not "À vista"), carries both tenders and the VALE's instalment, and the
// authorised XML says so: detPag with indPag 1 and tPag 05, cobr with dup.
TEST_F(NFeDoPedidoTest, VendaAPrazoLevaFormasEParcelas) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  Forma(5, 1, "DINHEIRO", 50);
  Forma(5, 2, "VALE", 28.5);
  Parcela(5, 901, 2, rtl::TDateTime::EncodeDate(2027, 1, 15), 28.5);
  Parcela(6, 902, 1, rtl::TDateTime::EncodeDate(2027, 2, 15), 99);  // another order's
  const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  EXPECT_EQ(Valor("SELECT NINDFORMAPAGAMENTO FROM TNOTA").AsInteger(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTAPAGAMENTO").AsInteger(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE TNOTA IS NOT NULL").AsInteger(), 0)
      << "the receivables stay the order's own: no second receivable";

  const std::string xml = Autorizada(h);
  EXPECT_TRUE(Contem(xml, "<detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag>")) << xml;
  EXPECT_TRUE(Contem(xml, "<detPag><indPag>1</indPag><tPag>05</tPag><vPag>28.50</vPag></detPag>")) << xml;
  EXPECT_TRUE(Contem(xml, "<dup><nDup>002</nDup><dVenc>2027-01-15</dVenc><vDup>28.50</vDup></dup>")) << xml;
  EXPECT_FALSE(Contem(xml, "<nDup>001</nDup>")) << "another order's receivable";
}

// A card taken at the desk: credit or debit by its brand, not integrated.
TEST_F(NFeDoPedidoTest, CartaoNaoIntegrado) {
  Forma(5, 1, "CARTAO", 78.5);
  Cartao(5, 1, "MASTERCARD DEBITO", 78.5);
  const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  EXPECT_EQ(Valor("SELECT NINDFORMAPAGAMENTO FROM TNOTA").AsInteger(), 1);
  Conn().ExecSQL("UPDATE TNOTA SET NUMERONF = 1");  // as the sending numbers it
  nfe::TNFe nota;
  Enviar().GerarNFe(h, false, nota);
  ASSERT_EQ(nota.pag.Count(), 1);
  EXPECT_EQ(nota.pag.Items(0).tPag, nfe::TdfFormaPagamento::fpCartaoDebito);
  EXPECT_EQ(nota.pag.Items(0).tpIntegra, nfe::TtpIntegra::tiPagNaoIntegrado);
  EXPECT_EQ(nota.Cobr.Dup.Count(), 0);
}

// The items take their products' PIS and COFINS: the lubricant's CST 01 on
// its value, the diesel's CST 04 without value (never the 01 of an empty
// code); the note's totals add them up.
TEST_F(NFeDoPedidoTest, ContribuicoesDoProduto) {
  const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  const auto item = [&](const char* coluna, int ordem) {
    return Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTAITEM WHERE TNOTA = :H AND NORDEMITEM = :O",
                             {{"H", h}, {"O", ordem}});
  };
  EXPECT_EQ(item("CPIS_CST", 1).AsString(), "01");
  EXPECT_DOUBLE_EQ(item("NPIS_VLRBC", 1).AsFloat(), 18.5);
  EXPECT_DOUBLE_EQ(item("NPIS_VPIS", 1).AsFloat(), 0.31);
  EXPECT_DOUBLE_EQ(item("NCOFINS_VLRCOFINS", 1).AsFloat(), 1.41);
  EXPECT_EQ(item("CPIS_CST", 4).AsString(), "04");
  EXPECT_EQ(item("CCOFINS_CST", 4).AsString(), "04");
  EXPECT_TRUE(item("NPIS_VPIS", 4).IsNull());
  EXPECT_EQ(item("CICMS_CST", 1).AsString(), "00") << "two digits, as the tax files read it";
  EXPECT_DOUBLE_EQ(Valor("SELECT NTVPIS FROM TNOTA").AsFloat(), 0.31);
  EXPECT_DOUBLE_EQ(Valor("SELECT NTVCOFINS FROM TNOTA").AsFloat(), 1.41);

  Conn().ExecSQL("UPDATE TNOTA SET NUMERONF = 1");  // as the sending numbers it
  nfe::TNFe nota;
  Enviar().GerarNFe(h, false, nota);
  EXPECT_EQ(nota.Det.Items(0).Imposto.PIS.CST, nfe::TdfCstPis::pis01);
  EXPECT_EQ(nota.Det.Items(1).Imposto.PIS.CST, nfe::TdfCstPis::pis04);
  EXPECT_EQ(nota.Det.Items(1).Imposto.COFINS.CST, nfe::TdfCstCofins::cof04);
}

// A product without a PIS or COFINS code, or with one the table does not
// have: no note, and the message names the item.
TEST_F(NFeDoPedidoTest, ProdutoSemCSTDeContribuicaoNaoGeraNota) {
  struct Caso {
    const char* ajuste;
    const char* trecho;
  };
  const Caso casos[] = {
      {"UPDATE PRODUTOS SET PIS_CST = NULL WHERE ID = 20", "o produto não tem CST de PIS"},
      {"UPDATE PRODUTOS SET COFINS_CST = ' ' WHERE ID = 20", "o produto não tem CST de COFINS"},
      {"UPDATE PRODUTOS SET COFINS_CST = '77' WHERE ID = 20", "CST de COFINS inválido no produto (\"77\")"},
  };
  for (const Caso& c : casos) {
    Conn().ExecSQL("UPDATE PRODUTOS SET PIS_CST = '04', COFINS_CST = '04' WHERE ID = 20");
    Conn().ExecSQL(c.ajuste);
    try {
      TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
      ADD_FAILURE() << c.ajuste << ": a note was made";
    } catch (const nfe::EFiscDFeException& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind("Item 4 (PRODUTO 20): ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.trecho), std::string::npos) << msg;
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTA").AsInteger(), 0);
  }
}

// Issued when sent: dhEmi is the moment of sending on the clock of the
// company's state, with its offset (SP -03:00), whatever the computer's time
// zone; the order's day stays the exit date. The fuel's descANP is the ANP
// table's, and a real GTIN is the tax unit's GTIN too.
TEST_F(NFeDoPedidoTest, EmitidaNoMomentoDoEnvio) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  Conn().ExecSQL("UPDATE PRODUTOS SET EAN = '7891000315507' WHERE ID = 10");
  const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  EXPECT_EQ(Valor("SELECT DDATAEMIT FROM TNOTA").AsDateTime(), rtl::TDateTime::EncodeDateTime(2024, 3, 15, 14, 41, 0));
  Enviar().Agora = [] { return rtl::TDateTime::EncodeDateTime(2024, 3, 18, 9, 5, 7); };
  const std::string xml = Autorizada(h);
  EXPECT_TRUE(Contem(xml, "<dhEmi>2024-03-18T09:05:07-03:00</dhEmi>")) << xml;
  EXPECT_TRUE(Contem(xml, "<dhSaiEnt>2024-03-15T")) << xml;
  EXPECT_EQ(Valor("SELECT DDATAEMIT FROM TNOTA").AsDateTime(), rtl::TDateTime::EncodeDateTime(2024, 3, 18, 9, 5, 7));
  const std::string anp = Valor("SELECT PRODUTO FROM COD_ANP WHERE COD = '820101012'").AsString();
  EXPECT_TRUE(Contem(xml, "<descANP>" + anp + "</descANP>")) << xml;
  EXPECT_FALSE(Contem(xml, "<descANP>PRODUTO 20</descANP>"));
  EXPECT_TRUE(Contem(xml, "<cEAN>7891000315507</cEAN>"));
  EXPECT_TRUE(Contem(xml, "<cEANTrib>7891000315507</cEANTrib>")) << xml;
}

// The item kinds that go out under tax substitution, by the company's regime.
TEST(ItemComST, PeloCSTOuPeloCSOSN) {
  const struct {
    int regime, cst, csosn;
    bool st;
  } casos[] = {
      {3, 10, 0, true}, {3, 30, 0, true}, {3, 60, 0, true}, {3, 70, 0, true}, {3, 90, 0, true},
      {3, 0, 500, false}, {3, 20, 0, false}, {3, 40, 0, false}, {3, 61, 0, false},
      {1, 60, 102, false}, {1, 0, 201, true}, {1, 0, 202, true}, {1, 0, 203, true}, {1, 0, 500, true},
      {2, 0, 500, true}, {1, 0, 900, false}, {1, 0, 101, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ItemComST(c.regime, c.cst, c.csosn), c.st) << c.regime << " " << c.cst << " " << c.csosn;
}

// A fuel registered with its own CFOP keeps it and the picked one fills the
// rest; a resale item under substitution carries its product's CEST; a desk
// sale is made in person (indPres 1); a retailer writes no IPI group though
// its items carry the classification's CST 53, while an IPI taxpayer does;
// both notes pass the official schema at the authority's stand-in.
TEST_F(NFeDoPedidoTest, CfopDoProdutoCestDaSubstituicaoPresencaEIPI) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  Conn().ExecSQL("UPDATE PRODUTOS SET CODIGOCFOP = 5656 WHERE ID = 20");
  Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_CST = '60', CODIGO_CEST = '06.001.00' WHERE ID = 10");
  for (const char* indicador : {"", "0 - Sim"}) {
    SCOPED_TRACE(indicador);
    const bool contribuinte = *indicador != '\0';
    Empresa({{"IND16", indicador}});
    Conn().ExecSQL("DELETE FROM TNOTAITEM");
    Conn().ExecSQL("DELETE FROM TNOTAPAGAMENTO");
    Conn().ExecSQL("DELETE FROM TNOTA");
    const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
    const auto item = [&](const char* coluna, int ordem) {
      const rtl::Variant v =
          Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTAITEM WHERE TNOTA = :H AND NORDEMITEM = :O",
                            {{"H", h}, {"O", ordem}});
      return v.IsNull() ? std::string("<null>") : v.AsString();
    };
    EXPECT_EQ(item("CCFOP", 1), "5102");
    EXPECT_EQ(item("CCFOP", 4), "5656");
    EXPECT_EQ(item("CODIGO_CEST", 1), "0600100");
    EXPECT_EQ(item("CODIGO_CEST", 4), "<null>") << "CST 00: no substitution";
    // The items as the note editor leaves them from the products' classification.
    Conn().ExecSQL("UPDATE TNOTAITEM SET CIPITRIB_CST = '53', CIPI_CODENQ = '999' WHERE TNOTA = :H", {{"H", h}});

    const std::string xml = Autorizada(h);
    EXPECT_TRUE(Contem(xml, "<CFOP>5656</CFOP>")) << xml;
    EXPECT_TRUE(Contem(xml, "<CFOP>5102</CFOP>")) << xml;
    EXPECT_TRUE(Contem(xml, "<CEST>0600100</CEST>")) << xml;
    EXPECT_TRUE(Contem(xml, "<indPres>1</indPres>")) << xml;
    EXPECT_EQ(Contem(xml, "<IPI>"), contribuinte) << xml;
    EXPECT_EQ(Contem(xml, "<IPINT><CST>53</CST></IPINT>"), contribuinte) << xml;
  }
}

}  // namespace
