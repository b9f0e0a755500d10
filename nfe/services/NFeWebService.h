#pragma once
// What every NF-e web-service call adds to the SOAP template: the endpoint
// from the component's services table, the SOAP header only before layout
// 4.00, the component's status while the call runs, and the TLS version and
// header element restored after the call, whatever its outcome.

#include <initializer_list>
#include <string>

#include "nfe/model/GeradorOpcoes.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/DFeWebService.h"

namespace nfe {

class TFiscNFe;
class TConfiguracoesNFe;

class TNFeWebService : public TDFeWebService {
public:
  TNFeWebService(TFiscNFe& AOwner, TStatusFiscNFe AStatus, TLayOut ALayout);

  TStatusFiscNFe Status() const { return FPStatus; }
  TLayOut Layout() const { return FPLayout; }

protected:
  void PrepararServico() override;
  // The entry of Layout for the configured model, authority, environment and version.
  void DefinirURL() override;
  void EncerrarServico() override;
  std::string GerarVersaoDadosSoap() override;

  // The layout version that decides the SOAP header: the configured one.
  virtual TdfVersaoDF VersaoDoServico() const;
  // The explicit lookup of Layout's service; VersaoServico gets the version found.
  void LerServico(const std::string& ModeloPrefixo, const std::string& UF, TdfTipoAmbiente Ambiente,
                  double Versao);
  // "SVC-AN" or "SVC-RS" in those contingency forms, else the letters of the state code.
  std::string UFDoServico(int cUF) const;
  // RetWS: the content of the first answer element of those names.
  void ExtrairRetWS(std::initializer_list<const char*> nomes);
  // The component's writer options into a message's writer, and its time
  // zone made current for the dates the message writes.
  void CopiarOpcoesGerador(TGeradorOpcoes& Opcoes) const;

  TFiscNFe& FPFiscNFe;
  TConfiguracoesNFe& FPConfiguracoesNFe;
  TStatusFiscNFe FPStatus;
  TLayOut FPLayout;

private:
  int FOldSSLType = 0;
  std::string FOldHeaderElement;
};

}  // namespace nfe
