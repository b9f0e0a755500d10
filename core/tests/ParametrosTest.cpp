/*
 * Checks how the parameters object turns the text of an INI file into switches, numbers and texts,
 * and how it writes them back. Each test writes its own params.ini in a temporary folder, or
 * leaves it out, builds a TParametros on that path and compares the answers. A key carries its
 * section, its name and its default, so a read usually needs nothing more than the key.
 */
#include <gtest/gtest.h>

#include "core/Parametros.h"
#include "platform/rtl/IniFile.h"
#include "tests/TestSupport.h"

namespace {

namespace p = core::parametros;

class ParametrosTest : public ::testing::Test {
protected:
  std::string Arquivo() const { return pasta_.File("params.ini"); }
  void Escrever(const std::string& conteudo) { testing_support::WriteFile(Arquivo(), conteudo); }

  testing_support::TempDir pasta_;
};

TEST_F(ParametrosTest, AMissingFileGivesEveryDefault) {
  core::TParametros params(Arquivo());
  EXPECT_FALSE(params.Ligado(p::ABREPREVENDA));
  EXPECT_FALSE(params.Ligado(p::CNPJREP));
  EXPECT_EQ(params.Inteiro(p::ATIVIDADE), 1);
  EXPECT_EQ(params.Texto(p::DEPOSITOPV), "0");
  EXPECT_EQ(params.Inteiro(p::MODELO), 0);
  EXPECT_EQ(params.Texto(p::IMPESPLINHA), "");
  EXPECT_EQ(params.Texto(p::QTD), "1");
  EXPECT_EQ(params.Texto(p::FUNDOTELA), "");
  EXPECT_EQ(params.Texto(p::MARGEMETQ, "3"), "3");  // the label screen's own default
}

TEST_F(ParametrosTest, ASwitchIsOnOnlyWhenExactlyS) {
  // In [CONFIG] just MAPAGAS=S counts as on: a lower-case s, the longer SIM and N all read as off.
  Escrever("[CONFIG]\nMAPAGAS=S\nUSAETQ=s\nUSAECF=SIM\nPEDIDOPDV=N\n[BACKUP]\nFECHACONTA=S\n");
  core::TParametros params(Arquivo());
  EXPECT_TRUE(params.Ligado(p::MAPAGAS));
  EXPECT_FALSE(params.Ligado(p::USAETQ));
  EXPECT_FALSE(params.Ligado(p::USAECF));
  EXPECT_FALSE(params.Ligado(p::PEDIDOPDV));
  EXPECT_TRUE(params.Ligado(p::FECHACONTA));
  // The same key name in another section is another switch.
  EXPECT_FALSE(params.Ligado(core::TChaveParametro{"BACKUP", "MAPAGAS", "N"}));
}

TEST_F(ParametrosTest, NumbersThatAreNotNumbersReadAsZeroAndAnEmptyValueIsKept) {
  Escrever("[CONFIG]\nMODELO=BEMATECH\nATIVIDADE=3\nIMPFISC=\nDEPOSITOPV=\n");
  core::TParametros params(Arquivo());
  EXPECT_EQ(params.Inteiro(p::MODELO), 0);
  EXPECT_EQ(params.Inteiro(p::ATIVIDADE), 3);
  // IMPFISC is present without text, which is no number, so it reads as 0 just as BEMATECH does.
  EXPECT_EQ(params.Inteiro(p::IMPFISC), 0);
  EXPECT_EQ(params.Texto(p::DEPOSITOPV), "");  // present, though empty: not the default
}

TEST_F(ParametrosTest, WritesKeepTheOtherSectionsAndKeys) {
  Escrever("; estação do caixa\n[CONFIG]\nPORTA=COM1\n[CODCOMBUST]\nCODGC=320102001\n");
  {
    core::TParametros params(Arquivo());
    params.GravarLigado(p::NFEESTOQUE, true);
    params.GravarInteiro(p::MODELO, 4);
    params.Gravar(p::CAMINHO, "/backup/posto");
  }
  // A second object built on the file shows that the values reached the disk and not just the
  // memory of the first.
  core::TParametros relido(Arquivo());
  EXPECT_TRUE(relido.Ligado(p::NFEESTOQUE));
  EXPECT_EQ(relido.Inteiro(p::MODELO), 4);
  EXPECT_EQ(relido.Texto(p::CAMINHO), "/backup/posto");
  EXPECT_EQ(relido.Texto(p::PORTA), "COM1");
  EXPECT_EQ(relido.Texto(p::CODGC), "320102001");
  EXPECT_NE(testing_support::ReadFile(Arquivo()).find("; estação do caixa"), std::string::npos);
}

}  // namespace
