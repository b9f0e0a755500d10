/*
 * Loads and stores the NF-e options in an ini file named after the running program. Read and Write
 * use the same sections and keys, so a name changed in one must change in the other. Only the
 * e-mail text passes through Escape and Unescape, which keeps a text of several lines on one ini
 * line.
 */
#include "core/ExecutableIni.h"

#include <filesystem>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/SystemInfo.h"

namespace core {

namespace {

// An ini value is one line: line breaks and backslashes travel escaped.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash followed by n that was typed as text is stored with the backslash doubled, so it
    // reads back as typed and not as a line break. A lone backslash at the end is kept.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ExecutableBaseName() {
  std::error_code ec;
  // The error code overload does not throw when the link cannot be read; the fixed name below then
  // serves.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("trumoadm") : exe.stem().string();
}

}  // namespace

std::string NfeOptions::FileName() {
  return rtl::PathJoin(rtl::DataFolder(), ExecutableBaseName() + ".ini");
}

NfeOptions NfeOptions::Read(const std::string& fileName) {
  const rtl::TIniFile ini(fileName);
  NfeOptions o;
  o.FormaEmissao = static_cast<int>(ini.ReadInteger("Geral", "FormaEmissao", 0));
  o.Salvar = ini.ReadBool("Geral", "Salvar", true);
  o.RetirarAcentos = ini.ReadBool("Geral", "RetirarAcentos", true);
  o.Mensagem = Unescape(ini.ReadString("Email", "Mensagem", ""));
  o.LogoMarca = ini.ReadString("DANFE", "LogoMarca", "");
  return o;
}

void NfeOptions::Write(const std::string& fileName) const {
  rtl::TIniFile ini(fileName);
  ini.WriteInteger("Geral", "FormaEmissao", FormaEmissao);
  ini.WriteBool("Geral", "Salvar", Salvar);
  ini.WriteBool("Geral", "RetirarAcentos", RetirarAcentos);
  ini.WriteString("Email", "Mensagem", Escape(Mensagem));
  ini.WriteString("DANFE", "LogoMarca", LogoMarca);
}

}  // namespace core
