#pragma once
// NF-e events: the records shared by every event message (the event with its
// detail, the receiver of an EPEC, the authority's answer for one event) and
// the batch that writes the envEvento request and names its file.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "nfe/model/Colecao.h"
#include "nfe/model/Gerador.h"
#include "nfe/model/Signature.h"
#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class EventoException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TDestinatario {
public:
  std::string UF, CNPJCPF, idEstrangeiro, IE;
};

class TitemPedidoCollectionItem {
public:
  rtl::Currency qtdeItem;
  int numItem = 0;
};
using TitemPedidoCollection = TColecao<TitemPedidoCollectionItem>;

// A party that may fetch the note's XML (the event's own list).
class TautXMLEventoCollectionItem {
public:
  std::string CNPJCPF;
};
using TautXMLEventoCollection = TColecao<TautXMLEventoCollectionItem>;

class TRetchNFePendCollectionItem {
public:
  std::string ChavePend;
};
using TRetchNFePendCollection = TColecao<TRetchNFePendCollectionItem>;

class TDetEvento {
public:
  std::string versao, descEvento, xCorrecao;
  const std::string& xCondUso() const { return xCondUso_; }
  // An empty value stores the CC-e condition of use.
  void xCondUso(const std::string& valor);
  std::string nProt, xJust;
  int cOrgaoAutor = 0;
  TdfTipoAutor tpAutor = TdfTipoAutor::taEmpresaEmitente;
  std::string verAplic;
  rtl::TDateTime dhEmi;
  TdfTipoNFe tpNF = TdfTipoNFe::tnSaida;
  std::string IE;
  TDestinatario dest;
  rtl::Currency vNF, vICMS, vST;
  TitemPedidoCollection itemPedido;
  std::string idPedidoCancelado, chNFeRef;
  rtl::TDateTime dhEntrega;
  std::string nDoc, xNome;
  double latGPS = 0, longGPS = 0;
  std::string hashComprovante;
  rtl::TDateTime dhHashComprovante;
  std::string nProtEvento;
  TautXMLEventoCollection autXML;
  TAutorizacao tpAutorizacao = TAutorizacao::taNaoPermite;

private:
  std::string xCondUso_;
};

// The CC-e condition of use the layout fixes.
extern const char* const kCondicaoDeUsoCCe;

class TInfEvento {
public:
  std::string id;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string CNPJ;
  // The stored value, or the key's state when it is 0.
  int cOrgao() const;
  void cOrgao(int valor) { cOrgao_ = valor; }
  std::string chNFe;
  rtl::TDateTime dhEvento;
  TdfTpEvento tpEvento = TdfTpEvento::teNaoMapeado;
  int nSeqEvento = 0;
  std::string versaoEvento;
  TDetEvento detEvento;

  std::string DescEvento() const;  // written in descEvento
  std::string TipoEvento() const;  // the event code; empty when it has none
  // The printed title of an event type ("Não Definido" for the rest).
  static std::string DescricaoTipoEvento(TdfTpEvento TipoEvento);

private:
  int cOrgao_ = 0;
};

class TRetInfEvento {
public:
  std::string Id, NomeArquivo;
  TdfTipoAmbiente tpAmb = TdfTipoAmbiente::taProducao;
  std::string verAplic;
  int cOrgao = 0, cStat = 0;
  std::string xMotivo, chNFe;
  TdfTpEvento tpEvento = TdfTpEvento::teNaoMapeado;
  std::string xEvento;
  int nSeqEvento = 0;
  std::string CNPJDest, emailDest;
  int cOrgaoAutor = 0;
  rtl::TDateTime dhRegEvento;
  std::string nProt;
  TRetchNFePendCollection chNFePend;
  std::string XML;  // the answer's infEvento as received
};

class TInfEventoCollectionItem {
public:
  TInfEvento InfEvento;
  TSignature signature;
  TRetInfEvento RetInfEvento;
  std::string XML;  // the whole event document when read from one
};
using TInfEventoCollection = TColecao<TInfEventoCollectionItem>;

class TEventoNFe {
public:
  TGerador Gerador;
  std::int64_t idLote = 0;
  TInfEventoCollection Evento;
  std::string Versao = "1.00";  // of the layout: versao and verEvento
  std::string NameSpaceURI = "http://www.portalfiscal.inf.br/nfe";

  // The envEvento request of every event into Gerador.ArquivoFormatoXML; true
  // when no alert arose (the alert list is kept from before).
  bool GerarXML();
  // The request file's name; raises EventoException for a type without one.
  std::string ObterNomeArquivo(TdfTpEvento tpEvento) const;
  // Appends the event of a stored text (processed event, bare event or
  // answer); false when nothing could be read or the text is not whole,
  // well-formed XML, the item appended all the same. Defined with the event
  // reader (RetEventoNFe.cpp).
  bool LerXMLFromString(const std::string& AXML);
  bool LerXML(const std::string& CaminhoArquivo);

private:
  void GerarEvento(TInfEventoCollectionItem& item);
  void GerarAutor(const TInfEvento& evento);
  void GerarDetalhe(const TInfEvento& evento, const std::string& modelo);
  void GerarDestinatarioEPEC(const TDetEvento& det, const std::string& modelo);
};

}  // namespace nfe
