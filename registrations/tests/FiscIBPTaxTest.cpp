/*
 * Checks how TFiscIBPTax turns a semicolon-separated table of tax rates into Registros, from text
 * in memory with AbrirTexto and from a file with AbrirTabela. Problems are treated in three ways.
 * A field that cannot be accepted throws EFiscIBPTax and leaves Registros empty, a line with the
 * wrong number of fields is passed over while the rest loads, and a missing file gives an empty
 * table without an error.
 */
#include <gtest/gtest.h>

#include "registrations/FiscIBPTax.h"
#include "tests/TestSupport.h"

namespace {

using registrations::EFiscIBPTax;
using registrations::TFiscIBPTax;

// Thirteen column names, which sets the number of fields a record must have. This line ends in
// CRLF while several tests end their records in LF alone, so both endings must be read, even in
// one text.
const char* const kCabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
    "vigenciafim;chave;versao;fonte\r\n";

TEST(FiscIBPTax, ReadsEveryRecordAfterTheHeader) {
  TFiscIBPTax tabela;
  // The first description has a semicolon inside quotes, which must not split the field, and the
  // second has doubled quotes, which stand for one. The state rate 18,5 uses a decimal comma and
  // reads as 18.5. The blank line gives no record, so three remain.
  tabela.AbrirTexto(std::string(kCabecalho) +
                        "27101259;;0;\"Gasolinas; exceto de aviação\";13.45;16.20;25.00;0.00;01/01/2025;"
                        "30/06/2025;A1B2C3;25.1.A;IBPT/empresometro.com.br\r\n"
                        "22071000;01;0;\"Álcool \"\"etílico\"\"\";11.43;13.95;18,5;0;01/01/2025;30/06/2025;"
                        "A1B2C3;25.1.A;IBPT\r\n"
                        "\r\n"
                        "101011100;;1;Serviços de construção;13.45;15.45;0.00;3.00;01/01/2025;30/06/2025;"
                        "A1B2C3;25.1.A;IBPT\r\n",
                    "TabelaIBPTaxPR.csv");
  ASSERT_EQ(tabela.Registros.size(), 3u);
  const auto& gasolina = tabela.Registros[0];
  EXPECT_EQ(gasolina.NCM, "27101259");
  // An empty exception means no value, not zero; the "01" of the next record reads as the number
  // 1.
  EXPECT_FALSE(gasolina.Ex.has_value());
  EXPECT_EQ(gasolina.Tabela, 0);
  EXPECT_EQ(gasolina.Descricao, "Gasolinas; exceto de aviação");
  EXPECT_DOUBLE_EQ(gasolina.AliqFederal, 13.45);
  EXPECT_DOUBLE_EQ(gasolina.AliqInternacional, 16.20);
  EXPECT_DOUBLE_EQ(gasolina.AliqEstadual, 25.0);
  EXPECT_DOUBLE_EQ(gasolina.AliqMunicipal, 0.0);
  EXPECT_EQ(gasolina.VigenciaFim, "30/06/2025");
  EXPECT_EQ(gasolina.Versao, "25.1.A");

  const auto& alcool = tabela.Registros[1];
  EXPECT_EQ(alcool.Ex, 1);
  EXPECT_EQ(alcool.Descricao, "Álcool \"etílico\"");
  EXPECT_DOUBLE_EQ(alcool.AliqEstadual, 18.5);

  EXPECT_EQ(tabela.Registros[2].NCM, "101011100");
  EXPECT_EQ(tabela.Registros[2].Tabela, 1);
  EXPECT_DOUBLE_EQ(tabela.Registros[2].AliqMunicipal, 3.0);
}

TEST(FiscIBPTax, AMalformedLineIsNamedAndNothingIsKept) {
  struct Caso {
    const char* linha;
    const char* motivo;
  };
  // Each line has its thirteen fields, so it is not passed over for its length and one bad field
  // alone causes the error. The values nan, inf and 1e300 may well convert to a number, so a check
  // that the text is numeric would not be enough: the rate's range must be checked too.
  const Caso casos[] = {
      {"27101259;;0;Gasolinas;13,45.1;16.20;25.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT",
       "alíquota federal nacional"},
      {"27101259;X;0;Gasolinas;13.45;16.20;25.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT", "exceção"},
      {";;0;Sem código;13.45;16.20;25.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT", "código vazio"},
      {"27101259;;0;Gasolinas;nan;16.20;25.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT",
       "alíquota federal nacional"},
      {"27101259;;0;Gasolinas;13.45;inf;25.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT",
       "alíquota federal importada"},
      {"27101259;;0;Gasolinas;13.45;16.20;-1;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT", "alíquota estadual"},
      {"27101259;;0;Gasolinas;13.45;16.20;25.00;1e300;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT",
       "alíquota municipal"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linha);
    TFiscIBPTax tabela;
    tabela.Registros.resize(5);  // an earlier reading
    const std::string texto = std::string(kCabecalho) +
                              "22071000;;0;Álcool;11.43;13.95;18.00;0.00;01/01/2025;30/06/2025;A;B;C\n" + c.linha +
                              "\n";
    try {
      tabela.AbrirTexto(texto, "TabelaIBPTaxSP.csv");
      // FAIL records the failure and returns from the test without throwing, so the catch below
      // does not see it and the remaining cases do not run.
      FAIL() << "the malformed line was accepted";
    } catch (const EFiscIBPTax& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("TabelaIBPTaxSP.csv"), std::string::npos) << msg;
      EXPECT_NE(msg.find("linha 3"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.motivo), std::string::npos) << msg;
    }
    EXPECT_TRUE(tabela.Registros.empty());
  }
}

TEST(FiscIBPTax, ALineWithAnotherNumberOfFieldsIsNotLoaded) {
  TFiscIBPTax tabela;
  // The four records have 13, 12, 14 and 13 fields. One too few and one too many are both dropped,
  // and the good record after them still loads.
  tabela.AbrirTexto(std::string(kCabecalho) +
                        "22071000;;0;Álcool;11.43;13.95;18.00;0.00;01/01/2025;30/06/2025;A;B;C\n"
                        "27101259;;0;Gasolinas;13.45;16.20;25.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A\n"
                        "27101921;;0;Diesel;13.45;16.20;12.00;0.00;01/01/2025;30/06/2025;A;B;C;D\n"
                        "27111910;;0;GLP;13.45;16.20;12.00;0.00;01/01/2025;30/06/2025;A;B;C\n",
                    "TabelaIBPTaxSP.csv");
  ASSERT_EQ(tabela.Registros.size(), 2u);
  EXPECT_EQ(tabela.Registros[0].NCM, "22071000");
  EXPECT_EQ(tabela.Registros[1].NCM, "27111910");
}

TEST(FiscIBPTax, AMissingFileOrAHeaderAloneGiveNoRecords) {
  testing_support::TempDir pasta;
  TFiscIBPTax tabela;
  // The directory is new and empty, so this file does not exist yet.
  tabela.AbrirTabela(pasta.File("TabelaIBPTaxRS.csv"));
  EXPECT_TRUE(tabela.Registros.empty());

  testing_support::WriteFile(pasta.File("TabelaIBPTaxRS.csv"), kCabecalho);
  tabela.AbrirTabela(pasta.File("TabelaIBPTaxRS.csv"));
  EXPECT_TRUE(tabela.Registros.empty());
}

TEST(FiscIBPTax, ALatin1FileIsReadAsText) {
  // The literal is split after \xE7 because a hex escape takes every hex digit that follows, and
  // the "a" of the word would be read as part of it.
  testing_support::TempDir pasta;
  // "Aguardente de cana" with a Latin-1 c-cedilla in "Cachaça".
  testing_support::WriteFile(pasta.File("t.csv"), std::string(kCabecalho) +
                                                      "22084000;;0;Cacha\xE7" "a;11.43;13.95;18.00;0.00;"
                                                      "01/01/2025;30/06/2025;A;B;C\n");
  TFiscIBPTax tabela;
  tabela.AbrirTabela(pasta.File("t.csv"));
  ASSERT_EQ(tabela.Registros.size(), 1u);
  // The single byte E7 comes out as the two UTF-8 bytes C3 A7 of this source's "ç".
  EXPECT_EQ(tabela.Registros[0].Descricao, "Cachaça");
}

}  // namespace
