// Hand-written behaviour of block H: the reason of the inventory, whose
// field the layouts and profiles give in three forms. The rest of the block
// is generated from SpedFiscal.txt.

#include "taxfiles/efd/Bloco_H.h"

#include <array>

#include "taxfiles/common/CodigosEnumeracao.h"

namespace taxfiles::efd {

std::string TBloco_H::FieldH005_MOT_INV(const TRegistroH005& r) const {
  static const rtl::TDateTime kJulho2012 = rtl::TDateTime::EncodeDate(2012, 7, 1);
  if (Versao() < TFiscVersaoLeiauteSPEDFiscal::vlVersao104) {
    // Before layout 005 only profile D had the field, always "05".
    if (Bloco0().Registro0000->IND_PERFIL != TFiscIndPerfil::pfPerfilD) return {};
    return LFill(std::string_view("05"), 0, false, '0', &CampoH005_MOT_INV);
  }
  if (DT_FIN < kJulho2012) return {};
  static constexpr std::array<const char*, 6> kCodes = {"01", "02", "03", "04", "05", "06"};
  return LFill(FromTable(kCodes, Ordinal(r.MOT_INV)), 0, false, '0', &CampoH005_MOT_INV);
}

std::string TBloco_H::DocumentoH010(const TRegistroH010& r) const { return NomeItem(r.COD_ITEM); }

}  // namespace taxfiles::efd
