/*
 * Carries the note's ICMS totals exactly as they were put in. The class adds up nothing, so
 * whoever fills it must keep each total in step with the items, and recompute it after an item is
 * added, changed or removed.
 */
#pragma once
// ICMS totals of the note.

#include "platform/rtl/Currency.h"

namespace nfe {

class TICMSTot {
public:
  rtl::Currency vBC;
  rtl::Currency vICMS;
  rtl::Currency vICMSDeson;
  rtl::Currency vFCPUFDest;
  rtl::Currency vICMSUFDest;
  rtl::Currency vICMSUFRemet;
  rtl::Currency vFCP;
  rtl::Currency vBCST;
  rtl::Currency vST;
  rtl::Currency vFCPST;
  rtl::Currency vFCPSTRet;
  rtl::Currency vProd;
  rtl::Currency vFrete;
  rtl::Currency vSeg;
  rtl::Currency vDesc;
  rtl::Currency vII;
  rtl::Currency vIPI;
  rtl::Currency vIPIDevol;
  rtl::Currency vPIS;
  rtl::Currency vCOFINS;
  rtl::Currency vOutro;
  rtl::Currency vNF;
  rtl::Currency vTotTrib;
  rtl::Currency vICMSMono;
  rtl::Currency vICMSMonoReten;
  rtl::Currency vICMSMonoRet;
  rtl::Currency qBCMono;
  rtl::Currency qBCMonoReten;
  rtl::Currency qBCMonoRet;
};

}  // namespace nfe
