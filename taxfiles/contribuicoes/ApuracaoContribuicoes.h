#pragma once
// The assessment of PIS/Pasep and Cofins (block M) from the documents the file
// itself carries: the revenue lines give the contributions and the revenues
// that bear none, the acquisition lines give the credits of the
// non-cumulative regime. Block C is written in portions and emptied after each
// one, so the lines are summed as they are made.
//
// The lines do not say the nature of a revenue that bears no contribution
// (M410, M810): their products do, and the caller tallies it beside them
// (TNaturezasDaReceita) and hands it to Preenche.

#include <map>
#include <string>
#include <tuple>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"
#include "taxfiles/contribuicoes/Bloco_C.h"
#include "taxfiles/contribuicoes/Bloco_M.h"
#include "taxfiles/contribuicoes/Enumeracoes.h"
#include "taxfiles/contribuicoes/NaturezasDaReceita.h"

namespace taxfiles::contribuicoes {

// One contribution of one line, as the line states it.
struct TParcelaContribuicao {
  std::string cst;             // "01" ... "99"
  rtl::Currency valor;         // the line's value: the revenue, or the acquisition
  rtl::Currency base;          // base by value
  double aliquota = 0;         // percent
  double quantidade = 0;       // base by unit (CST 03)
  double aliquotaQuantidade = 0;
};

class TApuracaoContribuicoes {
public:
  explicit TApuracaoContribuicoes(TFiscCodIncTrib incidencia) : incidencia_(incidencia) {}

  // A line of an outgoing document.
  void Receita(const TParcelaContribuicao& pis, const TParcelaContribuicao& cofins);
  // A line of an incoming document.
  void Aquisicao(const TParcelaContribuicao& pis, const TParcelaContribuicao& cofins);
  // The block C lines the file writes: C170 by its document's direction, C175.
  void Soma(const TRegistroC100& documento, const TRegistroC170& item);
  void Soma(const TRegistroC175& grupo);

  // Block M with data: M200 and M600 always, the rest as the lines ask. Each
  // M400/M800 has an M410/M810 per nature of `naturezas`, which add up to
  // the CST's revenue summed from the lines; a CST without natures has one
  // of its whole revenue with an empty nature, and so has one whose natures
  // do not add up to it, which is reported through the block's OnError (as
  // are natures of a CST the lines have no such revenue of).
  void Preenche(TBloco_M& bloco, const TNaturezasDaReceita& naturezas = {}) const;

  // The sums of one contribution, public for the tests.
  struct Devida {
    rtl::Currency receita, base;
    double quantidade = 0;
  };
  struct Credito {
    rtl::Currency base;
    std::map<std::string, rtl::Currency> basePorCst;
  };
  struct Lado {
    // By contribution code and rate (percent, or per unit for CST 03).
    std::map<std::tuple<TFiscCodCont, double, bool>, Devida> devidas;
    std::map<std::string, rtl::Currency> semContribuicao;  // revenue by CST
    std::map<std::pair<std::string, double>, Credito> creditos;  // by credit code and rate
  };
  const Lado& Pis() const { return pis_; }
  const Lado& Cofins() const { return cofins_; }

private:
  void SomaReceita(Lado& lado, const TParcelaContribuicao& p, double basica, double basicaCumulativa);
  void SomaAquisicao(Lado& lado, const TParcelaContribuicao& p, double basica);

  TFiscCodIncTrib incidencia_;
  Lado pis_, cofins_;
};

}  // namespace taxfiles::contribuicoes
