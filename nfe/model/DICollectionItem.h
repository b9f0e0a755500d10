/*
 * Plain data of one import declaration, which holds its list adi by value.
 */
#pragma once
// An import declaration of the item.

#include <string>

#include "nfe/model/AdiCollection.h"
#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TDICollectionItem {
public:
  std::string nDi;
  rtl::TDateTime dDi;
  std::string xLocDesemb;
  std::string UFDesemb;
  rtl::TDateTime dDesemb;
  // The braces give this and tpIntermedio the enumeration's zero value until a real one is
  // assigned.
  TdfTipoViaTransp tpViaTransp{};
  rtl::Currency vAFRMM;
  TdfTipoIntermedio tpIntermedio{};
  std::string CNPJ;
  std::string UFTerceiro;
  std::string cExportador;
  TAdiCollection adi;
};

}  // namespace nfe
