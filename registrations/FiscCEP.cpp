/*
 * Looks up a postal code with one HTTP GET and turns the JSON reply into at most one address. A
 * text without eight digits and a code the service does not find give an empty list, while a
 * status other than 200 or a body that is not a JSON object raises.
 */
#include "registrations/FiscCEP.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/net/Url.h"
#include "platform/rtl/Strings.h"

namespace registrations {

namespace {

std::string TextoDoJson(const nlohmann::json& objeto, const char* nome) {
  const auto campo = objeto.find(nome);
  if (campo == objeto.end() || campo->is_null()) return {};
  // A number is returned as its JSON text, so "resultado" passes the later test whether sent as 1
  // or "1".
  return campo->is_string() ? campo->get<std::string>() : campo->dump();
}

}  // namespace

std::vector<TEnderecoCEP> TFiscCEP::Buscar(const std::string& cep) const {
  const std::string digitos = rtl::OnlyDigits(cep);
  if (digitos.size() != 8) return {};
  net::THttpRequest pedido;
  pedido.Url = Url + "?auth=" + net::UrlEncode(ChaveAcesso) + "&formato=json&cep=" + digitos;
  pedido.CarriesSecret = !ChaveAcesso.empty();
  const net::THttpResponse resposta = net::THttpClient(Opcoes).Send(pedido);
  if (resposta.Status != 200)
    throw std::runtime_error("consulta de CEP respondeu " + std::to_string(resposta.Status));
  // The false argument turns parse exceptions off; malformed JSON gives a discarded value, which
  // fails the is_object test.
  const nlohmann::json dados = nlohmann::json::parse(resposta.Body, nullptr, false);
  if (!dados.is_object()) throw std::runtime_error("resposta inválida da consulta de CEP");
  const std::string resultado = TextoDoJson(dados, "resultado");
  if (resultado != "1" && resultado != "2") return {};
  return {{TextoDoJson(dados, "tipo_logradouro"), TextoDoJson(dados, "logradouro"), TextoDoJson(dados, "bairro"),
           TextoDoJson(dados, "cidade"), TextoDoJson(dados, "uf")}};
}

}  // namespace registrations
