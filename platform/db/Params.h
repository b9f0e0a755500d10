#pragma once
// The named parameters of a statement, in order of first appearance. Names
// compare without regard to case.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Param.h"

namespace db {

// Name/value pairs for the convenience calls: {{"ID", 5}, {"NOME", "X"}}.
using TParamValues = std::vector<std::pair<std::string, rtl::Variant>>;

class TParams {
public:
  TParams() = default;
  TParams(const TParams& other);
  TParams& operator=(const TParams& other);
  TParams(TParams&&) noexcept = default;
  TParams& operator=(TParams&&) noexcept = default;
  // From name/value pairs (types after the values).
  static TParams From(const TParamValues& values);

  // Adds a parameter, or gives the one of that name.
  TParam& Add(const std::string& name);
  void Clear() { params_.clear(); }

  int Count() const { return static_cast<int>(params_.size()); }
  TParam& operator[](int index) { return *params_.at(index); }
  const TParam& operator[](int index) const { return *params_.at(index); }
  TParam* FindParam(std::string_view name);
  const TParam* FindParam(std::string_view name) const;
  // Raises EDatabaseError naming the parameter when there is none.
  TParam& ParamByName(std::string_view name);
  const TParam& ParamByName(std::string_view name) const;

private:
  std::vector<std::unique_ptr<TParam>> params_;
};

}  // namespace db
