// The settings, texts and values of a note that every DANFE layout prints.

#include <gtest/gtest.h>

#include "danfe/base/FiscNFeDANFCEClass.h"
#include "danfe/base/FiscNFeDANFEClass.h"
#include "danfe/base/Formatos.h"
#include "danfe/tests/DanfeTeste.h"

namespace danfe {
namespace {

using namespace danfe_teste;

TEST(ReportBaseTest, SettingsAndFormatters) {
  TFiscNFeDANFEClass d;
  // Out-of-range decimals are pulled to the nearest limit instead of being refused: a quantity
  // takes 0 to 4, a unit price at most 10.
  d.CasasDecimais.qCom(7);
  EXPECT_EQ(d.CasasDecimais.qCom(), 4);
  d.CasasDecimais.qCom(-1);
  EXPECT_EQ(d.CasasDecimais.qCom(), 0);
  d.CasasDecimais.vUnCom(12);
  EXPECT_EQ(d.CasasDecimais.vUnCom(), 10);
  d.CasasDecimais.qCom(2);
  // With false, a whole quantity drops its decimals while 3.5 keeps both; with true they are
  // printed in either case.
  EXPECT_EQ(d.FormatarQuantidade(2, false), "2");
  EXPECT_EQ(d.FormatarQuantidade(2, true), "2,00");
  EXPECT_EQ(d.FormatarQuantidade(3.5, false), "3,50");
  EXPECT_EQ(d.FormatarQuantidade(1234, true), "1.234,00");
  // In this format the mask decides, not the count of decimals: 2.125 keeps three places although
  // the count is 2.
  d.CasasDecimais.Formato = nfe::TDetFormato::tdetMascara;
  d.CasasDecimais.MaskqCom = ",0.000";
  EXPECT_EQ(d.FormatarQuantidade(2.125, false), "2,125");
  d.CasasDecimais.Formato = nfe::TDetFormato::tdetInteger;
  d.CasasDecimais.Aliquota(0);
  EXPECT_EQ(d.FormatarAliquota(17.6), "18");
  // A negative count becomes 1, but zero is stored as it is; the receipt refuses it later, when
  // printing.
  d.NumCopias(-3);
  EXPECT_EQ(d.NumCopias(), 1);
  d.NumCopias(0);
  EXPECT_EQ(d.NumCopias(), 0);
}

TEST(ReportBaseTest, PdfFolderAndName) {
  TFiscNFeDANFEClass d;
  EXPECT_EQ(d.PathPDF(), PastaDoPrograma() + "pdf/");
  // A full path is split into folder and file name. An empty text changes nothing, and a bare name
  // such as outro.pdf changes the name but keeps the folder.
  d.PathPDF("/srv/notas/danfe.pdf");
  EXPECT_EQ(d.PathPDF(), "/srv/notas/");
  EXPECT_EQ(d.NomeDocumento(), "danfe.pdf");
  d.PathPDF("");
  EXPECT_EQ(d.PathPDF(), "/srv/notas/");
  d.PathPDF("outro.pdf");
  EXPECT_EQ(d.PathPDF(), "/srv/notas/");
  EXPECT_EQ(d.NomeDocumento(), "outro.pdf");
  // The extension is added when it is missing.
  d.NomeDocumento("nota1");
  EXPECT_EQ(d.NomeDocumento(), "nota1.pdf");
  d.NomeDocumento("");
  EXPECT_EQ(d.NomeDocumento(), "nota1.pdf");
  // A name that carries a folder replaces both parts, the mirror of setting the path.
  d.NomeDocumento("/srv/lote/nota2.pdf");
  EXPECT_EQ(d.PathPDF(), "/srv/lote/");
  EXPECT_EQ(d.NomeDocumento(), "nota2.pdf");

  // Sub-folders of the file settings, from the first loaded note.
  TComponenteNFeTeste componente;
  PreencherNFe(componente.NovaNota());
  componente.PorData = componente.ComLiteral = true;
  d.FiscNFe(&componente);
  // With this switch on, the CNPJ, the year and the document kind are appended to the folder set
  // above; the getter works the path out on reading.
  d.UsaSeparadorPathPDF = true;
  EXPECT_EQ(d.PathPDF(), "/srv/lote/11222333000181/2024/NFe/");
}

TEST(ReportBaseTest, LinkWithTheComponentBothWays) {
  TFiscNFeDANFEClass a, b;
  TComponenteNFeTeste c1;
  // Setting the link on one side sets it on the other as well, so neither can point to a partner
  // that does not point back.
  a.FiscNFe(&c1);
  EXPECT_EQ(c1.DANFE(), &a);
  c1.DANFE(&b);  // the component takes another DANFE: the first one is unlinked
  EXPECT_EQ(a.FiscNFe(), nullptr);
  EXPECT_EQ(b.FiscNFe(), &c1);
  {
    TComponenteNFeTeste c2;
    b.Notification(&c2);  // another component going away leaves the link
    EXPECT_EQ(b.FiscNFe(), &c1);
    // Moving to another component must release the old one, which would otherwise still refer to
    // this object.
    b.FiscNFe(&c2);
    EXPECT_EQ(c1.DANFE(), nullptr);
  }
  // c2 was destroyed at the end of the block while linked; the pointer must be cleared, or it
  // would dangle.
  EXPECT_EQ(b.FiscNFe(), nullptr);  // the linked one went away
  try {
    // The base class prints no events. Its error carries the class name, which tells the caller
    // which layout lacks the method.
    a.ImprimirEVENTO();
    FAIL();
  } catch (const EFiscNFeException& e) {
    EXPECT_STREQ(e.what(), "ImprimirEVENTO não implementado em: TFiscNFeDANFEClass");
  }
  EXPECT_THROW(a.ImprimirDANFECancelado(), EFiscNFeException);
  // The failed cancelled print must not leave the flag on, or the next ordinary print would come
  // out as a cancelled one.
  EXPECT_FALSE(a.Cancelada);
}

TEST(ReportBaseTest, TextsOfANote) {
  TFiscNFeDANFEClass d;
  nfe::TNFe n;
  PreencherNFe(n);
  // The product's own code is used, trimmed, while barcodes are switched off; with them on it
  // still replaces "SEM GTIN", which is no barcode.
  EXPECT_EQ(d.ManterCodigo("SEM GTIN", " 123 "), "123");
  d.ImprimeCodigoEan = true;
  EXPECT_EQ(d.ManterCodigo("SEM GTIN", "123"), "123");
  EXPECT_EQ(d.ManterCodigo("7891234567895", "123"), "7891234567895");
  EXPECT_EQ(d.TrataDocumento(""), "");
  EXPECT_EQ(d.TrataDocumento("52998224725"), " CPF: 529.982.247-25");
  // A Simples Nacional issuer normally prints the CSOSN, here 102, but CST 61 takes precedence
  // over it.
  EXPECT_EQ(d.ManterCst(nfe::TdfCRT::crtSimplesNacional, nfe::TdfCSOSNIcms::csosn102, nfe::TdfCSTIcms::cst61), "61");
  EXPECT_EQ(d.ManterCst(nfe::TdfCRT::crtSimplesNacional, nfe::TdfCSOSNIcms::csosn102, nfe::TdfCSTIcms::cst00), "102");
  n.InfAdic.infAdFisco = "FISCO;";
  n.InfAdic.infCpl = "CPL";
  // A text that already ends in a semicolon gets no second separator; otherwise "; " is added
  // before the complementary text.
  EXPECT_EQ(d.ManterInfAdFisco(n), "FISCO;");
  n.InfAdic.infAdFisco = "FISCO";
  EXPECT_EQ(d.ManterInfAdFisco(n), "FISCO; ");
  for (const char* p : {"111", "222"}) {
    auto& r = n.InfAdic.procRef.New();
    r.nProc = p;
    r.indProc = nfe::TdfIndicadorProcesso::ipSEFAZ;
  }
  // Entries are joined by a bare semicolon, and a final "; " separates the block from whatever
  // text follows. The contributor's notes below obey the same rule.
  EXPECT_EQ(d.ManterProcreferenciado(n),
            "PROCESSO OU ATO CONCESSÓRIO Nº: 111 - ORIGEM: SEFAZ;PROCESSO OU ATO CONCESSÓRIO Nº: 222 - ORIGEM: SEFAZ; ");
  for (const auto& [c, t] : {std::pair{"A", "1"}, std::pair{"B", "2"}}) {
    auto& o = n.InfAdic.obsCont.New();
    o.xCampo = c;
    o.xTexto = t;
  }
  EXPECT_EQ(d.ManterInfContr(n), "A: 1;B: 2; ");
  // Net values: either freight flag brings freight and insurance.
  nfe::TProd& p = n.Det.Items(0).Prod;
  p.vFrete = Cur(2);
  p.vSeg = Cur(1);
  p.vDesc = Cur(4);
  // This flag alone gives 21 + 2 of freight + 1 of insurance = 24. The default also takes off the
  // discount of 4, giving 20.
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0, TVLSeguros), 24);
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0), 20);
  // An index past the last item gives 0 and no error.
  EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 7), 0);
  // The separator of detail texts and the buyer's order.
  n.Det.Items(0).infAdProd = "LOTE 1;VAL 2025";
  p.xPed = "PED9";
  p.nItemPed = "3";
  d.ImprimeXPedNItemPed = true;
  d.QuebraLinhaEmDetalhamentos = false;
  // The semicolon inside the item's text becomes the separator " - ", because line breaks are
  // switched off. The order numbers come last.
  EXPECT_EQ(d.ManterXProd(n, 0), p.xProd + " - LOTE 1 - VAL 2025 - N.Pedido = PED9  N.Item = 3");
}

TEST(DetailTextsTest, VehicleMedicineFuelAndReferences) {
  TFiscNFeDANFEClass d;
  d.QuebraLinhaEmDetalhamentos = false;
  nfe::TNFe n;
  PreencherNFe(n);
  nfe::TveicProd& v = n.Det.Items(0).Prod.veicProd;
  v.xCor = "PRATA";
  EXPECT_EQ(d.ManterVeiculos(n, 0), "");  // no chassis, no vehicle block
  v.chassi = "9BWZZZ377VT004251";
  v.nSerie = "123";
  v.tpComb = "02";
  v.nMotor = "M1";
  v.anoMod = 2024;
  v.anoFab = 2023;
  // The block opens and closes with the separator, and fields left empty are skipped.
  EXPECT_EQ(d.ManterVeiculos(n, 0),
            " - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: PRATA - NÚMERO DE SÉRIE: 123 - COMBUSTÍVEL: " +
                nfe::CombustivelVeiculoToDescricao("02") +
                " - NÚMERO DO MOTOR: M1 - ANO DO MODELO: 2024 - ANO DE FABRICAÇÃO: 2023 - ");
  auto& med = n.Det.Items(0).Prod.med.New();
  med.cProdANVISA = "1234567890123";
  med.vPMC = Cur(12.5);
  EXPECT_EQ(d.ManterMedicamentos(n, 0), " - C.P. ANVISA 1234567890123 - PMC: R$12,50 - ");
  // From here the medicine is described by lot, quantity and dates instead of the ANVISA code; the
  // layout version of the note decides, though the code is still filled in.
  n.infNFe.Versao(3.10);
  med.nLote = "L1";
  med.qLote = Cur(2);
  med.dFab = rtl::TDateTime::EncodeDate(2024, 1, 2);
  med.dVal = rtl::TDateTime::EncodeDate(2025, 1, 2);
  EXPECT_EQ(d.ManterMedicamentos(n, 0), " - LOTE: L1 - QTD: 2,000 - FAB: 02/01/2024 - VAL: 02/01/2025 - PMC: R$12,50 - ");
  nfe::TComb& c = n.Det.Items(0).Prod.comb;
  c.encerrante.nBico = 3;
  EXPECT_EQ(d.ManterCombustivel(n, 0), "");  // no ANP code
  c.cProdANP = 320102001;
  c.UFcons = "SP";
  c.encerrante.nTanque = 1;
  c.encerrante.vEncIni = Cur(1000);
  c.encerrante.vEncFin = Cur(1040.5);
  EXPECT_EQ(d.ManterCombustivel(n, 0),
            " - CÓD. PRODUTO ANP: 320102001 - UF DE CONSUMO: SP - ENCERRANTE - BICO: 3 - TANQUE: 1 - NO INÍCIO: "
            "1.000,000 - NO FINAL: 1.040,500 - ");
  // The base is 50 x 2 = 100, where amount and percentage coincide: 5 off 100 is also 5 percent,
  // and 10 is 10 percent.
  EXPECT_DOUBLE_EQ(d.ManterVDesc(Cur(5), 50, 2), 5);
  d.ImprimeDescPorPercentual = true;
  EXPECT_DOUBLE_EQ(d.ManterVDesc(Cur(5), 50, 2), 5);
  EXPECT_DOUBLE_EQ(d.ManterVDesc(Cur(10), 50, 2), 10);
  d.TributosPercentual(nfe::TdfPercentualTributos::ptPersonalizado);
  d.TributosPercentualPersonalizado(7);
  // The custom percentage is returned whatever the three values are.
  EXPECT_DOUBLE_EQ(d.ManterVTribPerc(1, 1, 1), 7);
  d.TributosPercentual(nfe::TdfPercentualTributos::ptValorNF);
  // Choosing another kind of percentage resets the custom one to 0.
  EXPECT_DOUBLE_EQ(d.TributosPercentualPersonalizado(), 0);
  EXPECT_DOUBLE_EQ(d.ManterVTribPerc(3, 10, 0), 0);

  const std::string k1 = rtl::OnlyDigits(n.infNFe.ID);
  // Digits 21 and 22 of an access key hold the document model. Replacing them with 57 turns the
  // note's key into that of a CT-e, with the length unchanged.
  const std::string k2 = k1.substr(0, 20) + "57" + k1.substr(22);
  auto& r1 = n.Ide.NFref.New();
  r1.refNFe = k1;
  auto& r2 = n.Ide.NFref.New();
  r2.refCTe = k2;
  auto& r3 = n.Ide.NFref.New();
  r3.RefNF.CNPJ = "11222333000181";
  r3.RefNF.serie = 1;
  r3.RefNF.nNF = 55;
  r3.RefNF.modelo = 1;
  EXPECT_EQ(d.ManterDocreferenciados(n), "NFe Ref.:(" + nfe::FormatarChaveAcessoEmBlocos(k1) + "), CTe Ref.:(" +
                                             nfe::FormatarChaveAcessoEmBlocos(k2) +
                                             "), NF Ref.:(série: 1 número: 55 emit: 11.222.333/0001-81 modelo: 1) - ");
  n.InfAdic.infCpl = "A;B";
  // Keeps the references added above out of the additional information, so that just the
  // complementary text is left, its semicolon turned into a line break.
  d.ExibeDadosDocReferenciados = false;
  EXPECT_EQ(d.ManterInformacoesDadosAdicionais(n), "A\r\nB");
  EXPECT_EQ(d.ManterProtocolo(n), "");  // issued normally
  // The protocol text appears for this contingency type, while the same note issued normally gives
  // an empty one.
  n.Ide.tpEmis = nfe::TdfTipoEmissao::teFSDA;
  EXPECT_EQ(d.ManterProtocolo(n), "PROTOCOLO DE AUTORIZAÇÃO DE USO: 135240000012345 15/03/2024 10:21:05;");
}

TEST(DetailTextsTest, PaymentsAndReceiptSwitches) {
  TFiscNFeDANFEClass d;
  nfe::TNFe n;
  PreencherNFe(n);
  n.pag.Items(0).vPag = Cur(10);
  auto& cartao = n.pag.New();
  cartao.tPag = nfe::TdfFormaPagamento::fpCartaoCredito;
  cartao.tBand = nfe::TdfBandeiraCartao::bcVisa;
  cartao.cAut = "A1";
  cartao.vPag = Cur(5);
  // Payments stay out of the texts until the setting below asks for them.
  EXPECT_EQ(d.ManterPagamentos(n), "");
  d.ExibeCampoDePagamento = nfe::TdfInformacoesDePagamento::eipAdicionais;
  EXPECT_EQ(d.ManterPagamentos(n), "Pagamento(s): (Dinheiro R$10,00, Cartão de Crédito R$5,00)\r\n");
  TFiscNFeDANFCEClass c;
  // The brand is described by default, and the authorization code once its option is in the set.
  EXPECT_EQ(c.ManterDescricaoPagamentos(cartao), "Cartão de Crédito Visa ");
  c.DescricaoPagamentos.insert(TDescricaoPagamento::icaAutorizacao);
  EXPECT_EQ(c.ManterDescricaoPagamentos(cartao), "Cartão de Crédito Visa - Aut: A1");
  c.ImprimeEmDuasLinhas(true);
  // The two layouts exclude each other: switching one on switches the other off, so the last call
  // wins.
  c.ImprimeEmUmaLinha(true);
  EXPECT_TRUE(c.ImprimeEmUmaLinha());
  EXPECT_FALSE(c.ImprimeEmDuasLinhas());
}

}  // namespace
}  // namespace danfe
