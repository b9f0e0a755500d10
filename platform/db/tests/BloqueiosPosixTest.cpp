// The lock count that the file dialog's and the program start's tests
// compare (tests/db/OutroProcessoSqlite.h) holds while other processes keep
// taking and dropping locks, as they do in a full test run on a busy machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/TestSupport.h"
#include "tests/db/OutroProcessoSqlite.h"

namespace {

bool Travar(int fd, short tipo, off_t byte) {
  struct flock trava {};
  trava.l_type = tipo;
  trava.l_whence = SEEK_SET;
  trava.l_start = byte;
  trava.l_len = 1;
  return ::fcntl(fd, F_SETLK, &trava) == 0;
}

// Runs on the CPU of the caller, so that the kernel lists its locks ahead
// of the caller's: 300 locks, the newest 40 dropped and taken again without
// end.
pid_t OutroProcessoTravando(const std::string& arquivo) {
  const pid_t filho = ::fork();
  if (filho != 0) return filho;
  const int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT, 0600);
  for (int i = 0; i < 300; ++i) Travar(fd, F_RDLCK, i * 2);
  for (;;) {
    for (int i = 260; i < 300; ++i) Travar(fd, F_UNLCK, i * 2);
    for (int i = 260; i < 300; ++i) Travar(fd, F_RDLCK, i * 2);
  }
}

TEST(BloqueiosPosix, ContaCertoEnquantoOutrosProcessosTravam) {
  testing_support::TempDir pasta;
  cpu_set_t antes, um;
  ASSERT_EQ(::sched_getaffinity(0, sizeof antes, &antes), 0);
  CPU_ZERO(&um);
  CPU_SET(::sched_getcpu(), &um);
  ASSERT_EQ(::sched_setaffinity(0, sizeof um, &um), 0);
  const std::string nosso = pasta.File("nosso.db");
  const int fd = ::open(nosso.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  for (off_t byte : {0, 2, 4}) ASSERT_TRUE(Travar(fd, F_RDLCK, byte));
  const pid_t outro = OutroProcessoTravando(pasta.File("outro.db"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  int erradas = 0, ultima = 3;
  for (int leitura = 0; leitura < 2000; ++leitura) {
    const int contadas = db::fixture::BloqueiosPosix({nosso});
    if (contadas != 3) ++erradas, ultima = contadas;
  }
  ::kill(outro, SIGKILL);
  ::waitpid(outro, nullptr, 0);
  ::close(fd);
  ::sched_setaffinity(0, sizeof antes, &antes);
  EXPECT_EQ(erradas, 0) << "of 2000 counts of the 3 locks, one gave " << ultima;
}

}  // namespace
