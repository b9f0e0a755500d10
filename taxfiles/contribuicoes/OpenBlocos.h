#pragma once

#include "taxfiles/common/Registro.h"
#include "taxfiles/contribuicoes/Enumeracoes.h"

namespace taxfiles::contribuicoes {

// Base of every opening record (x001): whether the block has data.
class TOpenBlocos : public taxfiles::TRegistro {
public:
  TFiscIndMov IND_MOV = TFiscIndMov::imComDados;
};

}  // namespace taxfiles::contribuicoes
