/*
 * Turns enumeration members into the codes written in the file, and a layout code back into its
 * version. Where codes follow the ordinal they are computed from it; where they have gaps or
 * letters, a table indexed by the ordinal or a switch supplies them. The tables therefore depend
 * on the member order in the header, and the two must change together. The functions keep no state
 * and can be called in any order.
 */
#include "taxfiles/efd/Enumeracoes.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "taxfiles/common/CodigosEnumeracao.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"

namespace taxfiles::efd {

namespace {

// Shared by PIS and COFINS, whose 34 members run in the same order. The codes jump, so position
// and code differ: ordinal 9 is "49", ordinal 17 is "60", ordinal 32 is "99", and the last entry
// leaves the field empty.
constexpr std::array<const char*, 34> kCstPis = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51",
    "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66",
    "67", "70", "71", "72", "73", "74", "75", "98", "99", ""};

// Entries 0 to 6 are the codes of entries and 7 to 13 those of exits: ordinal 6 gives "49", 7
// gives "50" and 13 gives "99". The last one, for stipiVazio, is empty.
constexpr std::array<const char*, 15> kCstIpi = {"00", "01", "02", "03", "04", "05", "49", "50",
                                                 "51", "52", "53", "54", "55", "99", ""};

}  // namespace

std::string CodigoVersaoLeiaute(TFiscVersaoLeiauteSPEDFiscal value) {
  // vlVersao100 is "001", each later member one more.
  const std::size_t code = Ordinal(value) + 1;
  std::string text = std::to_string(code);
  // Pads to three digits: code 5 gets two zeros and becomes "005", 18 becomes "018". The min keeps
  // the unsigned subtraction from wrapping round if the text were longer than three.
  text.insert(0, 3 - std::min<std::size_t>(text.size(), 3), '0');
  return text;
}

// Tries each version and compares the whole text, so this stays the inverse of CodigoVersaoLeiaute
// without a second table. "018" gives vlVersao117, while "18" gives nullopt for want of the zero.
std::optional<TFiscVersaoLeiauteSPEDFiscal> VersaoLeiautePeloCodigo(const std::string& codigo) {
  // The bound names the last member; a version added after vlVersao119 is not found until the
  // bound moves too.
  for (std::size_t i = 0; i <= Ordinal(TFiscVersaoLeiauteSPEDFiscal::vlVersao119); ++i) {
    const auto v = static_cast<TFiscVersaoLeiauteSPEDFiscal>(i);
    if (CodigoVersaoLeiaute(v) == codigo) return v;
  }
  return std::nullopt;
}

std::string CodigoIndPerfil(TFiscIndPerfil value) {
  switch (value) {
    case TFiscIndPerfil::pfPerfilA: return "A";
    case TFiscIndPerfil::pfPerfilB: return "B";
    case TFiscIndPerfil::pfPerfilC: return "C";
    case TFiscIndPerfil::pfPerfilD: return "D";
    // pfNenhum ends here, as does a value outside the enumeration.
    default: return "";
  }
}

std::string CodigoIndOper(TFiscIndOper value) { return OrdinalText(Ordinal(value)); }
std::string CodigoIndEmit(TFiscIndEmit value) { return OrdinalText(Ordinal(value)); }
std::string CodigoCodSit(TFiscCodSit value) { return TwoDigits(Ordinal(value)); }

std::string CodigoGrupoTensao(TFiscGrupoTensao value) {
  // gtNenhum has no code, and a value past gtB4b is treated the same way. The rest give "01" for
  // gtA1 up to "14" for gtB4b.
  if (value == TFiscGrupoTensao::gtNenhum || Ordinal(value) > Ordinal(TFiscGrupoTensao::gtB4b)) return "";
  return TwoDigits(Ordinal(value));
}

std::string CodigoMovimentoBens(TFiscMovimentoBens value) {
  static constexpr std::array<const char*, 9> kCodes = {"SI", "IM", "IA", "CI", "MC", "BA", "AT", "PE", "OT"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoMotivoRessarcimento(TFiscMotivoRessarcimento value) {
  // The members carry the codes as their values, so the number is used directly; 0, 7 and 8 give
  // an empty text.
  const int code = static_cast<int>(value);
  if ((code >= 1 && code <= 6) || code == 9) return std::to_string(code);
  return "";
}

std::string CodigoDispositivo(TFiscDispositivo value) { return TwoDigits(Ordinal(value)); }

std::string CodigoOrigemProcesso(TFiscOrigemProcesso value) {
  // The last entry, for opNenhum, is empty. E230 and E312 need "9" there and use their own table
  // in block E.
  static constexpr std::array<const char*, 6> kCodes = {"0", "1", "2", "3", "9", ""};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndicadorDeducao(TFiscIndicadorDeducao value) {
  static constexpr std::array<const char*, 4> kCodes = {"0", "1", "2", "9"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndicadorProcesso(TFiscIndicadorProcesso value) {
  static constexpr std::array<const char*, 4> kCodes = {"0", "1", "2", "9"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndicadorObrigacao(TFiscIndicadorObrigacao value) {
  static constexpr std::array<const char*, 3> kCodes = {"0", "1", "2"};
  return FromTable(kCodes, Ordinal(value));
}

int CodigoTpLigacao(TFiscTpLigacao value) { return static_cast<int>(value); }

std::string CodigoFinalidadeEmissao(TFiscFinalidadeEmissaoDocumentoEletronico value) {
  switch (value) {
    case TFiscFinalidadeEmissaoDocumentoEletronico::fedcNaoDefinida: return "";
    case TFiscFinalidadeEmissaoDocumentoEletronico::fedcNormal: return "1";
    case TFiscFinalidadeEmissaoDocumentoEletronico::fedcSubstituicao: return "2";
    case TFiscFinalidadeEmissaoDocumentoEletronico::fedcNormalComAjuste: return "3";
  }
  // Reached only by a number cast to the type that matches no member, since each case returns.
  throw EFiscSPEDFiscalException("TFiscFinalidadeEmissaoDocumentoEletronico com valor inválido.");
}

int CodigoIndicadorDestinatario(TFiscIndicadorDestinatarioAcessante value) {
  switch (value) {
    case TFiscIndicadorDestinatarioAcessante::iedaContribuinteICMS: return 1;
    case TFiscIndicadorDestinatarioAcessante::iedaContribuinteIsentoInscricaoCadastroICMS: return 2;
    // The code jumps from 2 to 9, so the ordinal, 2 for this member, cannot be written.
    case TFiscIndicadorDestinatarioAcessante::iedaNaoContribuinte: return 9;
  }
  throw EFiscSPEDFiscalException("TFiscIndicadorDestinatarioAcessante com valor inválido.");
}

std::string CodigoFinEmissaoFatura(TFiscFinEmissaoFaturaEletronica value) {
  switch (value) {
    case TFiscFinEmissaoFaturaEletronica::ffcNaoDefinida: return "";
    case TFiscFinEmissaoFaturaEletronica::ffcNormal: return "0";
    // The codes skip 1 and 2: ordinals 1, 2 and 3 become "0", "3" and "4".
    case TFiscFinEmissaoFaturaEletronica::ffcSubstituicao: return "3";
    case TFiscFinEmissaoFaturaEletronica::ffcAjuste: return "4";
  }
  throw EFiscSPEDFiscalException("TFiscFinEmissaoFaturaEletronica com valor inválido");
}

std::string CodigoIndicadorFormaPagto(TFiscIndicadorFormaPagto value) { return OrdinalText(Ordinal(value)); }
std::string CodigoTipoFaturamento(TFiscTipoFaturamentoDocumentoEletronico value) {
  return OrdinalText(Ordinal(value));
}

std::string CodigoTipoOperacaoST(TFiscIndTipoOperacaoST value) {
  static constexpr std::array<const char*, 3> kCodes = {"0", "1", "2"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoNaturezaConta(TFiscNaturezaConta value) {
  // Codes start at "01", one above the ordinal, but ncgOutras, ordinal 5, is "09".
  static constexpr std::array<const char*, 6> kCodes = {"01", "02", "03", "04", "05", "09"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoIndCTA(TFiscIndCTA value) {
  static constexpr std::array<const char*, 2> kCodes = {"S", "A"};
  return FromTable(kCodes, Ordinal(value));
}

std::string CodigoCstPis(TFiscCstPis value) { return FromTable(kCstPis, Ordinal(value)); }
std::string CodigoCstCofins(TFiscCstCofins value) { return FromTable(kCstPis, Ordinal(value)); }
std::string CodigoCstIpi(TFiscCstIpi value) { return FromTable(kCstIpi, Ordinal(value)); }

std::string CodigoTipoItem(TFiscTipoItem value) {
  // tiOutras has ordinal 11 and would otherwise come out as "11".
  if (value == TFiscTipoItem::tiOutras) return "99";
  return TwoDigits(Ordinal(value));
}

}  // namespace taxfiles::efd
