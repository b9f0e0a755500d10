#include "tests/lookup/ServidorConsultas.h"

#include <chrono>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace testing_lookup {

ServidorConsultas::ServidorConsultas(std::string chave)
    : chave_(std::move(chave)), servidor_(std::make_unique<httplib::Server>()) {
  servidor_->Get("/web_cep.php", [this](const httplib::Request& req, httplib::Response& res) {
    ++consultasCep_;
    const std::string cep = req.get_param_value("cep");
    const bool digitos = cep.size() == 8 && cep.find_first_not_of("0123456789") == std::string::npos;
    if (req.get_param_value("auth") != chave_ || req.get_param_value("formato") != "json" || !digitos) {
      ++recusadas_;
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
  servidor_->Get(R"(/localidades/estados/([A-Z]{2})/municipios)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   ++consultasIbge_;
                   nlohmann::json lista = nlohmann::json::array();
                   std::lock_guard<std::mutex> lock(mutex_);
                   for (const auto& [codigo, nome] : municipios_[req.matches[1].str()])
                     lista.push_back({{"id", codigo}, {"nome", nome}});
                   res.set_content(lista.dump(), "application/json; charset=utf-8");
                 });
  porta_ = servidor_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { servidor_->listen_after_bind(); });
  for (int i = 0; i < 500 && !servidor_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ServidorConsultas::~ServidorConsultas() {
  servidor_->stop();
  if (thread_.joinable()) thread_.join();
}

void ServidorConsultas::Endereco(const std::string& cep, EnderecoTeste endereco) {
  std::lock_guard<std::mutex> lock(mutex_);
  enderecos_[cep] = std::move(endereco);
}

void ServidorConsultas::Municipios(const std::string& uf, std::vector<std::pair<int, std::string>> municipios) {
  std::lock_guard<std::mutex> lock(mutex_);
  municipios_[uf] = std::move(municipios);
}

std::string ServidorConsultas::UrlCep() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/web_cep.php"; }

std::string ServidorConsultas::UrlIbge() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/localidades"; }

}  // namespace testing_lookup
