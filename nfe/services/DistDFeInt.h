#pragma once
// DF-e distribution messages: the request distDFeInt (from the last NSU
// received, for one NSU, or for one access key) and the answer retDistDFeInt
// with one docZip per document, each unpacked (Base64, then gzip, expanded up
// to a limit) and read by its kind: a note summary, an event summary, a
// processed note or a processed event.

#include <cstddef>
#include <cstdint>
#include <string>

#include "nfe/model/Colecao.h"
#include "nfe/model/Gerador.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/readers/Leitor.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

// The largest document a docZip may expand to.
inline constexpr std::size_t kLimiteDocZip = 8u * 1024 * 1024;

class TDistDFeInt {
public:
  TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, std::string AtagconsChDFe,
              std::string AtagchDFe, bool AGerarcUFAutor);

  TGerador Gerador;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taHomologacao;
  int cUFAutor = 0;
  std::string CNPJCPF, ultNSU, NSU, Chave;
  std::string Versao, NameSpace, tagGrupoMsg, tagconsChDFe, tagchDFe;
  bool GerarcUFAutor;

  // The request into Gerador.ArquivoFormatoXML; true when no alert arose. An
  // NSU goes with all its 15 digits; one that is no such number is an alert.
  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

class TresDFe {
public:
  std::string chDFe, CNPJCPF, xNome, IE;
  rtl::TDateTime dhEmi;
  TdfTipoNFe tpNF = TdfTipoNFe::tnEntrada;
  rtl::Currency vNF;
  std::string digVal;
  rtl::TDateTime dhRecbto;
  std::string nProt;
  TSituacaoDFe cSitDFe = TSituacaoDFe::snAutorizado;
};

class TresEvento {
public:
  int cOrgao = 0;
  std::string CNPJCPF, chDFe;
  rtl::TDateTime dhEvento;
  TdfTpEvento tpEvento = TdfTpEvento::teNaoMapeado;
  std::int8_t nSeqEvento = 0;
  std::string xEvento;
  rtl::TDateTime dhRecbto;
  std::string nProt;
};

class TDetEventoCTe {
public:
  std::string chCTe;
  TpcteModal modal = TpcteModal::mdRodoviario;
  rtl::TDateTime dhEmi;
  std::string nProt;
  rtl::TDateTime dhRecbto;
};

class TDetEventoEmit {
public:
  std::string CNPJ, IE, xNome;
};

class TitensAverbadosCollectionItem {
public:
  rtl::TDateTime dhEmbarque, dhAverbacao;
  std::string nDue;
  int nItem = 0, nItemDue = 0, qItem = 0, motAlteracao = 0;
};
using TitensAverbadosCollection = TColecao<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento {
public:
  std::string versao, descEvento, nProt, xJust, xCorrecao;
  int tpAutor = 0;
  std::string verAplic;
  TDetEventoCTe CTe;
  TDetEventoEmit emit;
  TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento {
public:
  std::string Id;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic;
  int cOrgao = 0, cStat = 0;
  std::string xMotivo, chDFe;
  TdfTpEvento tpEvento = TdfTpEvento::teNaoMapeado;
  std::string xEvento;
  int nSeqEvento = 0;
  std::string CNPJDest, emailDest;
  int cOrgaoAutor = 0;
  rtl::TDateTime dhRegEvento;
  std::string nProt;
};

class TprocEvento {
public:
  std::string Id;
  int cOrgao = 0;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string CNPJ, chDFe;
  rtl::TDateTime dhEvento;
  TdfTpEvento tpEvento = TdfTpEvento::teNaoMapeado;
  int nSeqEvento = 0;
  std::string verEvento;
  TprocEvento_DetEvento detEvento;
  TprocEvento_RetInfEvento RetinfEvento;
};

class TdocZipCollectionItem {
public:
  std::string NSU;
  TSchemaDFe schema = TSchemaDFe::schresNFe;
  std::string InfZip;  // the Base64 payload as received
  TresDFe resDFe;
  TresEvento resEvento;
  TprocEvento procEvento;
  std::string XML;      // the unpacked document with its declaration
  std::string NomeArq;  // filled by the service
  // Why the document could not be unpacked or read; empty when it was. Such
  // a document keeps only NSU, schema and InfZip.
  std::string Erro;
};
using TdocZipCollection = TColecao<TdocZipCollectionItem>;

class TRetDistDFeInt {
public:
  explicit TRetDistDFeInt(std::string AtpDFe = "NFe") : tpDFe(std::move(AtpDFe)) {}

  TLeitor Leitor;  // the caller puts the answer into Leitor.Arquivo
  std::string versao;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  rtl::TDateTime dhResp;
  std::string ultNSU, maxNSU;
  std::string XML;
  TdocZipCollection docZip;
  std::string tpDFe;

  // False without the answer element. A document that cannot be unpacked
  // (a payload over the limit too), is not whole well-formed XML, or cannot
  // be read is kept with its Erro, and the others are read all the same. An unknown schema raises EFiscDFeException;
  // the documents read before stay in docZip.
  bool LerXml();
  bool LerXMLFromFile(const std::string& CaminhoArquivo);

private:
  void LerDocumento(TdocZipCollectionItem& item, const std::string& documento);
};

}  // namespace nfe
