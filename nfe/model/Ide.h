#pragma once
// Identification of the note. cNF and cDV are written back from the access key by the writer.

#include <string>

#include "nfe/model/NFrefCollection.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TIde {
public:
  int cUF{};
  int cNF{};
  std::string natOp;
  TdfIndicadorPagamento indPag{};
  int modelo{};
  int serie{};
  int nNF{};
  rtl::TDateTime dEmi;
  rtl::TDateTime dSaiEnt;
  rtl::TDateTime hSaiEnt;
  TdfTipoNFe tpNF{};
  TdfDestinoOperacao idDest{};
  int cMunFG{};
  TNFrefCollection NFref;
  TdfTipoImpressao tpImp{};
  TdfTipoEmissao tpEmis{};
  int cDV{};
  TdfTipoAmbiente tpAmb{};
  TdfFinalidadeNFe finNFe{};
  TdfConsumidorFinal indFinal{};
  TdfPresencaComprador indPres{};
  TindIntermed indIntermed{};
  TdfProcessoEmissao procEmi{};
  std::string verProc;
  rtl::TDateTime dhCont;
  std::string xJust;
};

}  // namespace nfe
