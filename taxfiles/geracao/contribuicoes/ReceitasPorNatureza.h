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

  contribuicoes::TNaturezasDaReceita Naturezas() const;

  // One report per product without a nature whose revenue bears no
  // contribution, of the notes' items and the consumer invoices' groups
  // (dados.ProdutosSemNatureza), by product.
  std::vector<std::string> Avisos(TdmSPEDPIS& dados) const;

private:
  // The revenue of one pair of codes and one nature. A month has a handful
  // of them and a line for each of its hundreds of thousands of groups, so
  // the tally is kept flat until it is asked for.
  struct TReceita {
    std::string cstPis, cstCofins, natureza;
    rtl::Currency valor;
  };
  void Soma(const std::string& cstPis, const std::string& cstCofins, const std::string& natureza,
            rtl::Currency valor);

  std::vector<TReceita> receitas_;  // those with a code of revenue without contribution
  std::map<long long, std::string> semNatureza_;  // the notes' products, with the CST
};

}  // namespace taxfiles::contribuicoes_dados
