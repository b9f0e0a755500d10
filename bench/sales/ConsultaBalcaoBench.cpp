// The order desk's look-ups on a table of 100,000 and of 1,000,000 products
// (with variants): a scanned bar code and a typed code of active products
// through TProdutosPedido::Localizar, measured against the indexed exact
// match on the same table (`razao`; the code of an inactive product, which
// the bar codes that hold its digits answer, is `sem_codigo_ms`), and the
// name search as the user types it (`nome_ms`, the slowest text
// `nome_max_ms`), measured against 10 ms (`razao_nome`), and for texts that
// begin no name, found inside them (`meio_ms`; the slowest search of either
// kind against 10 ms is `razao_max`); `_cpu_ms` is the same search's processor
// time, which the machine's other work does not stretch. The look-ups of
// before (a "contains" search over the whole table, every row of the name
// search) run in the same loop for comparison.
//
// The products are filled one by one, which leaves rows of the search out of
// name order (`fora_de_ordem`, read apart by every search inside the names)
// and SQLite's trigram indexes in pieces; before the searches, the program's
// background upkeep numbers those rows again and merges the pieces as it
// would on a station: `compactar_s` is the time its steps took in all,
// `compactar_passo_max_ms` the longest step (the longest a save elsewhere
// waits for it), `segmentos_antes` / `segmentos_depois` the pieces of the
// names' index, and `gravar_ms` / `gravar_durante_ms` a product's save
// before and while the upkeep runs.
//
// SQLite by default; PostgreSQL when TRUMO_TEST_PG names a server where the
// user may create databases (a database of the run is made and dropped; with
// TRUMO_BENCH_BASES one of each size is kept filled for the next run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/TabelaProdutos.h"
#include "bench/ThreadCpuTime.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/IndicesDeTexto.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "sales/ProdutoPedido.h"
#include "tests/TestSupport.h"

namespace {

using bench::Ean;
using bench::kInativos;
constexpr double kMetaNomeMs = 10;

// The statements of before, as the desk ran them.
constexpr const char* kBarrasAntes =
    "SELECT P.*, NULL AS G_ID_GRADE, NULL AS G_DESCRICAO, NULL AS G_VALOR FROM PRODUTOS P "
    "WHERE COALESCE(P.INATIVO, 'N') <> 'S' AND (UPPER(P.EAN) LIKE :T OR UPPER(P.REFERENCIA) LIKE :T) "
    "ORDER BY P.ID";
constexpr const char* kNomeAntes =
    "SELECT * FROM ("
    " SELECT P.ID, G.ID_GRADE,"
    "  TRIM(COALESCE(P.DESCRICAO, '') || ' ' || COALESCE(G.DESCRICAO, '') || ' ' ||"
    "  COALESCE(P.COMPLEMENTO, '')) AS nome,"
    "  CASE WHEN G.VALOR > 0 THEN G.VALOR ELSE P.VALOR_VENDA END AS valor_venda,"
    "  P.VL_ATACADO,"
    "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.ESTOQUE ELSE P.ESTOQUE END AS estoque,"
    "  CASE WHEN G.ID_GRADE IS NOT NULL THEN G.DEPOSITO ELSE P.QTD_DEPOSITO END AS qtd_deposito,"
    "  P.INATIVO, P.LOCALIZACAO,"
    "  CASE WHEN COALESCE(P.REFERENCIA, '') <> '' THEN P.REFERENCIA ELSE P.EAN END AS REFERENCIA"
    " FROM PRODUTOS P LEFT JOIN PRODUTOS_GRADE G ON G.ID_PRODUTO = P.ID"
    " WHERE COALESCE(P.INATIVO, 'N') <> 'S'"
    ") X WHERE UPPER(X.nome) LIKE :T OR UPPER(X.REFERENCIA) LIKE :T ORDER BY X.nome, X.ID";

double Ms(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - desde).count();
}

// A database of the run, filled once.
class Base {
public:
  explicit Base(int produtos) {
    const char* pg = std::getenv("TRUMO_TEST_PG");
    if (pg && *pg) {
      admin_ = std::make_unique<db::TConnection>(db::ConnectionParams::FromPostgresConnInfo(pg));
      admin_->Open();
      params_ = admin_->Params();
      // With TRUMO_BENCH_BASES the server's filled database is kept for the
      // next run, marked as filled once its fill is done.
      const char* manter = std::getenv("TRUMO_BENCH_BASES");
      manter_ = manter && *manter;
      params_.Database = "bench_balcao_" + std::to_string(produtos) +
                         (manter_ ? std::string() : "_" + std::to_string(::getpid()));
      if (!manter_ || admin_->ExecScalar("SELECT COUNT(*) FROM pg_database WHERE datname = :N",
                                         {{"N", params_.Database}})
                              .AsInteger() == 0)
        admin_->ExecSQL("CREATE DATABASE " + params_.Database);
    } else {
      params_.Database = pasta_.File("balcao_" + std::to_string(produtos) + ".db");
    }
    // A filled SQLite file kept in TRUMO_BENCH_BASES is copied rather than
    // filled again (a million products take some twenty minutes), and so is
    // the file after the upkeep ("_em_dia"), without the upkeep's figures;
    // a file filled or kept up here is kept there for the next run.
    const char* guardadas = admin_ ? nullptr : std::getenv("TRUMO_BENCH_BASES");
    const auto guardada = [&](const std::string& fim) {
      return guardadas && *guardadas
                 ? std::filesystem::path(guardadas) / ("balcao_" + std::to_string(produtos) + fim + ".db")
                 : std::filesystem::path();
    };
    const std::filesystem::path cheia = guardada(""), emDia = guardada("_em_dia");
    const bool jaEmDia = !emDia.empty() && std::filesystem::exists(emDia);
    const bool copiada = jaEmDia || (!cheia.empty() && std::filesystem::exists(cheia));
    if (copiada) std::filesystem::copy_file(jaEmDia ? emDia : cheia, params_.Database);
    db::TConnection conn(params_);
    conn.Open();
    db::BringUpToDate(conn, db::DefaultSchemaFolder(), db::TSchemaSet::Main);
    const auto guardar = [&](const std::filesystem::path& onde) {
      if (onde.empty()) return;
      conn.ExecSQL("PRAGMA wal_checkpoint(TRUNCATE)");
      std::filesystem::copy_file(params_.Database, onde);
    };
    const bool jaCheia =
        manter_ && conn.ExecScalar("SELECT COUNT(*) FROM pg_tables WHERE tablename = 'bench_cheia'").AsInteger() > 0;
    if (!copiada && !jaCheia) {
      bench::PreencherProdutos(conn, produtos);
      guardar(cheia);
      if (manter_) conn.ExecSQL("CREATE TABLE bench_cheia (n INTEGER)");
    }
    if (conn.Engine() == db::TEngine::SQLite && !jaEmDia) {
      Compactar(conn, produtos);
      guardar(emDia);
    }
  }
  ~Base() {
    if (admin_ && !manter_) admin_->ExecSQL("DROP DATABASE IF EXISTS " + params_.Database + " WITH (FORCE)");
  }
  const db::ConnectionParams& Params() const { return params_; }

  // The upkeep of the rows out of order and of the trigram indexes the fill
  // left in pieces, and the saves of another connection before and while it
  // runs.
  struct TCompactacao {
    double Ms = 0, PassoMaxMs = 0, Passos = 0, SegmentosAntes = 0, SegmentosDepois = 0, ForaDeOrdem = 0, ForaDeOrdemDepois = 0;
    double GravarMs = 0, GravarMaxMs = 0, GravarDuranteMs = 0, GravarDuranteMaxMs = 0;
  };
  const TCompactacao& Compactacao() const { return compactacao_; }

private:
  // As on a station: the program's background upkeep starts on the rows and
  // the index the products were saved into one by one while a terminal saves
  // products (their names changed, each save a transaction); what it leaves
  // after a while is done here step by step.
  void Compactar(db::TConnection& conn, int produtos) {
    const auto segmentos = [&conn] {
      return static_cast<double>(
          conn.ExecScalar("SELECT COUNT(DISTINCT segid) FROM PRODUTOS_PESQUISA_TRIGRAMAS_idx").AsInteger());
    };
    compactacao_.SegmentosAntes = segmentos();
    compactacao_.ForaDeOrdem =
        static_cast<double>(conn.ExecScalar("SELECT COUNT(*) FROM PRODUTOS_PESQUISA WHERE ORDEM < 0").AsInteger());
    int produto = 1;
    const auto gravar = [&](double& total, double& maximo) {
      for (int i = 0; i < kGravacoes; ++i, produto += produtos / (2 * kGravacoes + 1)) {
        const auto t = std::chrono::steady_clock::now();
        db::TTransaction gravacao(conn);
        conn.ExecSQL("UPDATE PRODUTOS SET DESCRICAO = DESCRICAO || ' NOVO' WHERE ID = :ID", {{"ID", produto}});
        gravacao.Commit();
        const double ms = Ms(t);
        total += ms / kGravacoes;
        maximo = std::max(maximo, ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    gravar(compactacao_.GravarMs, compactacao_.GravarMaxMs);
    db::TCompactacaoContinua::TResumo fundo;
    {
      db::TCompactacaoContinua compactacao(params_, {sales::TProdutosPedido::TarefaDeOrdenar()});
      gravar(compactacao_.GravarDuranteMs, compactacao_.GravarDuranteMaxMs);
      fundo = compactacao.Resumo();
    }
    compactacao_.Passos = static_cast<double>(fundo.Passos);
    compactacao_.Ms = fundo.Ms;
    compactacao_.PassoMaxMs = fundo.MaxMs;
    std::int64_t foraDeOrdem = std::numeric_limits<std::int64_t>::min();
    for (bool ordenar = true, mais = true; mais;) {
      const auto t = std::chrono::steady_clock::now();
      ordenar = ordenar && sales::TProdutosPedido::OrdenarPesquisa(conn, foraDeOrdem);
      mais = ordenar || db::CompactarIndicesDeTexto(conn);
      const double ms = Ms(t);
      compactacao_.Ms += ms;
      compactacao_.PassoMaxMs = std::max(compactacao_.PassoMaxMs, ms);
      compactacao_.Passos += mais ? 1 : 0;
    }
    compactacao_.SegmentosDepois = segmentos();
    compactacao_.ForaDeOrdemDepois =
        static_cast<double>(conn.ExecScalar("SELECT COUNT(*) FROM PRODUTOS_PESQUISA WHERE ORDEM < 0").AsInteger());
  }

  static constexpr int kGravacoes = 40;
  TCompactacao compactacao_;
  testing_support::TempDir pasta_;
  std::unique_ptr<db::TConnection> admin_;
  bool manter_ = false;
  db::ConnectionParams params_;
};

const Base& TheBase(int produtos) {
  static std::map<int, std::unique_ptr<Base>> bases;
  std::unique_ptr<Base>& base = bases[produtos];
  if (!base) base = std::make_unique<Base>(produtos);
  return *base;
}

// The times of a search, elapsed and the thread's own processor time (what
// it costs on one core whatever else the machine runs): total and slowest.
struct TTempos {
  double Ms = 0, MaxMs = 0, CpuMs = 0, CpuMaxMs = 0;

  template <typename F>
  void Medir(F&& pesquisa) {
    const auto parede = std::chrono::steady_clock::now();
    const double cpu = bench::ThreadCpuSeconds();
    pesquisa();
    const double umCpu = (bench::ThreadCpuSeconds() - cpu) * 1000, um = ::Ms(parede);
    Ms += um;
    MaxMs = std::max(MaxMs, um);
    CpuMs += umCpu;
    CpuMaxMs = std::max(CpuMaxMs, umCpu);
  }
  void Contar(benchmark::State& state, const std::string& nome, double vezes) const {
    state.counters[nome + "_ms"] = Ms / vezes;
    state.counters[nome + "_max_ms"] = MaxMs;
    state.counters[nome + "_cpu_ms"] = CpuMs / vezes;
    state.counters[nome + "_cpu_max_ms"] = CpuMaxMs;
  }
};

// Opens and reads a statement as a screen would.
std::int64_t Abrir(db::TQuery& q, const std::string& sql, const std::string& texto) {
  q.Close();
  q.SetSQL(sql);
  q.ParamByName("T").SetAsString(texto);
  q.Open();
  std::int64_t n = 0;
  for (q.First(); !q.Eof() && n < 200; q.Next()) ++n;
  return n + (q.IsEmpty() ? 0 : q.FieldByName("ID").AsInteger());
}

void BM_ConsultaBalcao(benchmark::State& state) {
  const int tamanho = static_cast<int>(state.range(0));
  const Base& base = TheBase(tamanho);
  db::TConnection conn(base.Params());
  conn.Open();
  db::TQuery exata(conn, "exata");
  db::TQuery antes(conn, "antes");
  db::TQuery pesquisa(conn, "pesquisa");
  sales::TProdutosPedido produtos(conn);
  const std::vector<std::string> digitados = {"C", "CA", "CAB", "CABO", "CABO V", "O", "OL", "OLEO",
                                              "F", "FI", "FIL", "FILTRO", "FILTRO A", "REF-9"};
  // Texts that begin no name or reference: the search anywhere.
  const std::vector<std::string> noMeio = {"LEO", "ILTRO A", "ABO VE", "5W30", "F-9", "EJA", "ZZZ"};

  double balcao = 0, semCodigo = 0, barras = 0, indice = 0, barrasAntes = 0;
  TTempos nome, meio, nomeAntes;
  int consultas = 0, pesquisas = 0;
  std::uint64_t semente = 12345;
  for (auto _ : state) {
    semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
    int i = 1 + static_cast<int>((semente >> 33) % static_cast<std::uint64_t>(tamanho - 1));
    if (i % kInativos == 0) ++i;
    const std::string ean = Ean(i), codigo = std::to_string(i);

    auto t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(produtos.Localizar(ean));
    const double porBarras = Ms(t);
    t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(produtos.Localizar(codigo));
    const double porCodigo = Ms(t);
    barras += porBarras;
    balcao += porBarras + porCodigo;

    // The code of an inactive product: no product by code, so the first
    // product whose bar code holds the digits.
    t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(produtos.Localizar(std::to_string((i / kInativos + 1) * kInativos)));
    semCodigo += Ms(t);

    t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Abrir(exata, "SELECT P.* FROM PRODUTOS P WHERE P.EAN = :T", ean));
    benchmark::DoNotOptimize(Abrir(exata, "SELECT P.* FROM PRODUTOS P WHERE P.EAN = :T", Ean(i + 1)));
    indice += Ms(t);

    t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Abrir(antes, kBarrasAntes, "%" + ean + "%"));
    barrasAntes += Ms(t);
    ++consultas;

    const std::string& texto = digitados[static_cast<std::size_t>(consultas) % digitados.size()];
    nome.Medir([&] {
      sales::TProdutosPedido::Pesquisar(pesquisa, texto, 0);
      benchmark::DoNotOptimize(pesquisa.RecordCount());
    });
    meio.Medir([&] {
      sales::TProdutosPedido::Pesquisar(pesquisa, noMeio[static_cast<std::size_t>(consultas) % noMeio.size()], 0);
      benchmark::DoNotOptimize(pesquisa.RecordCount());
    });
    nomeAntes.Medir([&] { benchmark::DoNotOptimize(Abrir(antes, kNomeAntes, texto + "%")); });
    ++pesquisas;
  }
  const double n = consultas > 0 ? consultas : 1;
  state.counters["balcao_ms"] = balcao / n;
  state.counters["barras_ms"] = barras / n;
  state.counters["indice_ms"] = indice / n;
  state.counters["antes_barras_ms"] = barrasAntes / n;
  state.counters["sem_codigo_ms"] = semCodigo / n;
  state.counters["razao"] = indice > 0 ? balcao / indice : 0;
  nome.Contar(state, "nome", pesquisas);
  meio.Contar(state, "meio", pesquisas);
  nomeAntes.Contar(state, "antes_nome", pesquisas);
  state.counters["razao_nome"] = nome.Ms / pesquisas / kMetaNomeMs;
  state.counters["razao_max"] = std::max(nome.MaxMs, meio.MaxMs) / kMetaNomeMs;
  const Base::TCompactacao& c = base.Compactacao();
  state.counters["compactar_s"] = c.Ms / 1000;
  state.counters["compactar_passos"] = c.Passos;
  state.counters["compactar_passo_max_ms"] = c.PassoMaxMs;
  state.counters["segmentos_antes"] = c.SegmentosAntes;
  state.counters["segmentos_depois"] = c.SegmentosDepois;
  state.counters["fora_de_ordem"] = c.ForaDeOrdem;
  state.counters["fora_de_ordem_depois"] = c.ForaDeOrdemDepois;
  state.counters["gravar_ms"] = c.GravarMs;
  state.counters["gravar_max_ms"] = c.GravarMaxMs;
  state.counters["gravar_durante_ms"] = c.GravarDuranteMs;
  state.counters["gravar_durante_max_ms"] = c.GravarDuranteMaxMs;
}
BENCHMARK(BM_ConsultaBalcao)->Arg(bench::kProdutos)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(56);

}  // namespace
