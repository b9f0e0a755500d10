#pragma once
// The stock an inbound note brings: its items into the shop stock of their
// products and variants, its tank rows' litres into the tanks.

#include <cstdint>

namespace db {
class TConnection;
}

namespace invoicing {

// Puts the note's goods into stock (`lancar`) or takes them back, as its rows
// stand, in one unit of work. The note's mark (TNOTA.ESTOQUE_ENTRADA) makes
// each happen once per change of state: false when nothing moved (the goods
// already in, or never put in, as for a note typed by hand or imported
// before the import moved the stock).
bool MoverEstoqueDaEntrada(db::TConnection& conexao, std::int64_t handle, bool lancar);

}  // namespace invoicing
