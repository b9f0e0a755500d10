// Hand-written behaviour of block M: the records of cooperatives and of the
// payroll contribution. The rest is generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_M.h"

namespace taxfiles::contribuicoes {

bool TBloco_M::Cooperativa() const {
  return Bloco0().Registro0000->IND_NAT_PJ == TFiscIndNatPJ::indNatPJSocCooperativa;
}

bool TBloco_M::EscreveRegistroM350(const TRegistroM350& r) const { return r.VL_TOT_FOL > rtl::Currency(); }

}  // namespace taxfiles::contribuicoes
