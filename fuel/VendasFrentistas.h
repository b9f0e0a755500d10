#pragma once
// Sales per attendant and product: fuel sold at the pumps (through the
// attendant's card) and shop items of the front end's coupons (through the
// item's seller), per attendant beside the amount each one handed in.

#include <optional>
#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace fuel {

// One attendant of the sheet; kept per screen, so stations do not share it.
struct TFrentistaConf {
  bool SEL = false;
  int ID_VENDEDOR = 0;
  std::string NOME_VENDEDOR;
  double VALOR_PAG = 0;
};
// The active sellers, by name, unmarked and with nothing handed in.
std::vector<TFrentistaConf> LerFrentistas(core::Tdm& dm);

enum class TPartesVenda { Todos, Produtos, Combustiveis };

struct TFiltroFrentistas {
  rtl::TDateTime Data1, Data2;
  std::string HoraI, HoraF;  // "hh:mm:ss"; both or neither count
  bool Detalhado = false;
  TPartesVenda Partes = TPartesVenda::Todos;  // simple layout only
  std::optional<int> Caixa;
  std::vector<TFrentistaConf> Frentistas;
};

// A row of either layout: in the simple one per attendant and product, in
// the detailed one per fuelling or coupon item.
struct TVendaFrentista {
  std::string NOME, DESCRICAO, BICO;
  int ID_VENDEDOR = 0;
  double Quantidade = 0, Liquido = 0, Bruto = 0, Preco = 0, VALOR_PAG = 0;
  int Registros = 0;
  rtl::TDateTime Data, Hora;
};

std::vector<TVendaFrentista> VendasFrentistas(core::Tdm& dm, const TFiltroFrentistas& filtro);

std::string TituloFrentistas(const std::string& data1, const std::string& data2, const std::string& horaI,
                             const std::string& horaF);

report::TPreparedReport PrepararVendasFrentistas(const std::string& titulo, const std::vector<TVendaFrentista>& linhas,
                                                 bool detalhado);

}  // namespace fuel
