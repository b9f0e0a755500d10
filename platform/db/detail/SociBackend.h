#pragma once
// The engine's native handle under an open SOCI session.

#include <soci/soci.h>

namespace db::detail {

// Backend: the SOCI back-end class of the engine the session was opened on.
// SOCI's back-end libraries keep the type information of those classes to
// themselves, so the checked downcast of -fsanitize=vptr could not link: this
// one cast, whose type soci::session::open decided, goes unchecked.
template <class Backend>
__attribute__((no_sanitize("vptr"))) auto NativeHandle(soci::session& session) {
  return static_cast<Backend*>(session.get_backend())->conn_;
}

}  // namespace db::detail
