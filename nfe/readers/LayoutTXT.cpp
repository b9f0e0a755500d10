/*
 * Builds the text template that describes, line by line, which fields each record of a TXT invoice
 * has and in what order, for layouts 1.10, 2.00, 3.10 and 4.00. Only 4.00 is written out in full;
 * each older version is a table of differences plus a list of absent records, which LinhasDaVersao
 * applies to the 4.00 table. TextoDaLinha turns each resulting line into text,
 * AdicionarLinhaLayout normalises and appends it, and TextoLayoutTXT keeps the four finished texts
 * for later calls. Changing a 4.00 line therefore changes each older version that neither replaces
 * nor drops it.
 */
#include "nfe/readers/LayoutTXT.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "nfe/readers/ConversoesLeitura.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// One template line: layout id, record letter and field names separated by
// blanks; no fields at all for a group line (nullptr), a bare "|" for "".
// `novo` marks an older version's line that layout 4.00 does not have.
struct TLinhaLayout {
  // Shown between angle brackets at the start of the line. It need not equal the record: C02 and
  // C02a both stand under C01.
  const char* id;
  // The key that ties a line to its older forms. Differences are matched to it with exact case, so
  // a replacement spelled in another case would be ignored.
  const char* registro;
  // The order of the names is the order of the fields in the record. Exactly one blank must
  // separate them, as the list is split on single blanks.
  const char* campos;
  bool novo = false;
};

// Layout 4.00, the base of the older versions.
constexpr TLinhaLayout kLayout400[] = {
    {"B", "NOTA FISCAL", nullptr},
    {"B01", "A", nullptr},
    {"B01", "B", "cUF cNF NatOp mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis CDV tpAmb finNFe indFinal indPres procEmi verProc dhCont xJust"},
    {"BA", "BA02", "refNFe"},
    {"BA03", "BA03", "cUF AAMM CNPJ Mod serie nNF"},
    {"BA10", "BA10", "cUF AAMM IE Mod serie nNF refCTe"},
    {"BA13", "BA13", "CNPJ"},
    {"BA14", "BA14", "CPF"},
    {"BA20", "BA20", "mod nECF nCOO"},
    {"C01", "C", "XNome XFant IE IEST IM CNAE CRT"},
    {"C01", "C02", "CNPJ"},
    {"C01", "C02a", "CPF"},
    {"C05", "C05", "XLgr Nro xCpl xBairro CMun XMun UF CEP CPais XPais Fone"},
    {"D01", "D", "CNPJ XOrgao Matr XAgente Fone UF NDAR DEmi VDAR RepEmi DPag"},
    {"E01", "E", "XNome indIEDest IE ISUF IM EMAIL"},
    {"E01", "E02", "CNPJ"},
    {"E01", "E03", "CPF"},
    {"E01", "E03a", "idEstrangeiro"},
    {"E05", "E05", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone"},
    {"F01", "F", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone Email IE"},
    {"F01", "F02", "CNPJ"},
    {"F01", "F02a", "CPF"},
    {"F01", "F02b", "XNome"},
    {"G01", "G", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone Email IE"},
    {"G01", "G02", "CNPJ"},
    {"G01", "G02a", "CPF"},
    {"G01", "G02b", "XNome"},
    {"G01", "GA02", "CNPJ"},
    {"G01", "GA03", "CPF"},
    {"H01", "H", "NItem InfAdProd"},
    {"I01", "I", "CProd CEAN XProd NCM EXTIPI CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc VOutro indTot xPed nItemPed nFCI indEscala CNPJFab cBenef"},
    {"I05A", "I05a", "NVE"},
    {"I05c", "I05c", "CEST"},
    {"I18", "I18", "NDI DDI XLocDesemb UFDesemb DDesemb tpViaTransp vAFRMM tpIntermedio CNPJ UFTerceiro CExportador"},
    {"I25", "I25", "NAdicao NSeqAdic CFabricante VDescDI nDraw"},
    {"I50", "I50", "nDraw"},
    {"I52", "I52", "nRE chNFe qExport"},
    {"I80", "I80", "nLote qLote dFab dVal cAgreg"},
    {"J01", "JA", "tpOp chassi cCor xCor pot Cilin pesoL pesoB NSerie TpComb NMotor CMT Dist AnoMod AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod cCorDENATRAN lota tpRest"},
    {"K01", "K", "cProdANVISA xMotivoIsencao vPMC"},
    {"L01", "L", "TpArma NSerie NCano Descr"},
    {"LA", "LA", "cProdANP descANP pGLP pGNn pGNi vPart CODIF qTemp UFCons"},
    {"LA07", "LA07", "QBCProd VAliqProd VCIDE"},
    {"LA11", "LA11", "nBico nBomba nTanque vEncIni vEncFin"},
    {"LB", "LB", "nRECOPI"},
    {"M01", "M", "VTotTrib"},
    {"N01", "N", ""},
    {"N02", "N02", "Orig CST ModBC VBC PICMS VICMS pFCP vFCP"},
    {"N03", "N03", "Orig CST ModBC VBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST"},
    {"N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS vBCFCP pFCP vFCP VICMSDeson MotDesICMS"},
    {"N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N06", "N06", "Orig CST vICMSDeson MotDesICMS"},
    {"N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMSOp PDif VICMSDif VICMS vBCFCP pFCP vFCP"},
    {"N08", "N08", "Orig CST VBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N10", "N10", "Orig CST ModBC VBC PRedBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N10a", "N10a", "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST pBCOp UFST"},
    {"N10b", "N10b", "Orig CST vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet vBCSTDest vICMSSTDest pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N10c", "N10c", "Orig CSOSN pCredSN vCredICMSSN"},
    {"N10d", "N10d", "Orig CSOSN"},
    {"N10e", "N10e", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"},
    {"N10f", "N10f", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST"},
    {"N10g", "N10g", "Orig CSOSN vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N10h", "N10h", "Orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"},
    {"NA", "NA", "vBCUFDest vBCFCPUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest vICMSUFDest vICMSUFRemet"},
    {"O01", "O", "CNPJProd CSelo QSelo CEnq"},
    {"O07", "O07", "CST VIPI"},
    {"O07", "O10", "VBC PIPI VIPI"},
    {"O07", "O11", "QUnid VUnid VIPI"},
    {"O08", "O08", "CST"},
    {"P01", "P", "VBC VDespAdu VII VIOF"},
    {"Q01", "Q", nullptr},
    {"Q02", "Q02", "CST VBC PPIS VPIS"},
    {"Q03", "Q03", "CST QBCProd VAliqProd VPIS"},
    {"Q04", "Q04", "CST"},
    {"Q05", "Q05", "CST VPIS"},
    {"Q05", "Q07", "VBC PPIS VPIS"},
    {"Q05", "Q10", "QBCProd VAliqProd"},
    {"R01", "R", "VPIS"},
    {"R01", "R02", "VBC PPIS VPIS"},
    {"R01", "R04", "QBCProd VAliqProd VPIS"},
    {"S01", "S", nullptr},
    {"S02", "S02", "CST VBC PCOFINS VCOFINS"},
    {"S03", "S03", "CST QBCProd VAliqProd VCOFINS"},
    {"S04", "S04", "CST"},
    {"S05", "S05", "CST VCOFINS"},
    {"S05", "S07", "VBC PCOFINS"},
    {"S05", "S09", "QBCProd VAliqProd"},
    {"T01", "T", "VCOFINS"},
    {"T01", "T02", "VBC PCOFINS"},
    {"T01", "T04", "QBCProd VAliqProd"},
    {"U01", "U", "VBC VAliq VISSQN CMunFG CListServ VDeducao VOutro VDescIncond VDescCond VISSRet IndISS CServico CMun CPais NProcesso IndIncentivo"},
    {"U50", "UA", "PDevol"},
    {"U60", "UA3", "vIPIDevol"},
    {"W01", "W", nullptr},
    {"W02", "W02", "vBC vICMS vICMSDeson vFCP vBCST vST vFCPST vFCPSTRet vProd vFrete vSeg vDesc vII vIPI vIPIDevol vPIS vCOFINS vOutro vNF vTotTrib"},
    {"W04c", "W04c", "vFCPUFDest"},
    {"W04e", "W04e", "vICMSUFDest"},
    {"W04g", "W04g", "vICMSUFRemet"},
    {"W17", "W17", "VServ VBC VISS VPIS VCOFINS dCompet vDeducao vOutro vDescIncond vDescCond vISSRet cRegTrib"},
    {"W23", "W23", "VRetPIS VRetCOFINS VRetCSLL VBCIRRF VIRRF VBCRetPrev VRetPrev"},
    {"X01", "X", "ModFrete"},
    {"X03", "X03", "XNome IE XEnder XMun UF"},
    {"X03", "X04", "CNPJ"},
    {"X03", "X05", "CPF"},
    {"X11", "X11", "VServ VBCRet PICMSRet VICMSRet CFOP CMunFG"},
    {"X18", "X18", "Placa UF RNTC"},
    {"X22", "X22", "Placa UF RNTC"},
    {"X25a", "X25a", "Vagao"},
    {"X25b", "X25b", "Balsa"},
    {"X26", "X26", "QVol Esp Marca NVol PesoL PesoB"},
    {"X26", "X33", "NLacre"},
    {"Y01", "Y", nullptr},
    {"Y02", "Y02", "NFat VOrig VDesc VLiq"},
    {"Y07", "Y07", "NDup DVenc VDup"},
    {"YA01", "YA", nullptr},
    {"YA01a", "YA01", "indPag tPag vPag"},
    {"YA04", "YA04", "CNPJ tBand cAut"},
    {"YA09", "YA09", "vTroco"},
    {"Z01", "Z", "InfAdFisco InfCpl"},
    {"Z04", "Z04", "XCampo XTexto"},
    {"Z07", "Z07", "XCampo XTexto"},
    {"Z10", "Z10", "NProc IndProc"},
    {"ZA", "ZA", "UFSaidaPais XLocExporta XLocDespacho"},
    {"ZB", "ZB", "XNEmp XPed XCont"},
    {"ZC", "ZC", "Safra Ref QTotMes QTotAnt QTotGer VFor VTotDed VLiqFor"},
    {"ZC04", "ZC04", "Dia Qtde"},
    {"ZC10", "ZC10", "XDed VDed"},
    {"ZD01", "ZD01", "CNPJ xContato email fone"},
    {"ZD07", "ZD07", "idCSRT hashCSRT"},
};
// Nothing here is marked as new, so 3.10 only replaces and drops lines and the order of the
// entries does not matter. Several records are folded into one: X22 ends with Vagao and Balsa,
// which 4.00 puts on X25a and X25b, and YA holds the payment fields that 4.00 spreads over YA01
// and YA04. Those separate records must stay in kAusentes310, or the same data would be described
// twice.
constexpr TLinhaLayout kDiferencas310[] = {
    {"B01", "A", nullptr, false},
    {"B01", "B", "cUF cNF NatOp indPag mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis CDV tpAmb finNFe indFinal indPres procEmi verProc dhCont xJust", false},
    {"F01", "F", "XLgr Nro XCpl XBairro CMun XMun UF", false},
    {"G01", "G", "XLgr Nro XCpl XBairro CMun XMun UF", false},
    {"I01", "I", "CProd CEAN XProd NCM EXTIPI CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc VOutro indTot xPed nItemPed nFCI", false},
    {"K01", "K", "NLote QLote DFab DVal VPMC", false},
    {"LA", "LA", "CProdANP PMixGN CODIF QTemp UFCons", false},
    {"N01", "N", "", false},
    {"N02", "N02", "Orig CST ModBC VBC PICMS VICMS", false},
    {"N03", "N03", "Orig CST ModBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS VICMSDeson MotDesICMS", false},
    {"N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST VICMSDeson MotDesICMS", false},
    {"N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMSOp PDif VICMSDif VICMS", false},
    {"N08", "N08", "Orig CST VBCSTRet VICMSSTRet", false},
    {"N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST VICMSDeson MotDesICMS", false},
    {"N10", "N10", "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST VICMSDeson MotDesICMS", false},
    {"N10b", "N10b", "Orig CST vBCSTRet vICMSSTRet vBCSTDest vICMSSTDest", false},
    {"N10e", "N10e", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN", false},
    {"N10f", "N10f", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", false},
    {"N10g", "N10g", "Orig CSOSN vBCSTRet vICMSSTRet", false},
    {"N10h", "N10h", "Orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN", false},
    {"NA", "NA", "vBCUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest vICMSUFDest vICMSUFRemet", false},
    {"O01", "O", "ClEnq CNPJProd CSelo QSelo CEnq", false},
    {"R01", "R02", "VBC PPIS", false},
    {"R01", "R04", "QBCProd VAliqProd", false},
    {"UA", "UA", "ImpostoDevol PDevol IPI VIPIDevol", false},
    {"W02", "W02", "vBC vICMS vICMSDeson vBCST vST vProd vFrete vSeg vDesc vII vIPI vPIS vCOFINS vOutro vNF vTotTrib", false},
    {"X22", "X22", "Placa UF RNTC Vagao Balsa", false},
    {"YA", "YA", "TPag VPag Card CNPJ TBand CAut", false},
};
// The order matters here, because a line marked true goes right after the record of the entry
// above it. B13 follows B, B14 follows B13, and so on to B20j, which puts the whole run of
// references between B and C. An entry marked false replaces the 4.00 line of the same record in
// its place; if 4.00 has no such record, the entry adds nothing.
constexpr TLinhaLayout kDiferencas200[] = {
    {"B01", "NOTA FISCAL", nullptr, false},
    {"B01", "A", nullptr, false},
    {"B01", "B", "cUF cNF NatOp indPag mod serie nNF dEmi dSaiEnt hSaiEnt tpNF cMunFG TpImp TpEmis CDV TpAmb FinNFe ProcEmi VerProc dhCont xJust", false},
    {"B12a", "B13", "refNFe", true},
    {"B14", "B14", "cUF AAMM CNPJ Mod serie nNF", true},
    {"B20a", "B20a", "cUF AAMM IE Mod serie nNF", true},
    {"B20d", "B20d", "CNPJ", true},
    {"B20e", "B20e", "CPF", true},
    {"B20i", "B20i", "refCTe", true},
    {"B20j", "B20j", "mod nECF nCOO", true},
    {"E01", "E", "XNome IE ISUF EMAIL", false},
    {"F01", "F", "XLgr Nro XCpl XBairro CMun XMun UF", false},
    {"G01", "G", "XLgr Nro XCpl XBairro CMun XMun UF", false},
    {"I01", "I", "CProd CEAN XProd NCM EXTIPI CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc VOutro indTot xPed nItemPed nFCI", false},
    {"I18", "I18", "NDI DDI XLocDesemb UFDesemb DDesemb CExportador", false},
    {"I25", "I25", "NAdicao NSeqAdic CFabricante VDescDI", false},
    {"J01", "J", "tpOp chassi cCor xCor pot Cilin pesoL pesoB NSerie TpComb NMotor CMT Dist AnoMod AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod cCorDENATRAN lota tpRest", true},
    {"K01", "K", "NLote QLote DFab DVal VPMC", false},
    {"L00", "L", "TpArma NSerie NCano Descr", false},
    {"L01", "L01", "CProdANP CODIF QTemp UFCons", true},
    {"L105", "L105", "QBCProd VAliqProd VCIDE", true},
    {"L109", "L109", "VBCICMS VICMS VBCICMSST VICMSST", true},
    {"L114", "L114", "VBCICMSSTDest VICMSSTDest", true},
    {"L117", "L117", "VBCICMSSTCons VICMSSTCons UFCons", true},
    {"N01", "N", "", false},
    {"N02", "N02", "Orig CST ModBC VBC PICMS VICMS", false},
    {"N03", "N03", "Orig CST ModBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS", false},
    {"N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N06", "N06", "Orig CST", false},
    {"N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMS", false},
    {"N08", "N08", "Orig CST VBCSTRet VICMSSTRet", false},
    {"N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N10", "N10", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N10a", "N10a", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST pBCOp UFST", false},
    {"N10b", "N10b", "Orig CST vBCSTRet vICMSSTRet vBCSTDest vICMSSTDest", false},
    {"N10e", "N10e", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN", false},
    {"N10f", "N10f", "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST", false},
    {"N10g", "N10g", "Orig CSOSN modBCST vBCSTRet vICMSSTRet", false},
    {"N10h", "N10h", "Orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST pCredSN vCredICMSSN", false},
    {"O01", "O", "ClEnq CNPJProd CSelo QSelo CEnq", false},
    {"O07", "O10", "VBC PIPI", false},
    {"O07", "O11", "QUnid VUnid", false},
    {"Q05", "Q07", "VBC PPIS", false},
    {"R01", "R02", "VBC PPIS", false},
    {"R01", "R04", "QBCProd VAliqProd", false},
    {"U01", "U", "VBC VAliq VISSQN CMunFG CListServ CSitTrib", false},
    {"W02", "W02", "VBC VICMS VBCST VST VProd VFrete VSeg VDesc VII VIPI VPIS VCOFINS VOutro VNF VTotTrib", false},
    {"W17", "W17", "VServ VBC VISS VPIS VCOFINS", false},
    {"X03", "X03", "XNome IE XEnder UF XMun", false},
    {"X33", "X33", "NLacre", false},
    {"ZA01", "ZA", "UFEmbarq XLocEmbarq", false},
    {"ZB01", "ZB", "XNEmp XPed XCont", false},
};
// The differences are again from 4.00, not from 2.00, so whatever 1.10 shares with 2.00 is
// repeated here. The CNPJ is part of the F and G lines themselves, which is why F02 and G02 are
// listed as absent. The J line also uses names of its own, such as CM3 and CMKG, where later
// layouts have Cilin and CMT.
constexpr TLinhaLayout kDiferencas110[] = {
    {"B01", "NOTA FISCAL", nullptr, false},
    {"B01", "A", nullptr, false},
    {"B01", "B", "cUF cNF NatOp indPag mod serie nNF dEmi dSaiEnt tpNF cMunFG TpImp TpEmis CDV TpAmb FinNFe ProcEmi VerProc", false},
    {"B12a", "B13", "refNFe", true},
    {"B14", "B14", "cUF AAMM CNPJ Mod serie nNF", true},
    {"C01", "C", "XNome XFant IE IEST IM CNAE", false},
    {"E01", "E", "XNome IE ISUF", false},
    {"F01", "F", "CNPJ XLgr Nro XCpl XBairro CMun XMun UF", false},
    {"G01", "G", "CNPJ XLgr Nro XCpl XBairro CMun XMun UF", false},
    {"I01", "I", "CProd CEAN XProd NCM EXTIPI Genero CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete VSeg VDesc", false},
    {"I18", "I18", "NDI DDI XLocDesemb UFDesemb DDesemb CExportador", false},
    {"I25", "I25", "NAdicao NSeqAdic CFabricante VDescDI", false},
    {"J01", "J", "TpOp Chassi CCor XCor Pot CM3 PesoL PesoB NSerie TpComb NMotor CMKG Dist RENAVAM AnoMod AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod", true},
    {"K01", "K", "NLote QLote DFab DVal VPMC", false},
    {"L00", "L", "TpArma NSerie NCano Descr", false},
    {"L01", "L01", "CProdANP CODIF QTemp", true},
    {"L105", "L105", "QBCProd VAliqProd VCIDE", true},
    {"L109", "L109", "VBCICMS VICMS VBCICMSST VICMSST", true},
    {"L114", "L114", "VBCICMSSTDest VICMSSTDest", true},
    {"L117", "L117", "VBCICMSSTCons VICMSSTCons UFCons", true},
    {"N01", "N", "", false},
    {"N02", "N02", "Orig CST ModBC VBC PICMS VICMS", false},
    {"N03", "N03", "Orig CST ModBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS", false},
    {"N05", "N05", "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N06", "N06", "Orig CST", false},
    {"N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMS", false},
    {"N08", "N08", "Orig CST VBCST VICMSST", false},
    {"N09", "N09", "Orig CST ModBC PRedBC VBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"N10", "N10", "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST", false},
    {"O01", "O", "ClEnq CNPJProd CSelo QSelo CEnq", false},
    {"O07", "O10", "VBC PIPI", false},
    {"O07", "O11", "QUnid VUnid", false},
    {"Q05", "Q07", "VBC PPIS", false},
    {"R01", "R02", "VBC PPIS", false},
    {"R01", "R04", "QBCProd VAliqProd", false},
    {"U01", "U", "VBC VAliq VISSQN CMunFG CListServ", false},
    {"W02", "W02", "VBC VICMS VBCST VST VProd VFrete VSeg VDesc VII VIPI VPIS VCOFINS VOutro VNF VTotTrib", false},
    {"W17", "W17", "VServ VBC VISS VPIS VCOFINS", false},
    {"X03", "X03", "XNome IE XEnder UF XMun", false},
    {"X33", "X33", "NLacre", false},
    {"ZA01", "ZA", "UFEmbarq XLocEmbarq", false},
    {"ZB01", "ZB", "XNEmp XPed XCont", false},
};
// Records of 4.00 that 3.10 lacks, separated by single blanks. UA3 is dropped because the 3.10 UA
// line already ends with VIPIDevol.
constexpr const char* kAusentes310 = "F02b G02b I80 LA11 UA3 X25a X25b YA01 YA04 YA09 ZD01 ZD07";
// Many of these return under another record as new lines of kDiferencas200: BA02 as B13, BA03 as
// B14, JA as J and LA07 as L105. Removing a name from this list without removing its counterpart
// there would leave both in the template.
constexpr const char* kAusentes200 = "BA02 BA03 BA10 BA13 BA14 BA20 E03a F02b G02b GA02 GA03 I05a I05c I50 I52 I80 JA LA LA07 LA11 LB NA UA UA3 W04c W04e W04g X25a X25b YA YA01 YA04 YA09 ZC ZC04 ZC10 ZD01 ZD07";
// Besides most of what 2.00 lacks, this drops N10a to N10h, among them all the lines with CSOSN,
// and Z07.
constexpr const char* kAusentes110 = "BA02 BA03 BA10 BA13 BA14 BA20 E03a F02 F02a F02b G02 G02a G02b GA02 GA03 I05a I05c I50 I52 I80 JA LA LA07 LA11 LB N10a N10b N10c N10d N10e N10f N10g N10h NA UA UA3 W04c W04e W04g X25a X25b YA YA01 YA04 YA09 Z07 ZC ZC04 ZC10 ZD01 ZD07";


// Pairs the two inputs of LinhasDaVersao. It owns nothing: the span and the pointer refer to the
// constant tables above, which last for the whole program.
struct TVersaoLayout {
  std::span<const TLinhaLayout> diferencas;
  const char* ausentes;
};

// Tells whether a record is in a blank-separated list. Whole names are compared, so UA3 in the
// 3.10 list does not remove UA. The list is split again on each call, which matters little because
// the templates are built once.
bool Ausente(std::string_view registro, const char* ausentes) {
  for (const std::string& a : rtl::Split(ausentes, ' '))
    if (rtl::SameText(a, registro)) return true;
  return false;
}

// The lines of an older version: those of 4.00 less the absent ones, with its
// own form of the lines that differ, and its own lines placed after the line
// that precedes them in its list of differences.
std::vector<TLinhaLayout> LinhasDaVersao(const TVersaoLayout& v) {
  // The work is done in two passes: the first fixes which 4.00 lines remain and in what form, the
  // second inserts the version's own lines. The second needs the finished result of the first,
  // since it looks for its anchors there.
  std::vector<TLinhaLayout> linhas;
  for (const TLinhaLayout& base : kLayout400) {
    // Absence is tested before replacement, so a record that is in both the absent list and the
    // differences is left out.
    if (Ausente(base.registro, v.ausentes)) continue;
    TLinhaLayout linha = base;
    // The whole line is replaced, id included: in 2.00 the record L moves from id L01 to L00,
    // while L01 becomes a new record of its own. The loop does not stop at a match, so if a record
    // were listed twice the later entry would win.
    for (const TLinhaLayout& d : v.diferencas)
      if (!d.novo && std::string_view(d.registro) == base.registro) linha = d;
    linhas.push_back(linha);
  }
  // Record of the previous entry in the differences, used as the anchor for a new line. It is null
  // only for the first entry.
  const char* anterior = nullptr;
  for (const TLinhaLayout& d : v.diferencas) {
    if (d.novo) {
      // The start of the list is the fallback: a new line whose anchor is null or is not among the
      // lines goes to the very top. A new entry therefore needs a record that survives in this
      // version just above it.
      auto pos = linhas.begin();
      // The position is searched afresh for each new line because insert invalidates the iterators
      // of the vector. With several lines of the anchor's record, the last one counts.
      for (auto it = linhas.begin(); it != linhas.end(); ++it)
        if (anterior && std::string_view(it->registro) == anterior) pos = it + 1;
      // In 2.00, J is listed after I25 and lands right behind it. As I50, I52, I80 and JA are
      // absent from that version, the next line is K.
      linhas.insert(pos, d);
    }
    // Updated for replaced and new entries alike. This is what lets consecutive new lines chain:
    // L01 is placed after L, L105 after L01 and L109 after L105, keeping the order of the table.
    anterior = d.registro;
  }
  return linhas;
}

// Renders one line as the id in brackets, padding, the record and its fields. In 4.00 the I05a
// line becomes "<I05A>", four blanks, then "I05a|NVE" and the closing mark; letter case is settled
// later, in AdicionarLinhaLayout.
std::string TextoDaLinha(const TLinhaLayout& l, const std::string& versao) {
  std::string cabeca = "<" + std::string(l.id) + ">";
  // Pads the bracketed id to ten characters, with at least one blank after it. The longest id in
  // the tables has five characters, seven with its brackets, so the record starts at offset 10 on
  // every line.
  cabeca.resize(std::max<std::size_t>(cabeca.size() + 1, 10), ' ');
  const std::string registro = l.registro;
  // This and the next record have fixed contents and return before the field list is looked at.
  // Their entries have a null list, so further down they would be written as a bare record name.
  if (registro == "NOTA FISCAL") return cabeca + "NOTA FISCAL|1";
  // The only line that depends on the version text: for 3.10 it reads "A|3.10|^id^" before the
  // case is changed. The older versions' own entries for A thus affect just the id.
  if (registro == "A") return cabeca + "A|" + versao + "|^id^";
  std::string texto = cabeca + registro;
  // The null test must come before the next one, which dereferences the pointer.
  if (l.campos == nullptr) return texto;
  // Needed for N, whose list is empty but not null: it is written as "N|", whereas a group line
  // such as Q has no bar at all.
  if (*l.campos == '\0') return texto + "|";
  // Each name stands between a bar and a diaeresis, which marks where it ends. A search that
  // includes both marks can tell VBC from VBCST, although one begins with the other. New field
  // names must contain neither mark.
  for (const std::string& campo : rtl::Split(l.campos, ' ')) texto += "|" + campo + "\u00A8";
  return texto;
}

}  // namespace

// Appends one line to the template being built. It stands outside the unnamed namespace, so unlike
// the helpers around it, it can be called from other source files.
void AdicionarLinhaLayout(const std::string& linha, std::string& texto) {
  // The tables mix spellings such as xPed and XPed; passing every line through the same conversion
  // evens them out. It covers the whole line, so ids, records and the fixed text of the A line are
  // changed too.
  texto += leitura::MaiusculasAscii(linha);
  // Each line, the last one included, ends with LF followed by CR, in that order. Code that cuts
  // the text into lines has to allow for this pair.
  texto += "\n\r";
}

namespace {

// Picks the lines for one version and joins them into a single text. Only 4.00 uses its table
// unchanged; a version that matches no branch leaves the list empty and gives an empty text.
std::string MontarTexto(const std::string& versao) {
  std::vector<TLinhaLayout> linhas;
  if (versao == "4.00")
    linhas.assign(std::begin(kLayout400), std::end(kLayout400));
  else if (versao == "3.10")
    linhas = LinhasDaVersao({kDiferencas310, kAusentes310});
  else if (versao == "2.00")
    linhas = LinhasDaVersao({kDiferencas200, kAusentes200});
  else if (versao == "1.10")
    linhas = LinhasDaVersao({kDiferencas110, kAusentes110});
  // The order of the list is kept in the text, so the insertions made by LinhasDaVersao decide
  // where each record appears.
  std::string texto;
  for (const TLinhaLayout& l : linhas) AdicionarLinhaLayout(TextoDaLinha(l, versao), texto);
  return texto;
}

}  // namespace

// Returns a copy of the template of the given version. The first call builds all four, whichever
// is asked for, and the language guarantees that these local statics are initialised once even
// when threads call at the same time. To add a version, give it a branch in MontarTexto, a static
// here and a comparison below.
std::string TextoLayoutTXT(const std::string& versao) {
  // Built once: every note read asks for its version's template.
  static const std::string k400 = MontarTexto("4.00"), k310 = MontarTexto("3.10"), k200 = MontarTexto("2.00"),
                           k110 = MontarTexto("1.10");
  // The version is compared as exact text, so "4.0" or "4" does not select this template.
  if (versao == "4.00") return k400;
  if (versao == "3.10") return k310;
  if (versao == "2.00") return k200;
  if (versao == "1.10") return k110;
  // An unknown version yields an empty string, not an exception, so callers must check for it if
  // they need to tell an unsupported layout from one that lacks a field.
  return {};
}

}  // namespace nfe
