#pragma once
// The tests' base note as the writer emits it, before it is signed.

#include <string>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/tests/NotaBase.h"

namespace nfe_teste {

inline std::string NotaSemAssinatura(const std::string& natOp = "VENDA DE COMBUSTÍVEL & <LUBRIFICANTE>") {
  DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
  TNFe n;
  PreencherNota(n);
  n.Ide.natOp = natOp;
  TNFeW w(n);
  w.GerarXml();
  return w.Gerador.ArquivoFormatoXML;
}

}  // namespace nfe_teste
