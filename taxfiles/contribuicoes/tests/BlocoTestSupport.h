#pragma once
// A block set up as the EFD-Contribuições component sets it, for the tests of
// one block at a time.

#include <string>
#include <vector>

#include "taxfiles/common/FiscSPED.h"
#include "taxfiles/contribuicoes/Bloco_0.h"

namespace taxfiles::contribuicoes {

inline void PrepareBlock(taxfiles::TFiscSPED& bloco, std::vector<std::string>& errors, int year = 2024,
                         int month = 3) {
  bloco.Delimitador = "|";
  bloco.CurMascara = "#0.00";
  bloco.TrimString = true;
  bloco.DT_INI = rtl::TDateTime::EncodeDate(year, month, 1);
  bloco.DT_FIN = bloco.DT_INI.EndOfMonth();
  bloco.OnError = [&errors](const std::string& m) { errors.push_back(m); };
}

// The lines of the block whose record code is `reg`, in order.
inline std::vector<std::string> LinesOf(const taxfiles::TFiscSPED& bloco, const std::string& reg) {
  std::vector<std::string> out;
  for (const auto& l : bloco.Conteudo())
    if (l.rfind("|" + reg + "|", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace taxfiles::contribuicoes
