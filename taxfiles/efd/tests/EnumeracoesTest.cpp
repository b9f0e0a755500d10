/*
 * Checks the functions that turn enum members into the codes written in the fiscal file. Most
 * return text, with leading zeros where the table has them, and a few return a number. The tests
 * are independent and share no state: one samples the tables, one looks at enums with an undefined
 * member or a code out of sequence, and one passes values that are no member and expects an
 * exception.
 */
#include "taxfiles/efd/Enumeracoes.h"

#include <gtest/gtest.h>

#include "taxfiles/efd/FiscSPEDFiscalException.h"

namespace taxfiles::efd {
namespace {

// Samples each table rather than walking through it, mostly at its ends and where the width could
// go wrong. Layout codes run one ahead of the member's last digits and are padded to three:
// vlVersao108 gives 009 and vlVersao109 gives 010. Members that stand for no choice give an empty
// text, not a zero code.
TEST(EnumeracoesTest, TableCodes) {
  EXPECT_EQ(CodigoVersaoLeiaute(TFiscVersaoLeiauteSPEDFiscal::vlVersao100), "001");
  EXPECT_EQ(CodigoVersaoLeiaute(TFiscVersaoLeiauteSPEDFiscal::vlVersao108), "009");
  EXPECT_EQ(CodigoVersaoLeiaute(TFiscVersaoLeiauteSPEDFiscal::vlVersao109), "010");
  EXPECT_EQ(CodigoVersaoLeiaute(TFiscVersaoLeiauteSPEDFiscal::vlVersao117), "018");
  EXPECT_EQ(CodigoIndPerfil(TFiscIndPerfil::pfPerfilA), "A");
  EXPECT_EQ(CodigoIndPerfil(TFiscIndPerfil::pfNenhum), "");
  EXPECT_EQ(CodigoIndOper(TFiscIndOper::tpSaidaPrestacao), "1");
  EXPECT_EQ(CodigoIndEmit(TFiscIndEmit::edTerceiros), "1");
  EXPECT_EQ(CodigoCodSit(TFiscCodSit::sdRegular), "00");
  EXPECT_EQ(CodigoCodSit(TFiscCodSit::sdRegimeEspecNEsp), "08");
  EXPECT_EQ(CodigoGrupoTensao(TFiscGrupoTensao::gtNenhum), "");
  EXPECT_EQ(CodigoGrupoTensao(TFiscGrupoTensao::gtA1), "01");
  EXPECT_EQ(CodigoGrupoTensao(TFiscGrupoTensao::gtB4b), "14");
  EXPECT_EQ(CodigoMovimentoBens(TFiscMovimentoBens::mbcOT), "OT");
  EXPECT_EQ(CodigoMotivoRessarcimento(TFiscMotivoRessarcimento::mrNenhum), "");
  EXPECT_EQ(CodigoMotivoRessarcimento(TFiscMotivoRessarcimento::mrCodigo9), "9");
  EXPECT_EQ(CodigoIndicadorDeducao(TFiscIndicadorDeducao::tidOutros), "9");
  EXPECT_EQ(CodigoIndicadorProcesso(TFiscIndicadorProcesso::tipJusticaEstadual), "2");
  EXPECT_EQ(CodigoIndicadorObrigacao(TFiscIndicadorObrigacao::tioISSUniprofissionais), "2");
  // This code is a number, so it is compared with 3 and not with "3".
  EXPECT_EQ(CodigoTpLigacao(TFiscTpLigacao::tlTrifasico), 3);
  EXPECT_EQ(CodigoIndicadorFormaPagto(TFiscIndicadorFormaPagto::fpgPosPago), "1");
  EXPECT_EQ(CodigoTipoFaturamento(TFiscTipoFaturamentoDocumentoEletronico::tfdeCofaturamento), "2");
  EXPECT_EQ(CodigoTipoOperacaoST(TFiscIndTipoOperacaoST::toRecusadeRecebimento), "2");
  EXPECT_EQ(CodigoNaturezaConta(TFiscNaturezaConta::ncgOutras), "09");
  EXPECT_EQ(CodigoIndCTA(TFiscIndCTA::indCTAnalitica), "A");
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisValorAliquotaNormal), "01");
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisOutrasOperacoesEntrada), "98");
  EXPECT_EQ(CodigoCstPis(TFiscCstPis::stpisNenhum), "");
  EXPECT_EQ(CodigoCstCofins(TFiscCstCofins::stcofinsOperAquiPorST), "75");
  EXPECT_EQ(CodigoCstIpi(TFiscCstIpi::stipiOutrasSaidas), "99");
  EXPECT_EQ(CodigoCstIpi(TFiscCstIpi::stipiVazio), "");
  EXPECT_EQ(CodigoTipoItem(TFiscTipoItem::tiOutrosInsumos), "10");
  // The code jumps from 10 to 99 here, so it cannot be derived by counting members.
  EXPECT_EQ(CodigoTipoItem(TFiscTipoItem::tiOutras), "99");
}

TEST(EnumeracoesTest, CodesThatChangeOrder) {
  EXPECT_EQ(CodigoFinalidadeEmissao(TFiscFinalidadeEmissaoDocumentoEletronico::fedcNaoDefinida), "");
  EXPECT_EQ(CodigoFinalidadeEmissao(TFiscFinalidadeEmissaoDocumentoEletronico::fedcNormalComAjuste), "3");
  // Also a number, and again a jump to 9.
  EXPECT_EQ(CodigoIndicadorDestinatario(TFiscIndicadorDestinatarioAcessante::iedaNaoContribuinte), 9);
  EXPECT_EQ(CodigoFinEmissaoFatura(TFiscFinEmissaoFaturaEletronica::ffcNaoDefinida), "");
  EXPECT_EQ(CodigoFinEmissaoFatura(TFiscFinEmissaoFaturaEletronica::ffcSubstituicao), "3");
  EXPECT_EQ(CodigoFinEmissaoFatura(TFiscFinEmissaoFaturaEletronica::ffcAjuste), "4");
}

TEST(EnumeracoesTest, ValuesOutsideTheMembersRaise) {
  try {
    CodigoFinalidadeEmissao(static_cast<TFiscFinalidadeEmissaoDocumentoEletronico>(7));
    // Reached only if the call returned without raising. FAIL records the failure and leaves the
    // test at once.
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "TFiscFinalidadeEmissaoDocumentoEletronico com valor inválido.");
  }
  // Only the exception type is checked here, not its message.
  EXPECT_THROW(CodigoIndicadorDestinatario(static_cast<TFiscIndicadorDestinatarioAcessante>(3)),
               EFiscSPEDFiscalException);
  try {
    CodigoFinEmissaoFatura(static_cast<TFiscFinEmissaoFaturaEletronica>(9));
    FAIL();
  } catch (const EFiscSPEDFiscalException& e) {
    // This message has no full stop at the end, unlike the one above, and the comparison is exact.
    EXPECT_STREQ(e.what(), "TFiscFinEmissaoFaturaEletronica com valor inválido");
  }
}

}  // namespace
}  // namespace taxfiles::efd
