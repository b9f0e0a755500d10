#include "platform/rtl/FileReplace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/PowerCutDisk.h"
#include "tests/TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

mode_t ModeOf(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 07777;
}

TEST(FileReplace, OwnerOnlyFromTheFirstByteAndOverAWiderFile) {
  TempDir dir;
  const std::string nova = dir.File("novo.ini");
  rtl::ReplaceFile(nova, "a=1\n", rtl::TFileMode::OwnerOnly);
  EXPECT_EQ(ModeOf(nova), 0600u);
  EXPECT_EQ(ReadFile(nova), "a=1\n");

  const std::string aberta = dir.File("aberto.ini");
  WriteFile(aberta, "velho");
  ::chmod(aberta.c_str(), 0644);
  rtl::ReplaceFile(aberta, "novo", rtl::TFileMode::OwnerOnly);
  EXPECT_EQ(ModeOf(aberta), 0600u);
  EXPECT_EQ(ReadFile(aberta), "novo");
}

TEST(FileReplace, KeepsThePermissionsOfTheReplacedFile) {
  TempDir dir;
  const std::string arquivo = dir.File("dados.bin");
  WriteFile(arquivo, "velho");
  ::chmod(arquivo.c_str(), 0640);
  rtl::ReplaceFile(arquivo, std::string("\0novo", 5));
  EXPECT_EQ(ModeOf(arquivo), 0640u);
  EXPECT_EQ(ReadFile(arquivo), std::string("\0novo", 5));
}

// The temporary files of saves of `file` in its folder.
std::vector<std::string> Leftovers(const std::filesystem::path& folder, const std::string& file) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(file + ".tmp", 0) == 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A process that saved the file over and over until it was killed.
pid_t KilledWhileSaving(const std::string& file) {
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string content(4 << 20, 'x');
    for (;;) rtl::ReplaceFile(file, content);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A process in the middle of a save of `file`, until it is killed; the name
// of its temporary file.
std::string SavingInAnotherProcess(const std::string& file, pid_t& child) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  child = ::fork();
  if (child == 0) {
    rtl::TFileReplacement save(file);
    save.Append("em andamento");
    const std::string name = std::filesystem::path(save.TemporaryName()).filename().string();
    if (::write(pipeFds[1], name.data(), name.size()) < 0) ::_exit(1);
    ::close(pipeFds[1]);
    for (;;) ::pause();
  }
  ::close(pipeFds[1]);
  char name[256] = {};
  const ssize_t n = ::read(pipeFds[0], name, sizeof name - 1);
  ::close(pipeFds[0]);
  return n > 0 ? std::string(name, static_cast<std::size_t>(n)) : std::string();
}

TEST(FileReplace, TheNextSaveRemovesWhatSavesKilledMidwayLeftBehind) {
  TempDir dir;
  const std::string file = dir.File("alias.db");
  WriteFile(file, "velho");
  pid_t morto = 0;
  for (int i = 0; i < 20 && Leftovers(dir.Path(), "alias.db").empty(); ++i) morto = KilledWhileSaving(file);
  // Should every kill have come between two saves, a leftover of the dead process as such a kill leaves it.
  if (Leftovers(dir.Path(), "alias.db").empty()) WriteFile(file + ".tmp" + std::to_string(morto) + "_7", "meio");
  // A leftover whose pid a live process has since (the machine went down
  // and came back; this process's own pid, even) is no save in progress.
  WriteFile(file + ".tmp" + std::to_string(::getppid()) + "_1", "de antes do desligamento");
  WriteFile(file + ".tmp" + std::to_string(::getpid()) + "_900", "de antes do desligamento");
  // A save still running in another process keeps its temporary file.
  pid_t salvando = 0;
  const std::string emAndamento = SavingInAnotherProcess(file, salvando);
  ASSERT_FALSE(emAndamento.empty());
  WriteFile(dir.File("alias.db.tmp_notas.txt"), "outro arquivo");

  rtl::ReplaceFile(file, "novo");
  ::kill(salvando, SIGKILL);
  ::waitpid(salvando, nullptr, 0);
  EXPECT_EQ(ReadFile(file), "novo");
  std::vector<std::string> ficam{emAndamento, "alias.db.tmp_notas.txt"};
  std::sort(ficam.begin(), ficam.end());
  EXPECT_EQ(Leftovers(dir.Path(), "alias.db"), ficam) << "only the save in progress keeps its file";
}

// A save that returned is the file after a power cut, and the temporary file
// of a save the cut interrupted goes at the next save.
TEST(FileReplace, ASavedFileIsTheNewOneAfterAPowerCut) {
  testing_support::PowerCutDisk disk;
  if (!disk.Available()) GTEST_SKIP() << disk.Reason();
  const std::string file = disk.File("ConfigGeral.ini");
  WriteFile(file, "[DADOSADM]\nVERSAO=1\n");
  auto interrupted = std::make_unique<rtl::TFileReplacement>(disk.File("params.ini"));
  interrupted->Append("[CONFIG]\n");
  disk.Settle();  // the old file and the interrupted save's temporary file are on the disk
  rtl::ReplaceFile(file, "[DADOSADM]\nVERSAO=2\n");
  disk.Cut();
  interrupted.reset();
  disk.Remount();
  EXPECT_EQ(ReadFile(file), "[DADOSADM]\nVERSAO=2\n");
  EXPECT_EQ(Leftovers(disk.Path(), "ConfigGeral.ini"), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(disk.File("params.ini")));
  ASSERT_EQ(Leftovers(disk.Path(), "params.ini").size(), 1u) << "the cut save left its temporary file";

  rtl::ReplaceFile(disk.File("params.ini"), "[CONFIG]\nMODELO=0\n");
  EXPECT_EQ(ReadFile(disk.File("params.ini")), "[CONFIG]\nMODELO=0\n");
  EXPECT_EQ(Leftovers(disk.Path(), "params.ini"), std::vector<std::string>{});
}

TEST(FileReplace, TheTemporaryFileNeverHasOtherPermissionsThanTheFinalOnes) {
  TempDir dir;
  const std::string file = dir.File("ConfigGeral.ini");
  WriteFile(file, "[SERVIDOR]\n");
  ::chmod(file.c_str(), 0600);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_ATTRIB | IN_CREATE), 0);

  rtl::ReplaceFile(file, "[SERVIDOR]\nSENHA=segredo\n");
  rtl::ReplaceFile(dir.File("novo.ini"), "x", rtl::TFileMode::OwnerOnly);

  alignas(inotify_event) char buffer[4096];
  std::vector<std::string> mudadas;
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->mask & IN_ATTRIB) mudadas.push_back(event->name);
      p += sizeof(inotify_event) + event->len;
    }
  ::close(watch);
  EXPECT_TRUE(mudadas.empty()) << "created wider and narrowed later: " << mudadas.front();
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(FileReplace, AFailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  EXPECT_THROW(rtl::ReplaceFile(dir.File("falta/arquivo.txt"), "x"), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A file written in pieces: the old file stays whole until Commit, and a
// replacement dropped midway leaves it and no temporary file.
TEST(FileReplace, APieceWiseReplacementShowsOnlyWhenCommitted) {
  TempDir dir;
  const std::string file = dir.File("arquivo.txt");
  WriteFile(file, "antigo");
  {
    rtl::TFileReplacement parcial(file);
    parcial.Append("metade ");
    EXPECT_EQ(ReadFile(file), "antigo");
  }
  EXPECT_EQ(ReadFile(file), "antigo");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  rtl::TFileReplacement inteiro(file);
  inteiro.Append("novo ");
  // Others append to it by name.
  WriteFile(inteiro.TemporaryName(), ReadFile(inteiro.TemporaryName()) + "inteiro");
  EXPECT_EQ(ReadFile(file), "antigo");
  inteiro.Commit();
  EXPECT_EQ(ReadFile(file), "novo inteiro");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
