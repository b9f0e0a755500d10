#pragma once
// The tax authority's NF-e services as a test server on 127.0.0.1: HTTPS
// with the server certificate of the test CA, a client certificate of the
// same CA required, SOAP 1.2 envelopes whose message is checked against its
// official schema (and each signature it carries), and the answers of the
// published layouts:
//   status 107; batch authorisation 103 with a receipt (or 104 with the
//   protocol when synchronous), the receipt answering 105 for a while and
//   then 104 with one protocol per note (100 carrying the note's digest,
//   297 for a bad signature, 204 for a key it gave its use to before, 539
//   for that number under another key, with the key it holds, or the code
//   set for its number); protocol
//   query 100/101 with the registered events, 217 for an unknown key;
//   voiding 102 or 563; events 128 with 135 (155 when late) per new event
//   and 573 for one registered before; registry query 111; DF-e
//   distribution 138 with the documents given, gzip and base64; NFC-e CSC
//   administration 150 (query), 151 (new code) or 152 (revoked), its request
//   checked by its layout's fields (no official schema is published with the
//   set); 215 for a request the schema refuses. It can answer late, drop the connection or
//   answer malformed XML.
//
//   TServidorSefaz sefaz;
//   conf.WebServices().Params = sefaz.Servicos("NFe_SP_H");

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <condition_variable>
#include <vector>

#include "tests/certificados/CertificadosTeste.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace testing_sefaz {

enum class TFalha { nenhuma, derrubarConexao, respostaMalformada };

class TServidorSefaz {
public:
  explicit TServidorSefaz(const testing_support::TCadeiaTeste& certificado = testing_support::ServidorTeste());
  ~TServidorSefaz();
  TServidorSefaz(const TServidorSefaz&) = delete;
  TServidorSefaz& operator=(const TServidorSefaz&) = delete;

  std::string Url(const std::string& caminho) const;
  // The services table section naming every service of this server.
  std::vector<std::string> Servicos(const std::string& secao = "NFe_SP_H") const;

  std::atomic<int> AtrasoMs{0};  // wait before answering (at most 10 s)
  std::atomic<int> cStatInutilizacao{102};  // 563 answers a range voided before
  std::atomic<int> ConsultasEmProcessamento{0};  // 105 answers of each receipt before its 104
  std::atomic<bool> EventosForaDePrazo{false};  // cancellations registered late: 155
  std::atomic<bool> DigestAlheio{false};
  std::atomic<int> DesvioDoRelogioMin{0};  // the status answer's clock this far from the machine's  // protocols carry a digest other than the note's
  // The protocol's code for the note of that number (110, 301-303 deny; others reject).
  void ResultadoDaNota(int nNF, int cStat);
  // How the service of that path (every path when empty) fails from now on.
  void Falhar(const std::string& caminho, TFalha falha);
  // A document the distribution hands out under that NSU (15 digits) and
  // schema ("resNFe_v1.01.xsd"): a request for the documents after an NSU
  // gets those numbered above it, one for an NSU only that one.
  void Distribuir(const std::string& NSU, const std::string& schema, const std::string& documento);

  int Pedidos() const { return pedidos_; }
  int RecusadosPeloSchema() const { return recusados_; }
  int NotasRecebidas() const { return notasRecebidas_; }
  std::string UltimoPedido() const;

private:
  using TTratador = std::string (TServidorSefaz::*)(const std::string& mensagem);
  void Servir(const char* caminho, const char* servico, const char* schema, TTratador tratar);
  bool Falhou(const std::string& caminho, httplib::Response& res);

  std::string StatusServico(const std::string& mensagem);
  std::string Autorizacao(const std::string& mensagem);
  std::string RetAutorizacao(const std::string& mensagem);
  std::string ConsultaProtocolo(const std::string& mensagem);
  std::string Inutilizacao(const std::string& mensagem);
  std::string RecepcaoEvento(const std::string& mensagem);
  std::string ConsultaCadastro(const std::string& mensagem);
  std::string DistribuicaoDFe(const std::string& mensagem);
  static bool DocumentoPedido(const std::string& mensagem, const std::string& NSU);
  std::string AdministrarCSC(const std::string& mensagem);
  std::string ProtocoloDaNota(const std::string& nfe, const std::string& tpAmb, const std::string& recibo);

  struct TLote {
    std::vector<std::string> protocolos;
    int consultas = 0;
  };

  std::unique_ptr<httplib::SSLServer> servidor_;
  std::thread thread_;
  int porta_ = 0;
  std::atomic<int> pedidos_{0}, recusados_{0}, notasRecebidas_{0}, sequencia_{0};
  mutable std::mutex mutex_;
  // Wakes a delayed answer when the server stops, so that a test waits for
  // its client's time-out only.
  std::condition_variable parando_;
  bool parado_ = false;
  std::string ultimo_;
  std::set<std::string> registrados_;  // events registered: key, type and sequence
  std::map<std::string, TFalha> falhas_;
  std::map<int, int> resultados_;
  std::map<std::string, TLote> lotes_;                // by receipt
  std::map<std::string, std::string> autorizadas_;    // protocol by key
  std::map<std::string, std::string> recibos_;        // receipt by key given its use
  std::map<std::string, std::string> numeros_;        // key by issuer, model, series and number
  std::map<std::string, std::string> eventos_;        // procEventoNFe elements by key
  std::set<std::string> canceladas_;
  std::vector<std::vector<std::string>> distribuidos_;  // NSU, schema, document
};

}  // namespace testing_sefaz
