#pragma once

#include "taxfiles/common/Registro.h"
#include "taxfiles/sef/Enumeracoes.h"

namespace taxfiles::sef {

// Base of the opening records 0001 and 9001: whether the block has data.
// COD_MUN is carried for the callers and never written.
class TOpenBlocos : public taxfiles::TRegistro {
public:
  int COD_MUN = 0;
  TSEFIIIndicadorConteudo IND_MOV = TSEFIIIndicadorConteudo::icContConteudo;
};

}  // namespace taxfiles::sef
