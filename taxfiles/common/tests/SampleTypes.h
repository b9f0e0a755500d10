/*
 * Gives the sample layout its enums, its exception, a base for opening records that starts as
 * imComDados, and the text codes of two of the enums.
 */
#pragma once
// Types of the small layout table the generator tests are built from.

#include <stdexcept>
#include <string>

#include "taxfiles/common/Registro.h"

namespace taxfiles::sample {

enum class TSampleVersao { v1, v2, v3 };
enum class TSampleMov { imComDados, imSemDados };
enum class TSampleTipo { tpA, tpB, tpC };

class ESampleException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TSampleOpen : public taxfiles::TRegistro {
public:
  TSampleMov IND_MOV = TSampleMov::imComDados;
};

// Ordinals count from 0, so v2 has ordinal 1 and gives "V2".
inline std::string CodigoVersao(TSampleVersao v) { return "V" + std::to_string(static_cast<int>(v) + 1); }
inline std::string CodigoTipo(TSampleTipo t) { return t == TSampleTipo::tpA ? "" : t == TSampleTipo::tpB ? "B" : "C"; }

}  // namespace taxfiles::sample
