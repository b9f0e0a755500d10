#pragma once
// Purchase references.

#include <string>

namespace nfe {

class TCompra {
public:
  std::string xNEmp;
  std::string xPed;
  std::string xCont;
};

}  // namespace nfe
