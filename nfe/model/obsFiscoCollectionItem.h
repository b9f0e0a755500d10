#pragma once
// An observation for the tax office.

#include <string>

namespace nfe {

class TobsFiscoCollectionItem {
public:
  std::string xCampo;
  std::string xTexto;
};

}  // namespace nfe
