// The daily stock snapshots run on the user-interface thread (after a product
// is saved, before a stock report): on the direct connection, so that they see
// and join the caller's unit of work, for the business date as held.

#include "core/dm.h"

namespace core {

void Tdm::SalvarEstoque() {
  estoqueDiario_->SalvarEstoque(Conexao, sqlDataHojedata().AsDateTime());
}

void Tdm::SalvarEstoqueCombustivel() {
  estoqueDiario_->SalvarEstoqueCombustivel(Conexao, sqlDataHojedata().AsDateTime());
}

}  // namespace core
