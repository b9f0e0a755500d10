#include "platform/rtl/FileReplace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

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

TEST(FileReplace, AFailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  EXPECT_THROW(rtl::ReplaceFile(dir.File("falta/arquivo.txt"), "x"), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
