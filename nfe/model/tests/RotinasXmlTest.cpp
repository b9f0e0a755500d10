// XML text routines: decoding, zero padding, search, the signature template,
// Id lookup, group extraction and the CSRT hash.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/RotinasXml.h"
#include "tests/TestSupport.h"

using namespace nfe;

namespace {

// Feeds the XML text routines literal inputs and compares their results with exact expected text.
// Decoding is table-driven: rows of input and output go through one parameterised test, while the
// other tests call a routine directly. The signature template is compared as text first and then,
// where the official schemas are found, checked by libxml2. No state passes from one test to
// another, so their order does not matter.
struct CasoDecodificacao {
  const char* entrada;
  const char* saida;
};

class Decodificacao : public testing::TestWithParam<CasoDecodificacao> {};

TEST_P(Decodificacao, DecodificaEmUmaPassagem) {
  EXPECT_EQ(DecodificarTextoXML(GetParam().entrada), GetParam().saida);
}

// Only one layer of escaping comes off: "&amp;lt;" gives "&lt;", where a second pass would give
// "<". CDATA content is copied as it stands, and blanks at both ends of the text go. Hexadecimal
// references are decoded, with the end of the text standing in for a missing semicolon; decimal
// ones and "&nbsp;" stay as written. "&#x80;" must give the euro sign, not the control character
// U+0080. Case names come from the row index, so a row put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Casos, Decodificacao,
    testing::Values(CasoDecodificacao{"a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;", "a & b <c> \"d\" 'e'"},
                    CasoDecodificacao{"a &amp;lt; b", "a &lt; b"},  // never live markup
                    CasoDecodificacao{"&amp;amp;", "&amp;"},
                    CasoDecodificacao{"<![CDATA[a &amp; b]]>", "a &amp; b"},
                    CasoDecodificacao{"  x<![CDATA[<p>]]>y ", "x<p>y"},
                    CasoDecodificacao{"Caf&#xE9;", "Café"},
                    CasoDecodificacao{"&#x80;", "€"},
                    CasoDecodificacao{"&#x20AC; 5", "€ 5"},
                    CasoDecodificacao{"a&#xZZ;b", "aZZb"},
                    CasoDecodificacao{"a&#xE9", "aé"},
                    CasoDecodificacao{"&#233; &nbsp; & só", "&#233; &nbsp; & só"}),
    [](const testing::TestParamInfo<CasoDecodificacao>& i) { return "Caso" + std::to_string(i.index); });

TEST(RotinasXml, CodificacaoDeTextoEAtributo) {
  EXPECT_EQ(CodificarTextoXML("a&b<c>\"d\"'e' é"), "a&amp;b&lt;c&gt;&quot;d&quot;&#39;e&#39; é");
  // The sample has no blanks at its ends, because decoding trims them and the round trip would
  // then not be exact.
  EXPECT_EQ(DecodificarTextoXML(CodificarTextoXML("x < y & \"z\"")), "x < y & \"z\"");
  // Unlike decoded text, an attribute value keeps its outer blanks. The result is the tag's inside
  // only, without angle brackets.
  EXPECT_EQ(TagComAtributo("obsCont", "xCampo", " Nome \"1\" "), "obsCont xCampo=\" Nome &quot;1&quot; \"");
  // What XML cannot carry is dropped, as from element text.
  EXPECT_EQ(TagComAtributo("obsCont", "xCampo", "Pla\vca\x01\x1F\tdo veículo\r\n"),
            "obsCont xCampo=\"Placa\tdo veículo\r\n\"");
}

TEST(RotinasXml, ZerosAEsquerdaEPosicao) {
  EXPECT_EQ(PreencherZerosEsquerda(7, 15), "000000000000007");
  EXPECT_EQ(PreencherZerosEsquerda(15, 3), "015");
  // The width is exact, not a minimum: 1234 in 3 places keeps the rightmost digits and loses the
  // 1.
  EXPECT_EQ(PreencherZerosEsquerda(1234, 3), "234");
  // Positions count from 1 and 0 means not found. In "abcabc" the letter b stands at 2 and 5, so a
  // search from 3 gives 5 and one from 6 gives 0.
  EXPECT_EQ(PosAPartirDe("b", "abcabc", 1), 2u);
  EXPECT_EQ(PosAPartirDe("b", "abcabc", 3), 5u);
  EXPECT_EQ(PosAPartirDe("b", "abcabc", 6), 0u);
  EXPECT_EQ(PosAPartirDe("x", "abc", 1), 0u);
}

// The template must be a valid XML-DSig Signature element; checked with the
// official schema through libxml2.
bool ValidaNoSchemaXmlDsig(const std::string& xml) {
  const auto pasta = testing_support::NfeSchemasDir();
  const std::string xsd = (pasta / "xmldsig-core-schema_v1.01.xsd").string();
  xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.c_str());
  xmlSchemaPtr schema = xmlSchemaParse(pc);
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
  // XML_PARSE_NONET keeps the parser off the network. Text that is not well formed gives a null
  // document, which the next line turns into false before validation is tried.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "sig.xml", nullptr, XML_PARSE_NONET);
  // xmlSchemaValidateDoc gives 0 for a valid document, a positive code for an invalid one and -1
  // for an internal error, so only 0 counts.
  const bool ok = doc && xmlSchemaValidateDoc(vc, doc) == 0;
  // The validation context refers to the schema and is therefore freed before it. The libxml2 free
  // functions accept null, so the failure paths need no branch of their own.
  xmlFreeDoc(doc);
  xmlSchemaFreeValidCtxt(vc);
  xmlSchemaFree(schema);
  xmlSchemaFreeParserCtxt(pc);
  return ok;
}

TEST(RotinasXml, ModeloDeAssinatura) {
  // The comparison is byte for byte, including the blank before each "/>". The digest, signature
  // and certificate elements must be present but empty.
  const std::string modelo = MontarModeloAssinatura("NFe123", true, "", "");
  EXPECT_EQ(modelo,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
            "<Reference URI=\"#NFe123\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
            "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
            "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
  // An empty Id gives URI="" with no "#", which in XML-DSig refers to the whole document.
  EXPECT_NE(MontarModeloAssinatura("", false, " Id=\"s\"", " Id=\"v\"").find("<Reference URI=\"\">"),
            std::string::npos);
  // The digest argument changes the signature method and the digest method together; left out, as
  // above, it means SHA-1.
  const std::string sha256 = MontarModeloAssinatura("x", false, "", "", TDigestAssinatura::dgstSHA256);
  EXPECT_NE(sha256.find("xmldsig-more#rsa-sha256"), std::string::npos);
  EXPECT_NE(sha256.find("xmlenc#sha256"), std::string::npos);
  // The second argument decides whether the X509Data block is written; here it is false.
  EXPECT_EQ(sha256.find("X509Data"), std::string::npos);
  const std::string sha512 = MontarModeloAssinatura("x", true, "", "", TDigestAssinatura::dgstSHA512);
  EXPECT_NE(sha512.find("xmldsig-more#rsa-sha512"), std::string::npos);
  EXPECT_NE(sha512.find("xmlenc#sha512"), std::string::npos);

  // This stands after the text checks so that they run even without the schemas; GTEST_SKIP leaves
  // the test at this point.
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  EXPECT_TRUE(ValidaNoSchemaXmlDsig(modelo));
}

TEST(RotinasXml, URIDoId) {
  // Id is the second attribute here, so the lookup cannot depend on its coming first.
  const std::string xml = "<NFe><infNFe versao=\"4.00\" Id=\"NFe3524\"><ide/></infNFe></NFe>";
  EXPECT_EQ(ExtrairURIDoId(xml, "infNFe"), "NFe3524");
  EXPECT_EQ(ExtrairURIDoId(xml, ""), "NFe3524");
  // A missing attribute or a missing element gives an empty string; only an Id with broken quotes
  // raises.
  EXPECT_EQ(ExtrairURIDoId("<NFe><infNFe versao=\"4.00\"></infNFe></NFe>", "infNFe"), "");
  EXPECT_EQ(ExtrairURIDoId(xml, "evento"), "");
  EXPECT_EQ(ExtrairURIDoId("<a ID=\"x\"/>", "a", "ID"), "x");
  try {
    // This value has no quotes at all, so the opening one is reported; the later case has an
    // opening quote and lacks the closing one.
    ExtrairURIDoId("<infNFe Id=NFe1>", "infNFe");
    FAIL();
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas inicial");
  }
  try {
    ExtrairURIDoId("<infNFe Id=\"NFe1>", "infNFe");
    FAIL();
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas final");
  }
}

TEST(RotinasXml, GrupoComNamespace) {
  const std::string comNs = "<?xml version=\"1.0\"?><ret><NFe xmlns=\"urn:x\"><a/></NFe><b/></ret>";
  // A group that declares its own namespace keeps it and "urn:y" is ignored. The XML declaration
  // is carried over in front of the group.
  EXPECT_EQ(ExtrairGrupoComNamespace(comNs, "NFe", "urn:y"), "<?xml version=\"1.0\"?><NFe xmlns=\"urn:x\"><a/></NFe>");
  const std::string comPrefixo = "<soap:Body><nfe:retConsSitNFe versao=\"4.00\"><cStat>100</cStat></nfe:retConsSitNFe></soap:Body>";
  // The prefix goes from both tags, and the opening tag is rebuilt with the given namespace alone,
  // so versao is lost as well.
  EXPECT_EQ(ExtrairGrupoComNamespace(comPrefixo, "retConsSitNFe", "http://www.portalfiscal.inf.br/nfe"),
            "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>100</cStat></retConsSitNFe>");
  // The search ignores case, and the tags written back take the spelling of the argument.
  EXPECT_EQ(ExtrairGrupoComNamespace("<RETCONSSITNFE>1</RETCONSSITNFE>", "retConsSitNFe", "urn:n"),
            "<retConsSitNFe xmlns=\"urn:n\">1</retConsSitNFe>");
  EXPECT_EQ(ExtrairGrupoComNamespace("<a/>", "b", "urn:n"), "");
}

TEST(RotinasXml, HashCSRTEAssinatura) {
  // SHA-1 of "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + key, in Base64; worked out
  // with the command-line openssl on the same bytes.
  const std::string hash = CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO",
                                            "41180678393592000146558900000006041028190697");
  // A SHA-1 digest has 20 bytes, which Base64 writes as 7 groups of 4, or 28 characters. Encoding
  // the 40-character hexadecimal form instead would give 56.
  EXPECT_EQ(hash.size(), 28u);
  EXPECT_EQ(hash, "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
  EXPECT_TRUE(XMLContemAssinatura("<NFe><SIGNATURE/></NFe>"));
  EXPECT_FALSE(XMLContemAssinatura("<NFe/>"));
}

}  // namespace
