/*
 * Holds a statement's parameters, each in its own allocation, so a reference given by Add stays
 * good while the list grows. Lookup is a linear search that ignores case, and the other methods go
 * through it.
 */
#include "platform/db/Params.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Values.h"

namespace db {

TParams::TParams(const TParams& other) {
  for (const auto& p : other.params_) params_.push_back(std::make_unique<TParam>(*p));
}

TParams& TParams::operator=(const TParams& other) {
  if (this != &other) {
    // The copy is complete before anything is replaced, so a failure while copying leaves the old
    // list whole.
    TParams copy(other);
    params_ = std::move(copy.params_);
  }
  return *this;
}

TParams TParams::From(const TParamValues& values) {
  TParams params;
  // Add gives back an existing parameter, so with {"id", 1} and {"ID", 2} one parameter is left,
  // holding 2.
  for (const auto& [name, value] : values) params.Add(name).SetValue(value);
  return params;
}

TParam& TParams::Add(const std::string& name) {
  if (TParam* existing = FindParam(name)) return *existing;
  params_.push_back(std::make_unique<TParam>(name));
  return *params_.back();
}

TParam* TParams::FindParam(std::string_view name) {
  for (auto& p : params_)
    if (detail::SameName(p->Name(), name)) return p.get();
  return nullptr;
}

const TParam* TParams::FindParam(std::string_view name) const {
  return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(std::string_view name) {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError("Parâmetro '" + std::string(name) + "' não encontrado");
}

const TParam& TParams::ParamByName(std::string_view name) const {
  return const_cast<TParams*>(this)->ParamByName(name);
}

}  // namespace db
