// Code tables: every table read and written back, the layout's own codes
// taken from the official schemas, and the special members.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <set>
#include <string>
#include <vector>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/TabelasImpostos.h"
#include "nfe/model/TabelasPagamento.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "tests/TestSupport.h"

using namespace nfe;

namespace {

// Every code that reads reads with ok true, and the member it gives writes a
// code that reads back as the same member: no code is shadowed by another
// entry and no member is lost between the two directions.
template <class E>
class IdaEVolta : public testing::Test {};

using Tabelas = testing::Types<
    TdfIndicadorPagamento, TdfTipoImpressao, TdfTipoEmissao, TdfTipoAmbiente, TdfProcessoEmissao, TdfCRT,
    TdfECFModRef, TdfDestinoOperacao, TdfConsumidorFinal, TdfPresencaComprador, TdfindIEDest, TdfTipoNFe,
    TdfFinalidadeNFe, TdfModeloDF, TAutorizacao, TindIntermed, TdfOrigemMercadoria, TdfCSTIcms, TdfCSOSNIcms,
    TdfDeterminacaoBaseIcms, TdfDeterminacaoBaseIcmsST, TdfMotivoDesoneracaoICMS, TdfIndicadorTotal,
    TIndSomaPISST, TIndSomaCOFINSST, TdfCstIpi, TdfCstPis, TdfCstCofins, TdfISSQNcSitTrib, TdfRegTribISSQN,
    TdfindISS, TdfindIncentivo, TmotRedAdRem, TdfIndicadorProcesso, TtpAto, TindImport, TIndicadorEx,
    TdfTipoViaTransp, TdfTipoIntermedio, TdfFormaPagamento, TdfBandeiraCartao, TtpIntegra, TdfModalidadeFrete,
    TdfTipoOperacao, TdfCondicaoVeiculo, TdfTipoArma, TdfIndEscala, TdfTipoAutor, TdfIndOperacao, TSituacaoDFe,
    TpcteModal, TdfTpEvento, TLayOut, TSchemaDFe, TSchemaNFe>;
// Runs the test below once for each type in the list. A new code table is covered only after its
// enumeration is added there.
TYPED_TEST_SUITE(IdaEVolta, Tabelas);

TYPED_TEST(IdaEVolta, TextoEnumeradoTexto) {
  // The same table serves the reads and the writes below, so both directions are judged on the
  // same entries.
  const auto tabela = TabelaDoEnumerado<TypeParam>();
  // With an empty table the loop would check nothing and still pass, so the test stops here.
  ASSERT_FALSE(tabela.empty());
  for (const auto& e : tabela) {
    // Entries used only for writing are not meant to be read, so the round trip does not start
    // from them.
    if (e.uso == TUsoCodigo::Escrita) continue;
    bool ok = false;
    const TypeParam lido = EnumeradoDoTexto(ok, e.codigo, tabela);
    EXPECT_TRUE(ok) << e.codigo;
    // Casting to int lets a failure print the member's number, since a scoped enumeration has no
    // text form of its own.
    EXPECT_EQ(static_cast<int>(lido), static_cast<int>(e.valor)) << "code '" << e.codigo << "'";
    const std::string escrito = TextoDoEnumerado(lido, tabela);
    if (e.uso == TUsoCodigo::Ambos) {
      EXPECT_EQ(escrito, e.codigo);
    }
    // A code read only as an alias writes the member's own code, which reads as
    // the plain member of that code.
    bool okEscrito = false;
    // An alias need not come back to its own member. "90part" reads as cstPart90, which writes
    // "90", and "90" reads as cst90. The member is therefore compared below only for entries used
    // both ways.
    const TypeParam relido = EnumeradoDoTexto(okEscrito, escrito, tabela);
    EXPECT_TRUE(okEscrito) << escrito;
    if (e.uso == TUsoCodigo::Ambos) {
      EXPECT_EQ(static_cast<int>(relido), static_cast<int>(lido));
    }
  }
  // Starts as true so that the failed read has to clear it.
  bool ok = true;
  EnumeradoDoTexto(ok, "código que não existe", tabela);
  EXPECT_FALSE(ok);
}

// ---- The layout's codes in the official schemas ----

class SchemaNFe {
public:
  // Without a schema folder both documents stay null and Disponivel answers false, so the test can
  // skip itself. The files are parsed once here and queried many times afterwards.
  SchemaNFe() {
    const auto pasta = testing_support::NfeSchemasDir();
    if (pasta.empty()) return;
    // A file that cannot be read or parsed also leaves its pointer null. XML_PARSE_NONET keeps
    // libxml2 off the network.
    leiaute_ = xmlReadFile((pasta / "leiauteNFe_v4.00.xsd").string().c_str(), nullptr, XML_PARSE_NONET);
    tipos_ = xmlReadFile((pasta / "tiposBasico_v4.00.xsd").string().c_str(), nullptr, XML_PARSE_NONET);
  }
  // xmlFreeDoc accepts null, so an object that loaded nothing needs no test here.
  ~SchemaNFe() {
    xmlFreeDoc(leiaute_);
    xmlFreeDoc(tipos_);
  }
  bool Disponivel() const { return leiaute_ && tipos_; }

  // Enumerated values of the elements named `elemento` below an element named
  // `pai` (any depth), following named simple types into both schema files.
  std::set<std::string> Valores(const std::string& pai, const std::string& elemento) const {
    // A set, because the same code can turn up in several matching elements or types.
    std::set<std::string> valores;
    // "ide": the element whose nearest enclosing element is ide; "ICMS//": at
    // any depth below ICMS; "type:TIpi": inside that named complex type.
    std::string base;
    // With "type:TIpi" and "CST" the path becomes
    // //xs:complexType[@name='TIpi']//xs:element[@name='CST']. substr(5) drops the "type:" mark.
    if (pai.rfind("type:", 0) == 0) {
      base = "//xs:complexType[@name='" + pai.substr(5) + "']//xs:element[@name='" + elemento + "']";
    } else {
      // "ICMS//" has six characters; the last two are the mark and the first four the name. The
      // size test keeps a bare "//" from leaving an empty name.
      const bool qualquerNivel = pai.size() > 2 && pai.substr(pai.size() - 2) == "//";
      const std::string nomePai = qualquerNivel ? pai.substr(0, pai.size() - 2) : pai;
      // On the ancestor axis positions count outwards, so [1] is the nearest enclosing element.
      // The name test comes after it and so looks at that element alone; without [1] an ancestor
      // at any level with that name will do.
      base = "//xs:element[@name='" + elemento + "'][ancestor::xs:element" + (qualquerNivel ? "" : "[1]") +
             "[@name='" + nomePai + "']]";
    }
    // Values listed inside the element's own declaration. Those that come from a named type are
    // gathered by the loop below, and the two sources are merged.
    for (const auto& v : Consulta(leiaute_, base + "//xs:enumeration/@value")) valores.insert(v);
    for (const auto& tipo : Consulta(leiaute_, base + "/@type")) {
      // Removes a namespace prefix. Without a colon find gives npos, and npos + 1 wraps to 0, so
      // the whole name is kept.
      const std::string nome = tipo.substr(tipo.find(':') + 1);
      // The named type may be defined in either file, so both are searched. A built-in type such
      // as xs:string matches no simpleType and adds nothing. Only enumerations written inside the
      // named type are taken; a base type it refers to is not followed.
      for (xmlDocPtr doc : {leiaute_, tipos_})
        for (const auto& v : Consulta(doc, "//xs:simpleType[@name='" + nome + "']//xs:enumeration/@value"))
          valores.insert(v);
    }
    return valores;
  }

private:
  // Returns the text of each node the expression selects, in a fresh context per query; no match
  // gives an empty vector.
  static std::vector<std::string> Consulta(xmlDocPtr doc, const std::string& xpath) {
    std::vector<std::string> r;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    // XPath knows only prefixes registered in its context, whatever the document declares, so
    // without this line the "xs:" paths would not evaluate.
    xmlXPathRegisterNs(ctx, BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    xmlXPathObjectPtr obj = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx);
    // The object is null when the expression cannot be evaluated, and its node set may be null
    // when nothing matches.
    if (obj && obj->nodesetval)
      for (int i = 0; i < obj->nodesetval->nodeNr; ++i) {
        // xmlNodeGetContent returns memory that the caller owns; it is copied into the vector
        // before being freed.
        xmlChar* t = xmlNodeGetContent(obj->nodesetval->nodeTab[i]);
        r.emplace_back(reinterpret_cast<const char*>(t));
        xmlFree(t);
      }
    xmlXPathFreeObject(obj);
    xmlXPathFreeContext(ctx);
    return r;
  }
  // Both documents belong to this object from constructor to destructor, and the queries only
  // borrow them. Pass the object by reference, as the check below does.
  xmlDocPtr leiaute_ = nullptr;
  xmlDocPtr tipos_ = nullptr;
};

// Takes the codes the schema allows for one field and requires that each is read by the table of E
// and written back unchanged. This catches a code missing from the table, which the round trip
// over the table's own entries cannot notice. Codes in ignorar are passed over.
template <class E>
void ConfereCodigosDoLeiaute(const SchemaNFe& schema, const std::string& pai, const std::string& elemento,
                             std::set<std::string> ignorar = {}) {
  // Many fields go through this one function, so the trace puts the parent and element names into
  // each failure.
  SCOPED_TRACE(pai + "/" + elemento);
  const auto valores = schema.Valores(pai, elemento);
  // No values means that the parent or element name matched nothing, and the loop would then pass
  // without checking. ASSERT leaves only this function, so the caller goes on to the next field.
  ASSERT_FALSE(valores.empty());
  for (const auto& v : valores) {
    if (ignorar.count(v)) continue;
    bool ok = false;
    const E lido = EnumeradoDoTexto(ok, v, TabelaDoEnumerado<E>());
    EXPECT_TRUE(ok) << elemento << " = " << v;
    EXPECT_EQ(TextoDoEnumerado(lido, TabelaDoEnumerado<E>()), v) << elemento;
  }
}

TEST(Vocabulario, CodigosDoLeiaute400NosSchemasOficiais) {
  // Parsed once and shared by the calls below.
  const SchemaNFe schema;
  if (!schema.Disponivel()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  ConfereCodigosDoLeiaute<TdfTipoAmbiente>(schema, "ide", "tpAmb");
  ConfereCodigosDoLeiaute<TdfTipoEmissao>(schema, "ide", "tpEmis");
  ConfereCodigosDoLeiaute<TdfTipoImpressao>(schema, "ide", "tpImp");
  ConfereCodigosDoLeiaute<TdfProcessoEmissao>(schema, "ide", "procEmi");
  ConfereCodigosDoLeiaute<TdfDestinoOperacao>(schema, "ide", "idDest");
  ConfereCodigosDoLeiaute<TdfConsumidorFinal>(schema, "ide", "indFinal");
  ConfereCodigosDoLeiaute<TdfPresencaComprador>(schema, "ide", "indPres");
  ConfereCodigosDoLeiaute<TindIntermed>(schema, "ide", "indIntermed");
  ConfereCodigosDoLeiaute<TdfTipoNFe>(schema, "ide", "tpNF");
  ConfereCodigosDoLeiaute<TdfFinalidadeNFe>(schema, "ide", "finNFe");
  // "mod" also occurs under refECF, with other codes. Matching the nearest enclosing element keeps
  // the two lists apart, and each is checked against its own enumeration.
  ConfereCodigosDoLeiaute<TdfModeloDF>(schema, "ide", "mod");
  ConfereCodigosDoLeiaute<TdfECFModRef>(schema, "refECF", "mod");
  // CRT 4 (MEI) came to the layout after the regimes this program issues under.
  ConfereCodigosDoLeiaute<TdfCRT>(schema, "emit", "CRT", {"4"});
  ConfereCodigosDoLeiaute<TdfindIEDest>(schema, "dest", "indIEDest");
  ConfereCodigosDoLeiaute<TdfOrigemMercadoria>(schema, "ICMS00", "orig");
  // The tax fields sit in groups one level down, such as ICMS00, so the lookup has to accept any
  // depth below ICMS.
  ConfereCodigosDoLeiaute<TdfDeterminacaoBaseIcms>(schema, "ICMS//", "modBC");
  ConfereCodigosDoLeiaute<TdfDeterminacaoBaseIcmsST>(schema, "ICMS//", "modBCST");
  ConfereCodigosDoLeiaute<TdfMotivoDesoneracaoICMS>(schema, "ICMS//", "motDesICMS");
  ConfereCodigosDoLeiaute<TdfCSOSNIcms>(schema, "ICMS//", "CSOSN");
  ConfereCodigosDoLeiaute<TdfIndicadorTotal>(schema, "prod", "indTot");
  ConfereCodigosDoLeiaute<TdfIndEscala>(schema, "prod", "indEscala");
  ConfereCodigosDoLeiaute<TdfTipoViaTransp>(schema, "DI", "tpViaTransp");
  ConfereCodigosDoLeiaute<TdfTipoIntermedio>(schema, "DI", "tpIntermedio");
  ConfereCodigosDoLeiaute<TdfTipoOperacao>(schema, "veicProd", "tpOp");
  ConfereCodigosDoLeiaute<TdfCondicaoVeiculo>(schema, "veicProd", "condVeic");
  ConfereCodigosDoLeiaute<TdfTipoArma>(schema, "arma", "tpArma");
  ConfereCodigosDoLeiaute<TindImport>(schema, "origComb", "indImport");
  // The lookup sees only how declarations are nested in the schema text. The IPI fields are
  // declared inside a named type, so they are reached through that type and not through an
  // enclosing element.
  ConfereCodigosDoLeiaute<TdfCstIpi>(schema, "type:TIpi", "CST");
  // The ancestor's name must match exactly, so "PIS//" does not take in fields declared under
  // PISST.
  ConfereCodigosDoLeiaute<TdfCstPis>(schema, "PIS//", "CST");
  ConfereCodigosDoLeiaute<TdfCstCofins>(schema, "COFINS//", "CST");
  ConfereCodigosDoLeiaute<TdfindISS>(schema, "ISSQN", "indISS");
  ConfereCodigosDoLeiaute<TdfindIncentivo>(schema, "ISSQN", "indIncentivo");
  ConfereCodigosDoLeiaute<TdfRegTribISSQN>(schema, "ISSQNtot", "cRegTrib");
  ConfereCodigosDoLeiaute<TIndSomaPISST>(schema, "PISST", "indSomaPISST");
  ConfereCodigosDoLeiaute<TIndSomaCOFINSST>(schema, "COFINSST", "indSomaCOFINSST");
  ConfereCodigosDoLeiaute<TdfModalidadeFrete>(schema, "transp", "modFrete");
  ConfereCodigosDoLeiaute<TdfIndicadorPagamento>(schema, "detPag", "indPag");
  ConfereCodigosDoLeiaute<TtpIntegra>(schema, "card", "tpIntegra");
  ConfereCodigosDoLeiaute<TdfIndicadorProcesso>(schema, "procRef", "indProc");
  ConfereCodigosDoLeiaute<TtpAto>(schema, "procRef", "tpAto");
  // The ICMS CSTs of the plain groups; "10" and "90" of ICMSPart and "41"/"60"
  // of ICMSST read as the plain members by design.
  ConfereCodigosDoLeiaute<TdfCSTIcms>(schema, "ICMS//", "CST");
}

TEST(Vocabulario, CasosDaCabecaEPartes) {
  // One flag serves the whole test, and each check of it speaks for the read just before it.
  bool ok = false;
  EXPECT_EQ(StrToTipoAmbiente(ok, "2"), TdfTipoAmbiente::taHomologacao);
  EXPECT_TRUE(ok);
  // An unknown code still returns a member, here taProducao, so the flag is the only sign of
  // failure. A caller that ignores it would take "3" for production.
  EXPECT_EQ(StrToTipoAmbiente(ok, "3"), TdfTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToModeloDF(ok, "65"), TdfModeloDF::moNFCe);
  EXPECT_EQ(ModeloDFToStr(TdfModeloDF::moNFe), "55");
  // Empty text is a code in its own right here: it reads with the flag true and is written back as
  // empty.
  EXPECT_EQ(StrToIndIntermed(ok, ""), TindIntermed::iiSemOperacao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(IndIntermedToStr(TindIntermed::iiSemOperacao), "");
  // An empty CRT also counts as a successful read, but it gives a real regime instead of a "none"
  // member.
  EXPECT_EQ(StrToCRT(ok, ""), TdfCRT::crtRegimeNormal);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToIndicadorPagamento(ok, ""), TdfIndicadorPagamento::ipNenhum);
  EXPECT_EQ(IndicadorPagamentoToStr(TdfIndicadorPagamento::ipNenhum), "");
  EXPECT_EQ(VersaoDFToStr(TdfVersaoDF::ve310), "3.10");
  EXPECT_EQ(VersaoQrCodeToStr(TdfVersaoQrCode::veqr200), "2");
  EXPECT_EQ(VersaoQrCodeToDbl(TdfVersaoQrCode::veqr100), 1.0);

  EXPECT_EQ(SiglaUFToCodigo("SP"), 35);
  // Abbreviations are matched in capitals only. Going from abbreviation to code, unknown is -1;
  // going the other way it is empty text.
  EXPECT_EQ(SiglaUFToCodigo("sp"), -1);
  EXPECT_EQ(CodigoUFToSigla(53), "DF");
  EXPECT_EQ(CodigoUFToSigla(99), "");
  EXPECT_EQ(ModeloDFToPrefixo(TdfModeloDF::moNFCe), "NFCe");
  EXPECT_EQ(ModeloDFToPrefixo(TdfModeloDF::moNFe), "NFe");

  EXPECT_EQ(DblToVersaoDF(ok, 3.1), TdfVersaoDF::ve310);
  EXPECT_TRUE(ok);
  // A number between two versions falls to the lower one, so 3.09 gives ve300. Below the lowest
  // version the result is still ve200, as 1.10 shows.
  EXPECT_EQ(DblToVersaoDF(ok, 3.09), TdfVersaoDF::ve300);
  EXPECT_EQ(DblToVersaoDF(ok, 1.10), TdfVersaoDF::ve200);
  EXPECT_EQ(DblToVersaoDF(ok, 4.0), TdfVersaoDF::ve400);
  EXPECT_DOUBLE_EQ(VersaoDFToDbl(TdfVersaoDF::ve310), 3.10);
  // A value outside the enumeration gives 0.0 instead of raising.
  EXPECT_EQ(VersaoDFToDbl(static_cast<TdfVersaoDF>(9)), 0.0);
}

TEST(Vocabulario, CasosDosImpostos) {
  bool ok = false;
  EXPECT_EQ(StrToCSTIcms(ok, "sn"), TdfCSTIcms::cstICMSSN);
  // Several members write the same "90", so writing loses the difference. Reading "90" gives the
  // plain member, and the special ones need their own texts: "90part" for the shared group, "91"
  // for cstICMSOutraUF.
  EXPECT_EQ(CSTIcmsToStr(TdfCSTIcms::cstPart90), "90");
  EXPECT_EQ(StrToCSTIcms(ok, "90part"), TdfCSTIcms::cstPart90);
  EXPECT_EQ(StrToCSTIcms(ok, "90"), TdfCSTIcms::cst90);
  EXPECT_EQ(StrToCSTIcms(ok, "91"), TdfCSTIcms::cstICMSOutraUF);
  EXPECT_EQ(StrToCSTIcms(ok, "60REP"), TdfCSTIcms::cstRep60);
  EXPECT_EQ(CSTIcmsToStr(TdfCSTIcms::cstICMSOutraUF), "90");
  EXPECT_EQ(CSTIcmsToStr(TdfCSTIcms::cst61), "61");
  // A member can exist without having a code to write; the result is then empty.
  EXPECT_EQ(CSTIcmsToStr(TdfCSTIcms::cst72), "");
  EXPECT_EQ(StrToCSOSNIcms(ok, "103"), TdfCSOSNIcms::csosn103);
  // A code and its group are separate things: 103 is written inside group 102. The group is what
  // names the XML element, so the two functions are not interchangeable.
  EXPECT_EQ(CSOSNIcmsToGrupo(TdfCSOSNIcms::csosn103), "102");
  EXPECT_EQ(CSOSNIcmsToIdGrupo(TdfCSOSNIcms::csosn203), "10f");
  EXPECT_EQ(CSOSNIcmsToGrupo(TdfCSOSNIcms::csosnVazio), "");
  EXPECT_EQ(CSTIcmsToIdGrupo(TdfCSTIcms::cst50), "06");
  EXPECT_EQ(CSTIcmsToIdGrupo(TdfCSTIcms::cstRep60), "10b");
  // A member without a group identifier gives empty text, not an error.
  EXPECT_EQ(CSTIcmsToIdGrupo(TdfCSTIcms::cstICMSSN), "");

  // Empty text reads successfully as the "not informed" value, which is kept apart from the
  // members that have codes and writes back as empty. Without it a missing field would turn into a
  // real code on the way out.
  const auto naoInformado = StrToDeterminacaoBaseIcmsST(ok, "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(naoInformado, ValorNaoInformado<TdfDeterminacaoBaseIcmsST>);
  EXPECT_EQ(DeterminacaoBaseIcmsSTToStr(naoInformado), "");
  EXPECT_EQ(MotivoDesoneracaoICMSToStr(StrToMotivoDesoneracaoICMS(ok, "")), "");
  EXPECT_EQ(StrToMotivoDesoneracaoICMS(ok, "16"), TdfMotivoDesoneracaoICMS::mdiOlimpiadaRio2016);
  EXPECT_EQ(StrToRegTribISSQN(ok, "0"), TdfRegTribISSQN::RTISSNenhum);
  EXPECT_EQ(StrToRegTribISSQN(ok, "6"), TdfRegTribISSQN::RTISSMEEPP);
  EXPECT_EQ(StrToCstPis(ok, "99"), TdfCstPis::pis99);
  // "10" is no PIS code here, so the first member comes back with the flag false, the same
  // convention as in the other readers.
  EXPECT_EQ(StrToCstPis(ok, "10"), TdfCstPis::pis01);
  EXPECT_FALSE(ok);
  // An explicit "no" is written as "0", while a value never given is written as empty; the two
  // must not be merged.
  EXPECT_EQ(IndicadorExToStr(TIndicadorEx::tieNao), "0");
  EXPECT_EQ(IndicadorExToStr(TIndicadorEx::tieNenhum), "");
  EXPECT_EQ(IndicadorTotalToStr(TdfIndicadorTotal::itSomaTotalNFe), "1");
  EXPECT_EQ(IndicadorProcessoToDescricao(TdfIndicadorProcesso::ipJusticaFederal), "JUSTIÇA FEDERAL");
  EXPECT_EQ(IndicadorProcessoToDescricao(TdfIndicadorProcesso::ipSecexRFB), "SECEX / RFB");
  EXPECT_EQ(TpAtoToStr(TtpAto::taTermoAcordo), "08");
}

TEST(Vocabulario, TextosDePagamentoEVeiculos) {
  bool ok = false;
  EXPECT_EQ(StrToFormaPagamento(ok, "17"), TdfFormaPagamento::fpPagamentoInstantaneo);
  EXPECT_EQ(FormaPagamentoToDescricao(TdfFormaPagamento::fpPagamentoInstantaneo), "Pagamento Instantâneo (PIX)");
  EXPECT_EQ(FormaPagamentoToDescricao(TdfFormaPagamento::fpRegimeEspecial), "Regime Especial NFF");
  // There is no payment form "06". The fallback is cash, so the flag checked next is what tells a
  // failed read from a real "01".
  EXPECT_EQ(StrToFormaPagamento(ok, "06"), TdfFormaPagamento::fpDinheiro);
  EXPECT_FALSE(ok);
  EXPECT_EQ(BandeiraCartaoToDescricao(TdfBandeiraCartao::bcDinersClub), "Diners Club");
  EXPECT_EQ(BandeiraCartaoToDescricao(TdfBandeiraCartao::bcOutros), "Outros");
  EXPECT_EQ(BandeiraCartaoToDescricao(ValorNaoInformado<TdfBandeiraCartao>), "");
  EXPECT_EQ(BandeiraCartaoToStr(StrToBandeiraCartao(ok, "")), "");
  EXPECT_TRUE(ok);
  // Pins the number behind "not informed": 255, the largest value a byte can hold, well away from
  // the members with codes.
  EXPECT_EQ(static_cast<int>(StrToBandeiraCartao(ok, "")), 255);
  // The same member has different texts by layout version: at 3.10 code 1 covers recipient or
  // sender, at 4.00 the recipient alone.
  EXPECT_EQ(ModalidadeFreteToDescricao(TdfModalidadeFrete::mfContaDestinatario, TdfVersaoDF::ve310), "1 - DEST/REM");
  EXPECT_EQ(ModalidadeFreteToDescricao(TdfModalidadeFrete::mfContaDestinatario, TdfVersaoDF::ve400),
            "1 - DESTINATARIO");
  EXPECT_EQ(ModalidadeFreteToDescricao(TdfModalidadeFrete::mfContaEmitente, TdfVersaoDF::ve200), "0 - EMITENTE");
  EXPECT_EQ(ModalidadeFreteToDescricao(TdfModalidadeFrete::mfSemFrete, TdfVersaoDF::ve400), "9 - SEM FRETE");
  EXPECT_EQ(TipoOperacaoToDescricao(TdfTipoOperacao::toOutros), "0-OUTROS");
  EXPECT_EQ(CondicaoVeiculoToDescricao(TdfCondicaoVeiculo::cvSemiAcabado), "3-SEMI-ACABADO");
  EXPECT_EQ(TipoArmaToDescricao(TdfTipoArma::taUsoRestrito), "1-USO RESTRITO");
  EXPECT_EQ(RestricaoVeiculoToDescricao(1), "1-ALIENAÇÃO FIDUCIÁRIA");
  // An unknown code is echoed straight before the text with no hyphen, which sets it apart from a
  // known one such as "1-ALIENAÇÃO FIDUCIÁRIA".
  EXPECT_EQ(RestricaoVeiculoToDescricao(5), "5NÃO DEFINIDO");
  // This code is text, so its leading zero is kept and non-numeric input such as "xx" is echoed
  // without an error.
  EXPECT_EQ(CorDENATRANToDescricao("07"), "07-GRENÁ");
  EXPECT_EQ(CorDENATRANToDescricao("17"), "17NÃO DEFINIDA");
  EXPECT_EQ(CorDENATRANToDescricao("xx"), "xxNÃO DEFINIDA");
  // A known number is shown with two digits, so 5 becomes "05"; an unknown one is echoed as it is,
  // without padding.
  EXPECT_EQ(EspecieVeiculoToDescricao(5), "05-TRAÇÃO");
  EXPECT_EQ(EspecieVeiculoToDescricao(8), "8NÃO DEFINIDA");
  EXPECT_EQ(TipoVeiculoToDescricao(26), "26-MOTOR-CASA");
  EXPECT_EQ(TipoVeiculoToDescricao(0), "0NÃO DEFINIDO");
  EXPECT_EQ(CombustivelVeiculoToDescricao("18"), "18-GASOLINA/ELÉTRICO");
  EXPECT_EQ(CombustivelVeiculoToDescricao("19"), "19NÃO DEFINIDO");
  EXPECT_EQ(VINToDescricao("R"), "R-REMARCADO");
  EXPECT_EQ(VINToDescricao("N"), "N-NORMAL");
  // Capitals only, and unlike the functions above this one does not echo what it was given.
  EXPECT_EQ(VINToDescricao("r"), "NÃO DEFINIDA");
  EXPECT_EQ(IndEscalaToStr(TdfIndEscala::ieNenhum), "");
  // This reader does accept a small letter.
  EXPECT_EQ(StrToIndEscala(ok, "s"), TdfIndEscala::ieRelevante);
}

TEST(Vocabulario, EventosServicosESchemas) {
  bool ok = false;
  EXPECT_EQ(StrToTpEventoNFe(ok, "110111"), TdfTpEvento::teCancelamento);
  EXPECT_EQ(StrToTpEventoNFe(ok, "110112"), TdfTpEvento::teCancSubst);
  EXPECT_EQ(StrToTpEventoNFe(ok, "110180"), TdfTpEvento::teComprEntrega);
  // Events have a member of their own for unknown codes, so a failed read never looks like a real
  // event. The flag is cleared as well.
  EXPECT_EQ(StrToTpEventoNFe(ok, "999999"), TdfTpEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToTpEventoNFe(ok, "110114"), TdfTpEvento::teNaoMapeado);  // an event of other documents
  EXPECT_FALSE(ok);
  // The reader is chosen by document name, ignoring case. The same code asked for under "CTe" must
  // not give the NF-e event.
  EXPECT_EQ(StrToTpEventoDoDFe(ok, "110110", "nfe"), TdfTpEvento::teCCe);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpEventoDoDFe(ok, "110110", "CTe"), TdfTpEvento::teNaoMapeado);
  EXPECT_FALSE(ok);
  // This reader would answer teEPEC to any code. Registering it under a taken name must have no
  // effect, so 110111 still reads as a cancellation just below.
  RegistrarStrToTpEventoDFe(
      [](bool& lido, std::string_view) {
        lido = true;
        return TdfTpEvento::teEPEC;
      },
      "nfe");  // already registered: kept as it was
  EXPECT_EQ(StrToTpEventoDoDFe(ok, "110111", "NFE"), TdfTpEvento::teCancelamento);
  // An event with no code of its own is written as six zeros, which keeps the field at its usual
  // length.
  EXPECT_EQ(TpEventoToStr(TdfTpEvento::teCTeAutorizado), "000000");
  EXPECT_EQ(TpEventoToStr(TdfTpEvento::teCancInsucessoEntregaCTe), "110191");
  // An event without a literal name gives empty text, so callers have to allow for that.
  EXPECT_EQ(TpEventoToLiteral(TdfTpEvento::teInclusaoDFe), "");
  EXPECT_EQ(TpEventoToLiteral(TdfTpEvento::teCancSubst), "CancelamentoPorSubstituicao");
  EXPECT_EQ(TpEventoToLiteral(TdfTpEvento::teautorizadoRedespIntermed), "AutorizadoRedespIntermed");

  // Accepts a schema file name: the part from the underscore on is ignored, "sch" is put in front
  // when missing, and case does not matter.
  EXPECT_EQ(StrToSchemaDFe("procEventoNFe_v1.00.xsd"), TSchemaDFe::schprocEventoNFe);
  EXPECT_EQ(StrToSchemaDFe("schresNFe"), TSchemaDFe::schresNFe);
  EXPECT_EQ(StrToSchemaDFe("RESEVENTO"), TSchemaDFe::schresEvento);
  try {
    // This reader raises instead of clearing a flag. The message quotes the name with "sch"
    // already added, so "resXYZ" appears as "schresXYZ".
    StrToSchemaDFe("resXYZ");
    FAIL();
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "\"schresXYZ\" não é um valor TSchemaDFe válido.");
  }

  EXPECT_EQ(LayOutToNomeServico(TLayOut::LayNfeConsulta), "NfeConsultaProtocolo");
  // A layout that stands only for an address has no service name. For the same reason the lookup
  // further down gives such a layout the error schema.
  EXPECT_EQ(LayOutToNomeServico(TLayOut::LayNFeURLQRCode), "");
  EXPECT_EQ(NomeServicoToLayOut(ok, "nfestatusservico"), TLayOut::LayNfeStatusServico);
  EXPECT_EQ(NomeServicoToLayOut(ok, "RecepcaoEvento"), TLayOut::LayNFeEventoAN);
  EXPECT_EQ(LayOutToSchemaNFe(TLayOut::LayNFeCCe), TSchemaNFe::schenvEvento);
  EXPECT_EQ(LayOutToSchemaNFe(TLayOut::LayURLConsultaNFCe), TSchemaNFe::schErro);
  EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schconsStatServ), "consStatServ");
  // Event schemas are named by their event code with an "e" in front; a schema that belongs to no
  // event gives empty text.
  EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schManifDestCiencia), "e210210");
  EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schNfe), "");
  EXPECT_EQ(StrToTipoAutor(ok, "5"), TdfTipoAutor::taFisco);
  EXPECT_EQ(IndOperacaoToStr(TdfIndOperacao::ioRevogaCSC), "3");
  EXPECT_EQ(StrToSituacaoDFe(ok, "3"), TSituacaoDFe::snCancelado);
  EXPECT_EQ(StrToModalCTe(ok, "06"), TpcteModal::mdMultimodal);
}

// Each event schema stem names a file of the official set.
TEST(Vocabulario, RadicaisDeEventoExistemNosSchemas) {
  const auto pasta = testing_support::NfeSchemasDir();
  // Leaves early, since with no folder each path below would be relative and the failures would
  // say nothing about the names.
  if (pasta.empty()) GTEST_SKIP() << "NF-e schemas not found (TRUMO_SCHEMAS)";
  for (auto s : {TSchemaNFe::schEnvCCe, TSchemaNFe::schcancNFe, TSchemaNFe::schCancSubst, TSchemaNFe::schEnvEPEC,
                 TSchemaNFe::schManifDestConfirmacao, TSchemaNFe::schManifDestCiencia,
                 TSchemaNFe::schManifDestDesconhecimento, TSchemaNFe::schManifDestOperNaoRealizada}) {
    // The stem is joined to the version suffix, so schManifDestCiencia must find
    // "e210210_v1.00.xsd". An empty stem would give "_v1.00.xsd" and fail here as well.
    EXPECT_TRUE(std::filesystem::exists(pasta / (SchemaEventoToStr(s) + "_v1.00.xsd"))) << SchemaEventoToStr(s);
  }
}

}  // namespace
