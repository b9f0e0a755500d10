#pragma once
// The 50-item note of the NF-e benchmarks: half shop items, half fuel items
// with their fuel group and pump readings.

#include <string>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/tests/NotaBase.h"

namespace nfe_bench {

using namespace nfe_teste;

inline void NotaDe50Itens(TNFe& n) {
  DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
  PreencherNota(n);
  Assinar(n);
  for (int i = 1; i < 50; ++i) {
    TDetCollectionItem& det = NovoItem(n, 10.0 + i);
    if (i % 2 == 0) continue;
    det.Prod.xProd = "GASOLINA COMUM - BICO " + std::to_string(i);
    det.Prod.CFOP = "5656";
    det.Prod.uCom = std::string(1, 'L');
    det.Prod.uTrib = det.Prod.uCom;
    TComb& c = det.Prod.comb;
    c.cProdANP = 320102001;
    c.descANP = "GASOLINA C COMUM";
    c.UFcons = "SP";
    c.encerrante = {i, 1, 1, Cur(1000.0 * i), Cur(1000.0 * i + 2)};
    TICMS& icms = det.Imposto.ICMS;
    icms = {};
    icms.CST = TdfCSTIcms::cst61;
    icms.qBCMonoRet = Cur(2);
    icms.adRemICMSRet = Cur(1.47);
    icms.vICMSMonoRet = Cur(2.94);
  }
}

}  // namespace nfe_bench
