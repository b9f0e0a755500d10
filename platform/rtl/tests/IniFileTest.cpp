/*
 * Checks how TIniFile reads, changes and saves INI text, mostly on real files in a temporary
 * folder. A typical test puts text on disk, opens it, writes through the object and compares the
 * file byte for byte, because a write is saved at once and must leave other lines alone. Later
 * tests cover what a refused or failed write leaves in memory and on disk, and the removal of
 * leftovers from killed saves. The last test uses an object built from text, which has no file
 * behind it.
 */
#include "platform/rtl/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "tests/TestSupport.h"

namespace {

using rtl::TIniFile;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// GoogleTest builds a new fixture for each test, so each one starts with its own empty folder.
// Path() only names the file; a test that needs it to exist goes through Load or writes it.
class IniFileTest : public ::testing::Test {
protected:
  std::string Path() const { return dir_.File("params.ini"); }
  // The file must be written before the object is built, since the object answers from what it
  // read then, until Reload.
  TIniFile Load(const std::string& content) {
    WriteFile(Path(), content);
    return TIniFile(Path());
  }
  // Counts the folder's direct entries, so a temporary file that a save forgot raises the number
  // above one.
  std::size_t FilesInFolder() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path())) ++n;
    return n;
  }

  TempDir dir_;
};

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreated) {
  // A missing file is no error: reads return the default given, and reading alone must not create
  // it.
  const TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("CONFIG", "MODELO", "0"), "0");
  EXPECT_FALSE(ini.SectionExists("CONFIG"));
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndValuesTrimmedAfterTheFirstEquals) {
  // Only the first "=" splits a line, so the URL keeps its own "a=b". Ignoring case has to work
  // for accented letters too, as "Configuração" is looked up as "CONFIGURAÇÃO".
  const TIniFile ini = Load(
      "[Config]\n"
      "  Atividade =  2  \n"
      "URL=http://host/x?a=b\n"
      "Vazio=\n"
      "[Configuração]\n"
      "Nome=São João\n");
  EXPECT_EQ(ini.ReadString("CONFIG", "ATIVIDADE", ""), "2");
  EXPECT_EQ(ini.ReadString("config", "url", ""), "http://host/x?a=b");
  // The default is for a missing key; an empty value is returned as it is.
  EXPECT_EQ(ini.ReadString("Config", "Vazio", "padrão"), "");  // present but empty
  EXPECT_TRUE(ini.ValueExists("Config", "vazio"));
  EXPECT_FALSE(ini.ValueExists("Config", "Outro"));
  EXPECT_EQ(ini.ReadString("CONFIGURAÇÃO", "nome", ""), "São João");
}

TEST_F(IniFileTest, TheFirstOfDuplicatesWinsAndKeysBeforeAnySectionAreHidden) {
  // A repeated section is not merged into the first: "x" exists only under the second header, so
  // it is not found.
  TIniFile ini = Load(
      "solta=1\n"
      "[A]\nk=first\nK=second\n"
      "[a]\nk=other section\nx=1\n");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "first");
  EXPECT_EQ(ini.ReadString("a", "x", "none"), "none");
  EXPECT_EQ(ini.ReadString("", "solta", "none"), "none");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"k"}));
  // Writing finds the same line as reading, the first "k", and keeps the key's spelling in the
  // file although the call says "K".
  ini.WriteString("A", "K", "new");
  EXPECT_EQ(ReadFile(Path()),
            "solta=1\n[A]\nk=new\nK=second\n[a]\nk=other section\nx=1\n");
}

TEST_F(IniFileTest, RewriteKeepsEveryUntouchedLineByteForByte) {
  const std::string original =
      "; arquivo de parâmetros\n"
      "[CONFIG]\n"
      "MODELO = 1   \n"
      "; comentário no meio\n"
      "PORTA=COM1\n"
      "\n"
      "[ BACKUP ] ; pasta\n"
      "PASTA=/dados/cópia\n";
  TIniFile ini = Load(original);
  // Only the text after "=" on the PORTA line may change. Odd spacing, comments and the blank line
  // stay as they were.
  ini.WriteString("config", "porta", "LPT1");
  EXPECT_EQ(ReadFile(Path()),
            "; arquivo de parâmetros\n"
            "[CONFIG]\n"
            "MODELO = 1   \n"
            "; comentário no meio\n"
            "PORTA=LPT1\n"
            "\n"
            "[ BACKUP ] ; pasta\n"
            "PASTA=/dados/cópia\n");
  // The header still counts as BACKUP despite its inner spaces and the comment after the bracket.
  EXPECT_EQ(ini.ReadString("BACKUP", "pasta", ""), "/dados/cópia");
}

TEST_F(IniFileTest, NewKeysAndSectionsGoWhereWindowsPutsThem) {
  TIniFile ini = Load("[CONFIG]\nA=1\n\n[BACKUP]\nP=x\n");
  ini.WriteString("CONFIG", "B", "2");         // after the last key, above the blank line
  ini.WriteString("CODCOMBUST", "GASOLINA", "10");  // a new section at the end
  EXPECT_EQ(ReadFile(Path()), "[CONFIG]\nA=1\nB=2\n\n[BACKUP]\nP=x\n[CODCOMBUST]\nGASOLINA=10\n");
  // Names come in file order, and new entries are visible without a reload.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"CONFIG", "BACKUP", "CODCOMBUST"}));
  EXPECT_EQ(ini.ReadSection("config"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(IniFileTest, WritingCreatesTheFileAndReadsBackAfterReopening) {
  {
    // The writing object ends with this block, so the readings further down come from the file and
    // not from its memory.
    TIniFile ini(Path());
    ini.WriteString("DADOSADM", "Servidor", "srv01");
    ini.WriteInteger("DADOSADM", "Porta", 1433);
    ini.WriteBool("DADOSADM", "Online", true);
    ini.WriteBool("DADOSADM", "Pedido", false);
    ini.WriteString("DADOSADM", "Empresa", "Posto Ação & Cia – ✓");
  }
  EXPECT_EQ(ReadFile(Path()),
            "[DADOSADM]\nServidor=srv01\nPorta=1433\nOnline=1\nPedido=0\n"
            "Empresa=Posto Ação & Cia – ✓\n");
  const TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("dadosadm", "servidor", ""), "srv01");
  EXPECT_EQ(ini.ReadInteger("DADOSADM", "Porta", 0), 1433);
  EXPECT_TRUE(ini.ReadBool("DADOSADM", "Online", false));
  EXPECT_FALSE(ini.ReadBool("DADOSADM", "Pedido", true));
  EXPECT_EQ(ini.ReadString("DADOSADM", "Empresa", ""), "Posto Ação & Cia – ✓");
  EXPECT_EQ(FilesInFolder(), 1u) << "a temporary file was left behind";
}

TEST_F(IniFileTest, IntegerAndBooleanReadings) {
  const TIniFile ini = Load(
      "[X]\nn1=12\nn2= -7\nn3=abc\nn4=1,5\n"
      "b1=1\nb0=0\nbS=S\nbN=n\nbT=True\nbF=FALSE\nb2=2\nbx=talvez\n");
  // The whole value must be an integer: "1,5" gives the default 99 and not 1.
  EXPECT_EQ(ini.ReadInteger("X", "n1", 0), 12);
  EXPECT_EQ(ini.ReadInteger("X", "n2", 0), -7);
  EXPECT_EQ(ini.ReadInteger("X", "n3", 99), 99);
  EXPECT_EQ(ini.ReadInteger("X", "n4", 99), 99);
  EXPECT_EQ(ini.ReadInteger("X", "missing", 5), 5);
  // Numbers other than zero are true, and S/N and True/False count in any case. "bx" holds an
  // unknown word and appears with both defaults to show that the default decides.
  struct Case {
    const char* key;
    bool fallback, expected;
  } const cases[] = {
      {"b1", false, true}, {"b0", true, false}, {"bS", false, true},  {"bN", true, false},
      {"bT", false, true}, {"bF", true, false}, {"b2", false, true},  {"bx", true, true},
      {"bx", false, false}, {"missing", true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.ReadBool("X", c.key, c.fallback), c.expected) << c.key;
}

TEST_F(IniFileTest, WindowsLineBreaksAndByteOrderMarkAreKept) {
  // If the byte order mark were taken as part of the first line, [CONFIG] would not be recognised
  // as a header. The added line must end in CR LF like the others.
  TIniFile ini = Load("\xEF\xBB\xBF[CONFIG]\r\nA=1\r\n");
  EXPECT_EQ(ini.ReadString("CONFIG", "A", ""), "1");
  ini.WriteString("CONFIG", "B", "2");
  EXPECT_EQ(ReadFile(Path()), "\xEF\xBB\xBF[CONFIG]\r\nA=1\r\nB=2\r\n");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
  TIniFile ini = Load("[A]\nx=1\ny=2\nx=3\n[B]\nz=1\n[a]\nx=4\n");
  // Both "x" lines of the section go at once; removing only the first would make x=3 the visible
  // value.
  ini.DeleteKey("a", "X");
  EXPECT_FALSE(ini.ValueExists("A", "x"));  // no hidden duplicate comes to light
  EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
  // Erasing takes every section of that name, so the second [a] does not surface in place of the
  // first.
  ini.EraseSection("A");
  EXPECT_FALSE(ini.SectionExists("a"));
  EXPECT_EQ(ReadFile(Path()), "[B]\nz=1\n");
  // Removing something that isn't there must not save, so the modification time stays the same.
  const auto before = std::filesystem::last_write_time(Path());
  ini.EraseSection("nada");
  ini.DeleteKey("B", "nada");
  EXPECT_EQ(std::filesystem::last_write_time(Path()), before);
}

TEST_F(IniFileTest, ReloadDropsWhatIsInMemory) {
  TIniFile ini = Load("[A]\nx=1\n");
  // The file changes behind the object's back, which keeps answering 1 until Reload.
  WriteFile(Path(), "[A]\nx=2\n");
  EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
  ini.Reload();
  EXPECT_EQ(ini.ReadString("A", "x", ""), "2");
}

TEST_F(IniFileTest, TextsThatWouldBreakTheFileAreRefused) {
  TIniFile ini = Load("[DADOSADM]\nSenha=abc\n");
  // The line break would add a section header and a second password line. The other refused texts
  // would also read back differently: "a=b" would split at its first "=", ";a" would become a
  // comment, and "A]B" would close its header early.
  EXPECT_THROW(ini.WriteString("DADOSADM", "Usuario", "x\n[DADOSADM]\nSenha=hack"),
               std::invalid_argument);
  EXPECT_THROW(ini.WriteString("DADOSADM", "a=b", "1"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("DADOSADM", ";a", "1"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("DADOSADM", "", "1"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A]B", "k", "1"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("", "k", "1"), std::invalid_argument);
  // The refusal comes before anything is saved.
  EXPECT_EQ(ReadFile(Path()), "[DADOSADM]\nSenha=abc\n");
}

TEST_F(IniFileTest, PermissionsOfTheFileSurviveARewrite) {
  TIniFile ini = Load("[A]\nx=1\n");
  ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);
  // A save that puts a new file in place of the old one must carry the mode over, or 0600 could
  // widen.
  ini.WriteString("A", "x", "2");
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IniFileTest, WritesThroughASymbolicLinkReachTheTarget) {
  WriteFile(dir_.File("real.ini"), "[A]\nx=1\n");
  std::filesystem::create_symlink(dir_.File("real.ini"), Path());
  TIniFile ini(Path());
  // Replacing the file at the link's own path would turn the link into a plain file and leave the
  // target with x=1.
  ini.WriteString("A", "x", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(ReadFile(dir_.File("real.ini")), "[A]\nx=2\n");
}

TEST_F(IniFileTest, AFailedWriteThrows) {
  // Opening succeeds, as for any missing file; the missing folder matters only when the write has
  // to save. A failed save throws runtime_error, while refused texts throw invalid_argument.
  TIniFile ini(dir_.File("sem-pasta/params.ini"));
  EXPECT_THROW(ini.WriteString("A", "x", "1"), std::runtime_error);
}

TEST_F(IniFileTest, AFailedWriteLeavesTheObjectAsTheFileIs) {
  const std::string file = dir_.File("params.ini");
  TIniFile ini(file);
  ini.WriteString("GERAL", "IMPFISC", "1");
  ini.WriteString("GERAL", "PORTAFISC", "COM1");
  const std::string gravado = testing_support::ReadFile(file);
  {
    // The limit lies 8 bytes above the saved size, so neither 200-character value fits. One write
    // adds a key and the other changes an existing one, as each has to be undone differently in
    // memory. The limit ends with the block, so the later write can succeed.
    testing_support::FileSizeLimit discoCheio(gravado.size() + 8);
    EXPECT_THROW(ini.WriteString("GERAL", "LOGO", std::string(200, 'L')), std::runtime_error);
    EXPECT_THROW(ini.WriteString("GERAL", "PORTAFISC", std::string(200, 'P')), std::runtime_error);
  }
  EXPECT_EQ(testing_support::ReadFile(file), gravado);
  EXPECT_EQ(ini.ReadString("GERAL", "LOGO", "nenhum"), "nenhum");
  EXPECT_EQ(ini.ReadString("GERAL", "PORTAFISC", ""), "COM1");

  // The next, unrelated write saves only itself.
  ini.WriteString("GERAL", "IMPESPLINHA", "30");
  // A fresh object reads what is on disk, where a value left over from a failed write would have
  // been saved along with IMPESPLINHA.
  const TIniFile lido(file);
  EXPECT_FALSE(lido.ValueExists("GERAL", "LOGO"));
  EXPECT_EQ(lido.ReadString("GERAL", "PORTAFISC", ""), "COM1");
  EXPECT_EQ(lido.ReadString("GERAL", "IMPESPLINHA", ""), "30");
}

TEST_F(IniFileTest, OpeningTheFileRemovesWhatKilledSavesLeftBehind) {
  const std::string file = dir_.File("ConfigGeral.ini");
  testing_support::WriteFile(file, "[A]\nx=1\n");
  // The child ends at once and is waited for, which yields the pid of a finished process. _exit
  // keeps it from running the test program's exit handlers.
  const pid_t morto = ::fork();
  if (morto == 0) ::_exit(0);
  ::waitpid(morto, nullptr, 0);
  // Temporary names are the file name, ".tmp", the pid of the saving process, "_" and a number.
  const std::string sobra = file + ".tmp" + std::to_string(morto) + "_0";
  testing_support::WriteFile(sobra, "[A]\nx=");
  // Opening alone does the cleaning, with no write needed, and the half-written leftover does not
  // affect the value read.
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
  EXPECT_FALSE(std::filesystem::exists(sobra));
}

}  // namespace

namespace {

TEST(IniFileInMemory, ReadsTheTextAndWritesOnlyToMemory) {
  rtl::TIniFile ini = rtl::TIniFile::FromText("; table\r\n[NFe_AC_P]\r\nUsar=NFe_SVRS_P\r\n[nfe_svrs_p]\r\nA_4.00 = x\r\n");
  EXPECT_EQ(ini.ReadString("NFE_AC_P", "usar", ""), "NFe_SVRS_P");
  EXPECT_EQ(ini.ReadSection("NFe_SVRS_P"), std::vector<std::string>{"A_4.00"});
  // With no file to save to, the write changes only the text in memory, and the new lines take the
  // CR LF of the text.
  ini.WriteString("Novo", "Chave", "1");
  EXPECT_EQ(ini.FileName(), "");
  EXPECT_EQ(ini.Text(), "; table\r\n[NFe_AC_P]\r\nUsar=NFe_SVRS_P\r\n[nfe_svrs_p]\r\nA_4.00 = x\r\n[Novo]\r\nChave=1\r\n");
  // There is no file to read again, so Reload must keep the written value and not empty the
  // object.
  ini.Reload();
  EXPECT_EQ(ini.ReadString("Novo", "Chave", ""), "1");
}

}  // namespace
