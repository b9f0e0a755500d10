#pragma once
// Requests of the authorisation road: service status (consStatServ), protocol
// query (consSitNFe) and receipt query (consReciNFe). Each is written through
// the field writer, so that its values are escaped and checked.

#include <string>

#include "nfe/model/Gerador.h"
#include "nfe/model/VocabularioNFe.h"

namespace nfe {

constexpr const char* kNameSpaceNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

class TConsStatServ {
public:
  TConsStatServ(std::string AVersao, std::string ANameSpace = kNameSpaceNFe, std::string AtagGrupoMsg = {},
                bool AGerarcUF = true)
      : Versao(std::move(AVersao)), NameSpace(std::move(ANameSpace)), tagGrupoMsg(std::move(AtagGrupoMsg)),
        GerarcUF(AGerarcUF) {}

  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  int cUF = 0;
  std::string Versao, NameSpace, tagGrupoMsg;
  bool GerarcUF;
  TGerador Gerador;

  // The request text.
  std::string GerarXML();
  std::string ObterNomeArquivo() const;
};

class TConsSitNFe {
public:
  TGerador Gerador;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  std::string chNFe;
  std::string Versao = "4.00";

  // The request into Gerador.ArquivoFormatoXML; true when no alert arose.
  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

class TConsReciDFe {
public:
  TConsReciDFe(std::string AVersao, std::string ANameSpace = kNameSpaceNFe, std::string AtagGrupoMsg = "NFe")
      : Versao(std::move(AVersao)), NameSpace(std::move(ANameSpace)), tagGrupoMsg(std::move(AtagGrupoMsg)) {}

  TGerador Gerador;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  std::string nRec;
  std::string Versao, NameSpace, tagGrupoMsg;

  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

}  // namespace nfe
