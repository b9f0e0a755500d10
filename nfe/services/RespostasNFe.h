#pragma once
// Answers of the authorisation road: service status (retConsStatServ),
// protocol query (retConsSitNFe, with the protocol, an older cancellation and
// the note's events), receipt query (retConsReciNFe with its protocols) and
// batch sending (retEnviNFe). Readers never raise: a failure gives false.

#include <string>

#include "nfe/model/Colecao.h"
#include "nfe/model/ProcNFe.h"
#include "nfe/readers/Leitor.h"
#include "nfe/services/RetEventoNFe.h"

namespace nfe {

class TRetConsStatServ {
public:
  explicit TRetConsStatServ(std::string AtagGrupoMsg = {}) : tagGrupoMsg(std::move(AtagGrupoMsg)) {}
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  rtl::TDateTime dhRecbto;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  std::string verAplic;
  int tMed = 0;
  rtl::TDateTime dhRetorno;
  std::string xObs;
  std::string tagGrupoMsg;
  std::string XmlRetorno;  // the answer to read

  bool LerXml();
};

class TRetCancNFe {
public:
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  rtl::TDateTime dhRecbto;
  int cStat = 0, cUF = 0;
  std::string chNFE, verAplic, nProt, xMotivo;
};

class TRetEventoNFeCollectionItem {
public:
  TRetEventoNFe RetEventoNFe;
};
using TRetEventoNFeCollection = TColecao<TRetEventoNFeCollectionItem>;

class TRetConsSitNFe {
public:
  TLeitor Leitor;  // the caller puts the text into Leitor.Arquivo
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  rtl::TDateTime dhRecbto;
  std::string chNfe;
  TProcNFe protNFe;
  TRetCancNFe retCancNFe;
  TRetEventoNFeCollection procEventoNFe;
  std::string nRec;
  std::string XMLprotNFe;

  bool LerXml();
};

class TProtDFeCollectionItem {
public:
  std::string Id;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic, chDFe;
  rtl::TDateTime dhRecbto;
  std::string nProt, digVal;
  int cStat = 0;
  std::string xMotivo, XMLprotDFe;
  int cMSg = 0;
  std::string xMsg;
};
using TProtDFeCollection = TColecao<TProtDFeCollectionItem>;

class TRetConsReciDFe {
public:
  explicit TRetConsReciDFe(std::string AtagGrupoMsg = "NFe") : tagGrupoMsg(std::move(AtagGrupoMsg)) {}
  TLeitor Leitor;
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic, nRec;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0, cMsg = 0;
  std::string xMsg;
  TProtDFeCollection ProtDFe;
  std::string tagGrupoMsg;

  bool LerXML();
};

class TInfREC {
public:
  std::string nRec;
  rtl::TDateTime dhRecbto;
  int tMed = 0;
};

class TretEnvNFe {
public:
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  int cStat = 0;
  TLeitor Leitor;
  int cUF = 0;
  std::string verAplic, xMotivo;
  TInfREC infRec;

  bool LerXml();
};

}  // namespace nfe
