#pragma once
// The taxpayer registry query: the ConsCad request (by state registration,
// CNPJ or CPF) and the retConsCad answer with one registration per
// establishment found.

#include <string>

#include "nfe/model/Colecao.h"
#include "nfe/model/Gerador.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TConsCad {
public:
  std::string UF, IE, CNPJ, CPF;
  std::string Versao = "2.00";
  TGerador Gerador;  // its alerts tell what the authority would refuse

  // The request text: the IE when given, else the CNPJ, else the CPF.
  std::string GerarXML();
};

class TInfCadCollectionItem {
public:
  std::string IE, CNPJ, CPF, UF;
  int cSit = 0, indCredNFe = 0, indCredCTe = 0;
  std::string xNome, xFant, xRegApur;
  int CNAE = 0;
  rtl::TDateTime dIniAtiv, dUltSit, dBaixa;
  std::string IEUnica, IEAtual;
  std::string xLgr, nro, xCpl, xBairro;
  int cMun = 0;
  std::string xMun;
  int CEP = 0;
};
using TInfCadCollection = TColecao<TInfCadCollectionItem>;

class TRetConsCad {
public:
  std::string versao, verAplic;
  int cStat = 0;
  std::string xMotivo, UF, IE, CNPJ, CPF;
  rtl::TDateTime dhCons;
  int cUF = 0;
  TInfCadCollection InfCad;
  std::string XmlRetorno;

  // False when the text cannot be parsed; never raises.
  bool LerXML();
};

}  // namespace nfe
