#pragma once
// The official code tables the program ships: NCM, CEST with the NCM codes
// (or NCM prefixes) each applies to, CFOP and the ANP product codes, each
// with the date of the source it was taken from. The rows are generated into
// TabelasOficiaisDados.cpp by scripts/tabelas-oficiais.py.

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

struct TTabelasOficiais {
  TTabelaOficial Ncm, Cest, Cfop, Anp;
};

// The tables built into the program.
const TTabelasOficiais& TabelasOficiais();

}  // namespace core
