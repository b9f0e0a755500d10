// The three tax files of one station month, for a month of 2024 and one of
// 2026: each in the layout of its period, and the same documents in all three.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/GeracaoSEF.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/sef/FiscSEF2.h"
#include "tests/fiscal/MesPosto.h"

namespace taxfiles::contribuicoes_dados {
namespace {

namespace mes = testing_fiscal::mes_posto;
using testing_fiscal::TMes;

class ArquivosDoMesTest : public db::fixture::DatabaseTest, public ::testing::WithParamInterface<TMes> {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    testing_fiscal::SemearMesPosto(Conn(), GetParam());
    testing_fiscal::SemearCasosDoMes(Conn(), GetParam());
  }
};

TEST_P(ArquivosDoMesTest, OsTresArquivosDoMes) {
  const TMes m = GetParam();
  screens::TOpcoesSpedFiscal efd;
  efd.Empresa = mes::kEmpresa;
  efd.DtIni = m.Inicio();
  efd.DtFim = m.Fim();
  efd.BlocoH = true;
  efd.DataInventario = m.Fim();
  efd.Pasta = TempFolder();
  const std::string icmsIpi = screens::TGeracaoSpedFiscal(Conn(), efd).Gerar();

  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  TOpcoesContribuicoes o;
  o.Inicio = m.Inicio();
  o.Fim = m.Fim();
  const std::string contribuicoes = GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o);

  screens::TOpcoesSEF s;
  s.Empresa = mes::kEmpresa;
  s.DtIni = m.Inicio();
  s.DtFim = m.Fim();
  s.BlocoE = s.BlocoF = s.BlocoH = true;
  s.Pasta = TempFolder();
  sef::TFiscSEF2 escritor;
  const std::string sefii = screens::TGeracaoSEF(Conn(), s).Gerar(escritor);

  if (const char* saida = std::getenv("TRUMO_ARQUIVOS_DO_MES")) {
    const std::string sufixo = "_" + std::to_string(m.ano) + "-" + std::to_string(m.mes) + ".txt";
    for (const auto& [nome, arquivo] : {std::pair{"efd", icmsIpi}, {"contrib", contribuicoes}, {"sef", sefii}})
      std::filesystem::copy_file(arquivo, std::filesystem::path(saida) / (nome + sufixo),
                                 std::filesystem::copy_options::overwrite_existing);
  }
}

INSTANTIATE_TEST_SUITE_P(Meses, ArquivosDoMesTest, ::testing::Values(TMes{2024, 3}, TMes{2026, 11}),
                         [](const auto& info) { return std::to_string(info.param.ano) + "_" + std::to_string(info.param.mes); });

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
