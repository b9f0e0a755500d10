#pragma once
// The printed worksheet of the current shift: nozzles, fuels, tanks, shop
// sales per product group, customer vouchers, entries and exits, and the
// summary with the totals panel's figures.

#include <string>

#include "fuel/dmPlanilha.h"
#include "platform/report/PreparedReport.h"

namespace fuel {

// "CNPJ: <cnpj> - <name> - <date> - TURNO: <shift>"
std::string TituloPlanilha(const std::string& cnpj, const std::string& razao, rtl::TDateTime data,
                           const std::string& turno);

report::TPreparedReport PrepararPlanilha(Tdmplanilha& planilha, const std::string& titulo, const TTotaisTurno& totais);

}  // namespace fuel
