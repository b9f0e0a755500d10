#pragma once
// The working copy of the note being keyed in by hand: its head, items,
// instalments, tank volumes and referenced coupons, in memory until the save
// writes them. The head and item lists have the columns of TNOTA and
// TNOTAITEM; the instalments those of the instalment dialog plus the keys
// of a stored instalment (HANDLE, ID_COBRANCA, STATUS), so that a changed
// note knows which of its boletos it keeps.

#include <map>
#include <string>
#include <vector>

#include "invoicing/manual/CalculoNota.h"
#include "platform/db/ClientDataSet.h"

namespace db {
class TConnection;
class TDataSet;
}  // namespace db

namespace invoicing::manual {

class TNotaManual {
public:
  explicit TNotaManual(db::TConnection& conexao);
  TNotaManual(const TNotaManual&) = delete;
  TNotaManual& operator=(const TNotaManual&) = delete;

  db::TClientDataSet cdsNota, cdsNOTAITEM, cdsDuplicatas, cdsTanque, cdsCupomREF;

  // Empties the five lists.
  void Limpar();
  // A stored note with its rows, for changing it. False when there is none.
  bool CarregarNota(long long handle);
  // A new note made from the stored note `origem`: the head `cabecalho`
  // (columns of TNOTA, with the new note's own keys) over copies of its
  // items, instalments and referenced coupons. The instalments are new ones
  // (no key, charge or status of the old note's), an instalment that had a
  // charge asking for a boleto of its own; no tank volume is taken. False
  // when `origem` is not stored.
  bool CarregarComoNova(long long origem, const std::map<std::string, rtl::Variant>& cabecalho);

  // The stored items (a row being inserted is not one yet) as the
  // calculations see them, and their results written back row by row.
  std::vector<TItemCalculo> Itens() const;
  void GravarItens(const std::vector<TItemCalculo>& itens);
  TTotaisNota Totais() const;
  void GravarTotais(const TTotaisNota& totais);

private:
  db::TConnection& conexao_;
};

// The calculation columns of the current item row, and back.
TItemCalculo LerItem(const db::TDataSet& item);
void EscreverItem(db::TDataSet& item, const TItemCalculo& valores);

}  // namespace invoicing::manual
