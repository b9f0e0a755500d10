// The SEF II / eDoc file of the seeded month: the ICMS book's documents and
// their CFOP shares, the fuel book, the inventory and the registrations the
// blocks reference, checked line by line and against the hand-computed
// figures of the month.

#include "taxfiles/geracao/GeracaoSEF.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/db/Params.h"
#include "taxfiles/geracao/GeracaoSpedFiscal.h"
#include "taxfiles/sef/FiscSEF2.h"
#include "taxfiles/sef/tests/SefTestSupport.h"
#include "tests/fiscal/MesPosto.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::screens {
namespace {

namespace mes = testing_fiscal::mes_posto;
using testing_support::SpedNumber;
using testing_support::SpedRecords;
using Linhas = std::vector<std::string>;

class GeracaoSEFTest : public testing_fiscal::MesPostoTest {
protected:
  TOpcoesSEF Opcoes() const {
    TOpcoesSEF o;
    o.Empresa = mes::kEmpresa;
    o.DtIni = mes::Inicio();
    o.DtFim = mes::Fim();
    o.Pasta = TempFolder();
    return o;
  }
  Linhas Gerar(const TOpcoesSEF& o) {
    TGeracaoSEF geracao(Conn(), o);
    arquivo_ = geracao.Gerar(sef_);
    const Linhas linhas = testing_support::SpedFileLines(arquivo_);
    testing_support::CheckSpedFrame(linhas);
    sef::CheckLayout(linhas);
    return linhas;
  }
  static std::set<std::string> Campo(const Linhas& linhas, const char* registro, std::size_t campo) {
    std::set<std::string> valores;
    for (const auto& r : SpedRecords(linhas, registro)) valores.insert(r.at(campo));
    return valores;
  }

  sef::TFiscSEF2 sef_;
  std::string arquivo_;
};

// One E020 per document and, under it, one E025 per CFOP and rate with the
// items' sums: the month's hand-computed shares; cancelled and denied
// documents by their identification only.
TEST_F(GeracaoSEFTest, OLivroDeApuracaoTemUmaParcelaPorCfopDeCadaDocumento) {
  TOpcoesSEF o = Opcoes();
  o.BlocoE = true;
  const Linhas linhas = Gerar(o);
  EXPECT_EQ(std::filesystem::path(arquivo_).filename().string(), "SEF_01032024_31032024.txt");

  struct Soma {
    double operacao = 0, base = 0, icms = 0, aliquota = 0;
  };
  std::map<std::pair<std::string, std::string>, Soma> esperado, escrito;
  for (const auto& r : mes::kResumos) {
    auto& s = esperado[{r.documento, r.cfop}];
    s.operacao += r.operacao, s.base += r.base, s.icms += r.icms, s.aliquota = r.aliquota;
  }
  std::map<std::string, std::vector<std::string>> documentos;
  std::string documento;
  for (const auto& l : linhas) {
    const auto f = testing_support::SpedFields(l);
    if (f.at(0) == "E020") {
      documento = f.at(7);
      documentos[documento] = f;
    } else if (f.at(0) == "E025") {
      auto& s = escrito[{documento, f.at(3)}];
      s.operacao += SpedNumber(f.at(1)), s.base += SpedNumber(f.at(4)), s.icms += SpedNumber(f.at(6));
      s.aliquota = SpedNumber(f.at(5));
    }
  }
  ASSERT_EQ(escrito.size(), esperado.size());
  for (const auto& [chave, s] : esperado) {
    SCOPED_TRACE(chave.first + " " + chave.second);
    const Soma& e = escrito[chave];
    EXPECT_DOUBLE_EQ(e.operacao, s.operacao);
    EXPECT_DOUBLE_EQ(e.base, s.base);
    EXPECT_DOUBLE_EQ(e.icms, s.icms);
    EXPECT_DOUBLE_EQ(e.aliquota, s.aliquota);
  }
  // 5001 (issued on 29 February, in on 1 March) and 7001, NF-e 101 to 104,
  // NFC-e 501 to 504.
  EXPECT_EQ(documentos.size(), 10u);
  EXPECT_EQ(documentos.at("5001").at(9), "29022024") << "issued";
  EXPECT_EQ(documentos.at("5001").at(10), "01032024") << "in";
  EXPECT_EQ(documentos.at("101").at(15), "170,00");
  EXPECT_EQ(documentos.at("101").at(17), "100,00");
  EXPECT_EQ(documentos.at("101").at(18), "18,00");
  EXPECT_EQ(documentos.at("101").at(14), "1") << "on credit";
  EXPECT_EQ(documentos.at("7001").at(1), "0") << "an entry";
  EXPECT_EQ(documentos.at("7001").at(12), "EA10");
  EXPECT_EQ(documentos.at("102").at(12), "SP10");
  EXPECT_EQ(documentos.at("103").at(5), "90");
  EXPECT_EQ(documentos.at("103").at(15), "0,00");
  EXPECT_EQ(documentos.at("104").at(5), "80") << "denied";
  EXPECT_EQ(documentos.at("504").at(5), "90");
  EXPECT_EQ(documentos.at("502").at(4), "65");
  EXPECT_EQ(documentos.at("502").at(3), "") << "no participant on a consumer invoice";
  EXPECT_EQ(documentos.at("502").at(15), "40,00") << "the cancelled item left out";

  // The registrations are what the blocks reference.
  EXPECT_EQ(Campo(linhas, "0150", 1), (std::set<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(SpedRecords(linhas, "0200").empty());
  EXPECT_EQ(Campo(linhas, "0400", 1), (std::set<std::string>{"1403", "1652", "5102", "5656"}));
  const auto r0000 = SpedRecords(linhas, "0000").at(0);
  EXPECT_EQ(r0000.at(13), "0");
  EXPECT_EQ(r0000.at(14), "20");
  const auto contador = SpedRecords(linhas, "0100").at(0);
  EXPECT_EQ(contador.at(6).find_first_not_of("0123456789"), std::string::npos) << contador.at(6);
}

// The fuel book's days with their tanks, the fuel received into each tank
// and the nozzle readings; the inventory from the lines written; every
// registration the blocks reference.
TEST_F(GeracaoSEFTest, LivroDeCombustiveisEInventario) {
  TOpcoesSEF o = Opcoes();
  o.BlocoF = true;
  o.BlocoH = true;
  const Linhas linhas = Gerar(o);

  const auto dias = SpedRecords(linhas, "F215");
  ASSERT_EQ(dias.size(), 3u) << "petrol on 1 and 2 March, diesel on 1 March";
  EXPECT_EQ(dias.at(0).at(7), "16767,500") << "the closing stock";
  EXPECT_EQ(dias.at(0).at(8), "2,500") << "the day's net loss";
  EXPECT_EQ(dias.at(0).at(9), "");
  EXPECT_EQ(SpedRecords(linhas, "F220").size(), 5u);
  // Each tank line carries its closing stock from the fuel book, whose tank
  // numbers are three digits where the station's tanks are numbers; the
  // tanks and nozzles are filed as three digits, as in the EFD ICMS/IPI.
  std::multiset<std::string> fechamentos;
  for (const auto& r : SpedRecords(linhas, "F220")) fechamentos.insert(r.at(1) + "=" + r.at(5));
  EXPECT_EQ(fechamentos, (std::multiset<std::string>{"001=10815,000", "003=5952,500", "002=4890,000",
                                                     "001=10615,000", "003=5952,500"}));
  for (const auto& r : SpedRecords(linhas, "F230")) EXPECT_EQ(r.at(2).size(), 3u) << r.at(2);
  std::vector<std::string> volumes;
  for (const auto& r : SpedRecords(linhas, "F225")) volumes.push_back(r.at(13));
  EXPECT_EQ(volumes, (std::vector<std::string>{"6000,000", "4000,000", "5000,000"}));
  EXPECT_EQ(SpedRecords(linhas, "F205").size(), 2u);
  EXPECT_EQ(SpedRecords(linhas, "F210").size(), 2u);
  EXPECT_FALSE(SpedRecords(linhas, "F230").empty());

  // The inventory of 31 March as the EFD ICMS/IPI takes it, at cost: petrol
  // 16,000 L x 5.00 from the day's snapshot (the book has no page that day),
  // lubricant 20 x 18.00 and soft drink (10 + 5) x 2.00; diesel, out of
  // stock, is no line.
  const auto itens = SpedRecords(linhas, "H030");
  ASSERT_EQ(itens.size(), static_cast<std::size_t>(mes::kItensInventario));
  EXPECT_EQ(itens.at(0).at(9), "80000,00");
  EXPECT_EQ(itens.at(1).at(6), "UN");
  EXPECT_EQ(itens.at(1).at(9), "360,00");
  EXPECT_EQ(itens.at(2).at(9), "30,00");
  EXPECT_DOUBLE_EQ(SpedNumber(SpedRecords(linhas, "H020").at(0).at(3)), mes::kInventarioCusto);
  EXPECT_EQ(SpedRecords(linhas, "H040").at(0).at(2), "80390,00");
  EXPECT_EQ(SpedRecords(linhas, "H050").at(0).at(2), "80390,00");
  EXPECT_EQ(Campo(linhas, "H060", 2), (std::set<std::string>{"80000,00", "360,00", "30,00"}));

  EXPECT_EQ(Campo(linhas, "0150", 1), (std::set<std::string>{"Informante"}));
  EXPECT_EQ(Campo(linhas, "0200", 1), (std::set<std::string>{"1", "2", "3", "4"}));
}

// A negative volume of the fuel book stops the run on the row where the EFD
// ICMS/IPI stops, naming the day, the tank and the field; no file is left.
TEST_F(GeracaoSEFTest, VolumeNegativoDoLivroParaComoNaEfd) {
  Conn().ExecSQL("UPDATE LMC_ABERTURA SET QTD = -20 WHERE CODIGO_LMC = 3");
  TOpcoesSpedFiscal efd;
  efd.Empresa = mes::kEmpresa;
  efd.DtIni = mes::Inicio();
  efd.DtFim = mes::Fim();
  efd.Pasta = TempFolder() + "/EFD";
  std::string naEfd;
  try {
    TGeracaoSpedFiscal(Conn(), efd).Gerar();
  } catch (const EGeracaoInterrompida& e) {
    naEfd = e.what();
  }
  ASSERT_EQ(naEfd.rfind("Registro 1310 do LMC de 01/03/2024, tanque ", 0), 0u) << naEfd;
  // The same words with the layout's own record and field.
  std::string esperado = naEfd;
  esperado.replace(esperado.find("1310"), 4, "F220");
  esperado.replace(esperado.find("ESTQ_ABERT"), 10, "VOL_INI");

  TOpcoesSEF o = Opcoes();
  o.BlocoF = true;
  try {
    TGeracaoSEF(Conn(), o).Gerar(sef_);
    ADD_FAILURE() << "written";
  } catch (const EGeracaoInterrompida& e) {
    EXPECT_EQ(std::string(e.what()), esperado);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(TempFolder()) / "SEF_01032024_31032024.txt"));
}

// A nature's description is cut at the layout's 60 characters, never inside
// one: the 60th is the whole "ç" of its two bytes.
TEST_F(GeracaoSEFTest, DescricaoDaNaturezaCortadaEmCaracteres) {
  const std::string descricao = std::string(59, 'X') + "ção de mercadoria adquirida para comercialização";
  Conn().ExecSQL("DELETE FROM TCFOP WHERE CFOP = 5102");
  Conn().ExecSQL("INSERT INTO TCFOP (CFOP, CDESCRICAO) VALUES (5102, :D)", {{"D", descricao}});
  TOpcoesSEF o = Opcoes();
  o.BlocoE = true;
  const Linhas linhas = Gerar(o);
  std::string escrita;
  for (const auto& r : SpedRecords(linhas, "0400"))
    if (r.at(1) == "5102") escrita = r.at(2);
  EXPECT_EQ(escrita, std::string(59, 'X') + "ç");
}

// The eDoc extract: block C with one C020 per note and one C300 per item; a
// rectifying file says so.
TEST_F(GeracaoSEFTest, ExtratoEDocTemUmItemPorLinhaDaNota) {
  TOpcoesSEF o = Opcoes();
  o.Conteudo = sef::TSEFIIConteudArquivo::caExtratodocfiscais;
  o.Finalidade = sef::TSEFIICodFinalidade::raRetificado;
  const Linhas linhas = Gerar(o);
  const auto r0000 = SpedRecords(linhas, "0000").at(0);
  EXPECT_EQ(r0000.at(13), "2");
  EXPECT_EQ(r0000.at(14), "91");
  EXPECT_EQ(SpedRecords(linhas, "C020").size(), 6u);
  const auto itens = SpedRecords(linhas, "C300");
  ASSERT_EQ(itens.size(), 7u) << "5001, 7001 and 101 with two items, 102 with one";
  std::map<std::string, std::vector<std::string>> porCfop;
  for (const auto& i : itens) porCfop[i.at(11)] = i;
  EXPECT_EQ(porCfop.at("5102").at(8), "100,00");
  EXPECT_EQ(porCfop.at("5102").at(13), "18,00");
  EXPECT_EQ(porCfop.at("5102").at(14), "18,00");
  EXPECT_EQ(porCfop.at("5102").at(10), "000");
  EXPECT_EQ(Campo(linhas, "0200", 1), (std::set<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(Campo(linhas, "0150", 1), (std::set<std::string>{"1", "2", "3", "4"}));
}

// A fiscal printer's reduction: its sales per CFOP and rate from the day's
// coupons of that printer, not a fixed rate.
TEST_F(GeracaoSEFTest, ReducaoZComAliquotasDosItens) {
  db::TParams dia;
  dia.Add("DIA").SetAsDate(rtl::TDateTime::EncodeDate(2024, 3, 5));
  Conn().ExecSQL(
      "INSERT INTO CF_RZ (SERIAL, DATA_MOVIMENTO, CRO, CRZ, COO_INICIAL, COO_FINAL, GT_INICIAL, GT_FINAL, VENDABRUTA) "
      "VALUES ('ECF01', :DIA, '1', 12, 2001, 2001, 1000, 1030, 30)",
      dia);
  Conn().ExecSQL(
      "INSERT INTO CF_CUPOM (COO, SERIAL, ID_CONTRIBUINTE, DATA_MOVIMENTO, CANCELADO, ECF_TIPO) "
      "VALUES (2001, 'ECF01', 1, :DIA, 'N', 'ECF')",
      dia);
  Conn().ExecSQL(
      "INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VALOR_LIQ, ALIQ, CANCELADO) VALUES "
      "(2001, 'ECF01', 1, 4, 4, 5, 20, 18, 'N'), (2001, 'ECF01', 2, 3, 1, 10, 10, 0, 'N')");
  TOpcoesSEF o = Opcoes();
  o.BlocoE = true;
  const Linhas linhas = Gerar(o);
  const auto z = SpedRecords(linhas, "E060");
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z.at(0).at(16), "30,00");
  EXPECT_EQ(z.at(0).at(17), "20,00");
  EXPECT_EQ(z.at(0).at(18), "3,60");
  const auto parcelas = SpedRecords(linhas, "E065");
  ASSERT_EQ(parcelas.size(), 1u);
  EXPECT_EQ(parcelas.at(0).at(1), "5102");
  EXPECT_EQ(parcelas.at(0).at(3), "18,00");
  EXPECT_EQ(parcelas.at(0).at(4), "3,60");
}

// A failed run (an output folder that cannot be made) leaves the writer
// ready: the next run writes a whole file of its own, and so does a run for
// another period.
TEST_F(GeracaoSEFTest, CadaExecucaoEscreveSeuArquivo) {
  TOpcoesSEF o = Opcoes();
  o.Pasta = TempFolder() + "/FISCAL";
  testing_support::WriteFile(o.Pasta, "não é uma pasta");
  TGeracaoSEF falha(Conn(), o);
  EXPECT_ANY_THROW(falha.Gerar(sef_));
  o = Opcoes();
  o.BlocoE = true;
  const Linhas marco = Gerar(o);
  o.DtIni = rtl::TDateTime::EncodeDate(2024, 2, 1);
  o.DtFim = rtl::TDateTime::EncodeDate(2024, 2, 29);
  const Linhas fevereiro = Gerar(o);
  EXPECT_EQ(std::filesystem::path(arquivo_).filename().string(), "SEF_01022024_29022024.txt");
  EXPECT_EQ(SpedRecords(fevereiro, "E020").size(), 0u) << "the fuel load issued on 29 February came in on 1 March";
  EXPECT_EQ(SpedRecords(marco, "E020").size(), 10u);
}

// Negative amounts and quantities of a document, which the layout does not
// take, stop the run naming the record, the document and the field; the
// writer's own reports name their document too.
TEST_F(GeracaoSEFTest, ValoresNegativosParamENomeiamODocumento) {
  struct Caso {
    const char* dado;
    const char* mensagem;
    bool extrato = false;  // the notes' items are in the extract's block C
  };
  const Caso casos[] = {
      {"UPDATE TNOTA SET NTVFRETE = -1 WHERE NUMERONF = 101",
       "Registro C020 da NF-e 101 série 1: campo VL_FRT: valor negativo (-1,00), que o leiaute não aceita. Corrija o "
       "documento e gere o arquivo de novo.",
       true},
      {"UPDATE TNOTAITEM SET NQTDECOMERCIALIZADA = -2 WHERE TNOTA = 11 AND NORDEMITEM = 2",
       "Registro C300 (item 2) da NF-e 101 série 1: campo QTD: valor negativo (-2,00), que o leiaute não aceita. "
       "Corrija o documento e gere o arquivo de novo.",
       true},
      {"UPDATE CF_CUPOM_ITEM SET VALOR_LIQ = -40 WHERE COO = 1002 AND SERIAL = 'NFCE01' AND ITEM = 2",
       "Registro E020 da NFC-e 502 série 1 (cupom 1002): campo VL_CONT: valor negativo (-30,00), que o leiaute não "
       "aceita. Corrija o documento e gere o arquivo de novo."},
  };
  TOpcoesSEF livro = Opcoes(), extrato = Opcoes();
  livro.BlocoE = true;
  extrato.Conteudo = sef::TSEFIIConteudArquivo::caExtratodocfiscais;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.dado);
    Conn().StartTransaction();
    Conn().ExecSQL(caso.dado);
    const TOpcoesSEF& o = caso.extrato ? extrato : livro;
    try {
      TGeracaoSEF(Conn(), o).Gerar(sef_);
      ADD_FAILURE() << "written";
    } catch (const EGeracaoInterrompida& e) {
      EXPECT_EQ(std::string(e.what()), caso.mensagem);
    }
    Conn().Rollback();
  }

  Linhas avisos;
  sef_.SetOnError([&avisos](const std::string& m) { avisos.push_back(m); });
  Conn().ExecSQL("UPDATE TNOTAITEM SET CUNIDADECOMERCIAL = NULL WHERE TNOTA = 11 AND NORDEMITEM = 2");
  TGeracaoSEF(Conn(), extrato).Gerar(sef_);
  const char* const aviso = "Registro C300 da NF-e de saída 101 série 1, campo UNID: campo obrigatório não informado.";
  EXPECT_EQ(std::count(avisos.begin(), avisos.end(), aviso), 1) << testing::PrintToString(avisos);
}

// Its layout takes a period from the first day of a month to the last day of
// a month (several months stand), ending not after today: any other is
// refused before a file is written, saying what to correct.
TEST_F(GeracaoSEFTest, PeriodoQueOLeiauteRecusaNaoGeraArquivo) {
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  const testing_fiscal::TMes mesCorrente = testing_fiscal::MesDeHoje();
  const rtl::TDateTime esteMes = mesCorrente.Inicio(), fimDesteMes = mesCorrente.Fim();
  const auto dia = [](int a, int m, int d) { return rtl::TDateTime::EncodeDate(a, m, d); };
  const testing_fiscal::TPeriodoRecusado casos[] = {
      {dia(2024, 3, 2), dia(2024, 3, 31),
       "O período de 02/03/2024 a 31/03/2024 não vai do primeiro dia de um mês ao último dia de um mês, como o leiaute "
       "do SEF II pede. Corrija o período e gere o arquivo de novo."},
      {dia(2024, 3, 1), dia(2024, 3, 30),
       "O período de 01/03/2024 a 30/03/2024 não vai do primeiro dia de um mês ao último dia de um mês, como o leiaute "
       "do SEF II pede. Corrija o período e gere o arquivo de novo."},
      {dia(2024, 3, 31), dia(2024, 3, 1),
       "O período termina antes de começar: a data final (01/03/2024) é anterior à data inicial (31/03/2024). "
       "Corrija o período e gere o arquivo de novo."},
  };
  std::vector<testing_fiscal::TPeriodoRecusado> todos(std::begin(casos), std::end(casos));
  if (hoje.Value() != fimDesteMes.Value())
    todos.push_back({esteMes, fimDesteMes,
                     "O período de " + rtl::DateToStr(esteMes) + " a " + rtl::DateToStr(fimDesteMes) +
                         " termina depois de hoje (" + rtl::DateToStr(hoje) +
                         "), e o leiaute do SEF II não aceita uma data final posterior à data atual. Corrija o período "
                         "e gere o arquivo de novo."});
  for (const auto& c : todos) {
    TOpcoesSEF o = Opcoes();
    o.DtIni = c.inicio;
    o.DtFim = c.fim;
    try {
      TGeracaoSEF(Conn(), o).Gerar(sef_);
      ADD_FAILURE() << c.mensagem;
    } catch (const EGeracaoInterrompida& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
    EXPECT_EQ(testing_support::ArquivosTxt(TempFolder()), std::vector<std::string>{}) << c.mensagem;
  }
  // Two whole months stand.
  TOpcoesSEF o = Opcoes();
  o.DtIni = dia(2024, 2, 1);
  EXPECT_NO_THROW(Gerar(o));
}

}  // namespace
}  // namespace taxfiles::screens
