#pragma once
// The reports on the front end's fuellings of a period: the calibration
// pours per day, the fuel sales per product and day, and the list of every
// fuelling with its attendant.

#include <optional>
#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace fuel {

struct TAbastecimento {
  int Id = 0;
  std::string Bico, Tanque, Produto, Vendedor;  // Produto: the nozzle's name
  rtl::TDateTime Data, Hora;
  double Litros = 0, Preco = 0, Total = 0, EI = 0, EF = 0;
};

// The calibration pours ("F"), by day and nozzle.
std::vector<TAbastecimento> LerAfericoes(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2);
report::TPreparedReport PrepararAfericoes(const std::vector<TAbastecimento>& linhas, const std::string& titulo);

struct TVendaCombustivelDia {
  int Codigo = 0;
  std::string Descricao;
  rtl::TDateTime Data;
  double Litros = 0, Total = 0;  // the adjusted litres
};
// The fuels' sales (calibrations left out) per product and day; `produto`
// restricts them to one fuel.
std::vector<TVendaCombustivelDia> LerVendasCombustivelDia(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2,
                                                          std::optional<int> produto);
report::TPreparedReport PrepararVendasCombustivelDia(const std::vector<TVendaCombustivelDia>& linhas,
                                                     const std::string& periodo);

// Every fuelling, calibrations too, by id, with the seller of its card.
std::vector<TAbastecimento> LerListaAbastecimentos(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2);
report::TPreparedReport PrepararListaAbastecimentos(const std::vector<TAbastecimento>& linhas,
                                                    const std::string& titulo);

}  // namespace fuel
