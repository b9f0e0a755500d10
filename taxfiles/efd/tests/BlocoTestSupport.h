#pragma once
// What the tests of the EFD ICMS/IPI blocks share: a block with its block 0
// (layout 018, March 2024, "SP", profile A), the lines it wrote, and the
// fields of a line.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/ObjectList.h"
#include "taxfiles/efd/Bloco_0.h"
#include "taxfiles/efd/FiscSPEDFiscalException.h"

namespace taxfiles::efd {

// Fields after REG: "|C190|060|...|" has eleven.
inline int FieldCount(const std::string& line) {
  int pipes = 0;
  for (char c : line) pipes += c == '|';
  return pipes - 2;
}

// A line from its record code and fields.
inline std::string Line(const std::string& reg, const std::vector<std::string>& fields) {
  std::string line = "|" + reg;
  for (const auto& f : fields) line += "|" + f;
  return line + "|";
}

// The fields of a line, REG first.
inline std::vector<std::string> FieldsOf(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 1;
  for (std::size_t end; (end = line.find('|', start)) != std::string::npos; start = end + 1)
    out.push_back(line.substr(start, end - start));
  return out;
}

// Checks every line against the fields its record has in the layout;
// returns how many record types were seen.
inline std::size_t CheckFieldCounts(const std::vector<std::string>& lines, const std::map<std::string, int>& layout) {
  std::map<std::string, int> seen;
  for (const auto& line : lines) {
    const std::string reg = line.substr(1, 4);
    ++seen[reg];
    const auto it = layout.find(reg);
    EXPECT_NE(it, layout.end()) << line;
    if (it != layout.end()) {
      EXPECT_EQ(FieldCount(line), it->second) << line;
    }
  }
  return seen.size();
}

// The message of what a creation operation raises: the format's own
// exception's text, "list" for the list's index error, empty for none.
inline std::string CreationMessage(const std::function<void()>& make) {
  try {
    make();
  } catch (const EFiscSPEDFiscalException& e) {
    return e.what();
  } catch (const taxfiles::EListError&) {
    return "list";
  }
  return {};
}

template <class Bloco>
class BlocoTest : public ::testing::Test {
protected:
  BlocoTest() {
    for (taxfiles::TFiscSPED* bloco : {static_cast<taxfiles::TFiscSPED*>(&b0), static_cast<taxfiles::TFiscSPED*>(&b)}) {
      bloco->Delimitador = "|";
      bloco->CurMascara = "#0.00";
      bloco->TrimString = true;
    }
    b.Bloco_0 = &b0;
    b.OnError = [this](const std::string& m) { errors.push_back(m); };
    SetPeriod(2024, 3);
    Versao(TFiscVersaoLeiauteSPEDFiscal::vlVersao117);
    b0.Registro0000->UF = "SP";
    b0.Registro0000->IND_PERFIL = TFiscIndPerfil::pfPerfilA;
  }

  void SetPeriod(int year, int month) {
    b.DT_INI = rtl::TDateTime::EncodeDate(year, month, 1);
    b.DT_FIN = b.DT_INI.EndOfMonth();
    b0.Registro0000->DT_INI = b.DT_INI;
    b0.Registro0000->DT_FIN = b.DT_FIN;
  }
  void Versao(TFiscVersaoLeiauteSPEDFiscal v) { b0.Registro0000->COD_VER = v; }

  // The written lines of one record type.
  std::vector<std::string> LinesOf(const std::string& reg) const {
    std::vector<std::string> out;
    for (const auto& line : b.Conteudo())
      if (line.rfind("|" + reg + "|", 0) == 0) out.push_back(line);
    return out;
  }
  std::string LineOf(const std::string& reg) const {
    const auto lines = LinesOf(reg);
    return lines.empty() ? std::string() : lines.front();
  }

  TBloco_0 b0;
  Bloco b;
  std::vector<std::string> errors;
};

}  // namespace taxfiles::efd
