#pragma once
// Check-digit and code tests of the numbers the fiscal layouts ask for.

#include <string>
#include <string_view>

namespace nfe {

// The digits may carry the usual mask (".", "/", "-"); empty is invalid.
bool CNPJValido(std::string_view CNPJ);
bool CPFValido(std::string_view CPF);
// CNPJ test when the text has more than 11 digits, CPF test otherwise.
bool CNPJouCPFValido(std::string_view documento);

bool CodigoUFValido(int cUF);            // IBGE state codes, 90 and 91 included
bool SiglaUFValida(std::string_view UF);  // exact case; "EX" is abroad
bool AnoMesValido(std::string_view AAMM);
bool CodigoMunicipioValido(int cMun);
// 1 when the code is in the BACEN country table, 0 otherwise.
int CodigoPaisValido(int cPais);
bool ModeloRefNFValido(int modelo, double versao);
bool NumeroREValido(std::string_view nRE);
bool NumeroDrawbackValido(std::string_view nDraw);
bool NumeroRECOPIValido(std::string_view nRECOPI);
bool NVEValido(std::string_view NVE);
bool TextoSoDeDigitos(std::string_view texto);
// GTIN-8, 12, 13 or 14 with its mod-10 check digit; the reason it fails, or
// empty when the code is valid.
std::string ValidarGTIN(std::string_view GTIN);
// What a note's item carries in place of a GTIN when it has none.
inline constexpr std::string_view kSemGTIN = "SEM GTIN";
// A note item's GTIN as a bar code to keep: trimmed, and empty for "SEM GTIN"
// (in any case), which says that the item has none.
std::string GTINDoItem(std::string_view cEAN);

// Mod-11 check digit with the weights 2 to 9 from the right; 0 for the remainders 0 and 1.
int DigitoModulo11(std::string_view digitos);

}  // namespace nfe
