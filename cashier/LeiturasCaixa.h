#pragma once
// The nozzle readings of a cashier opening (CAIXA_BICOS): one row per
// nozzle with the start and end totalizers, the price and what the
// opening's fuellings account for. The recomputation creates the missing
// rows and refreshes the sales and calibration figures; the start-reading
// adjustment copies the previous opening's end readings. Each runs as one
// unit of work: on failure it raises and nothing of it is left behind.

#include <functional>
#include <string>
#include <thread>

#include "cashier/ListaCaixas.h"
#include "platform/db/ConnectionParams.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TConnection;
class TQuery;
}

namespace cashier {

// The opening being conferred: its id and date, and the id list of the
// conference (the openings screen passes one id).
struct TCaixaConferido {
  int Id = 0;
  rtl::TDateTime Data;
  TListaCaixas Caixas;
};

// The previous end reading of a nozzle for the opening `idNovo` dated
// `data`, through a query with the text of Tdm::sqlPegaencerrante; the
// nozzle's registered totalizer when there is none or it is empty (the
// nozzle's first opening).
double EncerranteAnterior(db::TQuery& consulta, long long nrbico, long long nrtanque,
                          long long nrbomba, rtl::TDateTime data, int idNovo, double encerranteCadastrado);

// Creates the reading rows of the nozzles that have none and recomputes
// VENDAS, VENDASVALOR and AFERICAO of the opening's rows, on `conexao` in
// one transaction. EF is never written. `sqlEncerranteAnterior` is the text
// of the previous-reading query.
void AtualizarEncerrantes(db::TConnection& conexao, const TCaixaConferido& caixa,
                          const std::string& sqlEncerranteAnterior);

// Sets EI of each of the opening's reading rows to the previous end
// reading (the registered totalizer at a nozzle's first opening), posting through the main data module's audited reading table,
// all in one transaction; the table is left open on the opening's rows.
void AjustarEncerranteInicial(core::Tdm& dm, const TCaixaConferido& caixa);

// Opens the main data module's reading table on the opening's rows.
void AbrirLeituras(core::Tdm& dm, const TCaixaConferido& caixa);

// The recomputation on a worker thread with a connection of its own. The
// completion runs on the worker thread with the error text (empty on
// success); the caller hands it to its own thread.
class TAtualizacaoEncerrantes {
public:
  using TConclusao = std::function<void(const std::string& erro)>;

  TAtualizacaoEncerrantes() = default;
  ~TAtualizacaoEncerrantes();  // waits for the worker
  TAtualizacaoEncerrantes(const TAtualizacaoEncerrantes&) = delete;
  TAtualizacaoEncerrantes& operator=(const TAtualizacaoEncerrantes&) = delete;

  // Starts the worker (waiting first for one still running).
  void Iniciar(db::ConnectionParams parametros, TCaixaConferido caixa, std::string sqlEncerranteAnterior,
               TConclusao conclusao);
  void Aguardar();
  bool Rodando() const { return trabalho_.joinable(); }

private:
  std::thread trabalho_;
};

}  // namespace cashier
