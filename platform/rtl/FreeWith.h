#pragma once
// Ownership of an object of a C library that its own function releases:
// rtl::TOwnedBy<X509, X509_free> frees the certificate when it goes.

#include <memory>

namespace rtl {

template <class T, void (*Free)(T*)>
struct TFreeWith {
  void operator()(T* p) const { Free(p); }
};

template <class T, void (*Free)(T*)>
using TOwnedBy = std::unique_ptr<T, TFreeWith<T, Free>>;

}  // namespace rtl
