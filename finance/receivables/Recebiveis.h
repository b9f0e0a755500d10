#pragma once
// The writes of the receivables screen, each one unit of work on the direct
// connection: launching a charge's instalments, dispensing a debt, moving a
// boleto's due date, and bringing the provider's status of a charge into
// its instalment (a paid boleto records its payment once, whichever station
// reads the status first).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
class TQuery;
}  // namespace db

namespace finance {

struct TRespostaProvedor;

// The provider's data of a new charge.
struct TBoletoGerado {
  std::string IdCobranca, Barras, Link, Pdf, Status;
};
// The data of an accepted "payOneStep" reply; nothing when the reply is a
// refusal or lacks any of charge_id, barcode, link, pdf.charge, status.
std::optional<TBoletoGerado> BoletoDaResposta(const TRespostaProvedor& resposta);

// One instalment of a launch, as the instalment dialog gave it.
struct TDuplicataLancada {
  std::string CNUMERO;
  rtl::TDateTime DVENCIMENTO;
  rtl::Currency NVALOR;
  int TBANCO = 0;
  std::string IMPRESSAO;
  bool GeraBoleto = false;              // GERA_BOLETO "S": a boleto is asked for
  std::optional<TBoletoGerado> Boleto;  // the provider's boleto; none: a voucher
};

// The rows of the instalment list (CNUMERO, DVENCIMENTO, NVALOR, TBANCO,
// IMPRESSAO, GERA_BOLETO), without boletos yet.
std::vector<TDuplicataLancada> DuplicatasDaLista(db::TDataSet& lista);

// Writes one TNOTADUPLICATA row per instalment of the customer (with the
// company, the user, the voucher number and the server's date), the change
// log while the station works online and four audit rows per instalment,
// all in one transaction. Returns the new HANDLEs; raises with nothing
// written.
std::vector<long long> GravarLancamento(core::Tdm& dm, int idCliente, const std::string& vale,
                                        const std::vector<TDuplicataLancada>& duplicatas);

// Dispenses the voucher HANDLE of the customer (SALDO 0, DATA_DISPENSA the
// server's date, TIPO "E") and clears the customer of the coupon it came
// from, in one transaction. False when no open voucher of that customer has
// the HANDLE.
bool DispensarDivida(core::Tdm& dm, long long handle, int idCliente);

// The boleto row an action works on: the current row of the boleto list.
struct TBoletoLinha {
  long long HANDLE = 0;
  int FK_CLIENTE = 0;
  std::string ID_COBRANCA;
  std::string CNUMERO;
  rtl::TDateTime DVENCIMENTO;
  rtl::Currency NVALOR;
  int COD_PLANO = 0, TBANCO = 0, N_CUPOM = 0;
  std::string IMPRESSAO, PDF;
  rtl::Currency JUROS, MULTA;
};
TBoletoLinha LerBoletoLinha(const db::TDataSet& lista);

// What a synchronisation did to the instalment.
enum class TEfeitoSincronizacao {
  Nenhum,     // a status word the program does not act on
  Status,     // STATUS only
  Cancelado,  // the debt counts as dispensed
  Pago,       // settled, with its payment row
  JaPago,     // another reading had recorded the payment already
};

// Applies the "data" of a "detailCharge" reply to the boleto's rows
// (runner: the statement the updates go through). A paid or settled charge
// records the provider's paid value (paid_value, in cents) and date
// (paid_at), else the instalment's value and the server's date.
TEfeitoSincronizacao SincronizarStatusCobranca(core::Tdm& dm, db::TQuery& runner, const TBoletoLinha& linha,
                                               const nlohmann::json& dados);

// The boleto's new due date, after the provider accepted it.
void GravarVencimento(core::Tdm& dm, db::TQuery& runner, const TBoletoLinha& linha, rtl::TDateTime data);

}  // namespace finance
