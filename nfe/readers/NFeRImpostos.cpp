// The NF-e XML reader: the taxes of an item. Every ICMS tag is read into the
// one ICMS object whatever the subgroup; CST and CSOSN say which form it was,
// and the partilha and repasse groups tell apart the forms that share codes.

#include "nfe/readers/NFeR.h"

#include "nfe/readers/GruposComuns.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

}  // namespace

// Cuts imposto at level 2 and each tax at level 3 inside it. Every tax is conditional on its own
// group, so an item taxed by ISSQN simply skips the ICMS branch and leaves that object as it was.
void TNFeR::LerImposto(TDetCollectionItem& det) {
  if (Extrai(2, "imposto")) {
    TImposto& imposto = det.Imposto;
    // Read first, while imposto itself is still the current group.
    imposto.vTotTrib = Moeda("vTotTrib");
    if (Extrai(3, "ICMS")) LerICMS(imposto.ICMS);
    if (Extrai(3, "ICMSUFDest")) {
      TICMSUFDest& uf = imposto.ICMSUFDest;
      uf.vBCUFDest = Moeda("vBCUFDest");
      uf.vBCFCPUFDest = Moeda("vBCFCPUFDest");
      uf.pFCPUFDest = Moeda("pFCPUFDest");
      uf.pICMSUFDest = Moeda("pICMSUFDest");
      uf.pICMSInter = Moeda("pICMSInter");
      uf.pICMSInterPart = Moeda("pICMSInterPart");
      uf.vFCPUFDest = Moeda("vFCPUFDest");
      uf.vICMSUFDest = Moeda("vICMSUFDest");
      uf.vICMSUFRemet = Moeda("vICMSUFRemet");
    }
    if (Extrai(3, "IPI")) LerIPI(imposto.IPI);
    if (Extrai(3, "II")) {
      imposto.II.vBc = Moeda("vBC");
      imposto.II.vDespAdu = Moeda("vDespAdu");
      imposto.II.vII = Moeda("vII");
      imposto.II.vIOF = Moeda("vIOF");
    }
    LerContribuicoes(imposto);
    if (Extrai(3, "ISSQN")) LerISSQN(imposto.ISSQN);
  }
  if (Extrai(2, "impostoDevol")) {
    det.pDevol = Moeda("pDevol");
    // The returned IPI sits in a group that is also named IPI. The level 2 cut of impostoDevol
    // just before is what keeps this level 3 cut from picking up the tax read above.
    if (Extrai(3, "IPI")) det.vIPIDevol = Moeda("vIPIDevol");
  }
}

// Reads the fields from the ICMS group as a whole, part through the two shared helpers and the
// rest here, and corrects CST at the end once the subgroup is known.
void TNFeR::LerICMS(TICMS& i) {
  using enum TdfCSTIcms;
  i.CST = Cod(StrToCSTIcms, "CST");
  bool ok = false;
  // CSOSN is read as an integer and turned back into text, so the converter receives the plain
  // decimal form, such as "102".
  i.CSOSN = StrToCSOSNIcms(ok, std::to_string(Int("CSOSN")));
  leitura::LerICMS(*this, i);
  leitura::LerICMS400(*this, i);
  i.vICMSSTDeson = Moeda("vICMSSTDeson");
  i.motDesICMSST = Cod(StrToMotivoDesoneracaoICMS, "motDesICMSST");
  i.pFCPDif = Moeda("pFCPDif", T::tcDe4);
  i.vFCPDif = Moeda("vFCPDif");
  i.vFCPEfet = Moeda("vFCPEfet");
  i.adRemICMS = Moeda("adRemICMS", T::tcDe4);
  i.vICMSMono = Moeda("vICMSMono");
  i.adRemICMSReten = Moeda("adRemICMSReten", T::tcDe4);
  i.vICMSMonoReten = Moeda("vICMSMonoReten");
  i.vICMSMonoDif = Moeda("vICMSMonoDif");
  i.adRemICMSRet = Moeda("adRemICMSRet", T::tcDe4);
  i.vICMSMonoRet = Moeda("vICMSMonoRet");
  i.qBCMono = Moeda("qBCMono", T::tcDe4);
  i.qBCMonoReten = Moeda("qBCMonoReten", T::tcDe4);
  i.pRedAdRem = Moeda("pRedAdRem", T::tcDe4);
  // The reason is read only when the reduction is not zero; otherwise motRedAdRem keeps the
  // model's value.
  if (i.pRedAdRem != rtl::Currency()) i.motRedAdRem = Cod(StrToMotRedAdRem, "motRedAdRem");
  i.qBCMonoRet = Moeda("qBCMonoRet", T::tcDe4);
  i.vICMSMonoOp = Moeda("vICMSMonoOp");
  const std::string deduz = Str("indDeduzDeson");
  // Three outcomes are kept apart: "1" is yes, "0" is no, and an absent tag or other text is
  // tieNenhum, so "not informed" is not confused with "no".
  i.indDeduzDeson = deduz == "1" ? TIndicadorEx::tieSim : deduz == "0" ? TIndicadorEx::tieNao : TIndicadorEx::tieNenhum;
  i.cBenefRBC = Str("cBenefRBC");

  // ICMSPart and ICMSST carry the codes of ICMS10/90 and ICMS41/60.
  if (Extrai(4, "ICMSPart")) {
    // CST was set from the tag above, so a code 10 inside ICMSPart becomes cstPart10 here. Codes
    // other than the two tested in each branch stay as read. The cut comes last because it moves
    // the current group.
    if (i.CST == cst10) i.CST = cstPart10;
    if (i.CST == cst90) i.CST = cstPart90;
  } else if (Extrai(4, "ICMSST")) {
    if (i.CST == cst41) i.CST = cstRep41;
    if (i.CST == cst60) i.CST = cstRep60;
  }
}

// Reads the general fields while IPI is current, then lets IPITrib or IPINT supply the CST.
void TNFeR::LerIPI(TIPI& ipi) {
  ipi.clEnq = Str("clEnq");
  ipi.CNPJProd = Str("CNPJProd");
  ipi.cSelo = Str("cSelo");
  ipi.qSelo = Int("qSelo");
  ipi.cEnq = Str("cEnq");
  // The default CST depends on the direction of the note, 03 for an entry and 53 otherwise, and
  // stands when neither subgroup is found. It needs Ide.tpNF, so the identification must have been
  // read before the items.
  ipi.CST = NFe.Ide.tpNF == TdfTipoNFe::tnEntrada ? TdfCstIpi::ipi03 : TdfCstIpi::ipi53;
  if (Extrai(3, "IPITrib")) {
    ipi.CST = Cod(StrToCstIpi, "CST");
    ipi.vBC = Moeda("vBC");
    ipi.qUnid = Moeda("qUnid", T::tcDe4);
    ipi.vUnid = Moeda("vUnid", T::tcDe4);
    ipi.pIPI = Moeda("pIPI");
    ipi.vIPI = Moeda("vIPI");
  }
  if (Extrai(3, "IPINT")) ipi.CST = Cod(StrToCstIpi, "CST");
}

// Reads PIS and COFINS and their substitution forms. Percentage fields (vBC with a rate) and
// quantity fields (qBCProd with vAliqProd) are both read without choosing between them; the ST
// groups carry a sum indicator in place of a CST.
void TNFeR::LerContribuicoes(TImposto& imposto) {
  if (Extrai(3, "PIS")) {
    TPIS& pis = imposto.PIS;
    pis.CST = Cod(StrToCstPis, "CST");
    pis.vBC = Moeda("vBC");
    pis.pPIS = Moeda("pPIS");
    pis.vPIS = Moeda("vPIS");
    pis.qBCProd = Moeda("qBCProd", T::tcDe4);
    pis.vAliqProd = Moeda("vAliqProd", T::tcDe4);
  }
  if (Extrai(3, "PISST")) {
    TPISST& st = imposto.PISST;
    st.vBc = Moeda("vBC");
    st.pPis = Moeda("pPIS");
    st.qBCProd = Moeda("qBCProd", T::tcDe4);
    st.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    st.vPIS = Moeda("vPIS");
    st.indSomaPISST = Cod(StrToIndSomaPISST, "indSomaPISST");
  }
  if (Extrai(3, "COFINS")) {
    TCOFINS& cofins = imposto.COFINS;
    cofins.CST = Cod(StrToCstCofins, "CST");
    cofins.vBC = Moeda("vBC");
    cofins.pCOFINS = Moeda("pCOFINS");
    cofins.qBCProd = Moeda("qBCProd", T::tcDe4);
    cofins.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    cofins.vCOFINS = Moeda("vCOFINS");
  }
  if (Extrai(3, "COFINSST")) {
    TCOFINSST& st = imposto.COFINSST;
    st.vBC = Moeda("vBC");
    st.pCOFINS = Moeda("pCOFINS");
    st.qBCProd = Moeda("qBCProd", T::tcDe4);
    st.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    st.vCOFINS = Moeda("vCOFINS");
    st.indSomaCOFINSST = Cod(StrToIndSomaCOFINSST, "indSomaCOFINSST");
  }
}

void TNFeR::LerISSQN(TISSQN& iss) { leitura::LerISSQN(*this, iss); }

}  // namespace nfe
