/*
 * Shows a test how a database looks from outside, by two separate routes. The lock count matches
 * file identities against a process's open descriptors in /proc, while the query starts a helper
 * program and collects its output through a pipe. Nothing is kept between calls.
 */
#include "tests/db/OutroProcessoSqlite.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

extern char** environ;

namespace db::fixture {

namespace {

std::string LerTudo(int fd) {
  std::string texto;
  char bloco[4096];
  // Stops at end of file or on an error; end of file comes only once every write end of the pipe
  // is closed.
  for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) > 0;) texto.append(bloco, static_cast<std::size_t>(n));
  return texto;
}

}  // namespace

std::vector<std::string> ArquivosSqlite(const std::string& banco) { return {banco, banco + "-wal", banco + "-shm"}; }

ino_t Inode(const std::string& arquivo) {
  struct stat st {};
  return ::stat(arquivo.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The locks come from the process's descriptors of those files: each
// /proc/<pid>/fdinfo/<fd> lists the locks taken through it ("lock:" lines),
// and is read whole at once. /proc/locks, the machine's whole list, is read
// in pieces: with other processes taking and dropping locks in between, a
// lock showed twice or not at all.
int BloqueiosPosix(const std::vector<std::string>& arquivos, pid_t pid) {
  // Device and inode together identify a file, so one opened through another path still matches.
  std::set<std::pair<dev_t, ino_t>> identidades;
  for (const std::string& arquivo : arquivos) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) == 0) identidades.insert({st.st_dev, st.st_ino});
  }
  const std::string processo = "/proc/" + std::to_string(pid);
  std::error_code erro;
  int total = 0;
  for (const auto& descritor : std::filesystem::directory_iterator(processo + "/fd", erro)) {
    struct stat st {};
    // stat follows the /proc link to the open file itself, whatever name it was opened by.
    if (::stat(descritor.path().c_str(), &st) != 0 || !identidades.count({st.st_dev, st.st_ino})) continue;
    // "lock:\t1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"
    std::ifstream info(processo + "/fdinfo/" + descritor.path().filename().string());
    for (std::string linha; std::getline(info, linha);) {
      std::istringstream campos(linha);
      std::string rotulo, numero, tipo;
      // The sample line splits into "lock:", "1:" and "POSIX"; other fdinfo lines and flock locks
      // fail this test.
      if (campos >> rotulo >> numero >> tipo && rotulo == "lock:" && tipo == "POSIX") ++total;
    }
  }
  return total;
}

int BloqueiosPosix(const std::vector<std::string>& arquivos) { return BloqueiosPosix(arquivos, ::getpid()); }

std::string ConsultaDeOutroProcesso(const std::string& banco, const std::string& sql) {
  int saida[2];
  if (::pipe(saida) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, saida[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&acoes, saida[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&acoes, saida[0]);
  std::string programa = TRUMO_SQLITE_OUTRO_PROCESSO;
  std::vector<char*> argumentos{programa.data(), const_cast<char*>(banco.c_str()), const_cast<char*>(sql.c_str()),
                                nullptr};
  pid_t filho = 0;
  const int erro = ::posix_spawn(&filho, programa.c_str(), &acoes, nullptr, argumentos.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  ::close(saida[1]);
  // posix_spawn returns the error number itself instead of setting errno.
  if (erro != 0) {
    ::close(saida[0]);
    throw std::runtime_error("não foi possível iniciar " + programa);
  }
  // Reading to the end before waitpid keeps a child that fills the pipe from blocking forever. The
  // parent's write end is closed by now, otherwise this read would not end.
  std::string texto = LerTudo(saida[0]);
  ::close(saida[0]);
  int status = 0;
  ::waitpid(filho, &status, 0);
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
  // Standard error shares the pipe, so on failure the text carries the child's reason.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("o outro processo falhou: " + texto);
  return texto;
}

}  // namespace db::fixture
