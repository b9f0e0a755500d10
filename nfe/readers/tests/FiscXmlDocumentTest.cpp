// XML document object: loading and walking by local name, conversions of the
// readers, editing and serialising, and refused input.

#include "nfe/readers/FiscXmlDocument.h"

#include <gtest/gtest.h>

#include <functional>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConferenciaXml.h"
#include "tests/TestSupport.h"

using namespace nfe;

namespace {

// Takes the XML document object through loading, walking, typed reading, editing and serialising,
// then feeds it broken input. Lookups return nodes or attributes, which ConteudoDoNo and
// ConteudoDoAtributo turn into values, so the walking and conversion tests check the lookup and
// the reading together. The refusal tests also run the readers' ConferirXml over the same texts,
// since both must explain a fault in the same words. The reply below mixes prefixed and plain
// tags, a padded number and a grandchild named like a child, the cases a lookup by local name can
// get wrong.
const char* kStatus =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
    "<nfe:retConsStatServ xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
    "<nfe:tpAmb>2</nfe:tpAmb><cStat> 107 </cStat><xMotivo>Serviço em Operação</xMotivo>"
    "<dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><tMed>1</tMed><grupo><cStat>999</cStat></grupo>"
    "</nfe:retConsStatServ></soap:Body></soap:Envelope>";

TEST(FiscXmlDocument, CaminhaPorNomeLocal) {
  TFiscXmlDocument doc;
  doc.LoadFromXml(kStatus);
  TFiscXmlNode* ret = doc.Root()->Childrens().FindAnyNs("Body")->Childrens().FindAnyNs("retConsStatServ");
  ASSERT_NE(ret, nullptr);
  EXPECT_EQ(ret->Name(), "nfe:retConsStatServ");
  EXPECT_EQ(ret->LocalName(), "retConsStatServ");
  EXPECT_EQ(ConteudoDoAtributo(ret->Attributes().GetItem("versao")), "4.00");
  // An attribute that is not there reads as empty text, so the lookup's result can be passed on
  // unchecked.
  EXPECT_EQ(ConteudoDoAtributo(ret->Attributes().GetItem("nada")), "");
  // The second argument chooses the conversion: in this test 0 gives text, 1 an integer and 4 a
  // date with time.
  EXPECT_EQ(ConteudoDoNo(ret->Childrens().FindAnyNs("tpAmb"), 0).AsString(), "2");  // with a prefix
  EXPECT_EQ(ConteudoDoNo(ret->Childrens().FindAnyNs("cStat"), 1).AsInteger(), 107);  // not the grandchild's 999
  EXPECT_EQ(ConteudoDoNo(ret->Childrens().FindAnyNs("xMotivo"), 0).AsString(), "Serviço em Operação");
  // The -03:00 offset does not shift the value: 10:20:30 stays 10:20:30.
  EXPECT_EQ(ConteudoDoNo(ret->Childrens().FindAnyNs("dhRecbto"), 4).AsDateTime().Value(),
            rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 20, 30).Value());
  EXPECT_EQ(ret->Childrens().FindAllAnyNs("cStat").size(), 1u);
  // Find wants the name with its prefix and FindAnyNs the local name; both must give the very same
  // node.
  EXPECT_EQ(ret->Childrens().Find("nfe:tpAmb"), ret->Childrens().FindAnyNs("tpAmb"));
  // A null node converts to zero, which is what lets readers treat a missing tag as an empty one.
  EXPECT_EQ(ConteudoDoNo(nullptr, 1).AsInteger(), 0);
  // The cursor starts null and GetNextChild moves it one direct child at a time, returning false
  // after the last. The content of grupo is not visited, hence 6 and not 7.
  TFiscXmlNode* filho = nullptr;
  int n = 0;
  while (ret->GetNextChild(filho)) ++n;
  EXPECT_EQ(n, 6);
  EXPECT_TRUE(ret->GetNextChild(filho));  // starts again
}

TEST(FiscXmlDocument, ConversoesDoConteudo) {
  TFiscXmlDocument doc;
  doc.LoadFromXml("<r><i>10a7</i><d1>2024-5-1</d1><d2>202405</d2><d3>0000/00/00</d3><v>1234</v>"
                  "<h>10:20:30</h><c>102030</c><b>TRUE</b><u>05/01/2024</u><e>1,5</e></r>");
  const TFiscXMLNodeList& f = doc.Root()->Childrens();
  // Integers keep only the digits, so 10a7 becomes 107 instead of failing.
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("i"), 1).AsInteger(), 107);
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("d1"), 3).AsDateTime().Value(), rtl::TDateTime::EncodeDate(2024, 5, 1).Value());
  // Year and month without a day, 202405, mean the first of that month.
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("d2"), 3).AsDateTime().Value(), rtl::TDateTime::EncodeDate(2024, 5, 1).Value());
  // A date of zeros is an empty date, not an error.
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("d3"), 3).AsDateTime().Value(), 0);
  EXPECT_DOUBLE_EQ(ConteudoDoNo(f.FindAnyNs("v"), 6).AsFloat(), 1234);
  // The flag belongs to the node and makes its digits carry two implied decimals: 1234 reads as
  // 1234 before it and 12.34 after.
  f.FindAnyNs("v")->FloatIsIntString = true;
  EXPECT_DOUBLE_EQ(ConteudoDoNo(f.FindAnyNs("v"), 6).AsFloat(), 12.34);
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("h"), 14).AsDateTime().Value(), rtl::TDateTime::EncodeTime(10, 20, 30).Value());
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("c"), 16).AsDateTime().Value(), rtl::TDateTime::EncodeTime(10, 20, 30).Value());
  EXPECT_TRUE(ConteudoDoNo(f.FindAnyNs("b"), 19).AsBoolean());
  // Conversion 22 takes the month first, so 05/01/2024 is 1 May and not 5 January.
  EXPECT_EQ(ConteudoDoNo(f.FindAnyNs("u"), 22).AsDateTime().Value(), rtl::TDateTime::EncodeDate(2024, 5, 1).Value());
  EXPECT_DOUBLE_EQ(ConteudoDoNo(f.FindAnyNs("e"), 6).AsFloat(), 1.5);
  // A conversion code with no reading throws; it does not fall back to text.
  EXPECT_THROW(ConteudoDoNo(f.FindAnyNs("e"), 40), std::runtime_error);
  bool ok = true;
  // An unknown code still returns a usable-looking value, taProducao, so callers must look at ok
  // before trusting it.
  EXPECT_EQ(StrToFiscTipoAmbiente(ok, "3"), TdfTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToFiscTipoAmbiente(ok, "2"), TdfTipoAmbiente::taHomologacao);
}

TEST(FiscXmlDocument, MontaESerializa) {
  TFiscXmlDocument doc("consStatServ", "http://www.portalfiscal.inf.br/nfe");
  // With 0 the elements are written with nothing between them, which the unbroken text searched
  // for below depends on.
  doc.SaveOptions = 0;
  doc.Root()->SetAttribute("versao", "4.00");
  doc.Root()->AddChild("tpAmb").Content("2");
  doc.Root()->AddChild("xServ").Content("STATUS & <ok>");
  // Content already wrapped in CDATA goes out as it is, while the plain text above has its & and <
  // escaped.
  doc.Root()->AddChild("qr").Content("<![CDATA[https://x/?p=1&b=2]]>");
  // The imported text has two sibling elements and no root of its own; both become children, which
  // brings the count to 5.
  doc.Root()->ImportXml("<cUF>35</cUF><x>1</x>");
  const std::string xml = doc.Xml();
  EXPECT_NE(xml.find("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                     "<xServ>STATUS &amp; &lt;ok&gt;</xServ><qr><![CDATA[https://x/?p=1&b=2]]></qr><cUF>35</cUF><x>1</x>"
                     "</consStatServ>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(doc.Root()->Childrens().Count(), 5);
  // The child's own text does not repeat the namespace inherited from the root.
  EXPECT_EQ(doc.Root()->Childrens().FindAnyNs("cUF")->OuterXml(), "<cUF>35</cUF>");
  EXPECT_THROW(doc.Root()->Name(""), EFiscXmlException);
  EXPECT_THROW(doc.Root()->SetNamespace("  "), EFiscXmlException);
}

TEST(FiscXmlDocument, EntradasRecusadasComMensagem) {
  // The two DOCTYPE texts declare an external entity and entities built from others; both must end
  // in an exception, not in expanded content.
  for (const char* ruim : {"", "<a><b></a>", "texto", "<a>&x;</a>",
                           "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
                           "<!DOCTYPE a [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><a>&b;</a>"}) {
    TFiscXmlDocument doc;
    try {
      doc.LoadFromXml(ruim);
      ADD_FAILURE() << ruim;
    } catch (const EFiscXmlException& e) {
      EXPECT_STRNE(e.what(), "") << ruim;
    }
  }
}

// What is wrong with a text is said in Portuguese by both parsers (the
// document's and the readers' check); the parser's English goes to the log.
TEST(FiscXmlDocument, OQueHaDeErradoNoTextoEhDitoEmPortugues) {
  // Built from the inside out: each pass wraps the text so far in one more element, giving 300
  // nested levels.
  std::string fundo;
  for (int i = 0; i < 300; ++i) fundo = "<a>" + fundo + "</a>";
  const struct {
    const char* caso;
    std::string xml;
    const char* motivo;
  } casos[] = {
      {"vazio", "", "o documento está vazio"},
      {"texto", "texto", "não começa por um elemento"},
      {"entidade", "<a>&x;</a>", "usa a entidade &x; sem declará-la"},
      {"300 níveis", fundo, "aninhados em mais de"},
      {"cortado", "<NFe><infNFe><vNF>1", "acaba antes de fechar o elemento <vNF>"},
      {"dois documentos", "<a/><b/>", "há conteúdo depois do fim"},
      {"atributo repetido", "<a x='1' x='2'/>", "o atributo x aparece duas vezes"},
      {"& solto", "<a>R&D</a>", "se escreve &amp;"},
      {"outra codificação", "<a>\xff\xfe</a>", "não são texto UTF-8"},
      {"codificação desconhecida", "<?xml version='1.0' encoding='klingon'?><a/>",
       "codificação que não é conhecida (klingon)"},
      {"declaração no meio", " <?xml version='1.0'?><a/>", "só pode estar no início"},
  };
  // Both entry points run through the same table, so their messages cannot drift apart.
  const std::function<void(const std::string&)> leitores[] = {
      [](const std::string& xml) { TFiscXmlDocument().LoadFromXml(xml); },
      [](const std::string& xml) { leitura::ConferirXml(xml, 2); },
  };
  for (const auto& c : casos) {
    for (std::size_t l = 0; l < std::size(leitores); ++l) {
      SCOPED_TRACE(std::string(c.caso) + ", leitor " + std::to_string(l));
      testing_support::CapturedLog log;
      std::string texto;
      try {
        leitores[l](c.xml);
        ADD_FAILURE() << "lido";
      } catch (const std::exception& e) {
        texto = e.what();
      }
      // rfind with position 0 matches only at the start, so this asks that the message begin with
      // the common opening.
      EXPECT_EQ(texto.rfind("Documento XML mal formado ou incompleto", 0), 0u) << texto;
      EXPECT_NE(texto.find(c.motivo), std::string::npos) << texto;
      // The parser's own words are in the log, never in the user's text.
      const std::string registro = log.Text();
      // The parser's words follow the first "): " of the log line and run to its end; the 3 added
      // below skips those three characters.
      const std::size_t inicio = registro.find("): ");
      if (c.xml.empty()) continue;  // refused before the parser
      ASSERT_NE(inicio, std::string::npos) << registro;
      const std::string doParser = registro.substr(inicio + 3, registro.find('\n', inicio) - inicio - 3);
      EXPECT_EQ(registro.rfind("XML (libxml2, código ", 0), 0u) << registro;
      // An empty text is found in any string, so without this check the next one would fail with a
      // misleading reason.
      EXPECT_FALSE(doParser.empty()) << registro;
      EXPECT_EQ(texto.find(doParser), std::string::npos) << texto;
    }
  }
  testing_support::CapturedLog log;
  testing_support::TempDir pasta;
  try {
    // The folder is new and empty, so the file cannot be opened; the message must carry the full
    // path.
    TFiscXmlDocument().LoadFromFile(pasta.File("nota.xml"));
    ADD_FAILURE() << "lido";
  } catch (const EFiscXmlException& e) {
    EXPECT_EQ(std::string(e.what()), "O arquivo do documento XML não pôde ser aberto: " + pasta.File("nota.xml"));
  }
}

}  // namespace
