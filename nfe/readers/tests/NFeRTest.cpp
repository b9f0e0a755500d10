// The NF-e XML reader on small documents: version branches, defaults of
// absent tags, lists, item taxes, protocol and the failures of bad input.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/tests/NotaTeste.h"
#include "nfe/readers/NFeR.h"
#include "platform/rtl/Strings.h"

using namespace nfe;
using namespace nfe_teste;

namespace {

// The key is the literal NFe followed by 44 digits. The reader keeps the prefix, so infNFe.ID is
// compared with this whole text.
constexpr const char* kId = "NFe35240311222333000181550010000001231456789129";

// The content goes in between the infNFe tags exactly as given, without escaping, so a caller can
// pass whole groups, CDATA or deliberately broken entities. The layout version defaults to 4.00;
// tests of older branches pass their own.
std::string Nota(const std::string& conteudo, const std::string& versao = "4.00") {
  // The XML declaration is exactly 38 characters long and nothing separates it from the NFe tag.
  // Other tests drop it with substr(38), so a change to its length breaks them.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
         "<infNFe versao=\"" + versao + "\" Id=\"" + kId + "\">" + conteudo + "</infNFe></NFe>";
}

// Here prod and imposto are inner XML, and an item without taxes still gets an empty imposto
// group. The number is written without leading zeros; the test that needs nItem 01 writes its det
// by hand.
std::string Item(int n, const std::string& prod, const std::string& imposto = "") {
  return "<det nItem=\"" + std::to_string(n) + "\"><prod>" + prod + "</prod><imposto>" + imposto + "</imposto></det>";
}

std::unique_ptr<TNFe> Ler(const std::string& xml) {
  // The note lives on the heap and is handed to the caller, while the reader that fills it through
  // a reference ends with this function.
  auto n = std::make_unique<TNFe>();
  TNFeR r(*n);
  // The text has to be in Leitor before LerXml runs, since LerXml takes no argument.
  r.Leitor.Arquivo(xml);
  // EXPECT is used because gtest's ASSERT macros return without a value and would not compile in a
  // function that returns a note.
  EXPECT_TRUE(r.LerXml());
  return n;
}

// One item whose imposto holds `imposto`; the note is of the given direction.
std::unique_ptr<TNFe> ComImposto(const std::string& imposto, const std::string& tpNF = "1") {
  // The empty total is essential: the reader yields no items for a note without totals, and
  // callers go straight to Det.Items(0).
  return Ler(Nota("<ide><tpNF>" + tpNF + "</tpNF></ide>" + Item(1, "<cProd>1</cProd>", imposto) + "<total/>"));
}

// Returns the message of the reader's own exception. An exception of another type is not caught,
// so it fails the calling test instead of passing as an expected error.
std::string Erro(const std::string& xml) {
  TNFe n;
  TNFeR r(n);
  r.Leitor.Arquivo(xml);
  try {
    r.LerXml();
  } catch (const EFiscDFeException& e) {
    return e.what();
  }
  // This marker contains none of the fragments that the tests search for, so a read that wrongly
  // succeeds fails the comparison and shows up in the output.
  return "<sem erro>";
}

}  // namespace

TEST(TNFeR, IdEVersaoDoInfNFe) {
  // An Id holding just the prefix counts as missing. These inputs have no xmlns at all, and the
  // reader still gets as far as checking the attributes.
  EXPECT_EQ(Erro("<NFe><infNFe versao=\"4.00\" Id=\"NFe\"></infNFe></NFe>"), "Não encontrei o atributo: Id");
  EXPECT_EQ(Erro("<NFe><infNFe Id=\"NFe1\"></infNFe></NFe>"), "Não encontrei o atributo: versao");
  // A version that is not a number gives the same message as an absent one.
  EXPECT_EQ(Erro("<NFe><infNFe versao=\"x\" Id=\"NFe1\"></infNFe></NFe>"), "Não encontrei o atributo: versao");
  EXPECT_EQ(Erro("<NFe><infNFe versao=\"4.00\"></infNFe></NFe>"), "Não encontrei o atributo: Id");
  // A decimal comma is accepted in the version: 4,00 reads as 4.0.
  auto n = Ler(Nota("", "4,00"));
  EXPECT_EQ(n->infNFe.ID, kId);
  EXPECT_DOUBLE_EQ(n->infNFe.Versao(), 4.0);
  // A processed note carries its own versao first: that of infNFe is read.
  n = Ler("<nfeProc versao=\"9.99\"><NFe><infNFe versao=\"3.10\" Id=\"NFe1\"></infNFe></NFe></nfeProc>");
  EXPECT_DOUBLE_EQ(n->infNFe.Versao(), 3.10);
}

TEST(TNFeR, IdePorVersao) {
  // This note has layout 4.00, where dhEmi carries date, time and offset. The absent tags each
  // have a default to check, and these are not uniformly the first or an empty value.
  auto n = Ler(Nota("<ide><cUF>35</cUF><cNF>00000000</cNF><dhEmi>2024-03-15T10:20:30-03:00</dhEmi></ide>"));
  EXPECT_EQ(n->Ide.indPag, TdfIndicadorPagamento::ipNenhum);
  // A cNF of all zeros is not stored as 0 but as the marker -2.
  EXPECT_EQ(n->Ide.cNF, -2);
  // The wall clock time is kept as written: 10:20:30 with offset -03:00 stays 10:20:30 and is not
  // shifted to UTC.
  EXPECT_EQ(n->Ide.dEmi, rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 20, 30));
  EXPECT_EQ(n->Ide.tpNF, TdfTipoNFe::tnEntrada);
  EXPECT_EQ(n->Ide.tpImp, TdfTipoImpressao::tiSemGeracao);
  // Layout 2.00 splits the moment into dEmi, dSaiEnt and hSaiEnt. The values of idDest and
  // indFinal differ from their defaults on purpose, so reading them by mistake would show.
  n = Ler(Nota("<ide><dEmi>2012-03-04</dEmi><dSaiEnt>2012-03-05</dSaiEnt><hSaiEnt>08:30:00</hSaiEnt>"
               "<idDest>2</idDest><indFinal>1</indFinal></ide>",
               "2.00"));
  EXPECT_EQ(n->Ide.dEmi, rtl::TDateTime::EncodeDate(2012, 3, 4));
  EXPECT_EQ(n->Ide.dSaiEnt, rtl::TDateTime::EncodeDate(2012, 3, 5));
  EXPECT_EQ(n->Ide.hSaiEnt, rtl::TDateTime::EncodeTime(8, 30, 0));
  EXPECT_EQ(n->Ide.idDest, TdfDestinoOperacao::doInterna);  // not a 2.00 tag
  EXPECT_EQ(n->Ide.indFinal, TdfConsumidorFinal::cfNao);
}

TEST(TNFeR, ReferenciasDeDocumentos) {
  // The three kinds of reference come in mixed order, each in its own NFref, and the list must
  // keep document order. The mod tag also occurs at several levels, which the checks below tell
  // apart.
  auto n = Ler(Nota("<ide><mod>55</mod><NFref><refNFP><cUF>35</cUF><AAMM>2403</AAMM><CPF>52998224725</CPF>"
                    "<IE>ISENTO</IE><mod>04</mod><serie>1</serie><nNF>7</nNF></refNFP></NFref>"
                    "<NFref><refECF><mod>2D</mod><nECF>001</nECF><nCOO>000123</nCOO></refECF></NFref>"
                    "<NFref><refNF><cUF>35</cUF><AAMM>2401</AAMM><CNPJ>11222333000181</CNPJ><mod>01</mod>"
                    "<serie>2</serie><nNF>9</nNF></refNF></NFref></ide>"));
  ASSERT_EQ(n->Ide.NFref.Count(), 3);
  const TRefNFP& p = n->Ide.NFref.Items(0).RefNFP;
  // The model of a refNFP is text but loses its leading zero, 04 becoming 4, whereas that of a
  // refNF is a number.
  EXPECT_EQ(p.modelo, "4");
  EXPECT_EQ(p.CNPJCPF, "52998224725");
  EXPECT_EQ(p.nNF, 7);
  // A reference of one kind leaves the other kinds of the same entry at their empty values.
  EXPECT_EQ(n->Ide.NFref.Items(0).RefECF.modelo, TdfECFModRef::ECFModRefVazio);
  EXPECT_EQ(n->Ide.NFref.Items(1).RefECF.modelo, TdfECFModRef::ECFModRef2D);
  EXPECT_EQ(n->Ide.NFref.Items(1).RefECF.nCOO, "000123");
  EXPECT_EQ(n->Ide.NFref.Items(2).RefNF.CNPJ, "11222333000181");
  EXPECT_EQ(n->Ide.NFref.Items(2).RefNF.modelo, 1);
  // The note's own model stays 55 although the references inside ide carry mod tags of their own.
  EXPECT_EQ(n->Ide.modelo, 55);
}

TEST(TNFeR, EnderecosELocais) {
  auto n = Ler(Nota("<dest><CNPJ>11222333000181</CNPJ><enderDest><xLgr>RUA</xLgr></enderDest></dest>"
                    "<retirada><CPF>52998224725</CPF><xLgr>ESTRADA</xLgr></retirada>"
                    "<autXML><CNPJ>11222333000181</CNPJ></autXML><autXML><CPF>52998224725</CPF></autXML>"));
  // The recipient's address gives no country, so the reader fills in 1058 and BRASIL. The retirada
  // place gets no such default and stays at 0 and empty text.
  EXPECT_EQ(n->Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(n->Dest.EnderDest.xPais, "BRASIL");
  // An absent indIEDest depends on the model: inContribuinte here, inNaoContribuinte for the model
  // 65 note below, where even the missing dest group gets its defaults.
  EXPECT_EQ(n->Dest.indIEDest, TdfindIEDest::inContribuinte);
  EXPECT_EQ(n->Retirada.CNPJCPF, "52998224725");
  EXPECT_EQ(n->Retirada.cPais, 0);
  EXPECT_EQ(n->Retirada.xPais, "");
  ASSERT_EQ(n->autXML.Count(), 2);
  EXPECT_EQ(n->autXML.Items(1).CNPJCPF, "52998224725");
  // A consumer note without recipient.
  n = Ler(Nota("<ide><mod>65</mod></ide>"));
  EXPECT_EQ(n->Dest.indIEDest, TdfindIEDest::inNaoContribuinte);
  EXPECT_EQ(n->Dest.EnderDest.cPais, 1058);
}

TEST(TNFeR, ItensNumeradosComoEscritos) {
  // The item numbers 5 and 9 have a gap, which shows that nItem comes from the attribute and not
  // from the position in the list.
  auto n = Ler(Nota(Item(5, "<cProd>A</cProd><xProd>OLEO\r\nLUBRIFICANTE</xProd>") + Item(9, "<cProd>B</cProd>") +
                    "<total/>"));
  ASSERT_EQ(n->Det.Count(), 2);
  EXPECT_EQ(n->Det.Items(0).Prod.nItem, 5);
  // The line break is removed and no space takes its place, so the two words join.
  EXPECT_EQ(n->Det.Items(0).Prod.xProd, "OLEOLUBRIFICANTE");
  EXPECT_EQ(n->Det.Items(1).Prod.nItem, 9);
  EXPECT_EQ(n->Det.Items(1).Prod.cProd, "B");
  EXPECT_EQ(n->Det.Items(0).Prod.IndTot, TdfIndicadorTotal::itNaoSomaTotalNFe);
  // A number with a leading zero still finds its item.
  n = Ler(Nota("<det nItem=\"01\"><prod><cProd>Z</cProd><indTot>1</indTot></prod></det><total/>"));
  ASSERT_EQ(n->Det.Count(), 1);
  EXPECT_EQ(n->Det.Items(0).Prod.nItem, 1);
  EXPECT_EQ(n->Det.Items(0).Prod.cProd, "Z");
  EXPECT_EQ(n->Det.Items(0).Prod.IndTot, TdfIndicadorTotal::itSomaTotalNFe);
  // No totals: no items.
  EXPECT_EQ(Ler(Nota(Item(1, "<cProd>A</cProd>")))->Det.Count(), 0);
}

TEST(TNFeR, ListasAninhadasDoProduto) {
  // Two DI groups with three and one adi show that each inner list is filled from its own parent.
  // A search over the whole item would give both declarations all four additions.
  auto n = Ler(Nota(Item(1,
                         "<cProd>1</cProd><NVE>AA0001</NVE><NVE>AA0002</NVE>"
                         "<DI><nDI>1</nDI><dDI>2024-03-01</dDI><adi><nAdicao>1</nAdicao></adi>"
                         "<adi><nAdicao>2</nAdicao></adi><adi><nAdicao>3</nAdicao></adi></DI>"
                         "<DI><nDI>2</nDI><adi><nAdicao>7</nAdicao></adi></DI>"
                         "<detExport><nDraw>20240000001</nDraw></detExport>"
                         "<comb><cProdANP>320102001</cProdANP><UFCons>SP</UFCons></comb>") +
                    "<total/>"));
  const TProd& p = n->Det.Items(0).Prod;
  ASSERT_EQ(p.NVE.Count(), 2);
  EXPECT_EQ(p.NVE.Items(1).Nve, "AA0002");
  ASSERT_EQ(p.DI.Count(), 2);
  EXPECT_EQ(p.DI.Items(0).adi.Count(), 3);
  EXPECT_EQ(p.DI.Items(0).adi.Items(2).nAdicao, 3);
  ASSERT_EQ(p.DI.Items(1).adi.Count(), 1);
  EXPECT_EQ(p.DI.Items(1).adi.Items(0).nAdicao, 7);
  // The second DI has no tpViaTransp, and the absent tag reads as tvMaritima.
  EXPECT_EQ(p.DI.Items(1).tpViaTransp, TdfTipoViaTransp::tvMaritima);
  ASSERT_EQ(p.detExport.Count(), 1);
  EXPECT_EQ(p.detExport.Items(0).nDraw, "20240000001");
  EXPECT_EQ(p.detExport.Items(0).nRE, "");
  EXPECT_EQ(p.comb.UFcons, "SP");
  // The state of comb must not spill into the nested ICMSCons group, which is absent here.
  EXPECT_EQ(p.comb.ICMSCons.UFcons, "");
}

TEST(TNFeR, CamposDeQuatroPontoZeroNaoLidosEmTresPontoDez) {
  const std::string prod = "<cProd>1</cProd><CEST>0600100</CEST><indEscala>S</indEscala><cBenef>SP070050</cBenef>"
                           "<gCred><cCredPresumido>SP1</cCredPresumido><pCredPresumido>2.50</pCredPresumido>"
                           "<vCredPresumido>1.00</vCredPresumido></gCred>";
  // The same product is read under both layouts. In 3.10 the tags from indEscala on are ignored
  // even though they are present, while CEST is read.
  auto n = Ler(Nota(Item(1, prod) + "<total/>", "3.10"));
  const TProd& p = n->Det.Items(0).Prod;
  EXPECT_EQ(p.CEST, "0600100");
  EXPECT_EQ(p.indEscala, TdfIndEscala::ieNenhum);
  EXPECT_EQ(p.cBenef, "");
  EXPECT_EQ(p.CredPresumido.Count(), 0);
  // Assigning the new note destroys the first one, so p must not be used after this line; q is
  // taken from the new note.
  n = Ler(Nota(Item(1, prod) + "<total/>"));
  const TProd& q = n->Det.Items(0).Prod;
  EXPECT_EQ(q.indEscala, TdfIndEscala::ieRelevante);
  ASSERT_EQ(q.CredPresumido.Count(), 1);
  EXPECT_DOUBLE_EQ(q.CredPresumido.Items(0).pCredPresumido, 2.5);
}

TEST(TNFeR, ICMSPelasTagsEPelosGruposDePartilhaERepasse) {
  using enum TdfCSTIcms;
  auto n = ComImposto("<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10.00</pRedBC>"
                      "<vBC>18.90</vBC><pICMS>18.00</pICMS><vICMS>3.40</vICMS></ICMS20></ICMS>");
  const TICMS& i = n->Det.Items(0).Imposto.ICMS;
  EXPECT_EQ(i.CST, cst20);
  EXPECT_EQ(i.modBC, TdfDeterminacaoBaseIcms::dbiValorOperacao);
  EXPECT_EQ(i.vICMS, Cur(3.40));
  EXPECT_EQ(i.vBCST, rtl::Currency());
  // A missing code has a marker of its own, so it cannot be confused with a real first value of
  // the enumeration. Missing amounts such as vBCST are simply zero.
  EXPECT_EQ(i.modBCST, ValorNaoInformado<TdfDeterminacaoBaseIcmsST>);
  EXPECT_EQ(i.motDesICMS, ValorNaoInformado<TdfMotivoDesoneracaoICMS>);
  EXPECT_EQ(i.indDeduzDeson, TIndicadorEx::tieNenhum);
  struct Caso {
    const char* grupo;
    const char* cst;
    TdfCSTIcms esperado;
  };
  // The group tag decides together with the code: CST 10 gives cstPart10 inside ICMSPart but cst10
  // inside ICMS10, and 41 gives cstRep41 in ICMSST but cst41 in ICMS40. Naming Caso in the first
  // entry lets the compiler deduce the list type for the bare braces after it.
  for (const Caso& c : {Caso{"ICMSPart", "10", cstPart10}, {"ICMSPart", "90", cstPart90}, {"ICMSST", "41", cstRep41},
                        {"ICMSST", "60", cstRep60}, {"ICMS40", "41", cst41}, {"ICMS10", "10", cst10}}) {
    const std::string g = c.grupo;
    n = ComImposto("<ICMS><" + g + "><orig>0</orig><CST>" + c.cst + "</CST></" + g + "></ICMS>");
    EXPECT_EQ(n->Det.Items(0).Imposto.ICMS.CST, c.esperado) << g << " " << c.cst;
  }
  n = ComImposto("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>");
  // A CSOSN group has no CST, so CST is cstVazio and the code goes to CSOSN alone.
  EXPECT_EQ(n->Det.Items(0).Imposto.ICMS.CST, cstVazio);
  EXPECT_EQ(n->Det.Items(0).Imposto.ICMS.CSOSN, TdfCSOSNIcms::csosn102);
  n = ComImposto("<ICMS><ICMS15><CST>15</CST><pRedAdRem>0</pRedAdRem><motRedAdRem>9</motRedAdRem>"
                 "<vICMSDeson>1.00</vICMSDeson><indDeduzDeson>1</indDeduzDeson></ICMS15></ICMS>");
  EXPECT_EQ(n->Det.Items(0).Imposto.ICMS.motRedAdRem, TmotRedAdRem::motTranspColetivo);
  EXPECT_EQ(n->Det.Items(0).Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieSim);
}

TEST(TNFeR, IPIPeloGrupoOuPelaDirecaoDaNota) {
  // The note is an entry, whose fallback would be ipi03. Getting ipi53 therefore proves that the
  // CST written in IPINT wins over the direction.
  auto n = ComImposto("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>", "0");
  EXPECT_EQ(n->Det.Items(0).Imposto.IPI.CST, TdfCstIpi::ipi53);
  // With neither IPINT nor IPITrib the direction chooses: tpNF 0 gives ipi03 and tpNF 1 gives
  // ipi53.
  EXPECT_EQ(ComImposto("<IPI><cEnq>999</cEnq></IPI>", "0")->Det.Items(0).Imposto.IPI.CST, TdfCstIpi::ipi03);
  EXPECT_EQ(ComImposto("<IPI><cEnq>999</cEnq></IPI>", "1")->Det.Items(0).Imposto.IPI.CST, TdfCstIpi::ipi53);
  n = ComImposto("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>10.00</vBC><pIPI>5.00</pIPI><vIPI>0.50</vIPI>"
                 "</IPITrib></IPI><PIS><PISNT><CST>07</CST></PISNT></PIS><PISST><vBC>1.00</vBC></PISST>");
  EXPECT_EQ(n->Det.Items(0).Imposto.IPI.CST, TdfCstIpi::ipi50);
  EXPECT_EQ(n->Det.Items(0).Imposto.IPI.vIPI, Cur(0.5));
  EXPECT_EQ(n->Det.Items(0).Imposto.PIS.CST, TdfCstPis::pis07);
  EXPECT_EQ(n->Det.Items(0).Imposto.PIS.vBC, rtl::Currency());  // not PISST's
  EXPECT_EQ(n->Det.Items(0).Imposto.PISST.vBc, Cur(1));
  // Without an IPI group the item keeps what it held.
  EXPECT_EQ(ComImposto("")->Det.Items(0).Imposto.IPI.CST, TdfCstIpi::ipi00);
}

TEST(TNFeR, PagamentosPorVersao) {
  // In layout 4.00 one pag holds several detPag and a single vTroco, which belongs to the list and
  // not to an item. The first payment has no card, the second has one, so both branches are
  // covered.
  auto n = Ler(Nota("<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag><detPag><indPag>0</indPag>"
                    "<tPag>03</tPag><vPag>20.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>11222333000181</CNPJ>"
                    "<tBand>01</tBand><cAut>123</cAut></card></detPag><vTroco>5.00</vTroco></pag>"));
  ASSERT_EQ(n->pag.Count(), 2);
  EXPECT_EQ(n->pag.vTroco, Cur(5));
  EXPECT_EQ(n->pag.Items(0).tBand, ValorNaoInformado<TdfBandeiraCartao>);
  EXPECT_EQ(n->pag.Items(0).indPag, TdfIndicadorPagamento::ipNenhum);
  const TpagCollectionItem& cartao = n->pag.Items(1);
  EXPECT_EQ(cartao.tPag, TdfFormaPagamento::fpCartaoCredito);
  EXPECT_EQ(cartao.tpIntegra, TtpIntegra::tiPagIntegrado);
  EXPECT_EQ(cartao.tBand, TdfBandeiraCartao::bcVisa);
  EXPECT_EQ(cartao.cAut, "123");
  // In 3.10 there is no detPag: each repeated pag is itself one payment.
  n = Ler(Nota("<pag><tPag>01</tPag><vPag>1.00</vPag></pag><pag><tPag>02</tPag><vPag>2.00</vPag></pag>", "3.10"));
  ASSERT_EQ(n->pag.Count(), 2);
  EXPECT_EQ(n->pag.Items(1).tPag, TdfFormaPagamento::fpCheque);
  // Layout 2.00 has no payment group: the list keeps what it held.
  TNFe nota;
  // The entry put in beforehand makes the difference visible between a list left alone and one
  // that was cleared or refilled.
  nota.pag.New().vPag = Cur(7);
  TNFeR r(nota);
  r.Leitor.Arquivo(Nota("<pag><tPag>02</tPag></pag>", "2.00"));
  r.LerXml();
  ASSERT_EQ(nota.pag.Count(), 1);
  EXPECT_EQ(nota.pag.Items(0).vPag, Cur(7));
}

TEST(TNFeR, CobrancaTotaisEGruposFinais) {
  auto n = Ler(Nota("<total><ISSQNtot><vServ>10.00</vServ></ISSQNtot></total><cobr><fat><nFat>1</nFat>"
                    "<vLiq>30.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-04-15</dVenc><vDup>10.00</vDup></dup>"
                    "<dup><nDup>002</nDup></dup><dup><nDup>003</nDup></dup></cobr>"
                    "<infAdic><obsCont xCampo=\"Vendedor\"><xTexto>JOSE</xTexto></obsCont></infAdic>"
                    "<cana><forDia dia=\"3\"><qtde>10.5000000000</qtde></forDia></cana>",
                    "3.10"));
  // ISSQNtot is present but without cRegTrib, which then reads as RTISSNenhum.
  EXPECT_EQ(n->Total.ISSQNtot.cRegTrib, TdfRegTribISSQN::RTISSNenhum);
  EXPECT_EQ(n->Cobr.Fat.vLiq, Cur(30));
  ASSERT_EQ(n->Cobr.Dup.Count(), 3);
  EXPECT_EQ(n->Cobr.Dup.Items(0).dVenc, rtl::TDateTime::EncodeDate(2024, 4, 15));
  EXPECT_EQ(n->Cobr.Dup.Items(2).nDup, "003");
  ASSERT_EQ(n->InfAdic.obsCont.Count(), 1);
  EXPECT_EQ(n->InfAdic.obsCont.Items(0).xCampo, "Vendedor");
  ASSERT_EQ(n->cana.fordia.Count(), 1);
  EXPECT_EQ(n->cana.fordia.Items(0).dia, 3);
  // The quantity is written with ten decimals and still reads as exactly 10.5.
  EXPECT_EQ(n->cana.fordia.Items(0).qtde, Cur(10.5));
  // Without cobr the billing keeps what it held.
  TNFe nota;
  nota.Cobr.Fat.nFat = "9";
  TNFeR r(nota);
  r.Leitor.Arquivo(Nota(""));
  r.LerXml();
  EXPECT_EQ(nota.Cobr.Fat.nFat, "9");
}

TEST(TNFeR, ProtocoloESuplementoDaNFCe) {
  const std::string nfe = Nota("") ;
  // An XML declaration may stand only at the start of a document, so the note is cut from its NFe
  // tag before it is wrapped.
  const std::string proc =
      "<nfeProc versao=\"4.00\">" + nfe.substr(nfe.find("<NFe")) +
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>3524</chNFe><dhRecbto>2024-03-15T10:21:05-03:00"
      "</dhRecbto><nProt>135240000123456</nProt><digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso"
      "</xMotivo></infProt></protNFe></nfeProc>";
  auto n = Ler(proc);
  EXPECT_EQ(n->ProcNFe.nProt, "135240000123456");
  EXPECT_EQ(n->ProcNFe.cStat, 100);
  EXPECT_EQ(n->ProcNFe.tpAmb, TdfTipoAmbiente::taHomologacao);
  EXPECT_EQ(n->ProcNFe.dhRecbto, rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 21, 5));
  // A bare note has no protNFe, so the protocol number stays empty.
  EXPECT_EQ(Ler(nfe)->ProcNFe.nProt, "");

  // The text starts with the closing infNFe tag that it replaces, which makes infNFeSupl a sibling
  // after infNFe. One address uses CDATA with a raw ampersand and the other an escaped one; both
  // must come out with a plain ampersand.
  const std::string supl = "</infNFe><infNFeSupl><qrCode><![CDATA[https://nfce.sp.gov.br/qrcode?p=1|2&x=3]]>"
                           "</qrCode><urlChave>https://a.b/c?d=1&amp;e=2</urlChave></infNFeSupl>";
  std::string xml = Nota("");
  xml.replace(xml.find("</infNFe>"), 9, supl);
  n = Ler(xml);
  EXPECT_EQ(n->infNFeSupl.qrCode, "https://nfce.sp.gov.br/qrcode?p=1|2&x=3");
  EXPECT_EQ(n->infNFeSupl.urlChave, "https://a.b/c?d=1&e=2");
}

TEST(TNFeR, ConversoesQueFalhamTerminamALeituraComErroClaro) {
  // February 30 has the right shape but is no real date. In this test the conversion errors must
  // name the tag or attribute at fault.
  EXPECT_NE(Erro(Nota("<ide><dhEmi>2024-02-30T10:00:00-03:00</dhEmi></ide>")).find("dhEmi"), std::string::npos);
  EXPECT_NE(Erro(Nota("<transp><retTransp><cMunFG>X</cMunFG></retTransp></transp>")).find("cMunFG"),
            std::string::npos);
  EXPECT_NE(Erro(Nota("<cana><forDia dia=\"x\"><qtde>1</qtde></forDia></cana>")).find("dia"), std::string::npos);
  // A bad item number stops the read after the items before it.
  TNFe n;
  TNFeR r(n);
  r.Leitor.Arquivo(Nota(Item(1, "<cProd>A</cProd>") + "<det nItem=\"x\"><prod/></det><total/>"));
  EXPECT_THROW(r.LerXml(), EFiscDFeException);
  // There is no rollback: item 1 remains in the note after the exception, so a caller must not
  // treat a note from a failed read as complete or untouched.
  EXPECT_EQ(n.Det.Count(), 1);
  // Twenty digits exceed even an unsigned 64-bit integer, so the amount must be refused and not
  // wrapped or clipped.
  EXPECT_NE(Erro(Nota("<total><ICMSTot><vNF>55555555555555555555</vNF></ICMSTot></total>")).find("vNF"),
            std::string::npos);
  // Far over any real document.
  EXPECT_NE(Erro(std::string(40u * 1024 * 1024, ' ')).find("limite"), std::string::npos);
}

TEST(TNFeR, DeclaracoesEEntidadesNaoSaoExpandidas) {
  // The declaration from Nota is cut off, because the DOCTYPE has to come between a declaration
  // and the root element. The entity is declared here, so the refusal must come from the DTD
  // itself and not from an unknown name.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                          Nota("<emit><xNome>&x;</xNome></emit>").substr(38);
  EXPECT_NE(Erro(xml).find("DTD"), std::string::npos) << Erro(xml);
}

TEST(TNFeR, SoUmaNFeInteiraEBemFormadaELida) {
  const std::string nota = Nota("<ide><nNF>1</nNF></ide>" + Item(1, "<cProd>A</cProd>") +
                                "<total><ICMSTot><vNF>150.00</vNF></ICMSTot></total>");
  std::string outroNamespace = nota;
  // The search text and its replacement cover the same ten characters, changing only the end of
  // the namespace address.
  outroNamespace.replace(outroNamespace.find("inf.br/nfe"), 10, "inf.br/xyz");
  std::string comPrefixo = Nota("<ide><nNF>1</nNF></ide>");
  // The first replacement also turns closing tags into <nfe:/x>, which the second repairs to
  // </nfe:x>. The next line restores the XML declaration and binds the namespace to the prefix, so
  // the result is well formed and refused for its prefix alone.
  comPrefixo = rtl::ReplaceAll(rtl::ReplaceAll(comPrefixo, "<", "<nfe:"), "<nfe:/", "</nfe:");
  comPrefixo = rtl::ReplaceAll(rtl::ReplaceAll(comPrefixo, "<nfe:?xml", "<?xml"), " xmlns=", " xmlns:nfe=");
  // Each case pairs an input with a fragment its message must contain. The cut inside vNF keeps 15
  // of 150.00, a plausible amount that must not be accepted as the total.
  const struct {
    const char* caso;
    std::string xml;
    const char* motivo;
  } casos[] = {
      {"vazio", "", "mal formado"},
      {"cortada dentro de vNF", nota.substr(0, nota.find("<vNF>") + 7), "mal formado"},
      {"cortada antes de </infNFe>", nota.substr(0, nota.find("</infNFe>")), "mal formado"},
      {"sem </NFe>", nota.substr(0, nota.find("</NFe>")), "mal formado"},
      {"evento", "<evento versao=\"1.00\"><infEvento Id=\"ID1101113524\"><cOrgao>35</cOrgao></infEvento></evento>",
       "não é uma NF-e"},
      {"pedido de inutilização",
       "<inutNFe versao=\"4.00\"><infInut Id=\"ID35241122233300018155001000000025000000027\"><ano>24</ano>"
       "</infInut></inutNFe>",
       "não é uma NF-e"},
      {"nota sem infNFe", "<NFe><Id>NFe1</Id><versao>4.00</versao></NFe>", "infNFe"},
      {"outro namespace", outroNamespace, "namespace"},
      {"elementos com prefixo", comPrefixo, "prefixo"},
      {"entidade não declarada", Nota("<emit><xNome>&i;NF-E</xNome></emit>"), "mal formado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const std::string erro = Erro(c.xml);
    EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
  }
  // The uncut note must read, otherwise the refusals above would prove little. The scaled value
  // has four decimals: 1500000 stands for 150.00.
  EXPECT_EQ(Ler(nota)->Total.ICMSTot.vNF, rtl::Currency::FromScaled(1500000));
  // A note wrapped in nfeProc is accepted as well, even with an empty protNFe.
  EXPECT_EQ(Ler("<nfeProc versao=\"4.00\">" + nota.substr(38) + "<protNFe/></nfeProc>")->Ide.nNF, 1);
}

TEST(TNFeR, NoMaximoNovecentosENoventaItens) {
  std::string itens;
  // Exactly 990 items still read; adding number 991 fails the whole read with a message that names
  // the limit.
  for (int i = 1; i <= 990; ++i) itens += Item(i, "<cProd>" + std::to_string(i) + "</cProd>");
  EXPECT_EQ(Ler(Nota(itens + "<total/>"))->Det.Count(), 990);
  const std::string erro = Erro(Nota(itens + Item(991, "<cProd>X</cProd>") + "<total/>"));
  EXPECT_NE(erro.find("990"), std::string::npos) << erro;
}

TEST_F(TesteComFuso, CampoDeObservacaoComCaractereDeControleAindaFazUmaNotaLegivel) {
  TNFe original;
  PreencherNota(original);
  TobsContCollectionItem& obs = original.InfAdic.obsCont.New();
  // The vertical tab is not allowed in XML 1.0. After writing and reading back it is gone, and the
  // letters on both sides join.
  obs.xCampo = "Placa\vVeiculo";
  obs.xTexto = "ABC1D23";
  TNFeW w(original);
  w.GerarXml();
  auto lida = Ler(w.Gerador.ArquivoFormatoXML);
  ASSERT_EQ(lida->InfAdic.obsCont.Count(), 1);
  EXPECT_EQ(lida->InfAdic.obsCont.Items(0).xCampo, "PlacaVeiculo");
  EXPECT_EQ(lida->InfAdic.obsCont.Items(0).xTexto, "ABC1D23");
}

TEST_F(TesteComFuso, NotaCortadaEmQualquerPontoNaoDerruba) {
  TNFe original;
  PreencherNota(original);
  Assinar(original);
  TNFeW w(original);
  w.GerarXml();
  const std::string xml = w.Gerador.ArquivoFormatoXML;
  // Cuts are taken every 7 bytes from the empty text on, so they fall inside tags, values and the
  // signature alike. The full length itself is tried only when it is a multiple of 7.
  for (std::size_t corte = 0; corte <= xml.size(); corte += 7) {
    const std::string parte = xml.substr(0, corte);
    // A fresh note and reader for each cut keep what a failed read left behind out of the next
    // one.
    TNFe n;
    TNFeR r(n);
    r.Leitor.Arquivo(parte);
    // A cut note is never taken for a note: only the whole text reads.
    if (rtl::Trim(parte) != rtl::Trim(xml)) {
      EXPECT_THROW(r.LerXml(), EFiscDFeException) << corte;
    } else {
      EXPECT_TRUE(r.LerXml());
    }
  }
}
