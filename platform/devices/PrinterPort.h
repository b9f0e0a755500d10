#pragma once
// A printer port: where receipt bytes go. The names the station settings use:
//   "LPT1" … "LPT9" (any case)  → /dev/lp0 … /dev/lp8
//   "COM1" … "COM99"            → /dev/ttyS0 … (raw mode, speed left as the system set it)
//   "lp:" / "lp:FILA"           → the system print spooler (`lp -o raw`), default
//                                 queue or the named one
//   any other text              → a device or file path (files are appended to)
// Windows share names ("\\servidor\impressora") have no meaning here and are refused.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace devices {

class TPrinterPort {
public:
  TPrinterPort() = default;
  ~TPrinterPort();
  TPrinterPort(const TPrinterPort&) = delete;
  TPrinterPort& operator=(const TPrinterPort&) = delete;

  // Throws EPosPrinterException with the reason when the port cannot be opened.
  void Open(const std::string& porta);
  void OpenDefaultPrinter();  // the spooler's default queue
  // Writes every byte or throws; a spooler job is finished (and its result
  // checked) by Close.
  void Write(std::string_view bytes);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }

  // The device path a port name stands for ("" for the spooler).
  static std::string ResolvePath(const std::string& porta);
  // True when the port can be opened for writing right now (used as a status probe).
  static bool CanOpen(const std::string& porta);
  // "lp:" ports: the spooler takes the job only when the port is closed.
  static bool IsSpooler(const std::string& porta);

private:
  void OpenSpooler(const std::string& fila);
  void OpenPath(const std::string& caminho);

  int fd_ = -1;
  pid_t spooler_ = -1;
  std::string name_;
};

}  // namespace devices
