// Hand-written behaviour of block F: the establishment check, the credit on
// the incurred cost of real estate (not for the cumulative regime) and the
// nature of the withheld revenue. The rest is generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_F.h"

#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

void TBloco_F::CheckRegistroF010(TRegistroF010& r) {
  Check(ConferirCNPJ(r.CNPJ), "(F-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
}

bool TBloco_F::CreditoSobreCusto() const {
  return Bloco0().Registro0001->Registro0110.COD_INC_TRIB != TFiscCodIncTrib::codEscrOpIncCumulativo;
}

std::string TBloco_F::FieldF600_IND_NAT_REC(const TRegistroF600& r) const {
  // 0 and 1 are the natures of the revenue; 9 (and anything else) leaves it out.
  if (r.IND_NAT_REC == 0 || r.IND_NAT_REC == 1) return LFill(static_cast<std::int64_t>(r.IND_NAT_REC), 0);
  return Delimitador;
}

}  // namespace taxfiles::contribuicoes
