// Both EFD-Contribuições routes on the month that the tax-file tests share.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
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

// Petrol (nature of revenue 101) and diesel (102) sold together under one
// CFOP and one code (07), on an NF-e and on an NFC-e whose C175 holds both:
// each nature gets its M410 and M810 with its revenue, and the shop's exempt
// revenue, whose products (lubricant, soft drink) have no nature, one with
// the field empty; both routes write the same block M and name the two
// products.
TEST_F(MesPostoFiscalTest, EachNatureOfRevenueHasItsM410AndM810OnBothRoutes) {
  testing_fiscal::SemearCombustiveisJuntos(Conn());
  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  std::vector<std::string> verificacoes;
  sped.SetOnError([&verificacoes](const std::string& m) { verificacoes.push_back(m); });
  TOpcoesContribuicoes o;
  o.Inicio = mes::Inicio();
  o.Fim = mes::Fim();
  const TLinhasSped escritor(GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o));

  TBibliotecaContribuicoes lib;
  TOpcoesGeracao opcoes;
  opcoes.DataInicial = mes::Inicio();
  opcoes.DataFinal = mes::Fim();
  opcoes.Versao = "006";
  const TResultadoGeracao r = TGeracaoBiblioteca(dados, lib, mes::kEmpresa, TempFolder()).Gerar(opcoes);
  const TLinhasSped biblioteca((std::filesystem::path(TempFolder()) / "Sped.txt").string());

  // Revenue of 07: notes 101 (shop, 160.00), 102 (diesel, 600.00) and 107
  // (petrol 60.00, diesel 90.00); NFC-e 501 (petrol, 180.00), 502 (shop,
  // 40.00), 503 (petrol, 295.00) and 507 (petrol 60.00, diesel 120.00).
  const std::vector<std::string> naturezas = {"|M400|07|1605,00|||", "|M410||200,00|||", "|M410|101|595,00|||",
                                              "|M410|102|810,00|||", "|M800|07|1605,00|||", "|M810||200,00|||",
                                              "|M810|101|595,00|||", "|M810|102|810,00|||"};
  for (const TLinhasSped* f : {&escritor, &biblioteca}) {
    std::vector<std::string> bloco, semContribuicao;
    for (const std::string& l : f->Linhas()) {
      if (l.starts_with("|M")) bloco.push_back(l);
      if (l.starts_with("|M4") || l.starts_with("|M8")) semContribuicao.push_back(l);
    }
    EXPECT_EQ(semContribuicao, naturezas) << f->Linhas().front();
    EXPECT_EQ(bloco.back(), "|M990|12|");
  }
  const auto blocoM = [](const TLinhasSped& f) {
    std::vector<std::string> m;
    std::copy_if(f.Linhas().begin(), f.Linhas().end(), std::back_inserter(m),
                 [](const std::string& l) { return l.starts_with("|M"); });
    return m;
  };
  EXPECT_EQ(blocoM(biblioteca), blocoM(escritor));

  // Block C as it was: the NFC-e's two fuels are one C175 of the whole amount.
  EXPECT_EQ(biblioteca["C175"], escritor["C175"]);
  std::vector<std::vector<std::string>> doCupom;
  std::string documento;
  for (const std::string& l : escritor.Linhas()) {
    const std::vector<std::string> c = testing_support::SpedFields(l);
    if (c.at(0) == "C100") documento = c.at(4) + "/" + c.at(7);
    if (c.at(0) == "C175" && documento == "65/507") doCupom.push_back(c);
  }
  ASSERT_EQ(doCupom.size(), 1u);
  EXPECT_EQ(doCupom[0][1], "5656");
  EXPECT_EQ(doCupom[0][2], "180,00");
  EXPECT_EQ(doCupom[0][4], "07");

  // Each run names the products without a nature, once each.
  const auto aviso = [](const std::string& produto) {
    return "Registros M410 e M810, campo NAT_REC: o produto " + produto +
           " tem receita sem contribuição (CST 07) e não tem o código da natureza da receita, que o validador "
           "exige. Informe o código (tabelas 4.3.10 a 4.3.16 do EFD-Contribuições) em Cadastros → Produtos "
           "(página FISCAL, campo Cód. Natureza) e gere o arquivo de novo.";
  };
  const std::vector<std::string> avisos = {aviso("3 (Óleo Lubrificante 1L)"), aviso("4 (Refrigerante Lata 350ml)")};
  EXPECT_EQ(r.Avisos, avisos);
  std::vector<std::string> doProduto;
  std::copy_if(verificacoes.begin(), verificacoes.end(), std::back_inserter(doProduto),
               [](const std::string& v) { return v.find("o produto") != std::string::npos; });
  EXPECT_EQ(doProduto, avisos) << testing::PrintToString(verificacoes);
  // The empty field is the writer's report too, on both routes.
  for (const char* registro : {"M410", "M810"}) {
    const std::string campo = std::string("Registro ") + registro + ", campo NAT_REC: campo obrigatório não informado.";
    EXPECT_EQ(std::count(verificacoes.begin(), verificacoes.end(), campo), 1) << campo;
    std::stringstream erros;
    erros << std::ifstream(r.ArquivoErros).rdbuf();
    EXPECT_NE(erros.str().find(rtl::Utf8ToLatin1("Registro M990: " + campo)), std::string::npos) << erros.str();
  }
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
