/*
 * Reads and writes typed settings over one ini file. Every read ends in the two-argument Texto,
 * which decides between stored text and default, and every write passes through Gravar, so the
 * switch and integer forms are only conversions of text.
 */
#include "core/Parametros.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

std::string S(std::string_view v) { return std::string(v); }

long long InteiroDe(const std::string& texto) {
  long long valor = 0;
  return rtl::TryStrToInt(rtl::Trim(texto), valor) ? valor : 0;
}

}  // namespace

TParametros::TParametros(std::string arquivo) : ini_(std::move(arquivo)) {}

std::string TParametros::Texto(const TChaveParametro& chave) const {
  return Texto(chave, S(chave.Padrao));
}

std::string TParametros::Texto(const TChaveParametro& chave, const std::string& padrao) const {
  if (!ini_.ValueExists(S(chave.Secao), S(chave.Nome))) return padrao;
  return ini_.ReadString(S(chave.Secao), S(chave.Nome), padrao);
}

// Case matters: a stored "s" reads as off.
bool TParametros::Ligado(const TChaveParametro& chave) const { return Texto(chave) == "S"; }

// The default covers a missing key only: without TEMPERATURAETQ the result is 10, but a stored
// "abc" gives 0.
long long TParametros::Inteiro(const TChaveParametro& chave) const { return InteiroDe(Texto(chave)); }

void TParametros::Gravar(const TChaveParametro& chave, const std::string& valor) {
  ini_.WriteString(S(chave.Secao), S(chave.Nome), valor);
}

void TParametros::GravarLigado(const TChaveParametro& chave, bool ligado) {
  Gravar(chave, ligado ? "S" : "N");
}

void TParametros::GravarInteiro(const TChaveParametro& chave, long long valor) {
  Gravar(chave, rtl::IntToStr(valor));
}

}  // namespace core
