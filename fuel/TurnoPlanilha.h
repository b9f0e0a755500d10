#pragma once
// The rows a new worksheet shift starts with, shared by the shift keyed by
// hand and the shift imported from cashier openings. Each runs on the
// caller's connection, inside the caller's unit of work.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {
class TConnection;
}

namespace fuel {

// "001" for 1: tank, nozzle and pump numbers of the worksheet.
std::string NumeroTresDigitos(std::int64_t numero);

// The shift head; gives the id the database generated for it.
int InserirTurno(db::TConnection& c, rtl::TDateTime data, const std::string& turno, int empresa,
                 const std::string& frentista);

// The value of a nozzle's sales: litres times price, stored to the cent.
double ValorVendas(double litros, double preco);

// A nozzle's price: with a price table named on the nozzle, its product's
// price in that table (0 when the table lacks it); otherwise the product's
// sale price. A product saved without a company counts as the company's.
double PrecoDoBico(db::TConnection& c, int empresa, std::int64_t produto, const rtl::Variant& tabela);

struct TBicoMovimento {
  std::string Bico, Tanque, Bomba, Descricao;
  double Preco = 0, EI = 0, EF = 0, Afericao = 0;
  double VendasLitro = 0;  // the value is litres times price
  bool ComAfericao = false;  // AFERICAO is stored (else left empty)
};
void InserirBicoMovimento(db::TConnection& c, rtl::TDateTime data, int turno, int empresa, const TBicoMovimento& b);

// One physical-cash line (value 0) per payment form of TIPOS_PAG, in id order.
void InserirCaixaFisico(db::TConnection& c, rtl::TDateTime data, int turno, int empresa);

}  // namespace fuel
