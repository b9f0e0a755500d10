/*
 * Keeps non-null field pointers in insertion order; positions never shift because nothing is
 * removed.
 */
#include "core/ListaField.h"

#include <stdexcept>

namespace core {

int TListaField::Add(db::TField* Field) {
  if (!Field) throw std::invalid_argument("campo de pesquisa nulo");
  fields_.push_back(Field);
  return Count() - 1;
}

db::TField* TListaField::Items(int Index) const {
  // A negative index converts to a huge unsigned value, so at() rejects it too.
  return fields_.at(static_cast<std::size_t>(Index));
}

}  // namespace core
