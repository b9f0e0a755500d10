/*
 * Counts the lines a block writes by record code and words the names used in reports. EmitLine
 * hands a line to AddLine and, once it is written, counts it either by the type given or by the
 * code read from its text. RecordCounts later turns these counts into the list that block 9 is
 * filled from. The free functions and ConfereParticipante stand apart from the counting: they
 * build Portuguese phrases and check a participant's data.
 */
#include "taxfiles/common/FiscSPED.h"

#include "taxfiles/common/FiscTXTUtils.h"

#include <algorithm>

namespace taxfiles {

// counts_ runs parallel to codes_, one slot per code. codes_ is only a view, so the caller's array
// must outlive the block.
TFiscSPED::TFiscSPED(std::span<const std::string_view> codes, int closing)
    : codes_(codes), closing_(closing), counts_(codes.size(), 0) {}

// Old records go before new ones are built. The line counts are left alone here; ResetCounts
// clears them.
void TFiscSPED::LimpaRegistros() {
  DescartaRegistros();
  LimpaConteudo();
  MontaRegistros();
}

void TFiscSPED::ResetCounts() {
  std::fill(counts_.begin(), counts_.end(), 0);
  extras_.clear();
  lines_ = 0;
}

// Codes with no lines are left out. The extras go in when the loop reaches the closing index, even
// if the closing record itself has no line.
std::vector<TRecordCount> TFiscSPED::RecordCounts() const {
  std::vector<TRecordCount> out;
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (static_cast<int>(i) == closing_) out.insert(out.end(), extras_.begin(), extras_.end());
    if (counts_[i] > 0) out.push_back({std::string(codes_[i]), counts_[i]});
  }
  if (closing_ < 0) out.insert(out.end(), extras_.begin(), extras_.end());
  return out;
}

// With "|" as delimiter, " |C100|0|" loses its leading blank and first delimiter and gives "C100".
// If no further delimiter follows, the rest of the line is the code. The result points into `line`
// and is valid only as long as that text.
std::string_view TFiscSPED::RecordCodeOf(std::string_view line) const {
  std::size_t start = 0;
  while (start < line.size() && static_cast<unsigned char>(line[start]) <= ' ') ++start;
  line.remove_prefix(start);
  if (!Delimitador.empty() && line.starts_with(Delimitador)) line.remove_prefix(Delimitador.size());
  const std::size_t end = Delimitador.empty() ? line.size() : line.find(Delimitador);
  return line.substr(0, end);
}

bool TFiscSPED::EmitLine(int type, std::string_view line, bool clean) {
  if (AddLine(line, true, clean) < 0) return false;
  if (clean && type >= 0) {
    // Built by the block's own builder: the line is of its type.
    ContaLinha(type);
  } else {
    // A hook may have rewritten the line, so its own first field decides where it counts.
    Count(type, RecordCodeOf(line));
  }
  return true;
}

void TFiscSPED::EmitHookLine(std::string line) { EmitLine(-1, line); }

void TFiscSPED::RunHook(const TWriteRegistroEvent& hook) {
  // Calling an empty std::function would throw.
  if (!hook) return;
  std::string text;
  hook(text);
  if (!text.empty()) EmitHookLine(std::move(text));
}

// Tries the expected type first, then the block's other codes, then the extras: a line of type
// C100 that a hook turned into C190 counts under C190. Each line raises lines_ and exactly one
// counter, so the two sums stay equal.
void TFiscSPED::Count(int type, std::string_view reg) {
  ++lines_;
  if (type >= 0 && codes_[static_cast<std::size_t>(type)] == reg) {
    ++counts_[static_cast<std::size_t>(type)];
    return;
  }
  const auto known = std::find(codes_.begin(), codes_.end(), reg);
  if (known != codes_.end()) {
    ++counts_[static_cast<std::size_t>(known - codes_.begin())];
    return;
  }
  const auto extra = std::find_if(extras_.begin(), extras_.end(),
                                  [&](const TRecordCount& c) { return c.REG == reg; });
  if (extra != extras_.end()) {
    ++extra->Count;
  } else {
    extras_.push_back({std::string(reg), 1});
  }
}

// Each optional part brings its own leading space, so an empty one leaves no gap. An unlisted
// model is named by its code: model "01", number "12" gives "do documento modelo 01 12".
std::string NomeDocumentoFiscal(std::string_view modelo, std::string_view numero, std::string_view serie,
                                std::string_view sentido, std::string_view cupom) {
  // Without its number a document is not found by its name.
  if (numero.empty()) return {};
  std::string nome;
  if (modelo == "55") {
    nome = "da NF-e";
  } else if (modelo == "65") {
    nome = "da NFC-e";
  } else if (modelo == "57") {
    nome = "do CT-e";
  } else if (modelo == "59") {
    nome = "do CF-e SAT";
  } else if (modelo == "NFS-e") {
    nome = "da NFS-e";
  } else if (modelo.empty()) {
    nome = "do documento";
  } else {
    (nome = "do documento modelo ") += modelo;
  }
  if (!sentido.empty()) (nome += ' ') += sentido;
  (nome += ' ') += numero;
  if (!serie.empty()) (nome += " série ") += serie;
  if (!cupom.empty()) ((nome += " (cupom ") += cupom) += ')';
  return nome;
}

std::string NomeParticipante(std::string_view codigo, std::string_view nome) {
  if (codigo.empty()) return {};
  std::string texto = "do participante ";
  texto += codigo;
  if (!nome.empty()) (texto += " - ") += nome;
  return texto;
}

std::string NomeItem(std::string_view codigo) { return codigo.empty() ? std::string() : "do item " + std::string(codigo); }

// `ie` is both input and output: the caller must write the record after this call to get the
// cleared value.
void TFiscSPED::ConfereParticipante(const std::string& codPart, const std::string& nome, const std::string& cnpj,
                                    const std::string& cpf, int codMun, bool brasil, std::string& ie,
                                    std::string_view uf) const {
  if (!brasil) return;
  const std::string quem = "participante " + codPart + " - " + nome;
  CheckNomeado(codMun != 0, "Registro 0150, campo COD_MUN: o " + quem + " não tem município; o campo fica vazio.");
  CheckNomeado(!cnpj.empty() || !cpf.empty(), "Registro 0150, campos CNPJ e CPF: o " + quem + " não tem CNPJ nem CPF.");
  const std::string_view estado = uf.empty() ? UFDoMunicipio(codMun) : uf;
  // Without a registration or a known state there is nothing to compare, so `ie` stays as it is.
  if (ie.empty() || estado.empty() || ConferirIE(ie, estado)) return;
  CheckNomeado(false, "Registro 0150, campo IE: a inscrição estadual \"" + ie + "\" do " + quem + " não confere com a UF " +
                   std::string(estado) + "; o campo fica vazio.");
  // Cleared only after the report, which quotes the refused value.
  ie.clear();
}

}  // namespace taxfiles
