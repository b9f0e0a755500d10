// Installing an update archive over the program's folder: what it puts in
// place, what it keeps, and that every refused or failed install leaves the
// folder exactly as it was.
#include "core/TrocaPrograma.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "core/tests/ArquivoTeste.h"
#include "platform/db/Connection.h"
#include "platform/db/OpenFiles.h"
#include "tests/TestSupport.h"
#include "tests/db/OutroProcessoSqlite.h"

namespace {

namespace fs = std::filesystem;
using core::InstalarAtualizacao;
using testing_update::TEntradaTeste;
using E = TEntradaTeste;

// Reads through links, so a link gives its target's bytes. A file that is missing or can't be
// opened gives an empty string, just as an empty file does.
std::string Ler(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Makes the missing parent folders and replaces what the file held. The stream is a temporary, so
// it is flushed and closed by the end of the statement, and the next line of a test can already
// read the file.
void Escrever(const fs::path& arquivo, const std::string& conteudo) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream(arquivo, std::ios::binary) << conteudo;
}

// Every entry of a folder: "d" for a folder, "l:<target>" for a link, the
// inode of an open database's file, the permissions and bytes of any other.
std::map<std::string, std::string> Retrato(const fs::path& pasta) {
  std::map<std::string, std::string> r;
  // The iterator lists a link to a folder but does not go into it, so what lies behind a link
  // needs a snapshot of its own.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(pasta)) {
    const std::string nome = fs::relative(e.path(), pasta).string();
    // The link check has to come first: is_directory follows links, so a link to a folder would
    // otherwise be recorded as a plain "d" and a changed target would go unnoticed.
    if (e.is_symlink()) r[nome] = "l:" + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) r[nome] = "d";
    // Read, a file of a database open here would lose SQLite's locks (OpenFiles.h).
    else if (db::IsOpenDatabaseFile(e.path().string()))
      r[nome] = "banco:" + std::to_string(db::fixture::Inode(e.path().string()));
    else r[nome] = std::to_string(static_cast<int>(fs::status(e.path()).permissions() & fs::perms::all)) + ":" +
                   Ler(e.path());
  }
  return r;
}

// Each test gets a temporary folder with an old installation in "programa". Tests install over it
// and compare either the contents of single files or whole snapshots from before and after.
class TrocaProgramaTest : public testing::Test {
protected:
  void SetUp() override {
    Escrever(Programa() / "trumoadm", "programa antigo");
    // A file written through a stream is not executable, so the old program gets its permission
    // here. Retrato records permissions too, which makes a lost execute bit show up as a change.
    fs::permissions(Programa() / "trumoadm", fs::perms::owner_all);
    Escrever(Programa() / "plugins/libantigo.so", "plugin antigo");
    Escrever(Programa() / "ConfigGeral.ini", "[GERAL]\nfica=1\n");
  }
  fs::path Programa() const { return dir_.Path() / "programa"; }
  // The archive lies beside the program's folder, not in it, so it never shows up in Retrato of
  // that folder. It is called .rar whatever the format, so an install that succeeds has recognised
  // the format by the content. The path is the same on each call, so a test needing two archives
  // at once must copy one.
  std::string Arquivo(const std::vector<TEntradaTeste>& entradas,
                      testing_update::TFormatoTeste formato = testing_update::TFormatoTeste::Zip) {
    const std::string caminho = (dir_.Path() / "TrumoADM.rar").string();
    testing_update::GravarArquivoTeste(caminho, entradas, formato);
    return caminho;
  }

  // Holds "programa" one level down, so an entry such as "../fora.txt" would land in here, where a
  // test can look for it, and not among unrelated files.
  testing_support::TempDir dir_;
};

TEST_F(TrocaProgramaTest, TheNewFilesReplaceTheOldOnesAndTheOldExecutableIsKept) {
  for (auto formato : {testing_update::TFormatoTeste::Zip, testing_update::TFormatoTeste::TarGz}) {
    SCOPED_TRACE(static_cast<int>(formato));
    // Puts the old contents back for the second format. What the first pass added stays, so the
    // second one also installs over an existing backup, link and image folder.
    SetUp();
    // The "./" entry stands for the program's folder itself and must be accepted. The link's
    // target is relative to the link's own folder, so plugins/libnovo.so leads to
    // plugins/libnovo.so.1.
    const std::string arquivo = Arquivo({{E::Pasta, "./", "", 0755},
                                         {E::Arquivo, "trumoadm", "programa novo", 0755},
                                         {E::Pasta, "plugins/", "", 0755},
                                         {E::Arquivo, "plugins/libnovo.so.1", "plugin novo"},
                                         {E::Vinculo, "plugins/libnovo.so", "libnovo.so.1"},
                                         {E::Arquivo, "Imagens/logo.png", "png"}},
                                        formato);
    InstalarAtualizacao(arquivo, Programa().string(), "trumoadm");
    EXPECT_EQ(Ler(Programa() / "trumoadm"), "programa novo");
    // The 0755 of the archive entry has to reach the installed file, or the new program could not
    // be started.
    EXPECT_NE(fs::status(Programa() / "trumoadm").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(Ler(Programa() / "trumoadm_Backup"), "programa antigo");
    EXPECT_EQ(Ler(Programa() / "plugins/libnovo.so"), "plugin novo");  // through the link
    EXPECT_EQ(Ler(Programa() / "Imagens/logo.png"), "png");
    // What the archive does not bring stays.
    EXPECT_EQ(Ler(Programa() / "plugins/libantigo.so"), "plugin antigo");
    EXPECT_EQ(Ler(Programa() / "ConfigGeral.ini"), "[GERAL]\nfica=1\n");
    // Neither of these folder names may remain after a successful install. An archive that brings
    // the second one itself is refused as using a reserved name, as the next test shows.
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
  // Several cases pair the bad entry with a good trumoadm, so the snapshot also shows that nothing
  // is installed in part. In "plugins/../../fora.txt" one step goes down and two go up, ending one
  // level above the folder. In "a/.." the text alone seems to stay inside, but "a" is a link to
  // ".", so the ".." climbs from the program's folder to its parent: links have to be followed,
  // not just counted.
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
  // Taken once, before the loop, so a change left by one case can't become the starting point of
  // the next.
  const auto antes = Retrato(Programa());
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string arquivo = Arquivo(caso.entradas, caso.formato);
    try {
      InstalarAtualizacao(arquivo, Programa().string(), "trumoadm");
      // Records the failure without leaving the loop, so the folder is still compared and the
      // other cases still run.
      ADD_FAILURE() << "installed";
    } catch (const core::ETrocaPrograma& e) {
      EXPECT_NE(std::string(e.what()).find(caso.motivo), std::string::npos) << e.what();
    }
    EXPECT_EQ(Retrato(Programa()), antes);
    // The snapshot covers only the program's folder, so a file that escaped has to be looked for
    // separately, here and after the loop for the absolute path.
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

// What keeps an archive from being read or installed is said in Portuguese;
// the library's own text goes to the log. Nothing of the program changes.
TEST_F(TrocaProgramaTest, WhatIsWrongWithTheArchiveIsToldInPortuguese) {
  // Random bytes hardly compress, so the archive stays about as large as its content and cutting
  // it in half really loses file data. The fixed seed gives the same bytes on every run. At 200000
  // bytes the extracted file is also above the 100000 limit of the last case.
  std::string ruido(200000, '\0');
  std::mt19937 sorteio(77);
  for (char& c : ruido) c = static_cast<char>(sorteio());
  const fs::path grande = Arquivo({{E::Arquivo, "trumoadm", ruido, 0755}});
  const fs::path cortado = dir_.Path() / "cortado.zip";
  // The cut is made on a copy because the disk-limit case needs the whole archive.
  fs::copy_file(grande, cortado);
  fs::resize_file(cortado, fs::file_size(cortado) / 2);
  const fs::path texto = dir_.Path() / "texto.zip";
  Escrever(texto, "não é um arquivo compactado");
  struct Caso {
    const char* nome;
    fs::path arquivo;
    const char* motivo;
    unsigned long long limiteDeArquivo = 0;  // a disk that refuses larger files
  };
  const Caso casos[] = {
      {"não é um arquivo compactado", texto,
       "não pôde ser lido: não é um arquivo compactado de formato conhecido (ZIP, RAR, 7z, tar) ou está danificado"},
      {"cortado ao meio", cortado, "não pôde ser lido: está danificado ou incompleto"},
      {"não existe", dir_.Path() / "nao-existe.zip", "não pôde ser lido: ele não existe"},
      {"é uma pasta", Programa() / "plugins", "não pôde ser lido: é uma pasta, não um arquivo"},
      {"disco que não aceita o arquivo", grande,
       "não foi possível gravar trumoadm: o arquivo excede o tamanho que o disco permite", 100000},
  };
  const auto antes = Retrato(Programa());
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A new capture for each case, so the log text checked below starts with this case's own line.
    testing_support::CapturedLog log;
    std::string texto;
    try {
      // Declared inside the try so that the exception ends the limit before the catch body runs.
      // The checks and the following cases then write without it.
      std::optional<testing_support::FileSizeLimit> limite;
      if (caso.limiteDeArquivo) limite.emplace(caso.limiteDeArquivo);
      InstalarAtualizacao(caso.arquivo.string(), Programa().string(), "trumoadm");
      ADD_FAILURE() << "installed";
    } catch (const core::ETrocaPrograma& e) {
      texto = e.what();
    }
    EXPECT_NE(texto.find(caso.motivo), std::string::npos) << texto;
    const std::string registro = log.Text();
    // A search that may only match at position 0, which makes it a test of how the log begins.
    EXPECT_EQ(registro.rfind("Atualização (libarchive, código ", 0), 0u) << registro;
    const std::size_t inicio = registro.find("): ");
    // Fatal, because npos plus 3 would wrap round to 2 and the text cut out below would be
    // meaningless.
    ASSERT_NE(inicio, std::string::npos) << registro;
    // The library's own words run from just after the three characters "): " to the end of the
    // line. They must be in the log and must not appear in the message of the exception.
    const std::string daBiblioteca = registro.substr(inicio + 3, registro.find('\n') - inicio - 3);
    EXPECT_FALSE(daBiblioteca.empty());
    EXPECT_EQ(texto.find(daBiblioteca), std::string::npos) << texto;
    EXPECT_EQ(Retrato(Programa()), antes);
  }
}

// Where the data folder is the program's own (the default), an update that
// brings a file named as the terminal's data would have put it over the live
// database, its WAL or lock, or a settings file: refused, nothing installed,
// and the database the program has open goes on as it was, for this process
// and for another one.
TEST_F(TrocaProgramaTest, AnArchiveWithTheTerminalsDataChangesNothing) {
  db::ConnectionParams params;
  params.Database = (Programa() / "trumo.db").string();
  // Both connections stay open through all the refused installs, so the files are tried while in
  // use.
  db::TConnection conexao(params);
  conexao.Open();
  conexao.ExecSQL("CREATE TABLE NOTAS (ID INTEGER PRIMARY KEY, TEXTO VARCHAR(20))");
  conexao.ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES ('gravada')");
  params.Database = (Programa() / "posto").string();  // a profile's database under a name of its own
  db::TConnection outra(params);
  outra.Open();
  outra.ExecSQL("CREATE TABLE T (X INTEGER)");
  Escrever(Programa() / "Instalacao.ini", "[INSTALACAO]\nCHAVE_ESTACAO=x\n");
  Escrever(Programa() / "alias.db", "perfis");
  Escrever(Programa() / "trumo.db.travas", "");
  // The WAL's inode is kept to compare after the refusals: a WAL replaced by another file of the
  // same name would have a different one.
  const ino_t wal = db::fixture::Inode((Programa() / "trumo.db-wal").string());
  ASSERT_NE(wal, 0u);
  const auto antes = Retrato(Programa());

  // Some names, such as params.ini, are not in the folder here, so a refusal does not depend on
  // there being a file to overwrite. "TRUMO.DB" differs only in case, and "dados/trumo.db" lies in
  // a subfolder.
  const char* nomes[] = {"trumo.db", "trumo.db-wal", "trumo.db-shm", "trumo.db-journal", "trumo.db.travas",
                         "TRUMO.DB", "alias.db", "Instalacao.ini", "ConfigGeral.ini", "params.ini", "trumoadm.ini",
                         "FiscNFeServicos.ini", "dados/trumo.db", "posto-wal", "posto"};
  for (const char* nome : nomes) {
    // A link put in place under one of these names would displace the data as surely as a file.
    // Its target, trumoadm, is inside the folder, so the name is what gets it refused.
    for (const auto tipo : {E::Arquivo, E::Vinculo}) {
      SCOPED_TRACE(std::string(nome) + (tipo == E::Vinculo ? " (vínculo)" : ""));
      const std::string arquivo =
          Arquivo({{E::Arquivo, "trumoadm", "programa novo", 0755}, {tipo, nome, tipo == E::Vinculo ? "trumoadm" : "x"}});
      try {
        InstalarAtualizacao(arquivo, Programa().string(), "trumoadm", Programa().string());
        ADD_FAILURE() << "installed";
      } catch (const core::ETrocaPrograma& e) {
        EXPECT_NE(std::string(e.what()).find("arquivo de dados do terminal"), std::string::npos) << e.what();
      }
      EXPECT_EQ(Retrato(Programa()), antes);
    }
  }
  // Written through the connection opened before the refusals. The WAL must still be the same
  // file, and the other process must count 2 rows, "gravada" and "depois"; with a replaced WAL the
  // two sides could disagree.
  conexao.ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES ('depois')");
  EXPECT_EQ(db::fixture::Inode((Programa() / "trumo.db-wal").string()), wal);
  EXPECT_EQ(db::fixture::ConsultaDeOutroProcesso((Programa() / "trumo.db").string(), "SELECT COUNT(*) FROM NOTAS"),
            "2");
  EXPECT_EQ(conexao.ExecScalar("SELECT COUNT(*) FROM NOTAS").AsInteger(), 2);

  // The program's own files still come.
  InstalarAtualizacao(Arquivo({{E::Arquivo, "trumoadm", "programa novo", 0755}, {E::Arquivo, "leiame.txt", "x"}}),
                      Programa().string(), "trumoadm", Programa().string());
  EXPECT_EQ(Ler(Programa() / "trumoadm"), "programa novo");
}

// A link the program's folder already holds (to the data folder, to anywhere
// else) is no way out, nor is a link of the archive that goes through it; a
// data folder inside the program's folder is not written to.
TEST_F(TrocaProgramaTest, NothingLandsOutsideThroughALinkOrInTheDataFolder) {
  const fs::path fora = dir_.Path() / "fora";
  Escrever(fora / "trumo-dados.txt", "dados");
  // The path "dados/..." looks as if it were inside the program's folder but ends in "fora".
  fs::create_directory_symlink(fora, Programa() / "dados");
  Escrever(Programa() / "data/XML/nota.xml", "<nota/>");
  struct Caso {
    const char* nome;
    std::vector<TEntradaTeste> entradas;
    const char* motivo;
  };
  // In the third case the archive's link "a" points to "dados/XML", which reads as an inside path.
  // Through the existing "dados" link it would lead to "fora/XML", a folder that does not even
  // exist yet.
  const Caso casos[] = {
      {"pelo vínculo da pasta", {{E::Arquivo, "trumoadm", "novo"}, {E::Arquivo, "dados/trumo-dados.txt", "x"}},
       "fora da pasta do programa"},
      {"numa pasta nova além do vínculo", {{E::Arquivo, "dados/XML/x.xml", "x"}}, "fora da pasta do programa"},
      {"vínculo do arquivo até o da pasta", {{E::Arquivo, "trumoadm", "novo"}, {E::Vinculo, "a", "dados/XML"}},
       "fora da pasta do programa"},
      {"na pasta de dados", {{E::Arquivo, "trumoadm", "novo"}, {E::Arquivo, "data/XML/nota.xml", "<outra/>"}},
       "pasta de dados do terminal"},
  };
  const auto antes = Retrato(Programa());
  const auto antesFora = Retrato(fora);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    try {
      // The data folder is given with a trailing slash, which must not keep "data/XML/nota.xml"
      // from being recognised as inside it.
      InstalarAtualizacao(Arquivo(caso.entradas), Programa().string(), "trumoadm", (Programa() / "data/").string());
      ADD_FAILURE() << "installed";
    } catch (const core::ETrocaPrograma& e) {
      EXPECT_NE(std::string(e.what()).find(caso.motivo), std::string::npos) << e.what();
    }
    EXPECT_EQ(Retrato(Programa()), antes);
    EXPECT_EQ(Retrato(fora), antesFora);
  }
}

// A file that cannot be put in place once others already are: those go
// back, and the folders made for them go.
TEST_F(TrocaProgramaTest, AFailureHalfWayPutsTheOldFilesBack) {
  // A plain file where "dados/x.txt" needs a folder: the archive itself is acceptable, so the
  // install fails only while putting files in place.
  Escrever(Programa() / "dados", "um arquivo onde o novo pede uma pasta");
  const auto antes = Retrato(Programa());
  // The other entries give the undo different work: two old files to put back, and a new file to
  // remove together with its new folder "novos".
  const std::string arquivo = Arquivo({{E::Arquivo, "trumoadm", "programa novo", 0755},
                                       {E::Arquivo, "novos/leiame.txt", "novo"},
                                       {E::Arquivo, "plugins/libantigo.so", "plugin novo"},
                                       {E::Arquivo, "dados/x.txt", "x"}});
  try {
    InstalarAtualizacao(arquivo, Programa().string(), "trumoadm");
    ADD_FAILURE() << "installed";
  } catch (const core::ETrocaPrograma& e) {
    EXPECT_NE(std::string(e.what()).find("não foi possível pôr os novos arquivos no lugar (dados/x.txt: pasta não "
                                         "encontrada)"),
              std::string::npos)
        << e.what();
  }
  // Equality also rules out a leftover trumoadm_Backup or working folder, since Retrato lists
  // every new entry as well.
  EXPECT_EQ(Retrato(Programa()), antes);
}

}  // namespace
