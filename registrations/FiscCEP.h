#pragma once
// The postal-code lookup (service option wsKingHost): asked with a CEP, the
// service answers with the street type, street, district, municipality and
// state. Its address and access key are settings of the installation.
//
//   GET <Url>?auth=<key>&formato=json&cep=<8 digits>
//   {"resultado":"1","uf":"PR","cidade":"Curitiba","bairro":"Centro",
//    "tipo_logradouro":"Rua","logradouro":"XV de Novembro"}
//
// "resultado" 1 is a whole address, 2 a municipality with a single postal
// code (no street); anything else finds nothing.

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace registrations {

struct TEnderecoCEP {
  std::string TipoLogradouro, Logradouro, Bairro, Municipio, UF;
};

class TFiscCEP {
public:
  enum class TServico { wsKingHost };

  TServico Servico = TServico::wsKingHost;
  std::string Url;
  std::string ChaveAcesso;
  net::THttpOptions Opcoes;

  // The addresses of the CEP (its digits; none for a text without eight).
  // The key travels in the address, so it goes to an https:// Url only.
  // Raises net::ENetError when the service cannot be reached or the Url is
  // not https:// while a key is set, and
  // std::runtime_error for an answer that is not the service's.
  std::vector<TEnderecoCEP> Buscar(const std::string& cep) const;
};

}  // namespace registrations
