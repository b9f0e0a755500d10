/*
 * Exercises the printer port over the kinds of target it can write to: plain files, a serial line
 * played by a pseudo-terminal, and the print spooler played by a shell script. The calls follow
 * one path, open, write, close, and the tests then compare what arrived at the other end. Spooler
 * errors may surface as late as the close, so a job counts as delivered once that call returns.
 */
#include "platform/devices/PrinterPort.h"

#include "platform/devices/PosPrinterException.h"
#include "tests/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace devices {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

TEST(PrinterPortTest, PortNamesOfTheSettings) {
  // Port numbers start at 1 and device numbers at 0, so LPT1 is lp0. LPT0 and LPT1X don't fit the
  // pattern and pass unchanged; a queue name has no device path and gives an empty string.
  const std::pair<const char*, const char*> casos[] = {
      {"LPT1", "/dev/lp0"},     {"lpt2", "/dev/lp1"},     {"COM1", "/dev/ttyS0"},
      {"com10", "/dev/ttyS9"},  {"LPT0", "LPT0"},         {"LPT1X", "LPT1X"},
      {"/dev/usb/lp0", "/dev/usb/lp0"}, {"lp:", ""},      {"LP:Termica", ""},
  };
  for (const auto& [porta, caminho] : casos) EXPECT_EQ(TPrinterPort::ResolvePath(porta), caminho) << porta;
}

TEST(PrinterPortTest, FilesAreAppendedTo) {
  TempDir dir;
  // Two separate ports write in turn; an open that truncated the file would leave just "dois".
  for (const char* parte : {"um", "dois"}) {
    TPrinterPort port;
    port.Open(dir.File("saida.prn"));
    port.Write(parte);
    port.Close();
  }
  EXPECT_EQ(ReadFile(dir.Path() / "saida.prn"), "umdois");
}

TEST(PrinterPortTest, RefusedNames) {
  TPrinterPort port;
  EXPECT_THROW(port.Open(""), EPosPrinterException);
  EXPECT_THROW(port.Open("\\\\servidor\\impressora"), EPosPrinterException);
  // A queue name starting with a dash would be read by lp as an option.
  EXPECT_THROW(port.Open("lp:-o"), EPosPrinterException);
  // None of the opens above succeeded, so there is no port to write to.
  EXPECT_THROW(port.Write("x"), EPosPrinterException);
}

TEST(PrinterPortTest, MissingDeviceIsAnErrorAndNoFileIsCreatedInItsPlace) {
  const std::string device = "/dev/trumo-impressora-ausente";
  TPrinterPort port;
  EXPECT_THROW(port.Open(device), EPosPrinterException);
  // Opening with file creation allowed could leave an ordinary file under /dev, which would then
  // pass for the printer.
  EXPECT_FALSE(fs::exists(device));
  EXPECT_FALSE(TPrinterPort::CanOpen(device));
}

// A serial port must carry the bytes unchanged: LF stays LF.
TEST(PrinterPortTest, SerialLineIsRaw) {
  // The port opens the slave end as its serial line and the test reads the master end. O_NOCTTY
  // keeps it from becoming the process's controlling terminal.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The slave can't be opened until access is granted and the pair unlocked.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  TPrinterPort port;
  port.Open(slave);
  // A terminal's usual output processing would turn LF into CR LF, making five bytes out of these
  // four.
  port.Write("a\nb\x11");
  std::string lido;
  pollfd pfd{master, POLLIN, 0};
  // A read may return part of the data, so it repeats until four bytes are in; five seconds of
  // silence end the wait instead of hanging the test.
  while (lido.size() < 4 && ::poll(&pfd, 1, 5000) > 0) {
    char buf[16];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    lido.append(buf, static_cast<std::size_t>(n));
  }
  port.Close();
  ::close(master);
  EXPECT_EQ(lido, "a\nb\x11");
}

// The spooler path runs `lp`; a stand-in on PATH records what it was given.
class SpoolerTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    // The old PATH stays behind the temporary folder, since the script still needs cat, and
    // TearDown puts it back for later tests.
    oldPath_ = path ? path : "";
    ::setenv("PATH", (dir.Path().string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }
  void FakeLp(const std::string& body) {
    WriteFile(dir.Path() / "lp", "#!/bin/sh\n" + body);
    fs::permissions(dir.Path() / "lp", fs::perms::owner_all);
  }

  TempDir dir;
  std::string oldPath_;
};

TEST_F(SpoolerTest, JobGoesToTheQueueRaw) {
  FakeLp("echo \"$@\" > '" + dir.File("args") + "'\ncat > '" + dir.File("job") + "'\n");
  TPrinterPort port;
  port.Open("lp:Termica_1");
  port.Write("\x1B@texto");
  port.Close();
  EXPECT_EQ(ReadFile(dir.Path() / "args"), "-s -o raw -d Termica_1\n");
  EXPECT_EQ(ReadFile(dir.Path() / "job"), "\x1B@texto");

  // The same object is opened again after its close. With no queue named, -d is left out and lp
  // picks its default destination.
  port.OpenDefaultPrinter();
  port.Write("x");
  port.Close();
  EXPECT_EQ(ReadFile(dir.Path() / "args"), "-s -o raw\n");
}

TEST_F(SpoolerTest, RefusedJobIsReported) {
  // The script takes the whole job before failing, so the exit status, collected on close, is the
  // sole sign of the refusal.
  FakeLp("cat > /dev/null\nexit 1\n");
  TPrinterPort port;
  port.Open("lp:");
  port.Write("x");
  EXPECT_THROW(port.Close(), EPosPrinterException);
}

TEST_F(SpoolerTest, SpoolerThatQuitsEarlyIsAnErrorNotACrash) {
  FakeLp("exit 2\n");
  TPrinterPort port;
  port.Open("lp:");
  // One MiB is more than a pipe buffers by default, so writing meets a closed pipe. Either call
  // may be the one to throw, hence both in the block.
  std::string grande(1 << 20, 'x');
  EXPECT_THROW(
      {
        port.Write(grande);
        port.Close();
      },
      EPosPrinterException);
}

}  // namespace
}  // namespace devices
