/*
 * Keeps field definitions in the order they were added and finds them by a linear,
 * case-insensitive search, which Add also uses to refuse duplicates.
 */
#include "platform/db/FieldDefs.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Values.h"

namespace db {

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
  if (name.empty()) throw EDatabaseError("Nome de campo vazio na definição dos campos");
  if (IndexOf(name) >= 0) throw EDatabaseError("Campo '" + name + "' definido duas vezes");
  if (size < 0) throw EDatabaseError("Tamanho inválido para o campo '" + name + "'");
  // Reached only after the three checks, so a refused definition leaves the list unchanged. The
  // returned reference holds only until the list grows again.
  defs_.push_back(TFieldDef{name, type, size, required});
  return defs_.back();
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (detail::SameName(defs_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[i];
}

}  // namespace db
