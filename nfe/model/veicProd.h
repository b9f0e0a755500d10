#pragma once
// New-vehicle details of the item; an empty chassi means no vehicle group.

#include <string>

#include "nfe/model/TabelasPagamento.h"

namespace nfe {

class TveicProd {
public:
  TdfTipoOperacao tpOP{};
  std::string chassi;
  std::string cCor;
  std::string xCor;
  std::string pot;
  std::string Cilin;
  std::string pesoL;
  std::string pesoB;
  std::string nSerie;
  std::string tpComb;
  std::string nMotor;
  std::string CMT;
  std::string dist;
  int anoMod{};
  int anoFab{};
  std::string tpPint;
  int tpVeic{};
  int espVeic{};
  std::string VIN;
  TdfCondicaoVeiculo condVeic{};
  std::string cMod;
  std::string cCorDENATRAN;
  int lota{};
  int tpRest{};
};

}  // namespace nfe
