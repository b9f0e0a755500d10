#pragma once
// The native handle of the back end under a SOCI session.

#include <soci/soci.h>

namespace db::detail {

// The session was opened with this back end. The SOCI back ends do not export
// their type information, which the undefined-behaviour sanitizer's checks of
// this downcast and member access need (the sanitized build would not link),
// so the checks are left out of this one access.
template <class Backend, class Handle>
__attribute__((no_sanitize("vptr"))) Handle NativeHandle(soci::session& session, Handle Backend::*handle) {
  return static_cast<Backend*>(session.get_backend())->*handle;
}

}  // namespace db::detail
