/*
 * Holds one payment as plain data, with card brand and payment indicator starting as not informed.
 */
#pragma once
// One means of payment; tBand 255 stands for no card brand.

#include <string>

#include "nfe/model/TabelasPagamento.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TpagCollectionItem {
public:
  TdfFormaPagamento tPag{};
  std::string xPag;
  rtl::Currency vPag;
  TtpIntegra tpIntegra{};
  std::string CNPJ;
  TdfBandeiraCartao tBand = ValorNaoInformado<TdfBandeiraCartao>;
  std::string cAut;
  // Named explicitly because {} would give ipVista, the first enumerator, and report a choice
  // nobody made.
  TdfIndicadorPagamento indPag = TdfIndicadorPagamento::ipNenhum;
  rtl::TDateTime dPag;
  std::string CNPJPag;
  std::string UFPag;
  std::string CNPJReceb;
  std::string idTermPag;
};

}  // namespace nfe
