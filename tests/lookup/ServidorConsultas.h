#pragma once
// The lookup services on 127.0.0.1, for the tests of the customer
// identification and of the registrations' web lookup:
// - the postal-code service (wsKingHost protocol) and the IBGE localities
//   service, which check what they are asked (the access key, the JSON
//   format, eight digits) and refuse anything else as the real ones do;
// - the company, person and postal-code service (/v2/cep/, /v2/cnpj/,
//   /v2/cpf/), which answers over HTTPS only (the server given a
//   certificate), takes its token from the address only (`&token=`), refuses
//   a request without it or with another, and records every request as it
//   arrived (the raw address, so a test sees how values were encoded).
//
//   ServidorConsultas servidor("CHAVE-TESTE");
//   servidor.Endereco("80010000", {"Rua", "XV de Novembro", "Centro", "Curitiba", "PR"});
//   servidor.Municipios("PR", {{4106902, "Curitiba"}});
//   cep.Url = servidor.UrlCep(); ibge.Url = servidor.UrlIbge();
//
//   ServidorConsultas https("CHAVE", {cert.crt, cert.key});
//   https.TokenHubDev("TOKEN28...");
//   https.RespostaHubDev("CNPJ", "11222333000181", R"({"return":"OK","result":{...}})");

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_lookup {

struct EnderecoTeste {
  std::string TipoLogradouro, Logradouro, Bairro, Cidade, Uf;
};

// The server's certificate and key (PEM files); empty: plain HTTP.
struct CertificadoServidor {
  std::string Certificado, Chave;
};

// One request to the company, person and postal-code service.
struct ConsultaHubDev {
  std::string Tipo;         // "CEP", "CNPJ" or "CPF" (from the path)
  std::string Alvo;         // path and query exactly as received
  std::string Valor;        // the looked-up value, decoded
  std::string Data;         // the birth date of a CPF lookup, decoded
  std::string Autorizacao;  // the Authorization header
  std::string Token;        // the token of the address, decoded
};

class ServidorConsultas {
public:
  explicit ServidorConsultas(std::string chave, const CertificadoServidor& tls = {});
  ~ServidorConsultas();

  void Endereco(const std::string& cep, EnderecoTeste endereco);
  void Municipios(const std::string& uf, std::vector<std::pair<int, std::string>> municipios);

  // The token the company, person and postal-code service accepts, and its
  // answer (a JSON body) for a kind and a decoded value.
  void TokenHubDev(std::string token);
  void RespostaHubDev(const std::string& tipo, const std::string& valor, std::string corpo);

  std::string UrlCep() const;
  std::string UrlIbge() const;
  std::string UrlHubDev() const;  // the base address, without a path

  // Requests received, and those refused for a wrong key or format.
  int ConsultasCep() const { return consultasCep_; }
  int ConsultasIbge() const { return consultasIbge_; }
  int Recusadas() const { return recusadas_; }
  std::vector<ConsultaHubDev> ConsultasHubDev() const;

private:
  void DefinirHubDev();
  std::string Base() const;

  std::string chave_;
  bool tls_ = false;
  std::unique_ptr<httplib::Server> servidor_;
  std::thread thread_;
  int porta_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, EnderecoTeste> enderecos_;
  std::map<std::string, std::vector<std::pair<int, std::string>>> municipios_;
  std::string tokenHubDev_;
  std::map<std::pair<std::string, std::string>, std::string> respostasHubDev_;
  std::vector<ConsultaHubDev> consultasHubDev_;
  std::atomic<int> consultasCep_{0}, consultasIbge_{0}, recusadas_{0};
};

}  // namespace testing_lookup
