#pragma once
// Base of the block writers of the SPED files. Besides the period and the
// written flag it counts what the block really writes: every line added
// through EmitLine or EmitHookLine counts once, under the record code that
// stands in its first field, so the closing count, the 9900 entries and 9999
// always agree with the file.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "taxfiles/common/FiscTXTClass.h"
#include "taxfiles/common/Registro.h"

namespace taxfiles {

using TWriteRegistroEvent = std::function<void(std::string& ALinha)>;
using TCheckRegistroEvent = std::function<void(const TRegistro& ARegistro, bool& AAbortar)>;

// One record type and the number of its lines, as block 9 lists them.
struct TRecordCount {
  std::string REG;
  int Count = 0;
};

// How the writers' reports name what a record belongs to, with the
// preposition ("Registro C170 da NF-e de saída 123 série 1, campo ...").
// A fiscal document by its model, number and series: "da NF-e 123 série 1",
// "da NFC-e 45 série 2 (cupom 678)"; `sentido` ("de entrada", "de saída")
// follows the kind of document, `cupom` is the sale an NFC-e was made for.
std::string NomeDocumentoFiscal(std::string_view modelo, std::string_view numero, std::string_view serie,
                                std::string_view sentido = {}, std::string_view cupom = {});
// A registry entry: "do participante 7 - POSTO CENTRAL", "do item 12".
std::string NomeParticipante(std::string_view codigo, std::string_view nome);
std::string NomeItem(std::string_view codigo);

class TFiscSPED : public TFiscTXTClass {
public:
  rtl::TDateTime DT_INI;
  rtl::TDateTime DT_FIN;
  bool Gravado = false;

  virtual void MontaRegistros() {}
  virtual void DescartaRegistros() {}
  virtual void LimpaRegistros();

  // Lines this block has written since it was built (or its counts reset).
  int LinesWritten() const { return lines_; }
  // The record types written, in layout order, each with its line count;
  // codes the block does not know (lines a hook inserted) come just before
  // the closing record.
  std::vector<TRecordCount> RecordCounts() const;
  void ResetCounts();

protected:
  // codes: the block's record codes in layout order; closing: the index of
  // the closing record (x990), or -1.
  TFiscSPED(std::span<const std::string_view> codes, int closing);

  // Adds a record line (type = index in the codes). An empty line is skipped
  // and not counted. Returns whether the line was written. `clean`: built by
  // the fills alone, so it holds no control character.
  bool EmitLine(int type, std::string_view line, bool clean = false);
  // Writes the record line of type `type` that build(line) makes with the
  // fills; `hook`, when set, sees the line and may change it first.
  template <class Build>
  void EscreveLinha(int type, Build&& build, const TWriteRegistroEvent* hook = nullptr) {
    if (hook && *hook) {
      linha_.clear();
      if (ConstroiRapida(linha_, build)) {
        SoltaRetidos();
      } else {
        build(linha_);
      }
      (*hook)(linha_);
      EmitLine(type, linha_);
      return;
    }
    if (AddLinhaConstruida(build, linha_) >= 0) ContaLinha(type);
  }
  // Adds a line given by a hook; counted under its own record code.
  void EmitHookLine(std::string line);
  // Runs a before/after hook: a non-empty text becomes a line of its own.
  void RunHook(const TWriteRegistroEvent& hook);
  int CountOf(int type) const { return counts_[static_cast<std::size_t>(type)]; }

  // The rules of a participant's record (0150) in every file. A participant
  // in Brazil names its municipality and its CNPJ or CPF: a missing one is
  // reported naming the participant, and the municipality's field is left
  // empty (PutMunicipioParticipante), never written as zeros. A state
  // registration that does not check against its state (`uf`, or the
  // municipality's) is reported and left empty, which the layouts accept
  // where a wrong one is refused.
  void ConfereParticipante(const std::string& codPart, const std::string& nome, const std::string& cnpj,
                           const std::string& cpf, int codMun, bool brasil, std::string& ie,
                           std::string_view uf = {}) const;
  // COD_MUN of a participant in Brazil: empty for none.
  void PutMunicipioParticipante(std::string& line, int codMun, const TCampo* campo) const {
    PutInt(line, codMun, 7, true, '0', campo);
  }

  // Mask for a field with `decimals` places: the layout's decimals under a
  // masked CurMascara, empty (implied decimals) when CurMascara is "#" or empty.
  const std::string& FieldMask(int decimals) const {
    if (CurMascara.empty() || (CurMascara.size() == 1 && CurMascara.front() == '#')) return kSemMascara;
    return MascaraDecimais(decimals);
  }

private:
  static inline const std::string kSemMascara;
  std::string_view RecordCodeOf(std::string_view line) const;
  // A line of type `type` its builder made.
  void ContaLinha(int type) {
    ++lines_;
    ++counts_[static_cast<std::size_t>(type)];
  }
  void Count(int type, std::string_view reg);

  std::span<const std::string_view> codes_;
  int closing_ = -1;
  std::vector<int> counts_;
  std::vector<TRecordCount> extras_;
  int lines_ = 0;
  std::string linha_;  // a line built apart (for a hook, or field by field)
};

}  // namespace taxfiles
