/*
 * Checks what rtl reports about the machine and the program's folders, and how it joins paths. The
 * data folder depends on an environment variable that the whole process shares, so those cases set
 * it through a scoped object that restores it.
 */
#include "platform/rtl/SystemInfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

namespace {

// Sets TRUMO_HOME for one test and puts the old value back.
class ScopedHome {
public:
  // A null value removes the variable, while "" leaves it set but empty; the two are tested apart.
  explicit ScopedHome(const char* value) {
    // The old value is copied, since the pointer from getenv may not outlive the setenv below.
    if (const char* old = std::getenv("TRUMO_HOME")) old_ = old;
    if (value) ::setenv("TRUMO_HOME", value, 1);
    else ::unsetenv("TRUMO_HOME");
  }
  ~ScopedHome() {
    if (old_) ::setenv("TRUMO_HOME", old_->c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
  }

private:
  std::optional<std::string> old_;
};

TEST(SystemInfo, ComputerNameIsTheShortHostName) {
  const std::string name = rtl::ComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 15u);
  EXPECT_EQ(name.find('.'), std::string::npos);
}

TEST(SystemInfo, ExecutableFolderHoldsTheRunningProgram) {
  const std::string folder = rtl::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  // The test program must be built under the name rtl_tests for this to hold.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "rtl_tests"));
}

TEST(SystemInfo, DataFolderComesFromTrumoHome) {
  {
    // Each block ends the life of its object, so the variable is restored before the next case
    // begins.
    const ScopedHome home("/srv/trumo/");
    EXPECT_EQ(rtl::DataFolder(), "/srv/trumo");
  }
  {
    const ScopedHome home("");
    EXPECT_EQ(rtl::DataFolder(), rtl::ExecutableFolder());
  }
  {
    const ScopedHome home(nullptr);
    EXPECT_EQ(rtl::DataFolder(), rtl::ExecutableFolder());
  }
}

TEST(SystemInfo, PathJoin) {
  EXPECT_EQ(rtl::PathJoin("/dados", "Imagens/SplashPosto.jpg"), "/dados/Imagens/SplashPosto.jpg");
  EXPECT_EQ(rtl::PathJoin("/dados/", "params.ini"), "/dados/params.ini");
  EXPECT_EQ(rtl::PathJoin("/dados", "/params.ini"), "/dados/params.ini");
  EXPECT_EQ(rtl::PathJoin("", "params.ini"), "params.ini");
  EXPECT_EQ(rtl::PathJoin("/dados", ""), "/dados");
}

}  // namespace
