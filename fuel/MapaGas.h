#pragma once
// The monthly LPG map of a gas product: the month's record (balance carried
// in, entries, exits, balance carried out) with its entry documents (inbound
// notes) and exit documents (sale notes with CFOP 5102 or 6102 and counter
// coupons), the month's creation, the import of the month's sales, the
// totals and the printed map. Cancelled notes and coupons are never
// documents of the map.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TQuery;
}
namespace registrations {
class TdmCadastros;
}

namespace fuel {

struct TChaveMapa {
  int Mes = 0, Ano = 0, Produto = 0;
};

struct TDocumentoGas {
  rtl::TDateTime Data;
  std::string Numero, Serie;  // note number and series
  int Coo = 0;                // a coupon's number and serial
  std::string Serial, Modelo;
  double Qtd = 0, Valor = 0;
};

// "JANEIRO" … "DEZEMBRO".
std::string NomeMes(int mes);

// Opens `q` on the map months of a year (NOMEMES, the record, the product's
// DESCRICAO and the distributor's RAZAOSOCIAL), whatever the distributor.
void AbrirMesesDoAno(db::TQuery& q, int ano);

// The month's inbound notes of the product (any CFOP), one per note.
std::vector<TDocumentoGas> EntradasDoMes(core::Tdm& dm, const TChaveMapa& chave);
// The month's sale notes (CFOP 5102 or 6102, model "55") and coupons (model "2D").
std::vector<TDocumentoGas> SaidasDoMes(core::Tdm& dm, const TChaveMapa& chave);

// The balance the previous month carried out, else the product's last
// stock snapshot of that month; nullopt when neither is above 0.
std::optional<double> SaldoAnterior(core::Tdm& dm, const TChaveMapa& chave);

struct TNovoMes {
  TChaveMapa Chave;
  int Fornecedor = 0;
  std::string TipoInst, Cnp;
  double Capacidade = 0, Peso = 0;
};
// Creates the month with its balance carried in (asking `perguntarSaldo`
// when the previous month gives none) and the month's documents, in one
// unit of work. A month that exists already is refused (std::runtime_error).
void CriarMes(core::Tdm& dm, registrations::TdmCadastros& cad, const TNovoMes& novo,
              const std::function<double()>& perguntarSaldo);

// Restricts the master-data map tables to the month (the record and its documents).
void AbrirMes(registrations::TdmCadastros& cad, const TChaveMapa& chave);
// Entries and exits := the sums of the month's documents; the record is
// posted (its balance carried out recomputed).
void AtualizarTotaisMapa(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave);
// Imports the month's sale notes and coupons not yet among its exits, then
// the totals; returns how many exits were added.
int AtualizarMapa(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave);
// A document typed by hand, then the totals.
void IncluirEntrada(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave,
                    const TDocumentoGas& documento);
void IncluirSaida(core::Tdm& dm, registrations::TdmCadastros& cad, const TChaveMapa& chave,
                  const TDocumentoGas& documento);
// The month's record and documents, in one unit of work.
void ExcluirMovimento(core::Tdm& dm, const TChaveMapa& chave);

// "MAPA DE CONTROLE DE MOVIMENTAÇÃO MENSAL": `detalhado` lists every exit
// document, otherwise the exits summed per day. `hoje` dates it.
report::TPreparedReport PrepararMapa(core::Tdm& dm, const TChaveMapa& chave, bool detalhado, rtl::TDateTime hoje);

}  // namespace fuel
