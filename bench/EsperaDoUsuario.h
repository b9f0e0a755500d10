#pragma once
// What a user waits for a unit of work the program reports as done: its
// wall time (the wait for the disk included, which is no processor time)
// and the thread's processor time, summed over a benchmark's iterations and
// reported per iteration (`parede_ms`, `cpu_ms`); the wall time is also the
// iteration's time (UseManualTime).

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/ThreadCpuTime.h"

namespace bench {

class TEsperaDoUsuario {
public:
  explicit TEsperaDoUsuario(benchmark::State& state) : state_(state) {}
  ~TEsperaDoUsuario() {
    const double n = static_cast<double>(state_.iterations());
    if (n == 0) return;
    state_.counters["parede_ms"] = parede_ * 1e3 / n;
    state_.counters["cpu_ms"] = cpu_ * 1e3 / n;
  }
  TEsperaDoUsuario(const TEsperaDoUsuario&) = delete;
  TEsperaDoUsuario& operator=(const TEsperaDoUsuario&) = delete;

  template <class Trabalho>
  void Medir(Trabalho&& trabalho) {
    const double cpu = ThreadCpuSeconds();
    const auto inicio = std::chrono::steady_clock::now();
    trabalho();
    const double parede = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    cpu_ += ThreadCpuSeconds() - cpu;
    parede_ += parede;
    state_.SetIterationTime(parede);
  }

private:
  benchmark::State& state_;
  double parede_ = 0, cpu_ = 0;
};

}  // namespace bench
