#pragma once
// The EFD-Contribuições file of a company and period from the database,
// through the project's writer: block 0 (company, accountant, regime,
// participants, units, items, natures, accounts), block C (notes with their
// items, authorised consumer invoices with their tax groups), blocks A, D,
// F, M and 1 without data, and block 9. The tax-files screen calls it; the
// run reports its steps through TStatusGeracao.

#include <array>
#include <functional>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace taxfiles::contribuicoes {
class TFiscSPEDPisCofins;
}

namespace taxfiles::contribuicoes_dados {

class TdmSPEDPIS;

// The page's settings, as the positions of the chosen items (-1: none).
struct TOpcoesContribuicoes {
  rtl::TDateTime Inicio, Fim;
  int Versao = 6;          // "000" ... "006"
  int Escrituracao = 0;    // original, rectifying
  int SituacaoEspecial = 5;  // "5 - Nenhum"
  int Natureza = 0;
  int Atividade = 5;       // "9 - Outros"
  int IndApuracao = -1;    // C010: none chosen or "0 - Nenhum" give the individual form (C100/C170)
  int IncidenciaTributaria = 2;
  int MetodoApropriacao = 0;
  int TipoContribuicao = 0;
  int CriterioEscrituracao = 0;  // 0110 IND_REG_CUM: cash, accrual consolidated, accrual detailed
  // 0111 under the proportional method: non-cumulative taxed, non-cumulative
  // untaxed, non-cumulative export, cumulative and total gross revenue.
  std::array<rtl::Currency, 5> Receitas{};
};

struct TStatusGeracao {
  std::function<void(const std::string&)> Linha;      // a new status line
  std::function<void(const std::string&)> Progresso;  // rewrites the line below "Inserindo Notas..."
};

// Writes "SPEDContribuicao_<company>_<start>_<end>.txt" into `pasta` (which
// must exist; the tax-files screen gives its fiscal folder) and returns its path.
// Raises on a database or writer failure, naming the record and the document
// where the run stopped; the file is then not written (an older file of the
// name stays as it was).
std::string GerarContribuicoes(TdmSPEDPIS& dados, contribuicoes::TFiscSPEDPisCofins& sped, int empresa,
                               const std::string& pasta, const TOpcoesContribuicoes& opcoes,
                               const TStatusGeracao& status = {});

}  // namespace taxfiles::contribuicoes_dados
