#pragma once
// A stock transfer: quantities of several products moved from one bucket
// ("DEPÓSITO", "LOJA", "AVARIA") to another, or out of the stock to a third
// party ("OUTROS", a customer). One unit of work: the number of the sequence
// "TRANSFERENCIA", one produtos_transf row per product and the relative
// bucket updates, on the variant and on the product, stored together or not
// at all. No check keeps a bucket from going below zero.

#include <cstdint>
#include <string>

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
}
namespace registrations {
class TdmCadastros;
}

namespace purchasing {

// The choices of the screen, in order (destinations add "OUTROS").
inline constexpr const char* kOrigensTransf[] = {"DEPÓSITO", "LOJA", "AVARIA"};
inline constexpr const char* kDestinosTransf[] = {"DEPÓSITO", "LOJA", "AVARIA", "OUTROS"};
inline constexpr int kDestinoOutros = 3;

// The refusal of a choice (-1: none chosen), empty when it may go on.
std::string ValidarTransferencia(int origem, int destino);

struct TTransferencia {
  int Origem = -1;   // index in kOrigensTransf
  int Destino = -1;  // index in kDestinosTransf
  // The customer of "OUTROS" (0: none).
  std::int64_t Cliente = 0;
  std::string Razao;
};

// Moves the rows of `itens` (the order module's item list: ID_PRODUTO, QTD,
// ID_GRADE, DESCRICAO, DESCRICAO_ADIC, V_CUSTO, VALOR, CANCELADO) in list
// order, skipping cancelled ones; returns the transfer number. Any failure
// rolls everything back (the number too) and reaches the caller.
std::int64_t GravarTransferencia(core::Tdm& dm, registrations::TdmCadastros& cad, const TTransferencia& t,
                                 db::TDataSet& itens);

}  // namespace purchasing
