#pragma once
// Field checks shared by the SPED writers. The block writers hand their
// result to Check, so a failed check only produces a message.

#include <string>
#include <string_view>

namespace taxfiles {

// Empty is accepted: the fields that use these are optional.
bool ConferirCNPJ(std::string_view cnpj);
bool ConferirCPF(std::string_view cpf);
// Empty is rejected.
bool ConferirUF(std::string_view uf);
bool ConferirIE(std::string_view ie, std::string_view uf);
bool ConferirCEP(std::string_view cep, std::string_view uf);
// One of "00" to "99" (so "7" fails, "07" passes).
bool ConferirCodigoGenero(std::string_view codigo);
// The state (UF) of an IBGE municipality code; empty for none.
std::string_view UFDoMunicipio(int codigo);
// An IBGE municipality code, or 9999999 (abroad).
bool ConferirCodigoMunicipio(int codigo);
// Consumption class of electricity ("06"), gas ("28") and water ("29")
// documents; any other model is accepted whatever the class.
bool ConferirClasseConsumo(std::string_view modelo, std::string_view classe);
// Left-filled with "0" to `length`; a longer text is returned unchanged.
std::string CompletaZeros(std::string_view text, std::size_t length);

}  // namespace taxfiles
