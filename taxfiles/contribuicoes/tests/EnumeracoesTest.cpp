/*
 * Pins the text that the conversion functions give for members of the enumerations, calling them
 * directly with no block or shared state. The block writers put such codes in their lines, so a
 * changed code changes the records. The tests sample members, among them those where the code
 * cannot be read off the position, such as gaps, shared codes and members with no code. The last
 * test covers numbers outside the enumerations, where some functions raise and others return a
 * value.
 */
#include "taxfiles/contribuicoes/Enumeracoes.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"

namespace taxfiles::contribuicoes {
namespace {

TEST(EnumeracoesTest, SharedCodes) {
  EXPECT_EQ(CodigoVersao(TFiscCodVer::vlVersao100), "001");
  // Versions 1.01 and 2.00 share the code 002, so a code does not lead back to a single version.
  EXPECT_EQ(CodigoVersao(TFiscCodVer::vlVersao101), "002");
  EXPECT_EQ(CodigoVersao(TFiscCodVer::vlVersao200), "002");
  EXPECT_EQ(CodigoVersao(TFiscCodVer::vlVersao320), "006");
  EXPECT_EQ(CodigoSituacao(TFiscCodSit::sdfEspecial), "08");
  EXPECT_EQ(CodigoSituacaoF(TFiscCodSitF::csfOutros), "99");
  EXPECT_EQ(CodigoNatBcCred(TFiscNatBcCred::bccVazio), "");
  EXPECT_EQ(CodigoNatBcCred(TFiscNatBcCred::bccAqBensRevenda), "01");
  EXPECT_EQ(CodigoNatBcCred(TFiscNatBcCred::bccEstoqueAberturaBens), "18");
  EXPECT_EQ(CodigoOrigemProcesso(TFiscOrigemProcesso::opSecexRFB), "3");
  // Here the member without a process has no code. The F559 and I199 lines carry 0 for it, so that
  // digit does not come from this function.
  EXPECT_EQ(CodigoOrigemProcesso(TFiscOrigemProcesso::opNenhum), "");
  EXPECT_EQ(CodigoIndOrigCred(TFiscIndOrigCred::opcImportacao), "1");
  EXPECT_EQ(CodigoIndOrigCred(TFiscIndOrigCred::opcVazio), "");
  EXPECT_EQ(CodigoIdentBemImob(TFiscIdentBemImob::iocEdificacoesBenfeitorias), "01");
  EXPECT_EQ(CodigoIdentBemImob(TFiscIdentBemImob::iocInstalacoes), "03");
  EXPECT_EQ(CodigoIndUtilBemImob(TFiscIndUtilBemImob::ubiOutros), "9");
  EXPECT_EQ(CodigoIndNrParc(TFiscIndNrParc::inr6Meses), "5");
  EXPECT_EQ(CodigoCodCont(TFiscCodCont::ccApuradaPorST), "31");
  // Codes run in groups with gaps between them, from 31 for substitution to 99 for payroll, so the
  // number of a member is not its code.
  EXPECT_EQ(CodigoCodCont(TFiscCodCont::ccPISPasepSalarios), "99");
  EXPECT_EQ(CodigoIndTipCoop(TFiscIndTipCoop::itcOutras), "99");
  EXPECT_EQ(CodigoTabCodAjBaseCalcContrib(TFiscTabCodAjBaseCalcContrib::tcaICMSaRecolher), "21");
  EXPECT_EQ(CodigoIndicadorApropAjuste(TFiscIndicadorApropAjuste::iaaRefUnicaCofins), "03");
  EXPECT_EQ(CodigoIndTpOperacaoReceita(TFiscIndTpOperacaoReceita::indRepReceitaNaoAuferida), "2");
  EXPECT_EQ(CodigoIndAJ(TFiscIndAJ::indAjAcressimo), "1");
  EXPECT_EQ(CodigoIndTipoOper(TFiscIndTipoOper::tpSaidaPrestacao), "1");
  // Freight codes jump from 4 to 9, and tfNenhum leaves the field empty.
  EXPECT_EQ(CodigoIndFrt(TFiscIndFrt::tfProprioPorContaDestinatario), "4");
  EXPECT_EQ(CodigoIndFrt(TFiscIndFrt::tfSemCobrancaFrete), "9");
  EXPECT_EQ(CodigoIndFrt(TFiscIndFrt::tfNenhum), "");
}

TEST(EnumeracoesTest, SituationTables) {
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisValorAliquotaNormal), "01");
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisOutrasOperacoesSaida), "49");
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisOutrasOperacoes), "99");
  // Having no situation is a member of its own with an empty code. The M115 and M225 lines rely on
  // it to leave CST_PIS blank.
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisNenhum), "");
  EXPECT_EQ(CodigoCstCofins(TFiscCstCofins::stcofinsOperAquiPorST), "75");
  EXPECT_EQ(CodigoCstCofins(TFiscCstCofins::stcofinsNenhum), "");
  EXPECT_EQ(CodigoCstIpi(TFiscCstIpi::stipiOutrasSaidas), "99");
  EXPECT_EQ(CodigoCstIpi(TFiscCstIpi::stipiVazio), "");
  EXPECT_EQ(CodigoCstPisCofins(TFiscCstPisCofins::stpiscofinsOutrasDespesas), "99");
  EXPECT_EQ(CodigoCstPisCofins(TFiscCstPisCofins::stpiscofinsNenhum), "");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsNenhum), "");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsTributadaIntegralmente), "000");
  // An ICMS code is one digit for the origin of the goods and two for the taxation: 060 is origin
  // 0 with 60, 120 is origin 1 with 20, and 290 is origin 2 with 90.
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsCobradoAnteriormentePorST), "060");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsEstrangeiraImportacaoDiretaComReducao), "120");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsEstrangeiraAdqMercIntOutros), "290");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::csticms300), "300");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::csticms541), "541");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::csticms890), "890");
  // The Simples Nacional codes have three digits of their own, so this 101 is not origin 1 with
  // taxation 01.
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsSimplesNacionalTributadaComPermissaoCredito), "101");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsSimplesNacionalOutros), "900");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsTributacaoMonofasicaPropriaCombustives), "002");
  EXPECT_EQ(CodigoCstIcms(TFiscCstIcms::sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente), "061");
  // Fixes the number of the member as well as its code. The number is 113 and the code 061, so one
  // cannot be computed from the other, and a member inserted before this one would break the
  // check.
  EXPECT_EQ(static_cast<int>(TFiscCstIcms::sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente), 113);
}

TEST(EnumeracoesTest, RecordCodes) {
  EXPECT_EQ(CodigoIndSitEsp(TFiscIndSitEsp::indSitEncerramento), "4");
  EXPECT_EQ(CodigoIndSitEsp(TFiscIndSitEsp::indNenhum), "");
  EXPECT_EQ(CodigoIndNatPJ(TFiscIndNatPJ::indNatPJSocContaParticante), "05");
  EXPECT_EQ(CodigoIndNatPJ(TFiscIndNatPJ::indNatPJNenhum), "");
  EXPECT_EQ(CodigoIndAtiv(TFiscIndAtiv::indAtivoImobiliaria), "4");
  EXPECT_EQ(CodigoIndAtiv(TFiscIndAtiv::indAtivoOutros), "9");
  EXPECT_EQ(CodigoCodIncTrib(TFiscCodIncTrib::codEscrOpIncAmbos), "3");
  EXPECT_EQ(CodigoIndRegCum(TFiscIndRegCum::codRegimeCompetEscritDetalhada), "9");
  EXPECT_EQ(CodigoTipoItem(TFiscTipoItem::tiOutrosInsumos), "10");
  EXPECT_EQ(CodigoTipoItem(TFiscTipoItem::tiOutras), "99");
  // The first member means no table and has an empty code; table XII gives 12.
  EXPECT_EQ(CodigoIndCodIncidencia(TFiscIndCodIncidencia::codIndiTabNaoTem), "");
  EXPECT_EQ(CodigoIndCodIncidencia(TFiscIndCodIncidencia::codIndiTabXII), "12");
  EXPECT_EQ(CodigoNaturezaConta(TFiscNaturezaConta::ncgOutras), "09");
  EXPECT_EQ(CodigoIndCTA(TFiscIndCTA::indCTAnalitica), "A");
  EXPECT_EQ(CodigoIndPgto(TFiscIndPgto::tpSemPagamento), "9");
  EXPECT_EQ(CodigoIndPgto(TFiscIndPgto::tpNenhum), "");
  EXPECT_EQ(CodigoIndEscrituracao(TFiscIndEscrituracao::IndEscriIndividualizado), "2");
  // The same enumeration under the older freight table: third parties are 0 here, and a member
  // that table lacks, such as own transport by the sender, gives an empty code.
  EXPECT_EQ(CodigoIndFrtAntigo(TFiscIndFrt::tfPorContaTerceiros), "0");
  EXPECT_EQ(CodigoIndFrtAntigo(TFiscIndFrt::tfProprioPorContaEmitente), "");
  // D200 and D500 accept different subsets of the situations. A cancelled document has no code in
  // D200, while D500 takes 05 for an unused number but nothing for a denied one.
  EXPECT_EQ(CodigoSituacaoD200(TFiscCodSit::sdfCancelado), "");
  EXPECT_EQ(CodigoSituacaoD200(TFiscCodSit::sdfEspecial), "08");
  EXPECT_EQ(CodigoSituacaoD500(TFiscCodSit::sdfInutilizado), "05");
  EXPECT_EQ(CodigoSituacaoD500(TFiscCodSit::sdfDenegado), "");
  EXPECT_EQ(CodigoCodCred(TFiscCodCred::ccRNTMIOutros), "299");
  EXPECT_EQ(CodigoCodCred(TFiscCodCred::ccREPreAgroindustriaPCR), "307");
  EXPECT_EQ(CodigoCodAj(TFiscCodAj::codAjEstorno), "06");
  // Adjustments meant for the contribution on gross revenue have no code here; the first M110 line
  // of the block M tests shows the resulting empty field.
  EXPECT_EQ(CodigoCodAj(TFiscCodAj::codAjCPRBAdocaoRegCaixa), "");
}

TEST(EnumeracoesTest, ValuesOutsideTheMembersRaiseNamingTheEnumeration) {
  // Each entry pairs a conversion given a number outside its enumeration with the enumeration name
  // that the message must end in.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { CodigoVersao(static_cast<TFiscCodVer>(7)); }, "TFiscCodVer"},
      {[] { CodigoSituacaoF(static_cast<TFiscCodSitF>(3)); }, "TFiscCodSitF"},
      {[] { CodigoCodCont(static_cast<TFiscCodCont>(14)); }, "TFiscCodCont"},
      {[] { CodigoIndTipCoop(static_cast<TFiscIndTipCoop>(7)); }, "TFiscIndTipCoop"},
      {[] { CodigoTabCodAjBaseCalcContrib(static_cast<TFiscTabCodAjBaseCalcContrib>(5)); },
       "TFiscTabCodAjBaseCalcContrib"},
      {[] { CodigoIndicadorApropAjuste(static_cast<TFiscIndicadorApropAjuste>(3)); }, "TFiscIndicadorApropAjuste"},
  };
  for (const auto& [convert, name] : cases) {
    // A plain try lets the message be compared, which EXPECT_THROW alone would not do.
    try {
      convert();
      // Reached when the conversion returns normally, so a function that stops raising fails the
      // test under its enumeration name.
      ADD_FAILURE() << name;
    } catch (const EFiscSPEDPisCofinsException& e) {
      EXPECT_EQ(std::string(e.what()), "Valor informado inválido para ser convertido em " + name);
    }
  }
  // The others give an empty code, or the number, outside their members.
  EXPECT_EQ(CodigoIdentBemImob(static_cast<TFiscIdentBemImob>(9)), "");
  // The situation code is the number written with two digits: sdfEspecial gives 08, and 12, which
  // has no member, passes through as 12.
  EXPECT_EQ(CodigoSituacao(static_cast<TFiscCodSit>(12)), "12");
}

}  // namespace
}  // namespace taxfiles::contribuicoes
