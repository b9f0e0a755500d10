#pragma once
// The official code tables the program ships: NCM, CEST with the NCM codes
// (or NCM prefixes) each applies to, CFOP, the ANP product codes and the ANP
// codes of the single-phase fuel ICMS with the amount per unit, each with the
// date of its source. The rows are generated into TabelasOficiaisDados.cpp by
// scripts/tabelas-oficiais.py.

#include <span>

namespace core {

struct TCodigoOficial {
  const char* Codigo;
  const char* Descricao;
  const char* Ncm = "";  // CEST only: the NCM code or prefix; empty when it lists none
};

struct TTabelaOficial {
  const char* Nome;  // "NCM", "CEST", "CFOP", "ANP"
  const char* Data;  // date of the source, yyyy-mm-dd
  std::span<const TCodigoOficial> Codigos;
};

// A fuel of the single-phase ICMS: the amount per unit the agreement sets
// and the day it applies from.
struct TMonofasicoOficial {
  const char* Codigo;    // ANP code
  const char* Descricao;
  double Icms;           // reais per unit
  const char* Unidade;   // "LT", "KG"
  const char* Vigencia;  // yyyy-mm-dd
  const char* Norma;     // the agreement
};

struct TTabelaMonofasica {
  const char* Nome;  // "ANP_MONO"
  const char* Data;  // publication of the agreements that set the amounts, yyyy-mm-dd
  std::span<const TMonofasicoOficial> Codigos;
};

struct TTabelasOficiais {
  TTabelaOficial Ncm, Cest, Cfop, Anp;
  TTabelaMonofasica AnpMono;
};

// The tables built into the program.
const TTabelasOficiais& TabelasOficiais();

}  // namespace core
