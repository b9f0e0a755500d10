#pragma once
// An owning list of model items in insertion order, the base of every
// collection of the document model.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nfe {

template <class TItem>
class TColecao {
public:
  int Count() const { return static_cast<int>(itens_.size()); }

  // Throws std::out_of_range for an index below 0 or not below Count.
  TItem& Items(int Index) { return *itens_[Verificado(Index)]; }
  const TItem& Items(int Index) const { return *itens_[Verificado(Index)]; }

  // Creates an item with its own sub-groups, appends it and returns it.
  TItem& New() {
    itens_.push_back(std::make_unique<TItem>());
    return *itens_.back();
  }
  TItem& Add() { return New(); }
  TItem& GetItem(int Index) { return Items(Index); }
  const TItem& GetItem(int Index) const { return Items(Index); }
  // Replaces the entry at Index by a copy of Valor.
  void SetItem(int Index, const TItem& Valor) { *itens_[Verificado(Index)] = Valor; }
  // Empties the list; readers clear a list before they count its groups.
  void Clear() { itens_.clear(); }

private:
  std::size_t Verificado(int Index) const {
    if (Index < 0 || Index >= Count())
      throw std::out_of_range("Índice fora dos limites da lista: " + std::to_string(Index));
    return static_cast<std::size_t>(Index);
  }

  std::vector<std::unique_ptr<TItem>> itens_;
};

}  // namespace nfe
