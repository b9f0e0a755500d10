// The inbound NF-e loader: a supplier's signed and authorised note becomes
// the import records (counterpart, items with their taxes, totals, carrier,
// every volume, instalments); a note that fails a check is refused with the
// check's message; two notes in one text are two imports.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/TabelasOficiais.h"
#include "platform/rtl/Strings.h"
#include "purchasing/tests/CompraFixture.h"

using namespace purchasing;
using namespace purchasing_test;

namespace {

// Feeds NF-e text to the loader and compares the records it returns, or the message of the
// EImportacao it throws, with what the note was built to hold. NotaDoFornecedor builds each
// complete note, and its callback changes the note before it becomes text, while ReplaceAll alters
// the finished text. Callbacks that add items end with Fechar, so that the instalments agree with
// the new total. The last two tests need no fixture, since they pass a supplier's CFOP straight to
// the purchase mapping.
class ImportacaoNFeTest : public CompraTest {};

TEST_F(ImportacaoNFeTest, NotaDoFornecedorViraRegistrosDaImportacao) {
  const std::string xml = NotaDoFornecedor(321, [](nfe::TNFe& n) {
    n.Transp.modFrete = nfe::TdfModalidadeFrete::mfContaDestinatario;
    n.Transp.Transporta.CNPJCPF = "52998224725";
    n.Transp.Transporta.xNome = "JOAO TRANSPORTES";
    n.Transp.Transporta.xMun = "SAO PAULO";
    n.Transp.Transporta.UF = "SP";
    // Two of the three volumes share a species, so the loader has to add quantities and weights (3
    // x 2 = 6 volumes, 3 x 10 = 30 gross) while naming CAIXA only once.
    for (const char* especie : {"CAIXA", "CAIXA", "TAMBOR"}) {
      auto& v = n.Transp.Vol.New();
      v.qVol = 2;
      v.esp = especie;
      v.pesoB = nfe_teste::Cur(10);
      v.pesoL = nfe_teste::Cur(9);
    }
    // Four units at 5.00 add 20.00 to the 21.00 of the note's first item; the total of 41.00 is
    // what the two instalments of 20.50 must cover.
    nfe::TDetCollectionItem& st = ItemComprado(n, "ST-9", "ADITIVO", 4, 5.0, "6405");
    st.Imposto.ICMS.CST = nfe::TdfCSTIcms::cst60;
    st.Imposto.ICMS.vBCSTRet = nfe_teste::Cur(20);
    st.Imposto.ICMS.vICMSSTRet = nfe_teste::Cur(3.6);
    st.Imposto.PIS.CST = nfe::TdfCstPis::pis04;
    st.Imposto.COFINS.CST = nfe::TdfCstCofins::cof04;
    // With the taxable unit price zeroed, the 5.0 expected further down has to come from the
    // item's commercial price.
    st.Prod.vUnTrib = 0;
    Fechar(n, {{"001", 20.5}, {"002", 20.5}});
  });
  // The carrier block gives only a city name and UF. The expected municipality code can be found
  // only if this row exists before the note is loaded.
  Inserir("CIDADE", {{"CODMUN", 3550308}, {"CIDADE", "SAO PAULO"}, {"UF", "SP"}});
  const TImportacaoNFe imp = Carregar(xml);
  const TEmitenteImportacao& e = imp.Emitente;
  EXPECT_FALSE(e.NfePropria);
  EXPECT_EQ(rtl::OnlyDigits(e.CNPJCPF), kFornecedor);
  EXPECT_EQ(e.xNome, "DISTRIBUIDORA TESTE LTDA");
  EXPECT_EQ(e.CEP, "01310100");
  EXPECT_EQ(e.cMun, "4106902");
  EXPECT_EQ(e.chNFe.size(), 44u);
  EXPECT_EQ(e.nProt, "135240000000421");
  EXPECT_EQ(e.nNF, 321);
  EXPECT_EQ(e.serie, "1");
  EXPECT_EQ(e.modFrete, "1");
  EXPECT_EQ(e.cMunTransp, 3550308);
  // ASSERT rather than EXPECT: a wrong size stops the test here, and further down the same guard
  // comes before Prod and Dup are indexed.
  ASSERT_EQ(e.Volumes.size(), 3u);
  EXPECT_EQ(e.QtdVolumes(), 6);
  EXPECT_EQ(e.EspecieVolumes(), "CAIXA, TAMBOR");
  EXPECT_DOUBLE_EQ(e.PesoBruto(), 30);
  EXPECT_DOUBLE_EQ(e.vNF_TOTAL, 41);
  ASSERT_EQ(imp.Prod.size(), 2u);
  EXPECT_EQ(imp.Prod[0].CFOP, "6102");
  EXPECT_EQ(imp.Prod[0].CST, "00");
  EXPECT_DOUBLE_EQ(imp.Prod[0].vICMS, 3.78);
  EXPECT_EQ(imp.Prod[0].CST_PIS, "98");
  EXPECT_DOUBLE_EQ(imp.Prod[0].vPIS, 0.35);
  // CFOP 6405 is not registered: the loader keeps 1102.
  EXPECT_EQ(imp.Prod[1].CFOP, "1102");
  EXPECT_EQ(imp.Prod[1].CST, "60");
  // The ST withheld before is not tax this note charges.
  EXPECT_DOUBLE_EQ(imp.Prod[1].vBCSTRet, 20);
  EXPECT_DOUBLE_EQ(imp.Prod[1].vICMSSTRet, 3.6);
  EXPECT_DOUBLE_EQ(imp.Prod[1].vBCST, 0);
  EXPECT_DOUBLE_EQ(imp.Prod[1].vICMSST, 0);
  EXPECT_DOUBLE_EQ(imp.Prod[1].vICMS, 0);
  EXPECT_DOUBLE_EQ(imp.Prod[1].vPIS, 0);
  EXPECT_DOUBLE_EQ(imp.Prod[1].vUnTrib, 5.0);
  ASSERT_EQ(imp.Dup.size(), 2u);
  EXPECT_EQ(imp.Dup[1].nDup, "002");
  EXPECT_TRUE(imp.XML.find("<protNFe") != std::string::npos);
}

TEST_F(ImportacaoNFeTest, NotaQueFalhaUmaVerificacaoERecusadaComOMotivo) {
  // Shared by the cases that alter text after signing. Changing vNF breaks the signed content,
  // while cStat and the protocol's chNFe lie outside it, so those two cases get past the signature
  // and reach the protocol checks.
  const std::string boa = NotaDoFornecedor(11);
  struct Caso {
    const char* nome;
    std::string xml;
    // Only a fragment of the expected message, looked up with find, so the wording around it may
    // change without breaking the case.
    const char* mensagem;
  } casos[] = {
      {"assinatura", rtl::ReplaceAll(boa, "<vNF>21.00</vNF>", "<vNF>2.10</vNF>"), "assinatura digital"},
      {"destinatario", NotaDoFornecedor(12, [](nfe::TNFe& n) {
         // Edited before the note is signed, and together with IE and indIEDest, so the note stays
         // consistent and is refused for its recipient rather than for its signature.
         n.Dest.CNPJCPF = "52998224725";
         n.Dest.IE.clear();
         n.Dest.indIEDest = nfe::TdfindIEDest::inNaoContribuinte;
       }),
       "não é destinada a esta empresa"},
      {"sem protocolo", NotaDoFornecedor(13, {}, false), "protocolo de autorização"},
      {"protocolo recusado", rtl::ReplaceAll(boa, "<cStat>100</cStat>", "<cStat>110</cStat>"),
       "protocolo de autorização"},
      {"chave", rtl::ReplaceAll(boa, "<chNFe>35", "<chNFe>36"), "chave do protocolo"},
      {"ilegivel", "<nfeProc><NFe><infNFe", "Arquivo NFe Inválido"},
  };
  for (const Caso& c : casos) {
    try {
      CarregarImportacao(NFE().FiscNFe1.NotasFiscais(), c.xml, Contexto());
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run; an exception of another type is not caught below and ends
      // the test.
      ADD_FAILURE() << c.nome << ": imported";
    } catch (const EImportacao& e) {
      EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << c.nome << ": " << e.what();
    }
  }
}

TEST_F(ImportacaoNFeTest, DuasNotasNoMesmoTextoSaoDuasImportacoes) {
  const std::string a = NotaDoFornecedor(21, [](nfe::TNFe& n) { Fechar(n, {{"A1", 21}}); });
  const std::string b = NotaDoFornecedor(22, [](nfe::TNFe& n) {
    // The extra 9.00 brings this note to 30.00, hence two instalments of 15. Item and instalment
    // counts differ from the first note's, so records leaking from one import into the other would
    // show.
    ItemComprado(n, "X-2", "FILTRO", 1, 9);
    Fechar(n, {{"B1", 15}, {"B2", 15}});
  });
  // An XML declaration may stand only at the very start of a text, so the second note loses its
  // own before being appended.
  const std::string texto = a + rtl::ReplaceAll(b, nfe::kDeclaracaoUtf8, "");
  const auto docs = CarregarImportacao(NFE().FiscNFe1.NotasFiscais(), texto, Contexto());
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].Emitente.nNF, 21);
  EXPECT_EQ(docs[0].Prod.size(), 1u);
  EXPECT_EQ(docs[0].Dup.size(), 1u);
  EXPECT_EQ(docs[1].Emitente.nNF, 22);
  EXPECT_EQ(docs[1].Prod.size(), 2u);
  EXPECT_EQ(docs[1].Dup.size(), 2u);
  // Each import must keep the XML of its own note, not the whole text that was passed in.
  EXPECT_NE(docs[0].XML, docs[1].XML);
}

TEST(CFOPEntradaTest, CFOPDoFornecedorParaOCFOPDaCompra) {
  // A leading 5 becomes 1 and a leading 6 becomes 2, but the other digits may change too: 5655
  // gives 1652, not 1655. A code that is already an entry, such as 1102, and an empty one both
  // give an empty result. The first pair fixes the element type for the bare braces after it.
  for (auto [fornecedor, compra] : {std::pair{"5655", "1652"}, {"5405", "1403"}, {"6655", "2652"},
                                    {"6405", "2403"}, {"5102", "1102"}, {"6102", "2102"}, {"1102", ""}, {"", ""}})
    EXPECT_EQ(CFOPEntrada(fornecedor), compra) << fornecedor;
}

// A distributor's fuel, from this state or another, is proposed a purchase
// code that the official table has (the products step refuses any other).
TEST(CFOPEntradaTest, OCombustivelDoDistribuidorRecebeUmCFOPQueExiste) {
  const auto& cfops = core::TabelasOficiais().Cfop.Codigos;
  for (const char* fornecedor : {"5655", "6655", "5405", "6405"}) {
    const std::string compra = CFOPEntrada(fornecedor);
    EXPECT_TRUE(std::any_of(cfops.begin(), cfops.end(), [&](const core::TCodigoOficial& c) { return c.Codigo == compra; }))
        << fornecedor << " -> " << compra;
  }
}

}  // namespace
