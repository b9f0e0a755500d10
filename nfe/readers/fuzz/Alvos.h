#pragma once
// What the fuzz harnesses run, shared with the normal tests that replay the
// inputs which once failed: any input must end in a read or in the readers'
// own exception.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/NFeR.h"
#include "nfe/readers/NFeRTXT.h"
#include "platform/rtl/Strings.h"

namespace nfe::fuzz {

inline void LerXml(std::string_view entrada) {
  TNFe nota;
  TNFeR leitor(nota);
  leitor.Leitor.Arquivo(std::string(entrada));
  try {
    leitor.LerXml();
  } catch (const EFiscDFeException&) {
  }
}

// The first byte picks the version of the head lines put before the rest
// (none from 0xC0 on, so that the input's own head lines are tried too).
inline void LerTxt(std::string_view entrada) {
  if (entrada.empty()) return;
  static const char* const kVersoes[] = {"4.00", "3.10", "2.00", "1.10"};
  const auto escolha = static_cast<unsigned char>(entrada[0]);
  std::string texto(entrada.substr(1));
  if (escolha < 0xC0) texto = "NOTAFISCAL|1\nA|" + std::string(kVersoes[escolha % 4]) + "|NFe1\n" + texto;

  TNFe nota;
  TNFeRTXT leitor(nota);
  for (std::string& linha : rtl::Split(texto, '\n')) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    leitor.ConteudoArquivo.push_back(std::move(linha));
  }
  try {
    if (leitor.LerTxt()) {
      for (int i = 1; i < leitor.Notas(); ++i) {
        TNFe outra;
        leitor.LerNota(i, outra);
      }
    }
  } catch (const EFiscDFeException&) {
  }
}

}  // namespace nfe::fuzz
