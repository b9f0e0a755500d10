/*
 * Plain record of one item's product data, with no methods: simple values sit beside the nested
 * records and collections that hold the item's details, and other code fills and reads them
 * directly.
 */
#pragma once
// Product data of an item; nItem is the number written in the item's attribute.

#include <string>

#include "nfe/model/Comb.h"
#include "nfe/model/CredPresumidoCollection.h"
#include "nfe/model/DICollection.h"
#include "nfe/model/NVECollection.h"
#include "nfe/model/RastroCollection.h"
#include "nfe/model/TabelasImpostos.h"
#include "nfe/model/TabelasPagamento.h"
#include "nfe/model/armaCollection.h"
#include "nfe/model/detExportCollection.h"
#include "nfe/model/medCollection.h"
#include "nfe/model/veicProd.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TProd {
public:
  std::string cProd;
  int nItem{};
  std::string cEAN;
  std::string xProd;
  std::string NCM;
  std::string EXTIPI;
  std::string CFOP;
  std::string uCom;
  rtl::Currency qCom;
  // A double, unlike the Currency amounts around it, so compare it with a tolerance after
  // arithmetic.
  double vUnCom{};
  rtl::Currency vProd;
  std::string cEANTrib;
  std::string uTrib;
  rtl::Currency qTrib;
  double vUnTrib{};
  rtl::Currency vFrete;
  rtl::Currency vSeg;
  rtl::Currency vDesc;
  rtl::Currency vOutro;
  TdfIndicadorTotal IndTot{};
  TDICollection DI;
  std::string xPed;
  std::string nItemPed;
  TdetExportCollection detExport;
  TRastroCollection Rastro;
  TveicProd veicProd;
  TmedCollection med;
  TarmaCollection arma;
  TComb comb;
  std::string nRECOPI;
  std::string nFCI;
  TNVECollection NVE;
  std::string CEST;
  // Starts at a named enumerator, whereas the {} on IndTot picks whichever enumerator has the
  // value zero.
  TdfIndEscala indEscala = TdfIndEscala::ieNenhum;
  std::string CNPJFab;
  std::string cBenef;
  std::string cBarra;
  std::string cBarraTrib;
  TCredPresumidoCollection CredPresumido;
};

}  // namespace nfe
