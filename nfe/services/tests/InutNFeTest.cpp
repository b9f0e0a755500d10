// Number voiding: the request against inutNFe_v4.00.xsd after signing, its Id
// and alerts, and the readers of stored requests, answers and processed voidings.

#include <gtest/gtest.h>

#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/InutNFe.h"
#include "tests/certificados/CertificadosTeste.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// A valid request with values as a user might type them: a punctuated CNPJ, a four-digit year, and
// a line break and an ampersand in the reason. The tests change single fields of it.
TinutNFe Pedido() {
  TinutNFe p;
  p.tpAmb = TdfTipoAmbiente::taHomologacao;
  p.cUF = 35;
  p.ano = 2024;
  p.CNPJ = "11.222.333/0001-81";
  p.modelo = 55;
  p.serie = 1;
  p.nNFIni = 25;
  p.nNFFin = 27;
  p.xJust = "Numeracao pulada\r\npor falha & erro";
  return p;
}

// Signs the infInut element inside inutNFe with the test certificate. The signature refers to the
// Id of infInut, so GerarXML must have run before.
std::string Assinar(const std::string& xml) {
  TDFeSSL ssl;
  ssl.DadosPFX(testing_support::CadeiaTeste().Pfx);
  ssl.Senha(testing_support::CadeiaTeste().Senha);
  return ssl.Assinar(xml, "inutNFe", "infInut");
}

TEST(Inutilizacao, PedidoAssinadoValidaNoSchema) {
  TinutNFe p = Pedido();
  ASSERT_TRUE(p.GerarXML()) << Listar(p.Gerador.ListaDeAlertas);
  // The Id is "ID" and then fixed-width fields: state 35, year 24, CNPJ 11222333000181, model 55,
  // series 001, first number 000000025 and last number 000000027. That makes 2 + 2 + 2 + 14 + 2 +
  // 3 + 9 + 9 = 43 characters.
  EXPECT_EQ(p.ID, "ID352411222333000181550010000000250000000" "27");
  EXPECT_EQ(p.ID.size(), 43u);
  // GerarXML changes the object itself: the year 2024 is cut to 24, the form used in the Id and in
  // the XML.
  EXPECT_EQ(p.ano, 24);
  // The file name is the Id without its "ID" prefix.
  EXPECT_EQ(p.ObterNomeArquivo(), "352411222333000181550010000000250000000" "27-ped-inu.xml");
  const std::string& xml = p.Gerador.ArquivoFormatoXML;
  // The line break becomes one semicolon and the ampersand is escaped.
  EXPECT_NE(xml.find("<xJust>Numeracao pulada;por falha &amp; erro</xJust>"), std::string::npos) << xml;
  const std::string assinado = Assinar(xml);
  std::string erros;
  if (!testing_support::NfeSchemasDir().empty()) {
    EXPECT_TRUE(ValidaNoSchema(assinado, "inutNFe_v4.00.xsd", erros)) << erros << "\n" << assinado;
  }

  // A year already given with two digits must give the same Id as 2024.
  TinutNFe de24 = Pedido();
  de24.ano = 24;
  de24.GerarXML();
  EXPECT_EQ(de24.ID, p.ID);
}

TEST(Inutilizacao, AlertasDoPedido) {
  // Numbers 12 to 10 run backwards. GerarXML returns false and lists the alert, yet the XML is
  // written to its end, so callers must go by the result and not by whether there is text.
  TinutNFe invertido = Pedido();
  invertido.nNFIni = 12;
  invertido.nNFFin = 10;
  EXPECT_FALSE(invertido.GerarXML());
  EXPECT_NE(Listar(invertido.Gerador.ListaDeAlertas).find("O numero final não pode ser menor que o inicial"),
            std::string::npos);
  EXPECT_NE(invertido.Gerador.ArquivoFormatoXML.find("</inutNFe>"), std::string::npos);

  TinutNFe curta = Pedido();
  curta.xJust = "14 caracteres.";
  EXPECT_FALSE(curta.GerarXML());
  EXPECT_NE(Listar(curta.Gerador.ListaDeAlertas).find("Tamanho menor que o mínimo permitido"), std::string::npos);

  // In state 51 a document of 11 digits is accepted as a CPF and gets its own tag. The Id field
  // stays 14 wide, so zeros fill it on the left; substr(6, 14) skips "ID", the state and the year
  // to reach it.
  TinutNFe mt = Pedido();
  mt.cUF = 51;
  mt.CNPJ = "529.982.247-25";
  EXPECT_TRUE(mt.GerarXML()) << Listar(mt.Gerador.ListaDeAlertas);
  EXPECT_EQ(mt.ID.substr(6, 14), "00052998224725");
  EXPECT_NE(mt.Gerador.ArquivoFormatoXML.find("<CPF>52998224725</CPF>"), std::string::npos);

  // The same digits in state 35 are not taken for a CPF: they stay in the CNPJ tag and the request
  // is reported as faulty.
  TinutNFe sp = Pedido();
  sp.CNPJ = "52998224725";
  EXPECT_FALSE(sp.GerarXML());
  EXPECT_NE(sp.Gerador.ArquivoFormatoXML.find("<CNPJ>52998224725</CNPJ>"), std::string::npos);
}

// An answer that confirms the voiding. Its infInut has no Id attribute and no xJust, so those two
// can only come from the request.
const char* kResposta =
    "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb>"
    "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo>"
    "<cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie><nNFIni>25</nNFIni>"
    "<nNFFin>27</nNFFin><dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><nProt>135240000000777</nProt></infInut>"
    "</retInutNFe>";

TEST(Inutilizacao, InutilizacaoProcessadaLidaDeVolta) {
  TinutNFe p = Pedido();
  p.GerarXML();
  // A processed voiding holds the signed request and then the authority's answer, under one root.
  const std::string proc = "<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
                           Assinar(p.Gerador.ArquivoFormatoXML) + kResposta + "</ProcInutNFe>";
  TinutNFe lido;
  ASSERT_TRUE(lido.LerXMLFromString(proc));
  EXPECT_EQ(lido.ID, p.ID);
  EXPECT_EQ(lido.cUF, 35);
  EXPECT_EQ(lido.ano, 24);
  EXPECT_EQ(lido.CNPJ, "11222333000181");
  EXPECT_EQ(lido.serie, 1);
  EXPECT_EQ(lido.nNFIni, 25);
  EXPECT_EQ(lido.nNFFin, 27);
  EXPECT_EQ(lido.xJust, "Numeracao pulada;por falha & erro");
  EXPECT_EQ(lido.signature.URI, "#" + p.ID);
  EXPECT_EQ(lido.RetInutNFe.cStat, 102);
  EXPECT_EQ(lido.RetInutNFe.nProt, "135240000000777");
  // The answer holds neither the reason nor an Id, so the reader fills both from the request in
  // the same document.
  EXPECT_EQ(lido.RetInutNFe.xJust, "Numeracao pulada;por falha & erro");
  EXPECT_EQ(lido.RetInutNFe.Id, p.ID);
  // The hour stays as written, 10:20:30; the offset -03:00 is not applied.
  EXPECT_EQ(lido.RetInutNFe.dhRecbto.Value(), rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 20, 30).Value());
}

TEST(Inutilizacao, RespostaSozinhaEEntradasRuins) {
  // The homologated answer carries its own Id, which names the voiding.
  std::string comId = kResposta;
  // 9 is the length of "<infInut>", so exactly the opening tag is replaced.
  comId.replace(comId.find("<infInut>"), 9, "<infInut Id=\"ID135240000000777\">");
  TinutNFe lido;
  ASSERT_TRUE(lido.LerXMLFromString(comId));
  EXPECT_EQ(lido.ID, "ID135240000000777");
  // The Id of an answer is optional: the authority's answer as stored is read.
  TinutNFe semId;
  ASSERT_TRUE(semId.LerXMLFromString(kResposta));
  EXPECT_EQ(semId.RetInutNFe.cStat, 102);
  // Prepared here and used below in the list of refused texts: an Id may be absent, but not
  // present and empty.
  std::string idVazio = kResposta;
  idVazio.replace(idVazio.find("<infInut>"), 9, "<infInut Id=\"\">");
  EXPECT_EQ(lido.RetInutNFe.cStat, 102);
  // For an answer read alone, the Id goes to the voiding itself, and the answer's own Id and the
  // reason stay empty.
  EXPECT_EQ(lido.RetInutNFe.Id, "");
  EXPECT_EQ(lido.xJust, "");

  TinutNFe p = Pedido();
  p.GerarXML();
  const std::string assinado = Assinar(p.Gerador.ArquivoFormatoXML);
  const std::string proc = "<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + assinado +
                           kResposta + "</ProcInutNFe>";
  // Keeps 30 characters from the start of the tag. The tag takes 16 of them, so 14 characters of
  // the signature value remain, followed at once by the closing tag of the root.
  const std::string assinaturaCortada =
      proc.substr(0, proc.find("<SignatureValue>") + 30) + "</ProcInutNFe>";
  std::string outroNamespace = proc;
  // Only the first match is replaced, which is the namespace of the root; the signed request and
  // the answer inside keep theirs.
  outroNamespace.replace(outroNamespace.find("inf.br/nfe"), 10, "inf.br/xyz");
  const std::string eventoNoLugar = "<evento versao=\"1.00\"><infEvento Id=\"ID1101113524\"><cOrgao>35</cOrgao>"
                                    "</infEvento></evento>";
  // Each text must be refused with false and without an exception: empty, foreign root, a DTD with
  // an entity, cut XML, an impossible date, a wrong namespace, an event in place of the voiding,
  // and 33 MB of spaces.
  for (const std::string& ruim : {std::string(), std::string("<nada/>"),
                                  std::string("<!DOCTYPE x [<!ENTITY e \"e\">]><retInutNFe>&e;</retInutNFe>"),
                                  std::string("<retInutNFe><infInut><cStat>1"),
                                  std::string("<retInutNFe><infInut><dhRecbto>99/99/2024</dhRecbto>"),
                                  idVazio,  // a declared Id is never empty
                                  assinaturaCortada, outroNamespace, eventoNoLugar,
                                  std::string(33u * 1024 * 1024, ' ')}) {
    SCOPED_TRACE(ruim.substr(0, 80));
    TinutNFe t;
    // Starts as true, so a call that throws leaves it true and fails the second check as well.
    bool ok = true;
    EXPECT_NO_THROW(ok = t.LerXMLFromString(ruim));
    EXPECT_FALSE(ok);
  }
}

}  // namespace
