#pragma once
// The daily stock snapshots: one PRODUTOS_MES row per product, variant and day
// and one TANQUES_ESTOQUE row per tank and day, each holding the values of the
// first run of that day. Every run inserts only the rows the day still lacks;
// the tables' unique keys and an insert that skips existing keys keep one row
// each when stations run at the same time. On one station two runs of the
// same routine never overlap: a second caller waits for the first.

#include <cstdint>
#include <mutex>

#include "core/StartupServices.h"
#include "platform/rtl/DateTime.h"

namespace db {
class TConnection;
}

namespace core {

class TSnapshotsEstoque : public IStockSnapshots {
public:
  // The worker-thread runs open a connection of their own to the database of
  // `conexao`, whose parameters are read when each run starts.
  explicit TSnapshotsEstoque(const db::TConnection& conexao) : conexao_(conexao) {}

  // Worker-thread runs, dated by the server's current date.
  void SalvarEstoque() override;
  void SalvarEstoqueCombustivel() override;

  // Runs on an open connection of the calling thread for the given business
  // date, inside that connection's transaction when one is open; the rows
  // inserted.
  std::int64_t SalvarEstoque(db::TConnection& conexao, rtl::TDateTime data);
  std::int64_t SalvarEstoqueCombustivel(db::TConnection& conexao, rtl::TDateTime data);

private:
  const db::TConnection& conexao_;
  std::mutex produtos_;
  std::mutex tanques_;
};

}  // namespace core
