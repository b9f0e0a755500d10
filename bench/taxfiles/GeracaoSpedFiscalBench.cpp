// The tax files of a busy month from the database: the seeded month of the
// fuel station plus 100,000 authorised NFC-e of three items each (300,000
// coupon items) on an SQLite file, each file generated whole, beside its
// floor measured in the same iteration: the rows the file is made of read
// with one plain SQLite statement (every column of every row), and the
// file's bytes written raw through one buffered stream.
//
// Counters (times are the thread's CPU time, so that other work on the
// machine counts less; the _parede ones are wall times):
//   geracao_ms, piso_ms   the generation and its floor, per iteration
//   razao                 geracao_ms / piso_ms (the goal is at most 1.5)
//   razao_parede          the same ratio of wall times
//   progresso             progress lines the generation gave (the screen's gauge)
//
// With TRUMO_BENCH_ARQUIVOS naming a folder, the last file of each
// generation is copied there, so that the files of two builds can be
// compared byte for byte.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "bench/ThreadCpuTime.h"
#include "platform/db/Connection.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"
#include "tests/TestSupport.h"
#include "tests/fiscal/MesPosto.h"

namespace {

constexpr int kCupons = 100000;
constexpr int kItensPorCupom = 3;

namespace mes = testing_fiscal::mes_posto;

void InserirCupons(db::TConnection& conn) {
  db::TTransaction t(conn);
  db::TQuery cupom(conn, "cupom"), item(conn, "item"), pagamento(conn, "pagamento");
  cupom.SetSQL(
      "INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, ID_CONTRIBUINTE, DATA_MOVIMENTO, DATAHORA, CANCELADO, ECF_TIPO, "
      "SERIENFCE, NUMERONFCE, CHAVENFCE, PROTOCOLONFCE) VALUES (:COO, 'BENCH', 1, :E, :DIA, :HORA, 'N', 'NFC-E', 2, "
      ":COO, :CHAVE, :PROT)");
  item.SetSQL(
      "INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VALOR_LIQ, DESCONTO, ALIQ, CANCELADO) "
      "VALUES (:COO, 'BENCH', :ITEM, :PRODUTO, 1, :VALOR, :VALOR, 0, :ALIQ, 'N')");
  pagamento.SetSQL(
      "INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, INDICE, DESCRICAO, TIPO_CART, ID_CONTRIBUINTE) "
      "VALUES (:COO, 'BENCH', 1, :VALOR, 1, 'DINHEIRO', '0', :E)");
  for (auto* q : {&cupom, &item, &pagamento}) q->Prepare();
  const int produtos[kItensPorCupom] = {mes::kGasolina, mes::kRefrigerante, mes::kLubrificante};
  const double aliquotas[kItensPorCupom] = {0, 18, 0};
  for (int n = 1; n <= kCupons; ++n) {
    const int coo = 100000 + n;
    const rtl::TDateTime dia = mes::Inicio() + (n % 31);
    cupom.ParamByName("COO").SetAsInteger(coo);
    cupom.ParamByName("E").SetAsInteger(mes::kEmpresa);
    cupom.ParamByName("DIA").SetAsDate(dia);
    cupom.ParamByName("HORA").SetAsDateTime(dia + 0.5);
    const std::string numero = std::to_string(coo);
    cupom.ParamByName("CHAVE").SetAsString("NFe4124031122" + std::string(34 - numero.size(), '0') + numero);
    cupom.ParamByName("PROT").SetAsString("1412400" + numero);
    cupom.ExecSQL();
    double total = 0;
    for (int i = 0; i < kItensPorCupom; ++i) {
      const double valor = 5.0 + (n + i) % 97;
      total += valor;
      item.ParamByName("COO").SetAsInteger(coo);
      item.ParamByName("ITEM").SetAsInteger(i + 1);
      item.ParamByName("PRODUTO").SetAsInteger(produtos[i]);
      item.ParamByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(valor));
      item.ParamByName("ALIQ").SetAsFloat(aliquotas[i]);
      item.ExecSQL();
    }
    pagamento.ParamByName("COO").SetAsInteger(coo);
    pagamento.ParamByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(total));
    pagamento.ParamByName("E").SetAsInteger(mes::kEmpresa);
    pagamento.ExecSQL();
  }
  t.Commit();
}

// One database for the whole run, filled once.
db::ConnectionParams Banco() {
  static testing_support::TempDir pasta;
  static const db::ConnectionParams params = [] {
    db::ConnectionParams p;
    p.Database = pasta.File("mes.db");
    db::TConnection conn(p);
    conn.Open();
    db::BringUpToDate(conn, (testing_support::SourceDir() / "schema").string(), db::TSchemaSet::Main);
    testing_fiscal::SemearMesPosto(conn);
    InserirCupons(conn);
    return p;
  }();
  return params;
}

// The coupon items of the month with their coupon and product: the rows
// both files are made of (the notes of the month are a handful).
constexpr const char* kLinhasDoMes =
    "SELECT C.COO, C.SERIAL, C.SERIENFCE, C.NUMERONFCE, C.CHAVENFCE, C.DATA_MOVIMENTO, C.DATAHORA, "
    "C.PROTOCOLONFCECANCEL, C.CANCELADO, I.ITEM, I.VALOR_LIQ, I.DESCONTO, I.ALIQ, I.CANCELADO, P.ICMS_ORIG, "
    "P.ICMS_CST, P.ICMS_ALIQ, P.CODIGOCFOP, P.PIS_CST, P.PIS_ALIQ, P.COFINS_CST, P.COFINS_ALIQ FROM CF_CUPOM C "
    "JOIN CF_CUPOM_ITEM I ON I.COO = C.COO AND I.SERIAL = C.SERIAL LEFT JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
    "WHERE C.ID_CONTRIBUINTE = 1 AND C.DATA_MOVIMENTO >= '2024-03-01' AND C.DATA_MOVIMENTO < '2024-04-01'";

struct Tempos {
  double cpu = 0, parede = 0;
};

Tempos Medir(const std::function<void()>& trabalho) {
  const double cpu = bench::ThreadCpuSeconds();
  const auto parede = std::chrono::steady_clock::now();
  trabalho();
  return {(bench::ThreadCpuSeconds() - cpu) * 1e3,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - parede).count()};
}

// The floor: every column of kLinhasDoMes read by the bare SQLite calls,
// then `conteudo` written to `saida` through one buffered stream.
Tempos Piso(const std::string& banco, const std::string& conteudo, const std::filesystem::path& saida) {
  return Medir([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("open");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kLinhasDoMes, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error("prepare");
    std::size_t lidos = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
          lidos += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
        } else {
          lidos += static_cast<std::size_t>(sqlite3_column_double(st, c) != 0);
        }
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(lidos);
    std::ofstream out(saida, std::ios::binary | std::ios::trunc);
    out.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  });
}

std::string Conteudo(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the file generated in `pasta`, under its own name.
void Guardar(const std::filesystem::path& arquivo, const std::filesystem::path& pasta) {
  std::filesystem::create_directories(pasta);
  std::filesystem::copy_file(arquivo, pasta / arquivo.filename(), std::filesystem::copy_options::overwrite_existing);
}

// Runs `gerar` (which returns the file it wrote and counts its progress
// lines) against its floor each iteration and reports both.
void Comparar(benchmark::State& state, const std::function<std::string(int& progresso)>& gerar) {
  testing_support::TempDir saida;
  Tempos geracao, piso;
  std::uintmax_t bytes = 0;
  int progresso = 0;
  for (auto _ : state) {
    std::string arquivo;
    const Tempos g = Medir([&] { arquivo = gerar(progresso); });
    const Tempos p = Piso(Banco().Database, Conteudo(arquivo), saida.Path() / "bruto.txt");
    geracao.cpu += g.cpu, geracao.parede += g.parede, piso.cpu += p.cpu, piso.parede += p.parede;
    bytes = std::filesystem::file_size(arquivo);
    state.SetIterationTime(g.parede / 1e3);
    if (const char* pasta = std::getenv("TRUMO_BENCH_ARQUIVOS")) Guardar(arquivo, pasta);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["geracao_ms"] = geracao.cpu / n;
  state.counters["piso_ms"] = piso.cpu / n;
  state.counters["razao"] = geracao.cpu / piso.cpu;
  state.counters["razao_parede"] = geracao.parede / piso.parede;
  state.counters["progresso"] = progresso / n;
  state.counters["itens_cupom"] = kCupons * kItensPorCupom;
  state.counters["bytes_arquivo"] = static_cast<double>(bytes);
}

void BM_GeracaoSpedFiscalMes(benchmark::State& state) {
  db::TConnection conn(Banco());
  conn.Open();
  testing_support::TempDir pasta;
  taxfiles::screens::TOpcoesSpedFiscal opcoes;
  opcoes.Empresa = mes::kEmpresa;
  opcoes.DtIni = mes::Inicio();
  opcoes.DtFim = mes::Fim();
  opcoes.BlocoH = true;
  opcoes.DataInventario = mes::DataInventario();
  opcoes.Pasta = pasta.Path().string();
  Comparar(state, [&](int& progresso) {
    taxfiles::screens::TGeracaoSpedFiscal geracao(conn, opcoes);
    geracao.Progresso = [&progresso](const std::string&) { ++progresso; };
    return geracao.Gerar();
  });
}
BENCHMARK(BM_GeracaoSpedFiscalMes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_GeracaoContribuicoesMes(benchmark::State& state) {
  db::TConnection conn(Banco());
  conn.Open();
  testing_support::TempDir pasta;
  taxfiles::contribuicoes_dados::TOpcoesContribuicoes opcoes;
  opcoes.Inicio = mes::Inicio();
  opcoes.Fim = mes::Fim();
  Comparar(state, [&](int& progresso) {
    taxfiles::contribuicoes_dados::TdmSPEDPIS dados(conn);
    taxfiles::contribuicoes::TFiscSPEDPisCofins sped;
    taxfiles::contribuicoes_dados::TStatusGeracao status{{}, [&progresso](const std::string&) { ++progresso; }};
    return taxfiles::contribuicoes_dados::GerarContribuicoes(dados, sped, mes::kEmpresa, pasta.Path().string(),
                                                             opcoes, status);
  });
}
BENCHMARK(BM_GeracaoContribuicoesMes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
