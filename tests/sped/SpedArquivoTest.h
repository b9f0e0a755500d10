#pragma once
// The fixture of the tests of a whole tax file (EFD ICMS/IPI, EFD-Contribuições,
// SEF II): the file component writing `arquivo` into a scratch folder, its
// reports collected in `errors`, and a month as its period (March 2024
// unless told).

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"
#include "tests/sped/SpedFileCheck.h"

namespace testing_support {

template <class Componente>
class SpedArquivoTest : public ::testing::Test {
protected:
  explicit SpedArquivoTest(std::string arquivo) : arquivo_(std::move(arquivo)) {
    componente.SetOnError([this](const std::string& m) { errors.push_back(m); });
    componente.SetPath(dir.Path().string());
    componente.SetArquivo(arquivo_);
    SetPeriod(2024, 3);
  }

  // The whole month as the period.
  void SetPeriod(int year, int month) {
    const auto first = rtl::TDateTime::EncodeDate(year, month, 1);
    componente.SetDT_INI(first);
    componente.SetDT_FIN(first.EndOfMonth());
  }

  std::string File() const { return dir.File(arquivo_); }
  std::vector<std::string> FileLines() const { return SpedFileLines(File()); }

  TempDir dir;
  Componente componente;
  std::vector<std::string> errors;

private:
  std::string arquivo_;
};

}  // namespace testing_support
