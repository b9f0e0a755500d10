// libFuzzer harness of the NF-e TXT reader. The first byte picks the layout
// version of the head lines put before the input, so that the records of
// every version are reached; the input may bring head lines of its own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/NFeRTXT.h"
#include "platform/rtl/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho == 0) return 0;
  static const char* const kVersoes[] = {"4.00", "3.10", "2.00", "1.10"};
  std::string texto(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
  if (dados[0] < 0xC0) texto = "NOTAFISCAL|1\nA|" + std::string(kVersoes[dados[0] % 4]) + "|NFe1\n" + texto;

  nfe::TNFe nota;
  nfe::TNFeRTXT leitor(nota);
  for (std::string& linha : rtl::Split(texto, '\n')) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    leitor.ConteudoArquivo.push_back(std::move(linha));
  }
  try {
    if (leitor.LerTxt()) {
      for (int i = 1; i < leitor.Notas(); ++i) {
        nfe::TNFe outra;
        leitor.LerNota(i, outra);
      }
    }
  } catch (const nfe::EFiscDFeException&) {
  }
  return 0;
}
