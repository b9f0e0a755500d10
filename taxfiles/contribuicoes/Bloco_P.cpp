// Hand-written behaviour of block P: the establishment check. The rest is
// generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_P.h"

#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

void TBloco_P::CheckRegistroP010(TRegistroP010& r) {
  Check(ConferirCNPJ(r.CNPJ), "(P-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
}

}  // namespace taxfiles::contribuicoes
