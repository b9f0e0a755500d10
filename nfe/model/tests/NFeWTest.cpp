// NF-e writer: the frame and its order, key and Id write-back, the ide and
// party groups by version, the supplement, signature and protocol blocks, and
// the processed-note builder. Checked against the official schemas and, for
// the signature, with xmlsec1.

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstdlib>
#include <string>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/model/tests/RelogioFixo.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Tells whether libxml2 can parse the text at all. It checks well-formedness alone, so a note with
// a wrong group order or an invalid value still passes here; those are left to the order checks
// and the schema tests.
bool BemFormado(const std::string& xml) {
  // Without the recover option libxml2 returns no document for malformed text, and that null is
  // the whole verdict. NONET keeps the parser off the network, and the other two flags keep its
  // messages out of the test output.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlFreeDoc(doc);
  return doc != nullptr;
}

class NFeW : public TesteComFuso {};

// Every group after the parties filled, so that each writer has something to write.
void PreencherGruposFinais(TNFe& n) {
  // One instalment of 21.00, the same amount the base note pays, as the vPag expected in
  // GruposPorVersao shows.
  n.Cobr.Dup.New() = {"001", rtl::TDateTime::EncodeDate(2024, 4, 15), Cur(21)};
  n.infIntermed.CNPJ = "11222333000181";
  n.infIntermed.idCadIntTran = "LOJA123";
  n.InfAdic.infCpl = "OBRIGADO PELA PREFERENCIA";
  n.exporta.UFSaidaPais = "SP";
  n.exporta.xLocExporta = "PORTO DE SANTOS";
  n.compra.xPed = "PED-1";
  n.cana.safra = "2023/2024";
  n.cana.ref = "03/2024";
  // The e-mail is mandatory once this group is written: ExecucoesRepetidasNaoAcumulamGrupos clears
  // it and gets exactly one alert. Dropping a field here can therefore break the tests that expect
  // a run without alerts.
  n.infRespTec.CNPJ = "11222333000181";
  n.infRespTec.xContato = "SUPORTE TRUMO";
  n.infRespTec.email = "suporte@trumo.com.br";
  n.infRespTec.fone = "1133334444";
}

// Fills the optional groups together and then walks a list of opening and closing marks, checking
// that each one starts no earlier than the one before it. A new group in the envelope needs its
// mark added at the right place in the list.
TEST_F(NFeW, OrdemDosGruposDoEnvelope) {
  TNFe n;
  PreencherNota(n);
  PreencherGruposFinais(n);
  // A street is enough to make the pick-up and delivery groups appear; LocaisDeRetiradaEEntrega
  // shows a blank street removing them.
  n.Retirada.xLgr = "RUA B";
  n.Entrega.xLgr = "RUA C";
  n.autXML.New().CNPJCPF = "11222333000181";
  n.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + std::string(60, '1');
  n.infNFeSupl.urlChave = "https://www.nfce.fazenda.sp.gov.br/consulta";
  Assinar(n);
  // The protocol number brings in the outer nfeProc and the closing protNFe, with the other
  // protocol fields not set here. Without it the text would start at NFe, and the first and the
  // last two marks would be missing.
  n.ProcNFe.nProt = "135240000000001";
  TNFeW w(n);
  // The result is not checked, because the case is about order and several groups above hold just
  // a field or two.
  w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  // These marks carry their attributes where the bare name would not be enough: a search for
  // "<NFe" alone, for instance, would say nothing about the namespace being on that element.
  const char* ordem[] = {"<nfeProc versao=\"4.00\" xmlns=", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                         "<infNFe versao=\"4.00\" Id=\"NFe", "<ide>", "<emit>", "<dest>", "<retirada>",
                         "<entrega>", "<autXML>", "<det nItem=\"1\">", "<total>", "<transp>", "<cobr>", "<pag>",
                         "<infIntermed>", "<infAdic>", "<exporta>", "<compra>", "<cana>", "<infRespTec>",
                         "</infNFe>", "<infNFeSupl>", "<Signature xmlns=", "</NFe>", "<protNFe versao=\"4.00\">",
                         "</nfeProc>"};
  std::size_t anterior = 0;
  for (const char* parte : ordem) {
    // The search restarts at the beginning, so it finds the first occurrence in the whole text. A
    // group written too early gives a smaller position than its predecessor and fails the
    // comparison below.
    const auto pos = xml.find(parte);
    // Stops the test at a missing mark. npos is the largest possible position, so storing it as
    // the previous one would make the following comparisons fail too and hide the real cause.
    ASSERT_NE(pos, std::string::npos) << parte;
    EXPECT_GE(pos, anterior) << parte;
    anterior = pos;
  }
  EXPECT_TRUE(BemFormado(xml));
}

// Writes the same filled note in the two older layouts. Both leave out the payment, intermediary
// and technical-contact groups for model 55 even though the data is there, and both keep indPag in
// the ide. The issue date is a bare date in 2.00 and a moment with its offset in 3.10.
TEST_F(NFeW, GruposPorVersao) {
  for (double versao : {2.00, 3.10}) {
    TNFe n;
    PreencherNota(n, versao);
    PreencherGruposFinais(n);
    TNFeW w(n);
    w.GerarXml();
    const std::string& xml = w.Gerador.ArquivoFormatoXML;
    EXPECT_FALSE(Contem(xml, "<pag>")) << versao;  // model 55 before 4.00
    EXPECT_FALSE(Contem(xml, "<infIntermed>")) << versao;
    EXPECT_FALSE(Contem(xml, "<infRespTec>")) << versao;
    EXPECT_TRUE(Contem(xml, "<indPag>0</indPag>")) << versao;
    EXPECT_TRUE(Contem(xml, versao < 3.00 ? "<dEmi>2024-03-15</dEmi>" : "<dhEmi>2024-03-15T10:20:30-03:00</dhEmi>"))
        << versao;
  }
  TNFe nfce;
  PreencherNota(nfce, 3.10);
  // Model 65 is the exception in 3.10: it does write the payment, with tPag and vPag directly
  // inside pag.
  nfce.Ide.modelo = 65;
  TNFeW w(nfce);
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<pag><tPag>01</tPag><vPag>21.00</vPag></pag>"));
}

// Follows the access key from the document to the text and back. The writer builds the key, stores
// Id, cNF and cDV in the note it was given, and writes the same values, so the three places must
// agree.
TEST_F(NFeW, ChaveEIdDevolvidosAoDocumento) {
  TNFe n;
  PreencherNota(n);
  TNFeW w(n);
  w.GerarXml();
  // 3 letters of the "NFe" prefix plus the 44 digits of the key.
  ASSERT_EQ(n.infNFe.ID.size(), 47u);
  EXPECT_EQ(n.infNFe.ID, "NFe" + w.ChaveNFe);
  EXPECT_TRUE(ConferirChaveAcesso(w.ChaveNFe));
  // The fixed head of the key: state 35, year and month 2403, the 14-digit CNPJ, model 55, series
  // 001 and number 000000123, which is 2+4+14+2+3+9 = 34 digits. The emission type takes position
  // 34, the numeric code positions 35 to 42 and the check digit position 43.
  EXPECT_EQ(w.ChaveNFe.substr(0, 34), "3524031122233300018155001000000123");
  // The base note brings no code, so a nonzero value here was put there by the writer.
  EXPECT_NE(n.Ide.cNF, 0);
  // Compared as a number because the field drops leading zeros; the text check further down
  // compares all eight digits.
  EXPECT_EQ(n.Ide.cNF, std::stoi(w.ChaveNFe.substr(35, 8)));
  EXPECT_EQ(n.Ide.cDV, w.ChaveNFe[43] - '0');
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  EXPECT_EQ(Entre(xml, "<cNF>", "</cNF>"), w.ChaveNFe.substr(35, 8));
  EXPECT_EQ(Entre(xml, "<cDV>", "</cDV>"), w.ChaveNFe.substr(43, 1));
  EXPECT_TRUE(Contem(xml, "Id=\"" + n.infNFe.ID + "\""));

  // Taken as a copy, since ChaveNFe is a member that the next run fills again. A writer that drew
  // a new code on every run would give the same note a second key.
  const std::string primeira = w.ChaveNFe;
  w.GerarXml();  // the code stored by the first run is kept
  EXPECT_EQ(w.ChaveNFe, primeira);
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, xml);

  TNFe fixa;
  PreencherNota(fixa);
  // A code supplied by the caller is used instead of a generated one and padded to eight digits:
  // 1234 becomes 00001234 in both the key and the cNF tag.
  fixa.Ide.cNF = 1234;
  TNFeW wf(fixa);
  wf.GerarXml();
  EXPECT_EQ(wf.ChaveNFe.substr(35, 8), "00001234");
  EXPECT_EQ(Entre(wf.Gerador.ArquivoFormatoXML, "<cNF>", "</cNF>"), "00001234");
}

// A writer used again for a shorter note writes over the room the longer one
// left: the text is the one a fresh writer gives, with nothing of the first.
TEST_F(NFeW, NotaMenorDepoisDeOutraSaiComoSozinha) {
  TNFe n;
  PreencherNota(n);
  PreencherGruposFinais(n);
  // Both notes get the same code. With generated codes the two keys could differ, and so would the
  // texts compared at the end.
  n.Ide.cNF = 1234;
  const std::string infCpl = n.InfAdic.infCpl;
  n.InfAdic.infCpl = std::string(3000, 'A');
  TNFeW w(n);
  w.GerarXml();
  // The size is saved now because the next run reuses the same string. It later proves that the
  // second text really was shorter, which is the condition this case is about.
  const std::size_t maior = w.Gerador.ArquivoFormatoXML.size();
  n.InfAdic.infCpl = infCpl;
  w.GerarXml();

  TNFe sozinha;
  PreencherNota(sozinha);
  PreencherGruposFinais(sozinha);
  sozinha.Ide.cNF = 1234;
  TNFeW ws(sozinha);
  ws.GerarXml();
  EXPECT_LT(w.Gerador.ArquivoFormatoXML.size(), maior);
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, ws.Gerador.ArquivoFormatoXML);
  EXPECT_TRUE(BemFormado(w.Gerador.ArquivoFormatoXML));
}

TEST_F(NFeW, ChaveDaNotaAvulsaLevaOCNPJDoOrgao) {
  TNFe n;
  PreencherNota(n);
  // With an agency CNPJ present, the 14 key digits after state and month come from the agency and
  // not from the issuer. Code that reads the issuer back from a key must allow for this.
  n.Avulsa.CNPJ = "46377222000129";
  n.Avulsa.xOrgao = "SEFAZ";
  TNFeW w(n);
  w.GerarXml();
  EXPECT_EQ(w.ChaveNFe.substr(6, 14), "46377222000129");
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<avulsa><CNPJ>46377222000129</CNPJ><xOrgao>SEFAZ</xOrgao>"));
}

// The present moment on a state's clock, whatever the computer's zone: the
// offsets of the setting apart, in whole hours.
TEST(FusoHorario, AgoraNoFusoDoEstado) {
  using M = TTimeZoneModoDeteccao;
  // A TDateTime value counts days, so an hour is 1/24 and a second is that divided by 3600.
  const double hora = 1.0 / 24, segundo = hora / 3600;
  // A manual offset of zero gives the baseline in UTC. The clock moves on between this call and
  // the next ones, hence the tolerance of two seconds.
  const double utc = AgoraNoFuso({M::tzManual, "+00:00"}, 35).Value();
  EXPECT_NEAR(AgoraNoFuso({M::tzManual, "-03:00"}, 35).Value(), utc - 3 * hora, 2 * segundo);
  EXPECT_NEAR(AgoraNoFuso({M::tzUF, ""}, 35).Value(), utc - 3 * hora, 2 * segundo) << "SP";
  EXPECT_NEAR(AgoraNoFuso({M::tzUF, ""}, 12).Value(), utc - 5 * hora, 2 * segundo) << "AC";
  // The date is passed along because a state's offset can depend on it, as with the summer time in
  // DataHoraComFusoPorVersao.
  EXPECT_EQ(GetUTC({M::tzUF, ""}, 13, rtl::TDateTime::EncodeDate(2024, 3, 15)), "-04:00");
}

// A fixed moment on a machine kept in Tokyo's zone: each state's wall time
// and offset by the state rule, the setting's text when manual, the
// machine's only when the setting says so.
TEST(FusoHorario, AgoraNaHoraDoEstadoComOutroFusoNaMaquina) {
  using M = TTimeZoneModoDeteccao;
  // The arguments are in UTC: 01:30 on the 11th. São Paulo, three hours behind, is still at 22:30
  // on the 10th, so a mix-up of zones shows in the day as well as in the hour.
  const TRelogioFixo relogio(2026, 3, 11, 1, 30, 0);  // 10:30 of the 11th in Tokyo
  struct Caso {
    TFusoHorario fuso;
    int cUF;
    const char* esperado;
  };
  const Caso casos[] = {
      {{M::tzUF, ""}, 35, "2026-03-10T22:30:00-03:00"},      // SP
      {{M::tzUF, ""}, 13, "2026-03-10T21:30:00-04:00"},      // AM
      {{M::tzUF, ""}, 12, "2026-03-10T20:30:00-05:00"},      // AC
      {{M::tzUF, ""}, 91, "2026-03-10T22:30:00-03:00"},      // the national environment counts as DF
      {{M::tzManual, "-02:00"}, 35, "2026-03-10T23:30:00-02:00"},
      {{M::tzSistema, ""}, 35, "2026-03-11T10:30:00+09:00"},  // the machine's: still the true moment
  };
  // The zone setting is shared by the whole program and this test changes it for each case, so it
  // is saved here and put back after the loop. The checks inside are EXPECT, which do not leave
  // the function, so the restoring line is reached even when a case fails.
  const TFusoHorario anterior = FusoHorarioAtual();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    // Must come before both checks. DataHoraComFuso takes no setting as argument and finds the
    // offset through the current one, as AgoraNaUF does for the time itself; only AgoraNoFuso is
    // handed the setting directly.
    DefinirFusoHorario(c.fuso);
    EXPECT_EQ(DataHoraComFuso(AgoraNoFuso(c.fuso, c.cUF), c.cUF), c.esperado);
    EXPECT_EQ(DataHoraComFuso(AgoraNaUF(c.cUF), c.cUF), c.esperado);
  }
  DefinirFusoHorario(anterior);
}

// The stored date and time are taken as local wall time: changing the state, the date or the
// setting changes the offset that follows, and 10:20:30 stays 10:20:30.
TEST_F(NFeW, DataHoraComFusoPorVersao) {
  TNFe n;
  PreencherNota(n);
  n.Ide.dSaiEnt = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 11, 0, 0);
  TNFeW w(n);
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhEmi>2024-03-15T10:20:30-03:00</dhEmi>"));
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhSaiEnt>2024-03-15T11:00:00-03:00</dhSaiEnt>"));
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "<dEmi>"));

  // The same note moves from -03:00 to -04:00 with nothing but the state code changed.
  n.Ide.cUF = 13;  // Amazonas
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhEmi>2024-03-15T10:20:30-04:00</dhEmi>"));
  n.Ide.cUF = 35;
  n.Ide.dEmi = rtl::TDateTime::EncodeDateTime(2018, 1, 10, 8, 0, 0);  // summer time then
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhEmi>2018-01-10T08:00:00-02:00</dhEmi>"));
  // A manual setting wins over the state rule and the summer time: the same moment that had -02:00
  // now gets -05:00.
  DefinirFusoHorario({TTimeZoneModoDeteccao::tzManual, "-05:00"});
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhEmi>2018-01-10T08:00:00-05:00</dhEmi>"));

  TNFe nfce;
  PreencherNota(nfce);
  // Model 65 leaves the exit time out even when it is filled in.
  nfce.Ide.modelo = 65;
  nfce.Ide.dSaiEnt = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 11, 0, 0);
  TNFeW wc(nfce);
  wc.GerarXml();
  EXPECT_FALSE(Contem(wc.Gerador.ArquivoFormatoXML, "dhSaiEnt"));
}

TEST_F(NFeW, Leiaute200) {
  TNFe n;
  PreencherNota(n, 0);  // an unset version is written as 2.00
  n.Ide.NFref.New().refNFe = "35240311222333000181550010000001231456789129";
  TNFeW w(n);
  w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  EXPECT_TRUE(Contem(xml, "<infNFe versao=\"2.00\" Id="));
  EXPECT_TRUE(Contem(xml, "<dEmi>2024-03-15</dEmi>"));
  // The bare name without its bracket also matches dhSaiEnt, so one check covers both the separate
  // hour and the combined form.
  EXPECT_FALSE(Contem(xml, "hSaiEnt"));
  EXPECT_FALSE(Contem(xml, "<idDest>"));
  EXPECT_FALSE(Contem(xml, "<indFinal>"));
  EXPECT_FALSE(Contem(xml, "<indPres>"));
  // In this layout the references sit between cMunFG and tpImp; Leiaute400NaIde expects them after
  // verProc. If the group were missing, the next check would fail, since npos is not less than a
  // real position.
  EXPECT_LT(xml.find("<cMunFG>"), xml.find("<NFref>"));
  EXPECT_LT(xml.find("</NFref>"), xml.find("<tpImp>"));
  // Before 3.10 the recipient carries no indicator and is taken as a taxpayer.
  EXPECT_FALSE(Contem(xml, "indIEDest"));
  // The writer changes the caller's document here: the indicator is set in the note itself
  // although no tag is written for it.
  EXPECT_EQ(n.Dest.indIEDest, TdfindIEDest::inContribuinte);
  EXPECT_TRUE(Contem(xml, "<IE/>"));

  // Layout 2.00 keeps the exit date and the exit hour in two fields and two tags, with no offset.
  n.Ide.dSaiEnt = rtl::TDateTime::EncodeDate(2024, 3, 16);
  n.Ide.hSaiEnt = rtl::TDateTime::EncodeTime(14, 5, 0);
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dSaiEnt>2024-03-16</dSaiEnt><hSaiEnt>14:05:00</hSaiEnt>"));
}

// Checks the 4.00 shape of the ide: no indPag, the destination and presence indicators present,
// and the references at the end of the group after verProc.
TEST_F(NFeW, Leiaute400NaIde) {
  TNFe n;
  PreencherNota(n);
  n.Ide.NFref.New().refNFe = "35240311222333000181550010000001231456789129";
  TNFeW w(n);
  w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  EXPECT_FALSE(Contem(xml, "<indPag>"));
  EXPECT_TRUE(Contem(xml, "<idDest>1</idDest>"));
  EXPECT_TRUE(Contem(xml, "<indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"));
  EXPECT_FALSE(Contem(xml, "indIntermed"));  // empty code: left out
  EXPECT_LT(xml.find("</verProc>"), xml.find("<NFref>"));
  // This choice is written as 0, so a zero is a real answer and differs from the unset value,
  // which leaves the tag out.
  n.Ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<indPres>1</indPres><indIntermed>0</indIntermed>"));
}

// The justification is what brings in the contingency pair. Without it dhCont is absent, and with
// it both tags are written, the date being mandatory from then on.
TEST_F(NFeW, ContingenciaComJustificativa) {
  TNFe n;
  PreencherNota(n);
  TNFeW w(n);
  w.GerarXml();
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "dhCont"));
  n.Ide.xJust = "FALHA NA COMUNICACAO COM A SEFAZ";
  w.GerarXml();
  // An unset entry time is an empty mandatory element, not a date of 1899.
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhCont/><xJust>FALHA"));
  // Comparing the whole list also proves that nothing was left over from the earlier run of the
  // same writer.
  EXPECT_EQ(w.Gerador.ListaDeAlertas,
            std::vector<std::string>{
                "TAG:<ide> ID:B28/dhCont(Data e Hora da entrada em contingência) - Nenhum valor informado."});
  n.Ide.dhCont = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 9, 0, 0);
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhCont>2024-03-15T09:00:00-03:00</dhCont><xJust>"));
}

// Covers the kinds of referenced document side by side. A wrong key or period raises an alert but
// is still written, so the caller sees both the message and the text it refers to.
TEST_F(NFeW, DocumentosReferenciados) {
  TNFe n;
  PreencherNota(n);
  // Each reference returned by New() is filled before New() is called again, so nothing here
  // depends on it staying valid while the collection grows.
  TNFrefCollectionItem& nfeComPontos = n.Ide.NFref.New();
  nfeComPontos.refNFe = "3524.0311.2223.3300.0181.5500.1000.0001.2314.5678.9129";
  nfeComPontos.refCTe = "35240311222333000181570010000001231456789126";
  n.Ide.NFref.New().refNFe = "35240311222333000181550010000001231456789121";  // wrong digit
  // The same wrong key as the item above, but in refNFeSig it raises no alert: the list at the end
  // has a single entry for an invalid key.
  n.Ide.NFref.New().refNFeSig = "35240311222333000181550010000001231456789121";
  TRefNF& papel = n.Ide.NFref.New().RefNF;
  // Filled by position: state, year and month, CNPJ, model, series, number. Model 1 comes out as
  // 01, while series 2 and number 456 are not padded.
  papel = {35, "2403", "11222333000181", 1, 2, 456};
  TRefNFP& produtor = n.Ide.NFref.New().RefNFP;
  // 2413 would be month 13 and gives the period alert. The 11-digit document is written as CPF,
  // where the 14-digit one above is written as CNPJ.
  produtor = {35, "2413", "52998224725", "123456789", "04", 1, 77};
  TRefECF& cupom = n.Ide.NFref.New().RefECF;
  cupom.modelo = TdfECFModRef::ECFModRef2D;
  // Short coupon numbers are padded with zeros in the text: 1 becomes 001 and 321 becomes 000321.
  cupom.nECF = "1";
  cupom.nCOO = "321";
  TNFeW w(n);
  w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  EXPECT_TRUE(Contem(xml, "<NFref><refNFe>35240311222333000181550010000001231456789129</refNFe>"
                          "<refCTe>35240311222333000181570010000001231456789126</refCTe></NFref>"));
  EXPECT_TRUE(Contem(xml, "<NFref><refNFe>35240311222333000181550010000001231456789121</refNFe></NFref>"));
  EXPECT_TRUE(Contem(xml, "<NFref><refNFeSig>35240311222333000181550010000001231456789121</refNFeSig></NFref>"));
  EXPECT_TRUE(Contem(xml, "<refNF><cUF>35</cUF><AAMM>2403</AAMM><CNPJ>11222333000181</CNPJ><mod>01</mod>"
                          "<serie>2</serie><nNF>456</nNF></refNF>"));
  EXPECT_TRUE(Contem(xml, "<refNFP><cUF>35</cUF><AAMM>2413</AAMM><CPF>52998224725</CPF><IE>123456789</IE>"
                          "<mod>04</mod><serie>1</serie><nNF>77</nNF></refNFP>"));
  EXPECT_TRUE(Contem(xml, "<refECF><mod>2D</mod><nECF>001</nECF><nCOO>000321</nCOO></refECF>"));
  const std::vector<std::string> esperados = {
      "TAG:<ide><NFref> ID:B13/refNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido.",
      "TAG:<ide><NFref><refNFP> ID:B20c/AAMM(Ano e Mês) - Periodo inválido."};
  EXPECT_EQ(w.Gerador.ListaDeAlertas, esperados);
}

// Goes one past each limit, 1000 references against 999 and 11 authorised parties against 10. Each
// excess costs one alert for the whole group and makes the run return false.
TEST_F(NFeW, MaximoDeReferenciasEAutorizados) {
  TNFe n;
  PreencherNota(n);
  // refNFeSig is used because its key is not checked; repeated ones in refNFe could add an alert
  // per item and spoil the count of two.
  for (int i = 0; i < 1000; ++i) n.Ide.NFref.New().refNFeSig = std::string(44, '1');
  for (int i = 0; i < 11; ++i) n.autXML.New().CNPJCPF = "11222333000181";
  TNFeW w(n);
  EXPECT_FALSE(w.GerarXml());
  ASSERT_EQ(w.Gerador.ListaDeAlertas.size(), 2u);
  EXPECT_EQ(w.Gerador.ListaDeAlertas[0],
            "TAG:<ide> ID:B12a/NFref(Quantidade de Documento Fiscal) - Número de ocorrências maior que o máximo "
            "permitido - Máximo 999.");
  EXPECT_EQ(w.Gerador.ListaDeAlertas[1],
            "TAG: ID:G50/autXML(Autorização para obter XML) - Número de ocorrências maior que o máximo permitido "
            "- Máximo 10.");
  std::size_t grupos = 0;
  for (auto p = w.Gerador.ArquivoFormatoXML.find("<autXML>"); p != std::string::npos;
       p = w.Gerador.ArquivoFormatoXML.find("<autXML>", p + 1))
    ++grupos;
  EXPECT_EQ(grupos, 11u);  // written all the same
}

TEST_F(NFeW, EmitenteSempreNoBrasil) {
  TNFe n;
  PreencherNota(n);
  // A foreign country code in the issuer is replaced by 1058 and BRASIL without an alert, because
  // the issuer's country is not taken from the note.
  n.Emit.enderEmit.cPais = 2496;
  n.Emit.IE = "ISENTO";
  TNFeW w(n);
  EXPECT_TRUE(w.GerarXml());
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  // The text between the marks is compared whole, so an extra tag, a missing one or a change of
  // order inside the issuer fails here.
  EXPECT_EQ(Entre(xml, "<emit>", "</emit>"),
            "<CNPJ>11222333000181</CNPJ><xNome>POSTO TRUMO LTDA</xNome><enderEmit><xLgr>AV PAULISTA</xLgr>"
            "<nro>1000</nro><xBairro>BELA VISTA</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
            "<CEP>01310100</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><fone>1133334444</fone></enderEmit>"
            "<IE>ISENTO</IE><CRT>3</CRT>");
}

// The recipient is optional for model 65 and mandatory for model 55. The same note is written
// three times: without a document number, with a CPF alone, and then as model 55 with the missing
// data reported.
TEST_F(NFeW, DestinatarioDaNFCe) {
  TNFe n;
  PreencherNota(n);
  n.Ide.modelo = 65;
  n.Dest.CNPJCPF = "";
  TNFeW w(n);
  w.GerarXml();
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "<dest>"));

  n.Dest.CNPJCPF = "52998224725";
  n.Dest.xNome = "";
  n.Dest.EnderDest.xLgr = "";
  // An inscription of blanks counts as empty. With the name and street empty as well, model 65
  // reduces the recipient to its CPF and the indicator, and raises no alert.
  n.Dest.IE = "   ";
  EXPECT_TRUE(w.GerarXml()) << Listar(w.Gerador.ListaDeAlertas);
  EXPECT_EQ(Entre(w.Gerador.ArquivoFormatoXML, "<dest>", "</dest>"),
            "<CPF>52998224725</CPF><indIEDest>9</indIEDest>");

  // The same empty fields now matter: the address is written with an empty street and the
  // inscription as an empty element.
  n.Ide.modelo = 55;
  n.Dest.CNPJCPF = "";
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dest>"));
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<enderDest><xLgr/>"));
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<IE/>"));
  // Searched for in the list instead of comparing the list whole, because the other fields cleared
  // above may bring alerts of their own.
  EXPECT_NE(std::find(w.Gerador.ListaDeAlertas.begin(), w.Gerador.ListaDeAlertas.end(),
                      "TAG:<dest><enderDest> ID:E06/xLgr(Logradouro) - Nenhum valor informado."),
            w.Gerador.ListaDeAlertas.end());
}

// In the test environment the recipient's name is replaced by a fixed text, so an empty name
// neither raises an alert nor reaches the note.
TEST_F(NFeW, DestinatarioEmHomologacao) {
  TNFe n;
  PreencherNota(n);
  n.Ide.tpAmb = TdfTipoAmbiente::taHomologacao;
  n.Dest.xNome = "";
  TNFeW w(n);
  EXPECT_TRUE(w.GerarXml());
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML,
                     "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"));
}

// A country other than Brazil switches the address to the foreign form: the municipality and state
// of the base note give way to 9999999, EXTERIOR and EX, while the country is written as given.
// The empty document number becomes an empty idEstrangeiro, which is accepted without an alert.
TEST_F(NFeW, CompradorEstrangeiro) {
  TNFe n;
  PreencherNota(n);
  n.Dest.CNPJCPF = "";
  n.Dest.EnderDest.cPais = 2496;
  n.Dest.EnderDest.xPais = "ESTADOS UNIDOS";
  TNFeW w(n);
  EXPECT_TRUE(w.GerarXml()) << Listar(w.Gerador.ListaDeAlertas);
  const std::string dest = Entre(w.Gerador.ArquivoFormatoXML, "<dest>", "</dest>");
  // rfind limited to position 0 is a test for how the text begins: the identifier must come first
  // and the name right after it.
  EXPECT_EQ(dest.rfind("<idEstrangeiro/><xNome>FULANO DE TAL</xNome>", 0), 0u) << dest;
  EXPECT_TRUE(Contem(dest, "<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"));
  EXPECT_TRUE(Contem(dest, "<cPais>2496</cPais><xPais>ESTADOS UNIDOS</xPais>"));

  n.Dest.EnderDest.cPais = 1234;  // not a country
  w.GerarXml();
  EXPECT_EQ(w.Gerador.ListaDeAlertas,
            std::vector<std::string>{"TAG:<dest><enderDest> ID:E14/cPais(Código do País) - Conteúdo inválido."});
}

// One row of the table for the recipient's indicator and inscription, which depend on the layout
// version, the indicator and the text of the inscription together.
struct CasoIE {
  // Becomes part of the test's name, so googletest needs it to be unique and made of letters,
  // digits or underscores.
  const char* nome;
  double versao;
  TdfindIEDest indicador;
  const char* IE;
  const char* trecho;  // the dest text after enderDest
};

class IndicadorIE : public NFeW, public testing::WithParamInterface<CasoIE> {};

// Compares everything between the end of the address and the end of the recipient, so a row also
// states which tags must be absent.
TEST_P(IndicadorIE, EscreveIndicadorEInscricao) {
  const CasoIE& c = GetParam();
  TNFe n;
  PreencherNota(n, c.versao);
  n.Dest.indIEDest = c.indicador;
  n.Dest.IE = c.IE;
  TNFeW w(n);
  w.GerarXml();
  EXPECT_EQ(Entre(w.Gerador.ArquivoFormatoXML, "</enderDest>", "</dest>"), c.trecho);
}

// An exempt recipient loses the inscription given, 123. A non-contributor without one has no tag
// in 3.10 but an empty one in 2.00, which has no indicator. Punctuation is removed from a number,
// while the word ISENTO is kept as it stands.
INSTANTIATE_TEST_SUITE_P(
    Casos, IndicadorIE,
    testing::Values(CasoIE{"IsentoEm400", 4.00, TdfindIEDest::inIsento, "123", "<indIEDest>2</indIEDest>"},
                    CasoIE{"NaoContribuinteSemIE310", 3.10, TdfindIEDest::inNaoContribuinte, "",
                           "<indIEDest>9</indIEDest>"},
                    CasoIE{"NaoContribuinteSemIE200", 2.00, TdfindIEDest::inNaoContribuinte, "", "<IE/>"},
                    CasoIE{"ContribuinteComMascara", 4.00, TdfindIEDest::inContribuinte, "110.042.490.114",
                           "<indIEDest>1</indIEDest><IE>110042490114</IE>"},
                    CasoIE{"IsentoPorTexto", 4.00, TdfindIEDest::inNaoContribuinte, "ISENTO",
                           "<indIEDest>9</indIEDest><IE>ISENTO</IE>"}),
    [](const testing::TestParamInfo<CasoIE>& i) { return std::string(i.param.nome); });

// Both places go through the same rules: 14 digits give a CNPJ and 11 a CPF, an empty inscription
// is left out, and the municipality code has its check digit verified. 3550308 passes, 3550309
// raises the single alert.
TEST_F(NFeW, LocaisDeRetiradaEEntrega) {
  TNFe n;
  PreencherNota(n);
  n.Retirada.CNPJCPF = "11222333000181";
  n.Retirada.xLgr = "RUA B";
  n.Retirada.nro = "1";
  n.Retirada.xBairro = "CENTRO";
  n.Retirada.cMun = 3550308;
  n.Retirada.xMun = "SAO PAULO";
  n.Retirada.UF = "SP";
  n.Retirada.IE = "ISENTO";
  n.Entrega.CNPJCPF = "52998224725";
  n.Entrega.xLgr = "RUA C";
  n.Entrega.nro = "2";
  n.Entrega.xBairro = "CENTRO";
  n.Entrega.cMun = 3550309;  // wrong check digit
  n.Entrega.xMun = "SAO PAULO";
  n.Entrega.UF = "SP";
  n.Entrega.IE = "";
  TNFeW w(n);
  EXPECT_FALSE(w.GerarXml());
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  EXPECT_TRUE(Contem(xml, "<retirada><CNPJ>11222333000181</CNPJ><xLgr>RUA B</xLgr><nro>1</nro>"
                          "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                          "<IE>ISENTO</IE></retirada>"));
  EXPECT_TRUE(Contem(xml, "<entrega><CPF>52998224725</CPF><xLgr>RUA C</xLgr>"));
  EXPECT_FALSE(Contem(Entre(xml, "<entrega>", "</entrega>"), "<IE"));
  EXPECT_EQ(w.Gerador.ListaDeAlertas,
            std::vector<std::string>{"TAG:<entrega> ID:G07/cMun(Código do município) - Conteúdo inválido."});

  // The street decides whether a place is written. A blank one counts as empty, and the other
  // fields, still filled, do not bring the group back.
  n.Entrega.xLgr = " ";
  n.Retirada.xLgr = "";
  w.GerarXml();
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "<entrega>"));
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "<retirada>"));
}

// For a Brazilian address a zero municipality is written as it is and reported, unlike the foreign
// address, where the code is replaced.
TEST_F(NFeW, MunicipioZeroNoBrasilEhAlertado) {
  TNFe n;
  PreencherNota(n);
  n.Dest.EnderDest.cMun = 0;
  TNFeW w(n);
  EXPECT_FALSE(w.GerarXml());
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<enderDest><xLgr>RUA A</xLgr><nro>10</nro><xBairro>CENTRO</xBairro><cMun>0</cMun>"));
  EXPECT_EQ(w.Gerador.ListaDeAlertas,
            std::vector<std::string>{"TAG:<dest><enderDest> ID:E10/cMun(Código do município) - Conteúdo inválido."});
}

TEST_F(NFeW, SuplementoDaNFCeNaoQuebraODocumento) {
  TNFe n;
  PreencherNota(n);
  n.Ide.modelo = 65;
  // This form separates its values with bars and holds no character special to XML, so it is
  // expected as plain text.
  const std::string novo = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + std::string(44, '3') +
                           "|2|2|1|ABCDEF0123456789ABCDEF0123456789ABCDEF01";
  n.infNFeSupl.qrCode = novo;
  n.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
  TNFeW w(n);
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<infNFeSupl><qrCode>" + novo + "</qrCode><urlChave>" +
                                                      n.infNFeSupl.urlChave + "</urlChave></infNFeSupl>"));
  // This form joins its parameters with &, which would break the document if written raw; the text
  // is expected inside a CDATA section, unchanged.
  const std::string antigo = "https://nfce.fazenda.sp.gov.br/qrcode?chNFe=" + std::string(44, '3') +
                             "&nVersao=100&tpAmb=2&cDest=52998224725&dhEmi=323031&vNF=50.00&cHashQRCode=ABC";
  n.infNFeSupl.qrCode = antigo;
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<qrCode><![CDATA[" + antigo + "]]></qrCode>"));
  EXPECT_TRUE(BemFormado(w.Gerador.ArquivoFormatoXML));

  // A text that could close the section is escaped instead of wrapped.
  n.infNFeSupl.qrCode = antigo + "]]></qrCode><x>" + std::string(20, 'y');
  n.infNFeSupl.urlChave = "https://x.gov.br/c?a=1&b=<2>";
  w.GerarXml();
  EXPECT_TRUE(BemFormado(w.Gerador.ArquivoFormatoXML));
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "<x>"));
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<urlChave>https://x.gov.br/c?a=1&amp;b=&lt;2&gt;</urlChave>"));
}

// With the signature values empty the note has no trace of the block. Once they are filled, the
// writer sets the reference itself to # plus the note's Id, in the text and in the Signature
// object.
TEST_F(NFeW, BlocoDeAssinatura) {
  TNFe n;
  PreencherNota(n);
  TNFeW w(n);
  w.GerarXml();
  EXPECT_FALSE(Contem(w.Gerador.ArquivoFormatoXML, "Signature"));
  n.Signature.DigestValue = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";
  n.Signature.SignatureValue = "c2lnbmF0dXJl";
  n.Signature.X509Certificate = "Y2VydA==";
  w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  // Empty elements are spelled with an opening and a closing tag, as canonical XML does, not in
  // the short form used for empty fields elsewhere in the note. The Id is read after the run, when
  // the writer has already stored it.
  const std::string esperado =
      "</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
      "<Reference URI=\"#" + n.infNFe.ID + "\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
      "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
      "<DigestValue>q1qBY4jSCSNiuySvAeDLbmXmtT4=</DigestValue></Reference></SignedInfo>"
      "<SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate>"
      "</X509Data></KeyInfo></Signature></NFe>";
  EXPECT_TRUE(Contem(xml, esperado)) << xml.substr(xml.find("</infNFe>"));
  EXPECT_EQ(n.Signature.URI, "#" + n.infNFe.ID);
}

// Every group closes what it opened, attributes or not: nothing is carried
// from one run into the next one's alerts.
TEST_F(NFeW, ExecucoesRepetidasNaoAcumulamGrupos) {
  TNFe n;
  PreencherNota(n);
  PreencherGruposFinais(n);
  n.cana.fordia.New() = {1, Cur(2)};
  n.InfAdic.obsFisco.New() = {"Campo", "Texto"};
  Assinar(n);
  TNFeW w(n);
  // The starting point must be free of alerts, so that the one expected at the end can be due to
  // the cleared e-mail alone.
  ASSERT_TRUE(w.GerarXml()) << Listar(w.Gerador.ListaDeAlertas);
  const std::string primeira = w.Gerador.ArquivoFormatoXML;
  for (int i = 0; i < 3; ++i) w.GerarXml();
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeira);
  // TagNivel holds the path of open groups that the alerts print after TAG:. It has to be empty
  // when a run ends, in the note's generator and in the signature's own one.
  EXPECT_EQ(w.Gerador.TagNivel, "");
  EXPECT_EQ(n.Signature.Gerador.TagNivel, "");
  // A level left open by an earlier run would show up in this message before <infRespTec>.
  n.infRespTec.email = "";
  w.GerarXml();
  EXPECT_EQ(w.Gerador.ListaDeAlertas,
            std::vector<std::string>{
                "TAG:<infRespTec> ID:#084/email(Endereço de E-mail) - Nenhum valor informado."});
}

// Used directly, the signature object writes the whole block and returns true even with empty
// values. Leaving the block out of an unsigned note is therefore the note writer's decision, as
// BlocoDeAssinatura shows.
TEST(Assinatura, ValoresVaziosGeramBlocoCompleto) {
  TSignature s;
  s.URI = "#NFe1";
  EXPECT_TRUE(s.GerarXML());
  const std::string& xml = s.Gerador.ArquivoFormatoXML;
  EXPECT_TRUE(Contem(xml, "<DigestValue></DigestValue>"));
  EXPECT_TRUE(Contem(xml, "<SignatureValue></SignatureValue>"));
  EXPECT_TRUE(Contem(xml, "<X509Certificate></X509Certificate>"));
  EXPECT_TRUE(BemFormado(xml));
  EXPECT_TRUE(s.GerarXML());  // a second run starts afresh
  EXPECT_EQ(s.Gerador.ArquivoFormatoXML, xml);
}

TEST_F(NFeW, ProtocoloDaNotaAutorizada) {
  TNFe n;
  PreencherNota(n);
  n.ProcNFe.tpAmb = TdfTipoAmbiente::taHomologacao;
  n.ProcNFe.verAplic = "SP_NFE_PL009_V4";
  n.ProcNFe.chNFe = "35240311222333000181550010000001231456789129";
  n.ProcNFe.dhRecbto = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 21, 0);
  n.ProcNFe.nProt = "135240000000001";
  n.ProcNFe.digVal = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";
  n.ProcNFe.cStat = 100;
  n.ProcNFe.xMotivo = "Autorizado o uso da NF-e";
  TNFeW w(n);
  w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  EXPECT_EQ(xml.rfind("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe ", 0), 0u);
  // The two optional message tags are absent here: infProt closes right after xMotivo until cMsg
  // and xMsg are filled below.
  EXPECT_TRUE(Contem(xml, "</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>35240311222333000181550010000001231456789129</chNFe>"
                          "<dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
                          "<digVal>q1qBY4jSCSNiuySvAeDLbmXmtT4=</digVal><cStat>100</cStat>"
                          "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>"));
  n.ProcNFe.cMsg = 200;
  n.ProcNFe.xMsg = "Mensagem & aviso";
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "</xMotivo><cMsg>200</cMsg><xMsg>Mensagem &amp; aviso</xMsg></infProt>"));
  EXPECT_TRUE(BemFormado(w.Gerador.ArquivoFormatoXML));
  // Before layout 3.10 the receipt time is written without an offset; the same moment had -03:00
  // in the 4.00 text above.
  n.infNFe.Versao(3.00);
  w.GerarXml();
  EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhRecbto>2024-03-15T10:21:00</dhRecbto>"));
}

TEST(ProcNFe, RecortaANotaEJuntaOProtocolo) {
  TProcNFe p;
  p.Versao = "4.00";
  // The declaration before the note and the line break after it must both disappear, since an XML
  // declaration is allowed only at the very start of a document.
  p.XML_NFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a/></NFe>\n";
  p.XML_prot = "<protNFe versao=\"4.00\"><infProt/></protNFe>";
  EXPECT_TRUE(p.GerarXML());
  EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
            "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a/></NFe><protNFe versao=\"4.00\"><infProt/></protNFe>"
            "</nfeProc>");
  EXPECT_TRUE(p.GerarXML());  // a second run gives the same text
  // Searching from position 1 skips the declaration at the start, so a hit would be a second one
  // further in.
  EXPECT_EQ(p.Gerador.ArquivoFormatoXML.find("<?xml", 1), std::string::npos);

  // With no protocol there is nothing to join: the call succeeds and the text is empty, with the
  // result of the earlier run gone. The missing note below is treated differently and returns
  // false.
  p.XML_prot.clear();
  EXPECT_TRUE(p.GerarXML());
  EXPECT_EQ(p.Gerador.ArquivoFormatoXML, "");

  p.XML_prot = "<protNFe/>";
  p.XML_NFe = "<nota/>";
  EXPECT_FALSE(p.GerarXML());  // a text without the note is not passed off as a processed note
}

// ---- Independent checks: official schemas and xmlsec1 ----

TEST_F(NFeW, NotaValidaNoSchemaOficial) {
  PULAR_SEM_SCHEMAS();
  TNFe n;
  PreencherNota(n);
  n.Ide.NFref.New().refNFe = "35240311222333000181550010000001231456789129";
  // Filled by position, with empty texts and zeros for the optional fields, so the order of the
  // fields in the type matters here. It sets the whole place, leaving nothing from an earlier
  // value.
  n.Retirada = {"11222333000181", "", "RUA B", "1", "", "CENTRO", 3550308, "SAO PAULO", "SP", 0, 0, "", "", "", ""};
  n.autXML.New().CNPJCPF = "52998224725";
  // The official schema requires a Signature element, so the note needs one before it is written,
  // even though the schema does not verify it.
  Assinar(n);
  TNFeW w(n);
  EXPECT_TRUE(w.GerarXml()) << Listar(w.Gerador.ListaDeAlertas);
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(w.Gerador.ArquivoFormatoXML, "nfe_v4.00.xsd", erros)) << erros;

  TNFe nfce;
  PreencherNota(nfce);
  nfce.Ide.modelo = 65;
  nfce.Ide.tpImp = TdfTipoImpressao::tiNFCe;
  // Model 65 without a recipient, which leaves the dest group out and must still be valid.
  nfce.Dest.CNPJCPF = "";
  nfce.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + std::string(44, '3') +
                           "|2|2|1|ABCDEF0123456789ABCDEF0123456789ABCDEF01";
  nfce.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
  Assinar(nfce);
  TNFeW wc(nfce);
  EXPECT_TRUE(wc.GerarXml());
  // Emptied so that a failure of the second note cannot show messages from the first.
  erros.clear();
  EXPECT_TRUE(ValidaNoSchema(wc.Gerador.ArquivoFormatoXML, "nfe_v4.00.xsd", erros)) << erros;
}

TEST_F(NFeW, NotaProcessadaValidaNoSchemaOficial) {
  PULAR_SEM_SCHEMAS();
  TNFe n;
  PreencherNota(n);
  Assinar(n);
  TNFeW w(n);
  w.GerarXml();
  TProcNFe p;
  p.Versao = "4.00";
  // No protocol number has been set yet, so the writer gives the bare note and TProcNFe adds the
  // envelope. Filling it earlier would put one envelope inside another.
  p.XML_NFe = w.Gerador.ArquivoFormatoXML;
  p.XML_prot = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>" +
               w.ChaveNFe + "</chNFe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
               "<digVal>q1qBY4jSCSNiuySvAeDLbmXmtT4=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
               "</xMotivo></infProt></protNFe>";
  ASSERT_TRUE(p.GerarXML());
  std::string erros;
  EXPECT_TRUE(ValidaNoSchema(p.Gerador.ArquivoFormatoXML, "procNFe_v4.00.xsd", erros)) << erros;

  // The writer's own envelope for an authorised note is the same document.
  n.ProcNFe.nProt = "135240000000001";
  // Stays right for the next run because the numeric code stored by the first one is kept, and the
  // key with it.
  n.ProcNFe.chNFe = w.ChaveNFe;
  n.ProcNFe.verAplic = "SP_NFE_PL009_V4";
  n.ProcNFe.tpAmb = TdfTipoAmbiente::taHomologacao;
  n.ProcNFe.digVal = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";
  n.ProcNFe.cStat = 100;
  n.ProcNFe.xMotivo = "Autorizado o uso da NF-e";
  n.ProcNFe.dhRecbto = rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 21, 0);
  w.GerarXml();
  erros.clear();
  EXPECT_TRUE(ValidaNoSchema(w.Gerador.ArquivoFormatoXML, "procNFe_v4.00.xsd", erros)) << erros;
}

// "command -v" is built into the shell, which std::system starts; it returns zero when the program
// is found. The argument goes into the command line as it is, so it should be a plain program
// name.
bool TemComando(const char* comando) {
  return std::system((std::string("command -v ") + comando + " >/dev/null 2>&1").c_str()) == 0;
}

// The block written from the values read back out of a real signature must
// verify: same reference, algorithms and canonical form as what was signed.
TEST_F(NFeW, AssinaturaReescritaConfereNoXmlsec1) {
  if (!TemComando("xmlsec1") || !TemComando("openssl")) GTEST_SKIP() << "xmlsec1 or openssl not installed";
  testing_support::TempDir pasta;
  const std::string chave = pasta.File("chave.pem"), certificado = pasta.File("cert.pem");
  // Makes a key and a self-signed certificate for this run. Being self-signed, the certificate can
  // also serve as the trusted root when the signature is verified.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=teste -keyout " +
                         chave + " -out " + certificado + " >/dev/null 2>&1")
                            .c_str()),
            0);
  TNFe n;
  PreencherNota(n);
  TNFeW w(n);
  w.GerarXml();
  std::string xml = w.Gerador.ArquivoFormatoXML;
  // The template goes in after infNFe and just before the end of NFe, where the writer puts its
  // own block. It refers to the Id, which is why the note has to be written once beforehand.
  xml.insert(xml.find("</NFe>"), MontarModeloAssinatura(n.infNFe.ID, true, "", ""));
  testing_support::WriteFile(pasta.File("modelo.xml"), xml);
  // The XML has no DTD, so xmlsec1 cannot know by itself that Id is an identifier. Without this
  // option the reference to #NFe... would not be found.
  const std::string idAttr = " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe ";
  // The certificate after the comma makes xmlsec1 put it into the signed file, from where it is
  // read back below.
  ASSERT_EQ(std::system(("xmlsec1 --sign --privkey-pem " + chave + "," + certificado + idAttr + "--output " +
                         pasta.File("assinado.xml") + " " + pasta.File("modelo.xml") + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string assinado = testing_support::ReadFile(pasta.File("assinado.xml"));
  n.Signature.DigestValue = Entre(assinado, "<DigestValue>", "</DigestValue>");
  n.Signature.SignatureValue = Entre(assinado, "<SignatureValue>", "</SignatureValue>");
  n.Signature.X509Certificate = Entre(assinado, "<X509Certificate>", "</X509Certificate>");
  // The note is written afresh and not copied from the signed file. The digest can match only if
  // infNFe comes out the same as in the first run, which the stored numeric code makes possible.
  ASSERT_TRUE(w.GerarXml());
  testing_support::WriteFile(pasta.File("reescrito.xml"), w.Gerador.ArquivoFormatoXML);
  const std::string verificar = "xmlsec1 --verify --trusted-pem " + certificado + idAttr;
  EXPECT_EQ(std::system((verificar + pasta.File("reescrito.xml") + " >/dev/null 2>&1").c_str()), 0);

  // A changed note no longer verifies with the same block.
  n.Ide.natOp = "OUTRA OPERACAO";
  w.GerarXml();
  testing_support::WriteFile(pasta.File("alterado.xml"), w.Gerador.ArquivoFormatoXML);
  EXPECT_NE(std::system((verificar + pasta.File("alterado.xml") + " >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
