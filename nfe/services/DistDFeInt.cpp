/*
 * Builds the request that asks for distributed documents and reads the answer, unpacking every
 * docZip in it. GerarXML writes one of three queries into the generator and reports by its result
 * whether an alert arose. On the way back LerXml fills the header fields, then cuts out each
 * payload, decodes and expands it and hands the text to LerDocumento, which looks for each known
 * kind of document. Tag names are put together from tpDFe, so one reader serves several document
 * types. A failure inside one document ends in that item's Erro, and the loop goes on.
 */
#include "nfe/services/DistDFeInt.h"

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/readers/ConferenciaXml.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/services/Compactacao.h"
#include "nfe/services/LeituraRespostas.h"
#include "nfe/services/TextoXml.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
using respostas::Ambiente;
using respostas::DataHora;
using respostas::Inteiro;
using respostas::Recusado;
using respostas::Texto;

// The NSU as the layout writes it: 15 digits, zeros in front; empty when the
// text is not a number of at most 15 digits.
std::string NSU15(const std::string& nsu) {
  // Blank text counts as NSU zero, so a company that has received nothing yet asks from
  // 000000000000000. "123" gets twelve zeros in front; "12A" or a text of 16 digits gives the
  // empty string, which GerarXML takes as the sign of a bad number.
  const std::string t = rtl::Trim(nsu);
  if (t.empty()) return std::string(15, '0');
  if (t.size() > 15 || !rtl::IsAllDigits(t)) return {};
  return std::string(15 - t.size(), '0') + t;
}

// tpDFe goes along so that the code is read in the vocabulary of the document being handled. The
// success flag is not looked at: the value the conversion returns is what the item keeps.
TdfTpEvento TipoEvento(TLeitor& l, const std::string& tpDFe) {
  bool ok = false;
  return StrToTpEventoDoDFe(ok, Texto(l, "tpEvento"), tpDFe);
}

// The exception thrown here leaves LerDocumento and is caught per item in LerXml, so an amount out
// of range turns that one document into an unreadable one instead of storing a wrong value.
rtl::Currency Valor(TLeitor& l, const char* tag) {
  const rtl::Variant valor = l.rCampo(T::tcDe2, tag);
  const auto moeda = leitura::ComoMoeda(valor);
  if (!moeda) throw EFiscDFeException("Tag <" + std::string(tag) + "> com valor fora do intervalo: " + valor.AsString());
  return *moeda;
}

// The text given here is an element cut out of the document, which has left the declaration
// behind; it is put back so that the stored XML stands as a document by itself.
std::string ComDeclaracao(const std::string& xml) {
  return xml.find("<?xml") == std::string::npos ? kDeclaracaoUtf8 + xml : xml;
}

}  // namespace

// ANameSpace is the whole attribute, xmlns="..." included, and not just the address: GerarXML
// pastes it as it is into the opening tag.
TDistDFeInt::TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg,
                         std::string AtagconsChDFe, std::string AtagchDFe, bool AGerarcUFAutor)
    : Versao(std::move(AVersao)),
      NameSpace(std::move(ANameSpace)),
      tagGrupoMsg(std::move(AtagGrupoMsg)),
      tagconsChDFe(std::move(AtagconsChDFe)),
      tagchDFe(std::move(AtagchDFe)),
      GerarcUFAutor(AGerarcUFAutor) {}

// The text and the alerts are emptied first, so the same object can build several requests and the
// result speaks only of the last one.
bool TDistDFeInt::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  if (!tagGrupoMsg.empty()) g.wGrupo(tagGrupoMsg);
  g.wGrupo("distDFeInt " + NameSpace + " versao=\"" + Versao + "\"");
  g.wCampo(T::tcStr, "A03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
  if (GerarcUFAutor) g.wCampo(T::tcInt, "A04", "cUFAutor", 2, 2, 0, cUFAutor, "Sigla da UF");
  g.wCampoCNPJCPF("A05", "A06", CNPJCPF, true, true);
  // A number that fails NSU15 is still written, as typed, so the text shows what was given, and
  // the alert makes GerarXML return false. wAlerta is called here because the length limits alone
  // would let "12A" through.
  const auto campoNSU = [&g](const char* id, const char* tag, const std::string& valor, const char* descricao) {
    const std::string nsu = NSU15(valor);
    g.wCampo(T::tcStr, id, tag, 1, 15, 1, nsu.empty() ? rtl::Trim(valor) : nsu, descricao);
    if (nsu.empty()) g.wAlerta(id, tag, descricao, "Conteúdo inválido");
  };
  // The request carries exactly one query. A filled NSU wins over a filled Chave, and ultNSU is
  // used only when both are blank; an NSU left over from an earlier query therefore hides the key.
  if (!rtl::Trim(NSU).empty()) {
    g.wGrupo("consNSU");
    campoNSU("A10", "NSU", NSU, "NSU específico");
    g.wGrupo("/consNSU");
  } else if (!rtl::Trim(Chave).empty()) {
    g.wGrupo(tagconsChDFe);
    g.wCampo(T::tcStr, "A12", tagchDFe, 44, 44, 1, rtl::Trim(Chave), "Chave do DFe");
    // The length rule of wCampo cannot tell a mistyped key of 44 digits, hence the separate check
    // of the key itself.
    if (!ConferirChaveAcesso(Chave)) g.wAlerta("A12", tagchDFe, "Chave do DFe", "Chave do DFe inválida");
    g.wGrupo("/" + tagconsChDFe);
  } else {
    g.wGrupo("distNSU");
    campoNSU("A08", "ultNSU", ultNSU, "Último NSU recebido pela Empresa");
    g.wGrupo("/distNSU");
  }
  g.wGrupo("/distDFeInt");
  if (!tagGrupoMsg.empty()) g.wGrupo("/" + tagGrupoMsg);
  return g.ListaDeAlertas.empty();
}

// The moment in the name is taken from the clock of the state in cUFAutor, so set that field
// before asking for the name.
std::string TDistDFeInt::ObterNomeArquivo() const {
  return PrefixoArquivoDoMomento(AgoraNaUF(cUFAutor)) + "-con-dist-dfe.xml";
}

bool TRetDistDFeInt::LerXMLFromFile(const std::string& CaminhoArquivo) {
  Leitor.CarregarArquivo(CaminhoArquivo);
  return LerXml();
}

// Items are added to docZip and nothing here empties it: use a new object for each answer, as
// TDistribuicaoDFe::TratarResposta does. When the result is false only XML has been filled.
bool TRetDistDFeInt::LerXml() {
  TLeitor& l = Leitor;
  XML = l.Arquivo();
  if (Recusado(l.Arquivo())) return false;
  l.Grupo(l.Arquivo());
  if (l.rExtrai(1, "retDistDFeInt").empty()) return false;
  versao = l.rAtributo("versao").AsString();
  tpAmb = Ambiente(l);
  verAplic = Texto(l, "verAplic");
  cStat = Inteiro(l, "cStat");
  xMotivo = Texto(l, "xMotivo");
  dhResp = DataHora(l, "dhResp");
  ultNSU = Texto(l, "ultNSU");
  maxNSU = Texto(l, "maxNSU");
  // Occurrences are numbered from 1 and no count is given in advance; the first one not found ends
  // the loop. An answer without documents thus leaves docZip as it was.
  for (int i = 1;; ++i) {
    const std::string grupo = l.rExtrai(2, "docZip", "", i);
    if (grupo.empty()) break;
    TdocZipCollectionItem& item = docZip.New();
    item.NSU = l.rAtributo("NSU", "docZip").AsString();
    item.schema = StrToSchemaDFe(l.rAtributo("schema", "docZip").AsString());
    // The payload lies between the end of the opening tag and the last closing tag. In <docZip
    // NSU="7">QUJD</docZip> the first '>' is at 15 and the closing tag at 20, so 4 characters from
    // 16 are taken. An element closed in itself has no closing tag and gives an empty payload.
    const std::size_t abre = grupo.find('>');
    const std::size_t fecha = grupo.rfind("</docZip");
    item.InfZip = abre == std::string::npos || fecha == std::string::npos || fecha < abre
                      ? std::string()
                      : grupo.substr(abre + 1, fecha - abre - 1);
    // One bad document must not cost the batch the others.
    try {
      LerDocumento(item, DescomprimirGzip(DecodificarBase64(item.InfZip), kLimiteDocZip));
    } catch (const std::exception& e) {
      // LerDocumento may have filled XML and several fields before it failed. Assigning a new item
      // wipes them all, and the empty XML is what makes the service pass over it. The message is
      // built before the assignment, while the item still holds its NSU.
      TdocZipCollectionItem ilegivel;
      ilegivel.NSU = item.NSU;
      ilegivel.schema = item.schema;
      ilegivel.InfZip = std::move(item.InfZip);
      ilegivel.Erro = "Documento distribuído do NSU " + item.NSU + " ilegível: " + e.what();
      item = std::move(ilegivel);
    }
  }
  // True says that the answer itself was read; single documents may still carry an Erro, and cStat
  // has to be judged by the caller.
  return true;
}

// With tpDFe "NFe" the names sought are resNFe, resEvento, nfeProc and procEventoNFe, and the key
// tag is chNFe. Each kind fills its own part of the item, except that summary and processed note
// share resDFe.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem& item, const std::string& documento) {
  // The tag reader would take a document cut short for a partial one, or
  // find none of its groups and keep nothing: refuse it with the reason.
  leitura::ConferirXml(documento, 1);
  TLeitor l;
  l.Arquivo(documento);
  const std::string T_ = tpDFe;
  const std::string chave = "ch" + T_;
  if (!l.rExtrai(1, "res" + T_).empty()) {
    item.XML = ComDeclaracao(l.Grupo());
    TresDFe& r = item.resDFe;
    r.chDFe = Texto(l, chave.c_str());
    r.CNPJCPF = l.rCampoCNPJCPF();
    r.xNome = Texto(l, "xNome");
    r.IE = Texto(l, "IE");
    r.dhEmi = DataHora(l, "dhEmi");
    bool ok = false;
    r.tpNF = StrToTipoNFe(ok, Texto(l, "tpNF"));
    r.vNF = Valor(l, "vNF");
    r.digVal = Texto(l, "digVal");
    r.dhRecbto = DataHora(l, "dhRecbto");
    r.nProt = Texto(l, "nProt");
    r.cSitDFe = StrToSituacaoDFe(ok, Texto(l, ("cSit" + T_).c_str()));
  }
  if (!l.rExtrai(1, "resEvento").empty()) {
    item.XML = ComDeclaracao(l.Grupo());
    TresEvento& r = item.resEvento;
    r.cOrgao = Inteiro(l, "cOrgao");
    r.CNPJCPF = l.rCampoCNPJCPF();
    r.chDFe = Texto(l, chave.c_str());
    r.dhEvento = DataHora(l, "dhEvento");
    r.tpEvento = TipoEvento(l, T_);
    r.nSeqEvento = static_cast<std::int8_t>(Inteiro(l, "nSeqEvento"));
    r.xEvento = Texto(l, "xEvento");
    r.dhRecbto = DataHora(l, "dhRecbto");
    r.nProt = Texto(l, "nProt");
  }
  const std::string minusculo = rtl::LowerCase(T_);
  // For "NFe" the first name is nfeProc, for "CTe" the first two are cteProc and cteOSProc. The
  // first one found is read and the break at the end leaves the others untried.
  for (const std::string& proc : {minusculo + "Proc", minusculo + "OSProc", std::string("GTVeProc")}) {
    if (l.rExtrai(1, proc).empty()) continue;
    item.XML = ComDeclaracao(l.Grupo());
    TresDFe& r = item.resDFe;
    // The CT-e spells this group infCte, with small letters at the end, so joining "inf" and tpDFe
    // would not find it.
    const std::string inf = T_ == "CTe" ? "infCte" : "inf" + T_;
    const std::string grupoInf = ElementoXML(l.Grupo(), inf);
    const std::string marca = "Id=\"" + T_;
    const std::size_t id = grupoInf.find(marca);
    // The key has no tag of its own here: it follows the type's letters in the Id attribute. For
    // Id="NFe3519... the mark is 7 characters long and the 44 after it are the key.
    if (id != std::string::npos) r.chDFe = grupoInf.substr(id + marca.size(), 44);
    if (!l.rExtrai(1, "emit").empty()) {
      r.CNPJCPF = l.rCampoCNPJCPF();
      r.xNome = Texto(l, "xNome");
      r.IE = Texto(l, "IE");
    }
    if (!l.rExtrai(1, "ide").empty()) {
      r.dhEmi = DataHora(l, "dhEmi");
      // Notes that carry only a date have dEmi in place of dhEmi.
      if (r.dhEmi.IsZero()) r.dhEmi = l.rCampo(T::tcDat, "dEmi").AsDateTime();
      bool ok = false;
      r.tpNF = StrToTipoNFe(ok, Texto(l, "tpNF"));
    }
    if (!l.rExtrai(1, "total").empty()) r.vNF = Valor(l, "vNF");
    // A CT-e has its amount in vPrest/vTPrest and not in total. A note whose total is really zero
    // also comes here and stays at zero when it has no vPrest.
    if (r.vNF == rtl::Currency() && !l.rExtrai(1, "vPrest").empty()) r.vNF = Valor(l, "vTPrest");
    if (!l.rExtrai(1, "infProt").empty()) {
      r.digVal = Texto(l, "digVal");
      r.dhRecbto = DataHora(l, "dhRecbto");
      r.nProt = Texto(l, "nProt");
      // A status not listed leaves cSitDFe as it was, which in a new item is snAutorizado.
      switch (Inteiro(l, "cStat")) {
        case 100: r.cSitDFe = TSituacaoDFe::snAutorizado; break;
        case 101: r.cSitDFe = TSituacaoDFe::snCancelado; break;
        case 110: r.cSitDFe = TSituacaoDFe::snDenegado; break;
        case 132: r.cSitDFe = TSituacaoDFe::snEncerrado; break;
        default: break;
      }
    }
    break;
  }
  if (!l.rExtrai(1, "procEvento" + T_).empty()) {
    item.XML = ComDeclaracao(l.Grupo());
    TprocEvento& p = item.procEvento;
    p.Id = l.rAtributo("Id").AsString();
    p.cOrgao = Inteiro(l, "cOrgao");
    p.tpAmb = Ambiente(l);
    p.CNPJ = Texto(l, "CNPJ");
    p.chDFe = Texto(l, chave.c_str());
    p.dhEvento = DataHora(l, "dhEvento");
    p.tpEvento = TipoEvento(l, T_);
    p.nSeqEvento = Inteiro(l, "nSeqEvento");
    p.verEvento = Texto(l, "verEvento");
    // Levels count the nesting: detEvento is sought at level 2, inside the processed event, and
    // the groups it contains at level 3.
    if (!l.rExtrai(2, "detEvento").empty()) {
      TprocEvento_DetEvento& d = p.detEvento;
      d.versao = l.rAtributo("versao").AsString();
      d.nProt = Texto(l, "nProt");
      d.xJust = Texto(l, "xJust");
      d.xCorrecao = Texto(l, "xCorrecao");
      d.descEvento = Texto(l, "descEvento");
      d.tpAutor = Inteiro(l, "tpAutor");
      d.verAplic = Texto(l, "verAplic");
      if (!l.rExtrai(3, "CTe").empty()) {
        d.CTe.chCTe = Texto(l, "chCTe");
        bool ok = false;
        d.CTe.modal = StrToModalCTe(ok, Texto(l, "modal"));
        d.CTe.dhEmi = DataHora(l, "dhEmi");
        d.CTe.nProt = Texto(l, "nProt");
        d.CTe.dhRecbto = DataHora(l, "dhRecbto");
      }
      if (!l.rExtrai(3, "emit").empty()) {
        d.emit.CNPJ = Texto(l, "CNPJ");
        d.emit.IE = Texto(l, "IE");
        d.emit.xNome = Texto(l, "xNome");
      }
      for (int i = 1; !l.rExtrai(3, "itensAverbados", "", i).empty(); ++i) {
        TitensAverbadosCollectionItem& a = d.itensAverbados.New();
        a.dhEmbarque = DataHora(l, "dhEmbarque");
        a.dhAverbacao = DataHora(l, "dhAverbacao");
        a.nDue = Texto(l, "nDue");
        a.nItem = Inteiro(l, "nItem");
        a.nItemDue = Inteiro(l, "nItemDue");
        a.qItem = Inteiro(l, "qItem");
        a.motAlteracao = Inteiro(l, "motAlteracao");
      }
    }
    // The second name is tried only when the first is not found, so the fields below are read from
    // whichever group matched.
    if (!l.rExtrai(2, "retEvento").empty() || !l.rExtrai(2, "retEvento" + T_).empty()) {
      TprocEvento_RetInfEvento& r = p.RetinfEvento;
      r.Id = l.rAtributo("Id").AsString();
      r.tpAmb = Ambiente(l);
      r.verAplic = Texto(l, "verAplic");
      r.cOrgao = Inteiro(l, "cOrgao");
      r.cStat = Inteiro(l, "cStat");
      r.xMotivo = Texto(l, "xMotivo");
      r.chDFe = Texto(l, chave.c_str());
      r.tpEvento = TipoEvento(l, T_);
      r.xEvento = Texto(l, "xEvento");
      r.nSeqEvento = Inteiro(l, "nSeqEvento");
      r.CNPJDest = Texto(l, "CNPJDest");
      r.dhRegEvento = DataHora(l, "dhRegEvento");
      r.nProt = Texto(l, "nProt");
    }
  }
}

}  // namespace nfe
