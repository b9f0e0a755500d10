// The canonical form read off the text beside libxml2's C14N of the parsed
// element: the same bytes whenever the text is taken, a refusal for every form
// it does not know, and a signature xmlsec1 accepts either way. The same for
// the stretch a writer vouches for: its signature is the one the text gives
// when read, and the one of libxml2's bytes.

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <openssl/evp.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/tests/NotaBase.h"
#include "nfe/services/CanonicoDoTexto.h"
#include "nfe/model/Signature.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/TextoXml.h"
#include "platform/crypto/CryptoSupport.h"
#include "nfe/services/tests/NotaSemAssinatura.h"
#include "nfe/services/tests/Xmlsec.h"
#include "tests/certificados/CertificadosTeste.h"

using namespace nfe;
using nfe_teste::NotaSemAssinatura;

namespace {

// Carries the element to be canonicalised through the untyped pointer of the libxml2 callback.
struct TSubarvoreC14N {
  xmlNodePtr alvo;
};

// Tells xmlC14NExecute which nodes to write: 1 for the target and whatever lies beneath it, 0 for
// the rest. It climbs from the node towards the root and stops when it meets the target.
int NaSubarvoreC14N(void* dados, xmlNodePtr no, xmlNodePtr pai) {
  const auto* s = static_cast<const TSubarvoreC14N*>(dados);
  // A namespace declaration is a different structure in libxml2, without a parent field, so the
  // climb starts from the parent handed in; an attribute starts from its element.
  xmlNodePtr n = no->type == XML_NAMESPACE_DECL ? pai : no->type == XML_ATTRIBUTE_NODE ? no->parent : no;
  for (; n != nullptr; n = n->parent)
    if (n == s->alvo) return 1;
  return 0;
}

// Searches depth first, in document order, over the node, its children and its following siblings.
// The name compared is the local one, so a prefix is ignored; a null start gives null.
xmlNodePtr PrimeiroElemento(xmlNodePtr n, const char* nome) {
  for (; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nome) == 0) return n;
    if (xmlNodePtr f = PrimeiroElemento(n->children, nome)) return f;
  }
  return nullptr;
}

// libxml2's C14N 1.0 (without comments) of the first infNFe inside the first
// NFe, read as the signing reads documents; nullopt when it cannot be read.
std::optional<std::string> CanonicoLibxml2(const std::string& xml) {
  // CDATA sections are merged into plain text, as C14N writes them, and the network is not used.
  // Errors are kept quiet because many cases are malformed on purpose and show up as a null
  // document.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "caso.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
  if (doc == nullptr) return std::nullopt;
  std::optional<std::string> r;
  xmlNodePtr nfe = PrimeiroElemento(xmlDocGetRootElement(doc), "NFe");
  // Looks only beneath the NFe found first; if that one has no infNFe, the result stays nullopt
  // even when a later NFe has one.
  xmlNodePtr inf = nfe ? PrimeiroElemento(nfe->children, "infNFe") : nullptr;
  TSubarvoreC14N s{inf};
  if (inf) {
    // NFe lies outside the node set, so C14N writes the xmlns that infNFe inherits from it on
    // infNFe itself. That is why the canonical bytes are not simply a slice of the input.
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (xmlC14NExecute(doc, NaSubarvoreC14N, &s, XML_C14N_1_0, nullptr, 0, saida) >= 0)
      r = std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), xmlOutputBufferGetSize(saida));
    // Closing frees the buffer, so its content has been copied into r before this.
    xmlOutputBufferClose(saida);
  }
  xmlFreeDoc(doc);
  return r;
}

// Id comes before versao, which is already the order C14N gives attributes.
const std::string kAbreNota = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" versao=\"4.00\">";
const std::string kFechaNota = "</infNFe></NFe>";

std::string NotaCom(const std::string& corpo) { return kAbreNota + corpo + kFechaNota; }

struct CasoCanonico {
  const char* nome;
  std::string xml;
  bool lidoDoTexto;  // the fast reading takes it
};

// The flag says whether the direct reading takes the text, not whether the text is valid. Several
// refused forms are well-formed XML that libxml2 canonicalises, and for these the signing has to
// go the longer way; others, such as crossed or cut tags, no parser accepts.
std::vector<CasoCanonico> CasosCanonicos() {
  // Some of the differences at stake: C14N writes <a/> as <a></a>, turns a bare > in text into
  // &gt; and, after parsing, has a plain line feed where the input had a carriage return and line
  // feed. In text it writes &quot; as a plain quote but keeps &amp;. Attributes are sorted by
  // code, so versao, Id, b comes out as Id, b, versao, capitals before small letters.
  return {
      {"NotaDoEscritor", NotaSemAssinatura("VENDA DE COMBUSTIVEL & <LUBRIFICANTE>"), true},
      {"AspasEApostrofos", NotaSemAssinatura("VENDA D'AGUA \"GALAO\""), true},
      {"ReferenciasDeAspas", NotaCom("<a>&quot;&#34;&#x22;&apos;&#39;&#x27;&amp;&lt;&gt;</a>"), true},
      {"AtributosOrdenados",
       "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe1\" b=\"x>y\"><a>1</a></infNFe></NFe>",
       true},
      {"DentroDoLoteComDeclaracao",
       "<?xml version=\"1.0\" encoding='utf-8'?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
       "<idLote>1</idLote>" + NotaCom("<a>1</a>") + "</enviNFe>",
       true},
      {"BrancosEAcentos", NotaCom("\n  <a>\tpão  € \xF0\x9D\x84\x9E\n</a>\n"), true},
      {"AtributoNoCorpo", NotaCom("<det nItem=\"1\"><b c=\"&gt\">x</b></det>"), false},
      {"UmAtributoNoCorpo", NotaCom("<det nItem=\"1\"><b c=\"x>y\">x</b></det>"), true},
      {"MesmoNomeAninhado", NotaCom("<infNFe>1</infNFe><a>2</a>"), true},
      // Forms C14N writes otherwise, or that the parser refuses.
      {"ElementoVazio", NotaCom("<a/>"), false},
      {"RetornoDeCarro", NotaCom("<a>1\r\n2</a>"), false},
      {"MaiorQueNoTexto", NotaCom("<a>1 > 2</a>"), false},
      {"ReferenciaNumerica", NotaCom("<a>caf&#233;</a>"), false},
      {"Cdata", NotaCom("<a><![CDATA[x<y]]></a>"), false},
      {"Comentario", NotaCom("<a>1<!-- nota --></a>"), false},
      {"Instrucao", NotaCom("<a>1<?pi x?></a>"), false},
      {"NamespaceComPrefixoAcima",
       "<lote xmlns:x=\"urn:x\">" + NotaCom("<a>1</a>") + "</lote>", false},
      {"XmlLangAcima", "<lote xml:lang=\"pt\">" + NotaCom("<a>1</a>") + "</lote>", false},
      {"OutroNamespaceNoCorpo", NotaCom("<a xmlns=\"urn:outro\">1</a>"), false},
      {"DoisAtributosNoCorpo", NotaCom("<a x=\"1\" b=\"2\">1</a>"), false},
      {"AspasSimples", NotaCom("<a x='1'>1</a>"), false},
      {"BrancoAntesDoFim", NotaCom("<a >1</a >"), false},
      {"TabulacaoNoAtributo", NotaCom("<a x=\"1\t2\">1</a>"), false},
      {"Latin1Declarado",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + NotaCom("<a>p\xE3o</a>"), false},
      {"Dtd", "<!DOCTYPE NFe>" + NotaCom("<a>1</a>"), false},
      {"Utf8Partido", NotaCom("<a>p\xC3</a>"), false},
      {"Sobreposto", NotaCom("<a><b></a></b>"), false},
      {"FimMaisCurto", NotaCom("<ab>1</a>"), false},
      {"FimMaisLongo", NotaCom("<a>1</ab>"), false},
      {"FimSemNome", NotaCom("<a>1</>"), false},
      {"TextoCortadoNoFim", kAbreNota + "<a>1</a></infNFe", false},
      {"FolhaCortadaNoFim", kAbreNota + "<ab>1</ab", false},
      // The scans lean on a text that ends in ">": cut off there, or not.
      {"CortadaDepoisDeUmaFolha", kAbreNota + "<a>1</a>", false},
      {"CortadaDepoisDeUmGrupo", kAbreNota + "<g><a>1</a><bc>", false},
      {"CortadaNoNome", kAbreNota + "<g><a>1</a><bc", false},
      {"CortadaNoTexto", kAbreNota + "<g><a>12", false},
      {"QuebraDeLinhaNoFim", NotaCom("<g><a>1</a></g>") + "\n", true},
      {"FolhaDentroDeGrupo", NotaCom("<g><a>1</a><b>x &amp; y</b><c></c></g><d>2</d>"), true},
      {"FolhaFechadaPeloPai", NotaCom("<g><a>1</g></a>"), false},
      {"ComPrefixo", NotaCom("<x:a xmlns:x=\"urn:x\">1</x:a>"), false},
      {"OutraNFeAntes",
       "<lote><NFe><infNFe Id=\"NFe0\"><a>0</a></infNFe></NFe>" + NotaCom("<a>1</a>") + "</lote>", false},
      {"Versao11", "<?xml version=\"1.1\"?>" + NotaCom("<a>1</a>"), false},
      {"NamespaceRelativo", "<NFe xmlns=\"nfe\"><infNFe Id=\"NFe1\"><a>1</a></infNFe></NFe>", false},
      {"ReferenciaAntes", "<lote><x>&amp;</x>" + NotaCom("<a>1</a>") + "</lote>", false},
      {"SemId", "<NFe xmlns=\"urn:n\"><infNFe versao=\"4.00\"><a>1</a></infNFe></NFe>", false},
  };
}

// Checks both halves of the contract: the expected cases are taken and the others refused, and
// what is taken equals libxml2's output byte for byte.
TEST(CanonicoDoTexto, MesmosBytesQueOLibxml2OuRecusa) {
  for (const CasoCanonico& caso : CasosCanonicos()) {
    // Read from a room of its exact size, so that a look past the end shows
    // under the address sanitizer.
    const std::vector<char> exato(caso.xml.begin(), caso.xml.end());
    const auto direto =
        ElementoCanonicoDoTexto(std::string_view(exato.data(), exato.size()), "NFe", "infNFe", "Id");
    EXPECT_EQ(direto.has_value(), caso.lidoDoTexto) << caso.nome;
    if (!direto) continue;
    const auto esperado = CanonicoLibxml2(caso.xml);
    // A text the direct reading takes but the parser refuses would be signed although it is not
    // XML, so this stops the test.
    ASSERT_TRUE(esperado.has_value()) << caso.nome;
    EXPECT_EQ(direto->Texto(), *esperado) << caso.nome;
    // Fixes what fim means: the position just past the end tag of infNFe. Going back the 9
    // characters of </infNFe> and reading 15 must give that tag followed by the 6 of </NFe>.
    EXPECT_EQ(caso.xml.compare(direto->fim - 9, 15, "</infNFe></NFe>"), 0)
        << caso.nome;
  }
}

// A written note with an awkward piece put in at every few bytes, or cut
// short inside the signed element: whatever the reading takes gives
// libxml2's bytes, read from a room of the text's exact size.
TEST(CanonicoDoTexto, NotaAlteradaEmQualquerPontoMesmosBytesQueOLibxml2OuRecusa) {
  const std::string nota = NotaSemAssinatura("VENDA");
  const std::size_t fimInf = nota.find("</infNFe>");
  ASSERT_NE(fimInf, std::string::npos);
  // Pieces that C14N rewrites, that break the nesting, that are half a UTF-8 character or that XML
  // forbids, mixed with harmless ones; what each does depends on where it lands.
  const char* const pedacos[] = {"\r", "&amp;", "&quot;", ">", "\xC3\xA3", "\xC3", "<a/>", "<a x=\"1\">",
                                 "</a>", " ", "\t\n", "<!-- c -->", "\x01"};
  // Counts the texts taken, since a reading that refused everything would otherwise pass without a
  // single comparison.
  int lidos = 0;
  // A refusal is accepted here, because no case has a set expectation; only a wrong acceptance
  // fails. An ASSERT leaves the lambda alone, and the loops go on with the next text.
  const auto conferir = [&](const std::string& xml, const std::string& onde) {
    const std::vector<char> exato(xml.begin(), xml.end());
    const auto direto =
        ElementoCanonicoDoTexto(std::string_view(exato.data(), exato.size()), "NFe", "infNFe", "Id");
    if (!direto) return;
    ++lidos;
    const auto esperado = CanonicoLibxml2(xml);
    ASSERT_TRUE(esperado.has_value()) << onde;
    EXPECT_EQ(direto->Texto(), *esperado) << onde;
  };
  // Starts inside the infNFe start tag and runs to the end of its end tag, so tag names,
  // attributes, text and end tags are all hit. The step of 7 keeps the number of parses down while
  // the positions shift against the tags.
  for (std::size_t pos = nota.find("<infNFe") + 1; pos < fimInf + 9; pos += 7) {
    for (const char* pedaco : pedacos) {
      std::string alterada = nota;
      alterada.insert(pos, pedaco);
      conferir(alterada, std::to_string(pos) + " + " + pedaco);
    }
    // The cut comes before the end tag is complete, so libxml2 cannot parse the text and the
    // reading must refuse it.
    conferir(nota.substr(0, pos), "cut at " + std::to_string(pos));
  }
  EXPECT_GT(lidos, 0);
}

// Whichever way the digest is taken, the signature holds for xmlsec1.
TEST(CanonicoDoTexto, AssinaturaPassaNoXmlsecPorQualquerCaminho) {
  ASSERT_TRUE(nfe_teste::TemXmlsec()) << "xmlsec1 not installed: scripts/setup installs it";
  const auto& c = testing_support::CadeiaTeste();
  TDFeSSL ssl;
  ssl.DadosPFX(c.Pfx);
  ssl.Senha(c.Senha);
  for (const CasoCanonico& caso : CasosCanonicos()) {
    // Leaves out what the parser refuses, as there is nothing to sign, and the case with a
    // document type.
    if (!CanonicoLibxml2(caso.xml) || caso.xml.find("<!DOCTYPE") != std::string::npos) continue;
    std::string assinada;
    try {
      assinada = ssl.Assinar(caso.xml, "NFe", "infNFe");
    } catch (const std::exception& e) {
      // Signing may turn down a text the direct reading does not take; turning down one that it
      // does take is a failure.
      EXPECT_FALSE(caso.lidoDoTexto) << caso.nome << ": " << e.what();
      continue;
    }
    // Verified twice, by xmlsec1 and by the program's own check, so that an error shared by
    // signing and verifying would still show.
    EXPECT_TRUE(nfe_teste::XmlsecVerifica(assinada, "infNFe", c)) << caso.nome << "\n" << assinada;
    std::string erro;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinada, erro, "infNFe")) << caso.nome << ": " << erro;
  }
}

// ---- the stretch a writer vouches for ----

std::string DigestBase64(const std::string& texto) {
  // NF-e signatures use SHA-1, whose 20 bytes give the 28 base64 characters of a DigestValue; n
  // holds the length actually written.
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha1(), nullptr);
  return core::crypto::Base64Encode(core::crypto::Bytes(d, d + n));
}

TDFeSSL& Assinador() {
  // One signer shared by the tests below, so the certificate and its password are set only while
  // none has been read.
  static TDFeSSL ssl;
  if (!ssl.CertificadoLido()) {
    const auto& c = testing_support::CadeiaTeste();
    ssl.DadosPFX(c.Pfx);
    ssl.Senha(c.Senha);
  }
  return ssl;
}

// The text signed as the writer left it, with the stretch it vouched for and
// without: the same signed text and values, or the same refusal; and, when
// signed, the digest of libxml2's bytes. True when the stretch was taken.
bool MesmaAssinaturaComOTrecho(const std::string& xml, std::optional<TTrecho> trecho, const std::string& nome) {
  // Both signings are run and their outcomes collected before anything is compared, so a refusal
  // on one side alone shows as a difference in the error texts.
  TDFeSSL& ssl = Assinador();
  std::string lido, vouched;
  TSignature valoresLido, valoresVouched;
  std::string erroLido, erroVouched;
  try {
    ssl.Assinar(lido, kDeclaracaoUtf8, xml, "NFe", "infNFe", valoresLido);
  } catch (const std::exception& e) {
    erroLido = e.what();
  }
  try {
    // Differs from the call above only in the stretch handed over, so a difference in the result
    // can come from nothing else.
    ssl.Assinar(vouched, kDeclaracaoUtf8, xml, "NFe", "infNFe", valoresVouched, {}, trecho);
  } catch (const std::exception& e) {
    erroVouched = e.what();
  }
  EXPECT_EQ(erroVouched, erroLido) << nome;
  EXPECT_EQ(vouched, lido) << nome;
  EXPECT_EQ(valoresVouched.DigestValue, valoresLido.DigestValue) << nome;
  // The same key over the same bytes gives the same signature value, so the two can be compared
  // directly.
  EXPECT_EQ(valoresVouched.SignatureValue, valoresLido.SignatureValue) << nome;
  const auto libxml2 = CanonicoLibxml2(xml);
  if (erroLido.empty()) {
    EXPECT_TRUE(libxml2.has_value()) << nome;
    // A plain if instead of an ASSERT, which cannot be used in a function that returns a value.
    // Comparing with libxml2's digest catches an error that the two signings share.
    if (libxml2) EXPECT_EQ(valoresVouched.DigestValue, DigestBase64(*libxml2)) << nome;
  }
  const auto comTrecho = ElementoCanonicoDoTexto(xml, "NFe", "infNFe", "Id", trecho);
  // The stretch counts as taken when the body is a single piece that begins at the stretch's first
  // byte inside xml itself. Without a stretch the answer is false, and the order of the conditions
  // keeps it from being dereferenced.
  return comTrecho && trecho && comTrecho->corpo.size() == 1 && comTrecho->corpo.front().data() == xml.data() + trecho->inicio;
}

struct CasoEscrito {
  const char* nome;
  std::function<void(TNFe&, TGerador&)> alterar;
  bool vouched;  // the writer vouches for the signed element's content
};

std::vector<CasoEscrito> CasosEscritos() {
  // The returned function keeps its own copy of the text, because the table is run after this
  // helper has gone. It changes the name of the first product.
  const auto produto = [](std::string texto) {
    return [texto](TNFe& n, TGerador&) { n.Det.Items(0).Prod.xProd = texto; };
  };
  // The same for the free additional text, which takes the control characters and line breaks.
  const auto complemento = [](std::string texto) {
    return [texto](TNFe& n, TGerador&) { n.InfAdic.infCpl = texto; };
  };
  // A true entry demands that the written content already be libxml2's bytes, since the digest is
  // compared with them. So the case with carriage returns can hold only if the writer leaves none
  // in the text: the parser would turn them into line feeds and the bytes would differ.
  return {
      {"the base note", [](TNFe&, TGerador&) {}, true},
      {"ampersand and angle brackets", produto("OLEO & <GRAXA> 2T"), true},
      {"double quote", produto("TUBO 1/2\" PVC"), false},
      {"apostrophe", produto("D'AGUA MINERAL"), false},
      {"accents and a quote", produto("\u00d3LEO \"X\""), false},
      {"apostrophe in prepared text", complemento("CAF\u00c9 D'OURO"), false},
      {"carriage returns", complemento("linha1\r\nlinha2\rlinha3"), true},
      {"tab", complemento("col1\tcol2"), true},
      {"control characters", complemento("A\x01B\x1f C\x7f"), true},
      {"invalid UTF-8", complemento("P\xC3 \xFF\xFE A\xE2\x82"), true},
      {"valid multi-byte UTF-8", complemento("\u00c7\u00e3o \u20ac 5 \U0001F600 \u4e2d"), true},
      {"blanks at the ends and runs of spaces", complemento("  a   b  "), true},
      {"empty text", complemento(""), true},
      {"line break written as a reference", [](TNFe& n, TGerador& g) {
         // A break written as &#10; is parsed into a line feed, which C14N writes as the character
         // itself; the written bytes are therefore not the canonical ones.
         n.InfAdic.infCpl = "a\nb";
         g.Opcoes.QuebraLinha = "&#10;";
       }, false},
      {"line break written as a carriage return", [](TNFe& n, TGerador& g) {
         // The parser reads a carriage return as a line feed, so here too the written and the
         // canonical bytes differ.
         n.InfAdic.infCpl = "a\nb";
         g.Opcoes.QuebraLinha = "\r";
       }, false},
      {"line break kept", [](TNFe& n, TGerador& g) {
         // A line feed in text is canonical as it stands.
         n.InfAdic.infCpl = "a\nb";
         g.Opcoes.QuebraLinha = "\n";
       }, true},
      {"accents kept", [](TNFe& n, TGerador& g) {
         // C14N keeps accented letters as UTF-8, so leaving them in costs the writer nothing.
         n.InfAdic.infCpl = "A\u00e7\u00facar";
         g.Opcoes.RetirarAcentos = false;
       }, true},
      {"observation with an attribute", [](TNFe& n, TGerador&) {
         // A single attribute has no order to get wrong, unlike the two-attribute group further
         // down.
         n.InfAdic.obsCont.New().xCampo = "Placa";
         n.InfAdic.obsCont.Items(0).xTexto = "ABC1234";
       }, true},
      {"observation attribute with a quote", [](TNFe& n, TGerador&) {
         n.InfAdic.obsCont.New().xCampo = "Pla\"ca";
         n.InfAdic.obsCont.Items(0).xTexto = "ABC1234";
       }, false},
      {"observation attribute with an apostrophe", [](TNFe& n, TGerador&) {
         n.InfAdic.obsCont.New().xCampo = "Pla'ca";
         n.InfAdic.obsCont.Items(0).xTexto = "ABC1234";
       }, false},
      {"indentation", [](TNFe&, TGerador& g) { g.Opcoes.IdentarXML = true; }, false},
      {"prefix", [](TNFe&, TGerador& g) { g.Prefixo = "nfe:"; }, false},
      {"decimal comma", [](TNFe&, TGerador& g) { g.Opcoes.DecimalChar = ','; }, true},
  };
}

// A note written with each awkward piece: signed with the stretch its writer
// vouches for, it has today's signature and libxml2's digest; the pieces
// the writer cannot vouch for take the reading.
TEST(TrechoCanonico, NotaEscritaAssinadaComOTrechoTemAMesmaAssinatura) {
  // The time-zone setting belongs to the whole program, so the test sets it instead of depending
  // on what ran before.
  DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
  for (const CasoEscrito& caso : CasosEscritos()) {
    TNFe n;
    nfe_teste::PreencherNota(n);
    // Any signature in the filled note is dropped, so that the writer produces an unsigned text to
    // be signed here.
    n.Signature = TSignature();
    TNFeW w(n);
    // Runs after the writer is built and before it writes, because a case may change the note, the
    // writer's options or both.
    caso.alterar(n, w.Gerador);
    w.GerarXml();
    const std::string& xml = w.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(MesmaAssinaturaComOTrecho(xml, w.Gerador.TrechoCanonico(), caso.nome), caso.vouched)
        << caso.nome << "\n" << xml;
  }
}

// The writer's own calls around a signed element: only what it can vouch
// for is taken, and what it takes is libxml2's canonical form.
TEST(TrechoCanonico, GeradorSoRespondePeloQueEscreveuCanonico) {
  struct Caso {
    const char* nome;
    std::function<void(TGerador&)> escrever;
    bool vouched;
  };
  const Caso casos[] = {
      {"fields and groups", [](TGerador& g) {
         // A group is opened with its name, attributes included, and closed with a slash and the
         // name alone: det nItem="1" is ended by /det.
         g.wGrupo("ide");
         g.wCampo(TdfTipoCampo::tcStr, "", "xNome", 1, 60, 1, std::string("A & B"), "");
         g.wGrupo("det nItem=\"1\"");
         g.wCampo(TdfTipoCampo::tcInt, "", "n", 1, 9, 1, 7, "");
         g.wGrupo("/det");
         g.wGrupo("/ide");
       }, true},
      {"raw text field", [](TGerador& g) {
         // The last argument turns off the preparation of the text, so the reference goes out as
         // given, while C14N would write the apostrophe itself.
         g.wCampo(TdfTipoCampo::tcStr, "", "x", 1, 60, 1, std::string("a &#39; b"), "", false);
       }, false},
      {"raw XML", [](TGerador& g) { g.wTexto("<x>a</x>"); }, false},
      {"empty required field, short form", [](TGerador& g) {
         // The short form is <x/>, which C14N spells out as <x></x>; the long form in the next
         // case is already canonical.
         g.Opcoes.TagVaziaNoFormatoResumido = true;
         g.wCampo(TdfTipoCampo::tcStr, "", "x", 0, 60, 1, std::string(), "");
       }, false},
      {"empty required field, long form", [](TGerador& g) {
         g.Opcoes.TagVaziaNoFormatoResumido = false;
         g.wCampo(TdfTipoCampo::tcStr, "", "x", 0, 60, 1, std::string(), "");
       }, true},
      {"two attributes", [](TGerador& g) {
         // C14N would put a before b, so the tag as written is not canonical.
         g.wGrupo("g b=\"2\" a=\"1\"");
         g.wGrupo("/g");
       }, false},
      {"field attribute", [](TGerador& g) {
         g.wCampo(TdfTipoCampo::tcStr, "", "x", 1, 60, 1, std::string("a"), "", true, "b=\"1\"");
       }, false},
      {"end tag of another group", [](TGerador& g) {
         // Crossed end tags: the text is not XML, and both signings have to refuse it with the
         // same error.
         g.wGrupo("a");
         g.wGrupo("b");
         g.wGrupo("/a");
         g.wGrupo("/b");
       }, false},
      {"end tag of a longer name", [](TGerador& g) {
         // The open name begins with the name being closed, so a comparison of the first letters
         // alone would let this through.
         g.wGrupo("ab");
         g.wGrupo("/a");
       }, false},
      {"attribute value with an apostrophe", [](TGerador& g) {
         // In attribute values C14N escapes the double quote but leaves an apostrophe as it is, so
         // this tag is canonical as written.
         g.wGrupo("g a=\"x'y\"");
         g.wGrupo("/g");
       }, true},
      {"attribute value with a reference", [](TGerador& g) {
         // C14N would write this reference the same way, so the writer is stricter here than the
         // bytes demand; the text is then read and gives the same signature.
         g.wGrupo("g a=\"x&amp;y\"");
         g.wGrupo("/g");
       }, false},
      {"namespace declared again", [](TGerador& g) {
         // C14N drops a declaration that repeats the one in force, so these bytes would be one
         // attribute too long.
         g.wGrupo("g xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
         g.wGrupo("/g");
       }, false},
  };
  for (const Caso& caso : casos) {
    TGerador g;
    {
      // lote is scoped to this block, so the run has ended before the text and its stretch are
      // read below.
      const TGerador::TLote lote(g, TGerador::TLote::TNovoDocumento{});
      g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
      // versao stands before Id, against the canonical order, yet stretches are still taken: the
      // writer vouches for the content of infNFe, and its start tag is put in order separately.
      g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"");
      caso.escrever(g);
      g.wGrupo("/infNFe");
      g.wGrupo("/NFe");
    }
    EXPECT_EQ(MesmaAssinaturaComOTrecho(g.ArquivoFormatoXML, g.TrechoCanonico(), caso.nome), caso.vouched)
        << caso.nome << "\n" << g.ArquivoFormatoXML;
  }
  // Anything written after the run leaves nothing vouched for.
  TGerador g;
  {
    const TGerador::TLote lote(g, TGerador::TLote::TNovoDocumento{});
    g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe1\"");
    g.wGrupo("/infNFe");
  }
  // The run ended right after the signed element, so the stretch is there even though NFe is still
  // open.
  EXPECT_TRUE(g.TrechoCanonico().has_value());
  // In the loop above this same tag was written inside the run and the stretch survived; written
  // after it, the tag withdraws the stretch.
  g.wGrupo("/NFe");
  EXPECT_FALSE(g.TrechoCanonico().has_value());
}

// A note the writer vouches for, signed on the program's own path, holds
// for xmlsec1.
TEST(TrechoCanonico, NotaAssinadaPeloTrechoPassaNoXmlsec) {
  ASSERT_TRUE(nfe_teste::TemXmlsec()) << "xmlsec1 not installed: scripts/setup installs it";
  DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
  TNFe n;
  nfe_teste::PreencherNota(n);
  n.Signature = TSignature();
  // Accent, ampersand and angle brackets together, none of which keeps the writer from vouching,
  // unlike a quote or an apostrophe.
  n.Det.Items(0).Prod.xProd = "\u00d3LEO & <GRAXA>";
  TNFeW w(n);
  w.GerarXml();
  const auto trecho = w.Gerador.TrechoCanonico();
  // Required, not just expected: without a stretch the signing would read the text instead, and
  // the test would pass without touching the path it is about.
  ASSERT_TRUE(trecho.has_value());
  std::string assinada;
  TSignature valores;
  // The stretch holds positions in ArquivoFormatoXML, so that text has to reach the signing
  // exactly as the writer left it, with the declaration passed apart.
  Assinador().Assinar(assinada, kDeclaracaoUtf8, w.Gerador.ArquivoFormatoXML, "NFe", "infNFe", valores, {}, trecho);
  EXPECT_TRUE(nfe_teste::XmlsecVerifica(assinada, "infNFe"));
}

}  // namespace
