/*
 * Groups the freight mode, carrier, vehicle, trailers and volumes of a note as plain data held by
 * value.
 */
#pragma once
// Transport of the goods.

#include <string>

#include "nfe/model/TabelasPagamento.h"
#include "nfe/model/Transporta.h"
#include "nfe/model/VolCollection.h"
#include "nfe/model/reboqueCollection.h"
#include "nfe/model/retTransp.h"
#include "nfe/model/veicTransp.h"

namespace nfe {

class TTransp {
public:
  // Starts as mfContaEmitente, the zero value, not as mfSemFrete.
  TdfModalidadeFrete modFrete{};
  TTransporta Transporta;
  TretTransp retTransp;
  TveicTransp veicTransp;
  TVolCollection Vol;
  TreboqueCollection Reboque;
  std::string vagao;
  std::string balsa;
};

}  // namespace nfe
