#pragma once
// The station tree: the tank level bars and the nozzle position list that
// the pump-concentrator integration reads.

#include <string>
#include <vector>

namespace core {
class Tdm;
}

namespace fuel {

struct TNivelTanque {
  std::string Titulo, Leitura;  // "TQ.001", "LT: 9890"
  int Maximo = 0, Posicao = 0;  // the capacity and the stock, truncated
};

// The first eight tanks of the company by number.
std::vector<TNivelTanque> NiveisTanques(core::Tdm& dm, int empresa);

// Rebuilds the position list from every registered nozzle, replaced in one
// unit of work: the integration never reads it half-built. Returns its rows.
int AtualizarPosicoes(core::Tdm& dm);

}  // namespace fuel
