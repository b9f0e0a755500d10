#pragma once
// The SMS queue. The program only queues: one row of the table SMS per
// recipient in a database of its own (beside the business database: the
// file sms.db next to an embedded one, or the database "sms" on the same
// PostgreSQL server), which a sibling gateway program reads and answers.
// The login of that database is a setting of the installation (Config.ini
// [SMS] USUARIO, SENHA), the password kept encrypted like the profiles'.
// Batch and message numbers are the company record's LOTESMS and SEQSMS,
// each raised in one statement so that two stations never share one.

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}

namespace finance {

// One recipient of a batch.
struct TDestinatario {
  int Matricula = 0;
  std::string Nome, Fone;
  rtl::TDateTime DataNasc, DataCad;
  std::string Bairro, Cidade;
  bool Processado = false;  // the gateway answered for it

  // A recipient known only by its id, name and phone.
  static TDestinatario Avulso(int matricula, std::string nome, std::string fone) {
    TDestinatario d;
    d.Matricula = matricula;
    d.Nome = std::move(nome);
    d.Fone = std::move(fone);
    return d;
  }
};

// The customer-registry filter of "Buscar"; each condition only when filled.
struct TFiltroSMS {
  int Cliente = 0;
  int CodigoDe = 0, CodigoAte = 0;  // both or none
  rtl::TDateTime CadastroDe, CadastroAte;  // both or none
  std::string Aniversario;  // "ddmm"
  std::string Bairro, Cidade;
  bool Inativos = false;
};

inline constexpr int kTamanhoSMS = 150;

// The phone as queued: every "-", "(" and ")" removed, the rest kept.
std::string LimparFone(const std::string& fone);
// Where the queue lives for a business database: sms.db beside an embedded
// one, else the database "sms" on the same server with the login of
// `arquivoConfig` [SMS] (a password found in the clear is written back
// encrypted; the one returned is in the clear).
db::ConnectionParams ParametrosFila(const db::ConnectionParams& principal, const std::string& arquivoConfig);
// The gateway's log line of a recipient.
std::string LinhaLog(const std::string& matricula, const std::string& fone, const std::string& retorno);

class TdmSMS {
public:
  explicit TdmSMS(core::Tdm& dm);

  // The queue's connection, made from the business connection's place and
  // the installation's login unless it was given a place; opened and
  // brought up to date on first use.
  db::TConnection ZConnection1;
  db::TConnection& Conectar();

  // Recipients from the customer registry (every kind of person), then the
  // control numbers FONE1..FONE3 of Config.ini [MODEM] that are set. A
  // customer without a mobile phone (FONE2) is left out and counted in
  // `semCelular`, so that the screen can say why it is not listed.
  std::vector<TDestinatario> Buscar(const TFiltroSMS& filtro, int* semCelular = nullptr);
  std::vector<std::string> Controles() const;

  // The next batch or message number, raised atomically on the company record.
  int NovoLote();
  int NovaSequencia();
  int LoteAtual();

  // Queues one row per recipient under a new batch number, then waits for
  // the gateway (Esperar(s) shows the count and waits s seconds) and reads
  // the answers, up to 10 polls with a pause between them; marks the
  // answered recipients and returns the log lines. A failing insert raises
  // after the rows already queued (they stay queued).
  std::function<void(int segundos, const std::string& texto)> Esperar;
  std::vector<std::string> Enviar(std::vector<TDestinatario>& lista, const std::string& mensagem);

  // Deletes the messages the gateway has not answered yet; the rows deleted.
  int ApagarPendentes();
  // The answered messages of the current batch of today, as log lines.
  std::vector<std::string> Historico();

  // Writes a log file (CR LF lines) in the data folder; its path.
  std::string GravarLog(const std::string& nome, const std::vector<std::string>& linhas) const;

private:
  int Elevar(const char* coluna);
  rtl::TDateTime Hoje();

  core::Tdm& dm_;
};

extern TdmSMS* dmSMS;

}  // namespace finance
