#pragma once
// The receipt of customer accounts: the interest and fine of an overdue
// title, and the concluded receipt, which spreads the amount received over
// the selected titles (closing each visited one and re-issuing an unpaid
// remainder), stores the payments and tenders, books the tenders in the
// cash book and consumes the credit notes, all in one unit of work.
//
// Amounts are kept in cents; the discount and its shares are spread in
// cents with the rounding residue on the first line, so they add up.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace cashier {

// The company's rule for overdue titles (CONTRIBUINTE JUROS, MULTA, TIPO_JUROS, DIAS).
struct TRegraJuros {
  double Juros = 0, Multa = 0;
  std::string Tipo;  // "P": percentages of the balance; otherwise amounts
  int Dias = 0;      // grace days
};
TRegraJuros LerRegraJuros(core::Tdm& dm, int empresa);

struct TCorrecao {
  double VJUROS = 0, VMULTA = 0, VALOR_CORRIGIDO = 0;
};
// `hoje` is the workstation's date.
TCorrecao CorrigirTitulo(double saldo, rtl::TDateTime vencimento, rtl::TDateTime hoje, const TRegraJuros& regra);

// A credit note taken by a tender line, consumed when the receipt is concluded.
struct TUsoNotaCredito {
  int Id = 0;
  double Valor = 0;
};

// One tender line of the tender-entry dialog.
struct TLinhaRecebimento {
  int Forma = 0;  // TIPOS_PAG.ID
  std::string Descricao;
  int Conta = 0;  // the form's account
  double Valor = 0;
  std::string Banco, Agencia, ContaCheque, Cheque;
  std::optional<rtl::TDateTime> Predatado;
  double Taxa = 0;  // card fee of a card tender
  int Item = 0;
  std::vector<TUsoNotaCredito> Notas;
};

struct TRecebimento {
  int Cliente = 0;
  double Valor = 0;         // A, the amount received
  double Desconto = 0;      // D
  double TotalDevedor = 0;  // T, the nominal sum of the selected titles
  std::vector<int> Titulos;  // HANDLEs in the list's order (by due date)
  std::vector<TLinhaRecebimento> Linhas;
  // The workstation's date: interest, and the remainder's due date when the
  // title was already overdue.
  rtl::TDateTime HojeEstacao;
};

// A title line of the printed receipt.
struct TLinhaTituloRecibo {
  std::string DOC, PARCELA, VALE;
  double Valor = 0, DESCONTO = 0, VALORBRUTO = 0;
  rtl::TDateTime VENCIMENTO;
};

struct TReciboRecebimento {
  std::int64_t Numero = 0;
  bool SegundaVia = false;
  rtl::TDateTime Emissao;
  int Cliente = 0;
  std::string Nome, Cnpj;
  std::vector<TLinhaTituloRecibo> Titulos;
  std::vector<TLinhaRecebimento> Pagamentos;
};

// Raises (std::exception with the reason) and leaves nothing written when
// the receipt cannot be concluded: an amount above what the titles owe, a
// negative line, a title another station settled meanwhile, a credit note
// already used.
TReciboRecebimento ConcluirRecebimento(core::Tdm& dm, const TRecebimento& recebimento);

// "1. RECIBO DE PAGAMENTO Nº " + the number, with " (2ª VIA)" on a second copy.
std::string TituloRecibo(std::int64_t numero, bool segundaVia = false);

// The receipt `numero` of the customer as its first copy showed it, from the
// stored payments and tenders, marked as a second copy. Raises when the
// receipt has no stored title.
TReciboRecebimento LerSegundaVia(core::Tdm& dm, std::int64_t numero, int cliente);

}  // namespace cashier
