/*
 * Turns answer texts into record fields. The service status is read through a document tree built
 * from XmlRetorno; the other readers walk the text in their Leitor, where rExtrai picks a group
 * and the field reads after it take their values from that group. Header fields are therefore read
 * before a nested group is picked. True means that the answer could be read, whatever its cStat
 * says; an exception midway gives false and leaves the fields filled so far as they are.
 */
#include "nfe/services/RespostasNFe.h"

#include "nfe/readers/FiscXmlDocument.h"
#include "nfe/services/LeituraRespostas.h"

namespace nfe {

namespace {

using respostas::Ambiente;
using respostas::DataHora;
using respostas::Em;
using respostas::Inteiro;
using respostas::kDataHora;
using respostas::kInteiro;
using respostas::kTexto;
using respostas::Recusado;
using respostas::Texto;

}  // namespace

// XmlRetorno must be set beforehand. The fields are looked up among the children of the root, and
// neither the root's name nor tagGrupoMsg takes part in the search.
bool TRetConsStatServ::LerXml() {
  try {
    TFiscXmlDocument doc;
    doc.LoadFromXml(XmlRetorno);
    TFiscXmlNode* raiz = doc.Root();
    if (raiz == nullptr) return false;
    versao = ConteudoDoAtributo(raiz->Attributes().GetItem("versao"));
    const TFiscXMLNodeList& f = raiz->Childrens();
    bool ok = false;
    tpAmb = StrToFiscTipoAmbiente(ok, ConteudoDoNo(f.FindAnyNs("tpAmb"), kTexto).AsString());
    verAplic = ConteudoDoNo(f.FindAnyNs("verAplic"), kTexto).AsString();
    cStat = static_cast<int>(ConteudoDoNo(f.FindAnyNs("cStat"), kInteiro).AsInteger());
    xMotivo = ConteudoDoNo(f.FindAnyNs("xMotivo"), kTexto).AsString();
    cUF = static_cast<int>(ConteudoDoNo(f.FindAnyNs("cUF"), kInteiro).AsInteger());
    dhRecbto = ConteudoDoNo(f.FindAnyNs("dhRecbto"), kDataHora).AsDateTime();
    tMed = static_cast<int>(ConteudoDoNo(f.FindAnyNs("tMed"), kInteiro).AsInteger());
    dhRetorno = ConteudoDoNo(f.FindAnyNs("dhRetorno"), kDataHora).AsDateTime();
    xObs = ConteudoDoNo(f.FindAnyNs("xObs"), kTexto).AsString();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TRetConsSitNFe::LerXml() {
  try {
    TLeitor& l = Leitor;
    if (Recusado(l.Arquivo())) return false;
    if (l.rExtrai(1, "retConsSitNFe").empty()) return false;
    versao = l.rAtributo("versao").AsString();
    tpAmb = Ambiente(l);
    verAplic = Texto(l, "verAplic");
    nRec = Texto(l, "nRec");
    cStat = Inteiro(l, "cStat");
    xMotivo = Texto(l, "xMotivo");
    cUF = Inteiro(l, "cUF");
    dhRecbto = DataHora(l, "dhRecbto");
    chNfe = Texto(l, "chNFe");
    // The protocol is read for these answers only. A cStat of 101 is also in the list for infCanc
    // below, so it can fill both protNFe and retCancNFe, while 100 can fill protNFe alone.
    if (Em(cStat, {100, 101, 104, 110, 150, 151, 155, 301, 302, 303}) && !l.rExtrai(1, "protNFe").empty()) {
      XMLprotNFe = l.Grupo();
      if (!l.rExtrai(2, "infProt").empty()) {
        protNFe.tpAmb = Ambiente(l);
        protNFe.verAplic = Texto(l, "verAplic");
        protNFe.chNFe = Texto(l, "chNFe");
        protNFe.dhRecbto = DataHora(l, "dhRecbto");
        protNFe.nProt = Texto(l, "nProt");
        protNFe.digVal = Texto(l, "digVal");
        protNFe.cStat = Inteiro(l, "cStat");
        protNFe.xMotivo = Texto(l, "xMotivo");
        protNFe.cMsg = Inteiro(l, "cMsg");
        protNFe.xMsg = Texto(l, "xMsg");
      }
    }
    // Zero tells the caller that this answer brought no cancellation, even when the object read
    // one earlier, so it has to be set before the block below.
    retCancNFe.cStat = 0;
    if (Em(cStat, {101, 151, 155}) && !l.rExtrai(1, "infCanc").empty()) {
      retCancNFe.tpAmb = Ambiente(l);
      retCancNFe.verAplic = Texto(l, "verAplic");
      retCancNFe.cStat = Inteiro(l, "cStat");
      retCancNFe.xMotivo = Texto(l, "xMotivo");
      retCancNFe.cUF = Inteiro(l, "cUF");
      retCancNFe.chNFE = Texto(l, "chNFe");
      retCancNFe.dhRecbto = DataHora(l, "dhRecbto");
      retCancNFe.nProt = Texto(l, "nProt");
    }
    // Events are gathered whatever cStat is. Occurrences count from 1, and empty text past the
    // last one ends the loop.
    procEventoNFe.Clear();
    for (int i = 1;; ++i) {
      const std::string evento = l.rExtrai(1, "procEventoNFe", "", i);
      if (evento.empty()) break;
      TRetEventoNFe& r = procEventoNFe.New().RetEventoNFe;
      // Each event is parsed by the Leitor of its own item, so the position in the outer one is
      // not disturbed. An event that cannot be read stays in the list with its XML.
      r.Leitor.Arquivo(evento);
      r.XML = evento;
      r.LerXml();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// tagGrupoMsg completes the element names: with NFe they are retConsReciNFe, protNFe and chNFe.
bool TRetConsReciDFe::LerXML() {
  try {
    TLeitor& l = Leitor;
    if (Recusado(l.Arquivo())) return false;
    l.Grupo(l.Arquivo());
    if (l.rExtrai(1, "retConsReci" + tagGrupoMsg).empty()) return false;
    versao = l.rAtributo("versao").AsString();
    tpAmb = Ambiente(l);
    verAplic = Texto(l, "verAplic");
    nRec = Texto(l, "nRec");
    cStat = Inteiro(l, "cStat");
    xMotivo = Texto(l, "xMotivo");
    cUF = Inteiro(l, "cUF");
    cMsg = Inteiro(l, "cMsg");
    xMsg = Texto(l, "xMsg");
    // Protocols are looked for only under 104. With another status the header fields are the whole
    // result, and that still counts as read.
    if (cStat != 104) return true;
    const std::string protocolo = "prot" + tagGrupoMsg, chave = "ch" + tagGrupoMsg;
    for (int i = 1; !l.rExtrai(1, protocolo, "", i).empty(); ++i) {
      TProtDFeCollectionItem& p = ProtDFe.New();
      p.XMLprotDFe = l.Grupo();
      // A protocol without infProt keeps its place in ProtDFe, holding XMLprotDFe and the default
      // values.
      if (l.rExtrai(2, "infProt").empty()) continue;
      p.Id = l.rAtributo("Id").AsString();
      p.tpAmb = Ambiente(l);
      p.verAplic = Texto(l, "verAplic");
      p.chDFe = Texto(l, chave.c_str());
      p.dhRecbto = DataHora(l, "dhRecbto");
      p.nProt = Texto(l, "nProt");
      p.digVal = Texto(l, "digVal");
      p.cStat = Inteiro(l, "cStat");
      p.xMotivo = Texto(l, "xMotivo");
      p.cMSg = Inteiro(l, "cMsg");
      p.xMsg = Texto(l, "xMsg");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// infRec.nRec is the receipt number that a later TConsReciDFe query sends in its own nRec.
bool TretEnvNFe::LerXml() {
  try {
    TLeitor& l = Leitor;
    if (Recusado(l.Arquivo())) return false;
    l.Grupo(l.Arquivo());
    if (l.rExtrai(1, "retEnviNFe").empty()) return false;
    versao = l.rAtributo("versao").AsString();
    tpAmb = Ambiente(l);
    verAplic = Texto(l, "verAplic");
    cStat = Inteiro(l, "cStat");
    xMotivo = Texto(l, "xMotivo");
    cUF = Inteiro(l, "cUF");
    infRec.nRec = Texto(l, "nRec");
    infRec.dhRecbto = DataHora(l, "dhRecbto");
    infRec.tMed = Inteiro(l, "tMed");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace nfe
