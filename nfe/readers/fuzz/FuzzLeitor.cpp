// libFuzzer harness of the tag reader alone: the input is the document, and
// its last bytes choose the levels, tags and field types asked for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/Leitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  static const char* const kTags[] = {"a", "b", "det", "det nItem=\"1\"", "ICMS", "dup", "x:y", ""};
  if (tamanho < 4) return 0;
  const std::size_t comandos = tamanho < 32 ? tamanho / 2 : 16;
  nfe::TLeitor l;
  l.Arquivo(std::string(reinterpret_cast<const char*>(dados), tamanho - comandos));
  const std::uint8_t* c = dados + tamanho - comandos;
  for (std::size_t i = 0; i + 1 < comandos; i += 2) {
    const int nivel = 1 + c[i] % 10;
    const char* tag = kTags[c[i + 1] % 8];
    try {
      l.rExtrai(nivel, tag, (c[i] & 0x80) ? "" : tag, 1 + c[i + 1] / 8 % 4);
      l.rCampo(static_cast<nfe::TdfTipoCampo>(c[i + 1] % 24), kTags[c[i] % 8], (c[i] & 0x40) ? "b" : "");
      l.rAtributo(c[i] & 1 ? "Id=" : "x", tag);
      l.rCampoCNPJCPF();
    } catch (const nfe::EFiscDFeException&) {
    }
  }
  return 0;
}
