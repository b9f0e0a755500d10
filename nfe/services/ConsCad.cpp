#include "nfe/services/ConsCad.h"

#include "nfe/model/ValidadoresDFe.h"
#include "nfe/readers/FiscXmlDocument.h"
#include "nfe/services/RequisicoesNFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
constexpr int kTexto = 0, kInteiro = 1, kData = 3, kDataHora = 4;

std::string Zeros(const std::string& s, std::size_t largura) {
  return s.empty() || s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}

std::string Texto(const TFiscXMLNodeList& f, const char* nome) {
  return ConteudoDoNo(f.FindAnyNs(nome), kTexto).AsString();
}
int Inteiro(const TFiscXMLNodeList& f, const char* nome) {
  return static_cast<int>(ConteudoDoNo(f.FindAnyNs(nome), kInteiro).AsInteger());
}

}  // namespace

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
    g.wCampo(T::tcEsp, "GP08", "CPF", 11, 11, 1, CPF, "CPF do contribuinte");
    if (!CPFValido(CPF)) g.wAlerta("GP08", "CPF", "CPF do contribuinte", "Conteúdo inválido");
  }
  g.wGrupo("/infCons");
  g.wGrupo("/ConsCad");
  return g.ArquivoFormatoXML;
}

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
    CNPJ = Zeros(Texto(f, "CNPJ"), 14);
    CPF = Zeros(Texto(f, "CPF"), 11);
    verAplic = Texto(f, "verAplic");
    cStat = Inteiro(f, "cStat");
    xMotivo = Texto(f, "xMotivo");
    UF = Texto(f, "UF");
    IE = Texto(f, "IE");
    dhCons = ConteudoDoNo(f.FindAnyNs("dhCons"), kDataHora).AsDateTime();
    cUF = Inteiro(f, "cUF");
    InfCad.Clear();
    for (TFiscXmlNode* cad : f.FindAllAnyNs("infCad")) {
      const TFiscXMLNodeList& c = cad->Childrens();
      TInfCadCollectionItem& i = InfCad.New();
      i.CNPJ = Zeros(Texto(c, "CNPJ"), 14);
      i.CPF = Zeros(Texto(c, "CPF"), 11);
      i.IE = Texto(c, "IE");
      i.UF = Texto(c, "UF");
      i.cSit = Inteiro(c, "cSit");
      i.indCredNFe = Inteiro(c, "indCredNFe");
      i.indCredCTe = Inteiro(c, "indCredCTe");
      i.xNome = Texto(c, "xNome");
      i.xFant = Texto(c, "xFant");
      i.xRegApur = Texto(c, "xRegApur");
      i.CNAE = Inteiro(c, "CNAE");
      i.dIniAtiv = ConteudoDoNo(c.FindAnyNs("dIniAtiv"), kData).AsDateTime();
      i.dUltSit = ConteudoDoNo(c.FindAnyNs("dUltSit"), kData).AsDateTime();
      i.dBaixa = ConteudoDoNo(c.FindAnyNs("dBaixa"), kData).AsDateTime();
      i.IEUnica = Texto(c, "IEUnica");
      i.IEAtual = Texto(c, "IEAtual");
      if (TFiscXmlNode* ender = c.FindAnyNs("ender")) {
        const TFiscXMLNodeList& e = ender->Childrens();
        i.xLgr = Texto(e, "xLgr");
        i.nro = Texto(e, "nro");
        i.xCpl = Texto(e, "xCpl");
        i.xBairro = Texto(e, "xBairro");
        i.cMun = Inteiro(e, "cMun");
        i.xMun = Texto(e, "xMun");
        i.CEP = Inteiro(e, "CEP");
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace nfe
