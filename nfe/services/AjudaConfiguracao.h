#pragma once
// Where the user sets what the NF-e needs from outside the program: the
// labels of the NF-e settings page (Configurações → Empresa, page "CONFIG. NFE")
// that the messages of the services point to, so that a message and the
// page always name the same field.

#include <string>

namespace nfe {

inline constexpr const char* kRotuloSchemas = "Diretórios com os arquivos XSD(Schemas)";
inline constexpr const char* kRotuloAutoridades = "Autoridades Certificadoras (ICP-Brasil)";

// "Configurações → Empresa → CONFIG. NFE → "<label>"".
inline std::string CampoDaConfiguracao(const char* rotulo) {
  return std::string("Configurações → Empresa → CONFIG. NFE → \"") + rotulo + "\"";
}

}  // namespace nfe
