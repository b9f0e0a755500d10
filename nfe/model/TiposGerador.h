#pragma once
// Field types and file formats of the XML field writer.

#include <cstdint>

namespace nfe {

// The numbers are the enumeration's order, which stored settings rely on.
enum class TdfTipoCampo : std::uint8_t {
  tcStr, tcInt, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8,
  tcDe10, tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBoolStr, tcStrOrig, tcNumStr,
  tcInt64, tcDe1, tcDatBol
};

enum class TdfFormatoGravacao : std::uint8_t { fgXML, fgTXT };

}  // namespace nfe
