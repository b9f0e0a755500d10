// The session lock on both engines: one holder at a time across stations and
// within a process, a holder's transactions do not let go of it, and a
// station killed while holding it lets go at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/Connection.h"
#include "platform/db/SessionLock.h"
#include "platform/db/Transaction.h"
#include "tests/db/DatabaseTest.h"

namespace {

class SessionLockTest : public db::fixture::DatabaseTest {};

TEST_F(SessionLockTest, OneHolderAtATimeUntilItLetsGo) {
  auto outra = OpenSecondConnection();
  {
    db::TSessionLock minha(Conn(), 55, 7);
    ASSERT_TRUE(minha.Held());
    {
      db::TTransaction t(Conn());
      t.Rollback();  // a transaction's end keeps it
    }
    EXPECT_FALSE(db::TSessionLock(*outra, 55, 7).Held()) << "another station";
    EXPECT_FALSE(db::TSessionLock(Conn(), 55, 7).Held()) << "the same process again";
    EXPECT_TRUE(db::TSessionLock(*outra, 55, 8).Held()) << "another key";
    EXPECT_TRUE(db::TSessionLock(*outra, 56, 7).Held()) << "another space";
  }
  EXPECT_TRUE(db::TSessionLock(*outra, 55, 7).Held());
}

TEST_F(SessionLockTest, AStationKilledWhileHoldingItLetsGoAtOnce) {
  int pronto[2];
  ASSERT_EQ(::pipe(pronto), 0);
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(pronto[0]);
    auto propria = OpenSecondConnection();
    db::TSessionLock trava(*propria, 55, 9);
    const char c = trava.Held() ? 'S' : 'N';
    (void)!::write(pronto[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(pronto[1]);
  char c = 0;
  ASSERT_EQ(::read(pronto[0], &c, 1), 1);
  ::close(pronto[0]);
  EXPECT_EQ(c, 'S');
  EXPECT_FALSE(db::TSessionLock(Conn(), 55, 9).Held());
  ::kill(filho, SIGKILL);
  ::waitpid(filho, nullptr, 0);
  bool livre = false;
  // The server notices the dropped connection within moments.
  for (int i = 0; i < 100 && !livre; ++i) {
    livre = db::TSessionLock(Conn(), 55, 9).Held();
    if (!livre) ::usleep(20000);
  }
  EXPECT_TRUE(livre);
}

}  // namespace
