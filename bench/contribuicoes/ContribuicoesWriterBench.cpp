// Writing speed of the EFD-Contribuições file: block C of 100,000 notes with
// one item each (about 200,000 lines), filled and written in portions of
// 1,000 notes as a month is read from the database, so that memory stays
// bounded by one portion. Beside it, in the same iteration, the floor of
// writing that file: the same bytes, finished in memory beforehand, written
// with one call (times are the thread's CPU time):
//   component_ms  the component writing its lines (the portions and block 9;
//                 filling the records is not counted)
//   floor_ms      the file's bytes, already in memory, written at once
//   floor_share   floor_ms / component_ms: the component's speed as a share
//                 of the floor

#include <benchmark/benchmark.h>

#include <filesystem>
#include <algorithm>
#include <string>
#include <unistd.h>

#include "bench/ThreadCpuTime.h"
#include "bench/WriteOnce.h"
#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"

namespace {

using namespace taxfiles::contribuicoes;

constexpr int kNotas = 100'000;
constexpr int kPorcao = 1'000;

struct ScratchFolder {
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() / ("trumo-bench-contrib-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
} scratch;

void AddNota(TBloco_C& c, int i) {
  auto* nota = c.RegistroC100New();
  nota->IND_OPER = TFiscIndTipoOper::tpSaidaPrestacao;
  nota->COD_PART = "C" + std::to_string(i % 500);
  nota->COD_MOD = "55";
  nota->SER = "1";
  nota->NUM_DOC = std::to_string(i + 1);
  nota->CHV_NFE = "352403112223330001815500100000" + std::to_string(1000000 + i) + "1234567";
  nota->DT_DOC = nota->DT_E_S = rtl::TDateTime::EncodeDate(2024, 3, 1 + i % 28);
  nota->VL_DOC = rtl::Currency::FromDouble(100 + i % 997);
  nota->VL_MERC = nota->VL_DOC;
  auto* item = c.RegistroC170New();
  item->NUM_ITEM = "1";
  item->COD_ITEM = std::to_string(100 + i % 50);
  item->QTD = 10.0 + i % 13;
  item->UNID = "L";
  item->VL_ITEM = nota->VL_DOC;
  item->CST_ICMS = TFiscCstIcms::sticmsTributacaoMonofasicaCombustiveisCobradoAnteriormente;
  item->CFOP = "5656";
  item->CST_PIS = TFiscCstPis::stpisMonofaticaAliquotaZero;
  item->VL_BC_PIS = item->VL_ITEM.ToDouble();
  item->ALIQ_PIS_PERC = 0.0;
  item->VL_PIS = 0.0;
  item->CST_COFINS = TFiscCstCofins::stcofinsMonofaticaAliquotaZero;
  item->VL_BC_COFINS = item->VL_ITEM.ToDouble();
  item->ALIQ_COFINS_PERC = 0.0;
  item->VL_COFINS = 0.0;
}

void BM_BlocoCEmPorcoes(benchmark::State& state) {
  std::int64_t lines = 0;
  const auto file = scratch.path / "contribuicoes.txt";
  const auto floorFile = scratch.path / "floor.txt";
  double component = 0, floor = 0;
  for (auto _ : state) {
    TFiscSPEDPisCofins sped;
    sped.SetPath(scratch.path.string());
    sped.SetArquivo("contribuicoes.txt");
    sped.SetDT_INI(rtl::TDateTime::EncodeDate(2024, 3, 1));
    sped.SetDT_FIN(rtl::TDateTime::EncodeDate(2024, 3, 31));
    sped.IniciaGeracao();
    sped.Bloco_0.Registro0000New()->COD_VER = TFiscCodVer::vlVersao320;
    double writing = 0;
    const auto timed = [&writing](auto&& write) {
      const double start = bench::ThreadCpuSeconds();
      write();
      writing += bench::ThreadCpuSeconds() - start;
    };
    timed([&] { sped.WriteBloco_A(true); });
    auto& c = sped.Bloco_C;
    c.RegistroC001New()->IND_MOV = TFiscIndMov::imComDados;
    c.RegistroC010New()->CNPJ = "11222333000181";
    for (int i = 0; i < kNotas; ++i) {
      AddNota(c, i);
      if ((i + 1) % kPorcao == 0) timed([&] { sped.WriteBloco_C(false); });
    }
    timed([&] { sped.WriteBloco_9(); });

    state.PauseTiming();
    const std::string written = bench::ReadBytes(file);
    state.ResumeTiming();
    const double floorSeconds = bench::WriteOnceSeconds(floorFile, written);
    if (floorSeconds < 0) state.SkipWithError("the floor's file was not written whole");
    floor += floorSeconds * 1e3;
    component += writing * 1e3;
    lines = std::count(written.begin(), written.end(), '\n');
  }
  const double n = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["component_ms"] = component / n;
  state.counters["floor_ms"] = floor / n;
  state.counters["floor_share"] = floor / component;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_BlocoCEmPorcoes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
