/*
 * Turns enumeration members into the text codes that the SEF II records write. A caller passes a
 * member to its Codigo routine, which holds a constant table of member and code pairs and looks
 * the member up through the shared template. The routines keep no changing state, so they may be
 * called in any order. A member left out of its table has no code and ends up as an empty field.
 */
#include "taxfiles/sef/Enumeracoes.h"

#include <span>

#include "nfe/model/EnumTabela.h"

namespace taxfiles::sef {

namespace {

// N is deduced from the table passed in, so a row can be added to a table without keeping a count
// in step.
template <class E, std::size_t N>
std::string Codigo(E value, const nfe::TEntradaEnum<E> (&table)[N]) {
  return nfe::TextoDoEnumerado(value, std::span<const nfe::TEntradaEnum<E>>(table));
}

}  // namespace

std::string CodigoVersaoLeiaute(TSEFIIVersaoLeiaute value) {
  using enum TSEFIIVersaoLeiaute;
  // With a single member in the enumeration, a record whose version was never set still writes
  // 2000.
  static constexpr nfe::TEntradaEnum<TSEFIIVersaoLeiaute> kTable[] = {{vlVersao2000, "2000"}};
  return Codigo(value, kTable);
}

std::string CodigoConteudoArquivo(TSEFIIConteudArquivo value) {
  using enum TSEFIIConteudArquivo;
  // The codes are not the ordinals: caLancOpResultFiscal is 0 in the enumeration and gives 20.
  static constexpr nfe::TEntradaEnum<TSEFIIConteudArquivo> kTable[] = {
      {caLancOpResultFiscal, "20"}, {caLancControlesFiscais, "21"},
      {caResumosInfConsolidadas, "30"}, {caExtratodocfiscais, "91"}};
  return Codigo(value, kTable);
}

std::string CodigoQualiAssinante(TSEFIIQualiAssinante value) {
  using enum TSEFIIQualiAssinante;
  // The codes have gaps, so a member's position says nothing of its code:
  // qaAdmJudicialPessoaJuridica has ordinal 6 and gives 222.
  static constexpr nfe::TEntradaEnum<TSEFIIQualiAssinante> kTable[] = {
      {qaDiretor, "203"},       {qaConsAdministracao, "204"},         {qaAdministrador, "205"},
      {qaAdmGrupo, "206"},      {qaAdmSociedadeFiliada, "207"},       {qaAdmJudicialPessoaFisica, "220"},
      {qaAdmJudicialPessoaJuridica, "222"}, {qaAdmJudicial, "223"}, {qaGestorJudicial, "226"},
      {qaProcurador, "309"},    {qaInventariante, "312"},             {qaLiquidante, "313"},
      {qaInterventor, "315"},   {qaEmpresario, "801"},                {qaContador, "900"},
      {qaOutros, "999"}};
  return Codigo(value, kTable);
}

std::string CodigoBeniFiscalICMS(TSEFIIBeniFiscalICMS value) {
  using enum TSEFIIBeniFiscalICMS;
  // bfNenhum has no row on purpose: record 0025 then leaves its ICMS benefit field empty.
  static constexpr nfe::TEntradaEnum<TSEFIIBeniFiscalICMS> kTable[] = {{bfProdepe, "PE001"}};
  return Codigo(value, kTable);
}

std::string CodigoDocFiscalReferenciado(TSEFIIDocFiscalReferenciado value) {
  using enum TSEFIIDocFiscalReferenciado;
  // Codes stay text because of leading zeros and letters, as in 01 and 2D. DocumentoC020 and
  // DocumentoE020 compare the result with 55 and 01 to decide whether a document's name tells its
  // direction, so changing those two texts changes the reports too.
  static constexpr nfe::TEntradaEnum<TSEFIIDocFiscalReferenciado> kTable[] = {
      {SrefNF, "01"},   {SrefNFVCCVC, "02"}, {SrefCCF, "2D"},  {SrefCBP, "2E"},  {SrefNFPR, "04"},
      {SrefNFEE, "06"}, {SrefNFTR, "07"},    {SrefCTRC, "08"}, {SrefCTAQ, "09"}, {SrefCTAR, "10"},
      {SrefCTFC, "11"}, {SrefBPR, "13"},     {SrefBPAQ, "14"}, {SrefBPNB, "15"}, {SrefBPF, "16"},
      {SrefDT, "17"},   {SrefRMD, "18"},     {SrefOCC, "20"},  {SrefNFSC, "21"}, {SrefNFST, "22"},
      {SrefGNRE, "23"}, {SrefACT, "24"},     {SrefMC, "25"},   {SrefCTMC, "26"}, {SrefNFTF, "27"},
      {SrefNFGC, "28"}, {SrefNFAC, "29"},    {SrefMV, "30"},   {SrefBRP, "31"},  {SrefNFe, "55"},
      {SrefCTe, "57"},  {SrefNFCe, "65"},    {Sref98, "98"},   {Sref99, "99"}};
  return Codigo(value, kTable);
}

std::string CodigoSituacao(TCodigoSituacao value) {
  using enum TCodigoSituacao;
  // Code and ordinal agree up to 7 and part at SefcsEmissaoavulsa, which has ordinal 8 and gives
  // 10.
  static constexpr nfe::TEntradaEnum<TCodigoSituacao> kTable[] = {
      {SefcsEmissaonormal, "0"},           {SefcsEmissaocontingencia, "1"},
      {SefcsEmissaocontingenciaFS, "2"},   {SefcsEmissaocontingenciaSCAN, "3"},
      {SefcsEmissaocontingenciaDPEC, "4"}, {SefcsEmissaocontingenciaFSDA, "5"},
      {SefcsEmissaoContingenciaSVCAN, "6"}, {SefcsEmissaoContingenciaSVCRS, "7"},
      {SefcsEmissaoavulsa, "10"},          {SefcsComplemento, "20"},
      {SefcsConsolidavalores, "25"},       {SefcsAutorizadenegada, "80"},
      {SefcsNumerainutilizada, "81"},      {SefcsOperacancelada, "90"},
      {SefcsNegociodesfeito, "91"},        {SefcsAjusteinformacoes, "95"},
      {SefcsSemrepercussaofiscal, "99"}};
  return Codigo(value, kTable);
}

std::string CodigoIndicePagamento(TIndicePagamento value) {
  using enum TIndicePagamento;
  // SefNenhum comes first in the enumeration and has no row, so each code is one below its
  // ordinal: SefipAVista is 1 and gives 0.
  static constexpr nfe::TEntradaEnum<TIndicePagamento> kTable[] = {
      {SefipAVista, "0"}, {SefAPrazo, "1"}, {SefNaoOnerada, "2"}};
  return Codigo(value, kTable);
}

std::string CodigoExigeEscrImposto(TIndicadorExigeEscrImposto value) {
  using enum TIndicadorExigeEscrImposto;
  // The first three codes equal their ordinals, but impNaoObrigado has ordinal 3 and gives 9.
  static constexpr nfe::TEntradaEnum<TIndicadorExigeEscrImposto> kTable[] = {
      {impSimRegimeSimplificado, "0"}, {impSimRegimeIntermediario, "1"},
      {impSimRegimeIntegral, "2"}, {impNaoObrigado, "9"}};
  return Codigo(value, kTable);
}

std::string CodigoExigeDiversas(TIndicadorExigeDiversas value) {
  using enum TIndicadorExigeDiversas;
  // Zero means yes here. exVazio has no row and leaves the field empty, which differs from
  // answering no.
  static constexpr nfe::TEntradaEnum<TIndicadorExigeDiversas> kTable[] = {{exSim, "0"}, {exNao, "1"}};
  return Codigo(value, kTable);
}

std::string CodigoEscrContabil(TIndicadorEscrContabil value) {
  using enum TIndicadorEscrContabil;
  // esNaoObrigado jumps from ordinal 6 to code 9, and esVazio, without a row, gives an empty
  // field.
  static constexpr nfe::TEntradaEnum<TIndicadorEscrContabil> kTable[] = {
      {esCompletaArquivo, "0"},    {esCompletaPapel, "1"},   {esSimplificadaArquivo, "2"},
      {esSimplificadaPapel, "3"},  {esLivroCaixaArquivo, "4"}, {esLivroCaixaPapel, "5"},
      {esNaoObrigado, "9"}};
  return Codigo(value, kTable);
}

}  // namespace taxfiles::sef
