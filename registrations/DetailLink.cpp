/*
 * Ties a detail dataset to its master by wrapping the detail's BeforeOpen and listening to the
 * master. Each open remembers the values it bound; a master notification compares the current
 * values with them and reopens the detail when they differ.
 */
#include "registrations/DetailLink.h"

namespace registrations {

TDetailLink::TDetailLink(db::TDataSet& master, db::TSQLDataSet& detail,
                         std::vector<std::pair<std::string, std::string>> campos)
    : master_(master), detail_(detail), campos_(std::move(campos)) {
  beforeOpenAnterior_ = detail_.BeforeOpen;
  detail_.BeforeOpen = [this](db::TDataSet& ds) {
    AplicarParametros();
    if (beforeOpenAnterior_) beforeOpenAnterior_(ds);
  };
  master_.AddListener(this);
}

TDetailLink::~TDetailLink() {
  master_.RemoveListener(this);
  // Puts back the handler found at construction, because the installed lambda captures this.
  detail_.BeforeOpen = beforeOpenAnterior_;
}

std::vector<rtl::Variant> TDetailLink::ValoresMestre() const {
  std::vector<rtl::Variant> valores(campos_.size());
  if (!master_.Active()) return valores;
  for (std::size_t i = 0; i < campos_.size(); ++i)
    valores[i] = master_.FieldByName(campos_[i].first).Value();
  return valores;
}

void TDetailLink::AplicarParametros() {
  aplicados_ = ValoresMestre();
  for (std::size_t i = 0; i < campos_.size(); ++i)
    detail_.ParamByName(campos_[i].second).SetValue(aplicados_[i]);
}

void TDetailLink::Acompanhar() {
  if (!detail_.Active()) return;
  if (ValoresMestre() == aplicados_) return;
  // Pending edits of the detail belong to the row it showed; post them first.
  detail_.CheckBrowseMode();
  // Reopening runs the BeforeOpen hook again, which rebinds the parameters and refreshes
  // aplicados_.
  detail_.Close();
  detail_.Open();
}

}  // namespace registrations
