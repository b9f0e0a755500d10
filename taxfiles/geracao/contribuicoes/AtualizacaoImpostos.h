#pragma once
// Brings the PIS/COFINS of the stored note items of a period in line with the
// products' current settings (exit settings for outbound notes, entry
// settings for inbound ones) before an EFD-Contribuições file is generated,
// and fills an empty ICMS situation with "60".
//
// The company's notes of the period are touched, sales and purchases,
// authorised or not; a cancelled one keeps what it held. The
// whole rewrite is one transaction with the audit rows of every changed
// field; each rewritten note's totals are summed again from its items, so
// head and items agree.

#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace taxfiles::contribuicoes_dados {

struct TAtualizacaoImpostos {
  int Notas = 0;  // notes whose items were rewritten
  int Itens = 0;  // items changed
};

// Raises on a database failure, with nothing changed.
TAtualizacaoImpostos AtualizarImpostosNotas(core::Tdm& dm, int empresa, rtl::TDateTime inicio, rtl::TDateTime fim);

}  // namespace taxfiles::contribuicoes_dados
