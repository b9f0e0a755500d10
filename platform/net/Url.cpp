#include "platform/net/Url.h"

namespace net {

std::string UrlEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(value.size() * 3);
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    const bool livre = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~';
    if (livre) {
      saida += c;
    } else {
      saida += '%';
      saida += kHex[b >> 4];
      saida += kHex[b & 0x0F];
    }
  }
  return saida;
}

}  // namespace net
