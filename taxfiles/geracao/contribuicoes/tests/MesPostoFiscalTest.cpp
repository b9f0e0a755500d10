// Both EFD-Contribuições routes on the month that the tax-file tests share.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/contribuicoes/GeracaoBiblioteca.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/geracao/GeracaoSEF.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "taxfiles/sef/FiscSEF2.h"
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
  // The purchases go by the date they came in: the fuel load issued on 29
  // February and received on 1 March is March's, as in the EFD ICMS/IPI file.
  const std::size_t documentos = mes::kDocumentosC100;
  EXPECT_EQ(escritor.Conta("C100"), documentos);

  TBibliotecaContribuicoes lib;
  TGeracaoBiblioteca geracao(dados, lib, mes::kEmpresa, TempFolder());
  TOpcoesGeracao opcoes;
  opcoes.DataInicial = mes::Inicio();
  opcoes.DataFinal = mes::Fim();
  opcoes.Versao = "006";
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

// The facts of the month that more than one of the three tax files states,
// read back from each file: every file that states a fact states it alike.
// The fuel load issued on 29 February came in on 1 March (tanks, fuel book):
// it is a purchase of March in every file. The purchases' goods came in
// (physical movement "0"), their PIS and COFINS codes are the items' own
// (none stored: "98", other entries); a counter sale is paid when it is made
// ("0"), by card too; the inventory at cost is one value.
TEST_F(MesPostoFiscalTest, TheThreeFilesStateTheMonthsFactsAlike) {
  screens::TOpcoesSpedFiscal efd;
  efd.Empresa = mes::kEmpresa;
  efd.DtIni = mes::Inicio();
  efd.DtFim = mes::Fim();
  efd.BlocoH = true;
  efd.DataInventario = mes::DataInventario();
  efd.ValorInventario = screens::TValorInventario::PrecoCusto;
  efd.Pasta = TempFolder();
  const TLinhasSped icmsIpi(screens::TGeracaoSpedFiscal(Conn(), efd).Gerar());

  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  TOpcoesContribuicoes o;
  o.Inicio = mes::Inicio();
  o.Fim = mes::Fim();
  const TLinhasSped contribuicoes(GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o));

  screens::TOpcoesSEF so;
  so.Empresa = mes::kEmpresa;
  so.DtIni = mes::Inicio();
  so.DtFim = mes::Fim();
  so.BlocoE = true;
  so.BlocoH = true;
  so.Pasta = TempFolder();
  sef::TFiscSEF2 escritorSef;
  const TLinhasSped sefII(screens::TGeracaoSEF(Conn(), so).Gerar(escritorSef));

  // fact → value, per file; a file that does not state a fact has no entry.
  using Fatos = std::map<std::string, std::string>;
  // The documents (C100 or E020) and, under each, its items (C170). Each
  // file lists purchases: the month's two are in it or not.
  const auto documentos = [](const TLinhasSped& f, const std::string& documento, std::size_t pagamento,
                             Fatos& fatos) {
    for (const char* compra : {"5001", "7001"}) fatos["compra " + std::string(compra) + " no mês"] = "não";
    std::string atual;
    for (const std::string& linha : f.Linhas()) {
      const std::vector<std::string> c = testing_support::SpedFields(linha);
      if (c.at(0) == documento) {
        atual = c.at(7);
        if (c.at(1) == "0") fatos["compra " + atual + " no mês"] = "sim";
        if (c.at(4) == "65" && c.at(5) == "00") fatos["pagamento da NFC-e " + atual] = c.at(pagamento);
      } else if (c.at(0) == "C170") {
        const std::string item = atual + " item " + c.at(1);
        fatos["movimento físico de " + item] = c.at(8);
        fatos["CST do PIS de " + item] = c.at(24);
        fatos["CST da COFINS de " + item] = c.at(30);
      }
    }
  };
  Fatos naEfd, naContribuicoes, noSef;
  documentos(icmsIpi, "C100", 12, naEfd);
  documentos(contribuicoes, "C100", 12, naContribuicoes);
  documentos(sefII, "E020", 14, noSef);
  naEfd["inventário a custo"] = icmsIpi["H005"].at(0).at(2);
  noSef["inventário a custo"] = sefII["H020"].at(0).at(3);

  const Fatos esperados = {
      {"compra 5001 no mês", "sim"},
      {"compra 7001 no mês", "sim"},
      {"movimento físico de 5001 item 1", "0"},
      {"movimento físico de 5001 item 2", "0"},
      {"movimento físico de 7001 item 1", "0"},
      {"movimento físico de 7001 item 2", "0"},
      {"CST do PIS de 5001 item 1", "98"},
      {"CST do PIS de 7001 item 2", "98"},
      {"CST da COFINS de 7001 item 1", "98"},
      {"pagamento da NFC-e 501", "0"},  // cash
      {"pagamento da NFC-e 502", "0"},  // credit and debit card
      {"pagamento da NFC-e 503", "0"},  // debit card
      {"inventário a custo", "80390,00"},
  };
  std::set<std::string> todos;
  for (const Fatos* f : {&naEfd, &naContribuicoes, &noSef})
    for (const auto& [fato, valor] : *f) todos.insert(fato);
  for (const std::string& fato : todos) {
    std::vector<std::pair<std::string, std::string>> ditos;  // file, value
    for (const auto& [arquivo, f] : {std::pair<const char*, const Fatos*>{"EFD ICMS/IPI", &naEfd},
                                     {"EFD-Contribuições", &naContribuicoes}, {"SEF II", &noSef}})
      if (const auto v = f->find(fato); v != f->end()) ditos.emplace_back(arquivo, v->second);
    for (const auto& [arquivo, valor] : ditos)
      EXPECT_EQ(valor, ditos.front().second) << fato << ": " << ditos.front().first << " and " << arquivo;
    if (const auto e = esperados.find(fato); e != esperados.end()) {
      EXPECT_EQ(ditos.front().second, e->second) << fato << " (" << ditos.front().first << ")";
    }
  }
  // Every expected fact is stated by at least two files.
  for (const auto& [fato, valor] : esperados) {
    const int arquivos = static_cast<int>(naEfd.contains(fato)) + static_cast<int>(naContribuicoes.contains(fato)) +
                         static_cast<int>(noSef.contains(fato));
    EXPECT_GE(arquivos, 2) << fato;
  }
}

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
