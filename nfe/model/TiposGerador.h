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

// The decimals of a decimal field kind; -1 for the others.
constexpr int CasasDecimais(TdfTipoCampo tipo) {
  switch (tipo) {
    case TdfTipoCampo::tcDe1: return 1;
    case TdfTipoCampo::tcDe2: return 2;
    case TdfTipoCampo::tcDe3: return 3;
    case TdfTipoCampo::tcDe4: return 4;
    case TdfTipoCampo::tcDe5: return 5;
    case TdfTipoCampo::tcDe6: return 6;
    case TdfTipoCampo::tcDe7: return 7;
    case TdfTipoCampo::tcDe8: return 8;
    case TdfTipoCampo::tcDe10: return 10;
    default: return -1;
  }
}

}  // namespace nfe
