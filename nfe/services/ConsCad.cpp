/*
 * Writes the taxpayer registry query and reads its answer into plain fields. GerarXML fills the
 * generator's text and alerts from the query fields, while LerXML parses XmlRetorno, which the
 * caller must set first, and fills the answer and one item per infCad element. Values pass through
 * small helpers that turn an XML node into text, a number or a zero-padded document.
 */
#include "nfe/services/ConsCad.h"

#include "nfe/model/ValidadoresDFe.h"
#include "nfe/readers/FiscXmlDocument.h"
#include "nfe/services/LeituraRespostas.h"
#include "nfe/services/RequisicoesNFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
using respostas::kData;
using respostas::kDataHora;
using respostas::kInteiro;
using respostas::kTexto;

// A document number read with its zeros in front; an absent one stays empty.
std::string DocumentoComZeros(const std::string& s, std::size_t largura) {
  // Only short texts are padded: with width 14, 13 digits gain one zero in front, and a text
  // already 14 or longer is returned unchanged.
  return s.empty() || s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}

std::string TextoDoNo(const TFiscXMLNodeList& f, const char* nome) {
  return ConteudoDoNo(f.FindAnyNs(nome), kTexto).AsString();
}
int InteiroDoNo(const TFiscXMLNodeList& f, const char* nome) {
  // Numbers lose their leading zeros here: a CEP of "01310100" is kept as 1310100, so whoever
  // prints it must pad it back to eight digits.
  return static_cast<int>(ConteudoDoNo(f.FindAnyNs(nome), kInteiro).AsInteger());
}

}  // namespace

// The generator is cleared first, so a second call does not append to the earlier text or alerts.
// Invalid values are still written and only raise an alert, so the caller must look at the alerts
// before sending.
std::string TConsCad::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo(std::string("ConsCad ") + kNameSpaceNFe + " versao=\"" + Versao + "\"");
  g.wGrupo("infCons");
  g.wCampo(T::tcStr, "GP04", "xServ", 8, 8, 1, "CONS-CAD", "Serviço solicitado");
  g.wCampo(T::tcStr, "GP05", "UF", 2, 2, 1, UF, "Sigla da UF consultada");
  if (!SiglaUFValida(UF)) g.wAlerta("GP05", "UF", "Sigla da UF consultada", "Conteúdo inválido");
  if (!IE.empty()) {
    g.wCampo(T::tcStr, "GP06", "IE", 2, 14, 1, IE, "Inscrição estadual do contribuinte");
  } else if (!CNPJ.empty()) {
    g.wCampo(T::tcEsp, "GP07", "CNPJ", 14, 14, 1, CNPJ, "CNPJ do contribuinte");
    if (!CNPJValido(CNPJ)) g.wAlerta("GP07", "CNPJ", "CNPJ do contribuinte", "Conteúdo inválido");
  } else {
    // The CPF is the last resort and is written even when all three identifiers are empty; the
    // check below then works on an empty text.
    g.wCampo(T::tcEsp, "GP08", "CPF", 11, 11, 1, CPF, "CPF do contribuinte");
    if (!CPFValido(CPF)) g.wAlerta("GP08", "CPF", "CPF do contribuinte", "Conteúdo inválido");
  }
  g.wGrupo("/infCons");
  g.wGrupo("/ConsCad");
  return g.ArquivoFormatoXML;
}

// An empty document or a root without infCons still returns true and leaves the remaining fields
// as they were, so true alone does not mean that an answer was read; cStat and xMotivo carry the
// result.
bool TRetConsCad::LerXML() {
  try {
    TFiscXmlDocument doc;
    doc.LoadFromXml(XmlRetorno);
    TFiscXmlNode* raiz = doc.Root();
    if (raiz == nullptr) return true;
    versao = ConteudoDoAtributo(raiz->Attributes().GetItem("versao"));
    TFiscXmlNode* infCons = raiz->Childrens().FindAnyNs("infCons");
    if (infCons == nullptr) return true;
    const TFiscXMLNodeList& f = infCons->Childrens();
    CNPJ = DocumentoComZeros(TextoDoNo(f, "CNPJ"), 14);
    CPF = DocumentoComZeros(TextoDoNo(f, "CPF"), 11);
    verAplic = TextoDoNo(f, "verAplic");
    cStat = InteiroDoNo(f, "cStat");
    xMotivo = TextoDoNo(f, "xMotivo");
    UF = TextoDoNo(f, "UF");
    IE = TextoDoNo(f, "IE");
    dhCons = ConteudoDoNo(f.FindAnyNs("dhCons"), kDataHora).AsDateTime();
    cUF = InteiroDoNo(f, "cUF");
    // Clearing before the loop keeps registrations from an earlier answer out of this one.
    InfCad.Clear();
    for (TFiscXmlNode* cad : f.FindAllAnyNs("infCad")) {
      const TFiscXMLNodeList& c = cad->Childrens();
      TInfCadCollectionItem& i = InfCad.New();
      i.CNPJ = DocumentoComZeros(TextoDoNo(c, "CNPJ"), 14);
      i.CPF = DocumentoComZeros(TextoDoNo(c, "CPF"), 11);
      i.IE = TextoDoNo(c, "IE");
      i.UF = TextoDoNo(c, "UF");
      i.cSit = InteiroDoNo(c, "cSit");
      i.indCredNFe = InteiroDoNo(c, "indCredNFe");
      i.indCredCTe = InteiroDoNo(c, "indCredCTe");
      i.xNome = TextoDoNo(c, "xNome");
      i.xFant = TextoDoNo(c, "xFant");
      i.xRegApur = TextoDoNo(c, "xRegApur");
      i.CNAE = InteiroDoNo(c, "CNAE");
      i.dIniAtiv = ConteudoDoNo(c.FindAnyNs("dIniAtiv"), kData).AsDateTime();
      i.dUltSit = ConteudoDoNo(c.FindAnyNs("dUltSit"), kData).AsDateTime();
      i.dBaixa = ConteudoDoNo(c.FindAnyNs("dBaixa"), kData).AsDateTime();
      i.IEUnica = TextoDoNo(c, "IEUnica");
      i.IEAtual = TextoDoNo(c, "IEAtual");
      // The address is optional; without it the item keeps its default empty texts and zeros.
      if (TFiscXmlNode* ender = c.FindAnyNs("ender")) {
        const TFiscXMLNodeList& e = ender->Childrens();
        i.xLgr = TextoDoNo(e, "xLgr");
        i.nro = TextoDoNo(e, "nro");
        i.xCpl = TextoDoNo(e, "xCpl");
        i.xBairro = TextoDoNo(e, "xBairro");
        i.cMun = InteiroDoNo(e, "cMun");
        i.xMun = TextoDoNo(e, "xMun");
        i.CEP = InteiroDoNo(e, "CEP");
      }
    }
    return true;
  } catch (const std::exception&) {
    // Whatever standard exception the parser or a conversion throws ends here; fields assigned
    // before it keep their new values.
    return false;
  }
}

}  // namespace nfe
