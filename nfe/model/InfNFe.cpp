/*
 * Turns the layout version into an XML attribute, falling back to 2.00 when it is zero or
 * negative.
 */
#include "nfe/model/InfNFe.h"

#include <charconv>

namespace nfe {

std::string TInfNFe::VersaoStr() const {
  if (versao_ <= 0) return "versao=\"2.00\"";
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, versao_, std::chars_format::fixed, 2);
  return "versao=\"" + std::string(buffer, r.ptr) + "\"";
}

}  // namespace nfe
