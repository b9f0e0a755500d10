// The collection of notes: generated and signed with the signature's values
// in the model as the signed text has them, validated by the official schema, the signature checked by
// the component and by xmlsec1 and a tampered note caught; notes loaded from
// texts and files holding several notes, bare or processed; file names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"
#include "nfe/services/tests/ComponenteTeste.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// Takes notes from the fixture's component through signing, schema validation, signature checking,
// reloading and file naming. NovaNota puts a note into the collection of nfe_, and that collection
// is the state the steps of a test share. Signed texts are therefore copied out as strings before
// Clear(), and Clear() runs before a load so that Count() speaks of that load alone. NFeAssinada
// supplies the bare elements from which the loading tests build whole, joined, cut and altered
// texts.
class NotasFiscais : public ComponenteTeste {
protected:
  // The signed NFe element of a note, without declaration.
  std::string NFeAssinada(NotaFiscal& nota) { return ElementoXML(nota.XMLAssinado(), "NFe"); }
};

TEST_F(NotasFiscais, AssinaComAAssinaturaNoModeloEVerifica) {
  NotaFiscal& nota = NovaNota(123);
  nfe_.NotasFiscais().Assinar();
  const TNFe& n = nota.NFe();
  // Base64 turns each 3 bytes, or the rest of them, into 4 characters: a 20-byte digest gives 7
  // groups, so 28, and a 256-byte signature gives 86 groups, so 344.
  EXPECT_EQ(n.Signature.DigestValue.size(), 28u);
  EXPECT_EQ(n.Signature.SignatureValue.size(), 344u);  // RSA-2048 in base64
  EXPECT_FALSE(n.Signature.X509Certificate.empty());
  // The first element has to name the pair type, since the bare braces after it take their type
  // from there. ElementoXML returns an element with its tags, hence the tags put around each model
  // value before comparing.
  for (const auto& [tag, valor] : {std::pair<std::string, std::string>{"DigestValue", n.Signature.DigestValue},
                                   {"SignatureValue", n.Signature.SignatureValue},
                                   {"X509Certificate", n.Signature.X509Certificate}})
    EXPECT_EQ(ElementoXML(nota.XMLAssinado(), tag), "<" + tag + ">" + valor + "</" + tag + ">") << tag;
  EXPECT_TRUE(Contem(nota.XMLAssinado(), "<Reference URI=\"" + n.Signature.URI + "\">"));
  // The reference has to name the Id of infNFe, as that is the element the signature covers.
  EXPECT_EQ(n.Signature.URI, "#" + n.infNFe.ID);
  EXPECT_EQ(nota.NumID().size(), 44u);
  EXPECT_NO_THROW(nfe_.NotasFiscais().Validar());
  std::string erros;
  EXPECT_TRUE(nfe_.NotasFiscais().VerificarAssinatura(erros)) << erros;
  EXPECT_TRUE(XmlsecVerifica(nota.XMLAssinado(), "infNFe"));

  // A note changed after signing no longer verifies.
  NotaFiscal& alterada = nfe_.NotasFiscais().Add();
  // The copy keeps the old signature while its total drops from 21.00 to 2.10, so the digest of
  // infNFe no longer matches. The replacement relies on the base note's total being 21.00: with
  // another total nothing would change and the copy would still verify.
  alterada.XML(rtl::ReplaceAll(nota.XMLAssinado(), "<vNF>21.00</vNF>", "<vNF>2.10</vNF>"));
  // The untouched note is still in the collection, so one bad signature is enough to make the
  // whole check false.
  EXPECT_FALSE(nfe_.NotasFiscais().VerificarAssinatura(erros));
  // Only vNF was altered, so the copy is reported under the number it shares with the original.
  EXPECT_TRUE(Contem(erros, "Falha na validação da assinatura da nota: 123")) << erros;
}

TEST_F(NotasFiscais, NotaInvalidaDizQualNotaFalhou) {
  NotaFiscal& nota = NovaNota(456);
  // The name is emptied before signing, so that the signature fits the data and the refusal can
  // only come from validation.
  nota.NFe().Emit.xNome.clear();
  nota.Assinar();
  // Caught by hand instead of with EXPECT_THROW because the message must be read; ADD_FAILURE
  // covers the case where nothing is thrown.
  try {
    nota.Validar();
    ADD_FAILURE() << "validated";
  } catch (const EFiscNFeException& e) {
    EXPECT_TRUE(Contem(e.what(), "Falha na validação dos dados da nota: 456")) << e.what();
  }
  // The full error text stays on the note after the exception, for callers that want more than its
  // message.
  EXPECT_FALSE(nota.ErroValidacaoCompleto().empty());
}

TEST_F(NotasFiscais, CarregaVariasNotasDeTextosEArquivos) {
  NotaFiscal& primeira = NovaNota(1);
  NotaFiscal& segunda = NovaNota(2);
  const std::string nfe1 = NFeAssinada(primeira), nfe2 = NFeAssinada(segunda);
  // Key and digest come from the second note itself, so the protocol belongs to the note it is
  // wrapped with.
  const std::string protocolo =
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><chNFe>" + segunda.NumID() +
      "</chNFe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000042</nProt><digVal>" +
      segunda.NFe().Signature.DigestValue + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
      "</infProt></protNFe>";
  // One declaration, a bare NFe and then an nfeProc: the text has no single root element, so the
  // loader must pick out each note by itself.
  const std::string texto = std::string(kDeclaracaoUtf8) + nfe1 +
                            "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + nfe2 +
                            protocolo + "</nfeProc>";
  TNotasFiscais& notas = nfe_.NotasFiscais();
  notas.Clear();
  ASSERT_TRUE(notas.LoadFromString(texto));
  ASSERT_EQ(notas.Count(), 2);
  EXPECT_EQ(notas.Items(0).NFe().Ide.nNF, 1);
  // Only the note that came with a protocol counts as authorised; the bare one is loaded but has
  // no authorisation.
  EXPECT_FALSE(notas.Items(0).Autorizada());
  EXPECT_EQ(notas.Items(1).NFe().Ide.nNF, 2);
  EXPECT_TRUE(notas.Items(1).Autorizada());
  EXPECT_EQ(notas.Items(1).NFe().ProcNFe.nProt, "135240000000042");
  std::string erros;
  // Signatures still verify after loading, so cutting the notes out of the joined text left their
  // signed content unchanged.
  EXPECT_TRUE(notas.VerificarAssinatura(erros)) << erros;

  const std::string arquivo = pasta_.File("lote.xml");
  testing_support::WriteFile(arquivo, texto);
  notas.Clear();
  ASSERT_TRUE(notas.LoadFromFile(arquivo));
  ASSERT_EQ(notas.Count(), 2);
  EXPECT_EQ(notas.Items(1).NomeArq, arquivo);
  // A missing file throws, whereas a text without notes, below, only returns false.
  EXPECT_THROW(notas.LoadFromFile(pasta_.File("ausente.xml")), EFiscNFeException);
  notas.Clear();
  EXPECT_FALSE(notas.LoadFromString("<outro>nada</outro>"));
  EXPECT_THROW(notas.Items(0), std::out_of_range);
}

TEST_F(NotasFiscais, NotaQueNaoPodeSerLidaDizPorqueENaoEntra) {
  const std::string nfe1 = NFeAssinada(NovaNota(1)), nfe2 = NFeAssinada(NovaNota(2));
  TNotasFiscais& notas = nfe_.NotasFiscais();
  // Empties the collection first, so a Count() after the call reflects this text alone. Without an
  // exception it returns "<carregada>", which contains none of the excerpts looked for; the
  // loader's own result is ignored.
  const auto motivo = [&notas](const std::string& texto) {
    notas.Clear();
    try {
      notas.LoadFromString(texto);
    } catch (const EFiscDFeException& e) {
      return std::string(e.what());
    }
    return std::string("<carregada>");
  };

  // The notes of a batch, whatever stands around them.
  notas.Clear();
  ASSERT_TRUE(notas.LoadFromString("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1"
                                   "</idLote><indSinc>0</indSinc>" + nfe1 + nfe2 + "</enviNFe>"));
  EXPECT_EQ(notas.Count(), 2);

  // Keeps the 5 characters of the tag and 2 of its value, so the text ends inside an element.
  const std::string cortada = nfe2.substr(0, nfe2.find("<vNF>") + 7);
  // The streamed message is evaluated only when the check fails, so the count below normally
  // belongs to the first call.
  EXPECT_TRUE(Contem(motivo(std::string(kDeclaracaoUtf8) + cortada), "mal formado")) << motivo(cortada);
  EXPECT_EQ(notas.Count(), 0);
  // This cut falls between elements: every field is complete and just the closing tags are absent,
  // which must be refused too.
  EXPECT_TRUE(Contem(motivo(nfe2.substr(0, nfe2.find("</infNFe>"))), "mal formado"));
  EXPECT_TRUE(Contem(motivo(nfe1 + cortada), "mal formado"));
  EXPECT_EQ(notas.Count(), 1);  // the whole note before it stays
  EXPECT_EQ(notas.Items(0).NFe().Ide.nNF, 1);
  // The closing quote in the pattern limits the change to addresses that end in "/nfe".
  EXPECT_TRUE(Contem(motivo(rtl::ReplaceAll(nfe1, "portalfiscal.inf.br/nfe\"", "portalfiscal.inf.br/outra\"")),
                     "namespace"));
  EXPECT_EQ(notas.Count(), 0);

  // A text that holds no note loads nothing.
  notas.Clear();
  EXPECT_FALSE(notas.LoadFromString("<procEventoNFe versao=\"1.00\"><evento/></procEventoNFe>"));
}

// A file refused by the collection says why, as the note reader does; nothing
// is added for it. A text handed over in memory just loads nothing.
TEST_F(NotasFiscais, ArquivoRecusadoDizPorque) {
  // Well-formed and in the right namespace, but bound to a prefix, which the reader refuses with a
  // message of its own.
  const std::string prefixada =
      "<nfe:NFe xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"><nfe:infNFe versao=\"4.00\" "
      "Id=\"NFe35240311222333000181550010000000011456789129\"><nfe:ide><nfe:nNF>1</nfe:nNF></nfe:ide>"
      "</nfe:infNFe></nfe:NFe>";
  const std::string evento =
      "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
      "<infEvento Id=\"ID1101113524031122233300018155001000000001145678912901\"><cOrgao>35</cOrgao>"
      "<tpEvento>110111</tpEvento></infEvento></evento></procEventoNFe>";
  // The event appears whole and cut: whole it is refused for its root element, cut it is refused
  // as malformed, whatever its root.
  const struct {
    const char* caso;
    std::string conteudo;
    const char* motivo;
  } casos[] = {
      {"um evento", evento, "não é uma NF-e: o elemento principal é <procEventoNFe>"},
      {"um evento cortado", evento.substr(0, evento.find("<tpEvento>")), "mal formado"},
      {"uma nota com prefixo", prefixada, "prefixo de namespace"},
      {"outro documento", "<outro>nada</outro>", "não é uma NF-e: o elemento principal é <outro>"},
      {"texto que não é XML", "NOTAFISCAL|1\r\nA|4.00|NFe1\r\n", "mal formado"},
      {"arquivo vazio", "", "Arquivo vazio"},
  };
  TNotasFiscais& notas = nfe_.NotasFiscais();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const std::string arquivo = pasta_.File("recusado.xml");
    testing_support::WriteFile(arquivo, c.conteudo);
    notas.Clear();
    // Stays as it is when nothing is thrown, and then fails the check below, as no expected
    // excerpt occurs in it.
    std::string motivo = "<carregado>";
    try {
      notas.LoadFromFile(arquivo);
    } catch (const EFiscDFeException& e) {
      motivo = e.what();
    }
    EXPECT_TRUE(Contem(motivo, c.motivo)) << motivo;
    EXPECT_EQ(notas.Count(), 0);
  }
}

TEST_F(NotasFiscais, NomesDosArquivos) {
  NotaFiscal& nota = NovaNota(9);
  nota.Assinar();
  const std::string padrao = nota.CalcularNomeArquivoCompleto();
  EXPECT_EQ(std::filesystem::path(padrao).filename().string(), nota.NumID() + "-nfe.xml");
  // Searching backwards from position 0 can only match at the start, so this asks whether the path
  // begins with the test's folder.
  EXPECT_EQ(padrao.rfind(pasta_.Path().string(), 0), 0u) << padrao;
  EXPECT_EQ(nota.CalcularNomeArquivoCompleto("x.xml", pasta_.Path().string()), pasta_.File("x.xml"));
  ASSERT_TRUE(nota.GravarXML("copia.xml", pasta_.Path().string()));
  // Saving also records the full path on the note, which the next check uses to read the file
  // back.
  EXPECT_EQ(nota.NomeArq, pasta_.File("copia.xml"));
  EXPECT_EQ(testing_support::ReadFile(nota.NomeArq), nota.XMLOriginal());
  // A note without a key has no file name.
  NotaFiscal& vazia = nfe_.NotasFiscais().Add();
  EXPECT_THROW(vazia.CalcularNomeArquivoCompleto(), EFiscNFeException);
}

}  // namespace
