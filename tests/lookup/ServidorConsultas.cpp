/*
 * Serves canned lookup answers over one loopback server that the constructor starts and the
 * destructor stops. The handlers run on the server's side while the test thread fills the answers,
 * so the maps, the token and the list of recorded requests are shared under one mutex and the
 * counters are atomic. A test may therefore add or replace answers while the server is already
 * running. Each request is checked first and then looked up in what the test has registered.
 */
#include "tests/lookup/ServidorConsultas.h"

#include <cctype>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/net/tests/HttpLoopback.h"

namespace testing_lookup {

namespace {

// The certificate alone decides the kind of server; the key is read only when a certificate is
// given. Both are file paths, not PEM text.
std::unique_ptr<httplib::Server> NovoServidor(const CertificadoServidor& tls) {
  if (tls.Certificado.empty()) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(tls.Certificado.c_str(), tls.Chave.c_str());
}

}  // namespace

ServidorConsultas::ServidorConsultas(std::string chave, const CertificadoServidor& tls)
    : chave_(std::move(chave)), tls_(!tls.Certificado.empty()), servidor_(NovoServidor(tls)) {
  servidor_->Get("/web_cep.php", [this](const httplib::Request& req, httplib::Response& res) {
    // Counted before the check, so a refused request raises both this counter and recusadas_.
    ++consultasCep_;
    const std::string cep = req.get_param_value("cep");
    // The value must be bare digits: "80010000" passes, while "80010-000" has nine characters and
    // is refused.
    const bool digitos = cep.size() == 8 && cep.find_first_not_of("0123456789") == std::string::npos;
    if (req.get_param_value("auth") != chave_ || req.get_param_value("formato") != "json" || !digitos) {
      ++recusadas_;
      // The refusal travels in the body as resultado -1 with no error status set, so a client has
      // to read the body to notice it.
      res.set_content(R"({"resultado":"-1","resultado_txt":"erro - chave ou consulta invalida"})",
                      "application/json");
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto achado = enderecos_.find(cep);
    if (achado == enderecos_.end()) {
      res.set_content(R"({"resultado":"0","resultado_txt":"sucesso - cep nao encontrado"})", "application/json");
      return;
    }
    const EnderecoTeste& e = achado->second;
    nlohmann::json resposta = {{"resultado", "1"},         {"resultado_txt", "sucesso - cep completo"},
                               {"uf", e.Uf},               {"cidade", e.Cidade},
                               {"bairro", e.Bairro},       {"tipo_logradouro", e.TipoLogradouro},
                               {"logradouro", e.Logradouro}};
    res.set_content(resposta.dump(), "application/json; charset=utf-8");
  });
  // The pattern accepts exactly two capital letters; a path such as /estados/pr/municipios matches
  // no route and is not counted.
  servidor_->Get(R"(/localidades/estados/([A-Z]{2})/municipios)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   ++consultasIbge_;
                   nlohmann::json lista = nlohmann::json::array();
                   std::lock_guard<std::mutex> lock(mutex_);
                   // The index operator adds an empty entry for a state nobody registered, so the
                   // answer is an empty array. It can write to the map, which is one more reason
                   // to hold the lock here.
                   for (const auto& [codigo, nome] : municipios_[req.matches[1].str()])
                     lista.push_back({{"id", codigo}, {"nome", nome}});
                   res.set_content(lista.dump(), "application/json; charset=utf-8");
                 });
  DefinirHubDev();
  // Serving starts last, when the routes are all registered and the members the handlers reach
  // through this are built.
  porta_ = net::testing::ServirEmLoopback(*servidor_, thread_);
}

ServidorConsultas::~ServidorConsultas() {
  // The handlers use this object's mutex and maps, so serving has to end before the members are
  // destroyed.
  net::testing::PararLoopback(*servidor_, thread_);
}

void ServidorConsultas::Endereco(const std::string& cep, EnderecoTeste endereco) {
  std::lock_guard<std::mutex> lock(mutex_);
  enderecos_[cep] = std::move(endereco);
}

void ServidorConsultas::Municipios(const std::string& uf, std::vector<std::pair<int, std::string>> municipios) {
  std::lock_guard<std::mutex> lock(mutex_);
  municipios_[uf] = std::move(municipios);
}

void ServidorConsultas::DefinirHubDev() {
  for (const char* tipo : {"cep", "cnpj", "cpf"}) {
    const std::string chave = tipo;
    // The lambda keeps its own copy of chave, because the loop's string is gone by the time a
    // request arrives.
    servidor_->Get("/v2/" + chave + "/", [this, chave](const httplib::Request& req, httplib::Response& res) {
      ConsultaHubDev consulta;
      // The kind is stored in capitals, "cnpj" becoming "CNPJ", so RespostaHubDev must be given
      // the capital form for its answer to be found.
      for (char c : chave) consulta.Tipo += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      consulta.Alvo = req.target;
      consulta.Valor = req.get_param_value(chave.c_str());
      consulta.Data = req.get_param_value("data");
      consulta.Autorizacao = req.get_header_value("Authorization");
      consulta.Token = req.get_param_value("token");
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the token is checked, so a test can also inspect the requests that were
      // refused.
      consultasHubDev_.push_back(consulta);
      // The service speaks HTTPS only and takes its token from the address
      // only; a header does not stand for it.
      if (!tls_ || !req.has_param("token") || consulta.Token != tokenHubDev_) {
        // Presence is tested apart from the value because a missing parameter reads as empty text,
        // which would equal a token that was not set.
        ++recusadas_;
        res.set_content(R"({"status":false,"return":"NOK","message":"Token Inválido"})",
                        "application/json; charset=utf-8");
        return;
      }
      const auto achada = respostasHubDev_.find({consulta.Tipo, consulta.Valor});
      if (achada == respostasHubDev_.end()) {
        // A value without a registered answer is not a refusal and leaves recusadas_ alone.
        res.set_content(R"({"status":false,"return":"NOK","message":"Não encontrado"})",
                        "application/json; charset=utf-8");
        return;
      }
      res.set_content(achada->second, "application/json; charset=utf-8");
    });
  }
}

void ServidorConsultas::TokenHubDev(std::string token) {
  std::lock_guard<std::mutex> lock(mutex_);
  tokenHubDev_ = std::move(token);
}

void ServidorConsultas::RespostaHubDev(const std::string& tipo, const std::string& valor, std::string corpo) {
  std::lock_guard<std::mutex> lock(mutex_);
  respostasHubDev_[{tipo, valor}] = std::move(corpo);
}

std::vector<ConsultaHubDev> ServidorConsultas::ConsultasHubDev() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can walk through it while new requests are being recorded.
  return consultasHubDev_;
}

std::string ServidorConsultas::Base() const {
  // The same port carries the three services, so a certificate turns the postal-code and
  // localities addresses into https as well.
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_);
}

std::string ServidorConsultas::UrlCep() const { return Base() + "/web_cep.php"; }

std::string ServidorConsultas::UrlIbge() const { return Base() + "/localidades"; }

std::string ServidorConsultas::UrlHubDev() const { return Base(); }

}  // namespace testing_lookup
