#pragma once
// The NF-e component: the component base with the NF-e settings, and what
// the program issues and manages NF-e and NFC-e through: the notes, the event
// list, the number voiding, the web services, and the operations that chain
// them (send and poll, query, events, cancellation, correction letter,
// voiding, distribution, CSC). It decides the status-code sets, the schema
// names and where each service is found in the services table.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "nfe/model/VocabularioEventos.h"
#include "nfe/model/VocabularioNFe.h"
#include "nfe/services/ConfiguracoesNFe.h"
#include "nfe/services/EventoNFe.h"
#include "nfe/services/FiscDFe.h"
#include "nfe/services/InutNFe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TNFe;
class TNotasFiscais;
class TWebServices;
class TDANFeNFe;

// Correction letters prepared apart from the event list.
class TCartaCorrecao {
public:
  TEventoNFe CCe;
};

class TFiscNFe : public TFiscDFe {
public:
  TFiscNFe();
  ~TFiscNFe() override;

  TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TFiscDFe::Configuracoes()); }
  TNotasFiscais& NotasFiscais() { return *notas_; }
  TEventoNFe& EventoNFe() { return evento_; }
  TinutNFe& InutNFe() { return inutNFe_; }
  TCartaCorrecao& CartaCorrecao() { return cartaCorrecao_; }
  TWebServices& WebServices() { return *webServices_; }

  // The linked DANFE; linking tells the DANFE, relinking the same changes nothing.
  TDANFeNFe* DANFE() const { return danfe_; }
  void DANFE(TDANFeNFe* valor);

  // The service running now; OnStatusChange hears every change.
  TStatusFiscNFe Status() const { return status_; }
  void SetStatus(TStatusFiscNFe AStatus);
  std::function<void()> OnStatusChange;

  std::string GetNameSpaceURI() const override { return "http://www.portalfiscal.inf.br/nfe"; }
  std::string GetNomeModeloDFe() const override;
  // The schema name of the service's layout ("consStatServ" for NfeStatusServico); empty for other keys.
  std::string SchemaDoLayout(const std::string& NomeServico) const override;

  // Signs, validates and sends the loaded notes (at most 50, one NFC-e) and
  // polls the receipt. False without an exception means the batch was
  // received under a receipt but its result is not known yet (see
  // TNFeRetRecepcao::Pendente): the notes must be queried, never sent again.
  bool Enviar(const std::string& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
  bool Enviar(std::int64_t ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
  // The situation of a key (the notes are emptied first) or of every loaded note.
  bool Consultar(const std::string& AChave = {}, bool AExtrairEventos = false);
  bool EnviarEvento(std::int64_t idLote);
  bool Cancelamento(const std::string& AJustificativa, std::int64_t ALote = 0);
  bool EnviarCartaCorrecao(std::int64_t idLote);
  bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                  int ANumInicial, int ANumFinal);
  bool AdministrarCSC(const std::string& ARaizCNPJ, TdfIndOperacao AIndOP, int AIdCSC,
                      const std::string& ACodigoCSC);
  bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                       const std::string& ANSU, const std::string& AchNFe = {});
  bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
  bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
  bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe);

  void ImprimirEvento();
  void ImprimirEventoPDF();
  void ImprimirInutilizacao();
  void ImprimirInutilizacaoPDF();

  // Final protocol of a note: authorised (100, 150) or denied (110, 301-303).
  static bool CstatConfirmada(int AValue);
  static bool CstatProcessado(int AValue);
  static bool CstatCancelada(int AValue);
  static bool CstatAutorizada(int AValue);
  static bool CstatDenegada(int AValue);
  // The authorisation services (and not the older reception ones) apply.
  static bool EhAutorizacao(TdfVersaoDF AVersao, TdfModeloDF AModelo, int AUFCodigo);

  using TFiscDFe::LerServicoDeParams;
  using TFiscDFe::LerVersaoDeParams;
  // The entry of a layout for the configured model, authority, environment and version.
  void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction);
  std::string LerVersaoDeParams(TLayOut LayOutServico);

  std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
  std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);
  static TSchemaNFe IdentificaSchema(const std::string& AXML);

  // The NFC-e texts of the configured component (QRCodeNFCe.h).
  std::string GetURLConsultaNFCe(int CUF, TdfTipoAmbiente TipoAmbiente, double Versao);
  std::string GetURLQRCode(int CUF, TdfTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                           const std::string& Destinatario, rtl::TDateTime DataHoraEmissao,
                           rtl::Currency ValorTotalNF, rtl::Currency ValorTotalICMS, const std::string& DigestValue,
                           double Versao);
  std::string GerarChaveContingencia(const TNFe& FNFe);

private:
  TDANFeNFe& DANFEObrigatorio();

  TStatusFiscNFe status_ = TStatusFiscNFe::stIdle;
  TDANFeNFe* danfe_ = nullptr;
  std::unique_ptr<TNotasFiscais> notas_;
  TEventoNFe evento_;
  TinutNFe inutNFe_;
  TCartaCorrecao cartaCorrecao_;
  std::unique_ptr<TWebServices> webServices_;
};

}  // namespace nfe
