// Writing speed of the EFD ICMS/IPI file: a block 0 of about 1,000,000 lines
// (items with two unit conversions each) through the file component, beside
// the raw speed of writing the same bytes through one buffered stream.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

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

const std::filesystem::path& BenchFolder() { return scratch.path; }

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
  sped.SetPath(BenchFolder().string());
  sped.SetArquivo(name);
  sped.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 3, 1));
  sped.SetDT_FIN(rtl::TDateTime::EncodeDate(2024, 3, 31));
  sped.IniciaGeracao();
}

void BM_EfdFile(benchmark::State& state) {
  std::int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TFiscSPEDFiscal sped;
    Begin(sped, "efd.txt");
    Fill(sped);
    state.ResumeTiming();
    sped.WriteBloco_9();
    state.PauseTiming();
    lines = 0;
    std::ifstream in(BenchFolder() / "efd.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) ++lines;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(BenchFolder() / "efd.txt")));
}
BENCHMARK(BM_EfdFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same bytes, line by line, through one buffered stream.
void BM_RawStream(benchmark::State& state) {
  std::vector<std::string> lines;
  {
    TFiscSPEDFiscal sped;
    Begin(sped, "source.txt");
    Fill(sped);
    sped.WriteBloco_9();
    std::ifstream in(BenchFolder() / "source.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  }
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::ofstream out(BenchFolder() / "raw.txt", std::ios::binary | std::ios::trunc);
    bytes = 0;
    for (const auto& line : lines) {
      out << line << "\r\n";
      bytes += static_cast<std::int64_t>(line.size()) + 2;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_RawStream)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
