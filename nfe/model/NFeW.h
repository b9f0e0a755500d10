#pragma once
// The NF-e writer: turns one TNFe into the XML of layout 4.00 (with the
// differences of 2.00 and 3.10 that the version field asks for), builds the
// access key and Id on the way, and collects every content problem as an
// alert line instead of stopping.

#include <string>

#include "nfe/model/Gerador.h"
#include "nfe/model/NFe.h"
#include "nfe/model/VocabularioNFe.h"

namespace nfe {

class TNFeW {
public:
  // The writer's own options, distinct from the field writer's.
  class TGeradorOpcoes {
  public:
    bool GerarTagIPIparaNaoTributado = true;
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
    TdfTagAssinatura GerarTagAssinatura = TdfTagAssinatura::taSomenteSeAssinada;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
  };

  explicit TNFeW(TNFe& AOwner);
  virtual ~TNFeW() = default;
  TNFeW(const TNFeW&) = delete;
  TNFeW& operator=(const TNFeW&) = delete;

  TNFe& NFe;
  TGerador Gerador;
  TGeradorOpcoes Opcoes;

  // Number formats of the run, chosen by layout version.
  bool Usar_tcDe4 = false;
  TdfTipoCampo FormatoValor4ou2 = TdfTipoCampo::tcDe2;
  TdfTipoCampo FormatoValor10ou4 = TdfTipoCampo::tcDe10;
  std::string Versao;    // "4.00"
  std::string ChaveNFe;  // the access key of the last run

  // The technical responsible's security code: only its hash is ever written.
  int IdCSRT = 0;
  std::string CSRT;

  // Writes the whole document into Gerador; true when no alert arose.
  bool GerarXml();

protected:
  double VersaoDF() const { return NFe.infNFe.Versao(); }
  bool ModeloNFe() const { return NFe.Ide.modelo == 55; }
  // The municipality, name and state to write for an address in that country.
  struct TMunicipioUF {
    int cMun;
    std::string xMun, UF;
  };
  TMunicipioUF AjustarMunicipioUF(int cMun, const std::string& xMun, const std::string& UF, int cPais) const;
  // Content check of a written element: the alert that the field writer does not make itself.
  void AlertaSe(bool condicao, const char* ID, const char* TAG, const char* Descricao,
                const char* Alerta = "Conteúdo inválido");
  void AlertaMaximo(int quantidade, int maximo, const char* ID, const char* TAG, const char* Descricao);

  // The groups of infNFe, called by GerarInfNFe in the layout's order.
  void GerarInfNFe();
  void GerarIde();
  void GerarIdeNFref();
  void GerarRefNFe(const TNFrefCollectionItem& ref);
  void GerarRefNF(const TRefNF& ref);
  void GerarRefNFP(const TRefNFP& ref);
  void GerarRefCTe(const TNFrefCollectionItem& ref);
  void GerarRefECF(const TRefECF& ref);
  void GerarEmit();
  void GerarEmitEnderEmit();
  void GerarAvulsa();
  void GerarDest();
  void GerarDestEnderDest();
  void GerarRetirada();
  void GerarEntrega();
  void GerarAutXML();

  // Groups after the parties. Their writers are not part of this library yet:
  // the defaults write nothing, so a document written now stops after autXML
  // and does not pass the schema until they are supplied.
  virtual void GerarDet() {}
  virtual void GerarTotal() {}
  virtual void GerarTransp() {}
  virtual void GerarCobr() {}
  virtual void GerarPag() {}
  virtual void GerarInfIntermed() {}
  virtual void GerarInfAdic() {}
  virtual void GerarExporta() {}
  virtual void GerarCompra() {}
  virtual void GerarCana() {}
  virtual void GerarInfRespTec() {}

private:
  void GerarInfNFeSupl();
  void GerarSignature();
  void GerarProtNFe();
  std::string DataHoraDoLeiaute(rtl::TDateTime dataHora) const;
};

}  // namespace nfe
