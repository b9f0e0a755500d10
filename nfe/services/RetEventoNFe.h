#pragma once
// Reader of event texts: the authority's answer to an event batch
// (retEnvEvento), a stored processed event (procEventoNFe) and a bare signed
// evento, into the event records.

#include <cstdint>
#include <string>

#include "nfe/readers/Leitor.h"
#include "nfe/services/EventoNFe.h"

namespace nfe {

class TRetInfEventoCollectionItem {
public:
  TRetInfEvento RetInfEvento;
};
using TRetInfEventoCollection = TColecao<TRetInfEventoCollectionItem>;

class TRetEventoNFe {
public:
  std::int64_t idLote = 0;
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic;
  TLeitor Leitor;  // the caller puts the text into Leitor.Arquivo
  int cStat = 0, cOrgao = 0;
  std::string xMotivo;
  TRetInfEventoCollection retEvento;
  TInfEvento InfEvento;
  TSignature signature;
  std::string XML;  // kept for the caller

  // False when the text holds no event nor answer, or cannot be read (a DTD
  // or entity declaration is refused, and so is a text over the readers'
  // size limit); never raises.
  bool LerXml();

private:
  bool LerEvento();
  bool LerRetorno();
};

}  // namespace nfe
