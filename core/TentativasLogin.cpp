/*
 * Keeps, per user name, the number of failed logins in a row and the time of the last one, and
 * derives from them how long the next attempt must wait. The login code asks Espera before
 * checking a password and reports the outcome through Falhou or Entrou; nothing here blocks or
 * sleeps. One mutex guards the records and the clock.
 */
#include "core/TentativasLogin.h"

#include <algorithm>

#include "platform/rtl/Strings.h"

namespace core {

TTentativasLogin& TTentativasLogin::Instancia() {
  static TTentativasLogin instancia;
  return instancia;
}

std::string TTentativasLogin::Chave(const std::string& nome) { return rtl::UpperCase(rtl::Trim(nome)); }

std::chrono::milliseconds TTentativasLogin::Atraso(int falhas) {
  if (falhas <= 0) return std::chrono::milliseconds(0);
  std::chrono::milliseconds atraso = kPrimeiroAtraso;
  // Doubles once for each failure after the first: 3 failures give 4000 ms, while 6 reach 32000
  // and are cut to 30000. Stopping at the limit also keeps a large count from overflowing.
  for (int i = 1; i < falhas && atraso < kMaiorAtraso; ++i) atraso *= 2;
  return std::min(atraso, kMaiorAtraso);
}

std::chrono::milliseconds TTentativasLogin::Espera(const std::string& nome) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto achado = registros_.find(Chave(nome));
  if (achado == registros_.end()) return std::chrono::milliseconds(0);
  const auto liberada = achado->second.Ultima + Atraso(achado->second.Falhas);
  const auto agora = agora_();
  if (agora >= liberada) return std::chrono::milliseconds(0);
  // Rounded up: with 0.4 ms left the answer is 1, since 0 would mean that the attempt is free.
  return std::chrono::ceil<std::chrono::milliseconds>(liberada - agora);
}

int TTentativasLogin::Falhas(const std::string& nome) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto achado = registros_.find(Chave(nome));
  return achado == registros_.end() ? 0 : achado->second.Falhas;
}

void TTentativasLogin::Falhou(const std::string& nome) {
  std::lock_guard<std::mutex> lock(mutex_);
  TRegistro& registro = registros_[Chave(nome)];
  ++registro.Falhas;
  registro.Ultima = agora_();
}

void TTentativasLogin::Entrou(const std::string& nome) {
  std::lock_guard<std::mutex> lock(mutex_);
  registros_.erase(Chave(nome));
}

void TTentativasLogin::Limpar() {
  std::lock_guard<std::mutex> lock(mutex_);
  registros_.clear();
}

void TTentativasLogin::DefinirRelogio(TRelogio relogio) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty function restores the steady clock. The clock is called with the mutex held, so it
  // must not call back into this object.
  agora_ = relogio ? std::move(relogio) : TRelogio([] { return std::chrono::steady_clock::now(); });
}

}  // namespace core
