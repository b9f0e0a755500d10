#pragma once
// The layout version (COD_VER) in which each period of the EFD files is
// filed, from the published table (generated into VersoesLeiauteDados.cpp by
// scripts/versoes-leiaute.py). The validator takes a file only in the layout
// of its period, so a period the table does not cover has no version: it is
// never filed in an older one.

#include <optional>
#include <span>
#include <string>

#include "platform/rtl/DateTime.h"

namespace taxfiles {

enum class TArquivoSped { IcmsIpi, Contribuicoes };

// One row: the version of the periods that start from `inicio` to `fim`
// (days as yyyymmdd; `fim` 0 for one still in force).
struct TVersaoLeiaute {
  TArquivoSped arquivo;
  const char* codigo;
  int inicio, fim;
};

// The rows, and the day up to which those still in force were known to hold.
struct TTabelaVersoes {
  std::span<const TVersaoLeiaute> versoes;
  int conhecidaAte;
};
const TTabelaVersoes& TabelaVersoesLeiaute();

// The version of the period that starts on `inicio`; none when the table
// does not cover that day.
std::optional<std::string> VersaoDoPeriodo(TArquivoSped arquivo, rtl::TDateTime inicio);

// The file's name as the user knows it ("EFD ICMS/IPI", "EFD-Contribuições").
std::string NomeArquivoSped(TArquivoSped arquivo);

// Why a period starting on `inicio` has no version, and what to do.
std::string SemVersaoDoPeriodo(TArquivoSped arquivo, rtl::TDateTime inicio);

}  // namespace taxfiles
