#pragma once
// The instalments of a note that is cancelled or deleted: the charges still
// waiting at the payment provider are cancelled there and their status read
// back onto the instalment; the instalments without a charge are deleted.
// Instalments that carry a charge id always stay: the provider keeps them.

#include <string>
#include <vector>

namespace core {
class Tdm;
}
namespace finance {
class TdmBoleto;
}

namespace invoicing {

struct TAcertoParcelas {
  int CobrancasCanceladas = 0;  // cancelled at the provider and read back
  int ParcelasExcluidas = 0;    // instalments without a charge, deleted
  // One message per charge the provider refused or that could not be asked.
  std::vector<std::string> Erros;
};

// Cancels the note's waiting charges (boleto: the provider's module; none
// when the program has none, and each waiting charge is then reported) and
// writes the status the provider gives back. Every charge is tried; a
// refusal does not stop the others.
TAcertoParcelas CancelarCobrancasDaNota(core::Tdm& dm, finance::TdmBoleto* boleto, int vHandle);

// Deletes the note's instalments without a charge id; returns how many.
int ExcluirParcelasSemCobranca(core::Tdm& dm, int vHandle);

}  // namespace invoicing
