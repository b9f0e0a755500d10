#pragma once
// Failed logins per user name, kept for the run: after each failure the next
// attempt with that name is checked only after a growing delay (1 s, 2 s,
// 4 s, ... up to 30 s), so that passwords cannot be tried quickly. A
// successful login clears the name's count.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace core {

class TTentativasLogin {
public:
  using TRelogio = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::milliseconds kPrimeiroAtraso{1000};
  static constexpr std::chrono::milliseconds kMaiorAtraso{30000};

  // The one count of the program (the login screens share it).
  static TTentativasLogin& Instancia();

  // How long an attempt with the name must still wait (0: none).
  std::chrono::milliseconds Espera(const std::string& nome) const;
  // The delay after that many failures in a row.
  static std::chrono::milliseconds Atraso(int falhas);
  int Falhas(const std::string& nome) const;

  void Falhou(const std::string& nome);
  void Entrou(const std::string& nome);
  void Limpar();

  // The clock (replaceable for tests).
  void DefinirRelogio(TRelogio relogio);

private:
  struct TRegistro {
    int Falhas = 0;
    std::chrono::steady_clock::time_point Ultima;
  };
  static std::string Chave(const std::string& nome);

  mutable std::mutex mutex_;
  std::map<std::string, TRegistro> registros_;
  TRelogio agora_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace core
