/*
 * Finds the layout version that covers a period's first day and, when there is none, builds the
 * message that tells the user so. Both read the same table, whose days are yyyymmdd numbers, so
 * dates are brought to that form and compared as integers.
 */
#include "taxfiles/common/VersoesLeiaute.h"

#include "platform/rtl/Format.h"

namespace taxfiles {

namespace {

// Place value keeps date order: 1 March 2024 becomes 20240301, which Data splits back.
int Dia(rtl::TDateTime d) {
  const auto p = d.DecodeDate();
  return p.year * 10000 + p.month * 100 + p.day;
}

std::string Data(int dia) {
  return rtl::DateToStr(rtl::TDateTime::EncodeDate(dia / 10000, dia / 100 % 100, dia % 100));
}

}  // namespace

std::optional<std::string> VersaoDoPeriodo(TArquivoSped arquivo, rtl::TDateTime inicio) {
  const TTabelaVersoes& tabela = TabelaVersoesLeiaute();
  const int dia = Dia(inicio);
  for (const TVersaoLeiaute& v : tabela.versoes) {
    // A row still in force ends at conhecidaAte, so a later period gets no version; both limits
    // are inclusive.
    const int fim = v.fim != 0 ? v.fim : tabela.conhecidaAte;
    if (v.arquivo == arquivo && dia >= v.inicio && dia <= fim) return std::string(v.codigo);
  }
  return std::nullopt;
}

std::string NomeArquivoSped(TArquivoSped arquivo) {
  return arquivo == TArquivoSped::IcmsIpi ? "EFD ICMS/IPI" : "EFD-Contribuições";
}

std::string SemVersaoDoPeriodo(TArquivoSped arquivo, rtl::TDateTime inicio) {
  int primeiro = 0;
  // The rows are not assumed to be sorted, so the earliest start is searched for.
  for (const TVersaoLeiaute& v : TabelaVersoesLeiaute().versoes)
    if (v.arquivo == arquivo && (primeiro == 0 || v.inicio < primeiro)) primeiro = v.inicio;
  return "O programa não conhece o leiaute do " + NomeArquivoSped(arquivo) + " do período que começa em " +
         rtl::DateToStr(inicio) + ": sua tabela de versões vai de " + Data(primeiro) +
         " a " + Data(TabelaVersoesLeiaute().conhecidaAte) +
         ", e o validador só aceita o arquivo no leiaute do seu período. Atualize o programa para gerar o arquivo "
         "desse período.";
}

}  // namespace taxfiles
