// Event batch: every event type's request, signed, against its official
// schema; the Ids, authors and file names; and the reader taking back what the
// writer wrote, with the authority's answers and bad input.

#include <gtest/gtest.h>

#include <functional>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/RetEventoNFe.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Dates in the state's time, whatever the machine's zone, for one test.
struct FusoUF {
  // The member initializer runs before the constructor body, so the zone in force is saved before
  // the state's zone replaces it. The destructor puts it back when the test's scope ends, even on
  // an early return from a failed ASSERT.
  TFusoHorario anterior = FusoHorarioAtual();
  FusoUF() { DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""}); }
  ~FusoUF() { DefinirFusoHorario(anterior); }
};

// The same arguments give the same key, so the tests call this again for the expected value
// instead of passing the key around. Series, model and issuer document vary because the author and
// the file name checks depend on them.
std::string Chave(int serie = 1, int modelo = 55, const char* documento = "11222333000181") {
  return MontarChaveAcesso(35, serie, 123, 1, 12345678, modelo, kDataHoraTeste, documento);
}

// Appends an event with the fields common to every type; the caller adds what its type needs in
// detEvento. The item belongs to the batch, so the reference is good only while the batch lives.
// IdsAutoresEAlertas goes on using earlier references after adding more events, and so relies on
// the collection not moving its items.
TInfEventoCollectionItem& NovoEvento(TEventoNFe& lote, TdfTpEvento tipo, const std::string& chave = Chave()) {
  TInfEventoCollectionItem& item = lote.Evento.New();
  TInfEvento& e = item.InfEvento;
  e.tpAmb = TdfTipoAmbiente::taHomologacao;
  e.chNFe = chave;
  e.CNPJ = "11222333000181";
  e.dhEvento = kDataHoraTeste;
  e.tpEvento = tipo;
  e.nSeqEvento = 1;
  return item;
}

// One row of the parametrized test. The function fills only the details of its event type, since
// NovoEvento has already set the common fields, and schema names the file the signed batch is
// validated against.
struct CasoEvento {
  const char* nome;
  TdfTpEvento tipo;
  const char* schema;
  std::function<void(TDetEvento&)> preencher;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the struct as raw bytes instead of the case's name.
void PrintTo(const CasoEvento& c, std::ostream* os) { *os << c.nome; }

// A new event type is covered by adding a row here. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits or underscores. The lambdas run inside the test
// body, not while this table is built.
std::vector<CasoEvento> Casos() {
  using enum TdfTpEvento;
  return {
      {"CartaDeCorrecao", teCCe, "envCCe_v1.00.xsd",
       [](TDetEvento& d) {
         d.xCorrecao = "Correcao do endereco de entrega & complemento";
         d.xCondUso("");
       }},
      {"Cancelamento", teCancelamento, "envEventoCancNFe_v1.00.xsd",
       [](TDetEvento& d) {
         d.nProt = "135240000012345";
         d.xJust = "Erro na digitacao dos valores";
       }},
      {"CancelamentoPorSubstituicao", teCancSubst, "envEventoCancSubst_v1.00.xsd",
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "TrumoADM 1.0";
         d.nProt = "135240000012345";
         d.xJust = "Nota substituida por outra emitida";
         // Series 2 and model 65 make this key differ from the event's own Chave(), so a writer
         // that mixed up the two notes would put the wrong key in the reference.
         d.chNFeRef = Chave(2, 65);
       }},
      {"Confirmacao", teManifDestConfirmacao, "envConfRecebto_v1.00.xsd", [](TDetEvento&) {}},
      {"Ciencia", teManifDestCiencia, "envConfRecebto_v1.00.xsd", [](TDetEvento&) {}},
      {"Desconhecimento", teManifDestDesconhecimento, "envConfRecebto_v1.00.xsd", [](TDetEvento&) {}},
      {"OperacaoNaoRealizada", teManifDestOperNaoRealizada, "envConfRecebto_v1.00.xsd",
       [](TDetEvento& d) { d.xJust = "Mercadoria devolvida ao remetente"; }},
      {"EPEC", teEPECNFe, "envEPEC_v1.00.xsd",
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "TrumoADM 1.0";
         d.dhEmi = kDataHoraTeste;
         d.IE = "110042490114";
         d.dest.UF = "SP";
         d.dest.CNPJCPF = "52998224725";
         d.vNF = rtl::Currency::FromInt(100);
         d.vICMS = rtl::Currency::FromInt(18);
       }},
      {"PedidoDeProrrogacao", tePedProrrog1, "envEvento_v1.00.xsd",
       [](TDetEvento& d) {
         d.nProt = "135240000012345";
         TitemPedidoCollectionItem& i = d.itemPedido.New();
         i.numItem = 1;
         i.qtdeItem = rtl::Currency::FromInt(2);
       }},
      {"CancelamentoDeProrrogacao", teCanPedProrrog1, "envEvento_v1.00.xsd",
       [](TDetEvento& d) {
         // The cancelled request is named by its Id, in the same layout the test asserts for
         // generated Ids: "ID", six digits of event type, the 44-digit key and a two-digit
         // sequence.
         d.idPedidoCancelado = "ID111500" + Chave() + "01";
         d.nProt = "135240000012345";
       }},
      {"ComprovanteDeEntrega", teComprEntregaNFe, "envEvento_v1.00.xsd",
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "TrumoADM 1.0";
         d.dhEntrega = kDataHoraTeste;
         d.nDoc = "12345678";
         d.xNome = "FULANO DE TAL";
         d.latGPS = -23.5613;
         d.longGPS = -46.6565;
         d.hashComprovante = "q1qBY4jSCSNiuySvAeDLbmXmtT4=";
         d.dhHashComprovante = kDataHoraTeste;
       }},
      {"CancelamentoDoComprovante", teCancComprEntregaNFe, "envEvento_v1.00.xsd",
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "TrumoADM 1.0";
         d.nProtEvento = "135240000012346";
       }},
      {"AtorInteressado", teAtorInteressadoNFe, "envEvento_v1.00.xsd",
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "TrumoADM 1.0";
         // Two entries go in, one with a 14-digit document and one with 11 digits. The round trip
         // below expects a single entry to come back.
         d.autXML.New().CNPJCPF = "11444777000161";
         d.autXML.New().CNPJCPF = "52998224725";
         d.tpAutorizacao = TAutorizacao::taPermite;
       }},
  };
}

// TesteComFuso already derives from testing::Test, so only the parameter interface is mixed in.
// Using TestWithParam here would bring in a second Test base.
class EventoNoSchema : public TesteComFuso, public testing::WithParamInterface<CasoEvento> {};

// Takes one event type through the whole path: generate, sign, verify, validate, read back and
// compare with the object that was written. Each stage works on the text the stage before it
// produced.
TEST_P(EventoNoSchema, AssinadoValidaELeDeVolta) {
  const CasoEvento& c = GetParam();
  TEventoNFe lote;
  lote.idLote = 42;
  TInfEventoCollectionItem& item = NovoEvento(lote, c.tipo);
  c.preencher(item.InfEvento.detEvento);
  // This must come before the Id checks: NovoEvento leaves the id unset, and generating the XML is
  // what fills it in the item. The alerts are printed because they tell which field was refused.
  ASSERT_TRUE(lote.GerarXML()) << Listar(lote.Gerador.ListaDeAlertas);
  const std::string xml = lote.Gerador.ArquivoFormatoXML;
  // For the correction letter with sequence 1 this gives "ID110110", then the 44-digit key, then
  // "01": 2 + 6 + 44 + 2 = 54 characters.
  EXPECT_EQ(item.InfEvento.id, "ID" + TpEventoToStr(c.tipo) + Chave() + "01");

  TDFeSSL ssl;
  // The certificate and its password have to be set before signing. They come from the test chain,
  // so no installed certificate is needed.
  ssl.DadosPFX(testing_support::CadeiaTeste().Pfx);
  ssl.Senha(testing_support::CadeiaTeste().Senha);
  const std::string assinado = ssl.Assinar(xml, "evento", "infEvento");
  std::string erros;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinado, erros, "infEvento")) << erros;
  // Only the schema check depends on the official files being present; signing and reading back
  // are tested on a machine without them too.
  if (!testing_support::NfeSchemasDir().empty()) {
    EXPECT_TRUE(ValidaNoSchema(assinado, c.schema, erros)) << erros << "\n" << assinado;
  }

  TEventoNFe lido;
  ASSERT_TRUE(lido.LerXMLFromString(assinado));
  const TInfEvento& e = lido.Evento.Items(0).InfEvento;
  EXPECT_EQ(e.id, item.InfEvento.id);
  EXPECT_EQ(e.tpEvento, c.tipo);
  EXPECT_EQ(e.chNFe, Chave());
  // The raw date values are compared, so writing the date with its offset and reading it back must
  // land on exactly the same instant in the zone of the test.
  EXPECT_EQ(e.dhEvento.Value(), kDataHoraTeste.Value());
  // No case sets cOrgao on the event, so 35, the state number the key was built with, has to come
  // out of the writing and reading themselves.
  EXPECT_EQ(e.cOrgao(), 35);
  EXPECT_EQ(e.versaoEvento, "1");
  const TDetEvento& d = e.detEvento;
  // The comparisons run for all the cases, including fields a case did not fill. Those must come
  // back as they are in a fresh event, which catches a reader that puts a value in the wrong
  // field.
  const TDetEvento& o = item.InfEvento.detEvento;
  EXPECT_EQ(d.descEvento, item.InfEvento.DescEvento());
  EXPECT_EQ(d.xCorrecao, o.xCorrecao);
  EXPECT_EQ(d.nProt, o.nProt);
  EXPECT_EQ(d.xJust, o.xJust);
  EXPECT_EQ(d.verAplic, o.verAplic);
  EXPECT_EQ(d.nProtEvento, o.nProtEvento);
  EXPECT_EQ(d.vNF, o.vNF);
  EXPECT_EQ(d.dest.CNPJCPF, o.dest.CNPJCPF);
  EXPECT_EQ(d.autXML.Count(), o.autXML.Count() > 0 ? 1 : 0);
  // The signature must point at the Id of this very event. A signature over another element could
  // still verify on its own, so the reference is checked separately.
  EXPECT_EQ(lido.Evento.Items(0).signature.URI, "#" + item.InfEvento.id);
  EXPECT_FALSE(lido.Evento.Items(0).signature.SignatureValue.empty());
}

// The name generator makes a failing case show up as its event type instead of an index.
// GoogleTest refuses names with spaces or punctuation, or repeated ones.
INSTANTIATE_TEST_SUITE_P(Tipos, EventoNoSchema, testing::ValuesIn(Casos()),
                         [](const testing::TestParamInfo<CasoEvento>& i) { return std::string(i.param.nome); });

TEST(LoteDeEventos, IdsAutoresEAlertas) {
  // This is a plain TEST without the time zone fixture, so the zone is set here; the "-03:00"
  // expected in dhEvento depends on it. Declared first, it is destroyed last, after the batches.
  FusoUF fuso;
  TEventoNFe lote;
  TInfEventoCollectionItem& cce = NovoEvento(lote, TdfTpEvento::teCCe);
  cce.InfEvento.nSeqEvento = 3;
  cce.InfEvento.detEvento.xCorrecao = "Correcao do endereco";
  cce.InfEvento.detEvento.xCondUso("");
  EXPECT_EQ(cce.InfEvento.detEvento.xCondUso().size(), 525u);
  // The issuer document 00052998224725 is the 11-digit 52998224725 padded with three zeros to fill
  // the 14 positions of the key. The CPF check below expects the number without the padding.
  TInfEventoCollectionItem& serie920 = NovoEvento(lote, TdfTpEvento::teCancelamento, Chave(920, 55, "00052998224725"));
  serie920.InfEvento.CNPJ = "";
  serie920.InfEvento.nSeqEvento = 2;
  serie920.InfEvento.detEvento.nProt = "135240000012345";
  serie920.InfEvento.detEvento.xJust = "Erro na digitacao dos valores";
  // This uses the same series 920 key as the cancellation above, but the author stays the CNPJ set
  // by NovoEvento. The pair shows that the choice between CPF and CNPJ depends on the event type
  // as well as on the key.
  TInfEventoCollectionItem& manif =
      NovoEvento(lote, TdfTpEvento::teManifDestCiencia, Chave(920, 55, "00052998224725"));
  manif.InfEvento.cOrgao(91);
  ASSERT_TRUE(lote.GerarXML()) << Listar(lote.Gerador.ListaDeAlertas);
  const std::string& xml = lote.Gerador.ArquivoFormatoXML;
  EXPECT_EQ(cce.InfEvento.id, "ID110110" + Chave() + "03");
  EXPECT_EQ(serie920.InfEvento.id.size(), 54u);
  // The CPF of an individual issuer from the 14-digit field; a manifestation keeps the CNPJ.
  EXPECT_NE(xml.find("<CPF>52998224725</CPF>"), std::string::npos);
  // The search text spans three neighbouring elements, so it fixes their order too. Only the
  // manifestation was given 91, which ties the CNPJ to that event and not to another one in the
  // batch.
  EXPECT_NE(xml.find("<cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"), std::string::npos);
  EXPECT_NE(xml.find("<dhEvento>2024-05-01T10:20:30-03:00</dhEvento>"), std::string::npos);
  // idLote was not set on this batch, so the file name starts with 0, the same number the empty
  // batch below writes in its idLote element.
  EXPECT_EQ(lote.ObterNomeArquivo(TdfTpEvento::teCCe), "0-cce.xml");

  // A sequence of 100 still gives a whole Id (55 characters).
  TEventoNFe cem;
  // The sequence takes two digits at least and grows when needed: "ID", six digits of type, 44 of
  // key and "100" make 2 + 6 + 44 + 3 = 55 characters. The check is that this length raises no
  // alert about the Id.
  NovoEvento(cem, TdfTpEvento::teManifDestCiencia).InfEvento.nSeqEvento = 100;
  cem.GerarXML();
  EXPECT_EQ(cem.Evento.Items(0).InfEvento.id.size(), 55u);
  EXPECT_EQ(Listar(cem.Gerador.ListaDeAlertas).find("ID de Evento inválido"), std::string::npos);

  TEventoNFe curto;
  // With a key of four digits the Id is far too short, so GerarXML must return false and leave an
  // alert that names the Id.
  NovoEvento(curto, TdfTpEvento::teManifDestCiencia, "3524");
  EXPECT_FALSE(curto.GerarXML());
  EXPECT_NE(Listar(curto.Gerador.ListaDeAlertas).find("ID de Evento inválido"), std::string::npos);

  // A batch without events is not an error for the writer: it returns true and gives just the
  // envelope with its number.
  TEventoNFe vazio;
  EXPECT_TRUE(vazio.GerarXML());
  EXPECT_EQ(vazio.Gerador.ArquivoFormatoXML,
            "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>0</idLote></envEvento>");
}

TEST(LoteDeEventos, NomesDeArquivo) {
  TEventoNFe lote;
  lote.idLote = 42;
  // The only event is an EPEC, yet names for other types are asked for as well. The suffix follows
  // the type passed in, and the prefix is the batch number except for EPEC, which takes the note's
  // key from the event in the batch.
  NovoEvento(lote, TdfTpEvento::teEPECNFe);
  EXPECT_EQ(lote.ObterNomeArquivo(TdfTpEvento::teCCe), "42-cce.xml");
  EXPECT_EQ(lote.ObterNomeArquivo(TdfTpEvento::teCancSubst), "42-can-eve.xml");
  EXPECT_EQ(lote.ObterNomeArquivo(TdfTpEvento::teManifDestCiencia), "42-man-des.xml");
  EXPECT_EQ(lote.ObterNomeArquivo(TdfTpEvento::teEPECNFe), Chave() + "-ped-epec.xml");
  // A type from outside the NF-e events has no file name here, and the caller gets an exception
  // rather than an empty or generic name.
  EXPECT_THROW(lote.ObterNomeArquivo(TdfTpEvento::teRegistroCTe), EventoException);
}

// The authority's answers as the published layout writes them.
const char* kRetornoLote =
    "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>42</idLote><tpAmb>2</tpAmb>"
    "<verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
    "<retEvento versao=\"1.00\"><infEvento Id=\"ID135240000000001\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
    "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>CHAVE1</chNFe><tpEvento>110110</tpEvento>"
    "<xEvento>Carta de Correção</xEvento><nSeqEvento>1</nSeqEvento><CPFDest>52998224725</CPFDest>"
    "<dhRegEvento>2024-05-01T10:21:00-03:00</dhRegEvento><nProt>135240000000001</nProt></infEvento></retEvento>"
    "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>573</cStat><xMotivo>Duplicidade de Evento</xMotivo>"
    "<chNFe>CHAVE2</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><chNFePend>P1</chNFePend>"
    "<chNFePend>P2</chNFePend></infEvento></retEvento>"
    "<retEvento versao=\"1.00\"><infEvento><cStat>136</cStat><chNFe>CHAVE3</chNFe><tpEvento>210210</tpEvento>"
    "</infEvento></retEvento></retEnvEvento>";

// The three answers get shorter and shorter. The first is nearly complete, the second repeats an
// element and the third has little more than a status, a key and a type, so missing elements must
// not stop the reading or shift the answers.
TEST(RetornoDeEventos, LoteComTresRespostas) {
  TRetEventoNFe r;
  // Arquivo receives the XML text itself, not a path, and has to be set before LerXml.
  r.Leitor.Arquivo(kRetornoLote);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 128);
  EXPECT_EQ(r.idLote, 42);
  EXPECT_EQ(r.versao, "1.00");
  ASSERT_EQ(r.retEvento.Count(), 3);
  const TRetInfEvento& a = r.retEvento.Items(0).RetInfEvento;
  EXPECT_EQ(a.cStat, 135);
  EXPECT_EQ(a.Id, "ID135240000000001");
  EXPECT_EQ(a.tpEvento, TdfTpEvento::teCCe);
  // The answer carries CPFDest, not CNPJDest: both kinds of document end up in the one field, so
  // its length can be 11 digits.
  EXPECT_EQ(a.CNPJDest, "52998224725");
  EXPECT_EQ(a.xEvento, "Carta de Correção");
  EXPECT_EQ(a.nProt, "135240000000001");
  EXPECT_EQ(a.dhRegEvento.Value(), rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 21, 0).Value());
  // The kept text starts at infEvento, position 0, and not at the retEvento around it.
  EXPECT_EQ(a.XML.find("<infEvento Id=\"ID135240000000001\">"), 0u);
  const TRetInfEvento& b = r.retEvento.Items(1).RetInfEvento;
  EXPECT_EQ(b.cStat, 573);
  ASSERT_EQ(b.chNFePend.Count(), 2);
  EXPECT_EQ(b.chNFePend.Items(1).ChavePend, "P2");
  EXPECT_EQ(r.retEvento.Items(2).RetInfEvento.chNFe, "CHAVE3");
}

// Builds a stored event by hand, the request and its answer inside procEventoNFe, and checks that
// both halves land in the same item. The event is left unsigned, so reading does not depend on a
// signature being there.
TEST(RetornoDeEventos, EventoProcessadoGuardado) {
  FusoUF fuso;
  TEventoNFe lote;
  TInfEventoCollectionItem& item = NovoEvento(lote, TdfTpEvento::teCancelamento);
  item.InfEvento.detEvento.nProt = "135240000012345";
  item.InfEvento.detEvento.xJust = "Erro na digitacao dos valores";
  ASSERT_TRUE(lote.GerarXML());
  std::string evento = lote.Gerador.ArquivoFormatoXML;
  // Cuts the event out of its batch. The 9 is the length of "</evento>", so the closing tag is
  // kept; both positions are looked up in the uncut text, and their difference is the length to
  // copy.
  evento = evento.substr(evento.find("<evento "), evento.find("</evento>") + 9 - evento.find("<evento "));
  const std::string proc = "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" + evento +
                           "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><nProt>135240000099999</nProt>"
                           "</infEvento></retEvento></procEventoNFe>";
  TEventoNFe lido;
  ASSERT_TRUE(lido.LerXMLFromString(proc));
  const TInfEventoCollectionItem& i = lido.Evento.Items(0);
  EXPECT_EQ(i.InfEvento.tpEvento, TdfTpEvento::teCancelamento);
  EXPECT_EQ(i.InfEvento.detEvento.xJust, "Erro na digitacao dos valores");
  // A cancellation carries no condition of use: the setter's default stands.
  EXPECT_EQ(i.InfEvento.detEvento.xCondUso(), kCondicaoDeUsoCCe);
  EXPECT_EQ(i.RetInfEvento.cStat, 135);
  EXPECT_EQ(i.RetInfEvento.nProt, "135240000099999");
  // The item keeps the whole document exactly as it was given, envelope included, and not a text
  // written anew from the fields.
  EXPECT_EQ(i.XML, proc);
}

// The accented spelling of the CC-e condition, as the official schema fixes it.
std::string CondicaoAcentuadaDoSchema() {
  // The first section sign in the schema lies inside the accented spelling. The search goes back
  // from it to the opening value=" (7 characters, skipped by the + 7) and then forward to the
  // closing quote, so the text is taken from the schema rather than typed again here.
  const std::string xsd = testing_support::ReadFile(testing_support::NfeSchemasDir() / "e110110_v1.00.xsd");
  const std::size_t secao = xsd.find("§");
  const std::size_t inicio = xsd.rfind("value=\"", secao) + 7;
  return xsd.substr(inicio, xsd.find('"', inicio) - inicio);
}

TEST_F(TesteComFuso, CartaDeCorrecaoLidaEEscritaDeVoltaGuardaACondicaoDoLeiaute) {
  // The skip has to come first, since the next line already reads a schema file.
  PULAR_SEM_SCHEMAS();
  const std::string acentuada = CondicaoAcentuadaDoSchema();
  // Makes sure the accented spelling was really picked up; with a plain text both passes of the
  // loop below would prove nothing about accents.
  ASSERT_NE(acentuada.find("º"), std::string::npos);
  // A CC-e stored by a program that keeps the accented condition.
  TEventoNFe original;
  TInfEventoCollectionItem& item = NovoEvento(original, TdfTpEvento::teCCe);
  item.InfEvento.detEvento.xCorrecao = "Correcao do endereco de entrega";
  item.InfEvento.detEvento.xCondUso(acentuada);
  // With accent removal on, the stored letter would already carry the plain condition and the
  // reader would have no accented text to keep.
  original.Gerador.Opcoes.RetirarAcentos = false;
  ASSERT_TRUE(original.GerarXML()) << Listar(original.Gerador.ListaDeAlertas);

  // Each pass reads the stored letter into a new object, so what one setting wrote cannot leak
  // into the other. Reading gives the accented text in both passes; only writing depends on the
  // option.
  for (bool retirarAcentos : {true, false}) {
    SCOPED_TRACE(retirarAcentos);
    TEventoNFe lido;
    ASSERT_TRUE(lido.LerXMLFromString(original.Gerador.ArquivoFormatoXML));
    EXPECT_EQ(lido.Evento.Items(0).InfEvento.detEvento.xCondUso(), acentuada);
    lido.Gerador.Opcoes.RetirarAcentos = retirarAcentos;
    ASSERT_TRUE(lido.GerarXML()) << Listar(lido.Gerador.ListaDeAlertas);
    TDFeSSL ssl;
    ssl.DadosPFX(testing_support::CadeiaTeste().Pfx);
    ssl.Senha(testing_support::CadeiaTeste().Senha);
    const std::string assinado = ssl.Assinar(lido.Gerador.ArquivoFormatoXML, "evento", "infEvento");
    std::string erros;
    EXPECT_TRUE(ValidaNoSchema(assinado, "envCCe_v1.00.xsd", erros)) << erros;
    // With accents removed, the text must be the constant itself, letter by letter. The schema
    // validation above passes only for a spelling the schema lists, so an almost equal text would
    // be refused.
    const std::string esperada = retirarAcentos ? std::string(kCondicaoDeUsoCCe) : acentuada;
    EXPECT_NE(assinado.find("<xCondUso>" + esperada + "</xCondUso>"), std::string::npos);
  }
}

TEST(RetornoDeEventos, EventoGuardadoCortadoOuGrandeDemaisNaoELido) {
  TEventoNFe lote;
  TInfEventoCollectionItem& item = NovoEvento(lote, TdfTpEvento::teCancelamento);
  item.InfEvento.detEvento.nProt = "135240000012345";
  item.InfEvento.detEvento.xJust = "Erro na digitacao dos valores";
  ASSERT_TRUE(lote.GerarXML());
  const std::string evento = ElementoXML(lote.Gerador.ArquivoFormatoXML, "evento");
  ASSERT_FALSE(evento.empty());
  // The untouched event reads well, which shows that the refusals below come from the damage done
  // to it and not from the event itself.
  TEventoNFe inteiro;
  EXPECT_TRUE(inteiro.LerXMLFromString(evento));
  // The first text stops inside detEvento, the second loses its last 4 characters so that
  // "</evento>" becomes "</eve", and the third is a whole event followed by 33 MiB of blanks,
  // refused for its size alone.
  for (const std::string& ruim : {evento.substr(0, evento.find("</detEvento>")),
                                  evento.substr(0, evento.size() - 4),
                                  evento + std::string(33u * 1024 * 1024, ' ')}) {
    TEventoNFe lido;
    // Only the first 120 characters are printed, because one of the texts is over 33 MiB long.
    EXPECT_FALSE(lido.LerXMLFromString(ruim)) << ruim.substr(0, 120);
    // The reader appends an item even when it refuses the text, so Items(0) exists here; what
    // matters is that it stays blank.
    EXPECT_TRUE(lido.Evento.Items(0).InfEvento.id.empty());
  }
  TRetEventoNFe grande;
  grande.Leitor.Arquivo(std::string(kRetornoLote) + std::string(33u * 1024 * 1024, ' '));
  EXPECT_FALSE(grande.LerXml());
}

// The event readers refuse what the note reader refuses: an event, its
// answer or the processed event in another namespace, with prefixed
// elements or cut short; in the NF-e namespace or in none they read.
TEST(RetornoDeEventos, SoEventosDaNFeInteirosSaoLidos) {
  TEventoNFe lote;
  TInfEventoCollectionItem& item = NovoEvento(lote, TdfTpEvento::teCancelamento);
  item.InfEvento.detEvento.nProt = "135240000012345";
  item.InfEvento.detEvento.xJust = "Erro na digitacao dos valores";
  ASSERT_TRUE(lote.GerarXML());
  const std::string nfe = "http://www.portalfiscal.inf.br/nfe", outro = "http://www.portalfiscal.inf.br/cte";
  // The event without a namespace of its own, and in the namespace given.
  const std::string evento =
      rtl::ReplaceAll(ElementoXML(lote.Gerador.ArquivoFormatoXML, "evento"), " xmlns=\"" + nfe + "\"", "");
  // eventoEm cuts the first 7 characters, "<evento", and puts its own in their place. That works
  // only if the event starts this way, with its own namespace already taken out.
  ASSERT_EQ(evento.rfind("<evento ", 0), 0u);
  const auto eventoEm = [&](const std::string& ns) { return "<evento xmlns=\"" + ns + "\"" + evento.substr(7); };
  const std::string resposta = "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><nProt>135240000099999</nProt>"
                               "</infEvento></retEvento>";
  // An empty namespace leaves the attribute out altogether instead of writing a blank one. The
  // answer has no namespace of its own and so takes that of the envelope.
  const auto proc = [&](const std::string& ns, const std::string& ev) {
    return "<procEventoNFe" + (ns.empty() ? std::string() : " xmlns=\"" + ns + "\"") + " versao=\"1.00\">" + ev +
           resposta + "</procEventoNFe>";
  };
  // Every tag gets the prefix in two steps: "</evento>" first turns into "<e:/evento>" and then
  // into "</e:evento>". The 16 characters replaced next are "<e:procEventoNFe", to add the
  // declaration of the prefix. The result is well formed and in the right namespace, so the prefix
  // is the only reason to refuse it.
  std::string prefixado = rtl::ReplaceAll(rtl::ReplaceAll(proc("", evento), "<", "<e:"), "<e:/", "</e:");
  prefixado.replace(0, 16, "<e:procEventoNFe xmlns:e=\"" + nfe + "\"");
  const struct {
    const char* caso;
    std::string texto;
    bool lido;
  } casos[] = {
      {"processado no namespace da NF-e", proc(nfe, evento), true},
      {"processado sem namespace", proc("", evento), true},
      {"evento no namespace da NF-e", eventoEm(nfe), true},
      {"processado em outro namespace", proc(outro, evento), false},
      {"evento em outro namespace", eventoEm(outro), false},
      {"evento de outro namespace no processado", proc(nfe, eventoEm(outro)), false},
      {"resposta em outro namespace", rtl::ReplaceAll(std::string(kRetornoLote), nfe + "\"", outro + "\""), false},
      {"elementos com prefixo", prefixado, false},
      {"processado cortado", proc(nfe, evento).substr(0, proc(nfe, evento).find("<retEvento")), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    TRetEventoNFe r;
    r.Leitor.Arquivo(c.texto);
    EXPECT_EQ(r.LerXml(), c.lido);
    // A single or processed event fills InfEvento and a batch answer fills retEvento, so either
    // one counts as something read. A refused text must leave both empty, not just return false.
    EXPECT_EQ(!r.InfEvento.chNFe.empty() || r.retEvento.Count() > 0, c.lido) << "what was read";
    TEventoNFe lido;
    EXPECT_EQ(lido.LerXMLFromString(c.texto), c.lido);
    EXPECT_EQ(lido.Evento.Items(0).InfEvento.chNFe.empty(), !c.lido);
  }
}

// The readers must answer false and not throw on text that is no event at all. For the cut or
// half-written answers only the absence of an exception is required; what LerXml returns for them
// is left open.
TEST(RetornoDeEventos, EntradasRuinsDaoFalsoSemQuebrar) {
  const std::string bom = kRetornoLote;
  for (const std::string& texto :
       {std::string(), std::string("<nada/>"), std::string("texto qualquer"), bom.substr(0, bom.size() / 2),
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" + bom,
        std::string("<retEnvEvento><cStat>12x8</cStat>"), std::string("<evento><infEvento><dhEvento>31/31/2024</dhEvento>")}) {
    TRetEventoNFe r;
    r.Leitor.Arquivo(texto);
    // Starts as true so that the checks for false below can pass only on a value LerXml really
    // returned.
    bool ok = true;
    EXPECT_NO_THROW(ok = r.LerXml()) << texto;
    // The DOCTYPE text ends with a complete, good answer and must be refused all the same, so its
    // entities are not a way into the reader.
    if (texto.find("DOCTYPE") != std::string::npos || texto.empty() || texto == "<nada/>" ||
        texto == "texto qualquer") {
      EXPECT_FALSE(ok) << texto;
    }
  }
  TEventoNFe lote;
  EXPECT_FALSE(lote.LerXMLFromString("<nada/>"));
  EXPECT_EQ(lote.Evento.Count(), 1);  // appended all the same
}

}  // namespace
