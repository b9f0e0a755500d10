#pragma once
// The hand-off of consumer invoices (NFC-e) to the NF-e server, a sibling
// program that builds, signs and transmits them. The back office sets flags
// on the coupon's CF_CUPOM row (send, situation query, recovery,
// cancellation) and reads the same row until the server has written its
// answer into FLAG_RETORNO. Every wait is bounded and hands control to
// `Esperar`, which the screen uses to keep its window painted.
//
// A processed send leaves the returned NFC-e loaded in FiscNFe1, with the
// approximate-tax sentence appended; a processed cancellation undoes the
// sale here in one transaction and prints the cancellation receipt.

#include <functional>
#include <string>
#include <vector>

#include "danfe/escpos/FiscNFeDANFeESCPOS.h"
#include "danfe/report/FiscNFeDANFCEFR.h"
#include "nfe/services/FiscNFe.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace registrations {
class TdmCadastros;
}

namespace invoicing::nfce {

// A coupon as the lists show it.
struct TCupomNFCe {
  int COO = 0;
  std::string SERIAL;
  std::string NUMERONFCE, SERIENFCE, CHAVENFCE;
};

enum class TResultadoCancelamento {
  Cancelado,        // the server registered it and the sale was undone here
  Recusado,         // "E": the server's message
  SemCancelamento,  // answered without the cancellation event: nothing undone
  SemResposta,      // no answer within the bound
};

struct TCancelamentoNFCe {
  TResultadoCancelamento Resultado = TResultadoCancelamento::SemResposta;
  std::string Mensagem;
  std::string FalhaImpressao;  // the receipt could not be printed (the cancellation stands)
};

class TPedidosNFCe {
public:
  static constexpr const char* kEnvioExcedido = "Tentativa de envio de NFC-e excedida";
  static constexpr const char* kConsultaExcedida = "Tentativa de consulta de NFC-e excedida";
  static constexpr const char* kCancelamentoExcedido = "Tentativa de cancelamento de NFC-e excedida";
  static constexpr const char* kJaAutorizadas = "Existem notas já autorizadas na seleção. Favor desmarcar!";

  TPedidosNFCe(core::Tdm& dm, registrations::TdmCadastros& cad);
  ~TPedidosNFCe();
  TPedidosNFCe(const TPedidosNFCe&) = delete;
  TPedidosNFCe& operator=(const TPedidosNFCe&) = delete;

  // The rhythm of the waits: a send, query or recovery reads the row every
  // IntervaloMs up to Tentativas times, then once more after EsperaFinalMs;
  // a cancellation reads it every IntervaloCancelamentoMs as often.
  int IntervaloMs = 500;
  int Tentativas = 70;
  int EsperaFinalMs = 1000;
  int IntervaloCancelamentoMs = 1000;
  // Waits that long; the screen pumps its message loop meanwhile.
  std::function<void(int ms)> Esperar;
  // The wait window's text (shown) and its end (an empty text).
  std::function<void(const std::string&)> Aguarde = [](const std::string&) {};
  // A line of the cancellation log, already dated.
  std::function<void(const std::string&)> Log = [](const std::string&) {};
  // The moment a send is asked (DATASAIDA): the wall time of the company's
  // state, as the notes' own times, whatever the computer's zone.
  std::function<rtl::TDateTime()> Agora;

  // The screen's own component (model NFC-e) and its DANFEs: the ESC/POS
  // receipt, linked, and the two report DANFEs.
  nfe::TFiscNFe FiscNFe1;
  danfe::TFiscNFeDANFeESCPOS FiscECF1;
  danfe::TFiscNFeDANFCEFR FiscNFCE, FiscNFCEGeneric;

  // Asks for the send and waits: empty after a processed answer, the
  // server's message after "E", kEnvioExcedido without an answer.
  std::string EnviarNFCE(const TCupomNFCe& cupom);
  // The situation query and the recovery of each coupon; one failure line
  // per coupon that failed, the others still go.
  std::vector<std::string> SolicitarConsultaNFCe(const std::vector<TCupomNFCe>& cupons);
  std::vector<std::string> RecuperarNFCe(const std::vector<TCupomNFCe>& cupons);
  // Asks for the cancellation, waits, undoes the sale and prints the receipt.
  TCancelamentoNFCe CancelarNFCe(const TCupomNFCe& cupom);

  // The local undo of a cancelled sale, in one transaction: fuellings freed
  // (calibration pours stay), coupon, items and tenders cancelled, unpaid
  // instalments deleted and paid ones settled, the order reopened.
  void DesfazerVenda(const TCupomNFCe& cupom);

  // "Trib aprox R$ x Federal, R$ y Estadual" of the loaded NFC-e, from the
  // loaded IBPT table; the amounts also go to the three DANFEs.
  std::string GerarTextoTributos();
  // The pump-totaliser lines of the coupon's fuel items (four at most).
  std::string TextoEncerrantes(const TCupomNFCe& cupom);

private:
  struct TRetorno;
  TRetorno Ler(const TCupomNFCe& cupom, bool comCancelamento);
  // Reads until answered or the bound is reached; false without an answer.
  bool Aguardar(const TCupomNFCe& cupom, int intervalo, bool comCancelamento, TRetorno& r,
                const std::function<void()>& aCadaLeitura = {});
  bool JaAutorizada(const TCupomNFCe& cupom, bool exigeXml);
  std::vector<std::string> Solicitar(const std::vector<TCupomNFCe>& cupons, bool recuperar);
  void CarregarNFCe(const std::string& xml, bool normal);
  void Registrar(const std::string& texto);
  rtl::TDateTime AgoraDaEmpresa();

  core::Tdm& dm_;
  registrations::TdmCadastros& cad_;
};

}  // namespace invoicing::nfce
