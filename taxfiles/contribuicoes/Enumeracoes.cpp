/*
 * Converts enumeration members into the code texts of the contribution records, going by a
 * member's position in its enumeration. Some routines format that position as a number, at times
 * plus one; others use it to index a table of literals. Tables read through FromTableOrRaise throw
 * for a position past their end, while the rest go through the shared FromTable. Nothing here
 * keeps state, so the routines can be called in any order, but all depend on the header: moving a
 * member there can change the codes produced here without a compile error.
 */
#include "taxfiles/contribuicoes/Enumeracoes.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "taxfiles/common/CodigosEnumeracao.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofinsException.h"

namespace taxfiles::contribuicoes {

namespace {

// FromTable for the conversions that refuse a value outside their members.
template <std::size_t N>
std::string FromTableOrRaise(const std::array<const char*, N>& table, std::size_t ordinal,
                             std::string_view enumeration) {
  // The test has to come before the lookup, because operator[] on std::array does no bounds check.
  // With the three codes of TFiscCodSitF, ordinals 0 to 2 pass and 3 raises.
  if (ordinal >= N) {
    throw EFiscSPEDPisCofinsException("Valor informado inválido para ser convertido em " + std::string(enumeration));
  }
  // The literal becomes a std::string here, so no slot may be null: an array declared longer than
  // its list of codes would hold null pointers in the spare slots.
  return table[ordinal];
}

// Serves both TFiscCstPis and TFiscCstCofins, so the two must keep the same 34 members in the same
// order. The codes jump: position 9 gives "49" and position 17 gives "60". The empty last entry
// belongs to stpisNenhum and stcofinsNenhum.
constexpr std::array<const char*, 34> kCstPisCofins = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99", ""};

// Positions 0 to 6 are the inbound codes, closed by "49", and 7 to 13 the outbound ones, closed by
// "99"; the empty last entry is for stipiVazio.
constexpr std::array<const char*, 15> kCstIpi = {"00", "01", "02", "03", "04", "05", "49", "50",
                                                 "51", "52", "53", "54", "55", "99", ""};

// The eleven ICMS situations of an origin, by the last two digits of the code.
constexpr std::array<const char*, 11> kSituacoesIcms = {"00", "10", "20", "30", "40", "41",
                                                        "50", "51", "60", "70", "90"};
// Unlike the two-digit situations, these are whole three-digit codes that take no origin in front:
// ten for Simples Nacional, then four for single-phase fuels.
constexpr std::array<const char*, 14> kCstIcmsFinais = {"101", "102", "103", "201", "202", "203", "300",
                                                        "400", "500", "900", "002", "015", "053", "061"};

}  // namespace

// vlVersao101 and vlVersao200 share "002", so the code cannot be turned back into one member. From
// vlVersao200 on, code and ordinal agree: vlVersao320, ordinal 6, gives "006".
std::string CodigoVersao(TFiscCodVer value) {
  static constexpr std::array<const char*, 7> kCodes = {"001", "002", "002", "003", "004", "005", "006"};
  return FromTableOrRaise(kCodes, Ordinal(value), "TFiscCodVer");
}

std::string CodigoSituacao(TFiscCodSit value) { return TwoDigits(Ordinal(value)); }

std::string CodigoSituacaoF(TFiscCodSitF value) {
  static constexpr std::array<const char*, 3> kCodes = {"00", "02", "99"};
  return FromTableOrRaise(kCodes, Ordinal(value), "TFiscCodSitF");
}

// bccVazio occupies ordinal 0, so the other members need no offset: bccAqBensRevenda gives "01"
// and bccEstoqueAberturaBens "18".
std::string CodigoNatBcCred(TFiscNatBcCred value) {
  return value == TFiscNatBcCred::bccVazio ? "" : TwoDigits(Ordinal(value));
}

std::string CodigoIndTpOperacaoReceita(TFiscIndTpOperacaoReceita value) { return OrdinalText(Ordinal(value)); }

std::string CodigoOrigemProcesso(TFiscOrigemProcesso value) {
  static constexpr std::array<const char*, 4> kCodes = {"1", "3", "9", ""};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndAJ(TFiscIndAJ value) { return OrdinalText(Ordinal(value)); }

std::string CodigoCodCont(TFiscCodCont value) {
  static constexpr std::array<const char*, 14> kCodes = {"01", "02", "03", "04", "31", "32", "51",
                                                         "52", "53", "54", "70", "71", "72", "99"};
  return FromTableOrRaise(kCodes, Ordinal(value), "TFiscCodCont");
}

std::string CodigoIndTipCoop(TFiscIndTipCoop value) {
  static constexpr std::array<const char*, 7> kCodes = {"01", "02", "03", "04", "05", "06", "99"};
  return FromTableOrRaise(kCodes, Ordinal(value), "TFiscIndTipCoop");
}

std::string CodigoTabCodAjBaseCalcContrib(TFiscTabCodAjBaseCalcContrib value) {
  static constexpr std::array<const char*, 5> kCodes = {"01", "02", "21", "41", "42"};
  return FromTableOrRaise(kCodes, Ordinal(value), "TFiscTabCodAjBaseCalcContrib");
}

std::string CodigoIndicadorApropAjuste(TFiscIndicadorApropAjuste value) {
  static constexpr std::array<const char*, 3> kCodes = {"01", "02", "03"};
  return FromTableOrRaise(kCodes, Ordinal(value), "TFiscIndicadorApropAjuste");
}

// Without the test for opcVazio, its ordinal 2 would be written as if it were a code.
std::string CodigoIndOrigCred(TFiscIndOrigCred value) {
  return value == TFiscIndOrigCred::opcVazio ? "" : OrdinalText(Ordinal(value));
}

std::string CodigoIdentBemImob(TFiscIdentBemImob value) {
  static constexpr std::array<const char*, 6> kCodes = {"01", "03", "04", "05", "06", "99"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndUtilBemImob(TFiscIndUtilBemImob value) {
  static constexpr std::array<const char*, 4> kCodes = {"1", "2", "3", "9"};
  return FromTable(kCodes, Ordinal(value));
}

// The codes follow the member order, not the length of the term: inr6Meses stands after inr48Meses
// and gives "5".
std::string CodigoIndNrParc(TFiscIndNrParc value) {
  static constexpr std::array<const char*, 6> kCodes = {"1", "2", "3", "4", "5", "9"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoCstPis(TFiscCstPis value) { return FromTable(kCstPisCofins, Ordinal(value)); }
std::string CodigoCstCofins(TFiscCstCofins value) { return FromTable(kCstPisCofins, Ordinal(value)); }

std::string CodigoCstPisCofins(TFiscCstPisCofins value) {
  static constexpr std::array<const char*, 8> kCodes = {"01", "06", "07", "08", "09", "49", "99", ""};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoCstIcms(TFiscCstIcms value) {
  const std::size_t ordinal = Ordinal(value);
  // Ordinal 0 is sticmsNenhum. It must leave before the subtraction below, which would wrap around
  // in the unsigned type.
  if (ordinal == 0) return "";
  const std::size_t situation = ordinal - 1;
  // Origins 0 to 8, eleven situations each, then the final fourteen codes.
  if (situation < 9 * kSituacoesIcms.size()) {
    // The quotient is the origin digit and the remainder the situation. For csticms551 the ordinal
    // is 63 and situation 62: 62 / 11 is 5 and 62 % 11 is 7, which selects "51", giving "551".
    return std::to_string(situation / kSituacoesIcms.size()) + kSituacoesIcms[situation % kSituacoesIcms.size()];
  }
  // Taking off the 99 combined codes restarts the count at 0: the first Simples Nacional member
  // has ordinal 100, hence situation 99 and index 0, "101".
  return FromTable(kCstIcmsFinais, situation - 9 * kSituacoesIcms.size());
}

std::string CodigoCstIpi(TFiscCstIpi value) { return FromTable(kCstIpi, Ordinal(value)); }

std::string CodigoIndTipoOper(TFiscIndTipoOper value) { return OrdinalText(Ordinal(value)); }

// Members 0 to 4 are coded by their ordinal. tfSemCobrancaFrete stands at 5 but is coded "9", so
// it needs its own case.
std::string CodigoIndFrt(TFiscIndFrt value) {
  switch (value) {
    case TFiscIndFrt::tfSemCobrancaFrete: return "9";
    case TFiscIndFrt::tfNenhum: return "";
    default: return OrdinalText(Ordinal(value));
  }
}

// Comparing with >= also leaves the field empty for a value past indNenhum, instead of writing its
// number.
std::string CodigoIndSitEsp(TFiscIndSitEsp value) {
  return value >= TFiscIndSitEsp::indNenhum ? "" : OrdinalText(Ordinal(value));
}

std::string CodigoIndNatPJ(TFiscIndNatPJ value) {
  return value >= TFiscIndNatPJ::indNatPJNenhum ? "" : TwoDigits(Ordinal(value));
}

std::string CodigoIndAtiv(TFiscIndAtiv value) {
  return value == TFiscIndAtiv::indAtivoOutros ? "9" : OrdinalText(Ordinal(value));
}

// The members count from 0 and the codes from 1, so codEscrOpIncNaoCumulativo gives "1".
std::string CodigoCodIncTrib(TFiscCodIncTrib value) { return OrdinalText(Ordinal(value) + 1); }
std::string CodigoIndAproCred(TFiscIndAproCred value) { return OrdinalText(Ordinal(value) + 1); }
std::string CodigoCodTipoCont(TFiscCodTipoCont value) { return OrdinalText(Ordinal(value) + 1); }

std::string CodigoIndRegCum(TFiscIndRegCum value) {
  static constexpr std::array<const char*, 3> kCodes = {"1", "2", "9"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoTipoItem(TFiscTipoItem value) {
  return value == TFiscTipoItem::tiOutras ? "99" : TwoDigits(Ordinal(value));
}

std::string CodigoIndCodIncidencia(TFiscIndCodIncidencia value) {
  return value == TFiscIndCodIncidencia::codIndiTabNaoTem ? "" : TwoDigits(Ordinal(value));
}

std::string CodigoNaturezaConta(TFiscNaturezaConta value) {
  static constexpr std::array<const char*, 6> kCodes = {"01", "02", "03", "04", "05", "09"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndCTA(TFiscIndCTA value) {
  static constexpr std::array<const char*, 2> kCodes = {"S", "A"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndPgto(TFiscIndPgto value) {
  static constexpr std::array<const char*, 4> kCodes = {"0", "1", "9", ""};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoApuracaoIPI(TFiscApuracaoIPI value) {
  static constexpr std::array<const char*, 3> kCodes = {"0", "1", ""};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndEscrituracao(TFiscIndEscrituracao value) { return OrdinalText(Ordinal(value) + 1); }

// Takes the same enumeration as CodigoIndFrt but numbers it differently: tfPorContaEmitente is "1"
// here and "0" there, tfPorContaTerceiros "0" here and "2" there. Calling the wrong one yields a
// plausible code for another payer.
std::string CodigoIndFrtAntigo(TFiscIndFrt value) {
  static constexpr std::array<const char*, 7> kCodes = {"1", "2", "0", "", "", "9", ""};
  return FromTable(kCodes, Ordinal(value));
}

// The empty strings hold the places of the members without a code; dropping them would move
// sdfComplementar, ordinal 6, off "06".
std::string CodigoSituacaoD200(TFiscCodSit value) {
  static constexpr std::array<const char*, 9> kCodes = {"00", "01", "", "", "", "", "06", "07", "08"};
  return FromTable(kCodes, Ordinal(value));
}

// Unlike the D200 table, this one keeps the cancelled and voided codes "02", "03" and "05".
std::string CodigoSituacaoD500(TFiscCodSit value) {
  static constexpr std::array<const char*, 9> kCodes = {"00", "01", "02", "03", "", "05", "06", "07", ""};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoNaturezaFrete(TFiscNaturezaFrtContratado value) {
  static constexpr std::array<const char*, 7> kCodes = {"0", "1", "2", "3", "4", "5", "9"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndNatRetFonte(TFiscIndNatRetFonte value) {
  static constexpr std::array<const char*, 6> kCodes = {"01", "02", "03", "04", "05", "99"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndOrigemDiversas(TFiscIndOrigemDiversas value) {
  static constexpr std::array<const char*, 5> kCodes = {"01", "02", "03", "04", "99"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndRec(TFiscInd_Rec value) {
  static constexpr std::array<const char*, 6> kCodes = {"01", "02", "03", "04", "05", "99"};
  return FromTable(kCodes, Ordinal(value));
}

// The codes cannot be computed from the ordinal, because 107 and 207 are absent while 307 exists:
// ccRTMIImportacao, ordinal 6, gives "108".
std::string CodigoCodCred(TFiscCodCred value) {
  static constexpr std::array<const char*, 26> kCodes = {
      "101", "102", "103", "104", "105", "106", "108", "109", "199", "201", "202", "203", "204",
      "205", "206", "208", "299", "301", "302", "303", "304", "305", "306", "307", "308", "399"};
  return FromTable(kCodes, Ordinal(value));
}

// The table stops at codAjEstorno. The three CPRB members, ordinals 6 to 8, lie past its end, so
// switching to FromTableOrRaise would make them throw.
std::string CodigoCodAj(TFiscCodAj value) {
  static constexpr std::array<const char*, 6> kCodes = {"01", "02", "03", "04", "05", "06"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoNatCredDesc(TFiscNatCredDesc value) {
  static constexpr std::array<const char*, 4> kCodes = {"01", "02", "03", "04"};
  return FromTable(kCodes, Ordinal(value));
}

// The default answers false for the remaining members, so a new member for a cancelled document
// must be listed here to count as one.
bool SituacaoCancelada(TFiscCodSit value) {
  switch (value) {
    case TFiscCodSit::sdfCancelado:
    case TFiscCodSit::sdfExtCancelado:
    case TFiscCodSit::sdfDenegado:
    case TFiscCodSit::sdfInutilizado:
      return true;
    default:
      return false;
  }
}

}  // namespace taxfiles::contribuicoes
