#pragma once
// The cash book (LIVROCAIXA) as its screen reads it: the days of a month
// that have movements, the movements of a day, the balance of every account
// at the end of a day, the manual entry with its checks, and the month's
// printed book.

#include <memory>
#include <optional>
#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace report {
class TReport;
}

namespace finance {

inline constexpr const char* kEntrada = "ENTRADA";
inline constexpr const char* kSaida = "SAÍDA";

// A manual movement as its dialog holds it.
struct TMovimentoManual {
  std::string Operacao;  // "ENTRADA" or "SAÍDA"; empty none
  std::optional<rtl::TDateTime> Data;
  int IdConta = 0;
  std::string Forma;  // a payment form's description
  std::string Historico;
  double Valor = 0;
};

enum class TCampoMovimento { Operacao, Data, Conta, Forma, Historico, Valor };

struct TRecusaMovimento {
  std::string Mensagem;
  TCampoMovimento Campo;
};

// The first check the entry fails, in the dialog's order; the date must lie
// in the month and year the book shows.
std::optional<TRecusaMovimento> ValidarMovimento(const TMovimentoManual& m, int mesLivro, int anoLivro);

class TLivroCaixa {
public:
  explicit TLivroCaixa(core::Tdm& dm);

  // The days of the month with movements: DATA and DIA, by day.
  db::TQuery sqlMov;
  // Per account with movements up to the day: ID, DESCRICAO, SALDO (entries
  // minus exits, from the first movement on).
  db::TQuery sqlSaldo;

  void AbrirDias(int mes, int ano);
  // The day's movements into the main module's LIVROCAIXA (by operation) and
  // the balances at the end of that day.
  void AbrirDia(rtl::TDateTime dia);
  // Appends a checked manual entry to LIVROCAIXA (audited): the time is the
  // database server's, the user the logged-in one.
  void Incluir(const TMovimentoManual& m);

  // The month's book: every movement with its account, by operation, day and form.
  std::unique_ptr<report::TReport> Relatorio(int mes, int ano, const std::string& logo);

private:
  core::Tdm& dm_;
  db::TQuery sqlRelatorio_;
  db::TQuery empresa_;
};

}  // namespace finance
