/*
 * Answers questions about single fields, such as taxpayer numbers, states, postal codes,
 * municipality codes and consumption classes, and pads text with zeros. The document, state and
 * postal code checks are handed to the shared validator, while the others are settled here against
 * tables or character ranges. Nothing is kept between calls, so the functions can be used in
 * whatever order suits the caller.
 */
#include "taxfiles/common/FiscTXTUtils.h"

#include <algorithm>
#include <utility>
#include <array>

#include "platform/validation/FiscValidador.h"
#include "platform/validation/MunicipiosIBGE.h"

namespace taxfiles {

namespace {

constexpr std::array<std::string_view, 8> kClassesEnergiaGas = {"01", "02", "03", "04",
                                                                "05", "06", "07", "08"};
constexpr std::array<std::string_view, 26> kClassesAgua = {
    "00", "01", "02", "03", "04", "05", "06", "07", "20", "21", "22", "23", "24",
    "25", "26", "27", "80", "90", "91", "92", "93", "94", "95", "96", "97", "99"};

// Accepted before the municipality table is searched; its leading 99 matches no row in
// UFDoMunicipio.
constexpr int kCodigoExterior = 9999999;

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& table, std::string_view value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

}  // namespace

bool ConferirCNPJ(std::string_view cnpj) { return cnpj.empty() || validation::TFiscValidador::ValidaCNPJ(cnpj); }

bool ConferirCPF(std::string_view cpf) { return cpf.empty() || validation::TFiscValidador::ValidaCPF(cpf); }

bool ConferirUF(std::string_view uf) { return validation::TFiscValidador::ValidaUF(uf); }

bool ConferirIE(std::string_view ie, std::string_view uf) { return validation::TFiscValidador::ValidaIE(ie, uf); }

bool ConferirCEP(std::string_view cep, std::string_view uf) { return validation::TFiscValidador::ValidaCEP(cep, uf); }

// The length is tested first, so the character reads stay inside the view; an empty code fails
// there.
bool ConferirCodigoGenero(std::string_view codigo) {
  return codigo.size() == 2 && codigo[0] >= '0' && codigo[0] <= '9' && codigo[1] >= '0' &&
         codigo[1] <= '9';
}

std::string_view UFDoMunicipio(int codigo) {
  // The first two digits are the state's IBGE code.
  static constexpr std::pair<int, std::string_view> kEstados[] = {
      {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"}, {21, "MA"}, {22, "PI"},
      {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"}, {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"},
      {33, "RJ"}, {35, "SP"}, {41, "PR"}, {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"}};
  // Seven digits are required so that dividing by 100000 leaves two: 3550308 gives 35, hence SP.
  // 9999999 passes this range, but its 99 finds no row and the result is empty.
  if (codigo < 1000000 || codigo > 9999999) return {};
  for (const auto& [estado, uf] : kEstados)
    if (codigo / 100000 == estado) return uf;
  return {};
}

bool ConferirCodigoMunicipio(int codigo) {
  if (codigo == kCodigoExterior) return true;
  // Binary search needs the municipality table in ascending order.
  return std::binary_search(validation::kMunicipiosIBGE, validation::kMunicipiosIBGE + validation::kMunicipiosIBGECount, codigo);
}

bool ConferirClasseConsumo(std::string_view modelo, std::string_view classe) {
  if (modelo == "06" || modelo == "28") return Contains(kClassesEnergiaGas, classe);
  if (modelo == "29") return Contains(kClassesAgua, classe);
  return true;
}

std::string CompletaZeros(std::string_view text, std::size_t length) {
  std::string out(text);
  // The difference is unsigned, so the comparison comes first: "7" to length 3 gets two zeros and
  // becomes "007".
  if (out.size() < length) out.insert(0, length - out.size(), '0');
  return out;
}

}  // namespace taxfiles
