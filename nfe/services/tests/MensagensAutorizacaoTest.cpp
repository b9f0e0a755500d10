// Messages of the authorisation road: the requests against their official
// schemas, and the answers read as the published layouts write them.

#include <gtest/gtest.h>

#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/RequisicoesNFe.h"
#include "nfe/services/RespostasNFe.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

const std::string kChave = "35240511222333000181550010000001231123456780";

// Validates against an official schema. Without the schema folder it returns quietly, so the other
// checks of the calling test still run.
void NoSchema(const std::string& xml, const char* schema) {
  if (testing_support::NfeSchemasDir().empty()) return;
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(xml, schema, erros)) << erros << "\n" << xml;
}

TEST(Requisicoes, ValidamNosSchemas) {
  TConsStatServ status("4.00");
  status.cUF = 35;
  const std::string xml = status.GerarXML();
  // The environment was not set, and 2, homologation, is written as the default. The comparison is
  // exact, so the order of the elements counts too.
  EXPECT_EQ(xml, "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                 "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
  NoSchema(xml, "consStatServ_v4.00.xsd");
  // With false as the last argument the request leaves out the state element.
  TConsStatServ semUF("4.00", kNameSpaceNFe, "", false);
  EXPECT_EQ(semUF.GerarXML().find("<cUF>"), std::string::npos);
  EXPECT_NE(status.ObterNomeArquivo().find("-ped-sta.xml"), std::string::npos);

  TConsSitNFe sit;
  sit.chNFe = kChave;
  ASSERT_TRUE(sit.GerarXML()) << Listar(sit.Gerador.ListaDeAlertas);
  NoSchema(sit.Gerador.ArquivoFormatoXML, "consSitNFe_v4.00.xsd");
  // The file is named after the access key, and that of the receipt query below after the receipt
  // number.
  EXPECT_EQ(sit.ObterNomeArquivo(), kChave + "-ped-sit.xml");

  TConsReciDFe reci("4.00");
  reci.nRec = "351000012345678";
  ASSERT_TRUE(reci.GerarXML()) << Listar(reci.Gerador.ListaDeAlertas);
  NoSchema(reci.Gerador.ArquivoFormatoXML, "consReciNFe_v4.00.xsd");
  EXPECT_EQ(reci.ObterNomeArquivo(), "351000012345678-ped-rec.xml");
  // Still 15 characters long, so only the letter at the end can cause the alert, not the length.
  reci.nRec = "35100001234567X";
  EXPECT_FALSE(reci.GerarXML());
  EXPECT_NE(Listar(reci.Gerador.ListaDeAlertas).find("Conteúdo inválido"), std::string::npos);
}

TEST(Respostas, StatusPorNomeLocal) {
  TRetConsStatServ r;
  // The root here is nfeResultMsg in the web service's namespace, not retConsStatServ. The fields
  // are found by their local names, so both the other root and the namespace are accepted.
  r.XmlRetorno =
      "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\" versao=\"4.00\">"
      "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
      "<cUF>35</cUF><dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><tMed>1</tMed></nfeResultMsg>";
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 107);
  EXPECT_EQ(r.tpAmb, TdfTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.xMotivo, "Serviço em Operação");
  EXPECT_EQ(r.tMed, 1);
  EXPECT_EQ(r.versao, "4.00");
  // The time is kept as written, without applying the offset.
  EXPECT_EQ(r.dhRecbto.Value(), rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 20, 30).Value());
  TRetConsStatServ ruim;
  // Cut XML gives false, even though the status code could be read from it.
  ruim.XmlRetorno = "<retConsStatServ><cStat>107";
  EXPECT_FALSE(ruim.LerXml());
}

// Builds one protocol as it stands inside an answer. The cMsg and xMsg pair is optional and is
// written only when asked for, so that both forms can be read.
std::string Protocolo(const std::string& chave, int cStat, const std::string& nProt, bool comCMsg = false) {
  return "<protNFe versao=\"4.00\"><infProt Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" +
         chave + "</chNFe><dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><nProt>" + nProt +
         "</nProt><digVal>q1qBY4jSCSNiuySvAeDLbmXmtT4=</digVal><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>" + (comCMsg ? "<cMsg>7</cMsg><xMsg>aviso</xMsg>" : "") +
         "</infProt></protNFe>";
}

// Builds a processed cancellation event for kChave. Its Id joins the event type 110111, the key
// and the sequence 01; cStat goes into the answer part.
std::string Evento(int cStat) {
  return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + kChave +
         "01\"><cOrgao>35</cOrgao><tpEvento>110111</tpEvento><chNFe>" + kChave +
         "</chNFe></infEvento></evento><retEvento versao=\"1.00\"><infEvento><cStat>" + std::to_string(cStat) +
         "</cStat></infEvento></retEvento></procEventoNFe>";
}

TEST(Respostas, ConsultaDeProtocolo) {
  struct Caso {
    int cStat;
    bool protocolo, cancelamento;
  };
  // The body is the same in all three cases and always holds a protocol, a cancellation and three
  // events; only the outer cStat differs. With 100 the protocol alone is read, with 101 the
  // cancellation too, and with 217 neither.
  for (const Caso& c : {Caso{100, true, false}, Caso{101, true, true}, Caso{217, false, false}}) {
    TRetConsSitNFe r;
    r.Leitor.Arquivo("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                     "<verAplic>SP</verAplic><cStat>" + std::to_string(c.cStat) + "</cStat><xMotivo>x</xMotivo>"
                     "<cUF>35</cUF><dhRecbto>2024-05-01T10:20:30-03:00</dhRecbto><chNFe>" + kChave + "</chNFe>" +
                     Protocolo(kChave, 100, "135240000000001") +
                     "<infCanc><cStat>101</cStat><nProt>135240000000002</nProt><chNFe>" + kChave + "</chNFe></infCanc>" +
                     Evento(135) + Evento(136) + Evento(155) + "</retConsSitNFe>");
    ASSERT_TRUE(r.LerXml()) << c.cStat;
    EXPECT_EQ(r.cStat, c.cStat);
    EXPECT_EQ(r.chNfe, kChave);
    // For 217 the protocol must stay empty although it is in the text: the outer status decides,
    // not the presence of the element.
    EXPECT_EQ(r.protNFe.nProt, c.protocolo ? "135240000000001" : "") << c.cStat;
    EXPECT_EQ(r.XMLprotNFe.empty(), !c.protocolo);
    EXPECT_EQ(r.retCancNFe.cStat, c.cancelamento ? 101 : 0);
    // The events are read for every one of these statuses and keep the order of the text, so index
    // 1 is the one built with 136.
    ASSERT_EQ(r.procEventoNFe.Count(), 3);
    EXPECT_EQ(r.procEventoNFe.Items(1).RetEventoNFe.retEvento.Items(0).RetInfEvento.cStat, 136);
    EXPECT_EQ(r.procEventoNFe.Items(0).RetEventoNFe.InfEvento.tpEvento, TdfTpEvento::teCancelamento);
  }
  TRetConsSitNFe vazio;
  // Well-formed XML with another root is refused.
  vazio.Leitor.Arquivo("<outra/>");
  EXPECT_FALSE(vazio.LerXml());
}

TEST(Respostas, ConsultaDeRecibo) {
  const std::string outra = "35240511222333000181550010000001241123456786";
  // Always places the same two protocols in the answer, so a difference in what is read comes from
  // the outer cStat alone.
  const auto resposta = [&](int cStat) {
    return "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
           "<verAplic>SP</verAplic><nRec>351000012345678</nRec><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>" + Protocolo(kChave, 100, "135240000000001", true) +
           Protocolo(outra, 539, "135240000000003") + "</retConsReciNFe>";
  };
  TRetConsReciDFe r;
  r.Leitor.Arquivo(resposta(104));
  ASSERT_TRUE(r.LerXML());
  ASSERT_EQ(r.ProtDFe.Count(), 2);
  EXPECT_EQ(r.ProtDFe.Items(0).chDFe, kChave);
  // Only the first protocol was built with cMsg. The second must read 0, which shows that the
  // value does not pass from one protocol to the next.
  EXPECT_EQ(r.ProtDFe.Items(0).cMSg, 7);
  EXPECT_EQ(r.ProtDFe.Items(0).Id, "ID135240000000001");
  EXPECT_EQ(r.ProtDFe.Items(1).cStat, 539);
  EXPECT_EQ(r.ProtDFe.Items(1).cMSg, 0);
  // Each item also keeps its own XML, beginning exactly at its opening tag.
  EXPECT_EQ(r.ProtDFe.Items(1).XMLprotDFe.find("<protNFe"), 0u);
  // With 105, batch still in processing, the reading succeeds but the protocols in the text are
  // ignored. Callers must look at cStat and not take an empty list for a failure.
  TRetConsReciDFe emProcessamento;
  emProcessamento.Leitor.Arquivo(resposta(105));
  ASSERT_TRUE(emProcessamento.LerXML());
  EXPECT_EQ(emProcessamento.ProtDFe.Count(), 0);
}

TEST(Respostas, EnvioDeLote) {
  TretEnvNFe r;
  r.Leitor.Arquivo("<retEnviNFe versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>103</cStat>"
                   "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF><infRec><nRec>351000012345678</nRec>"
                   "<tMed>1</tMed></infRec></retEnviNFe>");
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 103);
  // The receipt number and the waiting time stand inside infRec and are read into that group, not
  // into the answer itself.
  EXPECT_EQ(r.infRec.nRec, "351000012345678");
  EXPECT_EQ(r.infRec.tMed, 1);
  for (const char* ruim : {"", "<retEnviNFe><cStat>", "<!DOCTYPE a [<!ENTITY b \"c\">]><retEnviNFe/>"}) {
    TretEnvNFe t;
    t.Leitor.Arquivo(ruim);
    // Starts as true, so an exception cannot pass for a refusal.
    bool ok = true;
    EXPECT_NO_THROW(ok = t.LerXml());
    // 19 is the length of "<retEnviNFe><cStat>", 12 + 7. For that cut text the test asks only that
    // nothing is thrown; the empty text and the one with a DTD must also give false.
    if (std::string(ruim).size() != 19) {
      EXPECT_FALSE(ok) << ruim;
    }
  }
}

}  // namespace
