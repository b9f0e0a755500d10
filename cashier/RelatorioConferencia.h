#pragma once
// The printouts of the conference: the conference report (sales, physical
// cash, other figures and the optional per-attendant, voucher, product and
// nozzle sections) and the card and wallet lists, laid out over the
// conference's datasets. Widget-free: the screen sends them to an output.

#include <string>

namespace report {
class TReport;
}

namespace cashier {

class TConferenciaCaixa;

// The lines under the title: "Data(s): ", "Caixa(s): " and "Vendedor: ".
struct TCabecalhoConferencia {
  std::string Datas;
  std::string Caixas;
  std::string Vendedor;  // empty when no attendant is selected
};

struct TOpcoesRelatorioCaixa {
  bool Vales = false;
  bool Produtos = false;
  bool Encerrantes = false;
  // The per-attendant totals print only for the whole openings.
  bool Frentistas = true;
  std::string TextoDiferenca;  // the screen's difference label
};

// The conference's lists must be loaded (result, attendants and the lists
// of the ticked options); the report reads them while it is prepared.
void MontarRelatorioCaixa(report::TReport& relatorio, TConferenciaCaixa& conferencia,
                          const TCabecalhoConferencia& cabecalho, const TOpcoesRelatorioCaixa& opcoes);
// The rows loaded on the card page, or on the wallet page.
void MontarRelatorioCartoes(report::TReport& relatorio, TConferenciaCaixa& conferencia,
                            const TCabecalhoConferencia& cabecalho);
void MontarRelatorioCarteiras(report::TReport& relatorio, TConferenciaCaixa& conferencia,
                              const TCabecalhoConferencia& cabecalho);

}  // namespace cashier
