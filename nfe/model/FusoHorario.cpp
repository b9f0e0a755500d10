/*
 * Works out the UTC offset that goes with a local date and time, and the current time at that
 * offset. GetUTC chooses between a fixed text, the offset of a state code with its past daylight
 * saving, and the system's own; DataHoraComFuso appends the result to the date, and AgoraNoFuso
 * parses it back to shift the UTC clock. The configured zone and the replaceable clock are shared
 * by the whole program under one mutex.
 */
#include "nfe/model/FusoHorario.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

namespace nfe {

namespace {

std::mutex& Trava() {
  static std::mutex trava;
  return trava;
}

TFusoHorario& Atual() {
  static TFusoHorario fuso;
  return fuso;
}

TRelogioUTC& Relogio() {
  static TRelogioUTC relogio;
  return relogio;
}

std::chrono::system_clock::time_point AgoraUTC() {
  TRelogioUTC relogio;
  {
    // The clock is copied under the lock and called after its release: the mutex is not recursive,
    // so a clock that used this module's settings would otherwise deadlock.
    const std::lock_guard<std::mutex> trava(Trava());
    relogio = Relogio();
  }
  return relogio ? relogio() : std::chrono::system_clock::now();
}

// The sign is written apart from the absolute value, so it survives when the hours are 0: -210
// gives "-03:30" and -30 gives "-00:30".
std::string Deslocamento(int minutos) {
  char buffer[16];
  const int absoluto = minutos < 0 ? -minutos : minutos;
  std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", minutos < 0 ? '-' : '+', absoluto / 60, absoluto % 60);
  return buffer;
}

int MinutosDoSistema() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  // tm_gmtoff is in seconds east of UTC and holds for the present moment, not for the date being
  // written.
  return static_cast<int>(local.tm_gmtoff / 60);
}

rtl::TDateTime Pascoa(int ano) {
  // Anonymous Gregorian algorithm.
  const int a = ano % 19, b = ano / 100, c = ano % 100, d = b / 4, e = b % 4, f = (b + 8) / 25,
            g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4,
            l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  const int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
  return rtl::TDateTime::EncodeDate(ano, mes, dia);
}

// The n-th Sunday of a month (1-based).
rtl::TDateTime Domingo(int ano, int mes, int n) {
  rtl::TDateTime dia = rtl::TDateTime::EncodeDate(ano, mes, 1);
  while (dia.DayOfWeek() != 1) dia = dia.IncDay(1);
  return dia.IncDay(7 * (n - 1));
}

rtl::TDateTime InicioDoVerao(int ano) {
  return ano == 2018 ? Domingo(2018, 11, 1) : Domingo(ano, 10, 3);
}

rtl::TDateTime FimDoVerao(int ano) {
  rtl::TDateTime fim = Domingo(ano, 2, 3);
  // In 2015 Easter was 5 April, so 49 days earlier is 15 February, also the third Sunday; the end
  // moves to 22 February.
  if (fim == Pascoa(ano).IncDay(-49)) fim = fim.IncDay(7);  // Carnival Sunday
  return fim;
}

// Brazilian daylight saving, last applied to dates up to February 2019.
bool HorarioDeVerao(rtl::TDateTime dataHora) {
  const int ano = dataHora.Year();
  // The season crosses the new year, so a date is tested against its own year's start and then its
  // own year's end. The start is included, the end is not.
  if (ano <= 2018 && dataHora >= InicioDoVerao(ano)) return true;
  return ano <= 2019 && dataHora < FimDoVerao(ano);
}

bool UFComVerao(int cUF) {
  switch (cUF) {
    case 51: case 50: case 52: case 31: case 32: case 33: case 35: case 41: case 42: case 43: case 53:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DefinirFusoHorario(const TFusoHorario& fuso) {
  const std::lock_guard<std::mutex> trava(Trava());
  Atual() = fuso;
}

TFusoHorario FusoHorarioAtual() {
  const std::lock_guard<std::mutex> trava(Trava());
  return Atual();
}

bool EmHorarioDeVerao(int cUF, rtl::TDateTime dataHora) {
  // Codes 0, 90 and 91 are not states and follow 53; GetUTCDaUF repeats this for its own copy of
  // the code.
  if (cUF == 0 || cUF == 90 || cUF == 91) cUF = 53;
  return UFComVerao(cUF) && HorarioDeVerao(dataHora);
}

std::string GetUTCDaUF(int cUF, rtl::TDateTime dataHora) {
  const bool verao = EmHorarioDeVerao(cUF, dataHora);
  if (cUF == 0 || cUF == 90 || cUF == 91) cUF = 53;
  int minutos = -180;
  switch (cUF) {
    case 13: case 14: case 11: case 51: case 50: minutos = -240; break;  // AM, RR, RO, MT, MS
    case 12: minutos = -300; break;                                      // AC
    default: break;
  }
  // For code 50 in January 2019, -240 + 60 = -180, written "-03:00".
  if (verao) minutos += 60;
  return Deslocamento(minutos);
}

std::string GetUTC(int cUF, rtl::TDateTime dataHora) { return GetUTC(FusoHorarioAtual(), cUF, dataHora); }

std::string GetUTC(const TFusoHorario& fuso, int cUF, rtl::TDateTime dataHora) {
  switch (fuso.Modo) {
    // The manual text is returned as it stands, without a format check.
    case TTimeZoneModoDeteccao::tzManual: return fuso.TimeZoneStr;
    case TTimeZoneModoDeteccao::tzUF: return GetUTCDaUF(cUF, dataHora);
    default: return Deslocamento(MinutosDoSistema());
  }
}

std::string DateTimeTodh(rtl::TDateTime dataHora) {
  const rtl::DateParts d = dataHora.DecodeDate();
  const rtl::TimeParts h = dataHora.DecodeTime();
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, h.hour, h.minute,
                h.second);
  return buffer;
}

std::string DataHoraComFuso(rtl::TDateTime dataHora, int cUF) { return DateTimeTodh(dataHora) + GetUTC(cUF, dataHora); }

// An empty function brings the system clock back.
void DefinirRelogio(TRelogioUTC relogio) {
  const std::lock_guard<std::mutex> trava(Trava());
  Relogio() = std::move(relogio);
}

rtl::TDateTime AgoraNoFuso(const TFusoHorario& fuso, int cUF) {
  constexpr double kDiaUnix = 25569;  // 1970-01-01 in days since 1899-12-30
  constexpr double kMinutosDia = 24 * 60;
  const auto agora = AgoraUTC().time_since_epoch();
  const double utc = kDiaUnix + std::chrono::duration<double>(agora).count() / 86400;
  // The offset of the state at about its own time ("-03:00", "+00:00").
  const std::string texto = GetUTC(fuso, cUF, rtl::TDateTime(utc - 180 / kMinutosDia));
  int minutos = 0;
  // A text of another length leaves minutos at 0, so the result is UTC. "-03:00" gives 3 * 60 + 0
  // = 180, then -180.
  if (texto.size() == 6) {
    minutos = std::stoi(texto.substr(1, 2)) * 60 + std::stoi(texto.substr(4, 2));
    if (texto[0] == '-') minutos = -minutos;
  }
  return rtl::TDateTime(utc + minutos / kMinutosDia);
}

rtl::TDateTime AgoraNaUF(int cUF) { return AgoraNoFuso(FusoHorarioAtual(), cUF); }

}  // namespace nfe
