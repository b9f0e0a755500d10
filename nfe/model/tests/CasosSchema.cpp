#include "nfe/model/tests/CasosSchema.h"

#include "nfe/model/tests/NotaBase.h"

namespace nfe_teste {

namespace {

// Returns a reference, so edits reach the note itself; the note must already have an item.
TICMS& ICMSDoItem(TNFe& n) { return n.Det.Items(0).Imposto.ICMS; }

// Values for every ICMS block, so that each subgroup writes all it can.
void ValoresST(TICMS& i) {
  // 21.00 plus the 40% margin gives the base 29.40; 18% of it is 5.29, and taking off the item's
  // own 3.78 leaves 1.51. pRedBCST does not enter these sums.
  i.modBCST = TdfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
  i.pMVAST = Cur(40);
  i.pRedBCST = Cur(5);
  i.vBCST = Cur(29.40);
  i.pICMSST = Cur(18);
  i.vICMSST = Cur(1.51);
}
void ValoresFCP(TICMS& i) {
  // 2% of 21.00 is 0.42, the amount that ValoresFCPST takes off.
  i.vBCFCP = Cur(21);
  i.pFCP = Cur(2);
  i.vFCP = Cur(0.42);
}
void ValoresFCPST(TICMS& i) {
  // 2% of 29.40 is 0.59; less the 0.42 of ValoresFCP, 0.17 remains.
  i.vBCFCPST = Cur(29.40);
  i.pFCPST = Cur(2);
  i.vFCPST = Cur(0.17);
}
// Callers that need another motive pass it, as ICMS30 and ICMS40 do. The default argument is lost
// when a function is stored in a std::function<void(TICMS&)>, so this helper has to be called from
// a lambda, not handed over directly like ValoresFCP.
void ValoresDeson(TICMS& i, TdfMotivoDesoneracaoICMS motivo = TdfMotivoDesoneracaoICMS::mdiOutros) {
  i.vICMSDeson = Cur(1.05);
  i.motDesICMS = motivo;
  i.indDeduzDeson = TIndicadorEx::tieSim;
}
void ValoresSTDeson(TICMS& i) {
  i.vICMSSTDeson = Cur(0.50);
  i.motDesICMSST = TdfMotivoDesoneracaoICMS::mdiOutros;
}
void ValoresRetidos(TICMS& i) {
  // Withheld tax: 18% of 20.00 is 3.60, less the substitute's 2.10 leaves 1.50. The fund's 2% of
  // 20.00 is 0.40.
  i.vBCSTRet = Cur(20);
  i.pST = Cur(18);
  i.vICMSSubstituto = Cur(2.10);
  i.vICMSSTRet = Cur(1.50);
  i.vBCFCPSTRet = Cur(20);
  i.pFCPSTRet = Cur(2);
  i.vFCPSTRet = Cur(0.40);
  // Effective tax: 21.00 reduced by 10% is 18.90, and 18% of that is 3.40.
  i.pRedBCEfet = Cur(10);
  i.vBCEfet = Cur(18.90);
  i.pICMSEfet = Cur(18);
  i.vICMSEfet = Cur(3.40);
}
void ValoresCredito(TICMS& i) {
  // 2.56% of 21.00 is 0.5376, rounded to 0.54.
  i.pCredSN = Cur(2.56);
  i.vCredICMSSN = Cur(0.54);
}

// Returns an alteration that holds its own copies of the code and the filler, so it can run long
// after this call. The CST is set first and the filler runs last, which lets a case override what
// the sample note brought, as ICMS90SemValores does when it empties the amounts.
Alteracao CST(TdfCSTIcms cst, std::function<void(TICMS&)> valores = {}) {
  return [cst, valores](TNFe& n, TNFeW&) {
    TICMS& i = ICMSDoItem(n);
    i.CST = cst;
    // The default filler is empty, and calling an empty std::function throws, hence the test.
    if (valores) valores(i);
  };
}

// Works like CST, but also moves the issuer to the Simples Nacional, the regime in which a CSOSN
// applies.
Alteracao CSOSN(TdfCSOSNIcms csosn, std::function<void(TICMS&)> valores = {}) {
  return [csosn, valores](TNFe& n, TNFeW&) {
    n.Emit.CRT = TdfCRT::crtSimplesNacional;
    TICMS& i = ICMSDoItem(n);
    i.CST = TdfCSTIcms::cst00;  // ignored under the Simples Nacional
    i.CSOSN = csosn;
    if (valores) valores(i);
  };
}

// One case or more per tax situation. Those with the suffix SemValores or SemModBC repeat a
// situation with fields left out or emptied, so that the optional parts are tried both ways.
std::vector<CasoSchema> CasosICMS() {
  using enum TdfCSTIcms;
  using enum TdfCSOSNIcms;
  return {
      {"ICMS00", CST(cst00, ValoresFCP)},
      {"ICMS10", CST(cst10, [](TICMS& i) { ValoresFCP(i); ValoresST(i); ValoresFCPST(i); ValoresSTDeson(i); })},
      {"ICMS20", CST(cst20, [](TICMS& i) { i.pRedBC = Cur(10); ValoresFCP(i); ValoresDeson(i); })},
      {"ICMS30", CST(cst30, [](TICMS& i) { ValoresST(i); ValoresFCPST(i); ValoresDeson(i, TdfMotivoDesoneracaoICMS::mdiSuframa); })},
      {"ICMS40", CST(cst40, [](TICMS& i) { ValoresDeson(i, TdfMotivoDesoneracaoICMS::mdiTaxi); })},
      {"ICMS41", CST(cst41)},
      {"ICMS50", CST(cst50)},
      {"ICMS51", CST(cst51, [](TICMS& i) {
         i.pRedBC = Cur(10);
         i.cBenefRBC = "SP800001";
         // Deferral: 21.00 at 18% is 3.78; 33.33% of that, 1.26, is deferred and 2.52 stays due.
         i.vICMSOp = Cur(3.78);
         i.pDif = Cur(33.33);
         i.vICMSDif = Cur(1.26);
         i.vICMS = Cur(2.52);
         ValoresFCP(i);
         // Has to follow the 0.42 from ValoresFCP in meaning: half is deferred, 0.21, and half
         // remains effective, 0.21.
         i.pFCPDif = Cur(50);
         i.vFCPDif = Cur(0.21);
         i.vFCPEfet = Cur(0.21);
       })},
      {"ICMS51SemModBC", CST(cst51, [](TICMS& i) { i.modBC = TdfDeterminacaoBaseIcms::dbiNenhum; })},
      {"ICMS60", CST(cst60, ValoresRetidos)},
      {"ICMS60SemValores", CST(cst60)},
      {"ICMS70", CST(cst70, [](TICMS& i) {
         // Combines own tax, substitution, both funds and both relief groups. The helpers write
         // different fields, so their order does not matter.
         i.pRedBC = Cur(10);
         ValoresFCP(i);
         ValoresST(i);
         ValoresFCPST(i);
         ValoresDeson(i);
         ValoresSTDeson(i);
       })},
      {"ICMS90", CST(cst90, [](TICMS& i) {
         i.pRedBC = Cur(10);
         ValoresFCP(i);
         ValoresST(i);
         ValoresFCPST(i);
         ValoresDeson(i);
         ValoresSTDeson(i);
       })},
      {"ICMS90SemValores", CST(cst90, [](TICMS& i) { i.vBC = {}; i.vICMS = {}; i.pICMS = {}; })},
      {"ICMSPart10", CST(cstPart10, [](TICMS& i) { i.pRedBC = Cur(10); ValoresST(i); ValoresFCPST(i); i.UFST = "MG"; i.pBCOp = Cur(100); })},
      {"ICMSPart90", CST(cstPart90, [](TICMS& i) { ValoresST(i); i.UFST = "PR"; })},
      {"ICMSST41", CST(cstRep41, [](TICMS& i) { ValoresRetidos(i); i.vBCSTDest = Cur(20); i.vICMSSTDest = Cur(2.40); })},
      {"ICMSST60", CST(cstRep60, [](TICMS& i) { ValoresRetidos(i); i.vBCSTDest = Cur(20); i.vICMSSTDest = Cur(2.40); })},
      {"ICMS02", CST(cst02, [](TICMS& i) { i.qBCMono = Cur(40); i.adRemICMS = Cur(1.4700); i.vICMSMono = Cur(58.80); })},
      {"ICMS15", CST(cst15, [](TICMS& i) {
         // Single-stage tax is charged by quantity: 40 units at 1.47 give 58.80.
         i.qBCMono = Cur(40);
         i.adRemICMS = Cur(1.47);
         i.vICMSMono = Cur(58.80);
         // The withheld part repeats the same quantity and rate in fields of its own, so it also
         // comes to 58.80.
         i.qBCMonoReten = Cur(40);
         i.adRemICMSReten = Cur(1.47);
         i.vICMSMonoReten = Cur(58.80);
         i.pRedAdRem = Cur(10);
         i.motRedAdRem = TmotRedAdRem::motTranspColetivo;
       })},
      {"ICMS53", CST(cst53, [](TICMS& i) {
         i.qBCMono = Cur(40);
         i.adRemICMS = Cur(1.47);
         // The full 58.80 is the operation's tax; the 50% deferral splits it into 29.40 deferred
         // and 29.40 due.
         i.vICMSMonoOp = Cur(58.80);
         i.pDif = Cur(50);
         i.vICMSMonoDif = Cur(29.40);
         i.vICMSMono = Cur(29.40);
       })},
      {"ICMS61", CST(cst61, [](TICMS& i) { i.qBCMonoRet = Cur(40); i.adRemICMSRet = Cur(1.47); i.vICMSMonoRet = Cur(58.80); })},
      {"ICMSSN101", CSOSN(csosn101, ValoresCredito)},
      {"ICMSSN102", CSOSN(csosn102)},
      {"ICMSSN103", CSOSN(csosn103)},
      {"ICMSSN300", CSOSN(csosn300)},
      {"ICMSSN400", CSOSN(csosn400)},
      {"ICMSSN201", CSOSN(csosn201, [](TICMS& i) { ValoresST(i); ValoresFCPST(i); ValoresCredito(i); })},
      {"ICMSSN202", CSOSN(csosn202, [](TICMS& i) { ValoresST(i); ValoresFCPST(i); })},
      {"ICMSSN203", CSOSN(csosn203, ValoresST)},
      {"ICMSSN500", CSOSN(csosn500, ValoresRetidos)},
      {"ICMSSN900", CSOSN(csosn900, [](TICMS& i) { i.pRedBC = Cur(10); ValoresST(i); ValoresFCPST(i); ValoresCredito(i); })},
      {"SimplesComMonofasico", [](TNFe& n, TNFeW&) {
         // Does not go through CSOSN, which would set the CST to cst00; this case needs the
         // Simples Nacional together with cst61.
         n.Emit.CRT = TdfCRT::crtSimplesNacional;
         TICMS& i = ICMSDoItem(n);
         i.CST = TdfCSTIcms::cst61;
         i.adRemICMSRet = Cur(1.47);
         i.vICMSMonoRet = Cur(14.70);
       }},
  };
}

// A service item: ISSQN in place of ICMS, with the note's service totals.
void ItemDeServico(TNFe& n) {
  // Relabels the first item as a service and reuses its value of 21.00 as the ISSQN base.
  TDetCollectionItem& det = n.Det.Items(0);
  det.Prod.xProd = "TROCA DE OLEO";
  det.Prod.NCM = "00";
  det.Prod.CFOP = "5933";
  TISSQN& iss = det.Imposto.ISSQN;
  // 5% of 21.00 is 1.05; the deduction of 1.00 is given separately and does not lower the base
  // here.
  iss.vBC = Cur(21);
  iss.vAliq = Cur(5);
  iss.vISSQN = Cur(1.05);
  iss.cMunFG = 3550308;
  iss.cListServ = "14.01";
  iss.vDeducao = Cur(1);
  iss.vISSRet = Cur(0.5);
  iss.indISS = TdfindISS::iiExigivel;
  iss.cServico = "07498";
  iss.cMun = 3550308;
  iss.cPais = 1058;
  iss.indIncentivo = TdfindIncentivo::iiNao;
  // The note's service totals repeat the figures of its one service item, so both places have to
  // change together.
  TISSQNtot& t = n.Total.ISSQNtot;
  t.vServ = Cur(21);
  t.vBC = Cur(21);
  t.vISS = Cur(1.05);
  t.dCompet = rtl::TDateTime::EncodeDate(2024, 3, 15);
  t.vDeducao = Cur(1);
  t.vISSRet = Cur(0.5);
  t.cRegTrib = TdfRegTribISSQN::RTISSMEEPP;
  // The ICMS totals are emptied because the value is now counted under the service totals.
  n.Total.ICMSTot.vBC = {};
  n.Total.ICMSTot.vICMS = {};
}

// Turns the first item into a fuel with single-stage ICMS. It leaves the note's totals alone:
// Combustivel adds them after the call, and the GLP cases start from this item and replace some
// fields.
void ItemCombustivel(TNFe& n) {
  TDetCollectionItem& det = n.Det.Items(0);
  det.Prod.xProd = "GASOLINA COMUM";
  det.Prod.NCM = "27101259";
  det.Prod.CFOP = "5656";
  det.Prod.uCom = "L";
  det.Prod.uTrib = "L";
  TComb& c = det.Prod.comb;
  c.cProdANP = 320102001;
  c.descANP = "GASOLINA C COMUM";
  c.CODIF = "123456789";
  c.qTemp = Cur(2.0040);
  c.UFcons = "SP";
  // Braced values go in by member order: quantity 2, rate 0.10, amount 0.20.
  c.CIDE = {Cur(2), Cur(0.1), Cur(0.20)};
  // In member order: nozzle 3, pump 2, tank 1, then the opening and closing readings. 1002 less
  // 1000 is the 2 units sold. Reordering the members of Tencerrante would change the meaning
  // without a compile error.
  c.encerrante = {3, 2, 1, Cur(1000), Cur(1002)};
  c.pBio = Cur(14);
  TorigCombCollectionItem& origem = c.origComb.New();
  origem.indImport = TindImport::iiNacional;
  // 35 is the code that the state table gives for SP, and 100% of the fuel comes from there.
  origem.cUFOrig = 35;
  origem.pOrig = Cur(100);
  TICMS& i = det.Imposto.ICMS;
  i.CST = TdfCSTIcms::cst61;
  // 2 units at 1.47 give 2.94, the amount Combustivel repeats in the totals.
  i.qBCMonoRet = Cur(2);
  i.adRemICMSRet = Cur(1.47);
  i.vICMSMonoRet = Cur(2.94);
}

// Cases that alter the first item: its taxes, its specific product groups and its references.
// Where a tax counts towards the note, several of them set the matching total too.
std::vector<CasoSchema> CasosItens() {
  return {
      {"ImportacaoComIPIEII", [](TNFe& n, TNFeW&) {
         // An import is an incoming note, so the type and the CFOP, which starts with 3, change
         // together.
         n.Ide.tpNF = TdfTipoNFe::tnEntrada;
         TDetCollectionItem& det = n.Det.Items(0);
         det.Prod.CFOP = "3102";
         TDICollectionItem& di = det.Prod.DI.New();
         di.nDi = "2412345678";
         di.dDi = rtl::TDateTime::EncodeDate(2024, 3, 1);
         di.xLocDesemb = "PORTO DE SANTOS";
         di.UFDesemb = "SP";
         di.dDesemb = rtl::TDateTime::EncodeDate(2024, 3, 5);
         di.tpViaTransp = TdfTipoViaTransp::tvMaritima;
         di.vAFRMM = Cur(12.5);
         di.tpIntermedio = TdfTipoIntermedio::tiContaPropria;
         di.cExportador = "EXP-001";
         // An addition belongs to its declaration, so it is created inside the DI just added and
         // not in the item.
         TAdiCollectionItem& adi = di.adi.New();
         adi.nAdicao = 1;
         adi.nSeqAdi = 1;
         adi.cFabricante = "FAB-001";
         adi.vDescDI = Cur(1);
         TII& ii = det.Imposto.II;
         ii.vBc = Cur(21);
         ii.vDespAdu = Cur(2);
         ii.vII = Cur(3.15);
         ii.vIOF = Cur(0.1);
         TIPI& ipi = det.Imposto.IPI;
         ipi.CST = TdfCstIpi::ipi00;
         // 10% of 21.00 is 2.10, repeated in the totals below along with the import duty of 3.15.
         ipi.vBC = Cur(21);
         ipi.pIPI = Cur(10);
         ipi.vIPI = Cur(2.10);
         n.Total.ICMSTot.vII = Cur(3.15);
         n.Total.ICMSTot.vIPI = Cur(2.10);
       }},
      {"IPIPorUnidade", [](TNFe& n, TNFeW&) {
         TIPI& ipi = n.Det.Items(0).Imposto.IPI;
         ipi.CST = TdfCstIpi::ipi50;
         ipi.cEnq = "301";
         // Taxed by unit, so no base or percentage is set: 2 units at 0.50 give 1.00.
         ipi.qUnid = Cur(2);
         ipi.vUnid = Cur(0.5);
         ipi.vIPI = Cur(1);
       }},
      {"IPINaoTributado", [](TNFe& n, TNFeW&) { n.Det.Items(0).Imposto.IPI.CST = TdfCstIpi::ipi53; }},
      {"PISCOFINSPorQuantidade", [](TNFe& n, TNFeW&) {
         TImposto& imp = n.Det.Items(0).Imposto;
         // The two empty places are the base and percentage, unused when charging by quantity: 2
         // units at 0.14 give 0.28.
         imp.PIS = {TdfCstPis::pis03, {}, {}, Cur(0.28), Cur(2), Cur(0.1400)};
         imp.COFINS.CST = TdfCstCofins::cof03;
         imp.COFINS.qBCProd = Cur(2);
         imp.COFINS.vAliqProd = Cur(0.6);
         imp.COFINS.vCOFINS = Cur(1.2);
       }},
      {"PISCOFINSNaoTributados", [](TNFe& n, TNFeW&) {
         n.Det.Items(0).Imposto.PIS.CST = TdfCstPis::pis07;
         n.Det.Items(0).Imposto.COFINS.CST = TdfCstCofins::cof07;
       }},
      {"PISCOFINSOutrasPorAliquota", [](TNFe& n, TNFeW&) {
         // Changing just the CST keeps the base and percentage of the sample note, which makes
         // this the counterpart of the case by quantity.
         n.Det.Items(0).Imposto.PIS.CST = TdfCstPis::pis99;
         n.Det.Items(0).Imposto.COFINS.CST = TdfCstCofins::cof99;
       }},
      {"PISCOFINSOutrasPorQuantidade", [](TNFe& n, TNFeW&) {
         TImposto& imp = n.Det.Items(0).Imposto;
         // The two structures order their members differently: PIS takes the quantity 2 before the
         // rate 0.14, COFINS the rate 0.6 before the quantity 2. Copying one list over the other
         // would swap them unnoticed.
         imp.PIS = {TdfCstPis::pis49, {}, {}, Cur(0.28), Cur(2), Cur(0.14)};
         imp.COFINS = {TdfCstCofins::cof49, {}, {}, Cur(1.2), {}, Cur(0.6), Cur(2)};
       }},
      {"PISSTECOFINSST", [](TNFe& n, TNFeW&) {
         TImposto& imp = n.Det.Items(0).Imposto;
         // One tax goes by percentage, 1.65% of 21.00 rounded to 0.35, and the other by quantity,
         // 2 at 0.60 giving 1.20, so both forms are covered by one case.
         imp.PISST = {Cur(21), Cur(1.65), {}, {}, Cur(0.35), TIndSomaPISST::ispPISSTCompoe};
         imp.COFINSST = {{}, {}, Cur(2), Cur(0.6), Cur(1.2), TIndSomaCOFINSST::iscCOFINSSTNaoCompoe};
       }},
      {"PartilhaInterestadualConsumidorFinal", [](TNFe& n, TNFeW&) {
         // The recipient moves to another state, and the destination, address and CFOP have to
         // agree on that.
         n.Ide.idDest = TdfDestinoOperacao::doInterestadual;
         n.Dest.EnderDest.cMun = 3304557;
         n.Dest.EnderDest.xMun = "RIO DE JANEIRO";
         n.Dest.EnderDest.UF = "RJ";
         TDetCollectionItem& det = n.Det.Items(0);
         det.Prod.CFOP = "6108";
         det.Imposto.ICMS.pICMS = Cur(12);
         det.Imposto.ICMS.vICMS = Cur(2.52);
         // The fund is 2% of 21.00, 0.42. The difference between the internal 20% and the
         // interstate 12% is 8%, or 1.68, all of it for the destination state at 100%, which
         // leaves the last amount empty.
         det.Imposto.ICMSUFDest = {Cur(21), Cur(21), Cur(2), Cur(20), Cur(12), Cur(100), Cur(0.42), Cur(1.68), {}};
         n.Total.ICMSTot.vICMS = Cur(2.52);
         n.Total.ICMSTot.vFCPUFDest = Cur(0.42);
         n.Total.ICMSTot.vICMSUFDest = Cur(1.68);
       }},
      {"Servico", [](TNFe& n, TNFeW&) { ItemDeServico(n); }},
      {"Combustivel", [](TNFe& n, TNFeW&) {
         ItemCombustivel(n);
         n.Total.ICMSTot.qBCMonoRet = Cur(2);
         n.Total.ICMSTot.vICMSMonoRet = Cur(2.94);
       }},
      {"GLP", [](TNFe& n, TNFeW&) {
         ItemCombustivel(n);
         TComb& c = n.Det.Items(0).Prod.comb;
         c.cProdANP = 210203001;
         c.descANP = "GLP";
         // The gas shares add up to 100: 60.5 plus 39.5, with the imported share emptied.
         c.pGLP = Cur(60.5);
         c.pGNn = Cur(39.5);
         c.pGNi = {};
         c.vPart = Cur(100);
         // Removes what ItemCombustivel set for petrol, the biofuel share and the origins.
         c.pBio = {};
         c.origComb = {};
       }},
      {"GLPSoDePetroleo", [](TNFe& n, TNFeW&) {
         ItemCombustivel(n);
         TComb& c = n.Det.Items(0).Prod.comb;
         c.cProdANP = 210203001;
         c.descANP = "GLP";
         // A share of 100% leaves nothing for natural gas, so the other two shares are not set.
         c.pGLP = Cur(100);
         c.vPart = Cur(110);
       }},
      {"Veiculo", [](TNFe& n, TNFeW&) {
         TProd& p = n.Det.Items(0).Prod;
         p.NCM = "87032310";
         TveicProd& v = p.veicProd;
         v.tpOP = TdfTipoOperacao::toVendaConcessionaria;
         // A chassis number has 17 characters.
         v.chassi = "9BWZZZ377VT004251";
         v.cCor = "01";
         v.xCor = "BRANCO";
         v.pot = "110";
         v.Cilin = "1598";
         v.pesoL = "1100";
         v.pesoB = "1200";
         v.nSerie = "123456789";
         v.tpComb = "16";
         v.nMotor = "CFZ123456";
         v.CMT = "1500.0000";
         v.dist = "2600";
         // The model year may be one ahead of the year of manufacture, as here.
         v.anoMod = 2024;
         v.anoFab = 2023;
         v.tpPint = "S";
         v.tpVeic = 6;
         v.espVeic = 1;
         v.VIN = "N";
         v.condVeic = TdfCondicaoVeiculo::cvAcabado;
         v.cMod = "123456";
         v.cCorDENATRAN = "16";
         v.lota = 5;
         v.tpRest = 0;
       }},
      {"Medicamento", [](TNFe& n, TNFeW&) {
         TProd& p = n.Det.Items(0).Prod;
         p.NCM = "30049099";
         TmedCollectionItem& m = p.med.New();
         m.cProdANVISA = "1234567890123";
         m.vPMC = Cur(35.9);
         // The batch goes into the product's tracking group; the batch fields of the medicine
         // entry itself stay unset.
         TRastroCollectionItem& lote = p.Rastro.New();
         lote.nLote = "L2024-01";
         lote.qLote = Cur(2);
         lote.dFab = rtl::TDateTime::EncodeDate(2024, 1, 10);
         lote.dVal = rtl::TDateTime::EncodeDate(2026, 1, 10);
       }},
      {"MedicamentoIsento", [](TNFe& n, TNFeW&) {
         TmedCollectionItem& m = n.Det.Items(0).Prod.med.New();
         // The word takes the place of the registration number, and the reason for the exemption
         // goes with it.
         m.cProdANVISA = "ISENTO";
         m.xMotivoIsencao = "PRODUTO ISENTO DE REGISTRO NA ANVISA";
         m.vPMC = Cur(10);
       }},
      {"Arma", [](TNFe& n, TNFeW&) {
         TProd& p = n.Det.Items(0).Prod;
         p.NCM = "93020000";
         // Two weapons on one item test the repeated group; the serials differ, and each barrel
         // number is the serial with a C in front.
         for (const char* serie : {"AB1234", "AB1235"}) {
           TarmaCollectionItem& a = p.arma.New();
           a.tpArma = TdfTipoArma::taUsoPermitido;
           a.nSerie = serie;
           // The explicit std::string is needed, since two C strings cannot be joined with +.
           a.nCano = std::string("C") + serie;
           a.descr = "PISTOLA CALIBRE .380";
         }
       }},
      {"DetalhesDoProduto", [](TNFe& n, TNFeW&) {
         TDetCollectionItem& det = n.Det.Items(0);
         TProd& p = det.Prod;
         p.cEAN = "7891000315507";
         p.cEANTrib = "7891000315507";
         p.cBarra = "ABC123";
         p.NVE.New().Nve = "AA0001";
         p.CEST = "06.001.00";
         p.indEscala = TdfIndEscala::ieRelevante;
         p.CNPJFab = "11222333000181";
         p.cBenef = "SP070050";
         // 2.5% of 21.00 is 0.525, given as 0.53; these two fields take plain numbers, not Cur
         // values.
         TCredPresumidoCollectionItem& cred = p.CredPresumido.New();
         cred.cCredPresumido = "SP000001";
         cred.pCredPresumido = 2.5;
         cred.vCredPresumido = 0.53;
         p.EXTIPI = "01";
         p.vFrete = Cur(1);
         p.vDesc = Cur(0.5);
         p.xPed = "PED-99";
         p.nItemPed = "1";
         p.nFCI = "B01F70AF-10BF-4B1F-848C-65FF57F616FE";
         det.Imposto.vTotTrib = Cur(6.3);
         det.infAdProd = "ITEM COM OBSERVACAO";
         // The item takes one field and text pair for each kind of observation, while the note's
         // own lists in InformacoesAdicionais grow through New().
         det.obsCont = {"Lote", "L2024"};
         det.obsFisco = {"Regime", "ESPECIAL"};
       }},
      {"Devolucao", [](TNFe& n, TNFeW&) {
         n.Ide.finNFe = TdfFinalidadeNFe::fnDevolucao;
         // A return refers to the note it gives back by its 44-digit access key.
         n.Ide.NFref.New().refNFe = "35240311222333000181550010000001231456789129";
         TDetCollectionItem& det = n.Det.Items(0);
         det.Prod.CFOP = "5202";
         det.pDevol = Cur(100);
         det.vIPIDevol = Cur(2.1);
         n.Total.ICMSTot.vIPIDevol = Cur(2.1);
         // Nothing is paid on a return, so the means of payment and the amount change together.
         n.pag.Items(0).tPag = TdfFormaPagamento::fpSemPagamento;
         n.pag.Items(0).vPag = {};
       }},
      {"ExportacaoIndireta", [](TNFe& n, TNFeW&) {
         TdetExportCollectionItem& e = n.Det.Items(0).Prod.detExport.New();
         e.nRE = "000000000000";
         e.chNFe = "35240311222333000181550010000001231456789129";
         e.qExport = Cur(2);
         n.exporta.UFSaidaPais = "SP";
         n.exporta.xLocExporta = "PORTO DE SANTOS";
         n.exporta.xLocDespacho = "ARMAZEM 3";
       }},
      {"VariosItens", [](TNFe& n, TNFeW&) {
         // Adds four items after the first, passing 10, 11, 12 and 13 so that they differ.
         for (int i = 0; i < 4; ++i) NovoItem(n, 10.0 + i);
       }},
  };
}

// Shared by the transport cases: one volume with all its fields and two seals, and one with a
// quantity alone.
void Volumes(TNFe& n) {
  TVolCollectionItem& v = n.Transp.Vol.New();
  v.qVol = 2;
  v.esp = "CAIXA";
  v.marca = "TRUMO";
  v.nVol = "1/2";
  v.pesoL = Cur(12.5);
  v.pesoB = Cur(13.2);
  v.Lacres.New().nLacre = "L-0001";
  v.Lacres.New().nLacre = "L-0002";
  // Leaves the other fields at their defaults, so the sparse form of a volume is covered too.
  n.Transp.Vol.New().qVol = 1;
}

std::vector<CasoSchema> CasosFechamento() {
  return {
      {"TransportadoraVeiculoEReboques", [](TNFe& n, TNFeW&) {
         TTransp& t = n.Transp;
         t.modFrete = TdfModalidadeFrete::mfContaEmitente;
         // Tax number and state registration carry punctuation here; the next case gives bare
         // digits.
         t.Transporta = {"11.222.333/0001-81", "TRANSPORTES TRUMO LTDA", "110.042.490.114", "RUA DAS CARGAS 1",
                         "SAO PAULO", "SP"};
         // 12% of the 100.00 base gives the 12.00 withheld.
         t.retTransp = {Cur(100), Cur(100), Cur(12), Cur(12), "5353", 3550308};
         t.veicTransp = {"ABC1D23", "SP", "12345678"};
         t.Reboque.New() = {"XYZ9876", "SP", "87654321"};
         Volumes(n);
       }},
      {"TransportadoraPessoaFisicaIsenta", [](TNFe& n, TNFeW&) {
         n.Transp.modFrete = TdfModalidadeFrete::mfContaDestinatario;
         // An individual carrier with a person's tax number, an exempt registration, and the
         // street and town left empty.
         n.Transp.Transporta = {"52998224725", "JOAO CARRETEIRO", "ISENTO", "", "", "MG"};
         Volumes(n);
       }},
      {"Vagao", [](TNFe& n, TNFeW&) {
         n.Transp.modFrete = TdfModalidadeFrete::mfContaTerceiros;
         // A rail wagon is named instead of a vehicle; the ferry case does the same with balsa.
         n.Transp.vagao = "VAGAO-778";
         Volumes(n);
       }},
      {"Balsa", [](TNFe& n, TNFeW&) {
         n.Transp.modFrete = TdfModalidadeFrete::mfProprioRemetente;
         n.Transp.balsa = "BALSA-12";
         Volumes(n);
       }},
      {"FaturaComParcelas", [](TNFe& n, TNFeW&) {
         n.Cobr.Fat = {"1234", Cur(21), Cur(0), Cur(21)};
         // Three instalments of 7.00 make the 21.00 of the invoice, numbered 001 to 003 and due in
         // months 4 to 6. The "00" prefix gives three digits just while p stays below 10.
         for (int p = 1; p <= 3; ++p)
           n.Cobr.Dup.New() = {"00" + std::to_string(p), rtl::TDateTime::EncodeDate(2024, 3 + p, 15), Cur(7)};
         n.pag.Items(0).tPag = TdfFormaPagamento::fpBoletoBancario;
         n.pag.Items(0).indPag = TdfIndicadorPagamento::ipPrazo;
       }},
      {"CartaoComTroco", [](TNFe& n, TNFeW&) {
         TpagCollectionItem& dinheiro = n.pag.Items(0);
         // 20.00 here and 6.00 on the card make 26.00; the change of 5.00 brings it back to 21.00.
         dinheiro.vPag = Cur(20);
         dinheiro.indPag = TdfIndicadorPagamento::ipVista;
         // The first payment is finished before this call, so its reference is not used once the
         // collection has grown.
         TpagCollectionItem& cartao = n.pag.New();
         cartao.tPag = TdfFormaPagamento::fpCartaoCredito;
         cartao.vPag = Cur(6);
         cartao.dPag = rtl::TDateTime::EncodeDate(2024, 3, 15);
         cartao.tpIntegra = TtpIntegra::tiPagIntegrado;
         cartao.CNPJ = "11222333000181";
         cartao.tBand = TdfBandeiraCartao::bcVisa;
         cartao.cAut = "A1B2C3";
         cartao.CNPJReceb = "11222333000181";
         cartao.idTermPag = "POS-01";
         n.pag.vTroco = Cur(5);
       }},
      {"PagamentoComCNPJTransacional", [](TNFe& n, TNFeW&) {
         n.pag.Items(0).tPag = TdfFormaPagamento::fpPagamentoInstantaneo;
         n.pag.Items(0).CNPJPag = "11222333000181";
         n.pag.Items(0).UFPag = "SP";
       }},
      {"Intermediador", [](TNFe& n, TNFeW&) {
         n.Ide.indPres = TdfPresencaComprador::pcInternet;
         // The indicator and the intermediary's data below belong together.
         n.Ide.indIntermed = TindIntermed::iiOperacaoComIntermediador;
         n.infIntermed = {"11222333000181", "LOJA-TRUMO"};
       }},
      {"InformacoesAdicionais", [](TNFe& n, TNFeW&) {
         TInfAdic& a = n.InfAdic;
         a.infAdFisco = "DOCUMENTO EMITIDO POR ME OU EPP";
         // The ampersand has to be escaped in XML, so this text covers that path.
         a.infCpl = "VOLTE SEMPRE & OBRIGADO";
         a.obsCont.New() = {"Vendedor", "JOSE"};
         a.obsFisco.New() = {"Regime ", "ESPECIAL"};
         TprocRefCollectionItem& p = a.procRef.New();
         p.nProc = "123/2024";
         p.indProc = TdfIndicadorProcesso::ipSEFAZ;
         p.tpAto = TtpAto::taTermoAcordo;
         a.procRef.New() = {"999/2023", TdfIndicadorProcesso::ipJusticaFederal, TtpAto::taRegimeEspecial};
       }},
      {"Compra", [](TNFe& n, TNFeW&) { n.compra = {"2024NE000123", "PED-77", "CONTRATO-5"}; }},
      {"Cana", [](TNFe& n, TNFeW&) {
         TCana& c = n.cana;
         c.safra = "2023/2024";
         c.ref = "03/2024";
         // Days 1 to 3 deliver 10.5, 21 and 31.5, which add up to the month's 63; with the earlier
         // 100 the overall total is 163.
         for (int d = 1; d <= 3; ++d) c.fordia.New() = {d, Cur(10.5 * d)};
         c.qTotMes = 63;
         c.qTotAnt = 100;
         c.qTotGer = 163;
         c.deduc.New() = {"TAXA DE TRANSPORTE", Cur(5)};
         // 630.00 less the single deduction of 5.00 gives the net 625.00.
         c.vFor = Cur(630);
         c.vTotDed = Cur(5);
         c.vLiqFor = Cur(625);
       }},
      {"ResponsavelTecnicoComHash", [](TNFe& n, TNFeW& w) {
         // The id and hash stay blank in the note; the id and the code go to the writer instead.
         // No other case uses its second argument.
         n.infRespTec = {"11222333000181", "SUPORTE TRUMO", "suporte@trumo.com.br", "11999998888", 0, ""};
         w.IdCSRT = 1;
         w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
       }},
      {"NFCeComSuplemento", [](TNFe& n, TNFeW&) {
         // The model is a plain number here, equal to the code that moNFCe has in its table.
         n.Ide.modelo = 65;
         n.Ide.tpImp = TdfTipoImpressao::tiNFCe;
         n.Ide.tpAmb = TdfTipoAmbiente::taHomologacao;
         // Drops the recipient completely, so the case covers a consumer note without one.
         n.Dest = {};
         // The CST is the sixth member, and 5% of 21.00 gives 1.05.
         n.Det.Items(0).Imposto.IPI = {{}, {}, {}, 0, {}, TdfCstIpi::ipi50, Cur(21), {}, {}, Cur(5), Cur(1.05)};
         // 50.00 paid less 29.00 of change leaves the 21.00 of the sale.
         n.pag.Items(0).vPag = Cur(50);
         n.pag.vTroco = Cur(29);
         // Set by hand, not derived from the note: 44 repeated digits give the key its usual
         // length, and the last field has 40 hexadecimal digits, as a SHA-1 does.
         n.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + std::string(44, '3') +
                               "|2|2|1|ABCDEF0123456789ABCDEF0123456789ABCDEF01";
         n.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
       }},
  };
}

}  // namespace

// Returns a fresh list on every call, in the order ICMS, items, closing parts. A new group of
// cases has to be added to the loop, or its cases will be missing from the result.
std::vector<CasoSchema> TodosOsCasos() {
  std::vector<CasoSchema> casos = CasosICMS();
  for (auto grupo : {CasosItens(), CasosFechamento()}) casos.insert(casos.end(), grupo.begin(), grupo.end());
  return casos;
}

}  // namespace nfe_teste
