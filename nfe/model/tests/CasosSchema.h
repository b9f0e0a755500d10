#pragma once
// The complete notes of the writer's schema tests: one base note and, per
// case, the change that brings in the groups under test. Shared by the writer
// and reader tests, so that every case is also read back.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "nfe/model/NFe.h"
#include "nfe/model/NFeW.h"

namespace nfe_teste {

using Alteracao = std::function<void(nfe::TNFe&, nfe::TNFeW&)>;

struct CasoSchema {
  std::string nome;
  Alteracao alterar;
};

inline void PrintTo(const CasoSchema& c, std::ostream* os) { *os << c.nome; }

// Every case, each to be applied to PreencherNota's base note after Assinar.
std::vector<CasoSchema> TodosOsCasos();

}  // namespace nfe_teste
