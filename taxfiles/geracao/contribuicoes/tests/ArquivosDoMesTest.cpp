// The three tax files of one station month, for a month of 2024 and one of
// 2026: each in the layout of its period, and the same documents in all three.

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "taxfiles/contribuicoes/FiscSPEDPisCofins.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/geracao/GeracaoSEF.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "taxfiles/geracao/contribuicoes/GeracaoContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"
#include "taxfiles/geracao/contribuicoes/tests/LinhasSped.h"
#include "taxfiles/sef/FiscSEF2.h"
#include "tests/fiscal/MesPosto.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::contribuicoes_dados {
namespace {

namespace mes = testing_fiscal::mes_posto;
using testing_fiscal::TMes;

// The three files of the month, as the accountant generates them.
struct TArquivosDoMes {
  TLinhasSped icmsIpi, contribuicoes, sef;
  std::vector<std::string> verificacoesIcmsIpi;
};

// A document's line and the lines of its children: up to the next record of
// the same code or of a new group (codes ending in 00 or 990).
std::vector<std::vector<std::string>> Documento(const TLinhasSped& arquivo, const std::string& registro,
                                                const std::string& numero) {
  std::vector<std::vector<std::string>> linhas;
  for (const std::string& linha : arquivo.Linhas()) {
    const std::vector<std::string> campos = testing_support::SpedFields(linha);
    const std::string& codigo = campos.at(0);
    const bool novoGrupo = codigo == registro || codigo.ends_with("00") || codigo.ends_with("990");
    if (novoGrupo && !linhas.empty()) break;
    if (codigo == registro && campos.size() > 7 && campos[7] == numero) linhas.push_back(campos);
    else if (!linhas.empty()) linhas.push_back(campos);
  }
  return linhas;
}

std::vector<std::vector<std::string>> Filhos(const std::vector<std::vector<std::string>>& documento,
                                             const std::string& registro) {
  std::vector<std::vector<std::string>> filhos;
  std::copy_if(documento.begin(), documento.end(), std::back_inserter(filhos),
               [&](const auto& campos) { return campos.at(0) == registro; });
  return filhos;
}

class ArquivosDoMesTest : public db::fixture::DatabaseTest, public ::testing::WithParamInterface<TMes> {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    testing_fiscal::SemearMesPosto(Conn(), GetParam());
    testing_fiscal::SemearCasosDoMes(Conn(), GetParam());
  }
  TArquivosDoMes Gerar() {
    const TMes m = GetParam();
    screens::TOpcoesSpedFiscal efd;
    efd.Empresa = mes::kEmpresa;
    efd.DtIni = m.Inicio();
    efd.DtFim = m.Fim();
    efd.BlocoH = true;
    efd.DataInventario = m.Fim();
    efd.Pasta = TempFolder();
    screens::TGeracaoSpedFiscal geracaoIcmsIpi(Conn(), efd);
    const std::string icmsIpi = geracaoIcmsIpi.Gerar();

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

    return {TLinhasSped(icmsIpi), TLinhasSped(contribuicoes), TLinhasSped(sefii), geracaoIcmsIpi.Verificacoes()};
  }
};

// The same documents in the three files, each with the same situation
// (EFD-Contribuições leaves out the voided number, which it has no case
// for), and each regular document with the same operation value in EFD
// ICMS/IPI's summary (C190) and SEF II's shares (E025).
TEST_P(ArquivosDoMesTest, OsTresArquivosTemOsMesmosDocumentos) {
  const TArquivosDoMes f = Gerar();
  // Model, series, number and situation, in the EFD's codes.
  const auto documentos = [](const TLinhasSped& arquivo, const std::string& registro) {
    static const std::map<std::string, std::string> kSituacaoSef = {
        {"00", "00"}, {"90", "02"}, {"80", "04"}, {"81", "05"}};
    std::set<std::string> d;
    for (const auto& r : arquivo[registro]) {
      const std::string situacao = registro == "E020" ? kSituacaoSef.at(r.at(5)) : r.at(5);
      d.insert(r.at(4) + "/" + r.at(6) + "/" + r.at(7) + " " + situacao);
    }
    return d;
  };
  const std::set<std::string> icmsIpi = documentos(f.icmsIpi, "C100");
  EXPECT_EQ(icmsIpi.size(), 13u);
  EXPECT_EQ(documentos(f.sef, "E020"), icmsIpi);
  std::set<std::string> semInutilizado = icmsIpi;
  semInutilizado.erase("55/1/106 05");
  EXPECT_EQ(documentos(f.contribuicoes, "C100"), semInutilizado);

  const auto soma = [](const std::vector<std::vector<std::string>>& linhas, std::size_t campo) {
    double total = 0;
    for (const auto& l : linhas) total += testing_support::SpedNumber(l.at(campo));
    return total;
  };
  for (const auto& r : f.icmsIpi["C100"]) {
    if (r.at(5) != "00") continue;
    const std::string numero = r.at(7);
    EXPECT_NEAR(soma(Filhos(Documento(f.icmsIpi, "C100", numero), "C190"), 4),
                soma(Filhos(Documento(f.sef, "E020", numero), "E025"), 1), 0.005)
        << "document " << numero;
  }
}

// Purchase 7002 holds ICMS-ST withheld by an earlier link of the chain (CST
// 60): no file shows it as tax the note charges, and the note's summary adds
// to the note's total.
TEST_P(ArquivosDoMesTest, StRetidoAntesNaoEhStCobrado) {
  const TArquivosDoMes f = Gerar();
  const auto efd = Documento(f.icmsIpi, "C100", "7002");
  ASSERT_FALSE(efd.empty());
  EXPECT_EQ(efd[0][11], "359,00");  // VL_DOC
  EXPECT_EQ(efd[0][22], "0,00");    // VL_BC_ICMS_ST
  EXPECT_EQ(efd[0][23], "0,00");    // VL_ICMS_ST
  const auto itens = Filhos(efd, "C170");
  ASSERT_EQ(itens.size(), 2u);
  for (const auto& item : itens) {
    EXPECT_EQ(item[15], "0,00") << item[3];  // VL_BC_ICMS_ST
    EXPECT_EQ(item[16], "0,00") << item[3];  // ALIQ_ST
    EXPECT_EQ(item[17], "0,00") << item[3];  // VL_ICMS_ST
  }
  const auto resumos = Filhos(efd, "C190");
  ASSERT_EQ(resumos.size(), 1u);
  EXPECT_EQ(resumos[0][4], "359,00");  // VL_OPR
  EXPECT_EQ(resumos[0][7], "0,00");    // VL_BC_ICMS_ST
  EXPECT_EQ(resumos[0][8], "0,00");    // VL_ICMS_ST

  const auto itensContribuicoes = Filhos(Documento(f.contribuicoes, "C100", "7002"), "C170");
  ASSERT_EQ(itensContribuicoes.size(), 2u);
  for (const auto& item : itensContribuicoes) {
    EXPECT_EQ(item[15], "0,00") << item[3];
    EXPECT_EQ(item[17], "0,00") << item[3];
  }

  const auto sef = Documento(f.sef, "E020", "7002");
  ASSERT_FALSE(sef.empty());
  const auto parcelas = Filhos(sef, "E025");
  ASSERT_EQ(parcelas.size(), 1u);
  EXPECT_EQ(parcelas[0][1], "359,00");  // VL_CONT_P
}

// Every unit a line or an item names is in 0190, registered or not (the
// soft drinks bought in "PCT"); a purchase unit other than the item's gets
// its 0220 from the product's factor (the lubricant's box of 12), or, without
// one, a warning that names the product.
TEST_P(ArquivosDoMesTest, CadaUnidadeUsadaEstaNo0190) {
  const TArquivosDoMes f = Gerar();
  const auto unidades = [](const TLinhasSped& arquivo, const std::string& registro, std::size_t campo) {
    std::set<std::string> u;
    for (const auto& r : arquivo[registro]) u.insert(r.at(campo));
    return u;
  };
  for (const TLinhasSped* arquivo : {&f.icmsIpi, &f.contribuicoes}) {
    const std::set<std::string> declaradas = unidades(*arquivo, "0190", 1);
    for (const auto& [registro, campo] : {std::pair{"C170", 5}, {"0200", 5}})
      for (const std::string& u : unidades(*arquivo, registro, campo))
        EXPECT_TRUE(declaradas.contains(u)) << registro << " " << u << " of " << arquivo->Linhas().front();
    EXPECT_TRUE(declaradas.contains("PCT")) << arquivo->Linhas().front();
  }
  EXPECT_EQ(f.icmsIpi["0220"], (std::vector<std::vector<std::string>>{{"0220", "CX", "12,000000", ""}}));
  EXPECT_EQ(std::count_if(f.verificacoesIcmsIpi.begin(), f.verificacoesIcmsIpi.end(),
                          [](const std::string& v) { return v.starts_with("Registro 0220 do item 4 ("); }),
            1)
      << testing::PrintToString(f.verificacoesIcmsIpi);
  EXPECT_NE(std::find(f.verificacoesIcmsIpi.begin(), f.verificacoesIcmsIpi.end(),
                      "Registro 0220 do item 4 (Refrigerante Lata 350ml): o item foi comprado na unidade PCT, que não "
                      "é a sua (UN), e o produto não tem fator de conversão. Informe o fator do produto em Cadastros → "
                      "Produtos (campo Fator) e gere o arquivo de novo."),
            f.verificacoesIcmsIpi.end())
      << testing::PrintToString(f.verificacoesIcmsIpi);
}

// Number 106 of series 1, voided on the 20th: a document of its own in EFD
// ICMS/IPI (COD_SIT 05) and SEF II (81), with its identification only.
TEST_P(ArquivosDoMesTest, NumeroInutilizadoNoMes) {
  const TArquivosDoMes f = Gerar();
  const auto linhas = [](const TLinhasSped& arquivo, const std::string& inicio) {
    std::vector<std::string> achadas;
    std::copy_if(arquivo.Linhas().begin(), arquivo.Linhas().end(), std::back_inserter(achadas),
                 [&](const std::string& l) { return l.starts_with(inicio); });
    return achadas;
  };
  EXPECT_EQ(linhas(f.icmsIpi, "|C100|1|0||55|05|"),
            std::vector<std::string>{"|C100|1|0||55|05|1|106||||||||||||||||||||||"});
  EXPECT_EQ(linhas(f.sef, "|E020|1|0||55|81|"),
            std::vector<std::string>{"|E020|1|0||55|81|1|106||||||0||0,00|0,00|0,00|0,00|||||0,00|0,00||||||"});
  EXPECT_TRUE(Documento(f.contribuicoes, "C100", "106").empty());
}

// The layout of each period, from the table of versions: COD_VER of both
// EFD files, and the fuel book's first tank line, which gains the tank's
// capacity from layout 020 (2026).
struct LeiauteDoMes {
  TMes mes;
  const char* icmsIpi;
  const char* contribuicoes;
  const char* tanque;  // the first 1310
};

class LeiauteDoPeriodoTest : public db::fixture::DatabaseTest, public ::testing::WithParamInterface<LeiauteDoMes> {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    testing_fiscal::SemearMesPosto(Conn(), GetParam().mes);
  }
};

TEST_P(LeiauteDoPeriodoTest, CadaPeriodoNoLeiauteDaSuaVersao) {
  const LeiauteDoMes& p = GetParam();
  screens::TOpcoesSpedFiscal efd;
  efd.Empresa = mes::kEmpresa;
  efd.DtIni = p.mes.Inicio();
  efd.DtFim = p.mes.Fim();
  efd.Pasta = TempFolder();
  const TLinhasSped icmsIpi(screens::TGeracaoSpedFiscal(Conn(), efd).Gerar());
  testing_support::CheckSpedFieldCounts(icmsIpi.Linhas(), testing_support::EfdIcmsIpiFieldCounts(p.icmsIpi));
  EXPECT_EQ(icmsIpi["0000"].at(0).at(1), p.icmsIpi);
  const auto tanque = std::find_if(icmsIpi.Linhas().begin(), icmsIpi.Linhas().end(),
                                   [](const std::string& l) { return l.starts_with("|1310|"); });
  ASSERT_NE(tanque, icmsIpi.Linhas().end());
  EXPECT_EQ(*tanque, p.tanque);

  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  TOpcoesContribuicoes o;
  o.Inicio = p.mes.Inicio();
  o.Fim = p.mes.Fim();
  const TLinhasSped contribuicoes(GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o));
  EXPECT_EQ(contribuicoes["0000"].at(0).at(1), p.contribuicoes);
}

constexpr const char* kTanque018 = "|1310|001|5000,000|6000,000|11000,000|180,000|10820,000|5,000|0,000|10815,000|";
INSTANTIATE_TEST_SUITE_P(
    Periodos, LeiauteDoPeriodoTest,
    ::testing::Values(LeiauteDoMes{{2022, 12}, "016", "006", kTanque018}, LeiauteDoMes{{2024, 3}, "018", "006", kTanque018},
                      LeiauteDoMes{{2025, 6}, "019", "006", kTanque018},
                      LeiauteDoMes{{2026, 11}, "020", "006",
                                   "|1310|001|5000,000|6000,000|11000,000|180,000|10820,000|5,000|0,000|10815,000|15000|"}),
    [](const auto& info) { return std::to_string(info.param.mes.ano) + "_" + std::to_string(info.param.mes.mes); });

class Mes2026Test : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    testing_fiscal::SemearMesPosto(Conn(), kNovembro2026);
  }
  screens::TOpcoesSpedFiscal Opcoes() const {
    screens::TOpcoesSpedFiscal o;
    o.Empresa = mes::kEmpresa;
    o.DtIni = kNovembro2026.Inicio();
    o.DtFim = kNovembro2026.Fim();
    o.Pasta = TempFolder();
    return o;
  }
  static constexpr TMes kNovembro2026{2026, 11};
};

// From layout 020 every 1310 states its tank's capacity: a tank registered
// without one stops the run, naming the tank and where to fill it in.
TEST_F(Mes2026Test, TanqueSemCapacidadeNoLeiaute020) {
  Conn().ExecSQL("UPDATE TANQUES SET VOLUME = NULL WHERE NRTANQUE = 3");
  try {
    screens::TGeracaoSpedFiscal(Conn(), Opcoes()).Gerar();
    ADD_FAILURE() << "a tank without capacity was filed";
  } catch (const screens::EGeracaoInterrompida& e) {
    EXPECT_EQ(std::string(e.what()),
              "Registro 1310 do LMC de 01/11/2026, tanque 3, campo CAP_TANQUE: o tanque não tem a capacidade "
              "cadastrada, que o leiaute do período exige. Informe a capacidade do tanque em Cadastros → Arvore do "
              "Posto (página TANQUES, coluna CAPACIDADE) e gere o arquivo de novo.");
  }
  EXPECT_EQ(testing_support::ArquivosTxt(TempFolder()), std::vector<std::string>{});
}

// A company registered without municipality nor state registration, and an
// accountant without CRC: each file writes the field empty (never a code of
// zeros) and its run reports it.
TEST_F(Mes2026Test, CadastroIncompletoFicaVazioEEhRelatado) {
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CODMUN = NULL, IE = NULL WHERE ID = 1");
  Conn().ExecSQL("UPDATE CONTABILISTA SET CRC = NULL, COD_MUNICIPIO = NULL");
  const auto contem = [](const std::vector<std::string>& mensagens, const std::string& trecho) {
    return std::any_of(mensagens.begin(), mensagens.end(),
                       [&](const std::string& m) { return m.find(trecho) != std::string::npos; });
  };

  screens::TGeracaoSpedFiscal efd(Conn(), Opcoes());
  const TLinhasSped icmsIpi(efd.Gerar());
  EXPECT_EQ(icmsIpi["0000"].at(0).at(10), "");  // COD_MUN
  EXPECT_EQ(icmsIpi["0100"].at(0).at(13), "");
  EXPECT_TRUE(contem(efd.Verificacoes(), "Registro 0000: o município da empresa não está preenchido"))
      << testing::PrintToString(efd.Verificacoes());
  EXPECT_TRUE(contem(efd.Verificacoes(), "0100")) << testing::PrintToString(efd.Verificacoes());

  std::vector<std::string> erros;
  TdmSPEDPIS dados(Conn());
  contribuicoes::TFiscSPEDPisCofins sped;
  sped.SetOnError([&erros](const std::string& m) { erros.push_back(m); });
  TOpcoesContribuicoes o;
  o.Inicio = kNovembro2026.Inicio();
  o.Fim = kNovembro2026.Fim();
  const TLinhasSped contribuicoes(GerarContribuicoes(dados, sped, mes::kEmpresa, TempFolder(), o));
  EXPECT_EQ(contribuicoes["0000"].at(0).at(10), "");
  EXPECT_EQ(contribuicoes["0140"].at(0).at(5), "");  // IE
  EXPECT_EQ(contribuicoes["0140"].at(0).at(6), "");  // COD_MUN
  for (const char* campo : {"0000, campo COD_MUN", "0140, campo IE", "0140, campo COD_MUN", "0100, campo COD_MUN"})
    EXPECT_TRUE(contem(erros, campo)) << campo << ": " << testing::PrintToString(erros);

  erros.clear();
  screens::TOpcoesSEF s;
  s.Empresa = mes::kEmpresa;
  s.DtIni = kNovembro2026.Inicio();
  s.DtFim = kNovembro2026.Fim();
  s.Pasta = TempFolder();
  sef::TFiscSEF2 escritor;
  escritor.SetOnError([&erros](const std::string& m) { erros.push_back(m); });
  const TLinhasSped sefii(screens::TGeracaoSEF(Conn(), s).Gerar(escritor));
  EXPECT_EQ(sefii["0000"].at(0).at(8), "");
  EXPECT_EQ(sefii["0100"].at(0).at(5), "");  // CRC
  EXPECT_EQ(sefii["0100"].at(0).at(12), "");
  for (const char* campo : {"0000, campo COD_MUN", "0000, campo IE", "0100, campo CRC", "0100, campo COD_MUN"})
    EXPECT_TRUE(contem(erros, campo)) << campo << ": " << testing::PrintToString(erros);
}

// Coupons paid by a card brand whose administrator is not registered have no
// 1601: the run says so, and, when no brand has one, that the file then
// states no card sales at all.
TEST_F(Mes2026Test, CartaoSemAdministradoraEhRelatado) {
  testing_fiscal::SemearCasosDoMes(Conn(), kNovembro2026);
  const auto gerar = [this] {
    screens::TGeracaoSpedFiscal efd(Conn(), Opcoes());
    const TLinhasSped linhas(efd.Gerar());
    return std::pair{linhas["1010"].at(0).at(7), efd.Verificacoes()};  // IND_CART
  };
  const std::string aviso =
      "Registro 1601: os cupons pagos com o cartão ELO CREDITO (60,00) não têm administradora de cartão cadastrada, e "
      "o arquivo não traz o 1601 desses pagamentos. Informe a administradora da bandeira (campo ID. Cliente) em "
      "Cadastros → Bandeiras e gere o arquivo de novo.";
  const auto [comOutras, avisos] = gerar();
  EXPECT_EQ(comOutras, "S");
  EXPECT_NE(std::find(avisos.begin(), avisos.end(), aviso), avisos.end()) << testing::PrintToString(avisos);

  Conn().ExecSQL("UPDATE CF_BANDEIRA SET ID_CLIENTE = NULL");
  const auto [semNenhuma, avisosSem] = gerar();
  EXPECT_EQ(semNenhuma, "N");
  std::vector<std::string> doCartao;
  std::copy_if(avisosSem.begin(), avisosSem.end(), std::back_inserter(doCartao),
               [](const std::string& a) { return a.starts_with("Registro 1601: "); });
  EXPECT_FALSE(doCartao.empty());
  for (const std::string& a : doCartao)
    EXPECT_NE(a.find("(o 1010 informa IND_CART \"N\", sem vendas em cartão)"), std::string::npos)
      << testing::PrintToString(avisosSem);
}

// Without a stock snapshot of the inventory date, block H takes the shop
// inventory counted with that date: the counted quantity (the stock when the
// count began for an item not counted) plus the warehouse as it stood, at
// cost; the run says where the stock came from. With neither, it says the
// inventory goes without items.
TEST_F(Mes2026Test, InventarioSemFotografiaVemDaContagem) {
  const rtl::TDateTime fim = kNovembro2026.Fim();
  Conn().ExecSQL("DELETE FROM PRODUTOS_MES");
  auto o = Opcoes();
  o.BlocoH = true;
  o.DataInventario = fim;
  {
    screens::TGeracaoSpedFiscal efd(Conn(), o);
    const TLinhasSped linhas(efd.Gerar());
    EXPECT_EQ(linhas["H005"].at(0).at(2), "0,00");
    EXPECT_EQ(linhas.Conta("H010"), 0u);
    ASSERT_FALSE(efd.Verificacoes().empty());
    EXPECT_EQ(efd.Verificacoes().front().rfind("Registro H005: não há estoque registrado para a data do inventário "
                                               "(30/11/2026)", 0),
              0u)
        << efd.Verificacoes().front();
  }
  Conn().ExecSQL("INSERT INTO INVENTARIO (ID, DATA, HORA, DATA_FECHA, TITULO, CAMPO, ID_CONTRIBUINTE) VALUES "
                 "(7, :D, :D, :F, 'FIM DE NOVEMBRO', 'estoque', 1)",
                 {{"D", fim}, {"F", fim.IncDay(1)}});
  const auto item = [this, fim](int produto, double loja, double deposito, rtl::Variant contado, double custo) {
    Conn().ExecSQL("INSERT INTO INVENTARIO_ITEM (ID_INVENTARIO, DATA, ID_PRODUTO, COD_GRADE, ESTOQUE, QTD_DEPOSITO, "
                   "QTD_ATUAL, VALOR_CUSTO, VALOR_VENDA, ID_CONTRIBUINTE) VALUES (7, :D, :P, '0', :L, :DEP, :C, :VC, "
                   "99, 1)",
                   {{"D", fim}, {"P", produto}, {"L", loja}, {"DEP", deposito}, {"C", contado}, {"VC", custo}});
  };
  item(mes::kGasolina, 16000, 0, 15990.0, 5.00);
  item(mes::kLubrificante, 20, 5, rtl::Variant(), 18.00);
  item(mes::kDiesel, 10, 0, 0.0, 5.50);  // counted empty: no line
  screens::TGeracaoSpedFiscal efd(Conn(), o);
  const TLinhasSped linhas(efd.Gerar());
  ASSERT_EQ(linhas.Conta("H010"), 2u);
  EXPECT_EQ(linhas["H010"][0][1], "1");
  EXPECT_EQ(linhas["H010"][0][5], "79950,00");
  EXPECT_EQ(linhas["H010"][1][1], "3");
  EXPECT_EQ(linhas["H010"][1][5], "450,00");
  EXPECT_EQ(linhas["H005"].at(0).at(2), "80400,00");
  EXPECT_EQ(std::count(efd.Verificacoes().begin(), efd.Verificacoes().end(),
                       "Registro H005: não há fotografia do estoque do dia do inventário (30/11/2026); o inventário "
                       "foi tirado da contagem nº 7 (FIM DE NOVEMBRO), fechada em 01/12/2026. Confira as quantidades "
                       "e os valores do arquivo."),
            1)
      << testing::PrintToString(efd.Verificacoes());

  // SEF II's inventory, of the period's end, by the same rule.
  screens::TOpcoesSEF s;
  s.Empresa = mes::kEmpresa;
  s.DtIni = kNovembro2026.Inicio();
  s.DtFim = fim;
  s.BlocoH = true;
  s.Pasta = TempFolder();
  sef::TFiscSEF2 escritor;
  std::vector<std::string> avisos;
  escritor.SetOnError([&avisos](const std::string& m) { avisos.push_back(m); });
  const TLinhasSped sefii(screens::TGeracaoSEF(Conn(), s).Gerar(escritor));
  EXPECT_EQ(sefii.Conta("H030"), 2u);
  EXPECT_EQ(std::count(avisos.begin(), avisos.end(), efd.Verificacoes().front()), 1) << testing::PrintToString(avisos);
}

INSTANTIATE_TEST_SUITE_P(Meses, ArquivosDoMesTest, ::testing::Values(TMes{2024, 3}, TMes{2026, 11}),
                         [](const auto& info) { return std::to_string(info.param.ano) + "_" + std::to_string(info.param.mes); });

}  // namespace
}  // namespace taxfiles::contribuicoes_dados
