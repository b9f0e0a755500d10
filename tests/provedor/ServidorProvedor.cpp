/*
 * Keeps charges, tokens and scripted refusals in memory and answers the provider's HTTP calls from
 * them over loopback TLS. A client first trades its credentials for a numbered token; each charge
 * route then goes through one wrapper that logs the request, checks the token, plays any queued
 * refusal, parses the body and finds the charge before running the operation. The operations run
 * with the mutex held, so they write to the shared lists directly, while Registrar and Problema
 * lock for themselves and must be called without it. Tests steer the state and read copies of it
 * through the public methods.
 */
#include "tests/provedor/ServidorProvedor.h"

#include <regex>

#include <httplib.h>
#include <openssl/evp.h>

#include "platform/net/tests/HttpLoopback.h"
#include "platform/net/tests/TestCertificates.h"

namespace testing_provedor {

namespace {

// Parsed keeping the members' order, which the checks look at.
using json = nlohmann::ordered_json;

std::string Base64(const std::string& texto) {
  // Four characters for every three bytes begun, plus one for the zero that EVP_EncodeBlock writes
  // at the end: 10 bytes need 4 * 4 + 1 = 17.
  std::string saida(4 * ((texto.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
  // The count returned leaves out the closing zero, so this cuts it off; kept, it would spoil the
  // comparison with the Authorization header.
  saida.resize(static_cast<std::size_t>(n));
  return saida;
}

// Takes no lock, so it can be called with the mutex held or free.
void Responder(httplib::Response& res, int status, const json& corpo) {
  res.status = status;
  res.set_content(corpo.dump(), "application/json");
}

// The error shape of the charge routes, with a numeric code; the replies about credentials and
// tokens carry only the two text members.
json Erro(long long codigo, const std::string& erro, const std::string& descricao) {
  return {{"code", codigo}, {"error", erro}, {"error_description", descricao}};
}

// The whole text must match: 2025-3-10 and 2025-13-01 fail. The length of the month plays no part.
bool DataIso(const std::string& texto) {
  static const std::regex iso(R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01]))");
  return std::regex_match(texto, iso);
}

bool Texto(const json& objeto, const char* membro) {
  // The order matters: operator[] on a const object needs the member to exist, so contains is
  // asked first.
  return objeto.is_object() && objeto.contains(membro) && objeto[membro].is_string();
}

// The members of an object, in the order received.
std::vector<std::string> Membros(const json& objeto) {
  // Comparing this list with the expected one finds missing, extra and misplaced members in a
  // single step.
  std::vector<std::string> nomes;
  for (auto it = objeto.begin(); it != objeto.end(); ++it) nomes.push_back(it.key());
  return nomes;
}

// What the one-step body lacks or has wrong; empty when it is right.
std::string ConferirCobranca(const json& corpo) {
  // The checks go from the outside in and stop at the first problem. Each member list that matches
  // proves that the members read after it exist, so moving a check up could read one that is not
  // there.
  if (!corpo.is_object() || Membros(corpo) != std::vector<std::string>{"items", "payment"})
    return "the body must have items and payment, in that order";
  const json& itens = corpo["items"];
  if (!itens.is_array() || itens.size() != 1) return "items must hold one item";
  const json& item = itens[0];
  if (Membros(item) != std::vector<std::string>{"name", "value", "amount"}) return "item members are name, value, amount";
  if (!Texto(item, "name") || item["name"].get<std::string>().empty()) return "item name must be a text";
  // A number written with a decimal point is refused even when it is whole: 2990 passes as 29.90,
  // while 29.90 and 2990.0 do not.
  if (!item["value"].is_number_integer()) return "item value must be an integer amount of cents";
  if (item["value"].get<long long>() <= 0) return "item value must be above zero";
  if (!item["amount"].is_number_integer() || item["amount"].get<long long>() != 1) return "item amount must be 1";
  const json& pagamento = corpo["payment"];
  if (!pagamento.is_object() || Membros(pagamento) != std::vector<std::string>{"banking_billet"})
    return "payment must hold banking_billet only";
  const json& boleto = pagamento["banking_billet"];
  if (!boleto.is_object() || Membros(boleto) != std::vector<std::string>{"customer", "expire_at"})
    return "banking_billet members are customer, expire_at";
  if (!Texto(boleto, "expire_at") || !DataIso(boleto["expire_at"])) return "expire_at must be yyyy-mm-dd";
  const json& cliente = boleto["customer"];
  if (!cliente.is_object()) return "customer must be an object";
  // Either member marks a person, so a company that also sends a name or a cpf counts as both and
  // is refused below.
  const bool pessoa = cliente.contains("name") || cliente.contains("cpf");
  const bool empresa = cliente.contains("juridical_person");
  const std::vector<std::string> esperados =
      empresa ? std::vector<std::string>{"email", "phone_number", "address", "juridical_person"}
              : std::vector<std::string>{"name", "cpf", "email", "phone_number", "address"};
  // The two flags are equal when the customer is neither kind or both; otherwise the members must
  // match that kind's list exactly, with juridical_person last for a company.
  if (pessoa == empresa || Membros(cliente) != esperados) return "customer members are out of order or mixed";
  for (const char* membro : {"email", "phone_number"})
    if (!Texto(cliente, membro)) return std::string("customer ") + membro + " must be a text";
  // Stricter than Texto: the text must also have content. The e-mail, the phone and the address
  // members may be empty, but not a name or a document number.
  const auto preenchido = [](const json& objeto, const char* membro) {
    return Texto(objeto, membro) && !objeto[membro].get<std::string>().empty();
  };
  if (pessoa && (!preenchido(cliente, "name") || !preenchido(cliente, "cpf"))) return "a person needs name and cpf";
  if (empresa) {
    const json& juridica = cliente["juridical_person"];
    if (Membros(juridica) != std::vector<std::string>{"corporate_name", "cnpj"} ||
        !preenchido(juridica, "corporate_name") || !preenchido(juridica, "cnpj"))
      return "juridical_person members are corporate_name, cnpj";
  }
  const json& endereco = cliente["address"];
  if (Membros(endereco) !=
      std::vector<std::string>{"street", "number", "neighborhood", "zipcode", "city", "complement", "state"})
    return "address members are out of order";
  // An address part that is unknown, such as the complement, has to be sent as an empty text; null
  // is refused.
  for (auto it = endereco.begin(); it != endereco.end(); ++it)
    if (!it.value().is_string()) return "address member " + it.key() + " must be a text";
  const std::string email = cliente["email"];
  for (char c : email)
    if (c >= 'A' && c <= 'Z') return "email must be in lower case";
  return {};
}

}  // namespace

ServidorProvedor::ServidorProvedor(std::string clientId, std::string clientSecret)
    : clientId_(std::move(clientId)), clientSecret_(std::move(clientSecret)) {
  // The certificate names localhost, the host that Url() gives, so a client that verifies host
  // names accepts it.
  const net::testing::TTestCertificate certificado =
      net::testing::MakeSelfSigned(pasta_.Path(), "provedor", "localhost", "DNS:localhost,IP:127.0.0.1");
  // Being self-signed, the certificate is its own authority, so the same file serves as the
  // client's CA file.
  arquivoCa_ = certificado.CertFile.string();
  servidor_ = std::make_unique<httplib::SSLServer>(certificado.CertFile.c_str(), certificado.KeyFile.c_str());
  // The routes are registered before the server starts to listen, so no early request finds one
  // missing.
  Rotas();
  porta_ = net::testing::ServirEmLoopback(*servidor_, thread_);
}

ServidorProvedor::~ServidorProvedor() {
  // The handlers hold a pointer to this object, so the server has to stop before the members go.
  net::testing::PararLoopback(*servidor_, thread_);
}

std::string ServidorProvedor::Url() const { return "https://localhost:" + std::to_string(porta_); }

std::string ServidorProvedor::ArquivoCa() const { return arquivoCa_; }

void ServidorProvedor::EscreverConfiguracao(const std::string& pasta) const {
  // Both environments get the same address, so the client reaches this server whichever one it is
  // set to use.
  const json configuracao = {{"url", {{"api", Url()}, {"sandbox", Url()}}}, {"boleto_hosts", {"localhost"}}};
  testing_support::WriteFile(std::filesystem::path(pasta) / "config.json", configuracao.dump(2));
}

void ServidorProvedor::ExpirarTokens() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The tokens are marked and not erased because the next token's name comes from the size of the
  // map; erasing them would issue "token-1" again, and an old token would become valid.
  for (auto& [token, valido] : tokens_) valido = false;
}

void ServidorProvedor::DefinirStatus(long long id, const std::string& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Sets the word as given, without checking the change; an id that was never created makes at()
  // throw std::out_of_range.
  cobrancas_.at(id).Status = status;
}

// Skips the status rules of the cancel and settle routes. With a value of zero the detail reply
// leaves out both the paid value and the date.
void ServidorProvedor::Pagar(long long id, long long centavos, const std::string& data, const std::string& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  TCobranca& cobranca = cobrancas_.at(id);
  cobranca.Status = status;
  cobranca.PagoCentavos = centavos;
  cobranca.PagoEm = data;
}

void ServidorProvedor::RecusarProxima(int status, nlohmann::json resposta) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refusals queue up and are used one per request, in the order they were added.
  recusas_.push_back({status, std::move(resposta)});
}

std::vector<TRequisicao> ServidorProvedor::Requisicoes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requisicoes_;
}

std::vector<std::string> ServidorProvedor::Problemas() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problemas_;
}

// Returns a copy, which stays as it was while the server goes on changing the charge.
std::optional<TCobranca> ServidorProvedor::Cobranca(long long id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto achada = cobrancas_.find(id);
  if (achada == cobrancas_.end()) return std::nullopt;
  return achada->second;
}

void ServidorProvedor::Registrar(const std::string& metodo, const std::string& caminho,
                                 const std::string& autorizacao, const std::string& corpo) {
  std::lock_guard<std::mutex> lock(mutex_);
  requisicoes_.push_back({metodo, caminho, autorizacao, corpo});
}

// Locks the mutex itself, so code already holding it, such as the charge operations, must add to
// problemas_ directly or it would deadlock.
void ServidorProvedor::Problema(const std::string& texto) {
  std::lock_guard<std::mutex> lock(mutex_);
  problemas_.push_back(texto);
}

void ServidorProvedor::Rotas() {
  servidor_->Post("/v1/authorize", [this](const httplib::Request& req, httplib::Response& res) {
    Registrar("POST", req.path, req.get_header_value("Authorization"), req.body);
    // Counts every attempt, including those refused below.
    ++autorizacoes_;
    if (req.get_header_value("Authorization") != "Basic " + Base64(clientId_ + ":" + clientSecret_)) {
      Problema("authorize: wrong client credentials");
      return Responder(res, 401, {{"error", "invalid_client"}, {"error_description", "Invalid or inactive credentials"}});
    }
    // The body is compared as text, so even an extra space is refused. The content type is
    // compared by its start, so a charset after it is accepted.
    if (req.body != R"({"grant_type":"client_credentials"})" ||
        req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      Problema("authorize: body must be {\"grant_type\":\"client_credentials\"} as JSON");
      return Responder(res, 400, {{"error", "invalid_request"}, {"error_description", "grant_type"}});
    }
    // Taken only after the checks, since Problema locks the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbered from the count of tokens issued: the first is "token-1", and after two the next is
    // "token-3".
    const std::string token = "token-" + std::to_string(tokens_.size() + 1);
    tokens_[token] = true;
    // The 600 seconds are only announced; no clock runs here, and a token stays valid until
    // ExpirarTokens.
    Responder(res, 200, {{"access_token", token}, {"token_type", "Bearer"}, {"expires_in", 600}});
  });

  // Every charge operation: the token, then a scripted refusal, then the operation.
  const auto operacao = [this](auto executar) {
    // The operation is captured by value because the handler outlives this function.
    return [this, executar](const httplib::Request& req, httplib::Response& res) {
      const std::string autorizacao = req.get_header_value("Authorization");
      // Logged before any check, so Requisicoes() also shows the requests that are refused.
      Registrar(req.method, req.path, autorizacao, req.body);
      {
        // This lock covers only the inner block; it must be released before the body check, where
        // Problema takes it again.
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string prefixo = "Bearer ";
        // A header without the Bearer prefix is treated like an unknown token.
        const auto token = autorizacao.rfind(prefixo, 0) == 0 ? tokens_.find(autorizacao.substr(prefixo.size()))
                                                               : tokens_.end();
        if (token == tokens_.end() || !token->second) {
          // Counted apart and not listed as a problem. The return also comes before the queue is
          // touched, so a scripted refusal waits for the next request with a valid token.
          ++tokensRecusados_;
          return Responder(res, 401, {{"error", "invalid_token"}, {"error_description", "Token expired or invalid"}});
        }
        if (!recusas_.empty()) {
          // Copied before the erase, which would leave a reference to the front element dangling.
          const TRecusa recusa = recusas_.front();
          recusas_.erase(recusas_.begin());
          // Passing through text turns the plain json into the ordered type that Responder takes.
          return Responder(res, recusa.Status, json::parse(recusa.Resposta.dump()));
        }
      }
      // Stays null when the request has no body, which is how the cancel and settle operations
      // notice that one was sent.
      json corpo;
      if (!req.body.empty()) {
        // With exceptions turned off, a bad text gives a discarded value, tested on the next line.
        corpo = json::parse(req.body, nullptr, false);
        if (corpo.is_discarded() || req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
          Problema(req.path + ": the body is not JSON");
          return Responder(res, 400, Erro(3500034, "validation_error", "The body is not JSON"));
        }
      }
      // Entry 0 is the whole match, so the id is entry 1; the one-step route captures nothing and
      // gets 0.
      const long long id = req.matches.size() > 1 ? std::stoll(req.matches[1].str()) : 0;
      // Held until the operation ends, so the charge found here cannot change or vanish under it.
      std::lock_guard<std::mutex> lock(mutex_);
      if (id != 0 && !cobrancas_.count(id))
        return Responder(res, 404, Erro(3500010, "charge_not_found", "Charge not found"));
      executar(id, corpo, res);
    };
  };

  servidor_->Post("/v1/charge/one-step", operacao([this](long long, const json& corpo, httplib::Response& res) {
                    if (const std::string problema = ConferirCobranca(corpo); !problema.empty()) {
                      problemas_.push_back("one-step: " + problema);
                      return Responder(res, 400, Erro(3500034, "validation_error", problema));
                    }
                    TCobranca cobranca;
                    // Ids start at 1001 and go up by one; UltimaCobranca() relies on this when it
                    // subtracts one.
                    cobranca.Id = proximoId_++;
                    cobranca.Status = "waiting";
                    // These conversions rely on ConferirCobranca having accepted the body: the
                    // value is an integer and the date a text.
                    cobranca.ValorCentavos = corpo["items"][0]["value"];
                    cobranca.Vencimento = corpo["payment"]["banking_billet"]["expire_at"];
                    cobranca.Corpo = corpo;
                    cobrancas_[cobranca.Id] = cobranca;
                    const std::string id = std::to_string(cobranca.Id);
                    // The id closes the barcode and both addresses, so a test can tell one
                    // charge's boleto from another's.
                    Responder(res, 200,
                              {{"code", 200},
                               {"data",
                                {{"barcode", "03399.32766 55400.000000 60348.101027 6 6962000" + id},
                                 {"link", Url() + "/emissao/" + id},
                                 {"pdf", {{"charge", Url() + "/boleto/" + id + ".pdf"}}},
                                 {"expire_at", cobranca.Vencimento},
                                 {"charge_id", cobranca.Id},
                                 {"status", cobranca.Status},
                                 {"total", cobranca.ValorCentavos},
                                 {"payment", "banking_billet"}}}});
                  }));

  servidor_->Get(R"(/v1/charge/(\d+))", operacao([this](long long id, const json&, httplib::Response& res) {
                   const TCobranca& cobranca = cobrancas_.at(id);
                   json dados = {{"charge_id", id}, {"status", cobranca.Status}, {"total", cobranca.ValorCentavos}};
                   // Depends on the value and not on the status: a charge set to "paid" through
                   // DefinirStatus shows no payment here.
                   if (cobranca.PagoCentavos > 0) {
                     dados["paid_value"] = cobranca.PagoCentavos;
                     dados["paid_at"] = cobranca.PagoEm;
                   }
                   Responder(res, 200, {{"code", 200}, {"data", dados}});
                 }));

  // Builds both the cancel and the settle operation; they differ only in the new status and the
  // error word.
  const auto mudarStatus = [this](const char* novo, const char* erro) {
    return [this, novo, erro](long long id, const json& corpo, httplib::Response& res) {
      TCobranca& cobranca = cobrancas_.at(id);
      // A body is recorded as a problem, but the request still goes on.
      if (!corpo.is_null()) problemas_.push_back(std::string(novo) + ": the request carries a body");
      // Only an open charge can change, so a second cancel, or a settle after a cancel, gets a
      // 400.
      if (cobranca.Status != "waiting" && cobranca.Status != "unpaid")
        return Responder(res, 400, Erro(3500020, erro, "Charge status does not allow it"));
      cobranca.Status = novo;
      Responder(res, 200, {{"code", 200}});
    };
  };
  servidor_->Put(R"(/v1/charge/(\d+)/cancel)", operacao(mudarStatus("canceled", "cancel_error")));
  servidor_->Put(R"(/v1/charge/(\d+)/settle)", operacao(mudarStatus("settled", "settle_error")));

  servidor_->Post(R"(/v1/charge/(\d+)/billet/resend)",
                  operacao([this](long long id, const json& corpo, httplib::Response& res) {
                    // The body must be an object with the email alone, and the address needs at
                    // least an @ sign.
                    const bool email = corpo.is_object() && Membros(corpo) == std::vector<std::string>{"email"} &&
                                       Texto(corpo, "email") && corpo["email"].get<std::string>().find('@') != std::string::npos;
                    if (!email) {
                      problemas_.push_back("resend: the body must be {\"email\": ...}");
                      return Responder(res, 400, Erro(3500034, "validation_error", "email"));
                    }
                    const std::string endereco = corpo["email"];
                    for (char c : endereco)
                      if (c >= 'A' && c <= 'Z') {
                        problemas_.push_back("resend: email must be in lower case");
                        return Responder(res, 400, Erro(3500034, "validation_error", "email"));
                      }
                    // Reached only when the address passed both checks, so Reenvios holds accepted
                    // addresses, in order and with repeats.
                    cobrancas_.at(id).Reenvios.push_back(endereco);
                    Responder(res, 200, {{"code", 200}});
                  }));

  servidor_->Put(R"(/v1/charge/(\d+)/billet)", operacao([this](long long id, const json& corpo, httplib::Response& res) {
                   const bool data = corpo.is_object() && Membros(corpo) == std::vector<std::string>{"expire_at"} &&
                                     Texto(corpo, "expire_at") && DataIso(corpo["expire_at"]);
                   if (!data) {
                     problemas_.push_back("update billet: the body must be {\"expire_at\": yyyy-mm-dd}");
                     return Responder(res, 400, Erro(3500034, "validation_error", "expire_at"));
                   }
                   // Only the due date changes: Corpo keeps the date first sent, and the charge's
                   // status is not looked at. The detail reply does not show the date, so a test
                   // reads it through Cobranca().
                   cobrancas_.at(id).Vencimento = corpo["expire_at"];
                   Responder(res, 200, {{"code", 200}});
                 }));
}

}  // namespace testing_provedor
