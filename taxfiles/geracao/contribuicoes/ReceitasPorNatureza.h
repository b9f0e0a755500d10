#pragma once
// The natures of revenue of the revenues that bear no contribution, tallied
// while block C's revenue lines are made, alike on both EFD-Contribuições
// routes: an item of an outgoing note is of its product's nature, an NFC-e
// group splits among its items' (TGrupoNFCe::Naturezas). Block M's M410 and
// M810 come from the tally; the products whose revenue goes without a nature
// are named in the run's report.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "taxfiles/contribuicoes/NaturezasDaReceita.h"
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"

namespace taxfiles::contribuicoes_dados {

class TdmSPEDPIS;

class TReceitasPorNatureza {
public:
  // An outgoing note's item: its PIS and COFINS codes, its product (none
  // when the item names none) and that product's nature (NaturezaReceita),
  // and its value as its line states it (the item less its discount).
  void Item(const std::string& cstPis, const std::string& cstCofins, std::optional<long long> produto,
            const std::string& natureza, rtl::Currency valor);
  // An NFC-e's group, as its C175 states it.
  void Grupo(const TGrupoNFCe& grupo);

  const contribuicoes::TNaturezasDaReceita& Naturezas() const { return naturezas_; }

  // One report per product without a nature whose revenue bears no
  // contribution, of the notes' items and the consumer invoices' groups
  // (dados.ProdutosSemNatureza), by product.
  std::vector<std::string> Avisos(TdmSPEDPIS& dados) const;

private:
  contribuicoes::TNaturezasDaReceita naturezas_;
  std::map<long long, std::string> semNatureza_;  // the notes' products, with the CST
};

}  // namespace taxfiles::contribuicoes_dados
