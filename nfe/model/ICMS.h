/*
 * Plain data holder for an item's ICMS, with no logic of its own. One flat set of members serves
 * all tax situations at once, so a value sitting here does not mean that it applies: what counts
 * depends on CST or CSOSN, and nothing in the class clears or checks the members that do not
 * belong to the chosen code.
 */
#pragma once
// ICMS of an item: the fields of every CST and CSOSN, the monophasic fuel fields included.

#include <string>

#include "nfe/model/TabelasImpostos.h"
#include "platform/rtl/Currency.h"

namespace nfe {

class TICMS {
public:
  // The empty braces set the enums to the value zero, so a code nobody filled in cannot be told
  // from one set on purpose to the enumerator with that value.
  TdfOrigemMercadoria orig{};
  TdfCSTIcms CST{};
  TdfCSOSNIcms CSOSN{};
  TdfDeterminacaoBaseIcms modBC{};
  rtl::Currency pRedBC;
  rtl::Currency vBC;
  rtl::Currency pICMS;
  rtl::Currency vICMS;
  TdfDeterminacaoBaseIcmsST modBCST{};
  rtl::Currency pMVAST;
  rtl::Currency pRedBCST;
  rtl::Currency vBCST;
  rtl::Currency pICMSST;
  rtl::Currency vICMSST;
  std::string UFST;
  rtl::Currency pBCOp;
  rtl::Currency vBCSTRet;
  rtl::Currency vICMSSTRet;
  TdfMotivoDesoneracaoICMS motDesICMS{};
  rtl::Currency pCredSN;
  rtl::Currency vCredICMSSN;
  rtl::Currency vBCSTDest;
  rtl::Currency vICMSSTDest;
  rtl::Currency vICMSDeson;
  rtl::Currency vICMSOp;
  rtl::Currency pDif;
  rtl::Currency vICMSDif;
  rtl::Currency vBCFCP;
  rtl::Currency pFCP;
  rtl::Currency vFCP;
  rtl::Currency vBCFCPST;
  rtl::Currency pFCPST;
  rtl::Currency vFCPST;
  rtl::Currency vBCFCPSTRet;
  rtl::Currency pFCPSTRet;
  rtl::Currency vFCPSTRet;
  rtl::Currency pST;
  rtl::Currency pRedBCEfet;
  rtl::Currency vBCEfet;
  rtl::Currency pICMSEfet;
  rtl::Currency vICMSEfet;
  rtl::Currency vICMSSubstituto;
  rtl::Currency vICMSSTDeson;
  TdfMotivoDesoneracaoICMS motDesICMSST{};
  rtl::Currency vFCPDif;
  rtl::Currency vFCPEfet;
  rtl::Currency pFCPDif;
  rtl::Currency adRemICMS;
  rtl::Currency vICMSMono;
  rtl::Currency adRemICMSReten;
  rtl::Currency vICMSMonoReten;
  rtl::Currency vICMSMonoDif;
  rtl::Currency adRemICMSRet;
  rtl::Currency vICMSMonoRet;
  rtl::Currency qBCMono;
  rtl::Currency qBCMonoReten;
  rtl::Currency pRedAdRem;
  TmotRedAdRem motRedAdRem{};
  rtl::Currency vICMSMonoOp;
  rtl::Currency qBCMonoRet;
  // Starts at tieNenhum by name, so an untouched item holds no choice here.
  TIndicadorEx indDeduzDeson = TIndicadorEx::tieNenhum;
  std::string cBenefRBC;
};

}  // namespace nfe
