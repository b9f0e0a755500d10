// Hand-written behaviour of block 1: the credit split of 1102 and 1502 is
// written only for the credits shared between markets. The rest is generated
// from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_1.h"

namespace taxfiles::contribuicoes {

namespace {

// CST 53 to 56 and 63 to 66: credits linked to more than one kind of revenue.
bool CreditoRateado(int cst) { return (cst >= 53 && cst <= 56) || (cst >= 63 && cst <= 66); }

}  // namespace

bool TBloco_1::EscreveRegistro1102(const TRegistro1101& parent, const TRegistro1102&) const {
  return CreditoRateado(parent.CST_PIS);
}

bool TBloco_1::EscreveRegistro1502(const TRegistro1501& parent, const TRegistro1502&) const {
  return CreditoRateado(parent.CST_COFINS);
}

}  // namespace taxfiles::contribuicoes
