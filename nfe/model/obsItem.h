#pragma once
// A free observation of an item: field name and text.

#include <string>

namespace nfe {

class TobsItem {
public:
  std::string xCampo;
  std::string xTexto;
};

}  // namespace nfe
