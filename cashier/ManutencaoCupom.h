#pragma once
// The corrections the coupon query makes to a front-end coupon: deleting a
// tender with its side rows, changing a card entry's brand and identifying
// the coupon's customer and vehicle.

#include <string>

#include "cashier/FormasCupom.h"

namespace core {
class Tdm;
}
namespace db {
class TParams;
}

namespace cashier {

// What the customer identification gives for a coupon.
struct TClienteCupom {
  std::string CpfCnpj, Nome, Endereco, Numero, Complemento, Bairro, Cep, Uf, Cidade, CodMun, Placa, Hodometro;
  int IdCliente = 0;
};

class TManutencaoCupom {
public:
  explicit TManutencaoCupom(core::Tdm& dm) : dm_(dm) {}

  // The tender row and, by its class, the coupon's unpaid instalments, its
  // card entries of that value that did not come from the terminal, one
  // wallet payment of that value, or its cheques; one transaction. Each
  // deleted instalment, card entry and wallet payment gets its change-log
  // row. Raises on failure, leaving nothing.
  void ExcluirForma(const TChaveCupom& cupom, int item, const std::string& descricao, double valor);

  // The card entries of the coupon with that brand and instalment get the new brand.
  void AlterarBandeira(const TChaveCupom& cupom, int bandeiraAntiga, int parcela, int bandeira,
                       const std::string& nomeBandeira);

  // Writes the customer and vehicle into the coupon: "CONSUMIDOR" for a
  // blank name, the plate without punctuation, the municipality code as a
  // whole number (0 when it is not one). Its other columns keep their values.
  void IdentificarCliente(const TChaveCupom& cupom, const TClienteCupom& cliente);

private:
  // Deletes the rows `selecao` (a SELECT of their keys) names, one by one, logging each.
  void ExcluirComLog(const std::string& selecao, const db::TParams& params, const std::string& tabela,
                     const std::string& chave);

  core::Tdm& dm_;
};

}  // namespace cashier
