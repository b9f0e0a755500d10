// The NF-e XML reader: entry, field helpers and the header groups (ide and
// its references, issuer, tax office, recipient, pick-up and delivery places
// and the parties allowed to fetch the XML).

#include "nfe/readers/NFeR.h"

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConferenciaXml.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/readers/GruposComuns.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

// A number in the version attribute, with a point or a comma.
bool VersaoDoTexto(const std::string& texto, double& versao) {
  // "4,00" becomes "4.00". The check that follows admits digits and points only, so signs,
  // exponents and inner blanks are refused.
  const std::string t = rtl::ReplaceAll(rtl::Trim(texto), ",", ".");
  if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos) return false;
  const auto valor = leitura::DecimalDoTexto(t);
  if (!valor) return false;
  versao = valor->AsFloat();
  return versao != -1;
}

[[noreturn]] void NaoENFe(const std::string& motivo) { throw EFiscDFeException("O documento não é uma NF-e: " + motivo); }

// A note is the root element, or the note inside a processed note; either
// way its infNFe comes right below it. Anything else (an event, a voiding,
// a note in another namespace) is no note, whatever Id and versao it carries.
void ExigirNFe(const std::vector<leitura::TElementoXml>& elementos) {
  // Needs at least one element. The list is in document order and carries nesting levels, which
  // the scans below depend on.
  const leitura::TElementoXml& raiz = elementos.front();
  std::size_t nota = 0;
  if (raiz.nome == "nfeProc" || raiz.nome == "procNFe") {
    while (nota < elementos.size() && !(elementos[nota].nivel == 2 && elementos[nota].nome == "NFe")) ++nota;
    if (nota == elementos.size()) NaoENFe("o elemento <" + raiz.nome + "> não contém <NFe>");
  } else if (raiz.nome != "NFe") {
    NaoENFe("o elemento principal é <" + raiz.nome + ">");
  }
  // Both the wrapper and the note must be in the namespace; for a bare note the two are the same
  // element.
  for (const leitura::TElementoXml* e : {&raiz, &elementos[nota]})
    if (!leitura::NoNamespaceDaNFe(*e)) NaoENFe("o elemento <" + e->nome + "> está no namespace \"" + e->ns + "\"");
  const int nivel = elementos[nota].nivel;
  // Walks only what lies inside the note: the first element at the note's own level or above ends
  // the scan. With NFe at level 2, infNFe must be at level 3, and one nested deeper does not
  // count.
  for (std::size_t i = nota + 1; i < elementos.size() && elementos[i].nivel > nivel; ++i)
    if (elementos[i].nivel == nivel + 1 && elementos[i].nome == "infNFe") return;
  NaoENFe("falta o grupo <infNFe>");
}

}  // namespace

// The field helpers read from whatever group was cut last, so a call to Extrai has to come before
// them.
std::string TNFeR::Str(std::string_view tag) { return Leitor.rCampo(T::tcStr, tag).AsString(); }
// Gives the content without the XML decoding that Str applies, so inner markup comes back as it
// stands.
std::string TNFeR::Esp(std::string_view tag) { return Leitor.rCampo(T::tcEsp, tag).AsString(); }
int TNFeR::Int(std::string_view tag) { return static_cast<int>(Leitor.rCampo(T::tcInt, tag).AsInteger()); }
rtl::Currency TNFeR::Moeda(std::string_view tag, TdfTipoCampo tipo) {
  const rtl::Variant valor = Leitor.rCampo(tipo, tag);
  const auto moeda = leitura::ComoMoeda(valor);
  // Raises instead of storing an amount that does not fit a currency.
  if (!moeda) throw EFiscDFeException("Tag <" + std::string(tag) + "> com valor fora do intervalo: " + valor.AsString());
  return *moeda;
}
double TNFeR::Real(std::string_view tag, TdfTipoCampo tipo) { return Leitor.rCampo(tipo, tag).AsFloat(); }
rtl::TDateTime TNFeR::Data(std::string_view tag, TdfTipoCampo tipo) { return Leitor.rCampo(tipo, tag).AsDateTime(); }

// On false the current group is empty, so reads that follow find no tags. Items count from 1.
bool TNFeR::Extrai(int nivel, std::string_view tag, std::string_view fim, int item) {
  return !Leitor.rExtrai(nivel, tag, fim, item).empty();
}

bool TNFeR::LerXml() {
  const std::string& documento = Leitor.Arquivo();
  ExigirNFe(leitura::ConferirXml(documento, 3));
  // The attributes sit on infNFe itself, so the whole document is made the current group for the
  // two reads below; the first Extrai then replaces it.
  Leitor.Grupo(documento);
  aspas_ = documento.find("versao=\"") != std::string::npos ? '"' : '\'';

  // Naming infNFe matters most for versao: in a processed note the wrapper has a versao of its
  // own, which comes earlier in the text.
  NFe.infNFe.ID = Leitor.rAtributo("Id=", "infNFe").AsString();
  // An Id without a single digit, such as "NFe" alone, is treated as missing.
  if (rtl::OnlyDigits(NFe.infNFe.ID).empty()) throw EFiscDFeException("Não encontrei o atributo: Id");
  double versao = 0;
  if (!VersaoDoTexto(Leitor.rAtributo("versao=", "infNFe").AsString(), versao))
    throw EFiscDFeException("Não encontrei o atributo: versao");
  // Stored before the groups are read, because LerIde and LerDest choose their fields by version.
  NFe.infNFe.Versao(versao);

  LerIde();
  LerEmit();
  LerAvulsa();
  LerDest();
  LerRetiradaEntrega();
  LerAutXML();
  LerDet();
  LerTotal();
  LerTransp();
  LerCobr();
  LerPag();
  LerInfAdic();
  LerGruposFinais();
  LerAssinaturaEProtocolo();
  return true;
}

void TNFeR::LerIde() {
  if (!Extrai(1, "ide")) return;
  TIde& ide = NFe.Ide;
  const double versao = Versao();
  ide.cUF = Int("cUF");
  ide.cNF = Int("cNF");
  if (ide.cNF == 0) ide.cNF = -2;  // the key's code was zero: keep it zero, never draw a new one
  ide.natOp = Str("natOp");
  ide.indPag = Cod(StrToIndicadorPagamento, "indPag");
  // References inside ide also have mod, serie and nNF tags. The first occurrence in the group is
  // read, which in the NF-e layout is the note's own.
  ide.modelo = Int("mod");
  ide.serie = Int("serie");
  ide.nNF = Int("nNF");
  // The last argument picks the older date tags: true for 2.00, false for 3.10 and 4.00.
  leitura::LerDatasIde(*this, ide, versao < 3);
  ide.tpNF = Cod(StrToTipoNFe, "tpNF");
  // Fields introduced with a later layout are left untouched for older notes.
  if (versao >= 3) ide.idDest = Cod(StrToDestinoOperacao, "idDest");
  ide.cMunFG = Int("cMunFG");
  ide.tpImp = Cod(StrToTipoImpressao, "tpImp");
  ide.tpEmis = Cod(StrToTipoEmissao, "tpEmis");
  ide.cDV = Int("cDV");
  ide.tpAmb = Cod(StrToTipoAmbiente, "tpAmb");
  ide.finNFe = Cod(StrToFinalidadeNFe, "finNFe");
  if (versao >= 3) {
    ide.indFinal = Cod(StrToConsumidorFinal, "indFinal");
    ide.indPres = Cod(StrToPresencaComprador, "indPres");
  }
  if (versao >= 4) ide.indIntermed = Cod(StrToIndIntermed, "indIntermed");
  ide.procEmi = Cod(StrToProcessoEmissao, "procEmi");
  ide.verProc = Str("verProc");
  ide.dhCont = Data("dhCont", T::tcDatHor);
  ide.xJust = Str("xJust");
  // Comes last because it makes the references the current group, after which the tags of ide can
  // no longer be read.
  LerNFref();
}

void TNFeR::LerNFref() {
  // Level 2 is cut from level 1, so ide has to be the group stored there.
  Extrai(1, "ide");
  TNFrefCollection& refs = NFe.Ide.NFref;
  // Emptied first so that reading again does not add the same references twice.
  refs.Clear();
  // Stops at the first item not found: with three references the fourth call returns false.
  for (int i = 0; Extrai(2, "NFref", "", i + 1); ++i) {
    TNFrefCollectionItem& ref = refs.New();
    ref.refNFe = Esp("refNFe");
    ref.refNFeSig = Esp("refNFeSig");
    // A reference holds one kind only, so its tags are read from the whole group.
    if (!rtl::Trim(Esp("refNF")).empty()) {
      // Reached when there is anything between the refNF tags, since Esp returns the inner markup
      // too. The closing ">" in the search keeps refNFP from matching.
      ref.RefNF.cUF = Int("cUF");
      ref.RefNF.AAMM = Esp("AAMM");
      ref.RefNF.CNPJ = Esp("CNPJ");
      ref.RefNF.modelo = Int("mod");
      ref.RefNF.serie = Int("serie");
      ref.RefNF.nNF = Int("nNF");
    }
    if (!rtl::Trim(Esp("refNFP")).empty()) {
      ref.RefNFP.cUF = Int("cUF");
      ref.RefNFP.AAMM = Esp("AAMM");
      ref.RefNFP.CNPJCPF = Leitor.rCampoCNPJCPF();
      ref.RefNFP.IE = Esp("IE");
      // The model is kept as text but passes through a number, so "04" becomes "4" and a missing
      // tag "0".
      ref.RefNFP.modelo = std::to_string(Int("mod"));
      ref.RefNFP.serie = Int("serie");
      ref.RefNFP.nNF = Int("nNF");
    }
    ref.refCTe = Esp("refCTe");
    ref.RefECF.modelo = Cod(StrToECFModRef, "mod");
    // For the other kinds of reference these tags are not there and the fields stay blank.
    ref.RefECF.nECF = Str("nECF");
    ref.RefECF.nCOO = Str("nCOO");
  }
}

void TNFeR::LerEmit() {
  TEmit& emit = NFe.Emit;
  if (Extrai(1, "emit")) {
    emit.CNPJCPF = Leitor.rCampoCNPJCPF();
    emit.xNome = Str("xNome");
    emit.xFant = Str("xFant");
    emit.IE = Str("IE");
    emit.IEST = Str("IEST");
    emit.IM = Str("IM");
    emit.CNAE = Str("CNAE");
    emit.CRT = Cod(StrToCRT, "CRT");
  }
  // The address is cut only after the issuer's own fields are read, since from here on the current
  // group is enderEmit.
  if (Extrai(1, "emit") && Extrai(2, "enderEmit")) LerEndereco(emit.enderEmit);
}

void TNFeR::LerAvulsa() {
  if (Extrai(1, "avulsa")) leitura::LerAvulsa(*this, NFe.Avulsa);
}

void TNFeR::LerDest() {
  TDest& dest = NFe.Dest;
  if (!Extrai(1, "dest")) {
    // A consumer note without recipient.
    dest.indIEDest = TdfindIEDest::inNaoContribuinte;
    return;
  }
  // Guards the recipient fields that older layouts do not have; for those notes they keep the
  // values they had.
  const bool desde310 = Versao() >= 3;
  dest.CNPJCPF = Leitor.rCampoCNPJCPF();
  if (desde310) dest.idEstrangeiro = Str("idEstrangeiro");
  dest.xNome = Str("xNome");
  if (desde310) dest.indIEDest = Cod(StrToIndIEDest, "indIEDest");
  dest.IE = Str("IE");
  dest.ISUF = Str("ISUF");
  if (desde310) dest.IM = Str("IM");
  dest.email = Str("email");
  if (Extrai(1, "dest") && Extrai(2, "enderDest")) LerEndereco(dest.EnderDest);
}

template <class TEndereco>
void TNFeR::LerEndereco(TEndereco& e) {
  // Runs first because the defaults below look at what it has filled in.
  leitura::LerEndereco(*this, e);
  // An address without country is in Brazil.
  if (e.cPais == 0) e.cPais = 1058;
  if (e.xPais.empty()) e.xPais = "BRASIL";
}

void TNFeR::LerRetiradaEntrega() {
  // The places have no default country.
  const auto local = [this](auto& l) {
    l.CNPJCPF = Leitor.rCampoCNPJCPF();
    l.xNome = Str("xNome");
    leitura::LerLocal(*this, l);
  };
  if (Extrai(1, "retirada")) local(NFe.Retirada);
  if (Extrai(1, "entrega")) local(NFe.Entrega);
}

void TNFeR::LerAutXML() {
  NFe.autXML.Clear();
  // Adds an entry only after its group has been found, so a note without autXML ends with an empty
  // list.
  for (int i = 0; Extrai(1, "autXML", "", i + 1); ++i) NFe.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();
}

}  // namespace nfe
