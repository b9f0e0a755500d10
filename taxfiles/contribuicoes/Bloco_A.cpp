// Hand-written behaviour of block A: the establishment check and the
// cancelled service document. The rest is generated from SpedPisCofins.txt.

#include "taxfiles/contribuicoes/Bloco_A.h"

#include "taxfiles/common/FiscTXTUtils.h"

namespace taxfiles::contribuicoes {

void TBloco_A::CheckRegistroA010(TRegistroA010& r) {
  Check(ConferirCNPJ(r.CNPJ), "(A-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
}

bool TBloco_A::Cancelado(const TRegistroA100& r) const { return r.COD_SIT == TFiscCodSit::sdfCancelado; }

void TBloco_A::CheckRegistroA100(TRegistroA100& r) {
  // A cancelled document carries neither key, dates nor payment; its zero
  // amounts are written empty.
  if (!Cancelado(r)) return;
  r.CHV_NFSE.clear();
  r.DT_DOC = rtl::TDateTime();
  r.DT_EXE_SERV = rtl::TDateTime();
  r.IND_PGTO = TFiscIndPgto::tpNenhum;
}

std::string TBloco_A::DocumentoA100(const TRegistroA100& r) const {
  return NomeDocumentoFiscal("NFS-e", r.NUM_DOC, r.SER);
}

}  // namespace taxfiles::contribuicoes
