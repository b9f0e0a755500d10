#include "taxfiles/geracao/GeracaoSpedFiscal.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Leitor.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "tests/fiscal/MesPosto.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::screens {
namespace {

namespace mes = testing_fiscal::mes_posto;
using testing_support::SpedFileLines;
using testing_support::SpedNumber;
using testing_support::SpedRecords;
using Registros = std::vector<std::vector<std::string>>;

class GeracaoSpedFiscalTest : public testing_fiscal::MesPostoTest {
protected:
  TOpcoesSpedFiscal Opcoes() const {
    TOpcoesSpedFiscal o;
    o.Empresa = mes::kEmpresa;
    o.DtIni = mes::Inicio();
    o.DtFim = mes::Fim();
    o.BlocoH = true;
    o.DataInventario = mes::DataInventario();
    o.ValorInventario = TValorInventario::PrecoCusto;
    o.Pasta = TempFolder();
    return o;
  }

  // Generates the file and reads it back, checking its frame line by line.
  std::vector<std::string> Gerar(const TOpcoesSpedFiscal& opcoes) {
    TGeracaoSpedFiscal geracao(Conn(), opcoes);
    geracao.Status = [this](const std::string& linha) { status.push_back(linha); };
    arquivo = geracao.Gerar();
    verificacoes = geracao.Verificacoes();
    auto linhas = SpedFileLines(arquivo);
    testing_support::CheckSpedFrame(linhas);
    testing_support::CheckSpedFieldCounts(linhas, testing_support::EfdIcmsIpiFieldCounts());
    testing_support::CheckSpedOrderAndDecimals(linhas, "0BCDEGHK19", 2, testing_support::EfdIcmsIpiOwnDecimals());
    return linhas;
  }

  static std::set<std::string> Campo(const Registros& registros, std::size_t campo) {
    std::set<std::string> out;
    for (const auto& r : registros) out.insert(r.at(campo));
    return out;
  }
  static double Soma(const Registros& registros, std::size_t campo) {
    double total = 0;
    for (const auto& r : registros) total += SpedNumber(r.at(campo));
    return total;
  }

  std::vector<std::string> status, verificacoes;
  std::string arquivo;
};

// The whole month: every block in order, block 0 listing exactly what the
// other blocks reference, the documents and their summaries, the ICMS
// assessment, the inventory and the fuel book as computed by hand.
TEST_F(GeracaoSpedFiscalTest, MesDoPostoConfereComOsNumerosCalculados) {
  const auto linhas = Gerar(Opcoes());
  EXPECT_EQ(std::filesystem::path(arquivo).filename().string(), "SpedFiscal_Auto Posto Trumo Ltda_01032024_31032024.txt");
  EXPECT_EQ(linhas.front(),
            "|0000|018|0|01032024|31032024|Auto Posto Trumo Ltda|11222333000181||PR|9012345663|4106902|123456||A|1|");

  // An ad-valorem contribution has no rate in reais.
  for (const auto& item : SpedRecords(linhas, "C170")) {
    if (item[2] == "4") {
      EXPECT_EQ((std::vector<std::string>{item[26], item[28], item[29]}),
                (std::vector<std::string>{"1,6500", "", "3,30"}));
    }
  }

  // Block 0: each participant, unit and item once, only the referenced ones.
  const auto participantes = SpedRecords(linhas, "0150");
  EXPECT_EQ(participantes.size(), static_cast<std::size_t>(mes::kParticipantes));
  EXPECT_EQ(Campo(participantes, 1), (std::set<std::string>{"1", "2", "3", "4", "5"}));
  for (const auto& p : participantes) {
    if (p[1] == "4") {
      EXPECT_EQ((std::vector<std::string>{p[4], p[5], p[6]}), (std::vector<std::string>{"", "52998224725", ""}));
    } else if (p[1] == "2") {
      EXPECT_EQ(p[6], "") << "IE exempt";
    }
  }
  EXPECT_EQ(Campo(SpedRecords(linhas, "0190"), 1), (std::set<std::string>{"CX", "L", "UN"}));
  EXPECT_EQ(Campo(SpedRecords(linhas, "0200"), 1), (std::set<std::string>{"1", "2", "3", "4"}));
  // The genre is the fuels' NCM chapter; the layout asks for it only on
  // primary products, so the oil and the soft drink leave it empty.
  std::map<std::string, std::string> generos;
  for (const auto& item : SpedRecords(linhas, "0200")) generos[item[1]] = item[9];
  EXPECT_EQ(generos, (std::map<std::string, std::string>{{"1", "27"}, {"2", "27"}, {"3", ""}, {"4", ""}}));
  EXPECT_EQ(SpedRecords(linhas, "0220"), (Registros{{"0220", "CX", "12,000000", ""}}));
  EXPECT_EQ(Campo(SpedRecords(linhas, "0206"), 1), (std::set<std::string>{"320102001", "820101034"}));
  EXPECT_EQ(SpedRecords(linhas, "0100").size(), 1u);

  // Block C: the documents filed, each summary per CST, CFOP and rate, and
  // each document's ICMS the sum of its summaries.
  const auto documentos = SpedRecords(linhas, "C100");
  EXPECT_EQ(documentos.size(), static_cast<std::size_t>(mes::kDocumentosC100));
  std::map<std::string, std::string> situacao;
  for (const auto& d : documentos) situacao[d[7]] = d[5];
  EXPECT_EQ(situacao, (std::map<std::string, std::string>{{"5001", "00"}, {"7001", "00"}, {"101", "00"},
                                                          {"102", "00"}, {"103", "02"}, {"104", "04"},
                                                          {"501", "00"}, {"502", "00"}, {"503", "00"},
                                                          {"504", "02"}}));
  std::map<std::string, Registros> resumos;
  std::map<std::string, double> icmsDocumento;
  std::string atual;
  for (const auto& linha : linhas) {
    const auto f = testing_support::SpedFields(linha);
    if (f[0] == "C100") atual = f[7], icmsDocumento[atual] = SpedNumber(f[21]);
    if (f[0] == "C190") resumos[atual].push_back(f);
  }
  std::map<std::string, Registros> esperados;
  for (const auto& r : mes::kResumos) {
    char aliq[32], opr[32], bc[32], icms[32];
    std::snprintf(aliq, sizeof aliq, "%.2f", r.aliquota);
    std::snprintf(opr, sizeof opr, "%.2f", r.operacao);
    std::snprintf(bc, sizeof bc, "%.2f", r.base);
    std::snprintf(icms, sizeof icms, "%.2f", r.icms);
    auto virgula = [](std::string s) { return s.replace(s.find('.'), 1, ","); };
    esperados[r.documento].push_back({"C190", r.cst, r.cfop, virgula(aliq), virgula(opr), virgula(bc), virgula(icms),
                                      "0,00", "0,00", "0,00", "0,00", ""});
  }
  for (auto& [documento, lista] : esperados) {
    auto obtidos = resumos[documento];
    std::sort(obtidos.begin(), obtidos.end());
    std::sort(lista.begin(), lista.end());
    EXPECT_EQ(obtidos, lista) << documento;
    EXPECT_NEAR(icmsDocumento[documento], Soma(lista, 6), 0.001) << documento;
  }
  for (const char* semResumo : {"103", "104", "504"}) EXPECT_FALSE(resumos.count(semResumo)) << semResumo;
  // The lubricant bought in boxes and the fuels with only their own tanks.
  EXPECT_EQ(SpedRecords(linhas, "C171"),
            (Registros{{"C171", "001", "6000,000"}, {"C171", "003", "4000,000"}, {"C171", "002", "5000,000"}}));

  // Block E: the ICMS of the documents, a credit carried forward.
  const auto apuracao = SpedRecords(linhas, "E110");
  ASSERT_EQ(apuracao.size(), 1u);
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][1]), mes::kDebitosIcms);
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][5]), mes::kCreditosIcms);
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][10]), 0);
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][12]), 0);
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][13]), mes::kSaldoCredorTransportar);

  // Block H: the inventory total is the sum of its lines.
  const auto inventario = SpedRecords(linhas, "H005");
  ASSERT_EQ(inventario.size(), 1u);
  const auto itens = SpedRecords(linhas, "H010");
  EXPECT_EQ(itens.size(), static_cast<std::size_t>(mes::kItensInventario));
  EXPECT_DOUBLE_EQ(SpedNumber(inventario[0][2]), mes::kInventarioCusto);
  EXPECT_NEAR(Soma(itens, 5), mes::kInventarioCusto, 0.001);
  EXPECT_EQ(inventario[0][3], "01");
  // One line per item: the soft drink's two variants (6 + 4 in the store) and
  // its warehouse stock (5) once.
  Registros refrigerante;
  for (const auto& h : itens)
    if (h[1] == "4") refrigerante.push_back(h);
  ASSERT_EQ(refrigerante.size(), 1u);
  EXPECT_EQ((std::vector<std::string>{refrigerante[0][3], refrigerante[0][5]}),
            (std::vector<std::string>{"15,000", "30,00"}));
  for (const auto& h : SpedRecords(linhas, "H020")) {
    if (h[1] == "000") {
      EXPECT_EQ(h, (std::vector<std::string>{"H020", "000", "30,00", "5,40"}));
    }
  }

  // Block 1: the fuel book per page, tank and nozzle, pumps and cards.
  EXPECT_EQ(SpedRecords(linhas, "1010")[0][3], "S");
  EXPECT_EQ(SpedRecords(linhas, "1010")[0][7], "S");
  EXPECT_EQ(SpedRecords(linhas, "1300").size(), static_cast<std::size_t>(mes::kPaginasLmc));
  EXPECT_EQ(SpedRecords(linhas, "1320").size(), static_cast<std::size_t>(mes::kBicosLmc));
  std::vector<std::vector<double>> tanques;
  for (const auto& t : SpedRecords(linhas, "1310")) {
    std::vector<double> v;
    for (std::size_t i = 2; i < t.size(); ++i) v.push_back(SpedNumber(t[i]));
    tanques.push_back(v);
  }
  std::vector<std::vector<double>> tanquesEsperados;
  for (const auto& t : mes::kTanques)
    tanquesEsperados.push_back({t.abertura, t.entradas, t.disponivel, t.saidas, t.escritural, t.perda, t.ganho,
                                t.fechamento});
  EXPECT_EQ(tanques, tanquesEsperados);
  for (const auto& p : SpedRecords(linhas, "1300")) {
    if (p[1] == "2") {
      EXPECT_EQ((std::vector<std::string>{p[3], p[8]}), (std::vector<std::string>{"0,000", "10,000"}));
    }
  }
  EXPECT_EQ(SpedRecords(linhas, "1350").size(), 2u);
  EXPECT_EQ(SpedRecords(linhas, "1360").size(), 3u);
  EXPECT_EQ(SpedRecords(linhas, "1370").size(), 4u);
  EXPECT_EQ(SpedRecords(linhas, "1601"), (Registros{{"1601", "5", "5", "0,00", "0,00", "335,00"}}));

  EXPECT_EQ(verificacoes, std::vector<std::string>{}) << "the writer's record checks pass";
  EXPECT_EQ(status.front(), "Início da Geração do Arquivo...");
  EXPECT_EQ(status.back(), "Arquivo Gerado...");
}

// A database whose book and note tanks were written with the short number
// ("1" where the book now writes "001"): the upgrade gives them the three
// digits, and the tank lines match the station's tanks again.
TEST_F(GeracaoSpedFiscalTest, LivroGravadoComNumeroCurtoDoTanqueAtualizado) {
  for (const char* tabela : {"LMC_ABERTURA", "LMC_FECHAMENTO", "LMC_COMPRA", "LMC_VENDA", "TNOTATANQUE"})
    Conn().ExecSQL(std::string("UPDATE ") + tabela + " SET NRTANQUE = CAST(CAST(NRTANQUE AS INTEGER) AS VARCHAR(3))");
  ASSERT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM LMC_ABERTURA WHERE NRTANQUE = '1'").AsInteger(), 3);
  Conn().ExecSQL("DELETE FROM SCHEMA_VERSION WHERE VERSAO = 1691");
  EXPECT_EQ(db::BringUpToDate(Conn(), db::DefaultSchemaFolder(), db::TSchemaSet::Main), std::vector<int>{1691});

  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM LMC_ABERTURA WHERE NRTANQUE = '001'").AsInteger(), 3);
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTATANQUE WHERE LENGTH(NRTANQUE) <> 3").AsInteger(), 0);
  std::vector<double> aberturas;
  for (const auto& t : SpedRecords(Gerar(Opcoes()), "1310")) aberturas.push_back(SpedNumber(t.at(2)));
  std::vector<double> esperadas;
  for (const auto& t : mes::kTanques) esperadas.push_back(t.abertura);
  EXPECT_EQ(aberturas, esperadas);
}

// Options: without block C, H and 1 the lists of block 0 shrink to what the
// remaining blocks reference; "zero ICMS on entries" clears the credits.
TEST_F(GeracaoSpedFiscalTest, OpcoesDosBlocos) {
  auto o = Opcoes();
  o.BlocoC = o.BlocoH = o.Bloco1 = false;
  o.Perfil = efd::TFiscIndPerfil::pfPerfilC;
  auto linhas = Gerar(o);
  EXPECT_TRUE(SpedRecords(linhas, "0150").empty());
  EXPECT_TRUE(SpedRecords(linhas, "0200").empty());
  EXPECT_EQ(SpedRecords(linhas, "0100").at(0).at(1), "Maria Contadora") << "0100 is filed under every profile";
  EXPECT_EQ(SpedRecords(linhas, "C001"), (Registros{{"C001", "1"}}));
  EXPECT_EQ(SpedRecords(linhas, "H001"), (Registros{{"H001", "1"}}));

  o = Opcoes();
  o.ZeraIcmsEntradas = true;
  o.ValorInventario = TValorInventario::PrecoVenda;
  linhas = Gerar(o);
  const auto apuracao = SpedRecords(linhas, "E110");
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][5]), 0);
  EXPECT_DOUBLE_EQ(SpedNumber(apuracao[0][12]), mes::kDebitosIcms);
  EXPECT_DOUBLE_EQ(SpedNumber(SpedRecords(linhas, "H005")[0][2]), mes::kInventarioVenda);
  for (const auto& item : SpedRecords(linhas, "C170")) EXPECT_EQ(item[14], "0,00") << item[2];
}

// A company that is not a fuel station files no fuel book.
TEST_F(GeracaoSpedFiscalTest, EmpresaSemPosto) {
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET RAMO = 1 WHERE ID = 1");
  const auto linhas = Gerar(Opcoes());
  EXPECT_EQ(SpedRecords(linhas, "1010")[0][3], "N");
  EXPECT_TRUE(SpedRecords(linhas, "1300").empty());
  EXPECT_TRUE(SpedRecords(linhas, "1350").empty());
  EXPECT_EQ(SpedRecords(linhas, "1601").size(), 1u);
}

// A fresh data folder has no fiscal folder: the run makes it. One that
// cannot be made (a file of that name) stops the run at block 0 and says why.
TEST_F(GeracaoSpedFiscalTest, PastaFiscalCriadaQuandoFalta) {
  auto o = Opcoes();
  o.Pasta = TempFolder() + "/dados/FISCAL";
  TGeracaoSpedFiscal geracao(Conn(), o);
  const std::string arquivo = geracao.Gerar();
  EXPECT_TRUE(std::filesystem::is_directory(o.Pasta));
  testing_support::CheckSpedFrame(testing_support::SpedFileLines(arquivo));

  o.Pasta = TempFolder() + "/bloqueada";
  testing_support::WriteFile(o.Pasta, "não é uma pasta");
  TGeracaoSpedFiscal bloqueada(Conn(), o);
  std::vector<std::string> passos;
  bloqueada.Status = [&](const std::string& l) { passos.push_back(l); };
  try {
    bloqueada.Gerar();
    ADD_FAILURE() << "written into a file";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Não foi possível criar a pasta " + o.Pasta, 0), 0u) << e.what();
  }
  EXPECT_NE(passos.back(), "Arquivo Gerado...");
}

// A fuel station's 1010 declares fuel (IND_COMB "S"): a period without any
// day of the fuel book gives no 1300, and the run says so among its checks.
TEST_F(GeracaoSpedFiscalTest, PostoSemDiaDoLivroAvisa) {
  auto o = Opcoes();
  o.DtIni = rtl::TDateTime::EncodeDate(2024, 5, 1);
  o.DtFim = rtl::TDateTime::EncodeDate(2024, 5, 31);
  TGeracaoSpedFiscal geracao(Conn(), o);
  const auto linhas = testing_support::SpedFileLines(geracao.Gerar());
  EXPECT_EQ(SpedRecords(linhas, "1010")[0][3], "S");
  EXPECT_TRUE(SpedRecords(linhas, "1300").empty());
  ASSERT_EQ(geracao.Verificacoes().size(), 1u);
  const std::string aviso = geracao.Verificacoes()[0];
  EXPECT_EQ(aviso.rfind("Registro 1010: IND_COMB \"S\"", 0), 0u) << aviso;
  EXPECT_NE(aviso.find("Gere o LMC"), std::string::npos) << aviso;

  // A month with fuel-book days has nothing to say.
  TGeracaoSpedFiscal marco(Conn(), Opcoes());
  marco.Gerar();
  EXPECT_TRUE(marco.Verificacoes().empty());
}

// The writer's own reports (a field too long, a required field empty, a code
// of the wrong size) name what they belong to, as a stopped run does: the
// note with its series, the NFC-e with its coupon, the item of a
// registration record.
TEST_F(GeracaoSpedFiscalTest, AvisosDoEscritorNomeiamODocumento) {
  Conn().ExecSQL("UPDATE CF_CUPOM SET NUMERONFCE = 1234567890 WHERE COO = 1002 AND SERIAL = 'NFCE01'");
  Conn().ExecSQL("UPDATE TNOTAITEM SET CCFOP = '51020' WHERE TNOTA = 11 AND NORDEMITEM = 1");
  Conn().ExecSQL("UPDATE PRODUTOS SET UNIDADE = NULL WHERE ID = 4");
  TGeracaoSpedFiscal geracao(Conn(), Opcoes());
  geracao.Gerar();
  const auto& avisos = geracao.Verificacoes();
  for (const char* aviso :
       {"Registro C100 da NFC-e 1234567890 série 1 (cupom 1002), campo NUM_DOC: o texto tem 10 caracteres, mais que "
        "os 9 do leiaute.",
        "Registro C190 da NF-e de saída 101 série 1, campo CFOP: o valor \"51020\" não cabe nas 4 posições do campo e "
        "foi mantido inteiro.",
        "Registro 0200 do item 4, campo UNID_INV: campo obrigatório não informado."})
    EXPECT_EQ(std::count(avisos.begin(), avisos.end(), aviso), 1) << aviso << testing::PrintToString(avisos);
}

// A run that stops writes no file: the file of the name keeps what it held,
// no temporary file stays, and the message names the record, the document
// and the column (or the field and what to correct).
TEST_F(GeracaoSpedFiscalTest, GeracaoInterrompidaNaoDeixaArquivoENomeiaOnde) {
  struct Caso {
    const char* dado;  // what makes the month unfit
    const char* mensagem;
    // An amount beyond the money range: SQLite keeps what a column is given,
    // a PostgreSQL NUMERIC(18,4) column refuses it.
    bool soSqlite = false;
  };
  const Caso casos[] = {
      {"UPDATE TNOTA SET NTVNF = 1e20 WHERE NUMERONF = 101",
       "Registro C100 da NF-e de saída 101 série 1: Valor '1E+20' inválido para o campo 'NTVNF'", true},
      {"UPDATE TNOTAITEM SET NVLRBRUTOPRODUTO = -1e19 WHERE TNOTA = (SELECT HANDLE FROM TNOTA WHERE NUMERONF = 7001) "
       "AND NORDEMITEM = 2",
       "Registro C170 (item 2) da NF-e de entrada 7001 série 1: Valor '-1E+19' inválido para o campo "
       "'NVLRBRUTOPRODUTO'",
       true},
      // Negative amounts and quantities, which the layout does not take.
      {"UPDATE TNOTAITEM SET NVLRBRUTOPRODUTO = -5 WHERE TNOTA = (SELECT HANDLE FROM TNOTA WHERE NUMERONF = 7001) AND "
       "NORDEMITEM = 2",
       "Registro C170 (item 2) da NF-e de entrada 7001 série 1: campo VL_ITEM: valor negativo (-5,00), que o leiaute "
       "não aceita. Corrija o documento e gere o arquivo de novo."},
      {"UPDATE TNOTAITEM SET NICMS_VBC = -100 WHERE TNOTA = (SELECT HANDLE FROM TNOTA WHERE NUMERONF = 101) AND "
       "NORDEMITEM = 1",
       "Registro C190 da NF-e de saída 101 série 1: campo VL_BC_ICMS: valor negativo (-100,00), que o leiaute não "
       "aceita. Corrija o documento e gere o arquivo de novo."},
      {"UPDATE TNOTA SET NTVFRETE = -1 WHERE NUMERONF = 101",
       "Registro C100 da NF-e de saída 101 série 1: campo VL_FRT: valor negativo (-1,00), que o leiaute não aceita. "
       "Corrija o documento e gere o arquivo de novo."},
      // A negative stock: refused, naming the tank and the day.
      {"UPDATE LMC_ABERTURA SET QTD = -20 WHERE CODIGO_LMC = 3",
       "Registro 1310 do LMC de 01/03/2024, tanque 2, campo ESTQ_ABERT: quantidade negativa (-20,000), que o leiaute "
       "não aceita. Corrija o LMC do dia e gere o arquivo de novo."},
      {"UPDATE PRODUTOS_MES SET QTD_ESTOQUE = -5 WHERE ID_PRODUTO = 2",
       "Registro H010 do inventário de 31/03/2024, item 2, campo QTD: quantidade negativa (-5,000), que o leiaute não "
       "aceita. Corrija o estoque do item nessa data e gere o arquivo de novo."},
  };
  for (const Caso& caso : casos) {
    if (caso.soSqlite && Engine() != db::TEngine::SQLite) continue;
    SCOPED_TRACE(caso.dado);
    Conn().StartTransaction();
    Conn().ExecSQL(caso.dado);
    auto o = Opcoes();
    o.Pasta = TempFolder() + "/FISCAL";
    std::filesystem::create_directories(o.Pasta);
    const std::string arquivo =
        o.Pasta + "/" + NomeArquivoFiscal("SpedFiscal_", mes::kRazaoSocial, mes::Inicio(), mes::Fim());
    testing_support::WriteFile(arquivo, "o arquivo do mês gerado antes\r\n");
    TGeracaoSpedFiscal geracao(Conn(), o);
    try {
      geracao.Gerar();
      ADD_FAILURE() << "written";
    } catch (const EGeracaoInterrompida& e) {
      EXPECT_EQ(std::string(e.what()), caso.mensagem);
    }
    Conn().Rollback();
    EXPECT_EQ(testing_support::ReadFile(arquivo), "o arquivo do mês gerado antes\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(o.Pasta), {}), 1) << "a temporary file stayed";
  }
  // The month as it stands is written over the old file.
  auto o = Opcoes();
  o.Pasta = TempFolder() + "/FISCAL";
  testing_support::CheckSpedFrame(SpedFileLines(TGeracaoSpedFiscal(Conn(), o).Gerar()));
}

// A company whose accountant is not filled in (a new installation's, or one
// whose first save left the row empty) is told where to fill it.
TEST_F(GeracaoSpedFiscalTest, SemContadorDizOndePreencher) {
  const std::string aviso = "Registro 0100: o contador da empresa não está preenchido. Informe nome, CPF, CRC, "
                            "e-mail e município na página CONTADOR de Configurações → Empresa e gere o arquivo "
                            "de novo.";
  for (const char* sql : {"UPDATE CONTABILISTA SET NOME = NULL", "DELETE FROM CONTABILISTA"}) {
    SCOPED_TRACE(sql);
    Conn().ExecSQL(sql);
    TGeracaoSpedFiscal geracao(Conn(), Opcoes());
    geracao.Gerar();
    ASSERT_FALSE(geracao.Verificacoes().empty());
    EXPECT_EQ(geracao.Verificacoes().front(), aviso);
  }
}

// A company registered without its city still gets its file, with the
// check that says where to fill it, instead of a conversion error.
TEST_F(GeracaoSpedFiscalTest, EmpresaSemMunicipioDizOndePreencher) {
  Conn().ExecSQL("UPDATE CONTRIBUINTE SET CODMUN = NULL");
  TGeracaoSpedFiscal geracao(Conn(), Opcoes());
  ASSERT_NO_THROW(geracao.Gerar());
  const std::vector<std::string>& avisos = geracao.Verificacoes();
  EXPECT_NE(std::find(avisos.begin(), avisos.end(),
                      "Registro 0000: o município da empresa não está preenchido. Informe a cidade da empresa em "
                      "Configurações → Empresa e gere o arquivo de novo."),
            avisos.end())
      << testing::PrintToString(avisos);
}

// The coupons' items summed here as the grouped statement summed them: per
// coupon and group key, the groups in the key's order (an empty origin first
// in SQLite, last in PostgreSQL), whether each coupon's items come together
// or not; from a query's rows and from a reader's alike, also where the
// reader's rows name each item's product (whose origin, CST and CFOP they are).
TEST_F(GeracaoSpedFiscalTest, SomasDosCuponsSeguemAOrdemDaChave) {
  const char* itens =
      "SELECT * FROM (SELECT 1 AS SEQ, 1 AS COO, 'S' AS SERIAL, '0' AS ICMS_ORIG, '60' AS ICMS_CST, 5405 AS CODIGOCFOP,"
      " 0 AS ALIQ, 10.00 AS VALOR_LIQ, 0 AS DESCONTO"
      " UNION ALL SELECT 2, 1, 'S', NULL, '40', 5102, 0, 5.00, 1.00"
      " UNION ALL SELECT 3, 2, 'S', '0', '00', 5102, 18, 7.00, 0"
      " UNION ALL SELECT 4, 1, 'S', '0', '00', 5102, 18, 3.00, 0.50"
      " UNION ALL SELECT 5, 1, 'S', NULL, '40', 5102, 0, 2.00, 0) T ORDER BY ";
  const bool sqlite = Engine() == db::TEngine::SQLite;
  const std::vector<std::string> ordem = sqlite ? std::vector<std::string>{"040/5102", "000/5102", "060/5405"}
                                                : std::vector<std::string>{"000/5102", "060/5405", "040/5102"};
  const auto verifica = [&](const TIcmsDosCupons& somas) {
    const auto& um = somas.Do(1, "S");
    std::vector<std::string> grupos;
    for (const auto& g : um.icms.Grupos()) grupos.push_back(g.cst + "/" + g.cfop);
    EXPECT_EQ(grupos, ordem);
    EXPECT_EQ(um.total, rtl::Currency::FromDouble(20));
    EXPECT_EQ(um.desconto, rtl::Currency::FromDouble(1.5));
    EXPECT_EQ(um.icms.Base(), rtl::Currency::FromDouble(3));
    EXPECT_EQ(um.icms.Icms(), rtl::Currency::FromDouble(0.54));
    const auto& dois = somas.Do(2, "S");
    ASSERT_EQ(dois.icms.Grupos().size(), 1u);
    EXPECT_EQ(dois.total, rtl::Currency::FromDouble(7));
    EXPECT_TRUE(somas.Do(3, "S").icms.Grupos().empty());
    EXPECT_EQ(somas.Do(1, "T").total, rtl::Currency());
  };
  for (const char* ordenacao : {"SEQ", "COO, SEQ"}) {
    SCOPED_TRACE(ordenacao);
    db::TQuery q(Conn());
    q.SetSQL(std::string(itens) + ordenacao);
    q.Open();
    verifica(TIcmsDosCupons(q, sqlite));
    db::TLeitor l(Conn());
    l.SetSQL(std::string(itens) + ordenacao);
    l.Open();
    verifica(TIcmsDosCupons(l, sqlite));
    // Product 1 for CST 60, 3 for CST 00 (in both coupons), none for CST 40.
    db::TLeitor comProduto(Conn());
    comProduto.SetSQL(std::string("SELECT U.*, CASE WHEN U.ICMS_CST = '60' THEN 1 WHEN U.ICMS_CST = '00' THEN 3"
                                  " END AS ID_PRODUTO FROM (") +
                      itens + ordenacao + ") U ORDER BY " + ordenacao);
    comProduto.Open();
    verifica(TIcmsDosCupons(comProduto, sqlite));
  }
}

// The NFC-e go into the file in the order of the consumer-invoice statement's
// ORDER BY (cancellation flag, movement day, coupon, invoice number, serial:
// an empty flag first in SQLite, last in PostgreSQL; texts byte by byte).
TEST_F(GeracaoSpedFiscalTest, NfceNaOrdemDaConsulta) {
  struct Caso {
    int chave;  // the invoice's key ends in it
    int coo;
    const char* serial;
    const char* cancelado;  // nullptr: NULL
    int dia, numero;
  };
  const std::vector<Caso> casos = {
      {9001, 3000, "B", nullptr, 20, 7001}, {9002, 3000, "A", "N", 20, 7002}, {9003, 3000, "a", "N", 20, 7002},
      {9004, 3000, "0", "N", 20, 7003},     {9005, 9000, "Z", "N", 19, 7004}, {9006, 2999, "Z", "N", 20, 7005},
      {9007, 1, "Z", "S", 1, 7006},         {9008, 3001, "A", "n", 20, 7007},
  };
  const auto chave = [](int n) { return "4124031122" + std::string(30, '0') + std::to_string(n); };
  for (const Caso& c : casos) {
    const std::string dia = "2024-03-" + std::string(c.dia < 10 ? "0" : "") + std::to_string(c.dia);
    const bool cancelada = c.cancelado && std::string(c.cancelado) == "S";
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, ID_CONTRIBUINTE, DATA_MOVIMENTO, DATAHORA, CANCELADO, "
                   "SERIENFCE, NUMERONFCE, CHAVENFCE, PROTOCOLONFCE, PROTOCOLONFCECANCEL) VALUES (" +
                   std::to_string(c.coo) + ", '" + c.serial + "', 1, " + std::to_string(mes::kEmpresa) + ", '" + dia +
                   "', '" + dia + " 10:00:00', " + (c.cancelado ? "'" + std::string(c.cancelado) + "'" : "NULL") +
                   ", 3, " + std::to_string(c.numero) + ", 'NFe" + chave(c.chave) + "', '1412400000" +
                   std::to_string(c.chave) + "', " + (cancelada ? "'1412400009999'" : "NULL") + ")");
  }
  // What the file must list: the invoices as that ORDER BY gives them.
  std::vector<std::string> esperado;
  {
    db::TQuery q(Conn());
    q.SetSQL("SELECT C.CHAVENFCE FROM CF_CUPOM C WHERE C.ID_CONTRIBUINTE = :E AND C.DATA_MOVIMENTO >= :D1 AND "
             "C.DATA_MOVIMENTO < :D2 AND COALESCE(C.NUMERONFCE, 0) <> 0 AND COALESCE(C.CHAVENFCE, '') <> '' AND "
             "COALESCE(C.PROTOCOLONFCE, '') <> '' ORDER BY C.CANCELADO, C.DATA_MOVIMENTO, C.COO, C.NUMERONFCE, "
             "C.SERIAL");
    q.ParamByName("E").SetAsInteger(mes::kEmpresa);
    q.ParamByName("D1").SetAsDate(mes::Inicio());
    q.ParamByName("D2").SetAsDate(mes::Fim() + 1.0);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) esperado.push_back(ChaveNfce(q.FieldByName("CHAVENFCE").AsString()));
  }
  ASSERT_EQ(esperado.size(), casos.size() + 4);  // and the month's own four
  std::vector<std::string> chaves;
  for (const auto& c : SpedRecords(Gerar(Opcoes()), "C100"))
    if (c.at(4) == "65") chaves.push_back(c.at(8));
  EXPECT_EQ(chaves, esperado);
  const auto antes = [&](int a, int b) {
    const auto pa = std::find(chaves.begin(), chaves.end(), chave(a));
    const auto pb = std::find(chaves.begin(), chaves.end(), chave(b));
    return pa != chaves.end() && pb != chaves.end() && pa < pb;
  };
  EXPECT_TRUE(antes(9005, 9006));                       // the day before the coupon
  EXPECT_TRUE(antes(9006, 9002));                       // the coupon before the serial
  EXPECT_TRUE(antes(9003, 9004));                       // the invoice number before the serial
  EXPECT_TRUE(antes(9002, 9003));                       // 'A' before 'a'
  EXPECT_TRUE(antes(9004, 9007) && antes(9007, 9008));  // 'N' before 'S' before 'n'
  EXPECT_EQ(antes(9001, 9002), Engine() == db::TEngine::SQLite);  // the empty flag
}

// A month of more NFC-e than the writer takes at a time: each is filed once,
// in its place, with its own totals right after it, and the screen hears of
// one instalment per kind of document (entries, exits, NFC-e), not of each
// write.
TEST_F(GeracaoSpedFiscalTest, NfceDeVariasEscritasNumaParcela) {
  constexpr int kCupons = 3 * kDocumentosPorEscrita + 7;
  const auto chave = [](int coo) { return "4124031122" + std::string(28, '0') + std::to_string(coo); };
  for (int n = 0; n < kCupons; ++n) {
    const std::string coo = std::to_string(500000 + n), valor = std::to_string(10 + n % 7);
    Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, ID_CONTRIBUINTE, DATA_MOVIMENTO, DATAHORA, CANCELADO, "
                   "SERIENFCE, NUMERONFCE, CHAVENFCE, PROTOCOLONFCE) VALUES (" + coo + ", 'LOTE', 1, " +
                   std::to_string(mes::kEmpresa) + ", '2024-03-15', '2024-03-15 10:00:00', 'N', 3, " + coo +
                   ", 'NFe" + chave(500000 + n) + "', '14124000" + coo + "')");
    Conn().ExecSQL("INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VALOR_LIQ, DESCONTO, ALIQ, "
                   "CANCELADO) VALUES (" + coo + ", 'LOTE', 1, " + std::to_string(mes::kRefrigerante) + ", 1, " +
                   valor + ", " + valor + ", 0, 18, 'N')");
  }
  TGeracaoSpedFiscal geracao(Conn(), Opcoes());
  int parcelas = 0;
  geracao.Parcela = [&parcelas] { ++parcelas; };
  const auto linhas = SpedFileLines(geracao.Gerar());
  testing_support::CheckSpedFrame(linhas);
  EXPECT_EQ(parcelas, 3);

  std::set<std::string> chaves;
  for (int n = 0; n < kCupons; ++n) chaves.insert(chave(500000 + n));
  std::vector<std::string> lote;  // the batch's invoices, each with the value of its one group
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (linhas[i].rfind("|C100|", 0) != 0) continue;
    const auto c100 = SpedRecords({linhas[i]}, "C100").at(0);
    if (!chaves.contains(c100.at(8))) continue;
    ASSERT_LT(i + 2, linhas.size());
    const auto c190 = SpedRecords({linhas[i + 1]}, "C190");
    ASSERT_EQ(c190.size(), 1u) << linhas[i];
    EXPECT_EQ(SpedRecords({linhas[i + 2]}, "C191").size(), 1u) << linhas[i];
    EXPECT_EQ(c190[0].at(4), c100.at(11)) << "the group's value is the invoice's";
    lote.push_back(c100.at(8) + " " + c190[0].at(4));
  }
  std::vector<std::string> esperado;
  for (int n = 0; n < kCupons; ++n) esperado.push_back(chave(500000 + n) + " " + std::to_string(10 + n % 7) + ",00");
  EXPECT_EQ(lote, esperado);
}

TEST(ArquivosFiscais, NomeDoArquivoFicaNaPasta) {
  const auto d1 = rtl::TDateTime::EncodeDate(2024, 5, 1), d2 = rtl::TDateTime::EncodeDate(2024, 5, 31);
  EXPECT_EQ(NomeArquivoFiscal("SpedFiscal_", "Posto São João Ltda", d1, d2), "SpedFiscal_Posto São João Ltda_01052024_31052024.txt");
  EXPECT_EQ(NomeArquivoFiscal("SEF_", "../A/B\\C:D*?\"<>|", d1, d2), "SEF_.._A_B_C_D_______01052024_31052024.txt");
  EXPECT_EQ(SomenteNumeros("11.222.333/0001-81"), "11222333000181");
}

}  // namespace
}  // namespace taxfiles::screens

namespace taxfiles::screens {
namespace {

// The periods the validator refuses stop the run before anything is written,
// each with what to correct: a month not yet ended (the current one), two
// months, part of a month, and a month the table of versions does not cover.
TEST_F(GeracaoSpedFiscalTest, PeriodoQueOValidadorRecusaNaoGeraArquivo) {
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  const testing_fiscal::TMes mesCorrente = testing_fiscal::MesDeHoje();
  const rtl::TDateTime esteMes = mesCorrente.Inicio(), fimDesteMes = mesCorrente.Fim();
  const auto dia = [](int a, int m, int d) { return rtl::TDateTime::EncodeDate(a, m, d); };
  const testing_fiscal::TPeriodoRecusado casos[] = {
      {esteMes, fimDesteMes,
       "O período de " + rtl::DateToStr(esteMes) + " a " + rtl::DateToStr(fimDesteMes) + " ainda não terminou (hoje é " +
           rtl::DateToStr(hoje) + "): o validador só aceita o arquivo de um mês já encerrado. Corrija o período e gere "
           "o arquivo de novo."},
      {dia(2026, 10, 1), dia(2026, 11, 30),
       "O período de 01/10/2026 a 30/11/2026 não é um mês do calendário: o validador só aceita o arquivo de um mês, do "
       "dia 1º ao último dia desse mês. Corrija o período e gere o arquivo de novo."},
      {dia(2024, 3, 2), dia(2024, 3, 31),
       "O período de 02/03/2024 a 31/03/2024 não é um mês do calendário: o validador só aceita o arquivo de um mês, do "
       "dia 1º ao último dia desse mês. Corrija o período e gere o arquivo de novo."},
      {dia(2008, 12, 1), dia(2008, 12, 31),
       "O programa não conhece o leiaute do EFD ICMS/IPI do período que começa em 01/12/2008: sua tabela de versões vai "
       "de 01/01/2009 a 17/12/2026, e o validador só aceita o arquivo no leiaute do seu período. Atualize o programa "
       "para gerar o arquivo desse período."},
  };
  for (const auto& c : casos) {
    auto o = Opcoes();
    o.DtIni = c.inicio;
    o.DtFim = c.fim;
    o.DataInventario = c.fim;
    TGeracaoSpedFiscal geracao(Conn(), o);
    try {
      geracao.Gerar();
      ADD_FAILURE() << c.mensagem;
    } catch (const EGeracaoInterrompida& e) {
      EXPECT_EQ(e.what(), c.mensagem);
    }
    EXPECT_EQ(testing_support::ArquivosTxt(TempFolder()), std::vector<std::string>{})
        << c.mensagem;
  }
}

}  // namespace
}  // namespace taxfiles::screens
