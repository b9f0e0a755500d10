#pragma once
// The exception of the fiscal-document stack: structural failures only; content
// problems of a document become alert lines instead.

#include <stdexcept>
#include <string>

namespace nfe {

class EFiscDFeException : public std::runtime_error {
public:
  explicit EFiscDFeException(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

// Raised by the NF-e component and the note collection.
class EFiscNFeException : public EFiscDFeException {
public:
  using EFiscDFeException::EFiscDFeException;
};

}  // namespace nfe
