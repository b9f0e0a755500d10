#pragma once
// The tax authority's status, number-voiding and event services as a test
// server on 127.0.0.1: HTTPS
// with the server certificate of the test CA, a client certificate of the
// same CA required, SOAP 1.2 envelopes whose message is checked against its
// official schema (and a voiding's signature), and the answers of the
// published layout (107 in operation, 102 or 563 for a voiding, 128 for an
// event batch with 135 per new event and 573 for one registered before, 215
// for a request the schema refuses, 297 for a bad signature). It can answer late.
//
//   TServidorSefaz sefaz;
//   servicos: "NfeStatusServico_4.00=" + sefaz.Url("/ws/NFeStatusServico4.asmx")

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "tests/certificados/CertificadosTeste.h"

namespace httplib {
class SSLServer;
}

namespace testing_sefaz {

class TServidorSefaz {
public:
  explicit TServidorSefaz(const testing_support::TCadeiaTeste& certificado = testing_support::ServidorTeste());
  ~TServidorSefaz();
  TServidorSefaz(const TServidorSefaz&) = delete;
  TServidorSefaz& operator=(const TServidorSefaz&) = delete;

  std::string Url(const std::string& caminho) const;

  std::atomic<int> AtrasoMs{0};  // wait before answering (at most 10 s)
  std::atomic<int> cStatInutilizacao{102};  // 563 answers a range voided before
  int Pedidos() const { return pedidos_; }
  int RecusadosPeloSchema() const { return recusados_; }
  std::string UltimoPedido() const;

private:
  std::unique_ptr<httplib::SSLServer> servidor_;
  std::thread thread_;
  int porta_ = 0;
  std::atomic<int> pedidos_{0}, recusados_{0};
  mutable std::mutex mutex_;
  std::string ultimo_;
  std::set<std::string> registrados_;  // events registered: key, type and sequence
};

}  // namespace testing_sefaz
