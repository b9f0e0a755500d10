#pragma once
// Date-times on the wire: year-month-day "T" hour:minute:second followed by the
// UTC offset that the current time-zone setting gives for a state and date.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace nfe {

enum class TTimeZoneModoDeteccao : std::uint8_t {
  tzSistema,  // the computer's current offset
  tzUF,       // the rule of the state at that date
  tzManual    // a fixed text such as "-03:00"
};

struct TFusoHorario {
  TTimeZoneModoDeteccao Modo = TTimeZoneModoDeteccao::tzSistema;
  std::string TimeZoneStr;  // used by tzManual
};

// The setting the writers use; the NF-e component makes its own current.
void DefinirFusoHorario(const TFusoHorario& fuso);
TFusoHorario FusoHorarioAtual();

// "-03:00" for the state (IBGE code; 0, 90 and 91 count as DF) at that date-time.
std::string GetUTC(int cUF, rtl::TDateTime dataHora);
// The state's rule alone, whatever the setting.
std::string GetUTCDaUF(int cUF, rtl::TDateTime dataHora);
// The state (IBGE code; 0, 90 and 91 count as DF) keeps daylight saving at that date-time.
bool EmHorarioDeVerao(int cUF, rtl::TDateTime dataHora);
// "yyyy-mm-ddThh:nn:ss".
std::string DateTimeTodh(rtl::TDateTime dataHora);
// DateTimeTodh followed by GetUTC: the 25-character form of dhEmi.
std::string DataHoraComFuso(rtl::TDateTime dataHora, int cUF);
// "-03:00" for the state at that date-time by the given setting.
std::string GetUTC(const TFusoHorario& fuso, int cUF, rtl::TDateTime dataHora);

// The clock every present moment of a document is read from: the true (UTC)
// moment. The system's by default; a test fixes it. An empty clock puts the
// system's back.
using TRelogioUTC = std::function<std::chrono::system_clock::time_point()>;
void DefinirRelogio(TRelogioUTC relogio);

// The present moment on the wall clock of the offset that the setting gives
// for the state, whatever the computer's own time zone: written with that
// offset it names the true moment. Every date-time a document carries or
// stores as "now" (emission, events, requests, hand-offs) is this one.
rtl::TDateTime AgoraNoFuso(const TFusoHorario& fuso, int cUF);
// The same by the setting the writers use (DefinirFusoHorario).
rtl::TDateTime AgoraNaUF(int cUF);

}  // namespace nfe
