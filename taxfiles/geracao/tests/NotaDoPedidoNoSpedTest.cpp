// The NF-e made from an order of the desk, once authorised, in the month's
// EFD ICMS/IPI: the credit sale is filed on credit (IND_PGTO 1) and its
// summaries (C190) carry the items' own ICMS codes, CFOP and values; a
// gasoline under the single-phase ICMS goes out with its ICMS61 group and
// is filed under CST 061, as its purchase is.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/DadosReferencia.h"
#include "invoicing/NFeDoPedido.h"
#include "invoicing/tests/PedidoFixture.h"
#include "taxfiles/geracao/GeracaoSEF.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "taxfiles/sef/FiscSEF2.h"
#include "tests/sped/SpedFileCheck.h"
#include "tests/terminal/OutroTerminal.h"

namespace {

using invoicing_test::kDieselS10;
using invoicing_test::kEmpresaPR;
using invoicing_test::kGasolina;
using testing_support::SpedRecords;

class NotaDoPedidoNoSpedTest : public invoicing_test::PedidoTest {
protected:
  std::vector<std::string> Sped() {
    taxfiles::screens::TOpcoesSpedFiscal o;
    o.Empresa = 1;
    o.DtIni = rtl::TDateTime::EncodeDate(2024, 3, 1);
    o.DtFim = rtl::TDateTime::EncodeDate(2024, 3, 31);
    o.Pasta = TempFolder();
    taxfiles::screens::TGeracaoSpedFiscal geracao(Conn(), o);
    auto linhas = testing_support::SpedFileLines(geracao.Gerar());
    testing_support::CheckSpedFrame(linhas);
    return linhas;
  }
};

TEST_F(NotaDoPedidoNoSpedTest, VendaAPrazoComSeusResumos) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  // The diesel was taxed before (CST 60).
  Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_CST = '60', ICMS_ALIQ = 0 WHERE ID = :ID", {{"ID", int(kDieselS10)}});
  Forma(5, 1, "DINHEIRO", 50);
  Forma(5, 2, "VALE", 28.5);
  Parcela(5, 901, 2, rtl::TDateTime::EncodeDate(2027, 1, 15), 28.5);
  const int h = invoicing::TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  Autorizada(h);

  const auto linhas = Sped();

  const auto c100 = SpedRecords(linhas, "C100");
  ASSERT_EQ(c100.size(), 1u);
  const std::string chave = Valor("SELECT CCHAVENFE FROM TNOTA").AsString();
  EXPECT_EQ(c100[0].at(8), chave.substr(chave.size() - 44));
  EXPECT_EQ(c100[0].at(9), "15032024") << "issued when it was sent";
  EXPECT_EQ(c100[0].at(11), "78,50");
  EXPECT_EQ(c100[0].at(12), "1") << "on credit";
  EXPECT_EQ(c100[0].at(25), "0,31") << "the lubricant's PIS";

  const auto c190 = SpedRecords(linhas, "C190");
  ASSERT_EQ(c190.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{c190[0].at(1), c190[0].at(2), c190[0].at(3), c190[0].at(4), c190[0].at(5),
                                      c190[0].at(6)}),
            (std::vector<std::string>{"000", "5102", "18,00", "18,50", "18,50", "3,33"}));
  EXPECT_EQ((std::vector<std::string>{c190[1].at(1), c190[1].at(2), c190[1].at(4), c190[1].at(6)}),
            (std::vector<std::string>{"060", "5102", "60,00", "0,00"}));
}

// The station's gasoline under CST 61 with the single-phase table the
// program ships (1,57 per litre from 2026): 40 litres sold at the desk carry
// 62,80 of ICMS charged before, in the item and in the note's totals, which
// the authority's stand-in checks against the official schema.
TEST_F(NotaDoPedidoNoSpedTest, GasolinaMonofasicaNaNotaENoSped) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  core::AtualizarDadosReferencia(Conn());
  Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_ORIG = '0', ICMS_CST = '61', ICMS_ALIQ = 0, PIS_CST = '04', "
                 "COFINS_CST = '04', EAN = 'SEM GTIN', UNIDADE = 'LT' WHERE ID = :ID",
                 {{"ID", int(kGasolina)}});
  Pedido(8, {{"DATA_PAG", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 0, 0)}});
  Linha(8, 1, kGasolina, 40, 6.29, {{"TOTAL", 251.6}, {"UN", "LT"}});
  Forma(8, 1, "DINHEIRO", 251.6);
  const int h = invoicing::TNFeDoPedido(NFE()).Gerar({8, "P"}, 5656);
  EXPECT_DOUBLE_EQ(Valor("SELECT NICMSMONORET_ALIQ FROM TNOTAITEM").AsFloat(), 1.57);
  EXPECT_DOUBLE_EQ(Valor("SELECT NICMSMONORET_VALOR FROM TNOTAITEM").AsFloat(), 62.8);
  EXPECT_DOUBLE_EQ(Valor("SELECT NTVICMSMONORET FROM TNOTA").AsFloat(), 62.8);
  const std::string xml = Autorizada(h);
  EXPECT_NE(xml.find("<ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>40.0000</qBCMonoRet>"
                     "<adRemICMSRet>1.5700</adRemICMSRet><vICMSMonoRet>62.80</vICMSMonoRet></ICMS61>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<qBCMonoRet>40.00</qBCMonoRet><vICMSMonoRet>62.80</vICMSMonoRet><vProd>251.60</vProd>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<cProdANP>320102001</cProdANP>"), std::string::npos) << xml;

  // Its purchase from the distributor, under CST 61 as well.
  Inserir("TNOTA", {{"HANDLE", 900}, {"CTIPONFE", "2"}, {"ID_CONTRIBUINTE", 1}, {"FK_CLIENTE", int(kEmpresaPR)},
                    {"CMODELONF", "55"}, {"NUMERONF", "7001"}, {"NSERIE", "1"},
                    {"CCHAVENFE", "41240311444777000161550010000070011000070010"},
                    {"DDATAEMIT", rtl::TDateTime::EncodeDate(2024, 3, 10)},
                    {"DDATAENTSAIDA", rtl::TDateTime::EncodeDate(2024, 3, 11)}, {"NINDFORMAPAGAMENTO", 1},
                    {"CMODFRETE", "9"}, {"NTVPROD_SERV", 5500.0}, {"NTVNF", 5500.0}, {"NTVICMSMONORET", 1570.0}});
  Inserir("TNOTAITEM", {{"HANDLE", 901}, {"TNOTA", 900}, {"ID_CONTRIBUINTE", 1}, {"NORDEMITEM", 1},
                        {"FK_PRODUTO", int(kGasolina)}, {"CDESCRICAOPRODUTO", "GASOLINA C COMUM"},
                        {"NQTDECOMERCIALIZADA", 1000.0}, {"CUNIDADECOMERCIAL", "LT"}, {"NVLRBRUTOPRODUTO", 5500.0},
                        {"CICMS_ORIG", "0"}, {"CICMS_CST", "61"}, {"CCFOP", "1653"}, {"NICMSMONORET_ALIQ", 1.57},
                        {"NICMSMONORET_VALOR", 1570.0}});

  const auto linhas = Sped();
  const auto c170 = SpedRecords(linhas, "C170");
  ASSERT_EQ(c170.size(), 1u);
  EXPECT_EQ((std::vector<std::string>{c170[0].at(2), c170[0].at(9), c170[0].at(10), c170[0].at(14)}),
            (std::vector<std::string>{std::to_string(int(kGasolina)), "061", "1653", "0,00"}));
  std::vector<std::vector<std::string>> resumos;
  for (const auto& r : SpedRecords(linhas, "C190")) resumos.push_back({r.at(1), r.at(2), r.at(4), r.at(6)});
  EXPECT_EQ(resumos, (std::vector<std::vector<std::string>>{{"061", "1653", "5500,00", "0,00"},
                                                            {"061", "5656", "251,60", "0,00"}}));
}

// The same station under the Simples Nacional (CRT 1, CSOSN 102): the
// lubricant, taxed at 18 % in its registration, goes out in the CSOSN group
// without ICMS of its own, and the gasoline keeps its single-phase group.
// The note's totals carry no ICMS, the authority's stand-in accepts it, and
// month's EFD ICMS/IPI and SEF II show it as the note does: no ICMS in their
// summaries, shares and items, and nothing to pay in the assessment.
TEST_F(NotaDoPedidoNoSpedTest, SimplesNacionalNaNotaENoSped) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  core::AtualizarDadosReferencia(Conn());
  Empresa({{"REGIME", 1}});
  Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_ORIG = '0', ICMS_CST = '61', ICMS_ALIQ = 0, PIS_CST = '04', "
                 "COFINS_CST = '04', EAN = 'SEM GTIN', UNIDADE = 'LT' WHERE ID = :ID",
                 {{"ID", int(kGasolina)}});
  Pedido(9, {{"DATA_PAG", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 0, 0)}});
  Linha(9, 1, kGasolina, 40, 6.29, {{"TOTAL", 251.6}, {"UN", "LT"}});
  Linha(9, 2, invoicing_test::kOleo, 2, 10, {{"TOTAL", 20.0}});
  Forma(9, 1, "DINHEIRO", 271.6);
  const int h = invoicing::TNFeDoPedido(NFE()).Gerar({9, "P"}, 5656);
  const std::string xml = Autorizada(h);
  for (const char* trecho :
       {"<CRT>1</CRT>", "<ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>40.0000</qBCMonoRet>",
        "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", "<ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS>",
        "<qBCMonoRet>40.00</qBCMonoRet><vICMSMonoRet>62.80</vICMSMonoRet>"})
    EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;

  const auto linhas = Sped();
  std::vector<std::vector<std::string>> resumos;
  for (const auto& r : SpedRecords(linhas, "C190")) resumos.push_back({r.at(1), r.at(2), r.at(5), r.at(6)});
  std::sort(resumos.begin(), resumos.end());
  EXPECT_EQ(resumos, (std::vector<std::vector<std::string>>{{"000", "5656", "0,00", "0,00"},
                                                            {"061", "5656", "0,00", "0,00"}}));
  const auto c100 = SpedRecords(linhas, "C100");
  ASSERT_EQ(c100.size(), 1u);
  EXPECT_EQ(c100[0].at(21), "0,00") << "the document's ICMS";
  const auto e110 = SpedRecords(linhas, "E110");
  ASSERT_EQ(e110.size(), 1u);
  EXPECT_EQ(e110[0].at(1), "0,00") << "debits";
  EXPECT_EQ(e110[0].at(12), "0,00") << "to pay";
  EXPECT_EQ(e110[0].at(13), "0,00") << "carried forward";

  // The SEF II books it alike: the ICMS book's shares and the extract of the
  // note and its items without ICMS.
  taxfiles::screens::TOpcoesSEF o;
  o.Empresa = 1;
  o.DtIni = rtl::TDateTime::EncodeDate(2024, 3, 1);
  o.DtFim = rtl::TDateTime::EncodeDate(2024, 3, 31);
  o.Pasta = TempFolder();
  o.BlocoE = true;
  for (const auto conteudo : {o.Conteudo, taxfiles::sef::TSEFIIConteudArquivo::caExtratodocfiscais}) {
    o.Conteudo = conteudo;
    taxfiles::sef::TFiscSEF2 sef;
    const auto sefII = testing_support::SpedFileLines(taxfiles::screens::TGeracaoSEF(Conn(), o).Gerar(sef));
    for (const auto& r : SpedRecords(sefII, "E025"))
      EXPECT_EQ((std::vector<std::string>{r.at(4), r.at(6)}), (std::vector<std::string>{"0,00", "0,00"})) << r.at(3);
    for (const auto& r : SpedRecords(sefII, "C020"))
      EXPECT_EQ((std::vector<std::string>{r.at(21), r.at(22)}), (std::vector<std::string>{"0,00", "0,00"}));
    for (const auto& r : SpedRecords(sefII, "C300"))
      EXPECT_EQ((std::vector<std::string>{r.at(12), r.at(14)}), (std::vector<std::string>{"0,00", "0,00"})) << r.at(2);
    const bool extrato = conteudo == taxfiles::sef::TSEFIIConteudArquivo::caExtratodocfiscais;
    EXPECT_FALSE(SpedRecords(sefII, extrato ? "C300" : "E025").empty());
  }
}

// The regime is the company record's: the change another terminal saves is
// what this terminal's next note follows, without a new login, and the
// month's file files each note under the regime it was issued with.
TEST_F(NotaDoPedidoNoSpedTest, RegimeQueOutroTerminalGravaValeNaProximaNota) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  Dm().ConferirEmpresa();  // the company as this terminal read it at its start
  const auto nota = [this](long long pedido) {
    Pedido(pedido, {{"DATA_PAG", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 10, 0, 0)}});
    Linha(pedido, 1, invoicing_test::kOleo, 2, 10, {{"TOTAL", 20.0}});
    Forma(pedido, 1, "DINHEIRO", 20.0);
    return Autorizada(invoicing::TNFeDoPedido(NFE()).Gerar({pedido, "P"}, 5102));
  };
  const std::string normal = nota(11);
  EXPECT_NE(normal.find("<CRT>3</CRT>"), std::string::npos);
  EXPECT_NE(normal.find("<ICMS00>"), std::string::npos);
  const testing_support::TRespostaTerminal r =
      testing_support::OutroTerminal(MainParams(), {"empresa", "REGIME", "1"}, TempFolder());
  ASSERT_EQ(r.Codigo, 0) << r.Saida;
  const std::string simples = nota(12);
  EXPECT_NE(simples.find("<CRT>1</CRT>"), std::string::npos) << simples;
  EXPECT_NE(simples.find("<ICMSSN102>"), std::string::npos) << simples;
  EXPECT_NE(simples.find("<ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS>"), std::string::npos) << simples;

  std::map<int, std::string> icms;  // NUM_DOC → VL_ICMS
  for (const auto& c : SpedRecords(Sped(), "C100")) icms[std::stoi(c.at(7))] = c.at(21);
  ASSERT_EQ(icms.size(), 2u);
  EXPECT_EQ(icms.begin()->second, "3,60") << "the first note, under the normal regime";
  EXPECT_EQ(icms.rbegin()->second, "0,00") << "the second, under the Simples Nacional";
}

}  // namespace
