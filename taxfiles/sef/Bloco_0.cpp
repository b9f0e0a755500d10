// Hand-written parts of SEF II block 0.

#include <cstdint>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "taxfiles/sef/Bloco_0.h"

namespace taxfiles::sef {

// The ISS benefit code is kept as typed; the layout wants a whole number,
// and a text that is none is written as 0.
std::string TBloco_0::Field0025_COD_BF_ISS(const TRegistroSEF0025& r) const {
  const auto code = rtl::StrToIntDef(rtl::Trim(r.COD_BF_ISS), 0);
  return LFill(static_cast<std::int64_t>(code), 0);
}

void TBloco_0::CheckRegistro0150(TRegistroSEF0150& r) {
  const std::string pais = rtl::Trim(r.COD_PAIS);
  ConfereParticipante(r.COD_PART, r.NOME, r.CNPJ, r.CPF, r.COD_MUN, pais.empty() || pais == "1058" || pais == "01058", r.IE,
                      rtl::Trim(r.UF));
}

std::string TBloco_0::Documento0150(const TRegistroSEF0150& r) const { return NomeParticipante(r.COD_PART, r.NOME); }

std::string TBloco_0::Documento0200(const TRegistroSEF0200& r) const { return NomeItem(r.COD_ITEM); }

}  // namespace taxfiles::sef
