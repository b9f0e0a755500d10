// libFuzzer harness of the NF-e TXT reader.

#include "nfe/readers/fuzz/Alvos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  nfe::fuzz::LerTxt(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  return 0;
}
