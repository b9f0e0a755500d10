#pragma once
// Enumerations of the SEF II / eDoc records and the routines that turn a
// member into the code the layout prescribes. Members are in the layout's
// order; the enumerations without a routine are written as the member's
// ordinal (their codes are the ordinals).

#include <string>

namespace taxfiles::sef {

// Written as the ordinal: 0 original, 1 substitute, 2 rectifying.
enum class TSEFIICodFinalidade { raOriginal, raSubstituto, raRetificado };
enum class TSEFIIVersaoLeiaute { vlVersao2000 };
enum class TSEFIIConteudArquivo {
  caLancOpResultFiscal, caLancControlesFiscais, caResumosInfConsolidadas, caExtratodocfiscais
};
enum class TSEFIIIndicadorConteudo { icContConteudo, icSemConteudo };
enum class TSEFIIIndConteudoDocumento {
  idDocEntrSaiAjuste, idDocSemLancamento, idDocEntrAjuste, idDocSaiAjuste, idDocLancAjuste
};
enum class TSEFIIQualiAssinante {
  qaDiretor, qaConsAdministracao, qaAdministrador, qaAdmGrupo, qaAdmSociedadeFiliada,
  qaAdmJudicialPessoaFisica, qaAdmJudicialPessoaJuridica, qaAdmJudicial, qaGestorJudicial, qaProcurador,
  qaInventariante, qaLiquidante, qaInterventor, qaEmpresario, qaContador, qaOutros
};
enum class TSEFIIBeniFiscalICMS { bfNenhum, bfProdepe };
enum class TSEFIIDocFiscalReferenciado {
  SrefNF, SrefNFVCCVC, SrefCCF, SrefCBP, SrefNFPR, SrefNFEE, SrefNFTR, SrefCTRC, SrefCTAQ, SrefCTAR,
  SrefCTFC, SrefBPR, SrefBPAQ, SrefBPNB, SrefBPF, SrefDT, SrefRMD, SrefOCC, SrefNFSC, SrefNFST,
  SrefGNRE, SrefACT, SrefMC, SrefCTMC, SrefNFTF, SrefNFGC, SrefNFAC, SrefMV, SrefBRP, SrefNFe,
  SrefCTe, SrefNFCe, Sref98, Sref99
};
enum class TIndiceOperacao { SefioEntrada, SefioSaida };
enum class TIndiceEmissao { SefiePropria, SefieTerceiros };
enum class TCodigoSituacao {
  SefcsEmissaonormal, SefcsEmissaocontingencia, SefcsEmissaocontingenciaFS, SefcsEmissaocontingenciaSCAN,
  SefcsEmissaocontingenciaDPEC, SefcsEmissaocontingenciaFSDA, SefcsEmissaoContingenciaSVCAN,
  SefcsEmissaoContingenciaSVCRS, SefcsEmissaoavulsa, SefcsComplemento, SefcsConsolidavalores,
  SefcsAutorizadenegada, SefcsNumerainutilizada, SefcsOperacancelada, SefcsNegociodesfeito,
  SefcsAjusteinformacoes, SefcsSemrepercussaofiscal
};
enum class TIndicePagamento { SefNenhum, SefipAVista, SefAPrazo, SefNaoOnerada };
enum class TIndicadorDados { entDigitacao, entImportacao, entValidacao };
enum class TIndicadorDocArquivo {
  arqOriginal, arqTranscricaoEmissaoPropria, arqTranscricaoEmissaoTerceiros, arqTrancricaoDigitalizacao,
  arqTranscricaoEmissaoEquipEspecilizado, arqLivrosResultadosObrigacoes, arqLivroMapaControles,
  arqGuiasInfEconomicasFiscais, arqLivrosContabilidade, arqExtratoDocumentos
};
enum class TIndicadorExigeEscrImposto {
  impSimRegimeSimplificado, impSimRegimeIntermediario, impSimRegimeIntegral, impNaoObrigado
};
enum class TIndicadorExigeDiversas { exSim, exNao, exVazio };
enum class TIndicadorEscrContabil {
  esCompletaArquivo, esCompletaPapel, esSimplificadaArquivo, esSimplificadaPapel, esLivroCaixaArquivo,
  esLivroCaixaPapel, esNaoObrigado, esVazio
};

// Each gives the layout's code of the member; a member without a code gives
// an empty text, which the records write as an empty field.
std::string CodigoVersaoLeiaute(TSEFIIVersaoLeiaute value);
std::string CodigoConteudoArquivo(TSEFIIConteudArquivo value);
std::string CodigoQualiAssinante(TSEFIIQualiAssinante value);
std::string CodigoBeniFiscalICMS(TSEFIIBeniFiscalICMS value);
std::string CodigoDocFiscalReferenciado(TSEFIIDocFiscalReferenciado value);
// One or two characters ("0", "10", "90"); the records pad it to two.
std::string CodigoSituacao(TCodigoSituacao value);
std::string CodigoIndicePagamento(TIndicePagamento value);
std::string CodigoExigeEscrImposto(TIndicadorExigeEscrImposto value);
std::string CodigoExigeDiversas(TIndicadorExigeDiversas value);
std::string CodigoEscrContabil(TIndicadorEscrContabil value);

}  // namespace taxfiles::sef
