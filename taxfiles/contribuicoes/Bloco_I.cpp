// Hand-written behaviour of block I: the establishment check. The rest is
// generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_I.h"

#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

void TBloco_I::CheckRegistroI010(TRegistroI010& r) {
  Check(ConferirCNPJ(r.CNPJ), "(I-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
}

}  // namespace taxfiles::contribuicoes
