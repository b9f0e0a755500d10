/*
 * Gives the tests their surroundings: scratch folders, paths to the sources and shared data,
 * whole-file reads and writes, and child processes whose output is dropped or read back. TempDir,
 * FileSizeLimit and CapturedLog change something in their constructor and undo it in their
 * destructor, so the change lasts as long as the object. The last two act on state of the whole
 * process, so objects of the same kind that overlap must end in the reverse order of their
 * creation.
 */
#include "tests/TestSupport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  // create_directory gives false when the name is already taken, so only a folder made by this
  // very call is adopted. Another attempt gets a new counter value and a new random number.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() /
        ("trumo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(rd() % 100000));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload does not throw on a failed removal, since an exception leaving a
  // destructor would end the process.
  fs::remove_all(path_, ec);
}

fs::path SourceDir() {
  if (const char* env = std::getenv("TRUMO_SOURCE_DIR"); env && *env) return env;
#ifdef TRUMO_SOURCE_DIR
  return TRUMO_SOURCE_DIR;
#else
  return fs::current_path();
#endif
}

fs::path NfeSchemasDir() {
  if (const char* env = std::getenv("TRUMO_SCHEMAS"); env && *env) {
    // The variable counts only if its folder holds this schema; otherwise the search goes on
    // beside the checkout.
    if (fs::exists(fs::path(env) / "nfe_v4.00.xsd")) return env;
  }
  fs::path beside = SourceDir().parent_path() / "shared" / "schemas" / "nfe";
  if (fs::exists(beside / "nfe_v4.00.xsd")) return beside;
  return {};
}

fs::path SharedDataFile(const std::string& name) {
  fs::path file = SourceDir().parent_path() / "shared" / "data" / name;
  return fs::exists(file) ? file : fs::path{};
}

bool RunQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn. The
  // list ends with a null pointer, as exec requires.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  bool ok = false;
  // The empty prefix searches the PATH; the other two give full paths. Only a failed start moves
  // on to the next folder: a program that ran and failed is not tried again.
  for (const std::string& folder : {std::string(), std::string("/usr/sbin/"), std::string("/sbin/")}) {
    const std::string program = folder + args.front();
    pid_t child = 0;
    const int started = folder.empty() ? ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                                       : ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    if (started != 0) continue;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as a failure too.
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    break;
  }
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  out << content;
}

std::string PdfText(const fs::path& pdf, int page) {
  std::string comando = "pdftotext -layout";
  if (page > 0) comando += " -f " + std::to_string(page) + " -l " + std::to_string(page);
  std::string caminho = pdf.string();
  // Each quote closes the quoted text, adds an escaped quote and opens it again: a'b becomes
  // a'\''b. The search resumes 4 characters on, past the inserted text, or it would find its own
  // quotes forever.
  for (std::size_t at = caminho.find('\''); at != std::string::npos; at = caminho.find('\'', at + 4))
    caminho.replace(at, 1, "'\\''");
  comando += " '" + caminho + "' - 2>/dev/null";
  FILE* saida = ::popen(comando.c_str(), "r");
  if (!saida) throw std::runtime_error("cannot run pdftotext");
  std::string texto;
  std::array<char, 4096> bloco{};
  for (std::size_t lidos; (lidos = std::fread(bloco.data(), 1, bloco.size(), saida)) > 0;) texto.append(bloco.data(), lidos);
  if (::pclose(saida) != 0) throw std::runtime_error("pdftotext could not read " + pdf.string());
  return texto;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the test
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  previousSoft_ = limit.rlim_cur;
  // Only the soft limit moves. The hard limit stays as read, so the destructor may raise the soft
  // one again.
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) falhou");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // The limit goes back before the handler, so SIGXFSZ is still ignored while the low limit holds.
  limit.rlim_cur = previousSoft_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previousHandler_);
}

CapturedLog::CapturedLog() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}

// Must run before text_ is destroyed, or std::cerr would keep writing to a dead buffer.
CapturedLog::~CapturedLog() { std::cerr.rdbuf(previous_); }

std::vector<std::string> ArquivosTxt(const std::filesystem::path& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
    if (e.is_regular_file() && e.path().extension() == ".txt")
      nomes.push_back(std::filesystem::relative(e.path(), pasta).string());
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

}  // namespace testing_support
