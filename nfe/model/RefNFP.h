#pragma once
// A referenced rural producer note.

#include <string>

namespace nfe {

class TRefNFP {
public:
  int cUF{};
  std::string AAMM;
  std::string CNPJCPF;
  std::string IE;
  std::string modelo;
  int serie{};
  int nNF{};
};

}  // namespace nfe
