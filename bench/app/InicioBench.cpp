// The program's start, from a new process through the login to the menu
// (offscreen), on a data folder with 100,000 and with 1,000,000 products
// against the same start on a fresh data folder, measured in the same run: the processor time
// of the start's own thread up to the menu (`razao`: what the user waits for,
// whatever else the machine runs), of the whole process with the background
// work the start sets off (the day's stock snapshot, the menu's actions:
// `razao_processo`), the elapsed time (`razao_parede`) and the memory held at
// the menu (`razao_memoria`, resident set).
//
// Each start is this executable run again with --inicio-filho: it runs the
// program's own road (app::Executar), answers the profile choice, logs in as
// the administrator on the login screen, and once the menu has done its
// showing writes its figures to a file and ends.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Programa.h"
#include "bench/TabelaProdutos.h"
#include "core/EmbeddedSetup.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/MigrationRunner.h"
#include "platform/ui/Seams.h"
#include "tests/TestSupport.h"

extern char** environ;

namespace {

constexpr const char* kFilho = "--inicio-filho";
constexpr const char* kSenha = "bench-inicio";
constexpr int kLimiteSegundos = 300;  // a start that never reaches the menu

struct TMedida {
  double Cpu = 0;     // s, the start's thread
  double Processo = 0;  // s, every thread
  double Parede = 0;  // s
  double RssKb = 0;
};

double CpuSeconds(clockid_t relogio) {
  timespec t{};
  clock_gettime(relogio, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double RssKb() {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::strtod(linha.c_str() + 6, nullptr);
  return 0;
}

void Medir(const char* arquivo) {
  const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), processo = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  std::ofstream(arquivo) << cpu << " " << processo << " " << RssKb() << "\n";
  std::fflush(nullptr);
  _exit(0);
}

// The child: the program's start up to its menu after the login.
int Filho(const char* arquivo) {
  alarm(kLimiteSegundos);
  ui::ScopedMessageHandler mensagens([](const ui::MessageRequest& m) {
    std::cerr << "mensagem na partida: " << m.text << "\n";
    return 0;
  });
  ui::ScopedModalHandler telas([arquivo](QDialog& tela) -> std::optional<int> {
    if (auto* perfil = dynamic_cast<core::TFormAlias*>(&tela)) {
      for (QPushButton* painel : perfil->Paineis)
        if (painel->text().toStdString() == core::EmbeddedSetup::kEmpresa) painel->click();
      return perfil->result();
    }
    if (auto* login = dynamic_cast<core::TFormLogin*>(&tela)) {
      login->show();
      login->edtUsuario->setText(QString::fromUtf8(core::EmbeddedSetup::kAdministrador));
      login->edtSenha->setText(QString::fromUtf8(kSenha));
      login->btnEntrarClick();
      if (login->result() != QDialog::Accepted) {
        std::cerr << "o login não entrou\n";
        _exit(2);
      }
      // The menu ends its showing before the loop takes this.
      QTimer::singleShot(0, [arquivo] { Medir(arquivo); });
      return login->result();
    }
    return std::nullopt;
  });
  char nome[] = "trumoadm";
  char* argv[] = {nome, nullptr};
  int argc = 1;
  app::Executar(argc, argv, {});
  return 1;  // the loop ended without reaching the menu
}

// A data folder made as --init-embedded makes it.
class Pasta {
public:
  explicit Pasta(int produtos) {
    ::setenv("TRUMO_HOME", pasta_.Path().c_str(), 1);
    const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(db::DefaultSchemaFolder(), kSenha);
    if (produtos > 0) {
      db::ConnectionParams params;
      params.Database = setup.Database;
      db::TConnection conn(params);
      conn.Open();
      bench::PreencherProdutos(conn, produtos);
    }
    ::unsetenv("TRUMO_HOME");
  }
  std::string Caminho() const { return pasta_.Path().string(); }
  std::string Arquivo(const std::string& nome) const { return pasta_.File(nome); }

private:
  testing_support::TempDir pasta_;
};

TMedida Iniciar(const Pasta& pasta) {
  const std::string resultado = pasta.Arquivo("medida.txt");
  std::remove(resultado.c_str());
  std::vector<std::string> ambiente = {"TRUMO_HOME=" + pasta.Caminho(), "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TRUMO_HOME=", 11) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
      ambiente.emplace_back(*e);
  std::vector<char*> envp, argv;
  for (std::string& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe", filho = kFilho, arquivo = resultado;
  argv = {exe.data(), filho.data(), arquivo.data(), nullptr};

  const auto inicio = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
    throw std::runtime_error("the start could not be run");
  int estado = 0;
  waitpid(pid, &estado, 0);
  TMedida m;
  m.Parede = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::ifstream lido(resultado);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || !(lido >> m.Cpu >> m.Processo >> m.RssKb))
    throw std::runtime_error("the start did not reach the menu");
  return m;
}

void BM_Inicio(benchmark::State& state) {
  static const Pasta nova(0);
  static std::map<std::int64_t, std::unique_ptr<Pasta>> cheias;
  std::unique_ptr<Pasta>& cheia = cheias[state.range(0)];
  if (!cheia) cheia = std::make_unique<Pasta>(static_cast<int>(state.range(0)));
  TMedida somaNova, somaCheia;
  int n = 0;
  for (auto _ : state) {
    try {
      const TMedida a = Iniciar(nova), b = Iniciar(*cheia);
      for (auto [soma, m] : {std::pair{&somaNova, a}, std::pair{&somaCheia, b}}) {
        soma->Cpu += m.Cpu;
        soma->Processo += m.Processo;
        soma->Parede += m.Parede;
        soma->RssKb += m.RssKb;
      }
      ++n;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  if (n == 0) return;
  state.counters["nova_cpu_ms"] = somaNova.Cpu * 1000 / n;
  state.counters["cheia_cpu_ms"] = somaCheia.Cpu * 1000 / n;
  state.counters["nova_processo_ms"] = somaNova.Processo * 1000 / n;
  state.counters["cheia_processo_ms"] = somaCheia.Processo * 1000 / n;
  state.counters["nova_parede_ms"] = somaNova.Parede * 1000 / n;
  state.counters["cheia_parede_ms"] = somaCheia.Parede * 1000 / n;
  state.counters["nova_mb"] = somaNova.RssKb / 1024 / n;
  state.counters["cheia_mb"] = somaCheia.RssKb / 1024 / n;
  state.counters["razao"] = somaCheia.Cpu / somaNova.Cpu;
  state.counters["razao_processo"] = somaCheia.Processo / somaNova.Processo;
  state.counters["razao_parede"] = somaCheia.Parede / somaNova.Parede;
  state.counters["razao_memoria"] = somaCheia.RssKb / somaNova.RssKb;
}
BENCHMARK(BM_Inicio)->Arg(bench::kProdutos)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kFilho) == 0) return Filho(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
