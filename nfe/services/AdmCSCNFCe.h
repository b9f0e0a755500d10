#pragma once
// NFC-e security code administration messages: the request admCscNFCe (query
// the active codes, ask for a new one, revoke one) and its answer
// retAdmCscNFCe with the codes returned.

#include <string>

#include "nfe/model/Colecao.h"
#include "nfe/model/Gerador.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/readers/Leitor.h"

namespace nfe {

class TAdmCSCNFCe {
public:
  TGerador Gerador;
  std::string Versao = "1.00";
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  TdfIndOperacao indOP = TdfIndOperacao::ioConsultaCSC;
  std::string raizCNPJ;  // the first eight digits of the issuer's CNPJ
  int idCsc = 0;
  std::string codigoCsc;  // the code being revoked

  // The request into Gerador.ArquivoFormatoXML; true when no alert arose.
  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

class TRetdadosCscCollectionItem {
public:
  int idCsc = 0;
  std::string codigoCsc;
};
using TRetdadosCscCollection = TColecao<TRetdadosCscCollectionItem>;

class TRetAdmCSCNFCe {
public:
  TLeitor Leitor;  // the caller puts the answer into Leitor.Arquivo
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  TdfIndOperacao indOP = TdfIndOperacao::ioConsultaCSC;
  int cStat = 0;
  std::string xMotivo;
  // At least one item after a reading: an empty one when the answer has none.
  TRetdadosCscCollection dadosCsc;

  // False without the answer element; never raises.
  bool LerXml();
};

}  // namespace nfe
