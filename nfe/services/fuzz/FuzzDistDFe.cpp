// libFuzzer harness of the distribution answer's documents (docZip): the
// input is one document, packed as the authority packs it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nfe/services/fuzz/AlvoDistDFe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  nfe::TRetDistDFeInt ret;
  nfe::fuzz::LerLote(std::string_view(reinterpret_cast<const char*>(dados), tamanho), ret);
  if (const std::string falha = nfe::fuzz::ConferirLote(ret); !falha.empty()) {
    std::fprintf(stderr, "%s\n", falha.c_str());
    std::abort();
  }
  return 0;
}
