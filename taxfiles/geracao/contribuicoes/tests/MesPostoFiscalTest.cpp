// Both EFD-Contribuições routes on the month that the tax-file tests share.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/contribuicoes/GeracaoBiblioteca.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "tests/fiscal/MesPosto.h"

namespace taxfiles::contribuicoes_dados {
namespace {

namespace mes = testing_fiscal::mes_posto;

class MesPostoFiscalTest : public testing_fiscal::MesPostoTest {};

TEST_F(MesPostoFiscalTest, BothRoutesFileTheMonthsDocuments) {
  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  TOpcoesContribuicoes o;
  o.Inicio = mes::Inicio();
  o.Fim = mes::Fim();
  const TLinhasSped escritor(GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o));
  testing_support::CheckSpedFrame(escritor.Linhas());
  // The notes go by their issue date: the fuel load issued on 29 February and
  // received on 1 March belongs to February's file.
  const std::size_t documentos = mes::kDocumentosC100 - 1;
  EXPECT_EQ(escritor.Conta("C100"), documentos);

  TBibliotecaContribuicoes lib;
  TGeracaoBiblioteca geracao(dados, lib, mes::kEmpresa, TempFolder());
  TOpcoesGeracao opcoes;
  opcoes.DataInicial = mes::Inicio();
  opcoes.DataFinal = mes::Fim();
  opcoes.CodTipoCont = "1";
  const TResultadoGeracao r = geracao.Gerar(opcoes);
  const TLinhasSped biblioteca((std::filesystem::path(TempFolder()) / "Sped.txt").string());
  testing_support::CheckSpedFrame(biblioteca.Linhas());
  EXPECT_EQ(biblioteca.Conta("C100"), documentos);
  EXPECT_EQ(biblioteca.Conta("C170"), escritor.Conta("C170"));
  EXPECT_EQ(biblioteca.Conta("C175"), escritor.Conta("C175"));
  EXPECT_EQ(biblioteca["C100"], escritor["C100"]);
  // Block M assessed in both routes alike.
  for (const char* registro : {"M001", "M200", "M210", "M400", "M410", "M600", "M610", "M800", "M810"})
    EXPECT_EQ(biblioteca[registro], escritor[registro]) << registro;
  EXPECT_EQ(biblioteca.Conta("M200"), 1u);

  // One ICMS base for one coupon: the NFC-e's C100 states what the EFD
  // ICMS/IPI file of the month states (fields VL_BC_ICMS and VL_ICMS).
  screens::TOpcoesSpedFiscal efd;
  efd.Empresa = mes::kEmpresa;
  efd.DtIni = mes::Inicio();
  efd.DtFim = mes::Fim();
  efd.Pasta = TempFolder();
  const TLinhasSped icmsIpi(screens::TGeracaoSpedFiscal(Conn(), efd).Gerar());
  std::map<std::string, std::vector<std::string>> icmsPorChave;
  for (const auto& c : icmsIpi["C100"])
    if (c.at(4) == "65") icmsPorChave[c.at(8)] = {c.at(20), c.at(21)};
  std::size_t cupons = 0;
  for (const auto& c : escritor["C100"]) {
    if (c.at(4) != "65" || c.at(5) != "00") continue;
    ++cupons;
    EXPECT_EQ((std::vector<std::string>{c.at(20), c.at(21)}), icmsPorChave[c.at(8)]) << "NFC-e " << c.at(7);
  }
  EXPECT_EQ(cupons, 3u);
  std::stringstream erros;
  erros << std::ifstream(r.ArquivoErros).rdbuf();
  // The library lists what the layout refuses: the month's account of nature
  // "07".
  EXPECT_EQ(r.Situacao, TResultadoGeracao::ComErro);
  EXPECT_NE(erros.str().find("Registro 0500: campo COD_NAT_CC"), std::string::npos) << erros.str();
}

// A note's payment and freight read alike in both files: a purchase stored
// without a payment form of its own (0, as imports left it) or a freight
// mode (the NF-e then goes out with modFrete 9) is on credit, without freight.
TEST_F(MesPostoFiscalTest, PaymentAndFreightAgreeWithTheIcmsIpiFile) {
  Conn().ExecSQL("UPDATE TNOTA SET NINDFORMAPAGAMENTO = 0, CMODFRETE = NULL WHERE CTIPONFE = '2'");
  Conn().ExecSQL("UPDATE TNOTA SET CMODFRETE = '' WHERE CTIPONFE = '1' AND NUMERONF = 101");
  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  TOpcoesContribuicoes o;
  o.Inicio = mes::Inicio();
  o.Fim = mes::Fim();
  const TLinhasSped contribuicoes(GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o));
  screens::TOpcoesSpedFiscal efd;
  efd.Empresa = mes::kEmpresa;
  efd.DtIni = mes::Inicio();
  efd.DtFim = mes::Fim();
  efd.Pasta = TempFolder();
  const TLinhasSped icmsIpi(screens::TGeracaoSpedFiscal(Conn(), efd).Gerar());
  std::map<std::string, std::vector<std::string>> naEfd;  // IND_PGTO and IND_FRT by key
  for (const auto& c : icmsIpi["C100"])
    if (c.at(4) == "55" && c.at(5) == "00") naEfd[c.at(8)] = {c.at(12), c.at(16)};
  std::size_t notas = 0, compras = 0;
  for (const auto& c : contribuicoes["C100"]) {
    if (c.at(4) != "55" || c.at(5) != "00") continue;
    ++notas;
    if (c.at(1) == "0") {
      ++compras;
      EXPECT_EQ((std::vector<std::string>{c.at(12), c.at(16)}), (std::vector<std::string>{"1", "9"}))
          << "NF-e " << c.at(7);
    }
    ASSERT_TRUE(naEfd.contains(c.at(8))) << "NF-e " << c.at(7);
    EXPECT_EQ((std::vector<std::string>{c.at(12), c.at(16)}), naEfd[c.at(8)]) << "NF-e " << c.at(7);
  }
  EXPECT_GT(notas, compras);
  EXPECT_GT(compras, 0u);
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
