#pragma once
// The NF-e sending data module: builds the document model of one stored note
// (its TNOTA row, items, instalments, tenders, referenced consumer invoices,
// the customer and the company record) for signing and sending.

#include <functional>
#include <string>

#include "nfe/model/NFe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace invoicing {

class TdmNFE;

class TdmEnviarNFE {
public:
  explicit TdmEnviarNFE(TdmNFE& dmNFE);

  // Fills NFe from the note vHandle; vRespOut selects the alternative
  // technical-responsible contact. It neither numbers, signs nor sends.
  // Raises EFiscDFeException for a note, customer or referenced consumer
  // invoice that is not found and for codes the layout has no value for.
  void GerarNFe(int vHandle, bool vRespOut, nfe::TNFe& NFe);

  // The approximate-tax sentence of the note's items by the IBPT table of the
  // company's state; the three sums go to vTribFed, vTribEst and vTribMun.
  std::string GerarTextoTributos(const nfe::TNFe& NFe);

  // The approximate federal, state and municipal taxes of the last build (for the DANFE).
  rtl::Currency vTribFed, vTribEst, vTribMun;

  // The station's clock (the emission and exit times and the down payment's
  // date test); by default the invoice data module's.
  std::function<rtl::TDateTime()> Agora;

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
