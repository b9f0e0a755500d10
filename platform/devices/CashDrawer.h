#pragma once
// The cash drawer: the drawer hangs on the receipt printer, which gives it a
// pulse when sent ESC "v" with the pulse length (140).

#include <string>
#include <string_view>

namespace devices {

inline constexpr std::string_view kPulsoGaveta{"\x1B\x76\x8C", 3};

// Writes the pulse as one text line (pulse, CR LF) to a port or printer path;
// throws EPosPrinterException with the reason when the port cannot be written.
void AbrirGavetaNaPorta(const std::string& porta);

}  // namespace devices
