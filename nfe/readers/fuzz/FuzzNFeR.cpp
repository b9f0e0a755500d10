// libFuzzer harness of the NF-e XML reader: any input must end in a read or
// in the reader's own exception, never in a crash, a hang or runaway memory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/NFeR.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  nfe::TNFe nota;
  nfe::TNFeR leitor(nota);
  leitor.Leitor.Arquivo(std::string(reinterpret_cast<const char*>(dados), tamanho));
  try {
    leitor.LerXml();
  } catch (const nfe::EFiscDFeException&) {
  }
  return 0;
}
