#pragma once
// Issue by a tax office; an empty CNPJ means the group is absent.

#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TAvulsa {
public:
  std::string CNPJ;
  std::string xOrgao;
  std::string matr;
  std::string xAgente;
  std::string fone;
  std::string UF;
  std::string nDAR;
  rtl::TDateTime dEmi;
  rtl::Currency vDAR;
  std::string repEmi;
  rtl::TDateTime dPag;
};

}  // namespace nfe
