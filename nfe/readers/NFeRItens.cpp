// The NF-e XML reader: the items (det), their product with its lists and
// special groups, and the items' observations.

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/readers/GruposComuns.h"
#include "nfe/readers/NFeR.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;
// The blank after det matters: it keeps detPag and detExport from being taken for an item. The
// same text finds the first item in LerDet and each following one in TextoDoItem.
constexpr std::string_view kAberturaItem = "<det nItem=";

// The text of one item, from its opening tag through its first "</det>".
std::string_view TextoDoItem(std::string_view itens) {
  // The result is a view into the caller's buffer, not a copy, so the buffer must outlive it. An
  // empty view means that no complete item remains, which ends the loop in LerDet.
  const std::size_t inicio = itens.find(kAberturaItem);
  if (inicio == std::string::npos) return {};
  const std::size_t fim = itens.find("</det>");
  if (fim == std::string::npos || fim < inicio) return {};
  // The 6 is the length of "</det>", so the closing tag is included. For <det nItem="1">x</det>
  // the opening is at 0, the closing at 16, and the view has 22 characters.
  return itens.substr(inicio, fim + 6 - inicio);
}

// Accepts one optional sign followed by at most nine digits, a length that std::stoi converts
// without overflow: "007" gives 7, "-5" gives -5 and "1a" raises the exception with the original
// text.
int NumeroDoItem(const std::string& texto) {
  const std::string t = rtl::Trim(texto);
  const bool sinal = !t.empty() && (t[0] == '-' || t[0] == '+');
  const std::string digitos = sinal ? t.substr(1) : t;
  if (!rtl::IsAllDigits(digitos) || digitos.size() > 9)
    throw EFiscDFeException("Número de item inválido: nItem=\"" + texto + "\"");
  const int n = std::stoi(digitos);
  return t[0] == '-' ? -n : n;
}

// The indTot decimal as the code it stands for ("1", "0").
std::string TextoDoIndicador(rtl::Currency valor) {
  // Scaled() holds the value multiplied by Scale, so a zero remainder means a whole number. Both
  // "1" and "1.00" end as "1", the form the converter knows; a value with a fraction is passed on
  // as decimal text.
  if (valor.Scaled() % rtl::Currency::Scale == 0) return std::to_string(valor.Scaled() / rtl::Currency::Scale);
  return valor.ToString();
}

}  // namespace

void TNFeR::LerDet() {
  const std::string documento = Leitor.Arquivo();
  // Items are isolated from the text between the first item and the totals,
  // where CR LF pairs are dropped, so that each level-1 cut sees one item only.
  std::string itens;
  const std::size_t primeiro = documento.find(kAberturaItem);
  const std::size_t total = documento.find("<total");
  // Both marks must exist, with the totals after the first item. Otherwise itens stays empty, the
  // loop does not run and Det ends up empty.
  if (primeiro != std::string::npos && total != std::string::npos && total > primeiro)
    itens = rtl::ReplaceAll(documento.substr(primeiro, total - primeiro), "\r\n", "");

  NFe.Det.Clear();
  std::size_t resto = 0;  // where the items not yet read start
  for (std::string_view atual = TextoDoItem(itens); !atual.empty();
       atual = TextoDoItem(std::string_view(itens).substr(resto))) {
    // Tested before adding, so a note with exactly kMaximoItens items is accepted and the next
    // item found raises the exception. The full document is put back in the reader first.
    if (NFe.Det.Count() == leitura::kMaximoItens) {
      Leitor.Arquivo(documento);
      throw EFiscDFeException("A NF-e tem mais de " + std::to_string(leitura::kMaximoItens) +
                              " itens, o máximo que o leiaute permite");
    }
    Leitor.Arquivo("Item " + std::string(atual));
    // The 7 skips nItem= and the quote after it. In <det nItem="12"> the name is at 5, the number
    // starts at 12, the closing quote is at 14, and "12" is cut.
    const std::size_t inicioNumero = atual.find("nItem=") + 7;
    const std::size_t fimNumero = atual.find(aspas_, inicioNumero);
    // Without a closing quote the rest of the item is taken, and NumeroDoItem rejects it because
    // it contains the letters of the closing tag.
    const std::string numero(
        atual.substr(inicioNumero, fimNumero == std::string::npos ? std::string::npos : fimNumero - inicioNumero));
    const int nItem = NumeroDoItem(numero);
    // atual points into itens, so the pointer difference is its absolute offset even though the
    // search ran on a substring. An item of 22 characters at offset 0 sets resto to 22. This
    // requires that itens is not changed during the loop.
    resto = static_cast<std::size_t>(atual.data() - itens.data()) + atual.size();

    // The opening tag is looked up with the number as written, so that a
    // leading zero still finds its item.
    const bool achou = Extrai(1, "det nItem=" + std::string(1, aspas_) + numero + aspas_, "det");
    // The item is added and numbered even when Extrai does not find its group; only the reading of
    // its contents depends on that.
    TDetCollectionItem& det = NFe.Det.New();
    det.Prod.nItem = nItem;
    if (achou) LerItem(det);
  }
  // The groups after the items are cut from Leitor's text, so the document must be back before
  // LerTotal and the later readers run.
  Leitor.Arquivo(documento);
}

// infAdProd is read first, while det is the current group. The three readers that follow each cut
// their own level 2 groups and do not depend on where the previous one stopped.
void TNFeR::LerItem(TDetCollectionItem& det) {
  det.infAdProd = Str("infAdProd");
  LerProd(det.Prod);
  LerImposto(det);
  LerObsItem(det);
}

void TNFeR::LerProd(TProd& prod) {
  const bool desde400 = Versao() >= 4;
  if (Extrai(2, "prod")) {
    prod.cProd = Str("cProd");
    prod.cEAN = Str("cEAN");
    prod.cBarra = Str("cBarra");
    prod.xProd = Str("xProd");
    prod.NCM = Str("NCM");
    prod.CEST = Str("CEST");
    if (desde400) {
      prod.indEscala = Cod(StrToIndEscala, "indEscala");
      prod.CNPJFab = Str("CNPJFab");
      prod.cBenef = Str("cBenef");
      // Each presumed credit's rate and value are the k-th of the item.
      prod.CredPresumido.Clear();
      // The credits are cut at level 2, the level of prod itself, so this loop takes prod away as
      // the current group.
      for (int i = 0; Extrai(2, "gCred", "", i + 1); ++i) {
        TCredPresumidoCollectionItem& cred = prod.CredPresumido.New();
        cred.cCredPresumido = Str("cCredPresumido");
        Extrai(2, "pCredPresumido", "", i + 1);
        cred.pCredPresumido = Real("pCredPresumido", T::tcDe2);
        Extrai(2, "vCredPresumido", "", i + 1);
        cred.vCredPresumido = Real("vCredPresumido", T::tcDe2);
      }
    }
  }
  // prod is cut a second time because the credit loop may have moved the current group; without it
  // the fields below would be looked up in the wrong place. An item without prod stops here,
  // before its lists are touched.
  if (!Extrai(2, "prod")) return;
  prod.EXTIPI = Str("EXTIPI");
  prod.CFOP = Esp("CFOP");
  prod.uCom = Str("uCom");
  prod.qCom = Moeda("qCom", T::tcDe4);
  prod.vUnCom = Real("vUnCom", T::tcDe10);
  prod.vProd = Moeda("vProd");
  prod.cEANTrib = Str("cEANTrib");
  prod.cBarraTrib = Str("cBarraTrib");
  prod.uTrib = Str("uTrib");
  prod.qTrib = Moeda("qTrib", T::tcDe4);
  prod.vUnTrib = Real("vUnTrib", T::tcDe10);
  prod.vFrete = Moeda("vFrete");
  prod.vSeg = Moeda("vSeg");
  prod.vDesc = Moeda("vDesc");
  prod.vOutro = Moeda("vOutro");
  bool ok = false;
  // indTot goes through a decimal and TextoDoIndicador, so a value written as "1.00" still reaches
  // the converter as "1".
  prod.IndTot = StrToIndicadorTotal(ok, TextoDoIndicador(Moeda("indTot")));
  prod.xPed = Str("xPed");
  prod.nItemPed = Str("nItemPed");
  prod.nRECOPI = Str("nRECOPI");
  prod.nFCI = Str("nFCI");
  LerListasDoProduto(prod);
}

// Every group here is cut at level 3, inside the prod that LerProd has just made current, so this
// must be called from there. Lists are cleared and refilled; the single groups veicProd and comb
// are read only when found.
void TNFeR::LerListasDoProduto(TProd& prod) {
  prod.NVE.Clear();
  for (int i = 0; Extrai(3, "NVE", "", i + 1); ++i) prod.NVE.New().Nve = Str("NVE");

  prod.DI.Clear();
  for (int i = 0; Extrai(3, "DI", "", i + 1); ++i) {
    TDICollectionItem& di = prod.DI.New();
    di.nDi = Str("nDI");
    di.dDi = Data("dDI");
    di.xLocDesemb = Str("xLocDesemb");
    di.UFDesemb = Str("UFDesemb");
    di.dDesemb = Data("dDesemb");
    bool ok = false;
    // The code is read as an integer and turned back into text, which gives the converter its
    // plain decimal form.
    di.tpViaTransp = StrToTipoViaTransp(ok, std::to_string(Int("tpViaTransp")));
    di.vAFRMM = Moeda("vAFRMM");
    di.tpIntermedio = StrToTipoIntermedio(ok, std::to_string(Int("tpIntermedio")));
    di.CNPJ = Leitor.rCampoCNPJCPF();
    di.UFTerceiro = Str("UFTerceiro");
    di.cExportador = Str("cExportador");
    di.adi.Clear();
    // Additions are cut at level 4 inside the current DI, after all fields of the DI have been
    // read, because the first adi replaces it as the current group.
    for (int a = 0; Extrai(4, "adi", "", a + 1); ++a) leitura::LerAdi(*this, di.adi.New());
  }

  prod.detExport.Clear();
  for (int i = 0; Extrai(3, "detExport", "", i + 1); ++i) {
    TdetExportCollectionItem& e = prod.detExport.New();
    e.nDraw = Str("nDraw");
    // nDraw belongs to detExport and is read above; the three fields below belong to exportInd, so
    // this cut has to stand between them.
    Extrai(4, "exportInd");
    e.nRE = Str("nRE");
    e.chNFe = Str("chNFe");
    e.qExport = Moeda("qExport", T::tcDe4);
  }

  prod.Rastro.Clear();
  for (int i = 0; Extrai(3, "rastro", "", i + 1); ++i) leitura::LerRastro(*this, prod.Rastro.New());

  if (Extrai(3, "veicProd")) leitura::LerVeicProd(*this, prod.veicProd);

  prod.med.Clear();
  for (int i = 0; Extrai(3, "med", "", i + 1); ++i) {
    TmedCollectionItem& m = prod.med.New();
    m.cProdANVISA = Str("cProdANVISA");
    m.xMotivoIsencao = Str("xMotivoIsencao");
    m.nLote = Str("nLote");
    m.qLote = Moeda("qLote", T::tcDe3);
    m.dFab = Data("dFab");
    m.dVal = Data("dVal");
    m.vPMC = Moeda("vPMC");
  }

  prod.arma.Clear();
  for (int i = 0; Extrai(3, "arma", "", i + 1); ++i) {
    TarmaCollectionItem& a = prod.arma.New();
    a.tpArma = Cod(StrToTipoArma, "tpArma");
    a.nSerie = Str("nSerie");
    a.nCano = Str("nCano");
    a.descr = Str("descr");
  }

  if (Extrai(3, "comb")) LerComb(prod.comb);
}

// Reads the fields of comb itself before any level 4 cut, then each subgroup on its own condition.
void TNFeR::LerComb(TComb& comb) {
  comb.cProdANP = Int("cProdANP");
  comb.pMixGN = Moeda("pMixGN", T::tcDe4);
  comb.descANP = Str("descANP");
  comb.pGLP = Moeda("pGLP", T::tcDe4);
  comb.pGNn = Moeda("pGNn", T::tcDe4);
  comb.pGNi = Moeda("pGNi", T::tcDe4);
  comb.vPart = Moeda("vPart");
  comb.CODIF = Esp("CODIF");
  comb.qTemp = Moeda("qTemp", T::tcDe4);
  comb.UFcons = Str("UFCons");
  comb.pBio = Moeda("pBio", T::tcDe4);

  comb.origComb.Clear();
  for (int i = 0; Extrai(4, "origComb", "", i + 1); ++i) {
    TorigCombCollectionItem& o = comb.origComb.New();
    o.indImport = Cod(StrToIndImport, "indImport");
    o.cUFOrig = Int("cUFOrig");
    o.pOrig = Moeda("pOrig", T::tcDe4);
  }
  if (Extrai(4, "CIDE")) {
    comb.CIDE.qBCProd = Moeda("qBCProd", T::tcDe4);
    comb.CIDE.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    comb.CIDE.vCIDE = Moeda("vCIDE");
  }
  if (Extrai(4, "encerrante")) leitura::LerEncerrante(*this, comb.encerrante);
  if (Extrai(4, "ICMSComb")) {
    comb.ICMS.vBCICMS = Moeda("vBCICMS");
    comb.ICMS.vICMS = Moeda("vICMS");
    comb.ICMS.vBCICMSST = Moeda("vBCICMSST");
    comb.ICMS.vICMSST = Moeda("vICMSST");
  }
  if (Extrai(4, "ICMSInter")) {
    comb.ICMSInter.vBCICMSSTDest = Moeda("vBCICMSSTDest");
    comb.ICMSInter.vICMSSTDest = Moeda("vICMSSTDest");
  }
  if (Extrai(4, "ICMSCons")) {
    comb.ICMSCons.vBCICMSSTCons = Moeda("vBCICMSSTCons");
    comb.ICMSCons.vICMSSTCons = Moeda("vICMSSTCons");
    // The same tag name, UFCons, also occurs directly in comb and is stored there as comb.UFcons;
    // this one is read with ICMSCons current and kept apart from it.
    comb.ICMSCons.UFcons = Str("UFCons");
  }
}

// The model holds one obsCont and one obsFisco per item, so just the first occurrence of each is
// cut, unlike the lists of the same names in LerInfAdic.
void TNFeR::LerObsItem(TDetCollectionItem& det) {
  if (!Extrai(2, "obsItem")) return;
  if (Extrai(3, "obsCont")) {
    det.obsCont.xCampo = Leitor.rAtributo("xCampo", "").AsString();
    det.obsCont.xTexto = Str("xTexto");
  }
  if (Extrai(3, "obsFisco")) {
    det.obsFisco.xCampo = Leitor.rAtributo("xCampo", "").AsString();
    det.obsFisco.xTexto = Str("xTexto");
  }
}

}  // namespace nfe
