#include "platform/devices/PrinterPort.h"

#include "platform/devices/PosPrinterException.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace devices {
namespace {

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// "LPT1" → 1; -1 when the text is not the prefix followed by 1 to 99.
int PortNumber(const std::string& upper, std::string_view prefix) {
  if (upper.size() <= prefix.size() || upper.size() > prefix.size() + 2 || upper.rfind(prefix, 0) != 0)
    return -1;
  int n = 0;
  for (std::size_t i = prefix.size(); i < upper.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return -1;
    n = n * 10 + (upper[i] - '0');
  }
  return n >= 1 ? n : -1;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Device nodes are never created: a printer that is unplugged must fail, not
// leave a plain file where its device belongs.
int OpenFlags(const std::string& caminho) {
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
  if (caminho.rfind("/dev/", 0) != 0) flags |= O_CREAT;
  return flags;
}

// Writes to the spooler's pipe with SIGPIPE held back, so that a spooler that
// quits early gives an error instead of ending the program.
ssize_t WriteNoSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  ssize_t n = ::write(fd, data, size);
  int err = errno;
  // A write cut short by the reader's exit raises SIGPIPE even when it returns a count.
  sigset_t pendentes;
  if (sigpending(&pendentes) == 0 && sigismember(&pendentes, SIGPIPE)) {
    timespec zero{0, 0};
    while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

// Queue names go to `lp` as an argument: only plain names, so that none can pose as an option.
bool ValidQueueName(std::string_view fila) {
  if (fila.empty() || fila.front() == '-') return false;
  for (char c : fila)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

TPrinterPort::~TPrinterPort() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; the error was the caller's to see through Close.
  }
}

std::string TPrinterPort::ResolvePath(const std::string& porta) {
  const std::string upper = Upper(porta);
  if (int n = PortNumber(upper, "LPT"); n > 0) return "/dev/lp" + std::to_string(n - 1);
  if (int n = PortNumber(upper, "COM"); n > 0) return "/dev/ttyS" + std::to_string(n - 1);
  if (IsSpooler(porta)) return "";
  return porta;
}

bool TPrinterPort::IsSpooler(const std::string& porta) {
  return porta.size() >= 3 && Upper(porta.substr(0, 3)) == "LP:";
}

bool TPrinterPort::CanOpen(const std::string& porta) {
  if (porta.empty() || porta.rfind("\\\\", 0) == 0) return false;
  if (IsSpooler(porta)) return true;
  const std::string caminho = ResolvePath(porta);
  int fd = ::open(caminho.c_str(), OpenFlags(caminho) | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void TPrinterPort::Open(const std::string& porta) {
  Close();
  if (porta.empty()) throw EPosPrinterException("Porta da impressora não informada");
  if (porta.rfind("\\\\", 0) == 0)
    throw EPosPrinterException("Porta \"" + porta +
                               "\" não suportada: informe um dispositivo, um arquivo ou uma fila (lp:FILA)");
  if (IsSpooler(porta)) {
    OpenSpooler(porta.substr(3));
  } else {
    OpenPath(ResolvePath(porta));
  }
  name_ = porta;
}

void TPrinterPort::OpenDefaultPrinter() {
  Close();
  OpenSpooler("");
  name_ = "lp:";
}

void TPrinterPort::OpenPath(const std::string& caminho) {
  int fd = ::open(caminho.c_str(), OpenFlags(caminho), 0644);
  if (fd < 0) throw EPosPrinterException("Erro ao abrir a porta " + caminho + ": " + ErrnoText(errno));
  // A serial line must pass bytes untouched (no LF → CR LF, no flow characters eaten).
  if (::isatty(fd)) {
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
      speed_t speed = ::cfgetospeed(&tio);
      ::cfmakeraw(&tio);
      ::cfsetospeed(&tio, speed);
      ::cfsetispeed(&tio, speed);
      ::tcsetattr(fd, TCSANOW, &tio);
    }
  }
  fd_ = fd;
}

void TPrinterPort::OpenSpooler(const std::string& fila) {
  if (!fila.empty() && !ValidQueueName(fila))
    throw EPosPrinterException("Nome de fila de impressão inválido: " + fila);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    throw EPosPrinterException("Erro ao abrir o spooler de impressão: " + ErrnoText(errno));

  std::vector<std::string> args{"lp", "-s", "-o", "raw"};
  if (!fila.empty()) {
    args.push_back("-d");
    args.push_back(fila);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  if (rc != 0) {
    ::close(pipeFds[1]);
    throw EPosPrinterException("Erro ao iniciar o spooler de impressão (lp): " + ErrnoText(rc));
  }
  fd_ = pipeFds[1];
  spooler_ = pid;
}

void TPrinterPort::Write(std::string_view bytes) {
  if (fd_ < 0) throw EPosPrinterException("Porta da impressora não está aberta");
  while (!bytes.empty()) {
    ssize_t n = spooler_ > 0 ? WriteNoSigpipe(fd_, bytes.data(), bytes.size())
                             : ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EPosPrinterException("Erro ao gravar na porta " + name_ + ": " + ErrnoText(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TPrinterPort::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  const pid_t pid = spooler_;
  fd_ = -1;
  spooler_ = -1;
  const int closeResult = ::close(fd);
  const int closeErrno = errno;
  if (pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw EPosPrinterException("O spooler de impressão (lp) recusou o trabalho");
  } else if (closeResult != 0 && closeErrno != EINTR) {
    throw EPosPrinterException("Erro ao fechar a porta " + name_ + ": " + ErrnoText(closeErrno));
  }
}

}  // namespace devices
