// The NF-e XML reader: the groups after the items (totals, transport,
// billing, payment, additional groups), the signature values, the NFC-e
// supplement and the authorisation protocol of a processed note.

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/GruposComuns.h"
#include "nfe/readers/NFeR.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

// An attribute or tag that the layout fills with a number, as an integer.
int InteiroObrigatorio(const std::string& texto, const char* campo) {
  // Surrounding blanks are trimmed for the test and the conversion, while the error message quotes
  // the text as it was received.
  const std::string t = rtl::Trim(texto);
  // Nine digits are the ceiling because 999999999 still fits a 32-bit int, so std::stoi cannot
  // overflow. "3550308" gives 3550308, while "12a" or a ten-digit text raises the exception naming
  // the field in campo.
  if (!rtl::IsAllDigits(t) || t.size() > 9)
    throw EFiscDFeException(std::string(campo) + " não é um número inteiro: \"" + texto + "\"");
  return std::stoi(t);
}

}  // namespace

// Cuts total at level 1 and then its three subgroups at level 2. A subgroup that is not found
// leaves its part of the model untouched.
void TNFeR::LerTotal() {
  if (!Extrai(1, "total")) return;
  if (Extrai(2, "ICMSTot")) {
    TICMSTot& t = NFe.Total.ICMSTot;
    // The shared helper reads one part of the ICMS totals; the interstate and mono fields below
    // are read here from the same current group, so both must run before the next Extrai moves it.
    leitura::LerICMSTot(*this, t);
    t.vFCPUFDest = Moeda("vFCPUFDest");
    t.vICMSUFDest = Moeda("vICMSUFDest");
    t.vICMSUFRemet = Moeda("vICMSUFRemet");
    t.qBCMono = Moeda("qBCMono");
    t.vICMSMono = Moeda("vICMSMono");
    t.qBCMonoReten = Moeda("qBCMonoReten");
    t.vICMSMonoReten = Moeda("vICMSMonoReten");
    t.qBCMonoRet = Moeda("qBCMonoRet");
    t.vICMSMonoRet = Moeda("vICMSMonoRet");
  }
  if (Extrai(2, "ISSQNtot")) {
    TISSQNtot& t = NFe.Total.ISSQNtot;
    t.vServ = Moeda("vServ");
    t.vBC = Moeda("vBC");
    t.vISS = Moeda("vISS");
    t.vPIS = Moeda("vPIS");
    t.vCOFINS = Moeda("vCOFINS");
    // These fields are read only from layout 3 upwards; for a 2.00 note they keep what the model
    // already held.
    if (Versao() >= 3) {
      t.dCompet = Data("dCompet");
      t.vDeducao = Moeda("vDeducao");
      t.vOutro = Moeda("vOutro");
      t.vDescIncond = Moeda("vDescIncond");
      t.vDescCond = Moeda("vDescCond");
      t.vISSRet = Moeda("vISSRet");
      // The regime is first set to none and converted only when the tag has text, so the converter
      // is never asked about an empty code and an old value does not survive a re-read.
      t.cRegTrib = TdfRegTribISSQN::RTISSNenhum;
      if (const std::string codigo = Str("cRegTrib"); !codigo.empty()) {
        bool ok = false;
        t.cRegTrib = StrToRegTribISSQN(ok, codigo);
      }
    }
  }
  if (Extrai(2, "retTrib")) leitura::LerRetTrib(*this, NFe.Total.retTrib);
}

// Reads the fields that sit directly in transp first, since each later Extrai makes a subgroup the
// current group and Str and Moeda look there.
void TNFeR::LerTransp() {
  if (!Extrai(1, "transp")) return;
  TTransp& t = NFe.Transp;
  t.modFrete = Cod(StrToModalidadeFrete, "modFrete");
  t.vagao = Str("vagao");
  t.balsa = Str("balsa");
  if (Extrai(2, "transporta")) {
    TTransporta& tr = t.Transporta;
    tr.CNPJCPF = Leitor.rCampoCNPJCPF();
    tr.xNome = Str("xNome");
    tr.IE = Str("IE");
    tr.xEnder = Str("xEnder");
    tr.xMun = Str("xMun");
    tr.UF = Str("UF");
  }
  if (Extrai(2, "retTransp")) {
    TretTransp& r = t.retTransp;
    r.vServ = Moeda("vServ");
    r.vBCRet = Moeda("vBCRet");
    r.pICMSRet = Moeda("pICMSRet");
    r.vICMSRet = Moeda("vICMSRet");
    r.CFOP = Esp("CFOP");
    // Unlike the other fields of this group, this one goes through InteiroObrigatorio: a code with
    // a non-digit or more than nine digits stops the whole reading with an exception.
    r.cMunFG = InteiroObrigatorio(Str("cMunFG"), "cMunFG do retTransp");
  }
  if (Extrai(2, "veicTransp")) {
    t.veicTransp.placa = Str("placa");
    t.veicTransp.UF = Str("UF");
    t.veicTransp.RNTC = Str("RNTC");
  }
  // The list is emptied first so that reading into a used model does not append to old entries.
  // The loop index starts at 0 but Extrai counts occurrences from 1, hence i + 1; the first
  // occurrence not found ends the loop.
  t.Reboque.Clear();
  for (int i = 0; Extrai(2, "reboque", "", i + 1); ++i) {
    TreboqueCollectionItem& r = t.Reboque.New();
    r.placa = Str("placa");
    r.UF = Str("UF");
    r.RNTC = Str("RNTC");
  }
  t.Vol.Clear();
  for (int i = 0; Extrai(2, "vol", "", i + 1); ++i) {
    TVolCollectionItem& v = t.Vol.New();
    leitura::LerVol(*this, v);
    // Seals are cut at level 3, inside the volume cut just before. The volume's own fields must be
    // read by LerVol first, because the first lacres found replaces vol as the current group.
    for (int l = 0; Extrai(3, "lacres", "", l + 1); ++l) v.Lacres.New().nLacre = Str("nLacre");
  }
}

// Without a cobr group this returns before Dup is cleared, so the model keeps its earlier invoice
// and instalments. fat and dup are cut at level 1, the same level as cobr itself, so cobr acts as
// the condition for looking for them.
void TNFeR::LerCobr() {
  if (!Extrai(1, "cobr")) return;
  if (Extrai(1, "fat")) {
    TFat& f = NFe.Cobr.Fat;
    f.nFat = Str("nFat");
    f.vOrig = Moeda("vOrig");
    f.vDesc = Moeda("vDesc");
    f.vLiq = Moeda("vLiq");
  }
  NFe.Cobr.Dup.Clear();
  for (int i = 0; Extrai(1, "dup", "", i + 1); ++i) {
    TDupCollectionItem& d = NFe.Cobr.Dup.New();
    d.nDup = Str("nDup");
    d.dVenc = Data("dVenc");
    d.vDup = Moeda("vDup");
  }
}

// Handles two shapes of payment. In layout 3.10 each pag is one payment; from 4.00 a pag holds the
// change and one detPag per payment. Two payments therefore arrive as two pag groups or as one pag
// with two detPag, and both end as two items in the model.
void TNFeR::LerPag() {
  const double versao = Versao();
  // The return comes before Clear, so payments already in the model survive the reading of a 2.00
  // note.
  if (versao < 3) return;  // layout 2.00 has no payment group
  TpagCollection& pagamentos = NFe.pag;
  pagamentos.Clear();
  const char* grupo = "pag";
  if (versao >= 4) {
    // The change belongs to pag and not to a payment, so it is read here, before the loop makes a
    // detPag the current group.
    if (Extrai(1, "pag")) pagamentos.vTroco = Moeda("vTroco");
    grupo = "detPag";
  }
  for (int i = 0; Extrai(1, grupo, "", i + 1); ++i) {
    TpagCollectionItem& p = pagamentos.New();
    p.indPag = Cod(StrToIndicadorPagamento, "indPag");
    p.tPag = Cod(StrToFormaPagamento, "tPag");
    p.xPag = Str("xPag");
    p.vPag = Moeda("vPag");
    p.dPag = Data("dPag");
    p.CNPJPag = Str("CNPJPag");
    p.UFPag = Str("UFPag");
    // The payment's own fields are read above this cut because card becomes the current group.
    // Without a card group the new item keeps its default card fields.
    if (Extrai(2, "card")) {
      p.tpIntegra = Cod(StrToTpIntegra, "tpIntegra");
      p.CNPJ = Str("CNPJ");
      p.tBand = Cod(StrToBandeiraCartao, "tBand");
      p.cAut = Str("cAut");
      p.CNPJReceb = Str("CNPJReceb");
      p.idTermPag = Str("idTermPag");
    }
  }
}

// infIntermed is a separate group, read before the early return so that a note without infAdic
// still gets its intermediary data.
void TNFeR::LerInfAdic() {
  if (Extrai(1, "infIntermed")) {
    NFe.infIntermed.CNPJ = Str("CNPJ");
    NFe.infIntermed.idCadIntTran = Str("idCadIntTran");
  }
  if (!Extrai(1, "infAdic")) return;
  TInfAdic& a = NFe.InfAdic;
  // Both texts are taken while infAdic is current, before the observation loops move the current
  // group.
  a.infAdFisco = Str("infAdFisco");
  a.infCpl = Str("infCpl");
  a.obsCont.Clear();
  for (int i = 0; Extrai(2, "obsCont", "", i + 1); ++i) {
    TobsContCollectionItem& o = a.obsCont.New();
    // The field name is an attribute of the group's opening tag, so it comes from rAtributo, while
    // the text is a child tag read with Str.
    o.xCampo = Leitor.rAtributo("xCampo", "").AsString();
    o.xTexto = Str("xTexto");
  }
  a.obsFisco.Clear();
  for (int i = 0; Extrai(2, "obsFisco", "", i + 1); ++i) {
    TobsFiscoCollectionItem& o = a.obsFisco.New();
    o.xCampo = Leitor.rAtributo("xCampo", "").AsString();
    o.xTexto = Str("xTexto");
  }
  a.procRef.Clear();
  for (int i = 0; Extrai(2, "procRef", "", i + 1); ++i) {
    TprocRefCollectionItem& p = a.procRef.New();
    p.nProc = Str("nProc");
    p.indProc = Cod(StrToIndicadorProcesso, "indProc");
    p.tpAto = Cod(StrToTpAto, "tpAto");
  }
}

// Four independent optional groups, each cut at level 1, so the absence of one does not affect the
// others.
void TNFeR::LerGruposFinais() {
  if (Extrai(1, "exporta")) {
    TExporta& e = NFe.exporta;
    e.UFembarq = Str("UFEmbarq");
    e.xLocEmbarq = Str("xLocEmbarq");
    e.UFSaidaPais = Str("UFSaidaPais");
    e.xLocExporta = Str("xLocExporta");
    e.xLocDespacho = Str("xLocDespacho");
  }
  if (Extrai(1, "compra")) {
    NFe.compra.xNEmp = Str("xNEmp");
    NFe.compra.xPed = Str("xPed");
    NFe.compra.xCont = Str("xCont");
  }
  if (Extrai(1, "cana")) {
    TCana& c = NFe.cana;
    c.safra = Str("safra");
    c.ref = Str("ref");
    c.qTotMes = Real("qTotMes", T::tcDe10);
    c.qTotAnt = Real("qTotAnt", T::tcDe10);
    c.qTotGer = Real("qTotGer", T::tcDe10);
    // The totals of cana must be read before the forDia and deduc loops, which replace cana as the
    // current group.
    c.vFor = Moeda("vFor");
    c.vTotDed = Moeda("vTotDed");
    c.vLiqFor = Moeda("vLiqFor");
    c.fordia.Clear();
    for (int i = 0; Extrai(2, "forDia", "", i + 1); ++i) {
      TForDiaCollectionItem& d = c.fordia.New();
      // The day is an attribute that must be a whole number: dia="5" gives 5, and a text with a
      // non-digit raises the exception.
      d.dia = InteiroObrigatorio(Leitor.rAtributo("dia", "").AsString(), "O atributo dia do forDia");
      d.qtde = Moeda("qtde", T::tcDe10);
    }
    c.deduc.Clear();
    for (int i = 0; Extrai(2, "deduc", "", i + 1); ++i) {
      TDeducCollectionItem& d = c.deduc.New();
      d.xDed = Str("xDed");
      d.vDed = Moeda("vDed");
    }
  }
  if (Extrai(1, "infRespTec")) {
    TinfRespTec& r = NFe.infRespTec;
    r.CNPJ = Str("CNPJ");
    r.xContato = Str("xContato");
    r.email = Str("email");
    r.fone = Str("fone");
    r.idCSRT = Int("idCSRT");
    r.hashCSRT = Str("hashCSRT");
  }
}

void TNFeR::LerAssinaturaEProtocolo() {
  // Only copied: checking the signature belongs to the signing layer.
  Leitor.Grupo(Leitor.Arquivo());
  // The whole document has just been made the current group, so the signature tags are found
  // wherever the last cut left the reader.
  TSignature& s = NFe.Signature;
  s.URI = Leitor.rAtributo("Reference URI=", "").AsString();
  s.DigestValue = Str("DigestValue");
  s.SignatureValue = Str("SignatureValue");
  s.X509Certificate = Str("X509Certificate");

  if (Extrai(1, "infNFeSupl")) {
    std::string qrCode = Str("qrCode");
    // The markers of a CDATA section are removed by length, 9 characters for the opening and 3 for
    // the closing: "<![CDATA[abc]]>" becomes "abc". A text without them passes unchanged.
    if (const auto p = qrCode.find("<![CDATA["); p != std::string::npos) qrCode.erase(p, 9);
    if (const auto p = qrCode.find("]]>"); p != std::string::npos) qrCode.erase(p, 3);
    NFe.infNFeSupl.qrCode = qrCode;
    NFe.infNFeSupl.urlChave = Str("urlChave");
  }

  // Present in a processed note; a bare NFe has no protNFe, and then ProcNFe keeps the model's
  // values.
  if (Extrai(1, "protNFe")) {
    TProcNFe& p = NFe.ProcNFe;
    p.tpAmb = Cod(StrToTipoAmbiente, "tpAmb");
    p.verAplic = Str("verAplic");
    p.chNFe = Str("chNFe");
    // The receipt is a moment and not just a day, so the date and time type is passed in place of
    // Data's default.
    p.dhRecbto = Data("dhRecbto", T::tcDatHor);
    p.nProt = Str("nProt");
    p.digVal = Str("digVal");
    p.cStat = Int("cStat");
    p.xMotivo = Str("xMotivo");
    p.cMsg = Int("cMsg");
    p.xMsg = Str("xMsg");
  }
}

}  // namespace nfe
