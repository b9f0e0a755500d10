/*
 * Builds one shell command from the connection, the step and the optional data folder, runs it
 * through popen and blocks until its output ends. Each variable piece goes through Aspas, so the
 * shell passes it on as a single word. When popen fails, the reply keeps its defaults: code -1 and
 * no text.
 */
#include "tests/terminal/OutroTerminal.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

namespace {

// Quoted for the shell.
std::string Aspas(const std::string& texto) {
  std::string saida = "'";
  // A quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (char c : texto) saida += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return saida + "'";
}

std::string TextoConexao(const db::ConnectionParams& p) {
  if (p.Engine == db::TEngine::SQLite) return "sqlite:" + p.Database;
  std::string texto = "dbname='" + p.Database + "'";
  if (!p.Host.empty()) texto += " host='" + p.Host + "'";
  if (p.Port != 0) texto += " port=" + std::to_string(p.Port);
  if (!p.User.empty()) texto += " user='" + p.User + "'";
  if (!p.Password.empty()) texto += " password='" + p.Password + "'";
  return texto;
}

}  // namespace

TRespostaTerminal OutroTerminal(const db::ConnectionParams& conexao, const std::vector<std::string>& passo,
                                const std::string& pastaDados) {
  std::string comando = pastaDados.empty() ? std::string() : "TRUMO_HOME=" + Aspas(pastaDados) + " ";
  comando += Aspas(TRUMO_TERMINAL_TESTE) + " " + Aspas(TextoConexao(conexao));
  for (const std::string& arg : passo) comando += " " + Aspas(arg);
  // popen reads only standard output, so error text is merged into it to reach Saida.
  comando += " 2>&1";
  TRespostaTerminal resposta;
  FILE* processo = ::popen(comando.c_str(), "r");
  if (!processo) return resposta;
  char bloco[4096];
  for (std::size_t lidos; (lidos = std::fread(bloco, 1, sizeof bloco, processo)) > 0;) resposta.Saida.append(bloco, lidos);
  const int estado = ::pclose(processo);
  // pclose gives a wait status, not the exit code; without a normal exit the code is -1.
  resposta.Codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  if (!resposta.Saida.empty() && resposta.Saida.back() == '\n') resposta.Saida.pop_back();
  return resposta;
}

}  // namespace testing_support
