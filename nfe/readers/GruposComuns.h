/*
 * Each template here copies one group of fields from a reader into the matching model structure,
 * asking for every field by name and passing a TdfTipoCampo where the reader's default kind does
 * not fit. Because the source type is a template parameter, any class with the right field readers
 * works without a common base. The functions hold no state and do not move the reader: the caller
 * first places it on the right group or line and supplies the target. Situation codes and default
 * values stay with the caller.
 */
#pragma once
// Groups that the XML and the TXT readers fill alike from fields of the same
// names. A source is a reader with the field readers Str, Int, Moeda, Data
// and Cod over its current group or line (names compared without case).

#include "nfe/model/NFe.h"

namespace nfe::leitura {

// The country fields are stored just as the reader returns them, so a caller that wants a default
// country must set it afterwards. LerLocal builds on this function and relies on it adding none.
template <class TFonte, class TEndereco>
void LerEndereco(TFonte& f, TEndereco& e) {
  e.xLgr = f.Str("xLgr");
  e.nro = f.Str("nro");
  e.xCpl = f.Str("xCpl");
  e.xBairro = f.Str("xBairro");
  e.cMun = f.Int("cMun");
  e.xMun = f.Str("xMun");
  e.UF = f.Str("UF");
  e.CEP = f.Int("CEP");
  e.cPais = f.Int("cPais");
  e.xPais = f.Str("xPais");
  e.fone = f.Str("fone");
}

// A pick-up or delivery place: the address with e-mail and IE, no default country.
template <class TFonte, class TLocal>
void LerLocal(TFonte& f, TLocal& l) {
  // TLocal must have all the address members as well as email and IE, since the same object is
  // passed on.
  LerEndereco(f, l);
  l.email = f.Str("email");
  l.IE = f.Str("IE");
}

// The dates of emission and departure: separate date and time before 3.10.
template <class TFonte>
void LerDatasIde(TFonte& f, TIde& ide, bool antes310) {
  // The flag must match the layout being read, because the two branches ask for different names:
  // the 2.00 text line has dEmi, dSaiEnt and hSaiEnt, the 3.10 one dhEmi and dhSaiEnt.
  if (antes310) {
    ide.dEmi = f.Data("dEmi");
    ide.dSaiEnt = f.Data("dSaiEnt");
    ide.hSaiEnt = f.Data("hSaiEnt", TdfTipoCampo::tcHor);
  } else {
    ide.dEmi = f.Data("dhEmi", TdfTipoCampo::tcDatHor);
    // Date and time arrive together here, so hSaiEnt is not assigned in this branch and keeps
    // whatever value it had.
    ide.dSaiEnt = f.Data("dhSaiEnt", TdfTipoCampo::tcDatHor);
  }
}

// Weights are read as tcDe3 instead of the default kind of Moeda, while the quantity is a whole
// number.
template <class TFonte>
void LerVol(TFonte& f, TVolCollectionItem& v) {
  v.qVol = f.Int("qVol");
  v.esp = f.Str("esp");
  v.marca = f.Str("marca");
  v.nVol = f.Str("nVol");
  v.pesoL = f.Moeda("pesoL", TdfTipoCampo::tcDe3);
  v.pesoB = f.Moeda("pesoB", TdfTipoCampo::tcDe3);
}

// Fields are found by name, so the order of these reads is free, although it happens to follow
// that of the D line of the text layout.
template <class TFonte>
void LerAvulsa(TFonte& f, TAvulsa& a) {
  a.CNPJ = f.Str("CNPJ");
  a.xOrgao = f.Str("xOrgao");
  a.matr = f.Str("matr");
  a.xAgente = f.Str("xAgente");
  a.fone = f.Str("fone");
  a.UF = f.Str("UF");
  a.nDAR = f.Str("nDAR");
  a.dEmi = f.Data("dEmi");
  a.vDAR = f.Moeda("vDAR");
  a.repEmi = f.Str("repEmi");
  a.dPag = f.Data("dPag");
}

template <class TFonte>
void LerAdi(TFonte& f, TAdiCollectionItem& adi) {
  adi.nAdicao = f.Int("nAdicao");
  // The member is nSeqAdi but the field is nSeqAdic, so the string must keep its final c.
  adi.nSeqAdi = f.Int("nSeqAdic");
  adi.cFabricante = f.Str("cFabricante");
  adi.vDescDI = f.Moeda("vDescDI");
  adi.nDraw = f.Str("nDraw");
}

// In the text form these fields have a line of their own, I80, only in 4.00; the older layouts
// carry the lot data on the K line.
template <class TFonte>
void LerRastro(TFonte& f, TRastroCollectionItem& r) {
  r.nLote = f.Str("nLote");
  r.qLote = f.Moeda("qLote", TdfTipoCampo::tcDe3);
  r.dFab = f.Data("dFab");
  r.dVal = f.Data("dVal");
  r.cAgreg = f.Str("cAgreg");
}

// The weights are kept as text here, unlike those of LerVol, so they are not converted to numbers
// on the way in.
template <class TFonte>
void LerVeicProd(TFonte& f, TveicProd& v) {
  v.tpOP = f.Cod(StrToTipoOperacao, "tpOp");
  v.chassi = f.Str("chassi");
  v.cCor = f.Str("cCor");
  v.xCor = f.Str("xCor");
  v.pot = f.Str("pot");
  v.Cilin = f.Str("cilin");
  v.pesoL = f.Str("pesoL");
  v.pesoB = f.Str("pesoB");
  v.nSerie = f.Str("nSerie");
  v.tpComb = f.Str("tpComb");
  v.nMotor = f.Str("nMotor");
  v.CMT = f.Str("CMT");
  v.dist = f.Str("dist");
  v.anoMod = f.Int("anoMod");
  v.anoFab = f.Int("anoFab");
  v.tpPint = f.Str("tpPint");
  v.tpVeic = f.Int("tpVeic");
  v.espVeic = f.Int("espVeic");
  v.VIN = f.Str("VIN");
  v.condVeic = f.Cod(StrToCondicaoVeiculo, "condVeic");
  v.cMod = f.Str("cMod");
  v.cCorDENATRAN = f.Str("cCorDENATRAN");
  v.lota = f.Int("lota");
  v.tpRest = f.Int("tpRest");
}

// The two meter readings use tcDe3, not the default kind of Moeda.
template <class TFonte>
void LerEncerrante(TFonte& f, Tencerrante& e) {
  e.nBico = f.Int("nBico");
  e.nBomba = f.Int("nBomba");
  e.nTanque = f.Int("nTanque");
  e.vEncIni = f.Moeda("vEncIni", TdfTipoCampo::tcDe3);
  e.vEncFin = f.Moeda("vEncFin", TdfTipoCampo::tcDe3);
}

template <class TFonte>
void LerISSQN(TFonte& f, TISSQN& iss) {
  iss.vBC = f.Moeda("vBC");
  iss.vAliq = f.Moeda("vAliq");
  iss.vISSQN = f.Moeda("vISSQN");
  iss.cMunFG = f.Int("cMunFG");
  iss.cListServ = f.Str("cListServ");
  // Of the four text layouts only 2.00 lists this field on its U line.
  iss.cSitTrib = f.Cod(StrToISSQNcSitTrib, "cSitTrib");
  iss.vDeducao = f.Moeda("vDeducao");
  iss.vOutro = f.Moeda("vOutro");
  iss.vDescIncond = f.Moeda("vDescIncond");
  iss.vDescCond = f.Moeda("vDescCond");
  iss.vISSRet = f.Moeda("vISSRet");
  iss.indISS = f.Cod(StrToIndISS, "indISS");
  iss.cServico = f.Str("cServico");
  iss.cMun = f.Int("cMun");
  iss.cPais = f.Int("cPais");
  iss.nProcesso = f.Str("nProcesso");
  iss.indIncentivo = f.Cod(StrToIndIncentivo, "indIncentivo");
}

// The W23 line of the text form has these seven fields in all four layout versions.
template <class TFonte>
void LerRetTrib(TFonte& f, TretTrib& r) {
  r.vRetPIS = f.Moeda("vRetPIS");
  r.vRetCOFINS = f.Moeda("vRetCOFINS");
  r.vRetCSLL = f.Moeda("vRetCSLL");
  r.vBCIRRF = f.Moeda("vBCIRRF");
  r.vIRRF = f.Moeda("vIRRF");
  r.vBCRetPrev = f.Moeda("vBCRetPrev");
  r.vRetPrev = f.Moeda("vRetPrev");
}

// The ICMS fields of every layout (the situation codes are read by the caller).
template <class TFonte>
void LerICMS(TFonte& f, TICMS& i) {
  // One pass asks for the union of the fields of all situations, although a single group has just
  // some of them: the 3.10 N02 line, for instance, has only orig, modBC, vBC, pICMS and vICMS
  // besides its CST.
  i.orig = f.Cod(StrToOrigemMercadoria, "orig");
  i.modBC = f.Cod(StrToDeterminacaoBaseIcms, "modBC");
  i.pRedBC = f.Moeda("pRedBC");
  i.vBC = f.Moeda("vBC");
  i.pICMS = f.Moeda("pICMS");
  i.vICMSOp = f.Moeda("vICMSOp");
  i.pDif = f.Moeda("pDif", TdfTipoCampo::tcDe4);
  i.vICMSDif = f.Moeda("vICMSDif");
  i.vICMS = f.Moeda("vICMS");
  i.modBCST = f.Cod(StrToDeterminacaoBaseIcmsST, "modBCST");
  i.pMVAST = f.Moeda("pMVAST");
  i.pRedBCST = f.Moeda("pRedBCST");
  i.vBCST = f.Moeda("vBCST");
  i.pICMSST = f.Moeda("pICMSST");
  i.vICMSST = f.Moeda("vICMSST");
  i.UFST = f.Str("UFST");
  i.pBCOp = f.Moeda("pBCOp");
  i.vBCSTRet = f.Moeda("vBCSTRet");
  i.vICMSSTRet = f.Moeda("vICMSSTRet");
  i.motDesICMS = f.Cod(StrToMotivoDesoneracaoICMS, "motDesICMS");
  i.pCredSN = f.Moeda("pCredSN");
  i.vCredICMSSN = f.Moeda("vCredICMSSN");
  i.vBCSTDest = f.Moeda("vBCSTDest");
  i.vICMSSTDest = f.Moeda("vICMSSTDest");
  i.vICMSDeson = f.Moeda("vICMSDeson");
}

// The poverty-fund and effective-rate ICMS fields of layout 4.00.
template <class TFonte>
void LerICMS400(TFonte& f, TICMS& i) {
  // The percentages of this group are read as tcDe4 and the amounts with the default kind. No
  // member set here is also set by LerICMS, so the two can run in either order.
  constexpr auto de4 = TdfTipoCampo::tcDe4;
  i.vBCFCP = f.Moeda("vBCFCP");
  i.pFCP = f.Moeda("pFCP", de4);
  i.vFCP = f.Moeda("vFCP");
  i.vBCFCPST = f.Moeda("vBCFCPST");
  i.pFCPST = f.Moeda("pFCPST", de4);
  i.vFCPST = f.Moeda("vFCPST");
  i.pST = f.Moeda("pST", de4);
  i.vICMSSubstituto = f.Moeda("vICMSSubstituto");
  i.vBCFCPSTRet = f.Moeda("vBCFCPSTRet");
  i.pFCPSTRet = f.Moeda("pFCPSTRet", de4);
  i.vFCPSTRet = f.Moeda("vFCPSTRet");
  i.pRedBCEfet = f.Moeda("pRedBCEfet", de4);
  i.vBCEfet = f.Moeda("vBCEfet");
  i.pICMSEfet = f.Moeda("pICMSEfet", de4);
  i.vICMSEfet = f.Moeda("vICMSEfet");
}

// The ICMS totals that both forms carry.
template <class TFonte>
void LerICMSTot(TFonte& f, TICMSTot& t) {
  // The destination-state totals, such as vICMSUFDest, are not read here; the text form has them
  // on separate lines, W04c to W04g.
  t.vBC = f.Moeda("vBC");
  t.vICMS = f.Moeda("vICMS");
  t.vICMSDeson = f.Moeda("vICMSDeson");
  t.vFCP = f.Moeda("vFCP");
  t.vBCST = f.Moeda("vBCST");
  t.vST = f.Moeda("vST");
  t.vFCPST = f.Moeda("vFCPST");
  t.vFCPSTRet = f.Moeda("vFCPSTRet");
  t.vProd = f.Moeda("vProd");
  t.vFrete = f.Moeda("vFrete");
  t.vSeg = f.Moeda("vSeg");
  t.vDesc = f.Moeda("vDesc");
  t.vII = f.Moeda("vII");
  t.vIPI = f.Moeda("vIPI");
  t.vIPIDevol = f.Moeda("vIPIDevol");
  t.vPIS = f.Moeda("vPIS");
  t.vCOFINS = f.Moeda("vCOFINS");
  t.vOutro = f.Moeda("vOutro");
  t.vNF = f.Moeda("vNF");
  t.vTotTrib = f.Moeda("vTotTrib");
}

}  // namespace nfe::leitura
