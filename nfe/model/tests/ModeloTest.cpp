// Document model: construction defaults, the version field and collections.

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

#include "nfe/model/NFe.h"

using namespace nfe;

namespace {

// Pins what a caller finds in a TNFe tree straight after construction and how its lists behave
// once filled. Each test builds its own TNFe, so the tests share no document. Lists grow through
// New() or Add(), whose returned reference is used to fill the new element, and are read back by
// index with Items(). The locale test is the one that touches process-wide state, and it puts the
// old locale back before its last checks.
TEST(Modelo, DocumentoNovo) {
  TNFe nfe;
  EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 2.00);
  EXPECT_EQ(nfe.infNFe.VersaoStr(), "versao=\"2.00\"");
  EXPECT_EQ(nfe.Emit.enderEmit.cPais, 1058);
  EXPECT_EQ(nfe.Emit.enderEmit.xPais, "BRASIL");
  EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
  EXPECT_EQ(nfe.Dest.EnderDest.UF, "");
  EXPECT_EQ(nfe.Emit.CRT, TdfCRT::crtRegimeNormal);
  EXPECT_EQ(nfe.Ide.NFref.Count(), 0);
  EXPECT_EQ(nfe.Det.Count(), 0);
  EXPECT_EQ(nfe.autXML.Count(), 0);
  EXPECT_EQ(nfe.pag.Count(), 0);
  EXPECT_EQ(nfe.pag.vTroco, rtl::Currency());
  EXPECT_EQ(nfe.Transp.Vol.Count(), 0);
  EXPECT_EQ(nfe.Transp.Reboque.Count(), 0);
  EXPECT_EQ(nfe.Cobr.Fat.nFat, "");
  EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
  EXPECT_EQ(nfe.InfAdic.obsCont.Count(), 0);
  EXPECT_EQ(nfe.cana.fordia.Count(), 0);
  EXPECT_EQ(nfe.Transp.modFrete, TdfModalidadeFrete::mfContaEmitente);
  EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, TdfRegTribISSQN::RTISSMicroempresaMunicipal);
  EXPECT_EQ(nfe.Ide.cNF, 0);
  EXPECT_TRUE(nfe.Ide.dEmi.IsZero());
  EXPECT_EQ(nfe.Ide.tpAmb, TdfTipoAmbiente::taProducao);
  EXPECT_EQ(nfe.ProcNFe.nProt, "");
  EXPECT_FALSE(nfe.Signature.Assinada());
}

TEST(Modelo, VersaoComPontoEmQualquerLocalidade) {
  TNFe nfe;
  nfe.infNFe.Versao(4);
  const char* anterior = std::setlocale(LC_ALL, nullptr);
  // Calling setlocale with a null pointer only queries, and the text it returns may be overwritten
  // by the next setlocale call. It is therefore copied into a string before the switch to pt_BR.
  const std::string guardado = anterior ? anterior : "C";
  std::setlocale(LC_ALL, "pt_BR.UTF-8");  // a comma locale when the machine has one
  // A comma locale would turn a plain printf-style result into 4,00. Where pt_BR is not installed,
  // setlocale changes nothing and this check covers only the current locale.
  EXPECT_EQ(nfe.infNFe.VersaoStr(), "versao=\"4.00\"");
  std::setlocale(LC_ALL, guardado.c_str());
  EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 4.0);
  nfe.infNFe.Versao(3.1);
  EXPECT_EQ(nfe.infNFe.VersaoStr(), "versao=\"3.10\"");
}

TEST(Modelo, ColecoesEmOrdemDeInclusao) {
  TNFe nfe;
  nfe.Det.New().Prod.nItem = 1;
  // Add() and New() append alike, so mixing them still gives nItem 1, 2, 3 at indexes 0, 1, 2.
  nfe.Det.Add().Prod.nItem = 2;
  nfe.Det.New().Prod.nItem = 3;
  ASSERT_EQ(nfe.Det.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nfe.Det.Items(i).Prod.nItem, i + 1);
  EXPECT_THROW(nfe.Det.Items(3), std::out_of_range);
  EXPECT_THROW(nfe.Det.Items(-1), std::out_of_range);
  // Neither rejected index, one past the end or negative, may grow the list.
  EXPECT_EQ(nfe.Det.Count(), 3);
}

TEST(Modelo, ItemNovoEListasAninhadas) {
  TNFe nfe;
  TDetCollectionItem& item = nfe.Det.New();
  EXPECT_EQ(item.Prod.indEscala, TdfIndEscala::ieNenhum);
  EXPECT_EQ(item.Prod.comb.cProdANP, 0);
  EXPECT_EQ(item.Prod.veicProd.chassi, "");
  EXPECT_EQ(item.Prod.DI.Count(), 0);
  EXPECT_EQ(item.Prod.med.Count(), 0);
  EXPECT_EQ(item.Prod.comb.origComb.Count(), 0);
  EXPECT_EQ(item.Imposto.ICMS.orig, TdfOrigemMercadoria::oeNacional);
  EXPECT_EQ(item.Imposto.ICMS.CST, TdfCSTIcms::cst00);
  EXPECT_EQ(item.Imposto.ICMS.CSOSN, TdfCSOSNIcms::csosnVazio);
  EXPECT_EQ(item.Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieNenhum);
  EXPECT_EQ(item.Imposto.IPI.CST, TdfCstIpi::ipi00);
  EXPECT_EQ(item.Imposto.PIS.CST, TdfCstPis::pis01);
  EXPECT_EQ(item.Imposto.COFINS.CST, TdfCstCofins::cof01);
  EXPECT_EQ(item.Imposto.ISSQN.cSitTrib, TdfISSQNcSitTrib::ISSQNcSitTribVazio);

  item.Prod.DI.New().nDi = "1";
  TDICollectionItem& segunda = item.Prod.DI.New();
  segunda.nDi = "2";
  for (int i = 0; i < 3; ++i) segunda.adi.New().nAdicao = i + 1;
  // The three adi entries went to the second DI only, so nested lists are not shared between
  // siblings.
  EXPECT_EQ(item.Prod.DI.Items(0).adi.Count(), 0);
  EXPECT_EQ(item.Prod.DI.Items(1).adi.Count(), 3);
  EXPECT_EQ(item.Prod.DI.Items(1).adi.Items(2).nAdicao, 3);
}

TEST(Modelo, PagamentoNovo) {
  TNFe nfe;
  TpagCollectionItem& a = nfe.pag.New();
  EXPECT_EQ(static_cast<int>(a.tBand), 255);
  EXPECT_EQ(a.indPag, TdfIndicadorPagamento::ipNenhum);
  EXPECT_EQ(a.tPag, TdfFormaPagamento::fpDinheiro);
  a.vPag = rtl::Currency::FromInt(10);
  TpagCollectionItem& b = nfe.pag.New();
  EXPECT_EQ(static_cast<int>(b.tBand), 255);
  // The first payment already holds 10 here, so a zero shows that New() starts from defaults
  // instead of copying the previous element.
  EXPECT_EQ(b.vPag, rtl::Currency());
  EXPECT_EQ(nfe.pag.Items(0).vPag, rtl::Currency::FromInt(10));
  EXPECT_EQ(nfe.pag.vTroco, rtl::Currency());
  TVolCollectionItem& vol = nfe.Transp.Vol.New();
  vol.Lacres.New().nLacre = "L1";
  EXPECT_EQ(nfe.Transp.Vol.Items(0).Lacres.Items(0).nLacre, "L1");
}

}  // namespace
