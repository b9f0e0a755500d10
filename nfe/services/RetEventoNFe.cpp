/*
 * Reads an event, the authority's answer to it, or both from one text, and can append the result
 * to an event batch. LerXml first checks the text and its namespaces, then LerEvento fills
 * InfEvento and signature, and LerRetorno fills the header fields and retEvento. Both walk the
 * same Leitor: rExtrai picks a group at a nesting level and the field reads after it work on that
 * group, so the order of the calls matters. TEventoNFe goes through a temporary TRetEventoNFe and
 * copies its fields into a new item of the batch.
 */
#include "nfe/services/RetEventoNFe.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConferenciaXml.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/services/LeituraRespostas.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

using respostas::DataHora;
using respostas::Inteiro;
using respostas::Recusado;
using respostas::Texto;

// Adapts the converters that report success through a flag. The flag stays inside, so the caller
// gets just the converter's value.
template <class E>
E Codigo(E (*conversor)(bool&, std::string_view), const std::string& texto) {
  bool ok = false;
  return conversor(ok, texto);
}

// The CNPJ wins when both are present; with neither the result is empty.
std::string CNPJouCPF(TLeitor& l, const char* cnpj, const char* cpf) {
  const std::string r = Texto(l, cnpj);
  return r.empty() ? Texto(l, cpf) : r;
}

// An event, its answer or both are read only when the text is whole,
// well-formed XML and the elements the reader takes (the root, the event and
// its answers) are in the NF-e namespace or in none, as for a note: an event
// of another namespace is no NF-e event, whatever it holds.
bool EventoDaNFe(const std::string& texto) {
  for (const leitura::TElementoXml& e : leitura::ConferirXml(texto, 3)) {
    // The root is checked under any name, the others by name at any reported level. A nested
    // Signature, which has a namespace of its own, is passed over.
    const bool lido = e.nivel == 1 || e.nome == "evento" || e.nome == "infEvento" || e.nome == "retEvento" ||
                      e.nome == "retEnvEvento";
    if (lido && !leitura::NoNamespaceDaNFe(e)) return false;
  }
  return true;
}

}  // namespace

bool TRetEventoNFe::LerXml() {
  try {
    if (Recusado(Leitor.Arquivo()) || !EventoDaNFe(Leitor.Arquivo())) return false;
    bool resultado = LerEvento();
    // LerRetorno stands on the left so that it runs even when an event was found. With the
    // operands swapped, a procEventoNFe would lose its answer.
    return LerRetorno() || resultado;
  } catch (const std::exception&) {
    return false;
  }
}

// Gives true as soon as an evento element is there; without infEvento the fields of InfEvento keep
// their values.
bool TRetEventoNFe::LerEvento() {
  TLeitor& l = Leitor;
  if (l.rExtrai(1, "evento").empty()) return false;
  if (!l.rExtrai(2, "infEvento").empty()) {
    TInfEvento& e = InfEvento;
    e.id = l.rAtributo("Id").AsString();
    e.cOrgao(Inteiro(l, "cOrgao"));
    e.tpAmb = Codigo(StrToTipoAmbiente, Texto(l, "tpAmb"));
    e.CNPJ = CNPJouCPF(l, "CNPJ", "CPF");
    e.chNFe = Texto(l, "chNFe");
    e.dhEvento = DataHora(l, "dhEvento");
    e.tpEvento = Codigo(StrToTpEventoNFe, Texto(l, "tpEvento"));
    e.nSeqEvento = Inteiro(l, "nSeqEvento");
    const double versao = l.rCampo(T::tcDe2, "verEvento").AsFloat();
    // The version loses its trailing zeros: 1.00 in the text becomes 1, and 1.10 becomes 1.1.
    e.versaoEvento = rtl::FormatFloat("0.##", versao);
    if (!l.rExtrai(3, "detEvento").empty()) {
      TDetEvento& d = e.detEvento;
      d.descEvento = Texto(l, "descEvento");
      d.xCorrecao = Texto(l, "xCorrecao");
      d.xCondUso(Texto(l, "xCondUso"));
      d.nProt = Texto(l, "nProt");
      d.xJust = Texto(l, "xJust");
      d.cOrgaoAutor = Inteiro(l, "cOrgaoAutor");
      d.tpAutor = Codigo(StrToTipoAutor, Texto(l, "tpAutor"));
      d.verAplic = Texto(l, "verAplic");
      d.dhEmi = DataHora(l, "dhEmi");
      d.tpNF = Codigo(StrToTipoNFe, Texto(l, "tpNF"));
      d.IE = Texto(l, "IE");
      d.dhEntrega = DataHora(l, "dhEntrega");
      d.nDoc = Texto(l, "nDoc");
      d.xNome = Texto(l, "xNome");
      d.latGPS = l.rCampo(T::tcDe6, "latGPS").AsFloat();
      d.longGPS = l.rCampo(T::tcDe6, "longGPS").AsFloat();
      d.hashComprovante = Texto(l, "hashComprovante");
      d.dhHashComprovante = DataHora(l, "dhHashComprovante");
      d.nProtEvento = Texto(l, "nProtEvento");
      d.tpAutorizacao = Codigo(StrToAutorizacao, Texto(l, "tpAutorizacao"));
      // From here the reads work on dest, so UF and IE are the recipient's and not the IE already
      // read from detEvento. The three totals are taken from this group too and are not touched
      // when dest is absent.
      if (!l.rExtrai(4, "dest").empty()) {
        d.dest.UF = Texto(l, "UF");
        d.dest.CNPJCPF = CNPJouCPF(l, "CNPJ", "CPF");
        d.dest.idEstrangeiro = Texto(l, "idEstrangeiro");
        d.dest.IE = Texto(l, "IE");
        d.vNF = l.rCampo(T::tcDe2, "vNF").AsCurrency();
        d.vICMS = l.rCampo(T::tcDe2, "vICMS").AsCurrency();
        d.vST = l.rCampo(T::tcDe2, "vST").AsCurrency();
      }
      // Makes detEvento the current group again after the visit to dest, before its autXML entries
      // are counted.
      l.rExtrai(3, "detEvento");
      for (int i = 1; !l.rExtrai(4, "autXML", "", i).empty(); ++i)
        d.autXML.New().CNPJCPF = CNPJouCPF(l, "CNPJ", "CPF");
    }
  }
  // Picked at level 2, because the signature stands beside infEvento within evento and not inside
  // it.
  if (!l.rExtrai(2, "Signature").empty()) respostas::LerAssinatura(l, signature);
  return true;
}

// A batch answer is tried first and a single retEvento only when there is none. Either one becomes
// the level 1 group, which keeps the infEvento of the sent event out of the loop below.
bool TRetEventoNFe::LerRetorno() {
  TLeitor& l = Leitor;
  if (l.rExtrai(1, "retEnvEvento").empty() && l.rExtrai(1, "retEvento").empty()) return false;
  versao = l.rAtributo("versao").AsString();
  idLote = l.rCampo(T::tcInt64, "idLote").AsInteger();
  tpAmb = Codigo(StrToTipoAmbiente, Texto(l, "tpAmb"));
  verAplic = Texto(l, "verAplic");
  cOrgao = Inteiro(l, "cOrgao");
  cStat = Inteiro(l, "cStat");
  xMotivo = Texto(l, "xMotivo");
  for (int i = 1; !l.rExtrai(2, "infEvento", "", i).empty(); ++i) {
    TRetInfEvento& r = retEvento.New().RetInfEvento;
    r.XML = l.Grupo();
    r.Id = l.rAtributo("Id").AsString();
    r.tpAmb = Codigo(StrToTipoAmbiente, Texto(l, "tpAmb"));
    r.verAplic = Texto(l, "verAplic");
    r.cOrgao = Inteiro(l, "cOrgao");
    r.cStat = Inteiro(l, "cStat");
    r.xMotivo = Texto(l, "xMotivo");
    r.chNFe = Texto(l, "chNFe");
    r.tpEvento = Codigo(StrToTpEventoNFe, Texto(l, "tpEvento"));
    r.xEvento = Texto(l, "xEvento");
    r.nSeqEvento = Inteiro(l, "nSeqEvento");
    r.CNPJDest = CNPJouCPF(l, "CNPJDest", "CPFDest");
    r.emailDest = Texto(l, "emailDest");
    r.cOrgaoAutor = Inteiro(l, "cOrgaoAutor");
    r.dhRegEvento = DataHora(l, "dhRegEvento");
    r.nProt = Texto(l, "nProt");
    for (int j = 1; !l.rExtrai(3, "chNFePend", "", j).empty(); ++j)
      r.chNFePend.New().ChavePend = Texto(l, "chNFePend");
    // The search for chNFePend moved the reader to level 3; this returns it to the current
    // infEvento before the next one is sought.
    l.rExtrai(2, "infEvento", "", i);
  }
  return true;
}

// Appends one item to the batch on each call, also when the text cannot be read: the item then
// holds AXML and whatever was read before the failure, and the result is false.
bool TEventoNFe::LerXMLFromString(const std::string& AXML) {
  TEventoNFe& lote = *this;
  TRetEventoNFe leitor;
  leitor.Leitor.Arquivo(AXML);
  const bool ok = leitor.LerXml();
  TInfEventoCollectionItem& item = lote.Evento.New();
  item.XML = AXML;
  const TInfEvento& lido = leitor.InfEvento;
  TInfEvento& e = item.InfEvento;
  e.id = lido.id;
  e.cOrgao(lido.cOrgao());
  e.tpAmb = lido.tpAmb;
  e.CNPJ = lido.CNPJ;
  e.chNFe = lido.chNFe;
  e.dhEvento = lido.dhEvento;
  e.tpEvento = lido.tpEvento;
  e.nSeqEvento = lido.nSeqEvento;
  e.versaoEvento = lido.versaoEvento;
  const TDetEvento& d = lido.detEvento;
  TDetEvento& p = e.detEvento;
  p.descEvento = d.descEvento;
  p.xCorrecao = d.xCorrecao;
  p.xCondUso(d.xCondUso());
  p.nProt = d.nProt;
  p.xJust = d.xJust;
  p.cOrgaoAutor = d.cOrgaoAutor;
  p.tpAutor = d.tpAutor;
  p.verAplic = d.verAplic;
  p.dhEmi = d.dhEmi;
  p.tpNF = d.tpNF;
  p.IE = d.IE;
  p.dhEntrega = d.dhEntrega;
  p.nDoc = d.nDoc;
  p.xNome = d.xNome;
  p.latGPS = d.latGPS;
  p.longGPS = d.longGPS;
  p.hashComprovante = d.hashComprovante;
  p.dhHashComprovante = d.dhHashComprovante;
  p.nProtEvento = d.nProtEvento;
  p.tpAutorizacao = d.tpAutorizacao;
  p.dest = d.dest;
  p.vNF = d.vNF;
  p.vICMS = d.vICMS;
  p.vST = d.vST;
  if (d.autXML.Count() > 0) p.autXML.New().CNPJCPF = d.autXML.Items(0).CNPJCPF;
  item.signature = leitor.signature;
  // An item has room for one answer, so the first one is taken. Without an answer RetInfEvento
  // keeps its defaults.
  if (leitor.retEvento.Count() > 0) {
    const TRetInfEvento& r = leitor.retEvento.Items(0).RetInfEvento;
    TRetInfEvento& q = item.RetInfEvento;
    q.Id = r.Id;
    q.tpAmb = r.tpAmb;
    q.verAplic = r.verAplic;
    q.cOrgao = r.cOrgao;
    q.cStat = r.cStat;
    q.xMotivo = r.xMotivo;
    q.chNFe = r.chNFe;
    q.tpEvento = r.tpEvento;
    q.xEvento = r.xEvento;
    q.nSeqEvento = r.nSeqEvento;
    q.cOrgaoAutor = r.cOrgaoAutor;
    q.CNPJDest = r.CNPJDest;
    q.emailDest = r.emailDest;
    q.dhRegEvento = r.dhRegEvento;
    q.nProt = r.nProt;
    q.XML = r.XML;
  }
  return ok;
}

// Nothing is caught here, so an exception while loading the file reaches the caller and no item is
// appended.
bool TEventoNFe::LerXML(const std::string& CaminhoArquivo) {
  TLeitor arquivo;
  arquivo.CarregarArquivo(CaminhoArquivo);
  return LerXMLFromString(arquivo.Arquivo());
}

}  // namespace nfe
