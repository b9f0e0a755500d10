/*
 * Builds, checks and takes apart the 44-digit access key. MontarChaveAcesso joins fixed-width
 * fields into 43 digits and appends the check digit; ConferirChaveAcesso recomputes that digit and
 * then validates the state, month and issuer. The readers cut fields at 1-based positions, and
 * where the layout varies they first look at the model in positions 21 and 22. Numeric codes not
 * supplied by the caller come from the system's random source, redrawn while they are refused.
 */
#include "nfe/model/ChaveAcesso.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/ValidadoresDFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// Zero-padded to the width; a longer number keeps its leading digits.
std::string Campo(std::string digitos, std::size_t largura) {
  if (digitos.size() < largura) digitos.insert(0, largura - digitos.size(), '0');
  return digitos.substr(0, largura);
}

std::string Campo(long long numero, std::size_t largura) { return Campo(std::to_string(numero), largura); }

// Integer of `tamanho` characters from the 1-based `posicao`; 0 when not numeric.
int Parte(std::string_view texto, std::size_t posicao, std::size_t tamanho) {
  // Checked first because substr throws when the start lies beyond the end of the text.
  if (posicao < 1 || posicao - 1 >= texto.size()) return 0;
  const std::string_view p = texto.substr(posicao - 1, tamanho);
  if (!rtl::IsAllDigits(p)) return 0;
  int n = 0;
  for (char c : p) n = n * 10 + (c - '0');
  return n;
}

std::string Trecho(std::string_view texto, std::size_t posicao, std::size_t tamanho) {
  if (posicao < 1 || posicao - 1 >= texto.size()) return {};
  return std::string(texto.substr(posicao - 1, tamanho));
}

// The codes refused for 7 and 8 digits: 0, one digit repeated, and runs of
// consecutive digits wrapping from 9 to 0.
std::array<std::int64_t, 20> CodigosProibidos(int digitos) {
  // Element 0 keeps the refused code 0; the 9 repeated digits and 10 runs fill the other 19.
  std::array<std::int64_t, 20> r{};
  std::size_t i = 1;
  for (int d = 1; d <= 9; ++d) r[i++] = std::stoll(std::string(static_cast<std::size_t>(digitos), char('0' + d)));
  for (int inicio : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    std::string seq;
    // With 7 digits, a start of 8 gives 8901234, and a start of 0 gives 0123456, stored as 123456.
    for (int k = 0; k < digitos; ++k) seq += char('0' + (inicio + k) % 10);
    r[i++] = std::stoll(seq);
  }
  return r;
}

// The limit must not be zero, as it is used as a divisor.
std::uint64_t AleatorioUniforme(std::uint64_t limite) {
  // Rejection keeps the draw uniform over [0, limite).
  const std::uint64_t teto = UINT64_MAX - UINT64_MAX % limite;
  for (;;) {
    std::uint64_t x = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&x), sizeof x) != 1)
      throw EFiscDFeException("Falha ao obter números aleatórios do sistema");
    // For a limit of 10 the ceiling ends in 610 and the largest value in 615; accepting those last
    // six would favour the remainders 0 to 5.
    if (x < teto) return x % limite;
  }
}

}  // namespace

bool CodigoNumericoPermitido(std::int64_t codigo, std::int64_t nNF, int digitos) {
  // The code may not repeat the note's number, whatever the number of digits.
  if (codigo == nNF) return false;
  if (digitos != 7 && digitos != 8) return true;
  static const auto kProibidos7 = CodigosProibidos(7);
  static const auto kProibidos8 = CodigosProibidos(8);
  const auto& proibidos = digitos == 7 ? kProibidos7 : kProibidos8;
  return std::find(proibidos.begin(), proibidos.end(), codigo) == proibidos.end();
}

std::int64_t SortearCodigoNumerico(std::int64_t nNF, int digitos) {
  // With at most 18 digits, the power of ten still fits a signed 64-bit code.
  digitos = std::clamp(digitos, 1, 18);
  std::uint64_t noves = 1;
  for (int i = 0; i < digitos; ++i) noves *= 10;
  noves -= 1;  // the number of `digitos` nines, itself excluded
  for (;;) {
    // For 8 digits the limit is 99999999, so the draw runs from 0 to 99999998.
    const auto codigo = static_cast<std::int64_t>(AleatorioUniforme(noves));
    if (CodigoNumericoPermitido(codigo, nNF, digitos)) return codigo;
  }
}

// Other characters are dropped before counting; without exactly 43 digits it returns false and DV
// is 0.
bool DigitoChaveAcesso(std::string_view chave43, int& DV) {
  const std::string digitos = rtl::OnlyDigits(chave43);
  DV = 0;
  if (digitos.size() != 43) return false;
  DV = DigitoModulo11(digitos);
  return true;
}

std::string MontarChaveAcesso(int cUF, int serie, int nNF, int tpEmis, int cNF, int modelo,
                              rtl::TDateTime dEmi, std::string_view CNPJCPF, int) {
  // Both -1 and 0 ask for a drawn code, lower values give 00000000, and a positive one is used as
  // it is.
  if (cNF == -1) cNF = 0;
  std::int64_t codigo = cNF;
  if (cNF == 0)
    codigo = SortearCodigoNumerico(nNF, 8);
  else if (cNF < 0)
    codigo = 0;
  const rtl::DateParts data = dEmi.DecodeDate();
  // The widths add up to 43. March 2024 becomes 2403, and an 11-digit CPF gets three zeros in
  // front.
  std::string chave = Campo(cUF, 2) + Campo(data.year % 100, 2) + Campo(data.month, 2) +
                      Campo(rtl::OnlyDigits(CNPJCPF), 14) + Campo(modelo, 2) + Campo(serie, 3) +
                      Campo(nNF, 9) + Campo(tpEmis, 1) + Campo(codigo, 8);
  int dv = 0;
  DigitoChaveAcesso(chave, dv);
  return chave + char('0' + dv);
}

bool ConferirChaveAcesso(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  if (d.size() != 44) return false;
  int dv = 0;
  // The length check above guarantees that d[43], the check digit, exists.
  if (!DigitoChaveAcesso(std::string_view(d).substr(0, 43), dv) || dv != d[43] - '0') return false;
  if (!CodigoUFValido(Parte(d, 1, 2))) return false;
  if (!AnoMesValido(d.substr(2, 4))) return false;
  const std::string documento = DocumentoEmitenteDaChave(d);
  return documento.size() == 11 ? CPFValido(documento) : CNPJValido(documento);
}

std::string ModeloDaChave(std::string_view chave) { return Trecho(chave, 21, 2); }

int CodigoUFDaChave(std::string_view chave) { return Parte(rtl::OnlyDigits(chave), 1, 2); }

int SerieDaChave(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  // Model 59 has a nine-digit series; the others have three digits.
  return Parte(d, 23, Parte(d, 21, 2) == 59 ? 9 : 3);
}

int CodigoNumericoDaChave(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  // The code ends just before the check digit, so a shorter one starts later: 38 for six digits,
  // 37 for seven, 36 for eight.
  switch (Parte(d, 21, 2)) {
    case 59: return Parte(d, 38, 6);
    case 62: case 66: case 99: return Parte(d, 37, 7);
    default: return Parte(d, 36, 8);
  }
}

int TipoEmissaoDaChave(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  return Parte(d, 21, 2) == 59 ? 0 : Parte(d, 35, 1);
}

int DigitoVerificadorDaChave(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  return d.empty() ? 0 : d.back() - '0';
}

std::string DocumentoEmitenteDaChave(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  const int modelo = Parte(d, 21, 2);
  bool cpf = false;
  switch (modelo) {
    case 55: case 65: {
      const int s = SerieDaChave(chave), t = TipoEmissaoDaChave(chave), dig = Parte(chave, 30, 1);
      // The issuer is a person when the emission type is 3 and position 30 holds 2, or, for other
      // types, when the series is 910 to 969.
      cpf = (t == 3 && dig == 2) || (t != 3 && s >= 910 && s <= 969);
      break;
    }
    case 57: cpf = TipoEmissaoDaChave(chave) == 3; break;
    case 58: {
      const int s = SerieDaChave(chave);
      cpf = s >= 920 && s <= 969;
      break;
    }
    default: return Trecho(d, 7, 14);
  }
  // The document field starts at 7, so a CPF starts at 10, after its three padding zeros.
  return cpf ? Trecho(chave, 10, 11) : Trecho(chave, 7, 14);
}

std::string FormatarNumeroNFComPontos(std::string_view numero) {
  // "1234" is padded to 000001234 and returned as 000.001.234.
  const std::string n = Campo(rtl::Trim(numero), 9);
  return n.substr(0, 3) + "." + n.substr(3, 3) + "." + n.substr(6, 3);
}

std::string FormatarChaveAcessoEmBlocos(std::string_view chave) {
  const std::string d = rtl::OnlyDigits(chave);
  std::string r;
  for (std::size_t i = 0; i < d.size(); i += 4) {
    if (!r.empty()) r += ' ';
    r += d.substr(i, 4);
  }
  return r;
}

}  // namespace nfe
