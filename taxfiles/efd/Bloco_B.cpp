// Hand-written behaviour of block B: whether it has data. The rest of the
// block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_B.h"

namespace taxfiles::efd {

void TBloco_B::CheckRegistroB001(TRegistroB001& r) {
  // The ISS of this block is the Federal District's; B001 says "with data"
  // only when records follow it.
  const bool registros = !r.RegistroB020.Empty() || !r.RegistroB030.Empty() || !r.RegistroB350.Empty() ||
                         !r.RegistroB420.Empty() || !r.RegistroB440.Empty() || !r.RegistroB460.Empty() ||
                         !r.RegistroB470.Empty() || !r.RegistroB500.Empty();
  if (Bloco0().Registro0000->UF != "DF" || !registros) r.IND_MOV = TFiscIndMov::imSemDados;
}

}  // namespace taxfiles::efd
