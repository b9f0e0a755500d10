#pragma once
// The in-memory instalment list that the instalment dialog fills and its
// callers store (the receivables launch, the NF-e editor, the order
// closing), and the note values the dialog reads and writes.

#include <optional>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace db {
class TClientDataSet;
}

namespace finance {

// Opens `lista` empty with the instalment columns: CNUMERO, DVENCIMENTO,
// NVALOR, TBANCO, IMPRESSAO, CONTA, FK_CLIENTE, ID_FORNECEDOR, NOME,
// COD_DESPESA, GRUPO, TIPO, ID_CONTA, DATA_PAG, COD_TIPO, GERA_BOLETO; a grid
// shows "Número", "Vencimento", "Valor", "Conta" and "Gera Boleto".
void CriarDuplicatas(db::TClientDataSet& lista);

// What the dialog uses of the note being split (the invoice module's cdsNota).
struct TNotaDuplicatas {
  int FK_CLIENTE = 0;
  rtl::Currency NDUPVALORENTRADA;  // the entry, written by every generation
  rtl::TDateTime NDUPDATAENTRADA;  // its due date; zero: none
};

// The payable data of "ENVIAR PARA DESPESAS", as the expense dialog gives it.
struct TDespesaDuplicatas {
  int COD_DESPESA = 0;
  std::string GRUPO, TIPO;
  // Only when the dialog names a payment form: its date and the form's id.
  std::optional<rtl::TDateTime> DATA_PAG;
  int COD_TIPO = 0;
  int ID_CONTA = 0;  // 0: no account named
};

}  // namespace finance
