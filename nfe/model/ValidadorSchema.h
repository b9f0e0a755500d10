#pragma once
// Checks fiscal XML documents against the XSD files of the schema folder.

#include <string>
#include <string_view>

namespace nfe {

class TValidadorSchema {
public:
  explicit TValidadorSchema(std::string APathSchemas = {}) : PathSchemas(std::move(APathSchemas)) {}

  // The folder of the XSD files, the NF-e settings' schema path.
  std::string PathSchemas;

  // Validates XML against ArquivoSchema, a file name inside PathSchemas or a
  // full path. True when the document is valid; otherwise Erros receives every
  // problem, one per line, as "Linha N, /NFe/infNFe/det[2]/prod/NCM: message".
  // Each schema file is compiled once per process (again when the file
  // changes) and shared by every validator and thread. Raises
  // EFiscDFeException when the schema cannot be read or compiled.
  bool Validar(std::string_view XML, const std::string& ArquivoSchema, std::string& Erros) const;

  // The full path that ArquivoSchema names.
  std::string CaminhoSchema(const std::string& ArquivoSchema) const;
};

}  // namespace nfe
