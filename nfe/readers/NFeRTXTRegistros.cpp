// The records of the NF-e TXT layout and the groups of the model they fill.
// Two letters in one block are the older and the newer name of a record.

#include "nfe/readers/NFeRTXT.h"

#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/ConversoesLeitura.h"
#include "nfe/readers/GruposComuns.h"

namespace nfe {

namespace {

using T = TdfTipoCampo;

}  // namespace

// ---- identification and referenced documents ----

void TNFeRTXT::LerIdentificacao() {
  // Taken from nota_ on each call, since LerNota may have pointed it to a note other than NFe.
  TIde& ide = nota_->Ide;
  // Each field is assigned whether or not the line carries it, so a second B line would replace
  // the first one's values, also with empty ones.
  if (Eh({"B"})) {
    ide.cUF = Int("cUF");
    ide.cNF = Int("cNF");
    ide.natOp = Str("natOp");
    // From 4.00 on the payment indicator is read from each YA01 payment in LerFechamento instead.
    if (Antes400()) ide.indPag = Cod(StrToIndicadorPagamento, "indPag");
    ide.modelo = Int("mod");
    ide.serie = Int("serie");
    ide.nNF = Int("nNF");
    // The flag tells the helper whether the line follows the layouts before 3.10.
    leitura::LerDatasIde(*this, ide, Antes310());
    ide.tpNF = Cod(StrToTipoNFe, "tpNF");
    ide.idDest = Cod(StrToDestinoOperacao, "idDest");
    ide.cMunFG = Int("cMunFG");
    ide.tpImp = Cod(StrToTipoImpressao, "tpImp");
    ide.tpEmis = Cod(StrToTipoEmissao, "tpEmis");
    ide.cDV = Int("cDV");
    ide.tpAmb = Cod(StrToTipoAmbiente, "tpAmb");
    ide.finNFe = Cod(StrToFinalidadeNFe, "finNFe");
    ide.indFinal = Cod(StrToConsumidorFinal, "indFinal");
    ide.indPres = Cod(StrToPresencaComprador, "indPres");
    ide.procEmi = Cod(StrToProcessoEmissao, "procEmi");
    ide.verProc = Str("verProc");
    // The type is given because the default, tcDat, would drop the time of day.
    ide.dhCont = Data("dhCont", T::tcDatHor);
    ide.xJust = Str("xJust");
  }
  TNFrefCollection& refs = ide.NFref;
  // Each reference line adds its own entry to the list, whatever kind of document it names.
  if (Eh({"B13", "BA02"})) refs.New().refNFe = Esp("refNFe");
  if (Eh({"B14", "BA03"})) {
    TRefNF& r = refs.New().RefNF;
    r.cUF = Int("cUF");
    r.AAMM = Esp("AAMM");
    r.CNPJ = Esp("CNPJ");
    r.modelo = Int("mod");
    r.serie = Int("serie");
    r.nNF = Int("nNF");
  }
  // The entry itself is kept in ref because two parts of it are filled: RefNFP and, from 3.10 on,
  // refCTe.
  if (Eh({"B20A", "BA10"})) {
    TNFrefCollectionItem& ref = refs.New();
    TRefNFP& r = ref.RefNFP;
    r.cUF = Int("cUF");
    r.AAMM = Esp("AAMM");
    r.IE = Str("IE");
    r.modelo = Str("mod");
    r.serie = Int("serie");
    r.nNF = Int("nNF");
    if (!Antes310()) ref.refCTe = Esp("refCTe");
  }
  // The document number completes the last reference added, so its line must follow the B20A or
  // BA10 it belongs to. With no reference yet the line is ignored and raises no error.
  if (Eh({"B20D", "BA13"}) && refs.Count() > 0) refs.Items(refs.Count() - 1).RefNFP.CNPJCPF = Esp("CNPJ");
  if (Eh({"B20E", "BA14"}) && refs.Count() > 0) refs.Items(refs.Count() - 1).RefNFP.CNPJCPF = Esp("CPF");
  if (Eh({"B20I"})) refs.New().refCTe = Esp("refCTe");
  if (Eh({"B20J", "BA20"})) {
    TRefECF& r = refs.New().RefECF;
    r.modelo = Cod(StrToECFModRef, "mod");
    r.nECF = Str("nECF");
    r.nCOO = Str("nCOO");
  }
}

// ---- issuer, tax office, recipient, places and authorised parties ----

void TNFeRTXT::LerPartes() {
  TEmit& emit = nota_->Emit;
  if (Eh({"C"})) {
    emit.xNome = Str("xNome");
    emit.xFant = Str("xFant");
    emit.IE = Str("IE");
    emit.IEST = Str("IEST");
    emit.IM = Str("IM");
    emit.CNAE = Str("CNAE");
    emit.CRT = Cod(StrToCRT, "CRT");
    // A CNPJ or CPF read before from C02 or C02a is kept.
    std::string documento = Str("CNPJ");
    // The CPF is tried only when the CNPJ is empty, and when both are empty the value already in
    // the note stays.
    if (documento.empty()) documento = Str("CPF");
    if (!documento.empty()) emit.CNPJCPF = documento;
  }
  // The first number read wins: C02 and C02A do not replace one that is already there.
  if (Eh({"C02"}) && emit.CNPJCPF.empty()) emit.CNPJCPF = Str("CNPJ");
  if (Eh({"C02A"}) && emit.CNPJCPF.empty()) emit.CNPJCPF = Str("CPF");

  // An address without country is in Brazil.
  const auto endereco = [this](auto& e) {
    // A generic lambda, so the issuer's and the recipient's addresses go through the same steps.
    leitura::LerEndereco(*this, e);
    // Code and name are set together, and only when the code is 0. A line that gives a code but no
    // country name keeps the name empty.
    if (e.cPais == 0) {
      e.cPais = 1058;
      e.xPais = "BRASIL";
    }
  };
  if (Eh({"C05"})) endereco(emit.enderEmit);

  if (Eh({"D"})) leitura::LerAvulsa(*this, nota_->Avulsa);

  TDest& dest = nota_->Dest;
  if (Eh({"E"})) {
    dest.xNome = Str("xNome");
    dest.indIEDest = Cod(StrToIndIEDest, "indIEDest");
    dest.IE = Str("IE");
    dest.ISUF = Str("ISUF");
    dest.IM = Str("IM");
    dest.email = Str("email");
  }
  // Unlike the issuer's C02 and C02A, these lines write without looking at what is there, so of
  // E02 and E03 the last one read stands.
  if (Eh({"E02"})) dest.CNPJCPF = Str("CNPJ");
  if (Eh({"E03"})) dest.CNPJCPF = Str("CPF");
  if (Eh({"E03A"})) dest.idEstrangeiro = Str("idEstrangeiro");
  if (Eh({"E05"})) endereco(dest.EnderDest);

  // Pick-up and delivery places have no default country.
  const auto local = [this](auto& l) { leitura::LerLocal(*this, l); };
  TRetirada& retirada = nota_->Retirada;
  // The F line fills the place, while its document and name come from F02, F02A and F02B, each
  // touching one field. The G records below work the same way.
  if (Eh({"F"})) local(retirada);
  if (Eh({"F02"})) retirada.CNPJCPF = Str("CNPJ");
  if (Eh({"F02A"})) retirada.CNPJCPF = Str("CPF");
  if (Eh({"F02B"})) retirada.xNome = Str("xNome");
  TEntrega& entrega = nota_->Entrega;
  if (Eh({"G"})) local(entrega);
  if (Eh({"G02"})) entrega.CNPJCPF = Str("CNPJ");
  if (Eh({"G02A"})) entrega.CNPJCPF = Str("CPF");
  if (Eh({"G02B"})) entrega.xNome = Str("xNome");
  // Each line adds one authorised party, so a GA02 followed by a GA03 gives two entries, not one
  // with both numbers.
  if (Eh({"GA02"})) nota_->autXML.New().CNPJCPF = Str("CNPJ");
  if (Eh({"GA03"})) nota_->autXML.New().CNPJCPF = Str("CPF");
}

// ---- items and products ----

void TNFeRTXT::LerProduto() {
  if (Eh({"H"})) {
    // Tested before New, so the item over the limit is never added and the note keeps those
    // already read.
    if (nota_->Det.Count() == leitura::kMaximoItens)
      throw EFiscDFeException("A NF-e tem mais de " + std::to_string(leitura::kMaximoItens) +
                              " itens, o máximo que o leiaute permite");
    TDetCollectionItem& det = nota_->Det.New();
    // The number is the item's place in the list and does not come from the line: the first H
    // gives 1, the second 2.
    det.Prod.nItem = nota_->Det.Count();
    det.infAdProd = Str("infAdProd");
  }
  // ItemAtual needs an item, so letters that are not about products must leave before it is
  // called; a B line, for example, comes before the first H. A new product record has to be added
  // to this list as well as get its own block below.
  if (!Eh({"I", "I05A", "I05C", "I18", "I25", "I50", "I52", "I80", "J", "JA", "K", "L", "L01", "LA", "L105",
           "LA07", "LA1", "LA11", "LB", "L109", "L114", "L117"}))
    return;
  TProd& p = ItemAtual().Prod;
  if (Eh({"I"})) {
    p.cProd = Str("cProd");
    p.cEAN = Str("cEAN");
    p.xProd = Str("xProd");
    p.NCM = Str("NCM");
    p.EXTIPI = Str("EXTIPI");
    p.CFOP = Esp("CFOP");
    p.uCom = Str("uCom");
    p.qCom = Moeda("qCom", T::tcDe4);
    // The unit price is read with Real and stays a double, while quantity and total go through
    // Moeda. The same holds for vUnTrib below.
    p.vUnCom = Real("vUnCom", T::tcDe4);
    p.vProd = Moeda("vProd");
    p.cEANTrib = Str("cEANTrib");
    p.uTrib = Str("uTrib");
    p.qTrib = Moeda("qTrib", T::tcDe4);
    p.vUnTrib = Real("vUnTrib", T::tcDe4);
    p.vFrete = Moeda("vFrete");
    p.vSeg = Moeda("vSeg");
    p.vDesc = Moeda("vDesc");
    p.vOutro = Moeda("vOutro");
    p.IndTot = Cod(StrToIndicadorTotal, "indTot");
    p.xPed = Str("xPed");
    p.nItemPed = Str("nItemPed");
    p.nFCI = Str("nFCI");
    // These three fields are read from 4.00 on; for older notes they keep what the model had.
    if (!Antes400()) {
      p.indEscala = Cod(StrToIndEscala, "indEscala");
      p.CNPJFab = Str("CNPJFab");
      p.cBenef = Str("cBenef");
    }
  }
  // One line for each code, so an item may collect several.
  if (Eh({"I05A"})) p.NVE.New().Nve = Str("NVE");
  if (Eh({"I05C"})) p.CEST = Str("CEST");
  // Opens an import declaration; the I25 lines after it add their entries to this one.
  if (Eh({"I18"})) {
    TDICollectionItem& di = p.DI.New();
    di.nDi = Str("nDI");
    di.dDi = Data("dDI");
    di.xLocDesemb = Str("xLocDesemb");
    di.UFDesemb = Str("UFDesemb");
    di.dDesemb = Data("dDesemb");
    di.tpViaTransp = Cod(StrToTipoViaTransp, "tpViaTransp");
    // Skipped before 3.10, which leaves these four fields as New created them.
    if (!Antes310()) {
      di.vAFRMM = Moeda("vAFRMM");
      di.tpIntermedio = Cod(StrToTipoIntermedio, "tpIntermedio");
      di.CNPJ = Str("CNPJ");
      di.UFTerceiro = Str("UFTerceiro");
    }
    di.cExportador = Str("cExportador");
  }
  // Goes into the last declaration of the current item. An I25 with no I18 before it in the same
  // item asks for index -1.
  if (Eh({"I25"})) leitura::LerAdi(*this, p.DI.Items(p.DI.Count() - 1).adi.New());
  // I50 creates the export entry and I52 completes the last one, so an I52 needs an I50 before it
  // in the same item.
  if (Eh({"I50"})) p.detExport.New().nDraw = Str("nDraw");
  if (Eh({"I52"})) {
    TdetExportCollectionItem& e = p.detExport.Items(p.detExport.Count() - 1);
    e.nRE = Str("nRE");
    e.chNFe = Str("chNFe");
    e.qExport = Moeda("qExport", T::tcDe4);
  }
  if (Eh({"I80"})) leitura::LerRastro(*this, p.Rastro.New());
  // An item has one vehicle group, so a second line of this kind fills the same one again instead
  // of adding to a list.
  if (Eh({"J", "JA"})) leitura::LerVeicProd(*this, p.veicProd);
  if (Eh({"K"})) {
    TmedCollectionItem& m = p.med.New();
    // The K line changed with 4.00: lot, quantity and the two dates gave way to the ANVISA code
    // and the exemption reason. The price vPMC is read in both forms.
    if (Antes400()) {
      m.nLote = Str("nLote");
      m.qLote = Moeda("qLote", T::tcDe3);
      m.dFab = Data("dFab");
      m.dVal = Data("dVal");
    } else {
      m.cProdANVISA = Str("cProdANVISA");
      m.xMotivoIsencao = Str("xMotivoIsencao");
    }
    m.vPMC = Moeda("vPMC");
  }
  if (Eh({"L"})) {
    TarmaCollectionItem& a = p.arma.New();
    a.tpArma = Cod(StrToTipoArma, "tpArma");
    a.nSerie = Str("nSerie");
    a.nCano = Str("nCano");
    a.descr = Str("descr");
  }
  // The fuel records below all fill this one group of the item, each its own part, so their order
  // among themselves does not matter.
  TComb& c = p.comb;
  if (Eh({"L01", "LA"})) {
    c.cProdANP = Int("cProdANP");
    // One percentage before 4.00; from then on a description, three percentages and a value take
    // its place.
    if (Antes400()) {
      c.pMixGN = Moeda("pMixGN", T::tcDe4);
    } else {
      c.descANP = Str("descANP");
      c.pGLP = Moeda("pGLP", T::tcDe4);
      c.pGNn = Moeda("pGNn", T::tcDe4);
      c.pGNi = Moeda("pGNi", T::tcDe4);
      c.vPart = Moeda("vPart");
    }
    c.CODIF = Esp("CODIF");
    c.qTemp = Moeda("qTemp", T::tcDe4);
    // The letter case of a tag is free, because it is raised to upper case before the lookup:
    // "UFCons" here and "UFcons" in L117 search for the same name.
    c.UFcons = Str("UFCons");
  }
  if (Eh({"L105", "LA07"})) {
    c.CIDE.qBCProd = Moeda("qBCprod", T::tcDe4);
    c.CIDE.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    c.CIDE.vCIDE = Moeda("vCIDE");
  }
  if (Eh({"LA1", "LA11"})) leitura::LerEncerrante(*this, c.encerrante);
  if (Eh({"LB"})) p.nRECOPI = Str("nRECOPI");
  if (Eh({"L109"})) {
    c.ICMS.vBCICMS = Moeda("vBCICMS");
    c.ICMS.vICMS = Moeda("vICMS");
    c.ICMS.vBCICMSST = Moeda("vBCICMSST");
    c.ICMS.vICMSST = Moeda("vICMSST");
  }
  if (Eh({"L114"})) {
    c.ICMSInter.vBCICMSSTDest = Moeda("vBCICMSSTDest");
    c.ICMSInter.vICMSSTDest = Moeda("vICMSSTDest");
  }
  if (Eh({"L117"})) {
    c.ICMSCons.vBCICMSSTCons = Moeda("vBCICMSSTCons");
    c.ICMSCons.vICMSSTCons = Moeda("vICMSSTCons");
    c.ICMSCons.UFcons = Str("UFcons");
  }
}

// ---- item taxes ----

void TNFeRTXT::LerImpostos() {
  // Keeps other letters away from ItemAtual, which fails while the note has no item. A tax record
  // missing from this list is ignored even if a block below tests for it.
  if (!Eh({"M", "N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N10A", "N10B", "N10C", "N10D",
           "N10E", "N10F", "N10G", "N10H", "NA", "O", "O07", "O08", "O10", "O11", "P", "Q02", "Q03", "Q04", "Q05",
           "Q07", "Q10", "R", "R02", "R04", "S02", "S03", "S04", "S05", "S07", "S09", "T", "T02", "T04", "U", "UA",
           "UA03", "UA3"}))
    return;
  TDetCollectionItem& det = ItemAtual();
  TImposto& imp = det.Imposto;
  if (Eh({"M"})) imp.vTotTrib = Moeda("vTotTrib");
  // NA also starts with N but fills its own group, ICMSUFDest, so it is left out here; running it
  // through this block would reset the item's ICMS.
  if (ID.starts_with("N") && ID != "NA") {
    // Every ICMS record reads the whole field list: what its line does not
    // name reads empty, so each record also resets the rest.
    using enum TdfCSTIcms;
    TICMS& i = imp.ICMS;
    i.CST = Cod(StrToCSTIcms, "CST");
    // The same code means another case under N10A and N10B, so the record letter decides. CST 10
    // stays cst10 on an N03 line but becomes cstPart10 on an N10A line, and CST 41 becomes
    // cstRep41 on N10B.
    if (ID == "N10A" && i.CST == cst10) i.CST = cstPart10;
    if (ID == "N10A" && i.CST == cst90) i.CST = cstPart90;
    if (ID == "N10B" && i.CST == cst41) i.CST = cstRep41;
    if (ID == "N10B" && i.CST == cst60) i.CST = cstRep60;
    i.CSOSN = Cod(StrToCSOSNIcms, "CSOSN");
    // Called after CST and CSOSN are settled, with the fields of 4.00 added by a second helper
    // just for that version.
    leitura::LerICMS(*this, i);
    if (!Antes400()) leitura::LerICMS400(*this, i);
  }
  if (Eh({"NA"})) {
    TICMSUFDest& uf = imp.ICMSUFDest;
    uf.vBCUFDest = Moeda("vBCUFDest");
    // The separate FCP base is read from 4.00 on; before that the field is left alone.
    if (!Antes400()) uf.vBCFCPUFDest = Moeda("vBCFCPUFDest");
    uf.pFCPUFDest = Moeda("pFCPUFDest");
    uf.vFCPUFDest = Moeda("vFCPUFDest");
    uf.pICMSUFDest = Moeda("pICMSUFDest");
    uf.pICMSInter = Moeda("pICMSInter");
    uf.pICMSInterPart = Moeda("pICMSInterPart");
    uf.vICMSUFDest = Moeda("vICMSUFDest");
    uf.vICMSUFRemet = Moeda("vICMSUFRemet");
  }

  TIPI& ipi = imp.IPI;
  if (Eh({"O"})) {
    // Only layouts before 4.00 have this field read; the rest of the O line is common to the
    // versions.
    if (Antes400()) ipi.clEnq = Str("clEnq");
    ipi.CNPJProd = Str("CNPJProd");
    ipi.cSelo = Str("cSelo");
    ipi.qSelo = Int("qSelo");
    ipi.cEnq = Str("cEnq");
  }
  // O07 gives code and value, and the O10 or O11 after it adds how the value was reached: base and
  // rate, or units and value per unit.
  if (Eh({"O07"})) {
    ipi.CST = Cod(StrToCstIpi, "CST");
    ipi.vIPI = Moeda("vIPI");
  }
  if (Eh({"O08"})) ipi.CST = Cod(StrToCstIpi, "CST");
  // O10 and O11 keep the IPI of O07 unless they carry one of their own.
  const auto vIPI = [&] {
    // An absent field reads as zero, so a plain assignment would erase the value of O07. With
    // 15.00 from O07 and no vIPI on the O10 line, 15.00 stays; a written 0.00 does not replace it
    // either.
    if (const rtl::Currency v = Moeda("vIPI"); v != rtl::Currency()) ipi.vIPI = v;
  };
  if (Eh({"O10"})) {
    ipi.vBC = Moeda("vBC");
    ipi.pIPI = Moeda("pIPI");
    vIPI();
  }
  if (Eh({"O11"})) {
    ipi.qUnid = Moeda("qUnid", T::tcDe4);
    ipi.vUnid = Moeda("vUnid", T::tcDe4);
    vIPI();
  }
  if (Eh({"P"})) {
    imp.II.vBc = Moeda("vBC");
    imp.II.vDespAdu = Moeda("vDespAdu");
    imp.II.vII = Moeda("vII");
    imp.II.vIOF = Moeda("vIOF");
  }

  TPIS& pis = imp.PIS;
  // The four records share the code; the blocks below then read what each one adds. Q04 adds
  // nothing and leaves with the code alone.
  if (Eh({"Q02", "Q03", "Q04", "Q05"})) pis.CST = Cod(StrToCstPis, "CST");
  if (Eh({"Q02"})) {
    pis.vBC = Moeda("vBC");
    pis.pPIS = Moeda("pPIS");
    pis.vPIS = Moeda("vPIS");
  }
  if (Eh({"Q03"})) {
    pis.qBCProd = Moeda("qBCProd", T::tcDe4);
    pis.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    pis.vPIS = Moeda("vPIS");
  }
  // Q05 carries code and value, while base and rate follow in Q07, or quantity and unit value in
  // Q10.
  if (Eh({"Q05"})) pis.vPIS = Moeda("vPIS");
  if (Eh({"Q07"})) {
    pis.vBC = Moeda("vBC");
    pis.pPIS = Moeda("pPIS");
    // From 3.10 on the value of Q05 stands. Reading the field here in those versions would write 0
    // over it whenever the line does not carry one.
    if (Antes310()) pis.vPIS = Moeda("vPIS");
  }
  if (Eh({"Q10"})) {
    pis.qBCProd = Moeda("qBCProd", T::tcDe4);
    pis.vAliqProd = Moeda("vAliqProd", T::tcDe4);
  }
  TPISST& pisst = imp.PISST;
  // The substitution group is split like Q05: R brings the value and R02 or R04 the way it was
  // calculated. None of the three touches the fields of another.
  if (Eh({"R"})) pisst.vPIS = Moeda("vPIS");
  if (Eh({"R02"})) {
    pisst.vBc = Moeda("vBC");
    pisst.pPis = Moeda("pPIS");
  }
  if (Eh({"R04"})) {
    pisst.qBCProd = Moeda("qBCProd", T::tcDe4);
    pisst.vAliqProd = Moeda("vAliqProd", T::tcDe4);
  }

  TCOFINS& cofins = imp.COFINS;
  // COFINS follows the same scheme as PIS: the code is common to the four records and S05 is
  // completed by S07 or S09.
  if (Eh({"S02", "S03", "S04", "S05"})) cofins.CST = Cod(StrToCstCofins, "CST");
  if (Eh({"S02"})) {
    cofins.vBC = Moeda("vBC");
    cofins.pCOFINS = Moeda("pCOFINS");
    cofins.vCOFINS = Moeda("vCOFINS");
  }
  if (Eh({"S03"})) {
    cofins.vBC = Moeda("vBC");
    cofins.qBCProd = Moeda("qBCProd", T::tcDe4);
    cofins.vAliqProd = Moeda("vAliqProd", T::tcDe4);
    cofins.vCOFINS = Moeda("vCOFINS");
  }
  if (Eh({"S05"})) cofins.vCOFINS = Moeda("vCOFINS");
  // No vCOFINS is read here in any version, so the value from S05 is kept.
  if (Eh({"S07"})) {
    cofins.vBC = Moeda("vBC");
    cofins.pCOFINS = Moeda("pCOFINS");
  }
  if (Eh({"S09"})) {
    cofins.qBCProd = Moeda("qBCProd", T::tcDe4);
    cofins.vAliqProd = Moeda("vAliqProd", T::tcDe4);
  }
  TCOFINSST& cofinsst = imp.COFINSST;
  // T, T02 and T04 share the group as R, R02 and R04 do for PIS.
  if (Eh({"T"})) cofinsst.vCOFINS = Moeda("vCOFINS");
  if (Eh({"T02"})) {
    cofinsst.vBC = Moeda("vBC");
    cofinsst.pCOFINS = Moeda("pCOFINS");
  }
  if (Eh({"T04"})) {
    cofinsst.qBCProd = Moeda("qBCProd", T::tcDe4);
    cofinsst.vAliqProd = Moeda("vAliqProd", T::tcDe4);
  }

  if (Eh({"U"})) leitura::LerISSQN(*this, imp.ISSQN);
  // The returned percentage and its IPI belong to the item itself and not to its tax group, hence
  // det and not imp.
  if (Eh({"UA"})) det.pDevol = Moeda("pDevol");
  // Both spellings of the letter are accepted for the same record.
  if (Eh({"UA03", "UA3"})) det.vIPIDevol = Moeda("vIPIDevol");
}

// ---- totals, transport, billing, payment and additional data ----

void TNFeRTXT::LerFechamento() {
  TNFe& n = *nota_;
  TICMSTot& tot = n.Total.ICMSTot;
  // This is the record LerNotaDasLinhas requires of each note; without it, or when it stops before
  // vNF, the reading ends in an error.
  if (Eh({"W02"})) leitura::LerICMSTot(*this, tot);
  // W04C, W04E and W04G each write one total and leave the others from W02 untouched. They must
  // come after W02 if the helper also fills that total.
  if (Eh({"W04C"})) tot.vFCPUFDest = Moeda("vFCPUFDest");
  if (Eh({"W04E"})) tot.vICMSUFDest = Moeda("vICMSUFDest");
  if (Eh({"W04G"})) tot.vICMSUFRemet = Moeda("vICMSUFRemet");
  if (Eh({"W17"})) {
    TISSQNtot& t = n.Total.ISSQNtot;
    t.vServ = Moeda("vServ");
    t.vBC = Moeda("vBC");
    t.vISS = Moeda("vISS");
    t.vPIS = Moeda("vPIS");
    t.vCOFINS = Moeda("vCOFINS");
    // Read with the default date type, so an empty field gives the zero date.
    t.dCompet = Data("dCompet");
    t.vDeducao = Moeda("vDeducao");
    t.vOutro = Moeda("vOutro");
    t.vDescIncond = Moeda("vDescIncond");
    t.vDescCond = Moeda("vDescCond");
    t.vISSRet = Moeda("vISSRet");
    t.cRegTrib = Cod(StrToRegTribISSQN, "cRegTrib");
  }
  if (Eh({"W23"})) leitura::LerRetTrib(*this, n.Total.retTrib);

  TTransp& t = n.Transp;
  if (Eh({"X"})) t.modFrete = Cod(StrToModalidadeFrete, "modFrete");
  if (Eh({"X03"})) {
    t.Transporta.xNome = Str("xNome");
    t.Transporta.IE = Str("IE");
    t.Transporta.xEnder = Str("xEnder");
    t.Transporta.xMun = Str("xMun");
    t.Transporta.UF = Str("UF");
  }
  // CNPJ and CPF share one field, so if a file has both X04 and X05 the later line stands.
  if (Eh({"X04"})) t.Transporta.CNPJCPF = Str("CNPJ");
  if (Eh({"X05"})) t.Transporta.CNPJCPF = Str("CPF");
  if (Eh({"X11"})) {
    TretTransp& r = t.retTransp;
    r.vServ = Moeda("vServ");
    r.vBCRet = Moeda("vBCRet");
    r.pICMSRet = Moeda("pICMSRet");
    r.vICMSRet = Moeda("vICMSRet");
    r.CFOP = Esp("CFOP");
    r.cMunFG = Int("cMunFG");
  }
  if (Eh({"X18"})) {
    t.veicTransp.placa = Str("placa");
    t.veicTransp.UF = Str("UF");
    t.veicTransp.RNTC = Str("RNTC");
  }
  // Each X22 adds a trailer, while X18 above fills the single towing vehicle.
  if (Eh({"X22"})) {
    TreboqueCollectionItem& r = t.Reboque.New();
    r.placa = Str("placa");
    r.UF = Str("UF");
    r.RNTC = Str("RNTC");
  }
  if (Eh({"X25A"})) t.vagao = Str("vagao");
  if (Eh({"X25B"})) t.balsa = Str("balsa");
  // Each X26 adds a volume, and the X33 lines after it hang their seals on that one.
  if (Eh({"X26"})) leitura::LerVol(*this, t.Vol.New());
  // Always the last volume: an X33 with no X26 before it asks for index -1 and is reported as a
  // record without its opener.
  if (Eh({"X33"})) t.Vol.Items(t.Vol.Count() - 1).Lacres.New().nLacre = Str("nLacre");

  if (Eh({"Y02"})) {
    TFat& f = n.Cobr.Fat;
    f.nFat = Str("nFat");
    f.vOrig = Moeda("vOrig");
    f.vDesc = Moeda("vDesc");
    f.vLiq = Moeda("vLiq");
  }
  // One line for each instalment, added in file order. Y02 fills the single invoice group beside
  // them and is not needed first.
  if (Eh({"Y07"})) {
    TDupCollectionItem& d = n.Cobr.Dup.New();
    d.nDup = Str("nDup");
    d.dVenc = Data("dVenc");
    d.vDup = Moeda("vDup");
  }
  // Adds a payment. A YA04 after it completes this entry, so the two must stay in this order.
  if (Eh({"YA01"})) {
    TpagCollectionItem& p = n.pag.New();
    p.indPag = Cod(StrToIndicadorPagamento, "indPag");
    p.tPag = Cod(StrToFormaPagamento, "tPag");
    p.vPag = Moeda("vPag");
  }
  if (Eh({"YA04"})) {
    // A card line completes the payment before it as an integrated payment.
    TpagCollectionItem& p = n.pag.Items(n.pag.Count() - 1);
    // Set by the presence of the line itself; no field is read for it.
    p.tpIntegra = TtpIntegra::tiPagIntegrado;
    p.CNPJ = Str("CNPJ");
    p.tBand = Cod(StrToBandeiraCartao, "tBand");
    p.cAut = Str("cAut");
  }
  // Before 4.00 one YA line holds the payment together with its card data. From 4.00 on payments
  // come from YA01, and the version test keeps a YA line from adding an empty entry before them.
  if (Eh({"YA"}) && Antes400()) {
    TpagCollectionItem& p = n.pag.New();
    p.tPag = Cod(StrToFormaPagamento, "tPag");
    p.vPag = Moeda("vPag");
    // The integration type stands in the template field named "card" in this record.
    p.tpIntegra = Cod(StrToTpIntegra, "card");
    p.CNPJ = Str("CNPJ");
    p.tBand = Cod(StrToBandeiraCartao, "tBand");
    p.cAut = Str("cAut");
  }
  // The change is kept once on the payment list itself, not on a single payment.
  if (Eh({"YA09"})) n.pag.vTroco = Moeda("vTroco");

  TInfAdic& a = n.InfAdic;
  // Z fills the two free texts, while the Z04, Z07 and Z10 lines below each add an entry to a list
  // of their own.
  if (Eh({"Z"})) {
    a.infAdFisco = Str("infAdFisco");
    a.infCpl = Str("infCpl");
  }
  if (Eh({"Z04"})) {
    TobsContCollectionItem& o = a.obsCont.New();
    o.xCampo = Str("xCampo");
    o.xTexto = Str("xTexto");
  }
  if (Eh({"Z07"})) {
    TobsFiscoCollectionItem& o = a.obsFisco.New();
    o.xCampo = Str("xCampo");
    o.xTexto = Str("xTexto");
  }
  if (Eh({"Z10"})) {
    TprocRefCollectionItem& p = a.procRef.New();
    p.nProc = Str("nProc");
    p.indProc = Cod(StrToIndicadorProcesso, "indProc");
  }
  if (Eh({"ZA"})) {
    TExporta& e = n.exporta;
    e.UFembarq = Str("UFEmbarq");
    e.xLocEmbarq = Str("xLocEmbarq");
    e.UFSaidaPais = Str("UFSaidaPais");
    e.xLocExporta = Str("xLocExporta");
    e.xLocDespacho = Str("xLocDespacho");
  }
  if (Eh({"ZB"})) {
    n.compra.xNEmp = Str("xNEmp");
    n.compra.xPed = Str("xPed");
    n.compra.xCont = Str("xCont");
  }
  TCana& c = n.cana;
  // The three quantities are read as doubles and the money values through Moeda. The days and
  // deductions come in their own lines and do not depend on this one being read first.
  if (Eh({"ZC"})) {
    c.safra = Str("safra");
    c.ref = Str("ref");
    c.qTotMes = Real("qTotMes");
    c.qTotAnt = Real("qTotAnt");
    c.qTotGer = Real("qTotGer");
    c.vFor = Moeda("vFor");
    c.vTotDed = Moeda("vTotDed");
    c.vLiqFor = Moeda("vLiqFor");
  }
  // One line for each day supplied; the day number is taken as written and neither checked against
  // the month nor for repeats.
  if (Eh({"ZC04"})) {
    TForDiaCollectionItem& d = c.fordia.New();
    d.dia = Int("dia");
    // The quantity goes through Moeda, so whatever precision the text has, it ends as a currency
    // value.
    d.qtde = Moeda("qtde", T::tcDe10);
  }
  if (Eh({"ZC10"})) {
    TDeducCollectionItem& d = c.deduc.New();
    d.xDed = Str("xDed");
    d.vDed = Moeda("vDed");
  }
  TinfRespTec& r = n.infRespTec;
  if (Eh({"ZD01"})) {
    r.CNPJ = Str("CNPJ");
    r.xContato = Str("xContato");
    r.email = Str("email");
    r.fone = Str("fone");
  }
  // Completes the same group as ZD01 without touching the contact data.
  if (Eh({"ZD07"})) {
    // Held as a number, so leading zeros are not kept: "01" becomes 1.
    r.idCSRT = Int("idCSRT");
    r.hashCSRT = Str("hashCSRT");
  }
}

}  // namespace nfe
