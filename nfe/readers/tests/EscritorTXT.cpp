/*
 * Turns a filled TNFe into the pipe-separated text that the NF-e TXT reader takes as input, for
 * use in tests. A TEscritorTXT first loads the layout template of one version into a map from
 * record key to ordered field names. NotaEmTXT then walks the note from its header to the
 * technical contact and hands over name and value pairs, which are placed by that map and not by
 * the order of the call. The text grows line by line, and the sequence carries meaning: detail
 * records follow the record they belong to. A record or field name that the template lacks raises
 * std::invalid_argument, so a typing slip here cannot pass as an empty field.
 */
#include "nfe/readers/tests/EscritorTXT.h"

#include <stdexcept>

#include "nfe/model/FusoHorario.h"
#include "nfe/readers/LayoutTXT.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace nfe_teste {

using namespace nfe;

namespace {

std::string M(rtl::Currency v) { return v.ToString(); }
// Ten decimals and a dot, for model fields held as double, such as the unit prices: 2.5 goes out
// as 2.5000000000.
std::string R(double v) { return rtl::FormatFixed(v, 10, '.'); }
std::string I(int v) { return std::to_string(v); }
// A zero date means not filled in, so it gives an empty field instead of a date text that would be
// read back as a real day.
std::string D(rtl::TDateTime d) { return d.IsZero() ? std::string() : d.ToIsoDate(); }
// The offset is fixed at -03:00 whatever the machine's time zone, which keeps the text the same
// wherever the tests run. A zero date gives an empty field here too, without the offset.
std::string DH(rtl::TDateTime d) { return d.IsZero() ? std::string() : DateTimeTodh(d) + "-03:00"; }

// The layout has no escape for its separator: a text value carries it as the
// character reference the reader decodes, and a raw value that holds one
// comes back visibly changed instead of shifting the fields after it.
std::string SemSeparador(const std::string& valor) { return rtl::ReplaceAll(valor, "|", "&#x7C;"); }

}  // namespace

// Builds the field map from the template text. Keys and names are stored in the case the template
// has them, while Registro looks them up in upper case, so the template text must already be in
// upper case to match.
TEscritorTXT::TEscritorTXT(const std::string& versao) {
  for (std::string linha : rtl::Split(TextoLayoutTXT(versao), '\n')) {
    if (!linha.empty() && linha[0] == '\r') linha.erase(0, 1);
    // What stands up to the first '>' is the line's own identifier and is dropped. A line such as
    // "X>AB|F1|F2" is therefore filed under AB with the fields F1 and F2, and a line without '>'
    // holds no record and is passed over.
    const auto fimId = linha.find('>');
    if (fimId == std::string::npos) continue;
    const std::vector<std::string> partes = rtl::Split(rtl::Trim(linha.substr(fimId + 1)), '|');
    std::vector<std::string> campos;
    for (std::size_t i = 1; i < partes.size(); ++i)
      campos.push_back(rtl::ReplaceAll(partes[i], "\u00A8", ""));
    // Should a key occur twice in the template, the later line replaces the earlier one.
    campos_[partes[0]] = campos;
  }
}

// Writes one record. The template decides the position of the values, so callers may list them in
// whatever order they like: with AB laid out as F1|F2, the pairs {F2, "2"} and {F1, "1"} give
// AB|1|2|. Names match without regard to case. With soOsDaLinha set, values the record has no
// place for are dropped instead of refused.
void TEscritorTXT::Registro(const std::string& letra, const TValores& valores, bool soOsDaLinha) {
  const auto campos = campos_.find(rtl::UpperCase(letra));
  if (campos == campos_.end()) throw std::invalid_argument("record not in the template: " + letra);
  // The key goes out as the caller spelled it, though the lookup ignored case: "x25a" is found
  // under X25A and the line still begins with x25a.
  std::string linha = letra;
  for (const std::string& campo : campos->second) {
    // The separator is written before knowing whether a value exists, so a field nobody supplied
    // stays as an empty slot and those after it keep their positions. A name passed twice would
    // have its two values joined in the same slot, so names must not repeat within a call.
    linha += '|';
    for (const auto& [nome, valor] : valores)
      if (rtl::UpperCase(nome) == campo) linha += SemSeparador(valor);
  }
  // The loop above goes by the template's fields and would silently lose a value whose name is not
  // among them. This second pass looks from the values' side, so a misspelled name stops the test
  // at once. It runs before Linha, and a refused record therefore leaves nothing in the text.
  for (const auto& [nome, valor] : valores) {
    bool existe = false;
    for (const std::string& campo : campos->second) existe = existe || rtl::UpperCase(nome) == campo;
    if (!existe && !soOsDaLinha) throw std::invalid_argument(letra + " has no field " + nome);
  }
  // The last field is closed with a separator as well, so even a record whose final value is empty
  // shows where that value ends.
  Linha(linha + "|");
}

// Writes the whole note as one text. Groups that the model has in every note go out
// unconditionally; optional ones are recognised by a key field being filled, so a group with other
// data but an empty key field is left out. When adding a field, its name must exist in the
// template record or Registro throws.
std::string NotaEmTXT(const TNFe& n) {
  TEscritorTXT t;
  // The two head lines bypass Registro and are written as they stand, so the ID gets no separator
  // replacement and must not contain one. The version named here has to agree with the template
  // the writer was built from, because the fields below are placed by that template.
  t.Linha("NOTAFISCAL|1");
  t.Linha("A|4.00|" + n.infNFe.ID);
  const TIde& ide = n.Ide;
  t.Registro("B", {{"cUF", I(ide.cUF)}, {"cNF", I(ide.cNF)}, {"natOp", ide.natOp}, {"mod", I(ide.modelo)},
                   {"serie", I(ide.serie)}, {"nNF", I(ide.nNF)}, {"dhEmi", DH(ide.dEmi)}, {"dhSaiEnt", DH(ide.dSaiEnt)},
                   {"tpNF", TipoNFeToStr(ide.tpNF)}, {"idDest", DestinoOperacaoToStr(ide.idDest)},
                   {"cMunFG", I(ide.cMunFG)}, {"tpImp", TipoImpressaoToStr(ide.tpImp)},
                   {"tpEmis", TipoEmissaoToStr(ide.tpEmis)}, {"cDV", I(ide.cDV)}, {"tpAmb", TipoAmbienteToStr(ide.tpAmb)},
                   {"finNFe", FinalidadeNFeToStr(ide.finNFe)}, {"indFinal", ConsumidorFinalToStr(ide.indFinal)},
                   {"indPres", PresencaCompradorToStr(ide.indPres)}, {"procEmi", ProcessoEmissaoToStr(ide.procEmi)},
                   {"verProc", ide.verProc}, {"dhCont", DH(ide.dhCont)}, {"xJust", ide.xJust}});
  // The kinds of reference are tested one by one and not as alternatives: an item with more than
  // one kind filled gives a record for each of them, in the order below.
  for (int i = 0; i < ide.NFref.Count(); ++i) {
    const TNFrefCollectionItem& r = ide.NFref.Items(i);
    if (!r.refNFe.empty()) t.Registro("BA02", {{"refNFe", r.refNFe}});
    if (r.RefNF.nNF > 0)
      t.Registro("BA03", {{"cUF", I(r.RefNF.cUF)}, {"AAMM", r.RefNF.AAMM}, {"CNPJ", r.RefNF.CNPJ},
                          {"mod", I(r.RefNF.modelo)}, {"serie", I(r.RefNF.serie)}, {"nNF", I(r.RefNF.nNF)}});
    if (r.RefNFP.nNF > 0) {
      t.Registro("BA10", {{"cUF", I(r.RefNFP.cUF)}, {"AAMM", r.RefNFP.AAMM}, {"IE", r.RefNFP.IE},
                          {"mod", r.RefNFP.modelo}, {"serie", I(r.RefNFP.serie)}, {"nNF", I(r.RefNFP.nNF)},
                          {"refCTe", r.refCTe}});
      // The length is taken from the text as it is, without stripping punctuation as is done for
      // the other parties, so this document must be held as bare digits. Eleven characters select
      // the CPF record and its field name; another length selects CNPJ.
      t.Registro(r.RefNFP.CNPJCPF.size() == 11 ? "BA14" : "BA13",
                 {{r.RefNFP.CNPJCPF.size() == 11 ? "CPF" : "CNPJ", r.RefNFP.CNPJCPF}});
    }
    if (!r.RefECF.nCOO.empty())
      t.Registro("BA20", {{"mod", ECFModRefToStr(r.RefECF.modelo)}, {"nECF", r.RefECF.nECF}, {"nCOO", r.RefECF.nCOO}});
  }

  const TEmit& e = n.Emit;
  t.Registro("C", {{"xNome", e.xNome}, {"xFant", e.xFant}, {"IE", e.IE}, {"IEST", e.IEST}, {"IM", e.IM},
                   {"CNAE", e.CNAE}, {"CRT", CRTToStr(e.CRT)}});
  // Punctuation goes first, because the digit count tells the two documents apart: 000.000.000-00
  // has 14 characters but 11 digits and so counts as a CPF. An issuer without a document still
  // gets its C02 record, with the field empty.
  const std::string docEmit = rtl::OnlyDigits(e.CNPJCPF);
  if (docEmit.size() == 11)
    t.Registro("C02a", {{"CPF", docEmit}});
  else
    t.Registro("C02", {{"CNPJ", docEmit}});
  // Shared by issuer and recipient. The address parameter is generic, so it takes whichever type
  // has these members, and the record key is the sole difference in the output.
  const auto endereco = [&](const char* letra, const auto& a) {
    t.Registro(letra, {{"xLgr", a.xLgr}, {"nro", a.nro}, {"xCpl", a.xCpl}, {"xBairro", a.xBairro},
                       {"cMun", I(a.cMun)}, {"xMun", a.xMun}, {"UF", a.UF}, {"CEP", I(a.CEP)},
                       {"cPais", I(a.cPais)}, {"xPais", a.xPais}, {"fone", a.fone}});
  };
  endereco("C05", e.enderEmit);
  if (!n.Avulsa.CNPJ.empty()) {
    const TAvulsa& a = n.Avulsa;
    t.Registro("D", {{"CNPJ", a.CNPJ}, {"xOrgao", a.xOrgao}, {"matr", a.matr}, {"xAgente", a.xAgente},
                     {"fone", a.fone}, {"UF", a.UF}, {"nDAR", a.nDAR}, {"dEmi", D(a.dEmi)}, {"vDAR", M(a.vDAR)},
                     {"repEmi", a.repEmi}, {"dPag", D(a.dPag)}});
  }
  const TDest& d = n.Dest;
  // A recipient is taken as present when it has a national document or a foreign identifier. With
  // neither, the group is skipped together with its address, even if a name is filled in.
  if (!d.CNPJCPF.empty() || !d.idEstrangeiro.empty()) {
    t.Registro("E", {{"xNome", d.xNome}, {"indIEDest", IndIEDestToStr(d.indIEDest)}, {"IE", d.IE},
                     {"ISUF", d.ISUF}, {"IM", d.IM}, {"email", d.email}});
    const std::string doc = rtl::OnlyDigits(d.CNPJCPF);
    // The foreign identifier wins: when it is filled, a CNPJ or CPF held in the same recipient is
    // not written.
    if (!d.idEstrangeiro.empty())
      t.Registro("E03a", {{"idEstrangeiro", d.idEstrangeiro}});
    else
      t.Registro(doc.size() == 11 ? "E03" : "E02", {{doc.size() == 11 ? "CPF" : "CNPJ", doc}});
    endereco("E05", d.EnderDest);
  }
  // Pickup and delivery places share one shape, and an empty street means there is no such place.
  // The keys of the detail records are built from the letter: for F with an 11-digit document the
  // records are F, F02a and F02b, otherwise F, F02 and F02b.
  const auto local = [&](const char* letra, const auto& l) {
    if (l.xLgr.empty()) return;
    t.Registro(letra, {{"xLgr", l.xLgr}, {"nro", l.nro}, {"xCpl", l.xCpl}, {"xBairro", l.xBairro},
                       {"cMun", I(l.cMun)}, {"xMun", l.xMun}, {"UF", l.UF}, {"CEP", I(l.CEP)},
                       {"cPais", I(l.cPais)}, {"xPais", l.xPais}, {"fone", l.fone}, {"email", l.email}, {"IE", l.IE}});
    const std::string doc = rtl::OnlyDigits(l.CNPJCPF);
    t.Registro(std::string(letra) + (doc.size() == 11 ? "02a" : "02"), {{doc.size() == 11 ? "CPF" : "CNPJ", doc}});
    t.Registro(std::string(letra) + "02b", {{"xNome", l.xNome}});
  };
  local("F", n.Retirada);
  local("G", n.Entrega);
  for (int i = 0; i < n.autXML.Count(); ++i) {
    const std::string doc = rtl::OnlyDigits(n.autXML.Items(i).CNPJCPF);
    t.Registro(doc.size() == 11 ? "GA03" : "GA02", {{doc.size() == 11 ? "CPF" : "CNPJ", doc}});
  }

  // Opens an item with H and I, then adds its product details, its taxes and its returned share.
  // These later records carry no item number of their own and belong to the item by position, so
  // they must be written before the next H.
  for (int i = 0; i < n.Det.Count(); ++i) {
    const TDetCollectionItem& det = n.Det.Items(i);
    const TProd& p = det.Prod;
    t.Registro("H", {{"NItem", I(p.nItem)}, {"infAdProd", det.infAdProd}});
    t.Registro("I", {{"cProd", p.cProd}, {"cEAN", p.cEAN}, {"xProd", p.xProd}, {"NCM", p.NCM}, {"EXTIPI", p.EXTIPI},
                     {"CFOP", p.CFOP}, {"uCom", p.uCom}, {"qCom", M(p.qCom)}, {"vUnCom", R(p.vUnCom)},
                     {"vProd", M(p.vProd)}, {"cEANTrib", p.cEANTrib}, {"uTrib", p.uTrib}, {"qTrib", M(p.qTrib)},
                     {"vUnTrib", R(p.vUnTrib)}, {"vFrete", M(p.vFrete)}, {"vSeg", M(p.vSeg)}, {"vDesc", M(p.vDesc)},
                     {"vOutro", M(p.vOutro)}, {"indTot", IndicadorTotalToStr(p.IndTot)}, {"xPed", p.xPed},
                     {"nItemPed", p.nItemPed}, {"nFCI", p.nFCI}, {"indEscala", IndEscalaToStr(p.indEscala)},
                     {"CNPJFab", p.CNPJFab}, {"cBenef", p.cBenef}});
    for (int k = 0; k < p.NVE.Count(); ++k) t.Registro("I05a", {{"NVE", p.NVE.Items(k).Nve}});
    if (!p.CEST.empty()) t.Registro("I05c", {{"CEST", p.CEST}});
    for (int k = 0; k < p.DI.Count(); ++k) {
      const TDICollectionItem& di = p.DI.Items(k);
      t.Registro("I18", {{"nDI", di.nDi}, {"dDI", D(di.dDi)}, {"xLocDesemb", di.xLocDesemb},
                         {"UFDesemb", di.UFDesemb}, {"dDesemb", D(di.dDesemb)},
                         {"tpViaTransp", TipoViaTranspToStr(di.tpViaTransp)}, {"vAFRMM", M(di.vAFRMM)},
                         {"tpIntermedio", TipoIntermedioToStr(di.tpIntermedio)}, {"CNPJ", di.CNPJ},
                         {"UFTerceiro", di.UFTerceiro}, {"cExportador", di.cExportador}});
      // The additions come inside the loop over import declarations so that every I25 directly
      // follows the I18 it belongs to. Collecting them after the loop would attach them to the
      // last declaration.
      for (int a = 0; a < di.adi.Count(); ++a) {
        const TAdiCollectionItem& adi = di.adi.Items(a);
        t.Registro("I25", {{"nAdicao", I(adi.nAdicao)}, {"nSeqAdic", I(adi.nSeqAdi)},
                           {"cFabricante", adi.cFabricante}, {"vDescDI", M(adi.vDescDI)}, {"nDraw", adi.nDraw}});
      }
    }
    for (int k = 0; k < p.detExport.Count(); ++k) {
      const TdetExportCollectionItem& ex = p.detExport.Items(k);
      t.Registro("I50", {{"nDraw", ex.nDraw}});
      if (!ex.nRE.empty() || !ex.chNFe.empty())
        t.Registro("I52", {{"nRE", ex.nRE}, {"chNFe", ex.chNFe}, {"qExport", M(ex.qExport)}});
    }
    for (int k = 0; k < p.Rastro.Count(); ++k) {
      const TRastroCollectionItem& r = p.Rastro.Items(k);
      t.Registro("I80", {{"nLote", r.nLote}, {"qLote", M(r.qLote)}, {"dFab", D(r.dFab)}, {"dVal", D(r.dVal)},
                         {"cAgreg", r.cAgreg}});
    }
    if (!p.veicProd.chassi.empty()) {
      const TveicProd& v = p.veicProd;
      t.Registro("JA", {{"tpOp", TipoOperacaoToStr(v.tpOP)}, {"chassi", v.chassi}, {"cCor", v.cCor},
                        {"xCor", v.xCor}, {"pot", v.pot}, {"Cilin", v.Cilin}, {"pesoL", v.pesoL},
                        {"pesoB", v.pesoB}, {"NSerie", v.nSerie}, {"TpComb", v.tpComb}, {"NMotor", v.nMotor},
                        {"CMT", v.CMT}, {"Dist", v.dist}, {"AnoMod", I(v.anoMod)}, {"AnoFab", I(v.anoFab)},
                        {"TpPint", v.tpPint}, {"TpVeic", I(v.tpVeic)}, {"EspVeic", I(v.espVeic)}, {"VIN", v.VIN},
                        {"CondVeic", CondicaoVeiculoToStr(v.condVeic)}, {"CMod", v.cMod},
                        {"cCorDENATRAN", v.cCorDENATRAN}, {"lota", I(v.lota)}, {"tpRest", I(v.tpRest)}});
    }
    for (int k = 0; k < p.med.Count(); ++k) {
      const TmedCollectionItem& m = p.med.Items(k);
      t.Registro("K", {{"cProdANVISA", m.cProdANVISA}, {"xMotivoIsencao", m.xMotivoIsencao}, {"vPMC", M(m.vPMC)}});
    }
    for (int k = 0; k < p.arma.Count(); ++k) {
      const TarmaCollectionItem& a = p.arma.Items(k);
      t.Registro("L", {{"TpArma", TipoArmaToStr(a.tpArma)}, {"NSerie", a.nSerie}, {"NCano", a.nCano},
                       {"Descr", a.descr}});
    }
    const TComb& c = p.comb;
    // Fuel data hangs on the product code. Once that is set, LA07 is written even when its amounts
    // are zero, while the pump readings of LA11 also need a nozzle number above zero.
    if (c.cProdANP > 0) {
      t.Registro("LA", {{"cProdANP", I(c.cProdANP)}, {"descANP", c.descANP}, {"pGLP", M(c.pGLP)},
                        {"pGNn", M(c.pGNn)}, {"pGNi", M(c.pGNi)}, {"vPart", M(c.vPart)}, {"CODIF", c.CODIF},
                        {"qTemp", M(c.qTemp)}, {"UFCons", c.UFcons}});
      t.Registro("LA07", {{"QBCProd", M(c.CIDE.qBCProd)}, {"VAliqProd", M(c.CIDE.vAliqProd)},
                          {"VCIDE", M(c.CIDE.vCIDE)}});
      if (c.encerrante.nBico > 0)
        t.Registro("LA11", {{"nBico", I(c.encerrante.nBico)}, {"nBomba", I(c.encerrante.nBomba)},
                            {"nTanque", I(c.encerrante.nTanque)}, {"vEncIni", M(c.encerrante.vEncIni)},
                            {"vEncFin", M(c.encerrante.vEncFin)}});
    }
    if (!p.nRECOPI.empty()) t.Registro("LB", {{"nRECOPI", p.nRECOPI}});

    const TImposto& imp = det.Imposto;
    t.Registro("M", {{"vTotTrib", M(imp.vTotTrib)}});
    const TICMS& ic = imp.ICMS;
    std::string letra;
    // The issuer's tax regime decides which code is looked at. Under crtSimplesNacional the CSOSN
    // picks the record, and under the other regimes the CST does; the code of the other family has
    // no say, whatever it holds.
    if (n.Emit.CRT == TdfCRT::crtSimplesNacional) {
      using enum TdfCSOSNIcms;
      // The codes not listed share the default record, N10d here and N06 in the CST switch below.
      // A new code that needs a record of its own must get its own case, or it will go out in the
      // shared one without an error.
      switch (ic.CSOSN) {
        case csosn101: letra = "N10c"; break;
        case csosn201: letra = "N10e"; break;
        case csosn202: case csosn203: letra = "N10f"; break;
        case csosn500: letra = "N10g"; break;
        case csosn900: letra = "N10h"; break;
        default: letra = "N10d"; break;
      }
    } else {
      using enum TdfCSTIcms;
      switch (ic.CST) {
        case cst00: letra = "N02"; break;
        case cst10: letra = "N03"; break;
        case cst20: letra = "N04"; break;
        case cst30: letra = "N05"; break;
        case cst51: letra = "N07"; break;
        case cst60: letra = "N08"; break;
        case cst70: letra = "N09"; break;
        case cst90: letra = "N10"; break;
        case cstPart10: case cstPart90: letra = "N10a"; break;
        case cstRep41: case cstRep60: letra = "N10b"; break;
        default: letra = "N06"; break;
      }
    }
    // Every ICMS field; the record keeps those its line names.
    t.Registro(letra,
               {{"Orig", OrigemMercadoriaToStr(ic.orig)}, {"CST", CSTIcmsToStr(ic.CST)},
                {"CSOSN", CSOSNIcmsToStr(ic.CSOSN)}, {"ModBC", DeterminacaoBaseIcmsToStr(ic.modBC)},
                {"VBC", M(ic.vBC)}, {"PRedBC", M(ic.pRedBC)}, {"PICMS", M(ic.pICMS)}, {"VICMS", M(ic.vICMS)},
                {"VICMSOp", M(ic.vICMSOp)}, {"PDif", M(ic.pDif)}, {"VICMSDif", M(ic.vICMSDif)},
                {"vBCFCP", M(ic.vBCFCP)}, {"pFCP", M(ic.pFCP)}, {"vFCP", M(ic.vFCP)},
                {"ModBCST", DeterminacaoBaseIcmsSTToStr(ic.modBCST)}, {"PMVAST", M(ic.pMVAST)},
                {"PRedBCST", M(ic.pRedBCST)}, {"VBCST", M(ic.vBCST)}, {"PICMSST", M(ic.pICMSST)},
                {"VICMSST", M(ic.vICMSST)}, {"vBCFCPST", M(ic.vBCFCPST)}, {"pFCPST", M(ic.pFCPST)},
                {"vFCPST", M(ic.vFCPST)}, {"VICMSDeson", M(ic.vICMSDeson)},
                {"MotDesICMS", MotivoDesoneracaoICMSToStr(ic.motDesICMS)}, {"pBCOp", M(ic.pBCOp)},
                {"UFST", ic.UFST}, {"vBCSTRet", M(ic.vBCSTRet)}, {"pST", M(ic.pST)},
                {"vICMSSubstituto", M(ic.vICMSSubstituto)}, {"vICMSSTRet", M(ic.vICMSSTRet)},
                {"vBCFCPSTRet", M(ic.vBCFCPSTRet)}, {"pFCPSTRet", M(ic.pFCPSTRet)},
                {"vFCPSTRet", M(ic.vFCPSTRet)}, {"pRedBCEfet", M(ic.pRedBCEfet)}, {"vBCEfet", M(ic.vBCEfet)},
                {"pICMSEfet", M(ic.pICMSEfet)}, {"vICMSEfet", M(ic.vICMSEfet)}, {"vBCSTDest", M(ic.vBCSTDest)},
                {"vICMSSTDest", M(ic.vICMSSTDest)}, {"pCredSN", M(ic.pCredSN)},
                {"vCredICMSSN", M(ic.vCredICMSSN)}},
               true);
    const TICMSUFDest& uf = imp.ICMSUFDest;
    // A default-built Currency is the zero these tests compare with. The whole interstate group
    // depends on this one percentage being positive.
    if (uf.pICMSInterPart > rtl::Currency())
      t.Registro("NA", {{"vBCUFDest", M(uf.vBCUFDest)}, {"vBCFCPUFDest", M(uf.vBCFCPUFDest)},
                        {"pFCPUFDest", M(uf.pFCPUFDest)}, {"pICMSUFDest", M(uf.pICMSUFDest)},
                        {"pICMSInter", M(uf.pICMSInter)}, {"pICMSInterPart", M(uf.pICMSInterPart)},
                        {"vFCPUFDest", M(uf.vFCPUFDest)}, {"vICMSUFDest", M(uf.vICMSUFDest)},
                        {"vICMSUFRemet", M(uf.vICMSUFRemet)}});
    const TIPI& ipi = imp.IPI;
    if (!ipi.cEnq.empty()) {
      t.Registro("O", {{"CNPJProd", ipi.CNPJProd}, {"CSelo", ipi.cSelo}, {"QSelo", I(ipi.qSelo)}, {"CEnq", ipi.cEnq}});
      using enum TdfCstIpi;
      // These four codes carry amounts: O07 holds the code and the value, and one more record says
      // how it was worked out. The remaining codes write just the code, in O08.
      if (ipi.CST == ipi00 || ipi.CST == ipi49 || ipi.CST == ipi50 || ipi.CST == ipi99) {
        t.Registro("O07", {{"CST", CstIpiToStr(ipi.CST)}, {"VIPI", M(ipi.vIPI)}});
        // One positive quantity figure is enough to choose the per-unit record. A base of 100 with
        // a rate of 5 and no unit figures gives O10, as does a tax whose figures are all zero.
        if (ipi.qUnid > rtl::Currency() || ipi.vUnid > rtl::Currency())
          t.Registro("O11", {{"QUnid", M(ipi.qUnid)}, {"VUnid", M(ipi.vUnid)}});
        else
          t.Registro("O10", {{"VBC", M(ipi.vBC)}, {"PIPI", M(ipi.pIPI)}});
      } else {
        t.Registro("O08", {{"CST", CstIpiToStr(ipi.CST)}});
      }
    }
    const TII& ii = imp.II;
    if (ii.vBc > rtl::Currency() || ii.vII > rtl::Currency())
      t.Registro("P", {{"VBC", M(ii.vBc)}, {"VDespAdu", M(ii.vDespAdu)}, {"VII", M(ii.vII)}, {"VIOF", M(ii.vIOF)}});
    // PIS and COFINS by their forms: rate, quantity, not taxed, others.
    const auto contribuicao = [&](const char* g, int cst, const std::string& codigo, rtl::Currency vBC,
                                  rtl::Currency aliquota, rtl::Currency valor, rtl::Currency qBC,
                                  rtl::Currency vAliq, const char* tagAliq, const char* tagValor) {
      // PIS and COFINS have separate enums, so the code arrives as an int and is compared with the
      // PIS ordinals. This holds as long as both enums list their codes in the same order. The
      // test for pis03 must come before the one up to pis09, which would otherwise take it in as
      // not taxed.
      const std::string G = g;
      if (cst <= static_cast<int>(TdfCstPis::pis02)) {
        t.Registro(G + "02", {{"CST", codigo}, {"VBC", M(vBC)}, {tagAliq, M(aliquota)}, {tagValor, M(valor)}});
      } else if (cst == static_cast<int>(TdfCstPis::pis03)) {
        t.Registro(G + "03", {{"CST", codigo}, {"QBCProd", M(qBC)}, {"VAliqProd", M(vAliq)}, {tagValor, M(valor)}});
      } else if (cst <= static_cast<int>(TdfCstPis::pis09)) {
        t.Registro(G + "04", {{"CST", codigo}});
      } else {
        t.Registro(G + "05", {{"CST", codigo}, {tagValor, M(valor)}});
        // The record numbers are not parallel here: the quantity form is Q10 for PIS but S09 for
        // COFINS, while the rate form is 07 in both.
        if (qBC > rtl::Currency() || vAliq > rtl::Currency())
          t.Registro(G + (G == "Q" ? "10" : "09"), {{"QBCProd", M(qBC)}, {"VAliqProd", M(vAliq)}});
        else
          t.Registro(G + "07", {{"VBC", M(vBC)}, {tagAliq, M(aliquota)}});
      }
    };
    const TPIS& pis = imp.PIS;
    contribuicao("Q", static_cast<int>(pis.CST), CstPisToStr(pis.CST), pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd,
                 pis.vAliqProd, "PPIS", "VPIS");
    const TPISST& pisst = imp.PISST;
    // The value opens the group, and the base and quantity records are tested separately, so both
    // follow if both are filled. The COFINS counterpart further down works the same way.
    if (pisst.vPIS > rtl::Currency()) {
      t.Registro("R", {{"VPIS", M(pisst.vPIS)}});
      if (pisst.vBc > rtl::Currency()) t.Registro("R02", {{"VBC", M(pisst.vBc)}, {"PPIS", M(pisst.pPis)}});
      if (pisst.qBCProd > rtl::Currency())
        t.Registro("R04", {{"QBCProd", M(pisst.qBCProd)}, {"VAliqProd", M(pisst.vAliqProd)}});
    }
    const TCOFINS& cofins = imp.COFINS;
    contribuicao("S", static_cast<int>(cofins.CST), CstCofinsToStr(cofins.CST), cofins.vBC, cofins.pCOFINS,
                 cofins.vCOFINS, cofins.qBCProd, cofins.vAliqProd, "PCOFINS", "VCOFINS");
    const TCOFINSST& cofinsst = imp.COFINSST;
    if (cofinsst.vCOFINS > rtl::Currency()) {
      t.Registro("T", {{"VCOFINS", M(cofinsst.vCOFINS)}});
      if (cofinsst.vBC > rtl::Currency()) t.Registro("T02", {{"VBC", M(cofinsst.vBC)}, {"PCOFINS", M(cofinsst.pCOFINS)}});
      if (cofinsst.qBCProd > rtl::Currency())
        t.Registro("T04", {{"QBCProd", M(cofinsst.qBCProd)}, {"VAliqProd", M(cofinsst.vAliqProd)}});
    }
    const TISSQN& iss = imp.ISSQN;
    if (!iss.cListServ.empty())
      t.Registro("U", {{"VBC", M(iss.vBC)}, {"VAliq", M(iss.vAliq)}, {"VISSQN", M(iss.vISSQN)},
                       {"CMunFG", I(iss.cMunFG)}, {"CListServ", iss.cListServ}, {"VDeducao", M(iss.vDeducao)},
                       {"VOutro", M(iss.vOutro)}, {"VDescIncond", M(iss.vDescIncond)},
                       {"VDescCond", M(iss.vDescCond)}, {"VISSRet", M(iss.vISSRet)}, {"IndISS", IndISSToStr(iss.indISS)},
                       {"CServico", iss.cServico}, {"CMun", I(iss.cMun)}, {"CPais", I(iss.cPais)},
                       {"NProcesso", iss.nProcesso}, {"IndIncentivo", IndIncentivoToStr(iss.indIncentivo)}});
    if (det.pDevol > rtl::Currency()) {
      t.Registro("UA", {{"PDevol", M(det.pDevol)}});
      t.Registro("UA3", {{"vIPIDevol", M(det.vIPIDevol)}});
    }
  }

  const TICMSTot& tot = n.Total.ICMSTot;
  t.Registro("W02", {{"vBC", M(tot.vBC)}, {"vICMS", M(tot.vICMS)}, {"vICMSDeson", M(tot.vICMSDeson)},
                     {"vFCP", M(tot.vFCP)}, {"vBCST", M(tot.vBCST)}, {"vST", M(tot.vST)}, {"vFCPST", M(tot.vFCPST)},
                     {"vFCPSTRet", M(tot.vFCPSTRet)}, {"vProd", M(tot.vProd)}, {"vFrete", M(tot.vFrete)},
                     {"vSeg", M(tot.vSeg)}, {"vDesc", M(tot.vDesc)}, {"vII", M(tot.vII)}, {"vIPI", M(tot.vIPI)},
                     {"vIPIDevol", M(tot.vIPIDevol)}, {"vPIS", M(tot.vPIS)}, {"vCOFINS", M(tot.vCOFINS)},
                     {"vOutro", M(tot.vOutro)}, {"vNF", M(tot.vNF)}, {"vTotTrib", M(tot.vTotTrib)}});
  // The three interstate totals have a record each in the layout instead of a place in W02, and
  // are written even when zero.
  t.Registro("W04c", {{"vFCPUFDest", M(tot.vFCPUFDest)}});
  t.Registro("W04e", {{"vICMSUFDest", M(tot.vICMSUFDest)}});
  t.Registro("W04g", {{"vICMSUFRemet", M(tot.vICMSUFRemet)}});
  const TISSQNtot& is = n.Total.ISSQNtot;
  if (is.vServ > rtl::Currency())
    t.Registro("W17", {{"VServ", M(is.vServ)}, {"VBC", M(is.vBC)}, {"VISS", M(is.vISS)}, {"VPIS", M(is.vPIS)},
                       {"VCOFINS", M(is.vCOFINS)}, {"dCompet", D(is.dCompet)}, {"vDeducao", M(is.vDeducao)},
                       {"vOutro", M(is.vOutro)}, {"vDescIncond", M(is.vDescIncond)}, {"vDescCond", M(is.vDescCond)},
                       {"vISSRet", M(is.vISSRet)}, {"cRegTrib", RegTribISSQNToStr(is.cRegTrib)}});
  const TretTrib& rt = n.Total.retTrib;
  t.Registro("W23", {{"VRetPIS", M(rt.vRetPIS)}, {"VRetCOFINS", M(rt.vRetCOFINS)}, {"VRetCSLL", M(rt.vRetCSLL)},
                     {"VBCIRRF", M(rt.vBCIRRF)}, {"VIRRF", M(rt.vIRRF)}, {"VBCRetPrev", M(rt.vBCRetPrev)},
                     {"VRetPrev", M(rt.vRetPrev)}});

  const TTransp& tr = n.Transp;
  t.Registro("X", {{"ModFrete", ModalidadeFreteToStr(tr.modFrete)}});
  if (!tr.Transporta.xNome.empty() || !tr.Transporta.CNPJCPF.empty()) {
    const TTransporta& c = tr.Transporta;
    t.Registro("X03", {{"XNome", c.xNome}, {"IE", c.IE}, {"XEnder", c.xEnder}, {"XMun", c.xMun}, {"UF", c.UF}});
    const std::string doc = rtl::OnlyDigits(c.CNPJCPF);
    // Unlike the issuer, a carrier known by name alone is allowed, so without digits no document
    // record is written.
    if (!doc.empty()) t.Registro(doc.size() == 11 ? "X05" : "X04", {{doc.size() == 11 ? "CPF" : "CNPJ", doc}});
  }
  const TretTransp& ret = tr.retTransp;
  if (ret.cMunFG > 0)
    t.Registro("X11", {{"VServ", M(ret.vServ)}, {"VBCRet", M(ret.vBCRet)}, {"PICMSRet", M(ret.pICMSRet)},
                       {"VICMSRet", M(ret.vICMSRet)}, {"CFOP", ret.CFOP}, {"CMunFG", I(ret.cMunFG)}});
  if (!tr.veicTransp.placa.empty())
    t.Registro("X18", {{"Placa", tr.veicTransp.placa}, {"UF", tr.veicTransp.UF}, {"RNTC", tr.veicTransp.RNTC}});
  for (int i = 0; i < tr.Reboque.Count(); ++i) {
    const TreboqueCollectionItem& r = tr.Reboque.Items(i);
    t.Registro("X22", {{"Placa", r.placa}, {"UF", r.UF}, {"RNTC", r.RNTC}});
  }
  if (!tr.vagao.empty()) t.Registro("x25a", {{"Vagao", tr.vagao}});
  if (!tr.balsa.empty()) t.Registro("x25b", {{"Balsa", tr.balsa}});
  for (int i = 0; i < tr.Vol.Count(); ++i) {
    const TVolCollectionItem& v = tr.Vol.Items(i);
    t.Registro("X26", {{"QVol", I(v.qVol)}, {"Esp", v.esp}, {"Marca", v.marca}, {"NVol", v.nVol},
                       {"PesoL", M(v.pesoL)}, {"PesoB", M(v.pesoB)}});
    // Seals belong to the volume just written, so they are emitted before the next X26.
    for (int l = 0; l < v.Lacres.Count(); ++l) t.Registro("X33", {{"NLacre", v.Lacres.Items(l).nLacre}});
  }

  const TCobr& cobr = n.Cobr;
  if (!cobr.Fat.nFat.empty())
    t.Registro("Y02", {{"NFat", cobr.Fat.nFat}, {"VOrig", M(cobr.Fat.vOrig)}, {"VDesc", M(cobr.Fat.vDesc)},
                       {"VLiq", M(cobr.Fat.vLiq)}});
  for (int i = 0; i < cobr.Dup.Count(); ++i) {
    const TDupCollectionItem& dup = cobr.Dup.Items(i);
    t.Registro("Y07", {{"NDup", dup.nDup}, {"DVenc", D(dup.dVenc)}, {"VDup", M(dup.vDup)}});
  }
  for (int i = 0; i < n.pag.Count(); ++i) {
    const TpagCollectionItem& pg = n.pag.Items(i);
    t.Registro("YA01", {{"indPag", IndicadorPagamentoToStr(pg.indPag)}, {"tPag", FormaPagamentoToStr(pg.tPag)},
                        {"vPag", M(pg.vPag)}});
    // Card details are written for an integrated payment alone; with another integration type they
    // are left out even if filled. YA04 must come right after the YA01 it completes.
    if (pg.tpIntegra == TtpIntegra::tiPagIntegrado)
      t.Registro("YA04", {{"CNPJ", pg.CNPJ}, {"tBand", BandeiraCartaoToStr(pg.tBand)}, {"cAut", pg.cAut}});
  }
  // Change is a single amount for the whole payment list, so it is written once, after the loop.
  if (n.pag.vTroco > rtl::Currency()) t.Registro("YA09", {{"vTroco", M(n.pag.vTroco)}});

  const TInfAdic& a = n.InfAdic;
  t.Registro("Z", {{"InfAdFisco", a.infAdFisco}, {"InfCpl", a.infCpl}});
  for (int i = 0; i < a.obsCont.Count(); ++i)
    t.Registro("Z04", {{"XCampo", a.obsCont.Items(i).xCampo}, {"XTexto", a.obsCont.Items(i).xTexto}});
  for (int i = 0; i < a.obsFisco.Count(); ++i)
    t.Registro("Z07", {{"XCampo", a.obsFisco.Items(i).xCampo}, {"XTexto", a.obsFisco.Items(i).xTexto}});
  for (int i = 0; i < a.procRef.Count(); ++i)
    t.Registro("Z10", {{"NProc", a.procRef.Items(i).nProc},
                       {"IndProc", IndicadorProcessoToStr(a.procRef.Items(i).indProc)}});
  const TExporta& ex = n.exporta;
  if (!ex.UFSaidaPais.empty())
    t.Registro("ZA", {{"UFSaidaPais", ex.UFSaidaPais}, {"XLocExporta", ex.xLocExporta},
                      {"XLocDespacho", ex.xLocDespacho}});
  const TCompra& co = n.compra;
  if (!co.xNEmp.empty() || !co.xPed.empty() || !co.xCont.empty())
    t.Registro("ZB", {{"XNEmp", co.xNEmp}, {"XPed", co.xPed}, {"XCont", co.xCont}});
  const TCana& ca = n.cana;
  if (!ca.safra.empty()) {
    // The three cane totals are doubles in the model and go through R with ten decimals, while the
    // daily quantities below are Currency and go through M.
    t.Registro("ZC", {{"Safra", ca.safra}, {"Ref", ca.ref}, {"QTotMes", R(ca.qTotMes)}, {"QTotAnt", R(ca.qTotAnt)},
                      {"QTotGer", R(ca.qTotGer)}, {"VFor", M(ca.vFor)}, {"VTotDed", M(ca.vTotDed)},
                      {"VLiqFor", M(ca.vLiqFor)}});
    for (int i = 0; i < ca.fordia.Count(); ++i)
      t.Registro("ZC04", {{"Dia", I(ca.fordia.Items(i).dia)}, {"Qtde", M(ca.fordia.Items(i).qtde)}});
    for (int i = 0; i < ca.deduc.Count(); ++i)
      t.Registro("ZC10", {{"XDed", ca.deduc.Items(i).xDed}, {"VDed", M(ca.deduc.Items(i).vDed)}});
  }
  const TinfRespTec& rtc = n.infRespTec;
  if (!rtc.CNPJ.empty()) {
    t.Registro("ZD01", {{"CNPJ", rtc.CNPJ}, {"xContato", rtc.xContato}, {"email", rtc.email}, {"fone", rtc.fone}});
    t.Registro("ZD07", {{"idCSRT", I(rtc.idCSRT)}, {"hashCSRT", rtc.hashCSRT}});
  }
  return t.Texto();
}

}  // namespace nfe_teste
