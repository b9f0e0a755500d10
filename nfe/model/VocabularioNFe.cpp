/*
 * Pairs the enumerators of the note's head and parties with their code texts, and converts state
 * letters, state codes and version numbers. The code tables go through a macro from EnumTabela.h,
 * and one enumerator may own more than one row. Both state functions scan one shared table, so a
 * row added there serves both directions. The version functions use a switch, thresholds or the
 * enumerator's position, so a new version has to reach them as well as its table.
 */
#include "nfe/model/VocabularioNFe.h"

namespace nfe {

// Codes are texts of their own, not enumerator positions: teNormal is at position 0 but has "1",
// and pcOutros at position 6 has "9".
NFE_DEFINIR_TABELA(TdfIndicadorPagamento,
  {ipVista, "0"},
  {ipPrazo, "1"},
  {ipOutras, "2"},
  {ipNenhum, ""})

NFE_DEFINIR_TABELA(TdfTipoImpressao,
  {tiSemGeracao, "0"},
  {tiRetrato, "1"},
  {tiPaisagem, "2"},
  {tiSimplificado, "3"},
  {tiNFCe, "4"},
  {tiMsgEletronica, "5"})

NFE_DEFINIR_TABELA(TdfTipoEmissao,
  {teNormal, "1"},
  {teContingencia, "2"},
  {teSCAN, "3"},
  {teDPEC, "4"},
  {teFSDA, "5"},
  {teSVCAN, "6"},
  {teSVCRS, "7"},
  {teSVCSP, "8"},
  {teOffLine, "9"})

NFE_DEFINIR_TABELA(TdfTipoAmbiente,
  {taProducao, "1"},
  {taHomologacao, "2"})

NFE_DEFINIR_TABELA(TdfProcessoEmissao,
  {peAplicativoContribuinte, "0"},
  {peAvulsaFisco, "1"},
  {peAvulsaContribuinte, "2"},
  {peContribuinteAplicativoFisco, "3"})

NFE_DEFINIR_TABELA(TdfCRT,
  {crtSimplesNacional, "1"},
  {crtSimplesExcessoReceita, "2"},
  {crtRegimeNormal, "3"},
  {crtRegimeNormal, "", {}, kLeitura})

NFE_DEFINIR_TABELA(TdfECFModRef,
  {ECFModRefVazio, ""},
  {ECFModRef2B, "2B"},
  {ECFModRef2C, "2C"},
  {ECFModRef2D, "2D"})

NFE_DEFINIR_TABELA(TdfDestinoOperacao,
  {doInterna, "1"},
  {doInterestadual, "2"},
  {doExterior, "3"})

NFE_DEFINIR_TABELA(TdfConsumidorFinal,
  {cfNao, "0"},
  {cfConsumidorFinal, "1"})

NFE_DEFINIR_TABELA(TdfPresencaComprador,
  {pcNao, "0"},
  {pcPresencial, "1"},
  {pcInternet, "2"},
  {pcTeleatendimento, "3"},
  {pcEntregaDomicilio, "4"},
  {pcPresencialForaEstabelecimento, "5"},
  {pcOutros, "9"})

NFE_DEFINIR_TABELA(TdfindIEDest,
  {inContribuinte, "1"},
  {inIsento, "2"},
  {inNaoContribuinte, "9"})

NFE_DEFINIR_TABELA(TdfTipoNFe,
  {tnEntrada, "0"},
  {tnSaida, "1"})

NFE_DEFINIR_TABELA(TdfFinalidadeNFe,
  {fnNormal, "1"},
  {fnComplementar, "2"},
  {fnAjuste, "3"},
  {fnDevolucao, "4"})

NFE_DEFINIR_TABELA(TdfVersaoQrCode,
  {veqr000, "0"},
  {veqr100, "1"},
  {veqr200, "2"})

NFE_DEFINIR_TABELA(TdfModeloDF,
  {moNFe, "55"},
  {moNFCe, "65"})

NFE_DEFINIR_TABELA(TdfVersaoDF,
  {ve200, "2.00"},
  {ve300, "3.00"},
  {ve310, "3.10"},
  {ve400, "4.00"})

NFE_DEFINIR_TABELA(TAutorizacao,
  {taNaoPermite, "0"},
  {taPermite, "1"})

NFE_DEFINIR_TABELA(TindIntermed,
  {iiSemOperacao, ""},
  {iiOperacaoSemIntermediador, "0"},
  {iiOperacaoComIntermediador, "1"})

namespace {

struct TUF {
  std::string_view sigla;
  int codigo;
};

// No letters and no code occur twice, so the first match is the only one.
constexpr TUF kUFs[] = {{"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
                        {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
                        {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
                        {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};

}  // namespace

// Compares exactly: "SP" gives 35, while "sp" and "EX" match no row and give -1.
int SiglaUFToCodigo(std::string_view sigla) {
  for (const auto& uf : kUFs)
    if (uf.sigla == sigla) return uf.codigo;
  return -1;
}

// Returns a string of its own, not a view into the table; 35 gives "SP".
std::string CodigoUFToSigla(int codigo) {
  for (const auto& uf : kUFs)
    if (uf.codigo == codigo) return std::string(uf.sigla);
  return {};
}

std::string ModeloDFToPrefixo(TdfModeloDF modelo) { return modelo == TdfModeloDF::moNFCe ? "NFCe" : "NFe"; }

double VersaoDFToDbl(TdfVersaoDF versao) {
  switch (versao) {
    case TdfVersaoDF::ve200: return 2.00;
    case TdfVersaoDF::ve300: return 3.00;
    case TdfVersaoDF::ve310: return 3.10;
    case TdfVersaoDF::ve400: return 4.00;
  }
  // Reached just by a value cast from outside the enumerators.
  return 0;
}

// Picks a version by range, not by equality: 3.05 gives ve300 and 3.10 gives ve310. The tests must
// stay in ascending order, since each relies on the earlier ones having failed.
TdfVersaoDF DblToVersaoDF(bool& ok, double versao) {
  ok = true;
  if (versao < 3.00) return TdfVersaoDF::ve200;
  if (versao < 3.10) return TdfVersaoDF::ve300;
  if (versao < 4.00) return TdfVersaoDF::ve310;
  return TdfVersaoDF::ve400;
}

// The enumerator's position is the number: veqr200 is at position 2 and gives 2.0.
double VersaoQrCodeToDbl(TdfVersaoQrCode versao) { return static_cast<double>(versao); }

}  // namespace nfe
