#pragma once
// Services that the start-up calls and that later changes build: the
// program update and the IBPT table (gauges 45 and 90) and the daily stock
// snapshots (gauge 60). Tdm owns one implementation of each; the ones here
// are what is right while those services do not exist yet.

#include <stdexcept>

namespace core {

class Tdm;

// An error that ends a start-up step after its own message was shown: the
// start-up stops without a second report.
class EAbort : public std::runtime_error {
public:
  EAbort() : std::runtime_error("Operação cancelada") {}
};

class IProgramUpdate {
public:
  virtual ~IProgramUpdate() = default;
  // Whether gauge 45 reads the company database (the installed versions):
  // the start-up then opens it before the check.
  virtual bool PrecisaBaseDados() const { return false; }
  // Gauge 45: compares the installed and published versions and updates.
  virtual void VerificarAtualizacao(Tdm& dm) = 0;
  // Gauge 90: downloads the IBPT table of the company's state when needed,
  // then loads it.
  virtual void VerificarTabelaIBPT(Tdm& dm) = 0;
};

// No update server is configured on this installation: nothing to check,
// nothing to download.
class TSemServidorAtualizacao : public IProgramUpdate {
public:
  void VerificarAtualizacao(Tdm&) override {}
  void VerificarTabelaIBPT(Tdm&) override {}
};

// The two snapshot routines; each runs on a worker thread of its own and
// must open its own connection.
class IStockSnapshots {
public:
  virtual ~IStockSnapshots() = default;
  virtual void SalvarEstoque() = 0;
  virtual void SalvarEstoqueCombustivel() = 0;
};

// The snapshot routines are not part of this installation yet: no rows.
class TSemSnapshotsEstoque : public IStockSnapshots {
public:
  void SalvarEstoque() override {}
  void SalvarEstoqueCombustivel() override {}
};

}  // namespace core
