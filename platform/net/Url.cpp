/*
 * Escapes values for use in an address and recognises the https scheme; both functions are
 * stateless.
 */
#include "platform/net/Url.h"

#include <cctype>

namespace net {

std::string UrlEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string saida;
  // Worst case: each byte becomes three characters.
  saida.reserve(value.size() * 3);
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    const bool livre = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~';
    if (livre) {
      saida += c;
    } else {
      saida += '%';
      // High half first, one escape per byte: "ã" in UTF-8 (C3 A3) becomes "%C3%A3".
      saida += kHex[b >> 4];
      saida += kHex[b & 0x0F];
    }
  }
  return saida;
}

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // Keeps url[i] below within bounds.
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  return true;
}

}  // namespace net
