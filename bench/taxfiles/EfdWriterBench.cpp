// Writing speed of the EFD ICMS/IPI file: a block 0 of about 1,000,000 lines
// (items with two unit conversions each) through the file component, beside
// the floor of writing that file: the same bytes, finished in memory
// beforehand, written with one call.
//
// Each iteration times both, one after the other, so that the two figures
// and their ratio come from the same run and the same load of the machine.
// Times are the thread's CPU time (user and system, the kernel's copy into
// the page cache included), so that other work on the machine does not count:
//   component_ms  the component writing the whole file (WriteBloco_9)
//   floor_ms      the file's bytes, already in memory, written at once
//   floor_share   floor_ms / component_ms: the component's speed as a share
//                 of the floor

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/ThreadCpuTime.h"
#include "bench/WriteOnce.h"
#include "taxfiles/efd/FiscSPEDFiscal.h"

namespace {

using namespace taxfiles::efd;

constexpr int kItems = 333'333;  // 3 lines each, plus the frame: about 1,000,000 lines

// A scratch folder for the files, removed at exit.
struct ScratchFolder {
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() / ("trumo-bench-efd-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
} scratch;

void Fill(TFiscSPEDFiscal& sped) {
  auto* r = sped.Bloco_0.Registro0000New();
  r->COD_VER = TFiscVersaoLeiauteSPEDFiscal::vlVersao117;
  r->NOME = "POSTO BENCH LTDA";
  r->CNPJ = "11222333000181";
  r->UF = "SP";
  r->IE = "110042490114";
  r->COD_MUN = 3550308;
  r->IND_ATIV = TFiscIndAtiv::atOutros;
  sped.Bloco_0.Registro0001New()->IND_MOV = TFiscIndMov::imComDados;
  for (int i = 0; i < kItems; ++i) {
    auto* item = sped.Bloco_0.Registro0200New();
    item->COD_ITEM = std::to_string(100000 + i);
    item->DESCR_ITEM = "PRODUTO DE TESTE NUMERO " + std::to_string(i);
    item->COD_BARRA = "789" + std::to_string(1000000000 + i);
    item->UNID_INV = "UN";
    item->COD_NCM = "27101259";
    item->ALIQ_ICMS = 18.0;
    for (const char* unit : {"CX", "PCT"}) {
      auto* conv = sped.Bloco_0.Registro0220New();
      conv->UNID_CONV = unit;
      conv->FAT_CONV = 12.5 + i % 7;
    }
  }
}

void Begin(TFiscSPEDFiscal& sped, const std::string& name) {
  sped.SetPath(scratch.path.string());
  sped.SetArquivo(name);
  sped.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 3, 1));
  sped.SetDT_FIN(rtl::TDateTime::EncodeDate(2024, 3, 31));
  sped.IniciaGeracao();
}

void BM_EfdWriterAgainstWriteOnce(benchmark::State& state) {
  const auto efd = scratch.path / "efd.txt";
  const auto floorFile = scratch.path / "floor.txt";
  double component = 0, floor = 0;
  std::int64_t bytes = 0, lines = 0;
  for (auto _ : state) {
    TFiscSPEDFiscal sped;
    Begin(sped, "efd.txt");
    Fill(sped);
    const double start = bench::ThreadCpuSeconds();
    sped.WriteBloco_9();
    const double componentMs = (bench::ThreadCpuSeconds() - start) * 1e3;

    const std::string written = bench::ReadBytes(efd);
    const double floorSeconds = bench::WriteOnceSeconds(floorFile, written);
    if (floorSeconds < 0) state.SkipWithError("the floor's file was not written whole");

    state.SetIterationTime(componentMs / 1000);
    component += componentMs;
    floor += floorSeconds * 1e3;
    bytes = static_cast<std::int64_t>(written.size());
    lines = std::count(written.begin(), written.end(), '\n');
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["component_ms"] = component / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["floor_share"] = floor / component;
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EfdWriterAgainstWriteOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
