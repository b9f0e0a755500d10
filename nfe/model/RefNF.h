#pragma once
// A referenced paper note of model 1 or 1A.

#include <string>

namespace nfe {

class TRefNF {
public:
  int cUF{};
  std::string AAMM;
  std::string CNPJ;
  int modelo{};
  int serie{};
  int nNF{};
};

}  // namespace nfe
