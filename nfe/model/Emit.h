/*
 * Plain data of the issuer, with its address held by value.
 */
#pragma once
// Issuer of the note.

#include <string>

#include "nfe/model/VocabularioNFe.h"
#include "nfe/model/enderEmit.h"

namespace nfe {

class TEmit {
public:
  std::string CNPJCPF;
  std::string xNome;
  std::string xFant;
  TenderEmit enderEmit;
  std::string IE;
  std::string IEST;
  std::string IM;
  std::string CNAE;
  // Set explicitly, so an unassigned issuer counts as crtRegimeNormal.
  TdfCRT CRT = TdfCRT::crtRegimeNormal;
};

}  // namespace nfe
