#pragma once
// A presumed credit of the item.

#include <string>

namespace nfe {

class TCredPresumidoCollectionItem {
public:
  std::string cCredPresumido;
  double pCredPresumido{};
  double vCredPresumido{};
};

}  // namespace nfe
