// Taxpayer registry query: the request against consCad_v2.00.xsd, its choice
// of document and checks, and the answer with its registrations.

#include <gtest/gtest.h>

#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/ConsCad.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Checks the registry query from both ends: TConsCad turns its fields into request XML, and
// TRetConsCad parses an answer placed in XmlRetorno. The request rows fix which document is
// written and whether the generator collects alerts, and valid ones also go through the schema
// when its folder is available. The answer case parses twice with one object, then tries answers
// that are nearly empty or cut short.
TEST(ConsultaCadastro, PedidoPorIECNPJOuCPF) {
  struct Caso {
    std::string UF, IE, CNPJ, CPF, elemento;
    bool valido;
  };
  // One document is written, in the order IE, CNPJ, CPF: the first row fills two and expects the
  // IE. With none filled an empty CPF element comes out. 11222333000182 fails on its last check
  // digit, which should be 1.
  for (const Caso& c : {Caso{"SP", "110042490114", "11222333000181", "", "<IE>110042490114</IE>", true},
                        Caso{"SP", "", "11222333000181", "", "<CNPJ>11222333000181</CNPJ>", true},
                        Caso{"MG", "", "", "52998224725", "<CPF>52998224725</CPF>", true},
                        Caso{"SP", "", "", "", "<CPF/>", false},
                        Caso{"SP", "", "11222333000182", "", "<CNPJ>11222333000182</CNPJ>", false},
                        Caso{"XX", "ISENTO&<", "", "", "<IE>ISENTO&amp;&lt;</IE>", false}}) {
    TConsCad p;
    p.UF = c.UF;
    p.IE = c.IE;
    p.CNPJ = c.CNPJ;
    p.CPF = c.CPF;
    const std::string xml = p.GerarXML();
    EXPECT_NE(xml.find(c.elemento), std::string::npos) << xml;
    // A bad field does not stop the generation: the XML is still produced, and the problem shows
    // only in ListaDeAlertas.
    EXPECT_EQ(p.Gerador.ListaDeAlertas.empty(), c.valido) << xml;
    if (c.valido && !testing_support::NfeSchemasDir().empty()) {
      std::string erros;
      EXPECT_TRUE(ValidaNoSchema(xml, "consCad_v2.00.xsd", erros)) << erros << "\n" << xml;
    }
  }
}

TEST(ConsultaCadastro, RespostaComCadastros) {
  TRetConsCad r;
  // Some numbers lack their leading zeros on purpose. The 13-digit CNPJ must come back with 14
  // digits, and the 9-digit CPF of the third registration with 11.
  r.XmlRetorno =
      "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP</verAplic>"
      "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF>"
      "<CNPJ>1222333000181</CNPJ><dhCons>2024-05-01T10:20:30-03:00</dhCons><cUF>35</cUF>"
      "<infCad><IE>110042490114</IE><CNPJ>11222333000181</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
      "<indCredCTe>4</indCredCTe><xNome>POSTO TRUMO LTDA</xNome><CNAE>4731800</CNAE><dIniAtiv>2010-01-15</dIniAtiv>"
      "<ender><xLgr>AV PAULISTA</xLgr><nro>1000</nro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>1310100</CEP>"
      "</ender></infCad><infCad><IE>110042490115</IE><UF>SP</UF><cSit>0</cSit></infCad>"
      "<infCad><CPF>998224725</CPF></infCad></infCons></retConsCad>";
  ASSERT_TRUE(r.LerXML());
  EXPECT_EQ(r.cStat, 111);
  EXPECT_EQ(r.CNPJ, "01222333000181");
  EXPECT_EQ(r.CPF, "");
  EXPECT_EQ(r.cUF, 35);
  ASSERT_EQ(r.InfCad.Count(), 3);
  const TInfCadCollectionItem& a = r.InfCad.Items(0);
  EXPECT_EQ(a.xNome, "POSTO TRUMO LTDA");
  EXPECT_EQ(a.CNAE, 4731800);
  EXPECT_EQ(a.cMun, 3550308);
  EXPECT_EQ(a.CEP, 1310100);
  EXPECT_EQ(a.dIniAtiv.Value(), rtl::TDateTime::EncodeDate(2010, 1, 15).Value());
  // The second registration has no address block, and its fields read as empty text.
  EXPECT_EQ(r.InfCad.Items(1).xLgr, "");
  EXPECT_EQ(r.InfCad.Items(2).CPF, "00998224725");

  // Parsed into the same object: the three earlier registrations must be gone, not added to.
  r.XmlRetorno = "<retConsCad versao=\"2.00\"><infCons><cStat>259</cStat></infCons></retConsCad>";
  ASSERT_TRUE(r.LerXML());
  EXPECT_EQ(r.InfCad.Count(), 0);

  TRetConsCad semInfCons;
  // A missing infCons is still a readable answer, and the version is taken from the root. Only XML
  // that is cut short makes LerXML return false.
  semInfCons.XmlRetorno = "<retConsCad versao=\"2.00\"/>";
  EXPECT_TRUE(semInfCons.LerXML());
  EXPECT_EQ(semInfCons.versao, "2.00");
  TRetConsCad ruim;
  ruim.XmlRetorno = "<retConsCad><infCons>";
  EXPECT_FALSE(ruim.LerXML());
}

}  // namespace
