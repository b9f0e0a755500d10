#include "taxfiles/contribuicoes/NaturezasDaReceita.h"

namespace taxfiles::contribuicoes {

bool CstSemContribuicao(const std::string& cst) {
  return cst == "04" || cst == "06" || cst == "07" || cst == "08" || cst == "09";
}

void TNaturezasDaReceita::Soma(const std::string& cstPis, const std::string& cstCofins, const std::string& natureza,
                               rtl::Currency valor) {
  if (CstSemContribuicao(cstPis)) pis[cstPis][natureza] += valor;
  if (CstSemContribuicao(cstCofins)) cofins[cstCofins][natureza] += valor;
}

}  // namespace taxfiles::contribuicoes
