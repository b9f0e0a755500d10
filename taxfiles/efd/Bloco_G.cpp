// Hand-written behaviour of block G: the items of the asset documents are
// looked up in block 0. The rest of the block is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_G.h"

namespace taxfiles::efd {

void TBloco_G::CheckRegistroG140(TRegistroG140& r) {
  Check(Bloco0().Registro0001->Registro0200.LocalizaRegistro(r.COD_ITEM),
        "(G-G140) ITENS: O código do item \"%s\" não existe no registro 0200!", {r.COD_ITEM});
}

}  // namespace taxfiles::efd
