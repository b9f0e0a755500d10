#pragma once
// The services tables built into the program (FiscNFeServicos.ini), by name.

#include <string_view>

namespace nfe {

// The table of that name, compared without regard to case; empty when none.
std::string_view TabelaServicosEmbutida(std::string_view nome);

}  // namespace nfe
