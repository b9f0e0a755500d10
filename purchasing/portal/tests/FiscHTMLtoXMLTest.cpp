// The portal page converter on pages written here: every value of the page
// reaches the XML (read back with libxml2), the file is named by the page's
// key and marked as no authorised note, stray number lines make no items,
// and a malformed page gives a clear error and no file.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "nfe/model/ChaveAcesso.h"
#include "purchasing/portal/FiscHTMLtoXML.h"
#include "purchasing/portal/tests/PaginaPortal.h"
#include "tests/TestSupport.h"

namespace {

using purchasing::LerValorCampo;
using purchasing::SepararSecao;
using purchasing::TextoParaValor;
using portal_teste::Chave;
using portal_teste::Juntar;
using portal_teste::Pagina;

TEST(PortalTexto, LabelsSectionsAndNumbersAreReadAsThePageShowsThem) {
  std::string resto = "A|&|Dados da NF-e|&|B";
  // The label is found despite its case and the blanks around it. What stands before it is
  // returned, and the rest, beginning with the label as the page wrote it, goes to the last
  // argument. Passing resto as both source and destination checks that the two may be the same
  // string.
  EXPECT_EQ(SepararSecao(" dados da nf-e ", resto, resto), "A|&|");
  EXPECT_EQ(resto, "Dados da NF-e|&|B");
  // A missing section gives an empty string and leaves the remaining text whole, so the sections
  // after it can still be read.
  EXPECT_EQ(SepararSecao("Ausente", resto, resto), "");
  EXPECT_EQ(resto, "Dados da NF-e|&|B");

  const std::string linha = "|&|Munic\xEDpio4106902 - CURITIBA|&|Fim";  // Windows-1252
  // The value runs from the end of the label to the next "|&|". A width of 0 takes all of it,
  // while 7 cuts "4106902 - CURITIBA" to the town's code and 2 cuts it to "41". Plain letters
  // match in either case, but byte CD does not match ED. A label with nothing behind it and an
  // absent label both give an empty string.
  struct Caso {
    const char* rotulo;
    int largura;
    const char* valor;
  } casos[] = {{"Munic\xEDpio", 0, "4106902 - CURITIBA"}, {"Munic\xEDpio", 7, "4106902"},
               {"MUNIC\xEDPIO", 2, "41"},                 {"MUNIC\xCDPIO", 0, ""},  // accents keep their case
               {"Fim", 0, ""},                             {"Outro", 0, ""}};
  for (const Caso& c : casos) EXPECT_EQ(LerValorCampo(linha, c.rotulo, c.largura), c.valor) << c.rotulo << c.largura;

  // Dots group the thousands and the comma starts the decimals, so "1.234,56" reads as 1234.56.
  // Outer blanks are ignored.
  EXPECT_DOUBLE_EQ(TextoParaValor("1.234,56"), 1234.56);
  EXPECT_DOUBLE_EQ(TextoParaValor(" -0,10 "), -0.10);
  EXPECT_DOUBLE_EQ(TextoParaValor("12"), 12);
  // Text that is not wholly a number counts as 0 rather than as the 5 inside it, and so does an
  // empty field.
  EXPECT_DOUBLE_EQ(TextoParaValor("R$ 5"), 0);
  EXPECT_DOUBLE_EQ(TextoParaValor(""), 0);
}

// Reads a written file back through libxml2, so the tests check the parsed document and not its
// spelling. The object owns the parsed tree and must not be copied, because both copies would free
// it. Check Lido() first: a file that is missing or not well formed leaves a null document.
class Xml {
public:
  explicit Xml(const std::string& arquivo) : doc_(xmlReadFile(arquivo.c_str(), nullptr, 0)) {}
  ~Xml() { xmlFreeDoc(doc_); }
  bool Lido() const { return doc_ != nullptr; }
  // The texts of the elements at `caminho` (with the prefix n: for the NF-e namespace).
  std::vector<std::string> Todos(const std::string& caminho) const {
    std::vector<std::string> r;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
    // In XPath 1.0 a name without a prefix means no namespace at all, so "/NFe" would find nothing
    // in a document with a default namespace. The prefix has to be registered for each new
    // context.
    xmlXPathRegisterNs(ctx, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
    xmlXPathObjectPtr obj = xmlXPathEvalExpression(BAD_CAST caminho.c_str(), ctx);
    // An invalid expression gives a null object, and a result without nodes may have a null set;
    // both end as an empty list.
    if (obj && obj->nodesetval)
      for (int i = 0; i < obj->nodesetval->nodeNr; ++i) {
        // libxml2 returns a newly allocated string here, so it is copied into the vector and then
        // released with xmlFree.
        xmlChar* t = xmlNodeGetContent(obj->nodesetval->nodeTab[i]);
        r.emplace_back(reinterpret_cast<const char*>(t));
        xmlFree(t);
      }
    xmlXPathFreeObject(obj);
    xmlXPathFreeContext(ctx);
    return r;
  }
  std::string Um(const std::string& caminho) const {
    const auto v = Todos(caminho);
    // The marker separates an element that is missing from one that is present but empty, and
    // shows up plainly in a failed comparison.
    return v.empty() ? "<ausente>" : v.front();
  }

private:
  xmlDocPtr doc_;
};

// Each test gets its own temporary folder, which is what lets the tests below demand that it is
// still empty after a refused page.
class PortalTest : public ::testing::Test {
protected:
  testing_support::TempDir pasta;
};

TEST_F(PortalTest, EveryValueOfThePageReachesTheXml) {
  const std::string arquivo = purchasing::ConverterPaginaNFe(Juntar(Pagina()), pasta.Path().string());
  EXPECT_EQ(arquivo, (pasta.Path() / (Chave() + "-nfe.xml")).string());
  Xml xml(arquivo);
  ASSERT_TRUE(xml.Lido());
  // The Id is "NFe" followed by the 44 digits, so one comparison covers the whole key.
  EXPECT_EQ(xml.Um("/n:NFe/n:infNFe/@Id"), "NFe" + Chave()) << "every part of the key was read";
  const std::string inf = "/n:NFe/n:infNFe/";
  // Expected values are the page's after conversion: "1.000,0000" becomes "1000.0000", "1 -
  // Normal" becomes "1", and "80010-000" loses its hyphen. For the street number, the ten
  // characters after the comma are " 100 FUNDO", trimmed to "100 FUNDO"; the address without a
  // comma gives "AV BRASIL " and then "AV BRASIL". The second item's tax lands under ICMS70
  // because its page line begins with 70.
  const std::map<std::string, std::string> esperados = {
      {"n:ide/n:cUF", "41"},
      {"n:ide/n:cNF", "12345678"},
      {"n:ide/n:natOp", "VENDA DE MERCADORIA"},
      {"n:ide/n:mod", "55"},
      {"n:ide/n:serie", "1"},
      {"n:ide/n:nNF", "1234"},
      {"n:ide/n:tpNF", "1"},
      {"n:ide/n:cMunFG", "4106902"},
      {"n:ide/n:tpEmis", "1"},
      {"n:ide/n:finNFe", "1"},
      {"n:ide/n:procEmi", "0"},
      {"n:ide/n:verProc", "APP 3.2"},
      {"n:emit/n:CNPJ", "12345678000195"},
      {"n:emit/n:xNome", "DISTRIBUIDORA ALFA LTDA"},
      {"n:emit/n:xFant", "ALFA"},
      {"n:emit/n:enderEmit/n:xLgr", "RUA DAS FLORES"},
      {"n:emit/n:enderEmit/n:nro", "100 FUNDO"},  // 10 characters after the comma
      {"n:emit/n:enderEmit/n:xBairro", "CENTRO"},
      {"n:emit/n:enderEmit/n:cMun", "4106902"},
      {"n:emit/n:enderEmit/n:xMun", "CURITIBA"},
      {"n:emit/n:enderEmit/n:UF", "PR"},
      {"n:emit/n:enderEmit/n:CEP", "80010000"},
      {"n:emit/n:enderEmit/n:cPais", "1058"},
      {"n:emit/n:enderEmit/n:xPais", "BRASIL"},
      {"n:emit/n:enderEmit/n:fone", "4133334444"},
      {"n:emit/n:IE", "9012345678"},
      {"n:dest/n:CNPJ", "98765432000110"},
      {"n:dest/n:xNome", "POSTO TRUMO LTDA"},
      {"n:dest/n:enderDest/n:nro", "AV BRASIL"},  // no comma: its first 10 characters
      {"n:dest/n:enderDest/n:xBairro", "BATEL"},
      {"n:dest/n:enderDest/n:cMun", "4106902"},
      {"n:dest/n:enderDest/n:xMun", "CURITIBA"},
      {"n:dest/n:enderDest/n:UF", "PR"},
      {"n:dest/n:enderDest/n:CEP", "80420000"},
      {"n:dest/n:enderDest/n:fone", "4199998888"},
      {"n:dest/n:IE", "1234567890"},
      {"n:det[1]/n:prod/n:cProd", "101"},
      {"n:det[1]/n:prod/n:xProd", "GASOLINA COMUM"},
      {"n:det[1]/n:prod/n:NCM", "27101259"},
      {"n:det[1]/n:prod/n:CFOP", "1652"},
      {"n:det[1]/n:prod/n:uCom", "LT"},
      {"n:det[1]/n:prod/n:qCom", "1000.0000"},
      {"n:det[1]/n:prod/n:vProd", "5500.00"},
      {"n:det[1]/n:prod/n:vFrete", "15.00"},
      {"n:det[1]/n:prod/n:vDesc", "10.00"},
      {"n:det[1]/n:prod/n:vOutro", "2.00"},
      {"n:det[1]/n:prod/n:uTrib", "LT"},
      {"n:det[2]/n:prod/n:xProd", "OLEO MOTOR 1L"},
      {"n:det[2]/n:prod/n:qCom", "10.0000"},
      {"n:det[2]/n:prod/n:vProd", "250.00"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:orig", "2"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:pRedBC", "10.0000"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:vBC", "225.00"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:pICMS", "18.0000"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:vICMS", "40.50"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:pMVAST", "30.0000"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:vBCST", "300.00"},
      {"n:det[2]/n:imposto/n:ICMS/n:ICMS70/n:vICMSST", "13.50"},
      {"n:det[2]/n:imposto/n:IPI/n:cEnq", "999"},
      {"n:det[2]/n:imposto/n:IPI/n:IPITrib/n:CST", "50"},
      {"n:det[2]/n:imposto/n:IPI/n:IPITrib/n:vBC", "250.00"},
      {"n:det[2]/n:imposto/n:IPI/n:IPITrib/n:vIPI", "12.50"},
      {"n:total/n:ICMSTot/n:vBC", "225.00"},
      {"n:total/n:ICMSTot/n:vICMS", "40.50"},
      {"n:total/n:ICMSTot/n:vBCST", "300.00"},
      {"n:total/n:ICMSTot/n:vST", "13.50"},
      {"n:total/n:ICMSTot/n:vProd", "5750.00"},
      {"n:total/n:ICMSTot/n:vFrete", "15.00"},
      {"n:total/n:ICMSTot/n:vSeg", "1.00"},
      {"n:total/n:ICMSTot/n:vDesc", "10.00"},
      {"n:total/n:ICMSTot/n:vIPI", "12.50"},
      {"n:total/n:ICMSTot/n:vPIS", "3.25"},
      {"n:total/n:ICMSTot/n:vCOFINS", "15.00"},
      {"n:total/n:ICMSTot/n:vOutro", "2.00"},
      {"n:total/n:ICMSTot/n:vNF", "1234.56"},
      {"n:transp/n:modFrete", "0"},
      {"n:transp/n:transporta/n:CNPJ", "11222333000144"},
      {"n:transp/n:transporta/n:xNome", "TRANSPORTES BETA"},
      {"n:transp/n:transporta/n:IE", "1122334455"},
      {"n:transp/n:transporta/n:xEnder", "ROD BR 277 KM 10"},
      {"n:transp/n:transporta/n:xMun", "CURITIBA"},
      {"n:transp/n:transporta/n:UF", "PR"},
      {"n:transp/n:vol/n:qVol", "4"},
      {"n:transp/n:vol/n:esp", "GRANEL"},
      {"n:transp/n:vol/n:marca", "BETA"},
      {"n:transp/n:vol/n:nVol", "001"},
      {"n:transp/n:vol/n:pesoL", "750.000"},
      {"n:transp/n:vol/n:pesoB", "760.000"},
      {"n:cobr/n:fat/n:nFat", "1234"},
      {"n:cobr/n:fat/n:vOrig", "1234.56"},
      {"n:cobr/n:fat/n:vDesc", "4.56"},
      {"n:cobr/n:fat/n:vLiq", "1230.00"},
      {"n:cobr/n:dup[1]/n:nDup", "001"},
      {"n:cobr/n:dup[1]/n:dVenc", "2025-12-15"},
      {"n:cobr/n:dup[2]/n:vDup", "615.00"},
      {"n:infAdic/n:infAdFisco", "PIS E COFINS MONOFASICOS"},
      {"n:infAdic/n:infCpl", "PEDIDO 778"},
      {"n:infAdic/n:obsCont[1]/@xCampo", "PLACA"},
      {"n:infAdic/n:obsCont[1]/n:xTexto", "ABC1D23"},
      {"n:infAdic/n:obsCont[2]/@xCampo", "MOTORISTA"},
      {"n:infAdic/n:obsCont[2]/n:xTexto", "JOAO"},
  };
  // EXPECT_EQ lets the loop go on, so one run lists all the wrong fields, each with its path. The
  // map sorts by path, so they appear in that order and not in the note's.
  for (const auto& [caminho, valor] : esperados) EXPECT_EQ(xml.Um(inf + caminho), valor) << caminho;
  // The page has a lone "3" among the transport volumes, exactly the number a third item would
  // carry after items 1 and 2.
  EXPECT_EQ(xml.Todos(inf + "n:det").size(), 2u) << "the stray 3 is no item";
  // rfind with position 0 is a prefix test: the date must match, while the time and zone behind it
  // are left open.
  EXPECT_EQ(xml.Um(inf + "n:ide/n:dhEmi").rfind("2025-11-15", 0), 0u);
  // No signature and no protocol: the protocol the page showed is in the head comment only.
  EXPECT_TRUE(xml.Todos("//*[local-name()='Signature' or local-name()='protNFe' or local-name()='nfeProc']").empty());
  // This path selects comments that stand beside the root element, not those inside it.
  const std::vector<std::string> comentario = xml.Todos("/comment()");
  ASSERT_EQ(comentario.size(), 1u);
  EXPECT_NE(comentario[0].find("não é uma NF-e autorizada"), std::string::npos);
  // The page spreads this over two lines and puts a word between date and time; the comment joins
  // the number, date and time into one phrase.
  EXPECT_NE(comentario[0].find("141250000123456 de 15/11/2025 10:31:02"), std::string::npos) << comentario[0];
  EXPECT_NE(comentario[0].find("AbCdEf123456="), std::string::npos);
}

TEST_F(PortalTest, APageWithoutObservationsOrBillingKeepsTheRest) {
  // With false the page stops after the contributor's "PEDIDO 778", so it has no observation
  // pairs.
  std::vector<std::string> linhas = Pagina(false);
  // No billing section: the transport still reads up to the additional data.
  const auto cobranca = std::find(linhas.begin(), linhas.end(), "Dados de Cobran\xC3\xA7" "a");
  const auto adicionais = std::find(linhas.begin(), linhas.end(), "Informa\xC3\xA7\xC3\xB5" "es Adicionais");
  // The range is half open: the billing heading and its lines go, while the additional data
  // heading stays and now directly follows the transport. Both headings must be found, in this
  // order, for the erase to be valid.
  linhas.erase(cobranca, adicionais);
  Xml xml(purchasing::ConverterPaginaNFe(Juntar(linhas), pasta.Path().string()));
  ASSERT_TRUE(xml.Lido());
  EXPECT_TRUE(xml.Todos("//n:obsCont").empty());
  EXPECT_TRUE(xml.Todos("//n:dup").empty());
  EXPECT_EQ(xml.Um("//n:transporta/n:xNome"), "TRANSPORTES BETA");
  EXPECT_EQ(xml.Um("//n:infAdic/n:infCpl"), "PEDIDO 778");
}

TEST_F(PortalTest, AMalformedPageGivesAClearErrorAndNoFile) {
  // Each case changes one spot in a good page: the key's label is broken, the day is not a number,
  // or the date is well written but not in the calendar, as 31 February. The last shows that
  // checking the digits alone is not enough.
  struct Caso {
    const char* de;
    const char* para;
    const char* mensagem;
  } casos[] = {
      {"Chave de acesso", "Chave", "chave de acesso"},
      {"Data de emiss\xC3\xA3o15/11/2025", "Data de emiss\xC3\xA3oXX/11/2025", "Data de emissão inválida"},
      {"Data de emiss\xC3\xA3o15/11/2025", "Data de emiss\xC3\xA3o31/02/2025", "Data de emissão inválida"},
  };
  for (const Caso& c : casos) {
    std::string pagina = Juntar(Pagina());
    // Only the first occurrence is replaced. If the text were not on the page, find would return
    // npos and replace would throw outside the try, failing the test instead of passing an
    // unchanged page.
    pagina.replace(pagina.find(c.de), std::strlen(c.de), c.para);
    try {
      purchasing::ConverterPaginaNFe(pagina, pasta.Path().string());
      // Reached only if the converter accepted the page; the failure is recorded and the remaining
      // cases still run.
      ADD_FAILURE() << c.para;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
    }
  }
  // The page is good this time but the target folder does not exist, and the converter must report
  // that rather than create it.
  EXPECT_THROW(purchasing::ConverterPaginaNFe(Juntar(Pagina()), (pasta.Path() / "falta").string()), std::exception);
  // Checked once after all the cases, so a file left by one of them, or a created "falta", would
  // fail here.
  EXPECT_TRUE(std::filesystem::is_empty(pasta.Path()));
}

// The file is named by the key: only 44 digits with their check digit name a note.
TEST_F(PortalTest, AKeyThatIsNoAccessKeyNamesNoFile) {
  const std::string chave = Chave();
  std::string outroDigito = chave;
  // Changes only the check digit, and to another digit: 9 wraps to 0 and the others go up by one,
  // so 4 would become 5. The length stays right, which leaves the check digit as the sole reason
  // to refuse the key.
  outroDigito.back() = outroDigito.back() == '9' ? '0' : static_cast<char>(outroDigito.back() + 1);
  // The three keys have 43 digits, 45 digits, and 44 digits with a wrong check digit.
  for (const std::string& ruim : {chave.substr(0, 43), chave + "7", outroDigito}) {
    SCOPED_TRACE(ruim);
    std::string pagina = Juntar(Pagina());
    // Measured by the good key's length, so the page's key is replaced whole even when the bad one
    // is shorter or longer.
    pagina.replace(pagina.find(chave), chave.size(), ruim);
    try {
      purchasing::ConverterPaginaNFe(pagina, pasta.Path().string());
      ADD_FAILURE() << "converted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("chave de acesso"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(pasta.Path()));
}

}  // namespace
