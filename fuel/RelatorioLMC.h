#pragma once
// The printed fuel book: one printed page per book page (the station, the
// opening stock, receipts, nozzle movement, reconciliation, physical closing
// and sales value), and the opening and closing terms of a month.

#include <string>
#include <vector>

#include "fuel/CalculoLMC.h"
#include "platform/report/PreparedReport.h"

namespace fuel {

class TDMLMC;

// What the printouts show of the company record.
struct TEmpresaLMC {
  std::string RAZAOSOCIAL, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, CNPJ, IE, IM;
};
TEmpresaLMC LerEmpresaLMC(TDMLMC& lmc);

// The pages in the order given (the lists load them by date and fuel); the
// rows of each page come by tank.
report::TPreparedReport PrepararPaginas(TDMLMC& lmc, const std::vector<int>& codigos);

struct TTermoLMC {
  int Tipo = 1;  // 1 opening, 2 closing
  std::string Ordem, Produto, Distribuidora, Capacidade;
  int Folhas = 0;
  std::string PaginaInicial, PaginaFinal, DataInicial, DataFinal;
  // The accountant's signature block, when asked for.
  bool Contador = false;
  std::string NomeContador, CrcContador;
};

// Raises std::invalid_argument with a message for a capacity that is not a number.
report::TPreparedReport PrepararTermo(const TEmpresaLMC& empresa, const TTermoLMC& termo);

}  // namespace fuel
