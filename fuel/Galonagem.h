#pragma once
// Gallonage costing: each day's pump sales of a tank at one price (a sales
// sum) costed against the tank's purchase batches, oldest first. A sum is
// costed whole or not at all: one the open batches cannot cover is written
// nowhere, reported, and costed by a later run once batches arrive; later
// sums of that tank wait with it, so the batches are still taken in order.
// A sum once costed is never costed again. Calibration pours are no sales.

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace fuel {

struct TSomaPendente {
  rtl::TDateTime Data;
  std::string Tanque;
  double Preco = 0, Litros = 0;
  double SemLote = 0;  // the litres no open batch covers
};

struct TResultadoGalonagem {
  int Custeadas = 0;  // sums costed by this run
  std::vector<TSomaPendente> Pendentes;
};

TResultadoGalonagem CalcularGalonagem(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2);

// A stored allocation with its figures.
struct TLinhaGalonagem {
  rtl::TDateTime Data;
  int Produto = 0;
  std::string Descricao, NumeroNF, Tanque;
  int Nota = 0;
  double Litros = 0, Preco = 0, Total = 0, Custo = 0;
  double TotalCusto = 0, LucroUnitario = 0, Lucro = 0, LucroPercentual = 0;  // 0 % on a sale of 0
  double QtdOriginal = 0;  // the note's litres in its first tank row
};
// The allocations of the period by product, note and day.
std::vector<TLinhaGalonagem> LerGalonagem(core::Tdm& dm, rtl::TDateTime data1, rtl::TDateTime data2);

}  // namespace fuel
