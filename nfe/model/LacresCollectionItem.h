#pragma once
// A seal of a volume.

#include <string>

namespace nfe {

class TLacresCollectionItem {
public:
  std::string nLacre;
};

}  // namespace nfe
