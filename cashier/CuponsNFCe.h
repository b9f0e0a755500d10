#pragma once
// The authorised NFC-e coupons an NF-e may reference: the list of a period
// for the note's customer, the ticks of one selection (kept by the screen
// that makes it, per coupon COO and SERIAL, so that no other station sees
// or clears them), their total and the ticked coupons handed to the note.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cashier/FormasCupom.h"
#include "platform/db/ConnectionParams.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace core {
class Tdm;
}
namespace db {
class TCustomConnection;
class TQuery;
}

namespace cashier {

struct TFiltroVendasNFCe {
  rtl::TDateTime Data1, Data2;
  int Cliente = 0;    // the note's customer
  bool Todos = false;  // "Mostrar Todos": also coupons without an identified customer
  std::optional<std::string> Produto;  // "Por Produto": an item's description begins with it
  int Empresa = 0;
};

// Opens `q` on the listed coupons (one row each, by COO): authorised, not
// cancelled, fiscal, of the company and the customer, with "USADO" "Sim"
// when some note already references the NFC-e number.
void AbrirVendasNFCe(core::Tdm& dm, db::TQuery& q, const TFiltroVendasNFCe& filtro);

// The ticks of one selection.
class TSelecaoCupons {
public:
  bool Marcado(const TChaveCupom& c) const { return marcas_.count(Chave(c)) > 0; }
  void Marcar(const TChaveCupom& c, bool marcado);
  void Alternar(const TChaveCupom& c) { Marcar(c, !Marcado(c)); }
  void Limpar() { marcas_.clear(); }
  std::vector<TChaveCupom> Cupons() const;
  bool Vazia() const { return marcas_.empty(); }

private:
  static std::pair<int, std::string> Chave(const TChaveCupom& c) { return {c.Coo, c.Serial}; }
  std::set<std::pair<int, std::string>> marcas_;
};

// The net value of the ticked coupons' items not cancelled; 0 without ticks.
double TotalSelecionado(db::TCustomConnection& conexao, const std::vector<TChaveCupom>& cupons);

struct TCupomSelecionado {
  int COO = 0;
  rtl::Variant ECF_CAIXA;
  int NUMERONFCE = 0, SERIENFCE = 0;
  std::string CHAVENFCE;
};
// The ticked coupons of the period, in COO order.
std::vector<TCupomSelecionado> LerSelecionados(core::Tdm& dm, const std::vector<TChaveCupom>& cupons,
                                               rtl::TDateTime data1, rtl::TDateTime data2);

// Whether some note already references the NFC-e number.
bool CupomUsado(core::Tdm& dm, int numeroNFCe);

}  // namespace cashier
