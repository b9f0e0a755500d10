#pragma once
// What the report tests share: a data module on a fresh database with one
// company, the files the screens open recorded, and the PDF and XLSX
// outputs read back.

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/DataModuleFixture.h"
#include "tests/ui/ScreenTest.h"

namespace core {
class TfrmFiltroRelatorio;
}

namespace reports_test {

// The first sheet of a workbook: its rows of cell texts (numbers as written).
using TPlanilha = std::vector<std::vector<std::string>>;
TPlanilha LerPlanilha(const std::string& arquivo);
// The sum of the numbers under the header `coluna` (first row).
double SomaColuna(const TPlanilha& planilha, const std::string& coluna);
// The texts under the header `coluna`.
std::vector<std::string> Coluna(const TPlanilha& planilha, const std::string& coluna);

// The headings of the screen's grid: every field of its rows has a title
// written for the user, no two alike; and the workbook's header row, when
// one is given, is the same.
void EsperaTitulos(const core::TfrmFiltroRelatorio& tela, const TPlanilha& planilha = {});

// The texts the screen's grid shows under the heading `titulo`.
std::vector<std::string> ColunaDaGrade(const core::TfrmFiltroRelatorio& tela, const std::string& titulo);

// Answers the cashier-opening picker, which must come in read mode, with
// opening `caixa`.
void EscolherCaixaNoPicker(testing_ui::ModalAnswerer& respostas, int caixa);

// A failure for each of the texts expected that `texto` does not hold.
void EsperaTextos(const std::string& texto, std::initializer_list<const char*> esperados);

class RelatorioTest : public DataModuleTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a SQL text of several statements separated by ";".
  void Executar(const std::string& sql);
  testing_ui::MessageRecorder mensagens_;
  std::vector<std::string> abertos_;

private:
  std::function<void(const std::string&)> anterior_;
};

}  // namespace reports_test
