#pragma once
// SQLite's full-text indexes (the FTS5 tables of a database) gain a segment
// with each transaction that writes them, and a search reads every segment:
// a station that saves its products one by one ends with indexes in many
// pieces. These merge the pieces in steps of bounded work, each step a short
// transaction of its own, so that another terminal's save waits for one step
// at most. PostgreSQL keeps its own indexes: nothing is done there.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ConnectionParams.h"

namespace db {

class TConnection;

// Pages (of 4 KB) that one step writes at most: a few milliseconds' work.
inline constexpr int kPaginasPorPasso = 16;

// The database's full-text index tables, by name (none on PostgreSQL).
std::vector<std::string> IndicesDeTexto(TConnection& conexao);

// One step on an index: about `paginas` pages of its segments merged, where
// it has as many segments on one level as its 'usermerge' setting asks for
// (or a merge under way). False when there was nothing to merge: there is
// nothing more until the next write.
bool CompactarIndiceDeTexto(TConnection& conexao, const std::string& indice, int paginas = kPaginasPorPasso);

// One step on the first of the database's indexes that has work left; false
// when none has.
bool CompactarIndicesDeTexto(TConnection& conexao, int paginas = kPaginasPorPasso);

// The merging done from a thread of its own, on a connection of its own, for
// as long as the object lives: steps with a pause between them that lets
// other writers in, then, once nothing is left, a look now and then whether
// the file was written since. A step that finds the file busy, or a file
// out of reach, is tried again later. Other upkeep of the same kind may come
// before the merging: each of `tarefas` is one bounded step in a transaction
// of its own, true when it did something (and may have more to do).
class TCompactacaoContinua {
public:
  using TTarefa = std::function<bool(TConnection&)>;
  explicit TCompactacaoContinua(const ConnectionParams& params, std::vector<TTarefa> tarefas = {});
  ~TCompactacaoContinua();  // stops after the step under way
  TCompactacaoContinua(const TCompactacaoContinua&) = delete;
  TCompactacaoContinua& operator=(const TCompactacaoContinua&) = delete;

  // The steps that merged something so far, and their time.
  struct TResumo {
    long long Passos = 0;
    double Ms = 0, MaxMs = 0;
  };
  TResumo Resumo() const;

private:
  struct TEstado;
  std::unique_ptr<TEstado> estado_;
};

}  // namespace db
