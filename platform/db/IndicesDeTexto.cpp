#include "platform/db/IndicesDeTexto.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace db {

namespace {

// Between two steps: long enough for a writer that waits on the file (its
// wait polls in sleeps of a few milliseconds) to take its turn.
constexpr std::chrono::milliseconds kPausa{50};
// Between two looks at a file with nothing left to merge.
constexpr std::chrono::milliseconds kEspera{2000};
// How long a step waits for another writer before it is left for later.
constexpr int kEsperaPeloArquivoMs = 2000;

std::string Identificador(const std::string& nome) {
  std::string aspas = "\"";
  for (const char c : nome) aspas += c == '"' ? std::string("\"\"") : std::string(1, c);
  return aspas + "\"";
}

}  // namespace

std::vector<std::string> IndicesDeTexto(TConnection& conexao) {
  std::vector<std::string> indices;
  if (conexao.Engine() != TEngine::SQLite) return indices;
  TQuery q(conexao);
  q.SetSQL("SELECT name FROM sqlite_master WHERE type = 'table' AND UPPER(sql) LIKE 'CREATE VIRTUAL TABLE%USING FTS5%' "
           "ORDER BY name");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) indices.push_back(q.FieldByName("name").AsString());
  return indices;
}

bool CompactarIndiceDeTexto(TConnection& conexao, const std::string& indice, int paginas) {
  // The index counts a change for each piece of work it does: two or more
  // mean that it merged something.
  TTransaction transacao(conexao);
  const std::int64_t antes = conexao.ExecScalar("SELECT total_changes()").AsInteger();
  const std::string tabela = Identificador(indice);
  conexao.ExecSQL("INSERT INTO " + tabela + " (" + tabela + ", rank) VALUES ('merge', :N)", {{"N", paginas}});
  const bool trabalhou = conexao.ExecScalar("SELECT total_changes()").AsInteger() - antes >= 2;
  transacao.Commit();
  return trabalhou;
}

namespace {

bool PrimeiroQueCompacta(TConnection& conexao, const std::vector<std::string>& indices, int paginas) {
  for (const std::string& indice : indices)
    if (CompactarIndiceDeTexto(conexao, indice, paginas)) return true;
  return false;
}

}  // namespace

bool CompactarIndicesDeTexto(TConnection& conexao, int paginas) {
  return PrimeiroQueCompacta(conexao, IndicesDeTexto(conexao), paginas);
}

struct TCompactacaoContinua::TEstado {
  TEstado(ConnectionParams params, std::vector<TTarefa> tarefas)
      : conexao(WithBusyTimeout(std::move(params))), tarefas(std::move(tarefas)) {}

  static ConnectionParams WithBusyTimeout(ConnectionParams params) {
    params.BusyTimeoutMs = kEsperaPeloArquivoMs;
    return params;
  }

  void Rodar() {
    std::int64_t versaoVista = -1, versaoDasTarefas = -1;
    bool pendente = true;
    std::unique_lock lock(mutex);
    while (!parar) {
      lock.unlock();
      std::chrono::milliseconds espera = kEspera;
      try {
        if (!conexao.Connected()) Abrir();
        // Changes committed by other connections move the file's version;
        // this connection's own merging does not.
        const std::int64_t versao = conexao.ExecScalar("PRAGMA data_version").AsInteger();
        if (versao != versaoDasTarefas) {
          terminadas.assign(tarefas.size(), false);
          versaoDasTarefas = versao;
        }
        if (pendente || versao != versaoVista) {
          const auto inicio = std::chrono::steady_clock::now();
          pendente = Passo();
          if (pendente) {
            Contar(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
            espera = kPausa;
          } else {
            versaoVista = versao;
          }
        }
      } catch (const std::exception&) {
        // Busy past the wait, or the file out of reach: a later look tries again.
        pendente = true;
        conexao.Close();
      }
      lock.lock();
      acordar.wait_for(lock, espera, [this] { return parar; });
    }
  }

  void Abrir() {
    conexao.Open();
    // The schema is read here, outside the steps' transactions.
    indices = IndicesDeTexto(conexao);
  }

  // A step of the first task with work left, else of the merging. A task
  // that found nothing to do is left until the file is written again.
  bool Passo() {
    for (std::size_t i = 0; i < tarefas.size(); ++i)
      if (!terminadas[i]) {
        if (tarefas[i](conexao)) return true;
        terminadas[i] = true;
      }
    return PrimeiroQueCompacta(conexao, indices, kPaginasPorPasso);
  }

  void Contar(double ms) {
    std::lock_guard lock(mutex);
    ++resumo.Passos;
    resumo.Ms += ms;
    resumo.MaxMs = std::max(resumo.MaxMs, ms);
  }

  TConnection conexao;
  std::vector<TTarefa> tarefas;
  std::vector<bool> terminadas;
  std::vector<std::string> indices;
  mutable std::mutex mutex;
  TResumo resumo;
  std::condition_variable acordar;
  bool parar = false;
  std::thread trabalho;
};

TCompactacaoContinua::TCompactacaoContinua(const ConnectionParams& params, std::vector<TTarefa> tarefas) {
  if (params.Engine != TEngine::SQLite) return;
  estado_ = std::make_unique<TEstado>(params, std::move(tarefas));
  estado_->trabalho = std::thread([this] { estado_->Rodar(); });
}

TCompactacaoContinua::~TCompactacaoContinua() {
  if (!estado_) return;
  {
    std::lock_guard lock(estado_->mutex);
    estado_->parar = true;
  }
  estado_->acordar.notify_all();
  estado_->trabalho.join();
}

TCompactacaoContinua::TResumo TCompactacaoContinua::Resumo() const {
  if (!estado_) return {};
  std::lock_guard lock(estado_->mutex);
  return estado_->resumo;
}

}  // namespace db
