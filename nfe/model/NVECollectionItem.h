#pragma once
// A nomenclature code of the item.

#include <string>

namespace nfe {

class TNVECollectionItem {
public:
  std::string Nve;
};

}  // namespace nfe
