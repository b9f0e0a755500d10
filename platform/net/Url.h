#pragma once
// Building request addresses from typed values.

#include <string>
#include <string_view>

namespace net {

// Percent-encodes every byte but the unreserved characters of RFC 3986
// (letters, digits, "-", ".", "_", "~"): a value can never add a parameter,
// a path or a fragment to the address it goes into.
std::string UrlEncode(std::string_view value);

// True for an https:// address (the scheme in any case).
bool IsHttpsUrl(std::string_view url);

}  // namespace net
