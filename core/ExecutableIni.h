#pragma once
// The ini file named after the executable (its base name + ".ini" in the data
// folder): the NF-e options that the company screen shows.

#include <string>

namespace core {

struct NfeOptions {
  int FormaEmissao = 0;         // [Geral]
  bool Salvar = true;           // [Geral] keep the XML files sent and received
  bool RetirarAcentos = true;   // [Geral] strip accents from the XML sent
  std::string Mensagem;         // [Email] the e-mail body, may hold line breaks
  std::string LogoMarca;        // [DANFE] logo of the DANFE

  static std::string FileName();
  // Missing keys give the defaults above.
  static NfeOptions Read(const std::string& fileName = FileName());
  void Write(const std::string& fileName = FileName()) const;
};

}  // namespace core
