#pragma once
// A network operation that did not complete: the message says what was tried
// and why it failed (the transport's own reason text). Never carries secrets.

#include <stdexcept>
#include <string>

namespace net {

class ENetError : public std::runtime_error {
public:
  explicit ENetError(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

}  // namespace net
