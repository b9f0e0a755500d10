#pragma once
// An observation for the taxpayer.

#include <string>

namespace nfe {

class TobsContCollectionItem {
public:
  std::string xCampo;
  std::string xTexto;
};

}  // namespace nfe
