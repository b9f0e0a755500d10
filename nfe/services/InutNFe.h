#pragma once
// Number voiding: the inutNFe request that voids a range of note numbers, and
// its answer retInutNFe; a processed voiding is the signed request followed
// by the answer.

#include <string>

#include "nfe/model/Gerador.h"
#include "nfe/model/Signature.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

// The voiding's identifier as its request names it: "ID", the state's code,
// the year's last two digits, the CNPJ (a CPF of Mato Grosso padded to 14
// digits), model, series, first and last numbers.
std::string IdInutilizacao(int cUF, int ano, const std::string& CNPJ, int modelo, int serie, int nNFIni, int nNFFin);

class TRetInutNFe {
public:
  std::string versao, Id;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic;
  std::string Arquivo;  // the answer's text, put here by the caller
  int cStat = 0;
  std::string xMotivo, xJust;
  int cUF = 0, ano = 0;
  std::string CNPJ;
  int Modelo = 0, Serie = 0, nNFIni = 0, nNFFin = 0;
  rtl::TDateTime dhRecbto;
  std::string nProt;

  // Reads Arquivo; false when it holds no voiding, never raises.
  bool LerXml();
};

class TinutNFe {
public:
  TGerador Gerador;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  int cUF = 0;
  int ano = 0;  // reduced to two digits by GerarXML
  std::string CNPJ;
  int modelo = 55, serie = 0, nNFIni = 0, nNFFin = 0;
  std::string xJust;
  std::string ID;
  std::string Versao = "4.00";
  std::string NameSpaceURI = "http://www.portalfiscal.inf.br/nfe";
  TRetInutNFe RetInutNFe;
  TSignature signature;
  std::string XML;

  // The request into Gerador.ArquivoFormatoXML; true when no alert arose.
  bool GerarXML();
  std::string ObterNomeArquivo() const;
  // A stored request, processed voiding or answer; false when it holds none,
  // is not whole, well-formed XML, or names no voiding Id.
  bool LerXML(const std::string& CaminhoArquivo);
  bool LerXMLFromString(const std::string& AXML);
};

}  // namespace nfe
