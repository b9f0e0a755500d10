#pragma once
// The NF-e writer: turns one TNFe into the XML of layout 4.00 (with the
// differences of 2.00 and 3.10 that the version field asks for), builds the
// access key and Id on the way, and collects every content problem as an
// alert line instead of stopping.

#include <string>

#include "nfe/model/Gerador.h"
#include "nfe/model/NFe.h"
#include "nfe/model/VocabularioNFe.h"
#include "platform/rtl/Currency.h"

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
  ~TNFeW() = default;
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
                const char* Alerta = "Conteúdo inválido") {
    if (condicao) Gerador.wAlerta(ID, TAG, Descricao, Alerta);
  }
  void AlertaMaximo(int quantidade, int maximo, const char* ID, const char* TAG, const char* Descricao) {
    if (quantidade > maximo) AlertarMaximo(maximo, ID, TAG, Descricao);
  }
  void AlertarMaximo(int maximo, const char* ID, const char* TAG, const char* Descricao);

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

  // The items (NFeWItens.cpp): product, product-specific groups and the tax frame.
  void GerarDet();
  void GerarProd(int i);
  void GerarNVE(int i);
  void GerarCredPresumido(int i);
  void GerarDI(int i);
  void GerarAdi(int i, int d);
  void GerarDetExport(int i);
  void GerarRastro(int i);
  void GerarVeicProd(int i);
  void GerarMed(int i);
  void GerarArma(int i);
  void GerarComb(int i);
  void GerarCIDE(int i);
  void GerarEncerrante(int i);
  void GerarOrigComb(int i);
  void GerarICMSComb(int i);
  void GerarICMSInter(int i);
  void GerarICMSCons(int i);
  void GerarImposto(int i);
  void GerarImpostoDevol(int i);
  void GerarObsItem(int i);
  // One observation (obsCont/obsFisco) with its field name written trimmed:
  // the layout's pattern refuses leading and trailing blanks in xCampo.
  void GerarObservacao(const char* grupo, const std::string& xCampo, const std::string& xTexto,
                       const char* IDGrupo, const char* IDCampo, const char* IDTexto);

  // The item taxes (NFeWICMS.cpp, NFeWTributos.cpp).
  void GerarICMS(int i);
  void GerarIPI(int i);
  void GerarII(int i);
  void GerarPIS(int i);
  void GerarPISST(int i);
  void GerarCOFINS(int i);
  void GerarCOFINSST(int i);
  void GerarISSQN(int i);
  void GerarICMSUFDest(int i);

  // The groups after the items (NFeWFechamento.cpp).
  void GerarTotal();
  void GerarICMSTot();
  void GerarISSQNtot();
  void GerarRetTrib();
  void GerarTransp();
  void GerarTransporta();
  void GerarRetTransp();
  void GerarVeicTransp();
  void GerarReboque();
  void GerarVol();
  void GerarCobr();
  void GerarFat();
  void GerarDup();
  void GerarPag();
  void GerarInfIntermed();
  void GerarInfAdic();
  void GerarObsCont();
  void GerarObsFisco();
  void GerarProcRef();
  void GerarExporta();
  void GerarCompra();
  void GerarCana();
  void GerarForDia();
  void GerarDeduc();
  void GerarInfRespTec();

  // A rate in the run's FormatoValor4ou2: four decimals up to 7 characters from
  // layout 3.10, two up to 5 before.
  int TamanhoMaximo4ou2() const { return Usar_tcDe4 ? 7 : 5; }
  void wCampo4ou2(std::string_view ID, std::string_view TAG, int ocorrencias, rtl::Currency valor, std::string_view Descricao);
  // The ICMS options that force zero-valued elements out, by environment and operation.
  bool ForcarTagRejeicao938() const;
  bool ForcarTagRejeicao906() const;
  // "ISENTO" as it stands, anything else its digits.
  static std::string InscricaoEstadual(const std::string& IE);

private:
  void GerarInfNFeSupl();
  void GerarSignature();
  void GerarProtNFe();
  std::string DataHoraDoLeiaute(rtl::TDateTime dataHora) const;
};

}  // namespace nfe
