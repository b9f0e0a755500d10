#pragma once
// The authorisation protocol of a note and the builder of the processed
// note (nfeProc): the signed note followed by its protocol.

#include <string>

#include "nfe/model/Gerador.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TProcNFe {
public:
  TGerador Gerador;

  TdfTipoAmbiente tpAmb{};
  std::string verAplic;
  std::string chNFe;
  rtl::TDateTime dhRecbto;
  std::string nProt;  // empty: no protocol
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  int cMsg = 0;
  std::string xMsg;

  std::string Versao;   // layout version of the processed note, such as "4.00"
  std::string XML_NFe;  // the signed note
  std::string XML_prot; // a protNFe element

  // Builds nfeProc into Gerador.ArquivoFormatoXML when both inputs are filled;
  // true when no alert arose.
  bool GerarXML();
};

}  // namespace nfe
