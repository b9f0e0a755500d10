#pragma once
// Vehicle of the transport.

#include <string>

namespace nfe {

class TveicTransp {
public:
  std::string placa;
  std::string UF;
  std::string RNTC;
};

}  // namespace nfe
