#pragma once
// What the two screens of the manual NF-e editor share: the data modules,
// the working copy and the services the save uses, set up by the caller.

#include <functional>

namespace core {
class Tdm;
}
namespace finance {
class TdmBoleto;
class Tdmdespesas;
}  // namespace finance
namespace invoicing {
class TdmNFE;
}

namespace invoicing::manual {

class TNotaManual;

struct TEditorNFe {
  core::Tdm& Dm;
  TdmNFE& NFE;
  TNotaManual& Nota;
  finance::TdmBoleto* Boleto = nullptr;
  finance::Tdmdespesas* Despesas = nullptr;
  // The NF-e screen's send action on a stored note ("Deseja Enviar Nota?").
  std::function<void(long long handle)> EnviarNota;
  // The NF-e screen's list is brought up to date and put on the note.
  std::function<void(long long handle)> MostrarNota;
};

}  // namespace invoicing::manual
