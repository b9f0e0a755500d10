#pragma once
// A trailer.

#include <string>

namespace nfe {

class TreboqueCollectionItem {
public:
  std::string placa;
  std::string UF;
  std::string RNTC;
};

}  // namespace nfe
