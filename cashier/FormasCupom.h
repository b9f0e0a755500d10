#pragma once
// The tender classes of a coupon tender (by its upper-case description), the
// payment-terminal (TEF) card entries, the change log of the replicator and
// the company the back office writes for: what the tender change and the
// coupon maintenance share.

#include <string>

namespace core {
class Tdm;
}

namespace cashier {

// A wallet tender ("CARTEIRA...") is of the card class too.
bool FormaCarteira(const std::string& descricao);
bool FormaCartao(const std::string& descricao);
bool FormaCheque(const std::string& descricao);
bool FormaDinheiro(const std::string& descricao);
bool FormaCredito(const std::string& descricao);

// The coupon, as the rows of its side tables name it.
struct TChaveCupom {
  int Coo = 0;
  std::string Serial;
};

// A card entry of the coupon that the payment terminal wrote: a network
// other than "RMANUAL" and no NUMDOC.
bool TemCartaoTEF(core::Tdm& dm, const TChaveCupom& cupom);
// Any card entry of the coupon with a network other than "RMANUAL".
bool TemCartaoDeRede(core::Tdm& dm, const TChaveCupom& cupom);

// One REPLICACAO row, only while the station works online.
void RegistrarReplicacao(core::Tdm& dm, const std::string& dados, const std::string& tipo,
                         const std::string& tabela, const std::string& campoChave);

// The current company: the logged-in one, else the company record with the lowest id.
int EmpresaAtual(core::Tdm& dm);

// A typed value: its first "." is a thousands separator and goes, "," marks
// the decimals; text that is not a number gives 0.
double ValorDigitado(const std::string& texto);

}  // namespace cashier
