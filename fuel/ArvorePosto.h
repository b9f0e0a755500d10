#pragma once
// The station tree: the tank level bars and the nozzle position list that
// the pump-concentrator integration reads.

#include <string>
#include <vector>

namespace core {
class Tdm;
}
namespace db {
class TConnection;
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

// The tanks a fuel is received into: those a nozzle of the product draws
// from, in order, as three digits ("001"). A tank without a nozzle is not
// among them (see TanquesSemBico).
std::vector<std::string> TanquesDoCombustivel(db::TConnection& conexao, int produto);
// The product's tanks that no nozzle of it draws from yet ("004").
std::vector<std::string> TanquesSemBico(db::TConnection& conexao, int produto);

// The tanks registered, for the volumes dialog: "001 - GASOLINA COMUM".
std::vector<std::string> DescricaoTanques(db::TConnection& conexao);

}  // namespace fuel
