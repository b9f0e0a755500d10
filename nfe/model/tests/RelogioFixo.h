#pragma once
// While it lives, the documents' clock stands at one UTC moment and the
// machine keeps a time zone that is no Brazilian state's (Tokyo, UTC+9): a
// time taken from the machine's own clock or zone shows at once.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "nfe/model/FusoHorario.h"

namespace nfe_teste {

class TRelogioFixo {
public:
  TRelogioFixo(int ano, int mes, int dia, int hora, int minuto, int segundo, const char* fusoDaMaquina = "Asia/Tokyo") {
    std::tm tm{};
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_sec = segundo;
    const auto momento = std::chrono::system_clock::from_time_t(timegm(&tm));
    nfe::DefinirRelogio([momento] { return momento; });
    if (const char* tz = std::getenv("TZ")) fusoAnterior_ = tz;
    setenv("TZ", fusoDaMaquina, 1);
    tzset();
  }
  ~TRelogioFixo() {
    nfe::DefinirRelogio({});
    if (fusoAnterior_) setenv("TZ", fusoAnterior_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TRelogioFixo(const TRelogioFixo&) = delete;
  TRelogioFixo& operator=(const TRelogioFixo&) = delete;

private:
  std::optional<std::string> fusoAnterior_;
};

}  // namespace nfe_teste
