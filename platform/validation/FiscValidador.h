#pragma once
// Document number validator shared by the registrations, the tax files and the
// fiscal documents: CPF, CNPJ, state abbreviation,
// state registration (per state) and postal code (per state). Punctuation
// (".", "-", "/", blanks) is ignored; an empty value is never valid, nor is a
// CPF or CNPJ made of one repeated digit.

#include <string>
#include <string_view>

namespace validation {

class TFiscValidador {
public:
  static bool ValidaCPF(std::string_view value);
  static bool ValidaCNPJ(std::string_view value);
  static bool ValidaUF(std::string_view uf);
  // The registration's format and check digits under the rules of the state.
  static bool ValidaIE(std::string_view ie, std::string_view uf);
  // Eight digits within the state's postal-code ranges.
  static bool ValidaCEP(std::string_view cep, std::string_view uf);
  // What the tax files will report of a company's or a party's state
  // registration, as a sentence's end ("a inscrição estadual não está
  // preenchida"); empty when it is valid for the state.
  static std::string ProblemaIE(std::string_view ie, std::string_view uf);
};

}  // namespace validation
