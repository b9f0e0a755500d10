/*
 * Adds a revenue to the tally of each contribution whose own CST is accepted, so one call may feed
 * both maps, one or neither.
 */
#include "taxfiles/contribuicoes/NaturezasDaReceita.h"

#include <string_view>

namespace taxfiles::contribuicoes {

bool CstSemContribuicao(const std::string& cst) {
  // Size is tested first, so an empty code never reaches cst[1].
  return cst.size() == 2 && cst[0] == '0' && std::string_view("46789").find(cst[1]) != std::string_view::npos;
}

void TNaturezasDaReceita::Soma(const std::string& cstPis, const std::string& cstCofins, const std::string& natureza,
                               rtl::Currency valor) {
  if (CstSemContribuicao(cstPis)) pis[cstPis][natureza] += valor;
  if (CstSemContribuicao(cstCofins)) cofins[cstCofins][natureza] += valor;
}

}  // namespace taxfiles::contribuicoes
