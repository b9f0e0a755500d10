#pragma once
// The stock of products, their variants and the station's tanks: the one
// move that sales, returns, notes and purchases make, the tanks that follow
// a fuel's stock typed by hand, whether the user's profile may type the stock
// quantities, and the reversal of a logged stock movement (produtos_transf)
// with its effect on the product and its variant.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {
class Tdm;
}
namespace db {
class TConnection;
}

namespace registrations {

// True when the logged-in user's profile has "Não altera estoque"
// (PERFIL.FLAG_ESTOQUE "S").
bool EstoqueBloqueado(core::Tdm& dm);

// The stock columns of a bucket ("LOJA", "DEPÓSITO", "AVARIA") on the
// product and on its variant; null for any other caption.
struct TBaldeEstoque {
  const char* Produto;
  const char* Variante;
};
const TBaldeEstoque* BaldeEstoque(const std::string& caption);

// A relative move of `q` (coalesce(column, 0) +/- q in one statement, so that
// concurrent changes are kept): added to `mais`, taken from `menos` (either
// may be null), on the variant `grade` when it is not blank and always on the
// product.
void MoverEstoque(db::TConnection& c, std::int64_t produto, const std::string& grade, const TBaldeEstoque* mais,
                  const TBaldeEstoque* menos, double q);

// Goods entering the shop stock (Qtd above 0) or leaving it (below 0).
struct TMovimentoEstoque {
  std::int64_t Produto = 0;  // 0: only the tank's litres move
  std::string Grade;         // the variant; blank for none
  int Tanque = 0;            // the tank the litres go into or come out of; 0 for none
  double Qtd = 0;
};
// The move sales, returns, sent notes and purchases make, each column by a
// relative statement: the product's shop stock, its variant's and the
// tank's. A tank that is not registered raises (its litres would be lost);
// the caller's unit of work then leaves nothing of it.
void MoverEstoque(db::TConnection& c, const TMovimentoEstoque& m);

// The tanks that hold the product: registered for it or drawn from by one
// of its nozzles, by number.
std::vector<int> TanquesDoProduto(db::TConnection& c, std::int64_t produto);

// A fuel's shop stock typed by hand went from `antes` to `depois`: its only
// tank takes `depois`. With several tanks none is moved and the
// text returned names them, to be corrected one by one; empty otherwise.
std::string AcompanharTanques(db::TConnection& c, std::int64_t produto, double antes, double depois);

// A movement whose stock columns cannot be told (an inventory that names no
// bucket): nothing was written.
class EEstornoEstoque : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Undoes movement `id` as one unit of work: the quantity goes back from
// the destination bucket to the origin (an inventory adjustment is taken off
// the bucket it counted, and its counted item deleted), on the variant when
// it names one and on the product, and the movement row is deleted. False,
// writing nothing, for a movement whose origin is no bucket and that belongs
// to no inventory. Any failure undoes everything and reaches the caller.
bool EstornarMovimento(core::Tdm& dm, std::int64_t id);

}  // namespace registrations
