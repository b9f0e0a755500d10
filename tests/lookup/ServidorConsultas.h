#pragma once
// The postal-code service (wsKingHost protocol) and the IBGE localities
// service on 127.0.0.1, for the tests of the customer identification. The
// postal-code service checks what it is asked (the access key, the JSON
// format, eight digits) and refuses anything else as the real one does.
//
//   ServidorConsultas servidor("CHAVE-TESTE");
//   servidor.Endereco("80010000", {"Rua", "XV de Novembro", "Centro", "Curitiba", "PR"});
//   servidor.Municipios("PR", {{4106902, "Curitiba"}});
//   cep.Url = servidor.UrlCep(); ibge.Url = servidor.UrlIbge();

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

class ServidorConsultas {
public:
  explicit ServidorConsultas(std::string chave);
  ~ServidorConsultas();

  void Endereco(const std::string& cep, EnderecoTeste endereco);
  void Municipios(const std::string& uf, std::vector<std::pair<int, std::string>> municipios);

  std::string UrlCep() const;
  std::string UrlIbge() const;

  // Requests received, and those refused for a wrong key or format.
  int ConsultasCep() const { return consultasCep_; }
  int ConsultasIbge() const { return consultasIbge_; }
  int Recusadas() const { return recusadas_; }

private:
  std::string chave_;
  std::unique_ptr<httplib::Server> servidor_;
  std::thread thread_;
  int porta_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, EnderecoTeste> enderecos_;
  std::map<std::string, std::vector<std::pair<int, std::string>>> municipios_;
  std::atomic<int> consultasCep_{0}, consultasIbge_{0}, recusadas_{0};
};

}  // namespace testing_lookup
