#pragma once
// The municipality lookup: asked with a city's name and state, it gives the
// IBGE codes of the municipalities of that name, compared without regard to
// case or accents. The list of a state comes from the IBGE localities
// service the first time it is needed and is kept in the cache file
// (one "UF;code;name" line per municipality).
//
//   GET <Url>/estados/<UF>/municipios   ->   [{"id": 4106902, "nome": "Curitiba"}, ...]

#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace cashier {

struct TCidadeIBGE {
  int Codigo = 0;
  std::string Nome, UF;
};

class TFiscIBGE {
public:
  std::string Url;
  std::string ArquivoCache;  // "FiscIBGE.txt" in the data folder
  net::THttpOptions Opcoes;

  // Raises net::ENetError when the list is needed and the service cannot
  // be reached, std::runtime_error for an answer that is not a list.
  std::vector<TCidadeIBGE> BuscarPorNome(const std::string& nome, const std::string& uf);

  // Upper case without accents ("São José" and "SAO JOSE" are one name).
  static std::string Normalizar(const std::string& texto);

private:
  std::vector<TCidadeIBGE> LerCache() const;
  std::vector<TCidadeIBGE> Baixar(const std::string& uf) const;
};

}  // namespace cashier
