#pragma once
// The revenues that bear no contribution of PIS/Pasep and Cofins (M400,
// M800) by their nature of revenue (M410, M810), as the callers of the
// assessment tally them beside the block C lines (TApuracaoContribuicoes).

#include <map>
#include <string>

#include "platform/rtl/Currency.h"

namespace taxfiles::contribuicoes {

// Whether a revenue of the CST bears no contribution (04, 06, 07, 08, 09):
// it goes to M400/M800 with its nature of revenue.
bool CstSemContribuicao(const std::string& cst);

// The revenues that bear no contribution by their nature of revenue, the
// code of the EFD-Contribuições tables 4.3.10 to 4.3.16 that M410 and M810
// state (an empty nature: revenue whose product has none), by CST.
struct TNaturezasDaReceita {
  using TPorCst = std::map<std::string, std::map<std::string, rtl::Currency>>;
  TPorCst pis, cofins;

  // A revenue line, or its part of one nature, under each contribution whose
  // CST bears none.
  void Soma(const std::string& cstPis, const std::string& cstCofins, const std::string& natureza,
            rtl::Currency valor);
  bool operator==(const TNaturezasDaReceita&) const = default;
};

}  // namespace taxfiles::contribuicoes
