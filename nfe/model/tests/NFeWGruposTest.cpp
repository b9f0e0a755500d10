// The group writers' decisions, one row per case: the base note of the given
// layout, a small change, the fragments that must and must not appear, and
// the exact alerts (each expected text matches one alert line, and no other
// alert is raised).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nfe/model/RotinasXml.h"
#include "nfe/model/tests/NotaTeste.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

struct CasoGrupo {
  std::string nome;
  // Goes to PreencherNota before alterar runs, so a row's change lands on a note already prepared
  // for that layout.
  double versao;
  // Must hold a callable, because the test calls it without checking and an empty std::function
  // throws. Rows that need the base note as it stands pass a lambda with an empty body.
  std::function<void(TNFe&, TNFeW&)> alterar;
  // A fragment that spans several tags also pins their order and the absence of anything between
  // them. That is how many rows prove that an optional tag was left out.
  std::vector<std::string> contem;
  std::vector<std::string> naoContem = {};
  // Left out, it means that the row expects no alert at all and that GerarXml must return true.
  std::vector<std::string> alertas = {};
  // Optional extra check, run after generation. It receives the note too, since the writer can
  // fill values back into it.
  std::function<void(const TNFe&, const std::string&)> conferir = {};
};

// GoogleTest finds this overload through the argument's namespace and prints the row name in
// failure messages instead of a dump of the object's bytes.
void PrintTo(const CasoGrupo& c, std::ostream* os) { *os << c.nome; }

// Items() throws for an index beyond the list, so these helpers need PreencherNota to have left at
// least one item in the note.
TDetCollectionItem& Item(TNFe& n, int i = 0) { return n.Det.Items(i); }
TICMS& ICMS(TNFe& n) { return Item(n).Imposto.ICMS; }
// A fixed date keeps the expected text constant: it appears as 2024-04-15 in the rows below.
const rtl::TDateTime kData = rtl::TDateTime::EncodeDate(2024, 4, 15);

// Turns the first item into a service. The list code alone is enough to switch the item to the
// ISSQN group, as ServicoSoComListaDeServico shows. There the municipality stays 0, is written as
// seven zeros and raises an alert, which is why this helper also sets cMunFG.
void Servico(TNFe& n) {
  Item(n).Imposto.ISSQN.cListServ = "14.01";
  Item(n).Imposto.ISSQN.cMunFG = 3550308;
}

// Gives the first item a complete fuel group. The ANP code decides whether comb is written: with
// it at 0, the other fields do not bring the group out. Fields are assigned one by one, so lists
// already filled in comb survive the call.
void Combustivel(TNFe& n) {
  TComb& c = Item(n).Prod.comb;
  c.cProdANP = 320102001;
  c.descANP = "GASOLINA C COMUM";
  c.UFcons = "SP";
}

// Starts from the fuel helper and then replaces code and description, keeping its UFcons, so the
// call must come first. The remainder goes to pGNn: 60.5 gives 39.5 and 100 gives 0. The two rows
// that use it also show that a pGLP of 100 is written with two decimals, 100.00, and 60.5 with
// four, 60.5000.
void Glp(TNFe& n, double pGLP) {
  Combustivel(n);
  TComb& c = Item(n).Prod.comb;
  c.cProdANP = 210203001;
  c.descANP = "GLP";
  c.pGLP = Cur(pGLP);
  c.pGNn = Cur(100 - pGLP);
  c.vPart = Cur(100);
}

// Appends one entry per call, so calling it twice produces two medicines, which the 4.00 layout
// reports as one too many. The exemption reason is filled for every code, while only the ISENTO
// row checks that it is written.
void Medicamento(TNFe& n, const char* codigo) {
  TmedCollectionItem& m = Item(n).Prod.med.New();
  m.cProdANVISA = codigo;
  m.xMotivoIsencao = "ISENTO DE REGISTRO";
  m.vPMC = Cur(10);
}

// Clears the whole ICMS group of the first item before setting the CST; the other way round, the
// reset would wipe the CST. Rows use it to get rid of the base note's tax values, such as the
// vICMS of 3.78, so that only zeros and the fields they set themselves remain.
void ValoresRetidosZero(TNFe& n, TdfCSTIcms cst) {
  ICMS(n) = {};
  ICMS(n).CST = cst;
}

// Rows for the product fields, where the layout changes much of the result. A blank GTIN becomes
// SEM GTIN at 4.00 but stays an empty tag at 3.10. NCM is accepted with two digits and reported
// with three, and in both cases the value is still written.
std::vector<CasoGrupo> CasosProduto() {
  return {
      {"SemGTINEm400", 4.00, [](TNFe& n, TNFeW&) { Item(n).Prod.cEAN = "  "; },
       {"<cEAN>SEM GTIN</cEAN>", "<cEANTrib>SEM GTIN</cEANTrib>"}, {}, {},
       [](const TNFe& n, const std::string&) {
         // The replacement text is stored in the note as well as written to the XML, so the
         // document changes during generation. Two blanks count as an empty code.
         EXPECT_EQ(n.Det.Items(0).Prod.cEAN, "SEM GTIN");
         EXPECT_EQ(n.Det.Items(0).Prod.cEANTrib, "SEM GTIN");
       }},
      {"GTINVazioAntesDe400", 3.10, [](TNFe&, TNFeW&) {}, {"<cEAN/>", "<cEANTrib/>"}},
      {"GTINComDigitoErrado", 4.00, [](TNFe& n, TNFeW&) { Item(n).Prod.cEAN = "7891000315508"; },
       {"<cEAN>7891000315508</cEAN>"}, {}, {"ID:I03/cEAN(GTIN (Global Trade Item Number) do produto) - GTIN inválido: dígito verificador não confere."}},
      {"GTINValido", 4.00, [](TNFe& n, TNFeW&) { Item(n).Prod.cEANTrib = "78912342"; }, {"<cEANTrib>78912342</cEANTrib>"}},
      {"ValorUnitarioAltoComDezCasas", 4.00,
       [](TNFe& n, TNFeW&) {
         // Doubles of this size lie about 2.3e-10 apart, so the tenth decimal is at the edge of
         // what the type can hold. The row makes sure that the text still ends in zeros and shows
         // no rounding noise.
         Item(n).Prod.vUnCom = 1234567.89;
         Item(n).Prod.vUnTrib = 1234567.89;
       },
       {"<vUnCom>1234567.8900000000</vUnCom>", "<vUnTrib>1234567.8900000000</vUnTrib>"}},
      {"NCMDeTresDigitos", 4.00, [](TNFe& n, TNFeW&) { Item(n).Prod.NCM = "271"; }, {"<NCM>271</NCM>"}, {},
       {"ID:I05/NCM(Código NCM) - Conteúdo inválido."}},
      {"NCMDeDoisDigitos", 4.00, [](TNFe& n, TNFeW&) { Item(n).Prod.NCM = "00"; }, {"<NCM>00</NCM>"}},
      {"CESTVazioEm400", 4.00,
       [](TNFe& n, TNFeW&) {
         // CEST is left blank on purpose: indEscala and CNPJFab depend on it and must vanish with
         // it, while cBenef and the presumed credit do not and must stay.
         Item(n).Prod.indEscala = TdfIndEscala::ieRelevante;
         Item(n).Prod.CNPJFab = "11222333000181";
         Item(n).Prod.cBenef = "SP070050";
         Item(n).Prod.CredPresumido.New() = {"SP000001", 2.5, 0.53};
       },
       {"<NCM>27101932</NCM><cBenef>SP070050</cBenef><gCred><cCredPresumido>SP000001</cCredPresumido>"
        "<pCredPresumido>2.5000</pCredPresumido><vCredPresumido>0.53</vCredPresumido></gCred><CFOP>"},
       {"<CEST>", "<indEscala>", "<CNPJFab>"}},
      {"CESTEm400", 4.00,
       [](TNFe& n, TNFeW&) {
         // The dots are removed on writing, so 06.001.00 comes out as 0600100.
         Item(n).Prod.CEST = "06.001.00";
         Item(n).Prod.indEscala = TdfIndEscala::ieNaoRelevante;
       },
       {"<CEST>0600100</CEST><indEscala>N</indEscala><CFOP>"}},
      {"CESTAntesDe400", 3.10,
       [](TNFe& n, TNFeW&) {
         Item(n).Prod.CEST = "0600100";
         // At 3.10 the CEST itself is written, but indEscala and cBenef are not, even though both
         // are filled.
         Item(n).Prod.indEscala = TdfIndEscala::ieRelevante;
         Item(n).Prod.cBenef = "SP070050";
       },
       {"<NCM>27101932</NCM><CEST>0600100</CEST><CFOP>"}, {"<indEscala>", "<cBenef>"}},
      {"ItemDeServico", 4.00,
       [](TNFe& n, TNFeW&) {
         // For a service item the ICMS group gives way to ISSQN and II disappears although vII is
         // 1. IPI remains and comes before ISSQN.
         Servico(n);
         Item(n).Imposto.IPI.CST = TdfCstIpi::ipi53;
         Item(n).Imposto.II.vII = Cur(1);
       },
       {"<imposto><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI><ISSQN><vBC>0.00</vBC>"},
       {"<ICMS>", "<II>"}},
      {"NFCeEmHomologacao", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Ide.modelo = 65;
         n.Ide.tpAmb = TdfTipoAmbiente::taHomologacao;
         // The homologation text replaces the description of the first item only, so a second item
         // is needed to show that later ones keep their own.
         NovoItem(n).Prod.xProd = "SEGUNDO ITEM";
       },
       {"<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>",
        "<xProd>SEGUNDO ITEM</xProd>"},
       {"OLEO LUBRIFICANTE"}},
      {"DIMaritimaSemAFRMM", 4.00,
       [](TNFe& n, TNFeW&) {
         TDICollectionItem& di = Item(n).Prod.DI.New();
         // Members are given by position, and the last pair of braces empties adi. The adi entry
         // must therefore be added after this assignment, or it would be lost. The AFRMM value is
         // left empty because the sea route writes vAFRMM even at zero, while the road row below
         // must not contain it.
         di = {"123", kData, "SANTOS", "SP", kData, TdfTipoViaTransp::tvMaritima, {}, TdfTipoIntermedio::tiContaOrdem,
               "11222333000181", "RJ", "EXP", {}};
         di.adi.New() = {1, 1, "FAB", {}, ""};
       },
       {"<tpViaTransp>1</tpViaTransp><vAFRMM>0.00</vAFRMM><tpIntermedio>2</tpIntermedio><CNPJ>11222333000181</CNPJ>"
        "<UFTerceiro>RJ</UFTerceiro><cExportador>EXP</cExportador><adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic>"}},
      {"DIRodoviaria", 4.00,
       [](TNFe& n, TNFeW&) {
         // XX is no state and the exporter is blank, which gives two alerts. Both tags are still
         // written, since an alert does not remove the value that caused it.
         Item(n).Prod.DI.New() = {"123", kData, "URUGUAIANA", "XX", kData, TdfTipoViaTransp::tvRodoviaria, {},
                                  TdfTipoIntermedio::tiContaPropria, "", "", "", {}};
       },
       {"<tpViaTransp>7</tpViaTransp><tpIntermedio>1</tpIntermedio><cExportador/>"}, {"<vAFRMM>"},
       {"ID:I22/UFDesemb(Sigla da UF onde ocorreu o Desembaraço Aduaneiro) - Conteúdo inválido.",
        "ID:I24/cExportador(Código do exportador) - Nenhum valor informado."}},
      {"ListasAcimaDoMaximo", 4.00,
       [](TNFe& n, TNFeW&) {
         // Nine entries against a limit of 8, and 31 against 30 on the next line: each list is
         // just one over, so a limit moved by one would break the row.
         for (int i = 0; i < 9; ++i) Item(n).Prod.NVE.New().Nve = "AA0001";
         for (int i = 0; i < 31; ++i) Item(n).Prod.comb.origComb.New().cUFOrig = 35;
         // Needed because comb is not written without an ANP code. It can follow the loop because
         // the helper leaves origComb alone.
         Combustivel(n);
       },
       {"<NVE>AA0001</NVE><NVE>AA0001</NVE>"}, {},
       {"ID:I05a/NVE(Nomenclatura de Valor aduaneiro e Estatístico) - Número de ocorrências maior que o máximo permitido - Máximo 8.",
        "ID:LA18/origComb(Grupo indicador da origem do combustível) - Número de ocorrências maior que o máximo permitido - Máximo 30."},
       [](const TNFe&, const std::string& xml) {
         // Exceeding a limit only raises an alert; the surplus entries are still written and none
         // is cut off.
         EXPECT_EQ(Ocorrencias(xml, "<NVE>"), 9u);
         EXPECT_EQ(Ocorrencias(xml, "<origComb>"), 31u);
       }},
  };
}

// Rows for the product details that depend on the kind of goods: fuel, medicine, vehicle and
// weapon. For fuel and vehicles one key field opens the group, and the other fields are ignored
// while it is empty.
std::vector<CasoGrupo> CasosEspecificos() {
  return {
      {"EncerranteSemBomba", 4.00,
       [](TNFe& n, TNFeW&) {
         Combustivel(n);
         // Nozzle 3, pump 0, tank 1 and the two meter readings, in that order. The zero pump must
         // leave no nBomba tag, while the readings are written with three decimals.
         Item(n).Prod.comb.encerrante = {3, 0, 1, Cur(1000), Cur(1040)};
       },
       {"<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA C COMUM</descANP><UFCons>SP</UFCons>"
        "<encerrante><nBico>3</nBico><nTanque>1</nTanque><vEncIni>1000.000</vEncIni><vEncFin>1040.000</vEncFin>"
        "</encerrante></comb>"},
       {"<pBio>", "<CIDE>", "<nBomba>"}},
      {"BiodieselECIDE", 4.00,
       [](TNFe& n, TNFeW&) {
         Combustivel(n);
         Item(n).Prod.comb.pBio = Cur(14);
         // Setting vCIDE alone brings out the whole CIDE group, with quantity and rate at zero. It
         // is written before pBio although it is assigned after it, so the output order does not
         // follow the assignments.
         Item(n).Prod.comb.CIDE.vCIDE = Cur(0.2);
       },
       {"<UFCons>SP</UFCons><CIDE><qBCProd>0.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vCIDE>0.20</vCIDE></CIDE>"
        "<pBio>14.0000</pBio></comb>"}},
      {"GLPSoDePetroleo", 4.00, [](TNFe& n, TNFeW&) { Glp(n, 100); },
       {"<descANP>GLP</descANP><pGLP>100.00</pGLP><pGNn>0.0000</pGNn><pGNi>0.0000</pGNi><vPart>100.00</vPart>"}},
      {"GLPComGasNatural", 4.00, [](TNFe& n, TNFeW&) { Glp(n, 60.5); },
       {"<pGLP>60.5000</pGLP><pGNn>39.5000</pGNn><pGNi>0.0000</pGNi>"}},
      {"SemCodigoANPNaoHaComb", 4.00,
       [](TNFe& n, TNFeW&) {
         Combustivel(n);
         // Undoes just the key field after the helper has filled the rest, and the nozzle number
         // on the next line shows that encerrante cannot open the group either.
         Item(n).Prod.comb.cProdANP = 0;
         Item(n).Prod.comb.encerrante.nBico = 1;
       },
       {}, {"<comb>"}},
      {"UFDeConsumoInvalida", 4.00,
       [](TNFe& n, TNFeW&) {
         Combustivel(n);
         // One blank field raises two alerts, one for the missing value and one for the content.
         // Their texts spell the tag as UFCons and UFcons, and both spellings have to match.
         Item(n).Prod.comb.UFcons = "";
       },
       {"<UFCons/>"}, {},
       {"ID:L120/UFCons(Sigla da UF de consumo) - Nenhum valor informado.",
        "ID:L120/UFcons(Sigla da UF de consumo) - Conteúdo inválido."}},
      {"MedicamentoIsento", 4.00, [](TNFe& n, TNFeW&) { Medicamento(n, "ISENTO"); },
       {"<med><cProdANVISA>ISENTO</cProdANVISA><xMotivoIsencao>ISENTO DE REGISTRO</xMotivoIsencao><vPMC>10.00</vPMC></med>"}},
      {"MedicamentoComCodigoCurto", 4.00, [](TNFe& n, TNFeW&) { Medicamento(n, "123456"); },
       {"<cProdANVISA>123456</cProdANVISA>"}, {}, {"ID:K01a/cProdANVISA(Código de Produto da ANVISA) - Valor inválido.."}},
      {"DoisMedicamentosEm400", 4.00,
       [](TNFe& n, TNFeW&) {
         // Both codes have 13 characters and raise no alert of their own, unlike the six-character
         // code in the earlier row. The single alert expected here is therefore the one about the
         // count.
         Medicamento(n, "1234567890123");
         Medicamento(n, "1234567890124");
       },
       {}, {},
       {"ID:K01/med(Detalhamento de Medicamentos) - Número de ocorrências maior que o máximo permitido - Máximo 1."}},
      {"MedicamentoAntesDe400", 3.10,
       [](TNFe& n, TNFeW&) {
         TmedCollectionItem& m = Item(n).Prod.med.New();
         // Lot, quantity and the two dates belong to the older layout. The ANVISA code is filled
         // as well, to prove that it is not written before 4.00.
         m = {"1234567890123", "", "L1", Cur(2), kData, kData, Cur(10)};
       },
       {"<med><nLote>L1</nLote><qLote>2.000</qLote><dFab>2024-04-15</dFab><dVal>2024-04-15</dVal><vPMC>10.00</vPMC></med>"},
       {"cProdANVISA"}},
      {"VeiculoSemChassi", 4.00,
       [](TNFe& n, TNFeW&) {
         // Colour and model year are filled but the chassis is not, and without it the vehicle
         // group is omitted without an alert.
         Item(n).Prod.veicProd.xCor = "BRANCO";
         Item(n).Prod.veicProd.anoMod = 2024;
       },
       {}, {"<veicProd>"}},
      {"Arma", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).Prod.arma.New() = {TdfTipoArma::taUsoRestrito, "S1", "C1", "REVOLVER"}; },
       {"<arma><tpArma>1</tpArma><nSerie>S1</nSerie><nCano>C1</nCano><descr>REVOLVER</descr></arma>"}},
  };
}

// Rows for the choice of ICMS group. Under the normal regime the CST chooses it; under Simples the
// CSOSN does, except for CST 61. Different enum values can print the same code: cst60 and cstRep60
// both write 60, but at 4.00 the second goes to ICMSST and at 3.10 to ICMS60. The aliquot is
// written with two decimals at 2.00 and with four at 4.00.
std::vector<CasoGrupo> CasosICMS() {
  using enum TdfCSTIcms;
  return {
      {"Repasse60Em400", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cstRep60); },
       {"<ICMS><ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
        "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST></ICMS>"}},
      {"Repasse60Em310", 3.10, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cstRep60); },
       {"<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"}},
      {"Repasse41", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cstRep41); }, {"<ICMSST><orig>0</orig><CST>41</CST>"}},
      {"SimplesComMonofasico", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Emit.CRT = TdfCRT::crtSimplesNacional;
         ICMS(n) = {};
         // The issuer is under Simples and a CSOSN is set on the next line, yet CST 61 takes
         // precedence and ICMS61 is written.
         ICMS(n).CST = cst61;
         ICMS(n).CSOSN = TdfCSOSNIcms::csosn102;
       },
       {"<ICMS61><orig>0</orig><CST>61</CST><adRemICMSRet>0.0000</adRemICMSRet><vICMSMonoRet>0.00</vICMSMonoRet>"}},
      {"SimplesIgnoraOCST", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Emit.CRT = TdfCRT::crtSimplesNacional;
         // No CST is set here, so the one already in the note is ignored. Code 103 also shows that
         // ICMSSN102 is shared by several CSOSN codes, as the group keeps its name while the tag
         // holds 103.
         ICMS(n).CSOSN = TdfCSOSNIcms::csosn103;
       },
       {"<ICMS><ICMSSN102><orig>0</orig><CSOSN>103</CSOSN></ICMSSN102></ICMS>"}},
      {"Retido60SemValores", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cst60); },
       {"<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"}},
      {"Retido60Forcado938", 4.00,
       [](TNFe& n, TNFeW& w) {
         ValoresRetidosZero(n, cst60);
         // Without this option a CST 60 group with zero values ends right after the CST, as the
         // previous row shows. Forcing it adds the four withheld-tax tags at zero.
         w.Opcoes.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
       },
       {"<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
        "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet></ICMS60>"}},
      {"Retido60Forcado938SoEmProducao", 4.00,
       [](TNFe& n, TNFeW& w) {
         ValoresRetidosZero(n, cst60);
         n.Ide.tpAmb = TdfTipoAmbiente::taHomologacao;
         // This setting forces the tags in production only. Because the note is in homologation,
         // the result is the short group again.
         w.Opcoes.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteProducao;
       },
       {"<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"}},
      {"Efetivo906ConsumidorFinal", 4.00,
       [](TNFe& n, TNFeW& w) {
         ValoresRetidosZero(n, cst60);
         // Forces the effective-tax tags at zero. The base note counts as a sale to a final
         // consumer, which the next row switches off.
         w.Opcoes.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;
       },
       {"<CST>60</CST><pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet><pICMSEfet>0.0000</pICMSEfet>"
        "<vICMSEfet>0.00</vICMSEfet></ICMS60>"}},
      {"Efetivo906SemConsumidorFinal", 4.00,
       [](TNFe& n, TNFeW& w) {
         ValoresRetidosZero(n, cst60);
         // With the same option set, a buyer who is not a final consumer gets no effective-tax
         // tags, so the option alone is not enough.
         n.Ide.indFinal = TdfConsumidorFinal::cfNao;
         w.Opcoes.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;
       },
       {"<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"}},
      {"Isento41Em400", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cst41); },
       {"<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"}},
      {"Isento41Em200", 2.00,
       [](TNFe& n, TNFeW&) {
         ValoresRetidosZero(n, cst41);
         // At 2.00 the exempt group carries the value and the reason, written as 9. The 4.00 row
         // for the same CST has neither set and ends after the CST.
         ICMS(n).vICMS = Cur(1);
         ICMS(n).motDesICMS = TdfMotivoDesoneracaoICMS::mdiOutros;
       },
       {"<ICMS40><orig>0</orig><CST>41</CST><vICMS>1.00</vICMS><motDesICMS>9</motDesICMS></ICMS40>"}},
      {"Diferido51SemModalidade", 4.00,
       [](TNFe& n, TNFeW&) {
         ValoresRetidosZero(n, cst51);
         // Removes modBC from the group. The other deferral tags are all expected at zero, so an
         // empty value does not drop them.
         ICMS(n).modBC = TdfDeterminacaoBaseIcms::dbiNenhum;
       },
       {"<ICMS51><orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
        "<vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif><vICMSDif>0.00</vICMSDif><vICMS>0.00</vICMS></ICMS51>"}},
      {"Outros90SemValores", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cst90); },
       {"<ICMS90><orig>0</orig><CST>90</CST></ICMS90>"}},
      {"Outros90MargemComDuasCasas", 4.00,
       [](TNFe& n, TNFeW&) {
         ValoresRetidosZero(n, cst90);
         // A CST 90 group without values stops after the CST, so the row gives the substitution
         // fields amounts. The margin has two decimals here, 40.00, but four in the CST 10 row,
         // 40.0000.
         ICMS(n).pMVAST = Cur(40);
         ICMS(n).vBCST = Cur(10);
       },
       {"<modBCST>0</modBCST><pMVAST>40.00</pMVAST><vBCST>10.00</vBCST>"}},
      {"ST10MargemComQuatroCasas", 4.00,
       [](TNFe& n, TNFeW&) {
         // Changes the CST and keeps the base note's amounts, unlike the neighbouring rows that
         // clear the group first.
         ICMS(n).CST = cst10;
         ICMS(n).pMVAST = Cur(40);
       },
       {"<pMVAST>40.0000</pMVAST>"}},
      {"PartilhaSemPercentual", 4.00,
       [](TNFe& n, TNFeW&) {
         ValoresRetidosZero(n, cstPart90);
         // The state is written together with a pBCOp of zero. When UFST stays blank, as in the
         // next row, its tag is omitted without an alert.
         ICMS(n).UFST = "MG";
       },
       {"<ICMSPart><orig>0</orig><CST>90</CST><pBCOp>0.0000</pBCOp><UFST>MG</UFST></ICMSPart>"}},
      {"PartilhaSemUF", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cstPart10); }, {"<ICMSPart>"}, {"<UFST>"}},
      {"Reducao70DesoneradaEm300", 3.00,
       [](TNFe& n, TNFeW&) {
         ICMS(n).CST = cst70;
         // The row sets no reason, so the 1 in motDesICMS was already in the note. CST 70 writes
         // both tags at 3.00, whereas the CST 20 row below expects the value to be absent at that
         // same layout.
         ICMS(n).vICMSDeson = Cur(1);
       },
       {"<vICMSDeson>1.00</vICMSDeson><motDesICMS>1</motDesICMS></ICMS70>"}},
      {"Reducao20DesoneradaSoDesde310", 3.00,
       [](TNFe& n, TNFeW&) {
         ICMS(n).CST = cst20;
         ICMS(n).vICMSDeson = Cur(1);
       },
       {"<ICMS20>"}, {"<vICMSDeson>"}},
      {"FCPSemValorNoCST00", 4.00, [](TNFe& n, TNFeW&) { ICMS(n).pFCP = Cur(2); },
       {"<vICMS>3.78</vICMS><pFCP>2.0000</pFCP><vFCP>0.00</vFCP></ICMS00>"}, {"<vBCFCP>"}},
      {"Monofasico15ReducaoNegativa", 4.00,
       [](TNFe& n, TNFeW&) {
         ValoresRetidosZero(n, cst15);
         // A negative reduction is written too, and its reason with it, so the condition is being
         // different from zero, not being positive. With zero both tags are absent, as the
         // following row checks.
         ICMS(n).pRedAdRem = Cur(-1);
       },
       {"<vICMSMonoReten>0.00</vICMSMonoReten><pRedAdRem>-1.00</pRedAdRem><motRedAdRem>1</motRedAdRem></ICMS15>"}},
      {"Monofasico15SemReducao", 4.00, [](TNFe& n, TNFeW&) { ValoresRetidosZero(n, cst15); }, {"<ICMS15>"},
       {"<pRedAdRem>", "<motRedAdRem>"}},
      {"AliquotaEm200", 2.00, [](TNFe&, TNFeW&) {}, {"<pICMS>18.00</pICMS>"}},
      {"AliquotaEm400", 4.00, [](TNFe&, TNFeW&) {}, {"<pICMS>18.0000</pICMS>"}},
  };
}

// A situation that the layout gives no group for is reported and left out,
// never written as a nested ICMS or an invented group.
std::vector<CasoGrupo> CasosICMSSemGrupo() {
  using enum TdfCSTIcms;
  // Builds a row that changes the CST and nothing else. The inner lambda copies cst because it is
  // stored in the row and runs long after this helper has returned; a reference would dangle by
  // then. Finding PIS directly after imposto proves that nothing took the place of ICMS.
  const auto semGrupo = [](std::string nome, double versao, TdfCSTIcms cst, std::string alerta) {
    return CasoGrupo{nome, versao, [cst](TNFe& n, TNFeW&) { ICMS(n).CST = cst; },
                     {"<imposto><PIS>"}, {"<ICMS>"}, {alerta}};
  };
  // The alert text carries the layout number, so version and message must be changed together. CST
  // 61 is tested at 3.10 because it does have a group at 4.00.
  std::vector<CasoGrupo> casos = {
      semGrupo("CST45", 4.00, cst45, "TAG:<det nItem=\"1\"><imposto> ID:N/ICMS(Grupo do ICMS) - CST 45 sem grupo de ICMS no leiaute 4.00."),
      semGrupo("CST72", 4.00, cst72, "ID:N/ICMS(Grupo do ICMS) - CST sem grupo de ICMS no leiaute 4.00."),
      semGrupo("CST80", 4.00, cst80, "ID:N10/ICMS80(Grupo do ICMS) - CST 80 sem grupo de ICMS no leiaute 4.00."),
      semGrupo("CST81", 4.00, cst81, "ID:N11/ICMS81(Grupo do ICMS) - CST 81 sem grupo de ICMS no leiaute 4.00."),
      semGrupo("CSTVazio", 4.00, cstVazio, "ID:N/ICMS(Grupo do ICMS) - CST não informado."),
      semGrupo("CSTSimplesNoRegimeNormal", 4.00, cstICMSSN, "ID:N/ICMS(Grupo do ICMS) - CST SN sem grupo de ICMS no leiaute 4.00."),
      semGrupo("MonofasicoAntesDe400", 3.10, cst61, "ID:N16/ICMS61(Grupo do ICMS) - CST 61 sem grupo de ICMS no leiaute 3.10."),
  };
  // Added by hand because semGrupo changes only the CST, while this row needs the Simples regime
  // and an empty CSOSN. The forbidden list also covers ICMSSN, so no group is written under that
  // name.
  casos.push_back({"CSOSNVazio", 4.00,
                   [](TNFe& n, TNFeW&) {
                     n.Emit.CRT = TdfCRT::crtSimplesNacional;
                     ICMS(n).CSOSN = TdfCSOSNIcms::csosnVazio;
                   },
                   {"<imposto><PIS>"}, {"<ICMS>", "<ICMSSN>"},
                   {"ID:N/ICMSSN(Grupo do ICMS) - CSOSN não informado."}});
  return casos;
}

// Rows for the taxes after ICMS and for the notes attached to an item. Many values are given by
// position, and the structures differ: in PIS the quantity comes before the rate, in COFINS after
// it. Cur(2), Cur(0.5) for PIS and Cur(0.5), Cur(2) for COFINS therefore both mean quantity 2 at
// rate 0.5.
std::vector<CasoGrupo> CasosTributos() {
  return {
      {"NFCeNuncaTemIPI", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Ide.modelo = 65;
         // Gives the tax a value on purpose: model 65 must omit IPI even when there is something
         // to write.
         Item(n).Imposto.IPI.vIPI = Cur(1);
       },
       {}, {"<IPI>"}},
      {"IPI00VazioNaoEhEscrito", 4.00, [](TNFe&, TNFeW&) {}, {}, {"<IPI>"}},
      {"IPIComValorRecebeEnquadramento", 4.00, [](TNFe& n, TNFeW&) { Item(n).Imposto.IPI.vIPI = Cur(1); },
       {"<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>0.00</vBC><pIPI>0.0000</pIPI><vIPI>1.00</vIPI></IPITrib></IPI>"},
       {}, {},
       [](const TNFe& n, const std::string&) { EXPECT_EQ(n.Det.Items(0).Imposto.IPI.cEnq, "999"); }},
      {"IPINaoTributado", 4.00, [](TNFe& n, TNFeW&) { Item(n).Imposto.IPI.CST = TdfCstIpi::ipi53; },
       {"<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"}},
      {"IPINaoTributadoSemAOpcao", 4.00,
       [](TNFe& n, TNFeW& w) {
         Item(n).Imposto.IPI.CST = TdfCstIpi::ipi53;
         // The previous row shows that the non-taxed group is written when this option is left
         // alone; switching it off removes the IPI group altogether.
         w.Opcoes.GerarTagIPIparaNaoTributado = false;
       },
       {}, {"<IPI>"}},
      {"IPIAliquotaEUnidadeJuntas", 4.00,
       [](TNFe& n, TNFeW&) {
         TIPI& ipi = Item(n).Imposto.IPI;
         ipi.CST = TdfCstIpi::ipi50;
         // Filling both the percentage form and the quantity form raises an alert, and the
         // quantity form is the one written. The row uses a base of 100 so that the forbidden text
         // cannot match the vBC of another tax.
         ipi.vBC = Cur(100);
         ipi.qUnid = Cur(5);
       },
       {"<IPITrib><CST>50</CST><qUnid>5.0000</qUnid><vUnid>0.0000</vUnid><vIPI>0.00</vIPI></IPITrib>"}, {"<vBC>100.00"},
       {"ID:O07/IPITrib(IPI Tributável) - As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>."}},
      {"ClasseDeEnquadramentoEm310", 3.10,
       [](TNFe& n, TNFeW&) {
         Item(n).Imposto.IPI.clEnq = "ABC";
         // IPI 00 without a value is not written at all, so the amount is there to bring the group
         // out. Only then can the row show clEnq at 3.10, and the next one its absence at 4.00.
         Item(n).Imposto.IPI.vIPI = Cur(1);
       },
       {"<IPI><clEnq>ABC</clEnq><cEnq>999</cEnq>"}},
      {"ClasseDeEnquadramentoNuncaEm400", 4.00,
       [](TNFe& n, TNFeW&) {
         Item(n).Imposto.IPI.clEnq = "ABC";
         Item(n).Imposto.IPI.vIPI = Cur(1);
       },
       {"<IPI><cEnq>999</cEnq>"}, {"<clEnq>"}},
      {"IIPorCFOPDeImportacao", 4.00, [](TNFe& n, TNFeW&) { Item(n).Prod.CFOP = "3102"; },
       {"<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>"}},
      {"SemIINaOperacaoInterna", 4.00, [](TNFe&, TNFeW&) {}, {}, {"<II>"}},
      {"NFCePIS01SemValores", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Ide.modelo = 65;
         // An emptied PIS 01 is dropped for model 65. The NFePIS01SemValores row empties it in the
         // same way without changing the model, and there the group is written with zeros.
         Item(n).Imposto.PIS = {};
       },
       {"</ICMS><COFINS>"}, {"<PIS>"}},
      {"NFCePISNaoTributado", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Ide.modelo = 65;
         // CST 07 has no amounts to write, so unlike the empty PIS 01 it stays in the XML for
         // model 65.
         Item(n).Imposto.PIS = {TdfCstPis::pis07, {}, {}, {}, {}, {}};
       },
       {"<PIS><PISNT><CST>07</CST></PISNT></PIS>"}},
      {"NFePIS01SemValores", 4.00, [](TNFe& n, TNFeW&) { Item(n).Imposto.PIS = {}; },
       {"<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"}},
      {"PISOutrasPorQuantidade", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).Imposto.PIS = {TdfCstPis::pis99, {}, {}, Cur(1), Cur(2), Cur(0.5)}; },
       {"<PISOutr><CST>99</CST><qBCProd>2.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>1.00</vPIS></PISOutr>"}},
      {"PISOutrasConflito", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).Imposto.PIS = {TdfCstPis::pis99, Cur(10), Cur(1), Cur(1), Cur(2), Cur(0.5)}; },
       {"<PISOutr><CST>99</CST><qBCProd>"}, {"<PISOutr><CST>99</CST><vBC>"},
       {"ID:Q05/PISOutr(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>."}},
      {"COFINSOutrasConflito", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).Imposto.COFINS = {TdfCstCofins::cof99, Cur(10), Cur(1), Cur(1), {}, Cur(0.5), Cur(2)}; },
       {"<COFINSOutr><CST>99</CST><qBCProd>2.0000</qBCProd>"}, {},
       {"ID:S05/COFINSOutr(Grupo PIS outras operações) - As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>."}},
      {"PISSTComAsDuasFormas", 4.00,
       [](TNFe& n, TNFeW&) {
         // When both forms are filled, PISST is written twice, once per form, in addition to the
         // alert. This differs from PISOutr, where the quantity form replaces the other.
         Item(n).Imposto.PISST = {Cur(10), Cur(1), Cur(2), Cur(0.5), Cur(1), TIndSomaPISST::ispPISSTCompoe};
       },
       {"<PISST><vBC>10.00</vBC><pPIS>1.0000</pPIS><vPIS>1.00</vPIS><indSomaPISST>1</indSomaPISST></PISST>"
        "<PISST><qBCProd>2.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>1.00</vPIS><indSomaPISST>1</indSomaPISST></PISST>"},
       {},
       {"ID:R01/PISST(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>."}},
      {"PISSTIndicadorSoDesde400", 3.10,
       [](TNFe& n, TNFeW&) { Item(n).Imposto.PISST = {Cur(10), Cur(1), {}, {}, Cur(0.1), TIndSomaPISST::ispPISSTCompoe}; },
       {"<PISST><vBC>10.00</vBC><pPIS>1.0000</pPIS><vPIS>0.10</vPIS></PISST>"}, {"indSomaPISST"}},
      {"COFINSSTPorQuantidade", 4.00,
       [](TNFe& n, TNFeW&) {
         // Quantity 2 at 0.6 gives the 1.2 passed as the amount. The indicator is written even
         // when it means no, as 0.
         Item(n).Imposto.COFINSST = {{}, {}, Cur(2), Cur(0.6), Cur(1.2), TIndSomaCOFINSST::iscCOFINSSTNaoCompoe};
       },
       {"<COFINSST><qBCProd>2.0000</qBCProd><vAliqProd>0.6000</vAliqProd><vCOFINS>1.20</vCOFINS>"
        "<indSomaCOFINSST>0</indSomaCOFINSST></COFINSST>"}},
      {"ServicoSoComListaDeServico", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).Imposto.ISSQN.cListServ = "14.01"; },
       {"<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>0000000</cMunFG>"
        "<cListServ>14.01</cListServ><indISS>1</indISS><indIncentivo>1</indIncentivo></ISSQN>"},
       {}, {"ID:U05/cMunFG(Código do Município FG) - Conteúdo inválido."}},
      {"ServicoEm200", 2.00,
       [](TNFe& n, TNFeW&) {
         Servico(n);
         // Replaces the dotted code set by the helper, so it must come after it. At 2.00 cSitTrib
         // is written and vDeducao is not; the 3.10 row expects exactly the opposite.
         Item(n).Imposto.ISSQN.cListServ = "1401";
         Item(n).Imposto.ISSQN.cSitTrib = TdfISSQNcSitTrib::ISSQNcSitTribNORMAL;
         Item(n).Imposto.ISSQN.vDeducao = Cur(1);
       },
       {"<cListServ>1401</cListServ><cSitTrib>N</cSitTrib></ISSQN>"}, {"<vDeducao>", "<indISS>"}},
      {"ServicoEm310", 3.10,
       [](TNFe& n, TNFeW&) {
         Servico(n);
         Item(n).Imposto.ISSQN.cSitTrib = TdfISSQNcSitTrib::ISSQNcSitTribNORMAL;
         Item(n).Imposto.ISSQN.vDeducao = Cur(1);
       },
       {"<cListServ>14.01</cListServ><vDeducao>1.00</vDeducao><indISS>1</indISS>"}, {"<cSitTrib>"}},
      {"PartilhaEm310", 3.10,
       [](TNFe& n, TNFeW&) {
         // The second 21 fills vBCFCPUFDest, which must not appear at 3.10. The interstate rate
         // has two decimals, 12.00, while the other rates in the group have four.
         Item(n).Imposto.ICMSUFDest = {Cur(21), Cur(21), Cur(2), Cur(18), Cur(12), Cur(60), {}, {}, {}};
       },
       {"<ICMSUFDest><vBCUFDest>21.00</vBCUFDest><pFCPUFDest>2.0000</pFCPUFDest><pICMSUFDest>18.0000</pICMSUFDest>"
        "<pICMSInter>12.00</pICMSInter><pICMSInterPart>60.0000</pICMSInterPart>"},
       {"vBCFCPUFDest"}},
      {"PartilhaSoComPercentual", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).Imposto.ICMSUFDest.pICMSInter = Cur(12); }, {}, {"<ICMSUFDest>"}},
      {"ImpostoDevolvido", 4.00,
       [](TNFe& n, TNFeW&) {
         // Returned tax is written after imposto closes but still inside det, which the expected
         // text pins by including both closing tags.
         Item(n).pDevol = Cur(50);
         Item(n).vIPIDevol = Cur(1);
       },
       {"</imposto><impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>1.00</vIPIDevol></IPI></impostoDevol></det>"}},
      {"ObservacaoDoItem", 4.00,
       [](TNFe& n, TNFeW&) {
         Item(n).infAdProd = "LOTE 12";
         // A name without text yields no obsCont. The obsFisco name on the next line has 25
         // characters, which is over the limit, so it raises an alert and is still written in
         // full.
         Item(n).obsCont = {"Campo", ""};
         Item(n).obsFisco = {"Campo com vinte e cinco c", "TEXTO"};
       },
       {"<infAdProd>LOTE 12</infAdProd><obsItem><obsFisco xCampo=\"Campo com vinte e cinco c\"><xTexto>TEXTO</xTexto>"
        "</obsFisco></obsItem></det>"},
       {"<obsCont"},
       {"ID:VA06/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido."}},
      {"ObservacaoComAspasNoNome", 4.00,
       [](TNFe& n, TNFeW&) { Item(n).obsCont = {"a\"b<c", "X"}; },
       {"<obsCont xCampo=\"a&quot;b&lt;c\"><xTexto>X</xTexto></obsCont>"}},
  };
}

// Rows for the totals, in which each layout adds tags. The 2.00 and 3.10 rows fill a field that is
// new to a later layout or optional, and check that it appears only where that layout has a place
// for it.
std::vector<CasoGrupo> CasosTotais() {
  return {
      {"TotaisEm200", 2.00, [](TNFe& n, TNFeW&) { n.Total.ICMSTot.vFCPUFDest = Cur(1); },
       {"<vICMS>3.78</vICMS><vBCST>0.00</vBCST>", "<vIPI>0.00</vIPI><vPIS>0.35</vPIS>"}, {"vICMSDeson", "vFCPUFDest", "vFCP"}},
      {"TotaisEm310", 3.10, [](TNFe& n, TNFeW&) { n.Total.ICMSTot.vICMSUFDest = Cur(1); },
       {"<vICMS>3.78</vICMS><vICMSDeson>0.00</vICMSDeson><vICMSUFDest>1.00</vICMSUFDest><vBCST>"},
       {"vFCPUFDest", "vICMSUFRemet", "<vFCP>", "vIPIDevol"}},
      {"TotaisEm400", 4.00,
       [](TNFe& n, TNFeW&) {
         // Rounds to two decimals, from 1234.5678 to 1234.57. Its neighbour vICMSMono stays at
         // zero and must be missing, so the single-phase totals are written one by one and not as
         // a block.
         n.Total.ICMSTot.qBCMono = Cur(1234.5678);
         n.Total.ICMSTot.vTotTrib = Cur(5);
       },
       {"<vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
        "<vFCPSTRet>0.00</vFCPSTRet><qBCMono>1234.57</qBCMono><vProd>",
        "<vIPIDevol>0.00</vIPIDevol>", "<vNF>21.00</vNF><vTotTrib>5.00</vTotTrib></ICMSTot>"},
       {"vICMSMono"}},
      {"SemServicosNaoHaISSQNtot", 4.00,
       [](TNFe& n, TNFeW&) {
         // Deduction and withheld tax alone do not open ISSQNtot. The next row shows that a
         // service value does.
         n.Total.ISSQNtot.vDeducao = Cur(1);
         n.Total.ISSQNtot.vISSRet = Cur(1);
       },
       {}, {"ISSQNtot"}},
      {"ISSQNtotSemDataDeCompetencia", 4.00,
       [](TNFe& n, TNFeW&) {
         n.Total.ISSQNtot.vServ = Cur(10);
         // A new TNFe starts with another regime, so this value is needed for the expected text to
         // close right after dCompet. The date is left empty and gives both an empty tag and an
         // alert.
         n.Total.ISSQNtot.cRegTrib = TdfRegTribISSQN::RTISSNenhum;
       },
       {"<ISSQNtot><vServ>10.00</vServ><dCompet/></ISSQNtot>"}, {},
       {"ID:W22a/dCompet(Data da prestação do serviço) - Nenhum valor informado."}},
      {"RetencoesSoComIRRF", 4.00, [](TNFe& n, TNFeW&) { n.Total.retTrib.vIRRF = Cur(3); },
       {"</ICMSTot><retTrib><vIRRF>3.00</vIRRF></retTrib></total>"}},
  };
}

// Rows for transport. In the withholding group a CFOP alone brings out every amount at zero. Its
// municipality, unset, is written as a single 0 and raises two alerts, for length and for content,
// unlike the ISSQN municipality, which is padded to seven digits.
std::vector<CasoGrupo> CasosTransporte() {
  return {
      {"SemFrete", 4.00, [](TNFe&, TNFeW&) {}, {"<transp><modFrete>9</modFrete></transp>"}},
      {"TransportadoraSoComNome", 4.00, [](TNFe& n, TNFeW&) { n.Transp.Transporta.xNome = "TRANSPORTES"; },
       {"<transporta><xNome>TRANSPORTES</xNome></transporta>"}},
      {"InscricaoDaTransportadora", 4.00,
       [](TNFe& n, TNFeW&) {
         // Punctuation in the state registration is removed, giving 123456789, and the two blank
         // address fields leave no tag. The unknown state is written as given and reported.
         n.Transp.Transporta = {"11222333000181", "T", "12.345.678-9", "", "", "XX"};
       },
       {"<transporta><CNPJ>11222333000181</CNPJ><xNome>T</xNome><IE>123456789</IE><UF>XX</UF></transporta>"}, {},
       {"ID:X10/UF(Sigla da UF) - Conteúdo inválido."}},
      {"TransportadoraIsenta", 4.00, [](TNFe& n, TNFeW&) { n.Transp.Transporta.IE = " ISENTO"; },
       {"<transporta><IE>ISENTO</IE></transporta>"}},
      {"RetencaoSoComCFOP", 4.00, [](TNFe& n, TNFeW&) { n.Transp.retTransp.CFOP = "5353"; },
       {"<retTransp><vServ>0.00</vServ><vBCRet>0.00</vBCRet><pICMSRet>0.00</pICMSRet><vICMSRet>0.00</vICMSRet>"
        "<CFOP>5353</CFOP><cMunFG>0</cMunFG></retTransp>"},
       {},
       {"ID:X17/cMunFG(Código do Município FG) - Tamanho menor que o mínimo permitido [0].",
        "ID:X17/cMunFG(Código do Município FG) - Conteúdo inválido."}},
      {"SeisReboques", 4.00,
       [](TNFe& n, TNFeW&) {
         // Numbers the plates ABC1230 to ABC1235. Six trailers against a limit of 5 raise one
         // alert, and all six are written.
         for (int r = 0; r < 6; ++r) n.Transp.Reboque.New() = {"ABC123" + std::to_string(r), "SP", ""};
       },
       {"<reboque><placa>ABC1230</placa><UF>SP</UF></reboque>"}, {},
       {"TAG:<transp> ID:X22/reboque(Reboque) - Número de ocorrências maior que o máximo permitido - Máximo 5."},
       [](const TNFe&, const std::string& xml) { EXPECT_EQ(Ocorrencias(xml, "<reboque>"), 6u); }},
      {"VeiculoComUFInvalida", 4.00, [](TNFe& n, TNFeW&) { n.Transp.veicTransp = {"ABC1234", "ZZ", ""}; },
       {"<veicTransp><placa>ABC1234</placa><UF>ZZ</UF></veicTransp>"}, {},
       {"ID:X20/UF(Sigla da UF) - Conteúdo inválido."}},
      {"VolumesELacres", 4.00,
       [](TNFe& n, TNFeW&) {
         // Only the net weight and a seal are filled. The quantity still appears as 0, and nothing
         // is written between pesoL and lacres. The wagon is assigned last but comes before the
         // volume in the XML.
         TVolCollectionItem& v = n.Transp.Vol.New();
         v.pesoL = Cur(12.5);
         v.Lacres.New().nLacre = "L1";
         n.Transp.vagao = "V1";
       },
       {"<modFrete>9</modFrete><vagao>V1</vagao><vol><qVol>0</qVol><pesoL>12.500</pesoL><lacres><nLacre>L1</nLacre>"
        "</lacres></vol></transp>"}},
  };
}

// Rows for billing, payment and the intermediary. An instalment without number or date is written
// with just its amount at 3.10, while 4.00 writes both tags empty and raises an alert for each.
std::vector<CasoGrupo> CasosPagamento() {
  return {
      {"SemCobranca", 4.00, [](TNFe&, TNFeW&) {}, {}, {"<cobr>"}},
      {"SoParcelas", 4.00, [](TNFe& n, TNFeW&) { n.Cobr.Dup.New() = {"001", kData, Cur(10)}; },
       {"<cobr><dup><nDup>001</nDup><dVenc>2024-04-15</dVenc><vDup>10.00</vDup></dup></cobr>"}, {"<fat>"}},
      {"ParcelaSemNumeroEm310", 3.10, [](TNFe& n, TNFeW&) { n.Cobr.Dup.New().vDup = Cur(10); },
       {"<cobr><dup><vDup>10.00</vDup></dup></cobr>"}},
      {"ParcelaSemNumeroEm400", 4.00, [](TNFe& n, TNFeW&) { n.Cobr.Dup.New().vDup = Cur(10); },
       {"<cobr><dup><nDup/><dVenc/><vDup>10.00</vDup></dup></cobr>"}, {},
       {"ID:Y08/nDup(Número da Duplicata) - Nenhum valor informado.",
        "ID:Y09/dVenc(Data de vencimento) - Nenhum valor informado."}},
      {"FaturaComCamposObrigatorios", 4.00, [](TNFe& n, TNFeW&) { n.Cobr.Fat = {"1", Cur(10), {}, Cur(10)}; },
       {"<fat><nFat>1</nFat><vOrig>10.00</vOrig><vDesc>0.00</vDesc><vLiq>10.00</vLiq></fat>"}},
      {"FaturaSemCamposObrigatorios", 4.00,
       [](TNFe& n, TNFeW& w) {
         n.Cobr.Fat = {"1", Cur(10), {}, Cur(10)};
         // By default a zero discount is written as 0.00, as the previous row shows; with the
         // option off, vDesc disappears and the other invoice fields stay.
         w.Opcoes.CamposFatObrigatorios = false;
       },
       {"<fat><nFat>1</nFat><vOrig>10.00</vOrig><vLiq>10.00</vLiq></fat>"}},
      {"ParcelasAcimaDoMaximo", 4.00,
       [](TNFe& n, TNFeW&) {
         // Runs from 0 to 120, which makes 121 instalments, one over the limit. Each has a number
         // and a date so that no other alert gets in the way.
         for (int d = 0; d < 121; ++d) n.Cobr.Dup.New() = {std::to_string(d), kData, Cur(1)};
       },
       {}, {},
       {"ID:Y07/dup(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 120."}},
      {"NotaSemPagamentoEm400", 4.00,
       [](TNFe& n, TNFeW&) {
         // Resets the change value along with the list, so the 5 has to be assigned afterwards.
         // Without any payment the change is not written, and at 4.00 the missing group raises an
         // alert.
         n.pag = {};
         n.pag.vTroco = Cur(5);
       },
       {"</transp></infNFe>"}, {"<pag>", "vTroco"},
       {"TAG: ID:YA01/pag(Grupo de Informações de Pagamento) - Nenhum valor informado."}},
      {"NFCeEm310ComDoisPagamentos", 3.10,
       [](TNFe& n, TNFeW&) {
         n.Ide.modelo = 65;
         // Filled to prove that it is not written with the payment at 3.10. The forbidden fragment
         // joins indPag to tPag, so it matches only an indPag standing directly before a payment
         // form.
         n.pag.Items(0).indPag = TdfIndicadorPagamento::ipVista;
         TpagCollectionItem& debito = n.pag.New();
         debito.tPag = TdfFormaPagamento::fpCartaoDebito;
         debito.vPag = Cur(5);
         // At 3.10 each payment gets its own pag, with no detPag inside, and there is no tag for
         // the change.
         n.pag.vTroco = Cur(1);
       },
       {"<pag><tPag>01</tPag><vPag>21.00</vPag></pag><pag><tPag>04</tPag><vPag>5.00</vPag></pag></infNFe>"},
       {"<detPag>", "vTroco", "<indPag>0</indPag><tPag>"}},
      {"CNPJTransacionalSemUF", 4.00, [](TNFe& n, TNFeW&) { n.pag.Items(0).CNPJPag = "11222333000181"; },
       {"<vPag>21.00</vPag><CNPJPag>11222333000181</CNPJPag><UFPag/></detPag>"}, {},
       {"ID:YA03d/UFPag(UF do CNPJ do estabelecimento onde o pagamento foi processado) - Nenhum valor informado."}},
      {"CartaoSemIntegracaoInformada", 4.00,
       [](TNFe& n, TNFeW&) {
         // Brand and authorisation are not enough: with tpIntegra unset no card group is written,
         // and no alert is raised.
         n.pag.Items(0).tBand = TdfBandeiraCartao::bcElo;
         n.pag.Items(0).cAut = "123";
       },
       {}, {"<card>"}},
      {"CartaoComTroco", 4.00,
       [](TNFe& n, TNFeW&) {
         TpagCollectionItem& p = n.pag.Items(0);
         p.tPag = TdfFormaPagamento::fpCartaoCredito;
         p.indPag = TdfIndicadorPagamento::ipVista;
         // Opens the card group, which then takes the brand as 02 and the authorisation code. The
         // change set below is written once, after detPag and inside pag.
         p.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
         p.tBand = TdfBandeiraCartao::bcMasterCard;
         p.cAut = "XYZ";
         n.pag.vTroco = Cur(2);
       },
       {"<pag><detPag><indPag>0</indPag><tPag>03</tPag><vPag>21.00</vPag><card><tpIntegra>2</tpIntegra>"
        "<tBand>02</tBand><cAut>XYZ</cAut></card></detPag><vTroco>2.00</vTroco></pag>"}},
      {"PagamentosAcimaDoMaximo", 4.00,
       [](TNFe& n, TNFeW&) {
         // Adds 100 payments to the one already in the note, which makes 101 against a limit of
         // 100.
         for (int p = 0; p < 100; ++p) n.pag.New().vPag = Cur(1);
       },
       {}, {},
       {"ID:YA01/pag() - Número de ocorrências maior que o máximo permitido - Máximo 100."}},
      {"IntermediadorSoComIdentificador", 4.00, [](TNFe& n, TNFeW&) { n.infIntermed.idCadIntTran = "LOJA"; },
       {"<infIntermed><CNPJ/><idCadIntTran>LOJA</idCadIntTran></infIntermed>"}, {},
       {"ID:YB02/CNPJ(CNPJ do Intermediador da Transação) - Nenhum valor informado."}},
  };
}

// Rows for the closing groups and for the number of items. The export group changes its fields
// with the layout: 2.00 writes UFEmbarq and xLocEmbarq, 4.00 writes UFSaidaPais and xLocExporta,
// and the fields of the other layout are ignored without an alert.
std::vector<CasoGrupo> CasosFechamento() {
  return {
      {"ComplementoSoComBrancos", 4.00, [](TNFe& n, TNFeW&) { n.InfAdic.infCpl = "   "; }, {}, {"<infAdic>"}},
      {"OnzeObservacoes", 4.00,
       [](TNFe& n, TNFeW&) {
         for (int o = 0; o < 11; ++o) n.InfAdic.obsCont.New() = {"Campo" + std::to_string(o), "T"};
       },
       {"<infAdic><obsCont xCampo=\"Campo0\"><xTexto>T</xTexto></obsCont>"}, {},
       {"TAG:<infAdic> ID:Z04/obsCont(Observações de interesse do Contribuite) - Número de ocorrências maior que o máximo permitido - Máximo 10."},
       [](const TNFe&, const std::string& xml) { EXPECT_EQ(Ocorrencias(xml, "<obsCont "), 11u); }},
      {"NomesDasObservacoes", 4.00,
       [](TNFe& n, TNFeW&) {
         // Trailing blanks are cut from the names. An obsFisco without a name is still written,
         // with an empty attribute, and raises the one alert expected here.
         n.InfAdic.obsCont.New() = {"Cont ", "A"};
         n.InfAdic.obsFisco.New() = {"Fisco ", "B"};
         n.InfAdic.obsFisco.New() = {"", "C"};
       },
       {"<obsCont xCampo=\"Cont\"><xTexto>A</xTexto></obsCont><obsFisco xCampo=\"Fisco\"><xTexto>B</xTexto></obsFisco>"
        "<obsFisco xCampo=\"\"><xTexto>C</xTexto></obsFisco>"},
       {}, {"ID:ZO8/xCampo(Identificação do Campo) - Nenhum valor informado."}},
      {"ProcessoDaJusticaSemTipoDeAto", 4.00,
       [](TNFe& n, TNFeW&) {
         // Both entries carry an act type, but it is written only for the second one, as 15. For a
         // Federal Court process it is left out.
         n.InfAdic.procRef.New() = {"P1", TdfIndicadorProcesso::ipJusticaFederal, TtpAto::taTermoAcordo};
         n.InfAdic.procRef.New() = {"P2", TdfIndicadorProcesso::ipSEFAZ, TtpAto::taConvenioICMS};
       },
       {"<procRef><nProc>P1</nProc><indProc>1</indProc></procRef><procRef><nProc>P2</nProc><indProc>0</indProc>"
        "<tpAto>15</tpAto></procRef>"}},
      {"ExportacaoComCamposAntigosEm400", 4.00,
       [](TNFe& n, TNFeW&) { n.exporta = {"SP", "SANTOS", "", "", ""}; }, {}, {"<exporta>"}},
      {"ExportacaoEm200", 2.00,
       [](TNFe& n, TNFeW&) { n.exporta = {"SP", "SANTOS", "RJ", "RIO", "X"}; },
       {"<exporta><UFEmbarq>SP</UFEmbarq><xLocEmbarq>SANTOS</xLocEmbarq></exporta>"}, {"UFSaidaPais"}},
      {"ExportacaoEm400", 4.00, [](TNFe& n, TNFeW&) { n.exporta = {"", "", "XX", "RIO", ""}; },
       {"<exporta><UFSaidaPais>XX</UFSaidaPais><xLocExporta>RIO</xLocExporta></exporta>"}, {},
       {"ID:ZA02/UFSaidaPais(Sigla da UF onde ocorrerá o embarque dos produtos) - Conteúdo inválido."}},
      {"CompraSoComPedido", 4.00, [](TNFe& n, TNFeW&) { n.compra.xPed = "P1"; },
       {"<compra><xPed>P1</xPed></compra>"}},
      {"CanaSoComSafra", 4.00, [](TNFe& n, TNFeW&) { n.cana.safra = "2024"; },
       {"<cana><safra>2024</safra><qTotMes>0.0000000000</qTotMes><qTotAnt>0.0000000000</qTotAnt>"
        "<qTotGer>0.0000000000</qTotGer><vFor>0.00</vFor><vTotDed>0.00</vTotDed><vLiqFor>0.00</vLiqFor></cana>"}},
      {"CanaComFornecimentos", 4.00,
       [](TNFe& n, TNFeW&) {
         // The harvest is enough to open the cana group, as the previous row shows, and the totals
         // then follow at zero.
         n.cana.safra = "2024";
         n.cana.qTotMes = 1.5;
         // The day becomes an attribute of forDia and the quantity its content, with ten decimals.
         n.cana.fordia.New() = {7, Cur(1.5)};
         for (int d = 0; d < 11; ++d) n.cana.deduc.New() = {"TAXA", Cur(1)};
       },
       {"<forDia dia=\"7\"><qtde>1.5000000000</qtde></forDia><qTotMes>1.5000000000</qTotMes>"}, {},
       {"ID:ZC10/deduc(Grupo de Deduções – Taxas e Contribuições) - Número de ocorrências maior que o máximo permitido - Máximo 10."}},
      {"ResponsavelComCodigo", 4.00,
       [](TNFe& n, TNFeW& w) {
         // The last two members, 99 and the text, must not reach the XML: the identifier and the
         // code set on the writer below are used instead, and 1 is written as 01.
         n.infRespTec = {"11222333000181", "SUPORTE", "a@b.com", "11999998888", 99, "ignorado"};
         w.IdCSRT = 1;
         // The code itself must never appear in the XML. Only a hash made from it and the access
         // key is written, which is why it is also listed among the forbidden texts.
         w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
       },
       {"<infRespTec><CNPJ>11222333000181</CNPJ><xContato>SUPORTE</xContato><email>a@b.com</email>"
        "<fone>11999998888</fone><idCSRT>01</idCSRT><hashCSRT>"},
       {"G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", "ignorado"}, {},
       [](const TNFe& n, const std::string& xml) {
         // Skips the three-letter prefix of the ID to get the bare access key. It reads the note
         // after generation and recomputes the hash from it, so the row needs no fixed expected
         // value.
         const std::string chave = n.infNFe.ID.substr(3);
         EXPECT_EQ(Entre(xml, "<hashCSRT>", "</hashCSRT>"), CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", chave));
       }},
      {"ResponsavelSemIdentificador", 4.00,
       [](TNFe& n, TNFeW& w) {
         n.infRespTec = {"11222333000181", "SUPORTE", "a@b.com", "11999998888", 0, ""};
         // With an identifier of 0 neither idCSRT nor the hash is written, although a code is set,
         // and the code must not leak either.
         w.CSRT = "SEGREDO";
       },
       {"<fone>11999998888</fone></infRespTec>"}, {"idCSRT", "hashCSRT", "SEGREDO"}},
      {"ResponsavelSoEm400", 3.10, [](TNFe& n, TNFeW&) { n.infRespTec.CNPJ = "11222333000181"; }, {}, {"infRespTec"}},
      {"NotaSemItens", 4.00, [](TNFe& n, TNFeW&) { n.Det = {}; }, {"</dest><total>"}, {"<det "},
       {"ID:H01/det(Detalhamento de Produtos e Serviços) - Nenhum valor informado."}},
      {"ItensAcimaDoMaximo", 4.00,
       [](TNFe& n, TNFeW&) {
         // Adds 990 items to the one in the base note, which gives 991 and is one over the limit.
         // The last one is still written and numbered 991.
         for (int i = 1; i < 991; ++i) NovoItem(n);
       },
       {"<det nItem=\"991\">"}, {},
       {"TAG: ID:H02/nItem(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 990."},
       [](const TNFe&, const std::string& xml) { EXPECT_EQ(Ocorrencias(xml, "<det nItem="), 991u); }},
  };
}

std::vector<CasoGrupo> TodosOsCasos() {
  std::vector<CasoGrupo> casos;
  // A new Casos function has to be added to this list, otherwise its rows compile but never run.
  for (auto grupo : {CasosProduto(), CasosEspecificos(), CasosICMS(), CasosICMSSemGrupo(), CasosTributos(),
                     CasosTotais(), CasosTransporte(), CasosPagamento(), CasosFechamento()})
    casos.insert(casos.end(), grupo.begin(), grupo.end());
  return casos;
}

// The parameter interface is added separately because TesteComFuso brings no parameter of its own;
// it supplies GetParam.
class GrupoDoEscritor : public TesteComFuso, public testing::WithParamInterface<CasoGrupo> {};

TEST_P(GrupoDoEscritor, EscreveEAlerta) {
  const CasoGrupo& c = GetParam();
  TNFe n;
  PreencherNota(n, c.versao);
  // The writer is built before the row's change because alterar needs both objects. Later changes
  // to the note still show in the XML, so the writer works on this note and n must outlive it.
  TNFeW w(n);
  c.alterar(n, w);
  const bool ok = w.GerarXml();
  const std::string& xml = w.Gerador.ArquivoFormatoXML;
  // These are non-fatal checks, so one run reports every missing fragment. The whole XML is
  // printed with each, since the cause often lies next to the expected place.
  for (const std::string& parte : c.contem) EXPECT_TRUE(Contem(xml, parte)) << parte << "\nin\n" << xml;
  for (const std::string& parte : c.naoContem) EXPECT_FALSE(Contem(xml, parte)) << parte;
  const auto& alertas = w.Gerador.ListaDeAlertas;
  // The number of alerts is compared first and each text afterwards. Either check alone would let
  // a missing or a surplus alert pass.
  EXPECT_EQ(alertas.size(), c.alertas.size()) << Listar(alertas);
  for (const std::string& alerta : c.alertas) EXPECT_TRUE(TemAlerta(alertas, alerta)) << alerta << "\n" << Listar(alertas);
  // Ties the return value to the list: GerarXml must return true exactly when no alert was raised.
  EXPECT_EQ(ok, alertas.empty());
  if (c.conferir) c.conferir(n, xml);
}

// The row name becomes the last part of the test name. GoogleTest accepts only letters, digits and
// underscores there and requires every name to be unique, so nome must follow both rules in all
// groups together. A single row can be run by filtering on
// Casos/GrupoDoEscritor.EscreveEAlerta/NotaSemItens.
INSTANTIATE_TEST_SUITE_P(Casos, GrupoDoEscritor, testing::ValuesIn(TodosOsCasos()),
                         [](const testing::TestParamInfo<CasoGrupo>& i) { return i.param.nome; });

}  // namespace
