#pragma once
// The NF-e server as a test stand-in. It watches the business database on a
// connection of its own and answers every coupon whose FLAG_RETORNO is empty
// and that asks for work (FLAG_ENVIAR or FLAG_CONSULTA "S"):
//   send: builds the coupon's NFC-e (model 65) from its items, signs it with
//     the test certificate, checks it against the official schema and
//     writes it back authorised (nfeProc with a protocol), or in offline
//     contingency without one;
//   cancellation (FLAG_CANCELAR "S"): a signed cancellation event of the
//     authorised NFC-e, checked against its schema, as procEventoNFe;
//   recovery (FLAG_REC "S") and situation query: an authorised NFC-e is
//     confirmed; one that went out in contingency is authorised now; a
//     query of a coupon the server never sent is refused.
// It checks what it is asked: a send needs DATASAIDA, a recovery the
// coupon's own key and number, a cancellation an authorised NFC-e, and the
// flags of one request go together; a request that breaks these rules is
// answered "E" and listed in Irregularidades().
//
//   testing_nfce::TServidorNFCe servidor(MainParams());
//   servidor.Mudo = true;  // never answers

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/ConnectionParams.h"

namespace testing_nfce {

class TServidorNFCe {
public:
  explicit TServidorNFCe(db::ConnectionParams banco);
  ~TServidorNFCe();
  TServidorNFCe(const TServidorNFCe&) = delete;
  TServidorNFCe& operator=(const TServidorNFCe&) = delete;

  std::atomic<bool> Mudo{false};          // leaves every request unanswered
  std::atomic<int> AtrasoMs{0};           // waits this long before each answer
  std::atomic<bool> Contingencia{false};  // sends go out offline: no protocol
  // The next answers are "E" with this text (empty: answer normally).
  void Rejeitar(const std::string& motivo);

  int Atendidos() const { return atendidos_; }
  std::vector<std::string> Irregularidades() const;
  // The last answer's failure inside the stand-in itself (a note that did
  // not validate, a database error); empty when all went well.
  std::string Falha() const;

private:
  struct TPedido;
  void Rodar();
  void Atender(const TPedido& pedido);
  std::string Irregularidade(const TPedido& pedido) const;
  void Registrar(std::vector<std::string>& lista, const std::string& texto);

  db::ConnectionParams banco_;
  std::atomic<bool> parar_{false};
  std::atomic<int> atendidos_{0};
  mutable std::mutex mutex_;
  std::string rejeicao_;
  std::vector<std::string> irregularidades_, falhas_;
  std::thread thread_;
};

}  // namespace testing_nfce
