#pragma once
// Tests the writer's parts share to decide whether an optional group or
// field has anything to write.

#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"

namespace nfe {

// An empty text, the usual case, costs no call.
inline bool Vazio(std::string_view texto) { return texto.empty() || rtl::TrimView(texto).empty(); }
inline bool Positivo(rtl::Currency v) { return v > rtl::Currency(); }

}  // namespace nfe
