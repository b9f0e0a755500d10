#pragma once
// A budget ("D") turned into a pre-sale ("P"), or into a service order ("O")
// for a service workshop: its head and every item copied under a number of
// the target's sequence, the two linked both ways through COO_CONF.

#include <string>

namespace db {
class TConnection;
}

namespace sales {

struct TConversaoOrcamento {
  std::string Tipo;       // "P" or "O"
  std::string Sequencia;  // "PREVENDA" or "DAV-OS"
  std::string Nome;       // "Pré-venda" or "OS"
};

// The target of a company's line of business (RAMO 4: service workshop).
TConversaoOrcamento DestinoConversao(int ramo);

// Why budget `id` cannot be converted (empty: it can): not found, closed, or
// converted before (the message names the number it became).
std::string RecusaConversao(db::TConnection& conexao, long long id, const TConversaoOrcamento& destino);

// Copies the budget in one transaction and returns the new number; nothing
// is written when any step fails.
long long ConverterOrcamento(db::TConnection& conexao, long long id, const TConversaoOrcamento& destino);

}  // namespace sales
