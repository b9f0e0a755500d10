#pragma once
// A weapon detail of the item.

#include <string>

#include "nfe/model/TabelasPagamento.h"

namespace nfe {

class TarmaCollectionItem {
public:
  TdfTipoArma tpArma{};
  std::string nSerie;
  std::string nCano;
  std::string descr;
};

}  // namespace nfe
