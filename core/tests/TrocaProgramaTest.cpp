// Installing an update archive over the program's folder: what it puts in
// place, what it keeps, and that every refused or failed install leaves the
// folder exactly as it was.
#include "core/TrocaPrograma.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/tests/ArquivoTeste.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using core::InstalarAtualizacao;
using testing_update::TEntradaTeste;
using E = TEntradaTeste;

std::string Ler(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Escrever(const fs::path& arquivo, const std::string& conteudo) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream(arquivo, std::ios::binary) << conteudo;
}

// Every entry of a folder: "d" for a folder, "l:<target>" for a link, the
// permissions and bytes of a file.
std::map<std::string, std::string> Retrato(const fs::path& pasta) {
  std::map<std::string, std::string> r;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(pasta)) {
    const std::string nome = fs::relative(e.path(), pasta).string();
    if (e.is_symlink()) r[nome] = "l:" + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) r[nome] = "d";
    else r[nome] = std::to_string(static_cast<int>(fs::status(e.path()).permissions() & fs::perms::all)) + ":" +
                   Ler(e.path());
  }
  return r;
}

class TrocaProgramaTest : public testing::Test {
protected:
  void SetUp() override {
    Escrever(Programa() / "trumoadm", "programa antigo");
    fs::permissions(Programa() / "trumoadm", fs::perms::owner_all);
    Escrever(Programa() / "plugins/libantigo.so", "plugin antigo");
    Escrever(Programa() / "ConfigGeral.ini", "[GERAL]\nfica=1\n");
  }
  fs::path Programa() const { return dir_.Path() / "programa"; }
  std::string Arquivo(const std::vector<TEntradaTeste>& entradas,
                      testing_update::TFormatoTeste formato = testing_update::TFormatoTeste::Zip) {
    const std::string caminho = (dir_.Path() / "TrumoADM.rar").string();
    testing_update::GravarArquivoTeste(caminho, entradas, formato);
    return caminho;
  }

  testing_support::TempDir dir_;
};

TEST_F(TrocaProgramaTest, TheNewFilesReplaceTheOldOnesAndTheOldExecutableIsKept) {
  for (auto formato : {testing_update::TFormatoTeste::Zip, testing_update::TFormatoTeste::TarGz}) {
    SCOPED_TRACE(static_cast<int>(formato));
    SetUp();
    const std::string arquivo = Arquivo({{E::Pasta, "./", "", 0755},
                                         {E::Arquivo, "trumoadm", "programa novo", 0755},
                                         {E::Pasta, "plugins/", "", 0755},
                                         {E::Arquivo, "plugins/libnovo.so.1", "plugin novo"},
                                         {E::Vinculo, "plugins/libnovo.so", "libnovo.so.1"},
                                         {E::Arquivo, "Imagens/logo.png", "png"}},
                                        formato);
    InstalarAtualizacao(arquivo, Programa().string(), "trumoadm");
    EXPECT_EQ(Ler(Programa() / "trumoadm"), "programa novo");
    EXPECT_NE(fs::status(Programa() / "trumoadm").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Ler(Programa() / "trumoadm_Backup"), "programa antigo");
    EXPECT_EQ(Ler(Programa() / "plugins/libnovo.so"), "plugin novo");  // through the link
    EXPECT_EQ(Ler(Programa() / "Imagens/logo.png"), "png");
    // What the archive does not bring stays.
    EXPECT_EQ(Ler(Programa() / "plugins/libantigo.so"), "plugin antigo");
    EXPECT_EQ(Ler(Programa() / "ConfigGeral.ini"), "[GERAL]\nfica=1\n");
    EXPECT_FALSE(fs::exists(Programa() / ".atualizacao-nova"));
    EXPECT_FALSE(fs::exists(Programa() / ".atualizacao-anterior"));
  }
}

// Refused before anything of the program changes.
TEST_F(TrocaProgramaTest, AnArchiveThatLeavesTheFolderOrIsNotOneChangesNothing) {
  struct Caso {
    const char* nome;
    std::vector<TEntradaTeste> entradas;
    const char* motivo;
    testing_update::TFormatoTeste formato = testing_update::TFormatoTeste::Zip;
  };
  const Caso casos[] = {
      {"subida", {{E::Arquivo, "trumoadm", "novo"}, {E::Arquivo, "../fora.txt", "x"}}, "sai da pasta"},
      {"subida escondida", {{E::Arquivo, "plugins/../../fora.txt", "x"}}, "sai da pasta"},
      {"absoluto", {{E::Arquivo, "/tmp/trumo-fora.txt", "x"}}, "sai da pasta"},
      {"vínculo para fora", {{E::Vinculo, "etc", "../../etc"}, {E::Arquivo, "trumoadm", "novo"}}, "aponta para fora"},
      {"vínculo absoluto", {{E::Vinculo, "senhas", "/etc/passwd"}}, "aponta para fora"},
      {"vínculo que sobe por outro", {{E::Vinculo, "a", "."}, {E::Vinculo, "b", "a/.."}}, "aponta para fora"},
      {"vínculo físico", {{E::Arquivo, "x", "1"}, {E::VinculoFisico, "y", "x"}}, "vínculo físico",
       testing_update::TFormatoTeste::TarGz},
      {"arquivo sobre pasta", {{E::Arquivo, "trumoadm", "novo"}, {E::Arquivo, "plugins", "x"}}, "é uma pasta"},
      {"vazio", {{E::Pasta, "nada/", ""}}, "não traz nenhum arquivo"},
      {"nome reservado", {{E::Arquivo, ".atualizacao-anterior/trumoadm", "x"}}, "nome reservado"},
  };
  const auto antes = Retrato(Programa());
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string arquivo = Arquivo(caso.entradas, caso.formato);
    try {
      InstalarAtualizacao(arquivo, Programa().string(), "trumoadm");
      ADD_FAILURE() << "installed";
    } catch (const core::ETrocaPrograma& e) {
      EXPECT_NE(std::string(e.what()).find(caso.motivo), std::string::npos) << e.what();
    }
    EXPECT_EQ(Retrato(Programa()), antes);
    EXPECT_FALSE(fs::exists(dir_.Path() / "fora.txt"));
  }
  EXPECT_FALSE(fs::exists("/tmp/trumo-fora.txt"));

  Escrever(dir_.Path() / "TrumoADM.rar", "não é um arquivo compactado");
  EXPECT_THROW(InstalarAtualizacao((dir_.Path() / "TrumoADM.rar").string(), Programa().string(), "trumoadm"),
               core::ETrocaPrograma);
  EXPECT_THROW(InstalarAtualizacao((dir_.Path() / "nao-existe.rar").string(), Programa().string(), "trumoadm"),
               core::ETrocaPrograma);
  EXPECT_EQ(Retrato(Programa()), antes);
}

// A file that cannot be put in place once others already are: those go
// back, and the folders made for them go.
TEST_F(TrocaProgramaTest, AFailureHalfWayPutsTheOldFilesBack) {
  Escrever(Programa() / "dados", "um arquivo onde o novo pede uma pasta");
  const auto antes = Retrato(Programa());
  const std::string arquivo = Arquivo({{E::Arquivo, "trumoadm", "programa novo", 0755},
                                       {E::Arquivo, "novos/leiame.txt", "novo"},
                                       {E::Arquivo, "plugins/libantigo.so", "plugin novo"},
                                       {E::Arquivo, "dados/x.txt", "x"}});
  try {
    InstalarAtualizacao(arquivo, Programa().string(), "trumoadm");
    ADD_FAILURE() << "installed";
  } catch (const core::ETrocaPrograma& e) {
    EXPECT_NE(std::string(e.what()).find("não foi possível pôr os novos arquivos no lugar"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Retrato(Programa()), antes);
}

}  // namespace
