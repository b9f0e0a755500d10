#pragma once
// Builds the fields of delimited text lines and collects the lines of one
// output file. Every fill result begins with the delimiter; Add closes the
// line with one more, so a line reads |C190|060|5102|...|.
//
// Lines are kept in UTF-8 and written in Latin-1 with CR LF, no byte-order mark.
//
// A value is never allowed to break its line: control characters (line
// breaks included) become blanks, and a delimiter inside a text is removed
// (ReplaceDelimitador) or refused. What a field cannot carry as given is
// reported to OnError and never silently changed into another value: a value
// longer than its fixed size is written whole, an amount that is not a
// number is left empty, a character beyond Latin-1 is written "?" and
// reported.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "taxfiles/common/FiscTXTClassErro.h"
#include "taxfiles/common/Registro.h"

namespace taxfiles {

using TErrorEvent = std::function<void(const std::string& MsnError)>;

// One field of a record layout, as the reports of the writer name it.
struct TCampo {
  std::string_view Registro;  // record code, e.g. "0150"
  std::string_view Nome;      // field name, e.g. "COD_MUN"
  bool Obrigatorio = false;   // an empty field is reported
  int Maximo = 0;             // most characters of a text (0: no limit)
};

class TFiscTXTClass {
public:
  TFiscTXTClass();
  TFiscTXTClass(const TFiscTXTClass&) = delete;
  TFiscTXTClass& operator=(const TFiscTXTClass&) = delete;
  virtual ~TFiscTXTClass();

  // Lines kept in memory before Add flushes them; 0 keeps them all.
  int LinhasBuffer() const { return linhasBuffer_; }
  void SetLinhasBuffer(int value) { linhasBuffer_ = value < 1 ? 0 : value; }
  const std::string& NomeArquivo() const { return nomeArquivo_; }
  void SetNomeArquivo(std::string value) {
    Fecha();
    nomeArquivo_ = std::move(value);
  }

  TErrorEvent OnError;
  std::string Delimitador;
  bool TrimString = false;
  // "#" or empty: numbers without a mask (implied decimals).
  std::string CurMascara;
  // Removes the delimiter from texts; without it a text holding the
  // delimiter is refused (written empty and reported).
  bool ReplaceDelimitador = false;

  // The lines not yet written to the file.
  std::vector<std::string>& Conteudo() {
    Materializa();
    return conteudo_;
  }
  const std::vector<std::string>& Conteudo() const {
    Materializa();
    return conteudo_;
  }

  // Empties Conteudo (what a whole write leaves for the caller to clear),
  // without splitting the lines out first.
  void LimpaConteudo() {
    conteudo_.clear();
    pendente_.clear();
    pendentes_ = 0;
  }

  // Appends Conteudo to NomeArquivo (creating it when missing). Conteudo is
  // cleared only when LinhasBuffer is above 0.
  void WriteBuffer();
  void SaveToFile() { WriteBuffer(); }
  void LoadFromFile();
  // Clears Conteudo and deletes NomeArquivo; a file that cannot be deleted
  // raises, so that a new file is never appended to an old one.
  void Reset();

  // Index of the line in Conteudo, or -1 when the line is empty. Control
  // characters in the line become blanks.
  int Add(std::string AString, bool AddDelimiter = true);

  // The fills. Campo, when given, names the field in the reports and adds
  // the layout's own checks (required, longest text).
  std::string LFill(std::string_view Value, int Size = 0, bool Nulo = false, char Caracter = '0',
                    const TCampo* Campo = nullptr) const;
  std::string LFill(double Value, int Size, int Decimal = 2, bool Nulo = false, char Caracter = '0',
                    const std::string& Mascara = "", const TCampo* Campo = nullptr) const;
  std::string LFill(std::int64_t Value, int Size, bool Nulo = false, char Caracter = '0',
                    const TCampo* Campo = nullptr) const;
  std::string LFill(int Value, int Size, bool Nulo = false, char Caracter = '0',
                    const TCampo* Campo = nullptr) const {
    return LFill(static_cast<std::int64_t>(Value), Size, Nulo, Caracter, Campo);
  }
  std::string LFill(rtl::TDateTime Value, const std::string& Mask = "ddmmyyyy", bool Nulo = true,
                    const TCampo* Campo = nullptr) const;
  std::string RFill(std::string_view Value, int Size = 0, char Caracter = ' ', const TCampo* Campo = nullptr) const;
  std::string DFill(double Value, int Decimal = 2, bool Nulo = false, const TCampo* Campo = nullptr) const;
  std::string VLFill(const rtl::Variant& Value, int Size = 0, int Decimal = 2, char Caracter = '0',
                     const std::string& Mascara = "", const TCampo* Campo = nullptr) const;
  std::string VDFill(const rtl::Variant& Value, int Decimal = 2, const TCampo* Campo = nullptr) const;

  // (The message becomes a string only when the condition fails: a check
  // that passes costs no copy of it.)
  void Check(bool Condicao, std::string_view Msg) const;
  // Msg with its "%s" placeholders filled in order.
  void Check(bool Condicao, std::string_view Msg, std::initializer_list<std::string_view> Fmt) const;

  static std::string Format(std::string_view Msg, std::initializer_list<std::string_view> Fmt);

  // The document (or registry entry) whose records are being written, as the
  // reports name it, beginning with its preposition: "da NF-e de saída 123
  // série 1", "do participante 7 - POSTO" (empty: nothing names it). While
  // one stands, a field's report reads "Registro C170 da NF-e ..., campo
  // VL_ITEM: ..." and a check's message begins "NF-e ... série 1: ". It is
  // given as the record and the routine that names it, so that naming costs
  // nothing until something is reported.
  using TNomeDocumento = std::string (*)(const TFiscTXTClass& bloco, const TRegistro& registro);
  class TDocumentoEscrito {
  public:
    TDocumentoEscrito(const TFiscTXTClass& bloco, const TRegistro& registro, TNomeDocumento nome)
        : bloco_(bloco), anterior_(bloco.documento_), nomeAnterior_(bloco.nomeDocumento_) {
      bloco.documento_ = &registro;
      bloco.nomeDocumento_ = nome;
    }
    ~TDocumentoEscrito() {
      bloco_.documento_ = anterior_;
      bloco_.nomeDocumento_ = nomeAnterior_;
    }
    TDocumentoEscrito(const TDocumentoEscrito&) = delete;
    TDocumentoEscrito& operator=(const TDocumentoEscrito&) = delete;

  private:
    const TFiscTXTClass& bloco_;
    const TRegistro* anterior_;
    TNomeDocumento nomeAnterior_;
  };
  // The standing document's name ("da NF-e 123 série 1"); empty when none stands.
  std::string DocumentoEscrito() const;

protected:
  // The same fills appending the delimiter and the field to a line under
  // construction; the generated line builders use these.
  void PutText(std::string& line, std::string_view value, int size, bool nulo, char fill,
               const TCampo* campo) const {
    // The usual field of a line built in one go (see ComecaLinhaRapida):
    // no size, or a code in ASCII as long as its size; nothing to clean,
    // fill or report.
    if (rapido_ && (size < 1 || (value.size() == static_cast<std::size_t>(size) && Ascii(value)))) {
      const bool usual =
          value.empty() ? !campo || !campo->Obrigatorio
                        : static_cast<unsigned char>(value.front()) > ' ' && static_cast<unsigned char>(value.back()) > ' ' &&
                              (!campo || campo->Maximo == 0 || value.size() <= static_cast<std::size_t>(campo->Maximo));
      if (usual) {
        line.push_back(delimitador1_);
        ++campos_;
        if (!value.empty()) line.append(value);
        return;
      }
    }
    PutTextCompleto(line, value, size, nulo, fill, campo);
  }
  static bool Ascii(std::string_view value) {
    unsigned char high = 0;
    for (const char c : value) high |= static_cast<unsigned char>(c);
    return high < 0x80;
  }
  void PutRight(std::string& line, std::string_view value, int size, char fill, const TCampo* campo) const;
  void PutInt(std::string& line, std::int64_t value, int size, bool nulo, char fill, const TCampo* campo) const;
  void PutNumber(std::string& line, double value, int size, int decimal, bool nulo, char fill,
                 const std::string& mask, const TCampo* campo) const;
  // PutNumber of an amount of money, written from its ten-thousandths: the
  // usual field (the mask of its own decimals, up to four) here, any other
  // by PutMoneyCompleto.
  void PutMoney(std::string& line, rtl::Currency value, int size, int decimal, bool nulo, char fill,
                const std::string& mascara, const TCampo* campo) const {
    if (MascaraUsual(mascara, decimal) && value.Scaled() > -kMaiorDezMilesimos &&
        value.Scaled() < kMaiorDezMilesimos) {
      Delimita(line);
      if (value.Scaled() == 0) {
        // The commonest amount: empty when it may be, else a zero with its decimals.
        if (nulo)
          ConfereCampo({}, campo);
        else
          line.append("0,0000", decimal == 0 ? 1 : static_cast<std::size_t>(decimal) + 2);
        return;
      }
      AppendDezMilesimos(line, value.Scaled(), decimal);
      return;
    }
    PutMoneyCompleto(line, value, size, decimal, nulo, fill, mascara, campo);
  }
  void PutMoneyCompleto(std::string& line, rtl::Currency value, int size, int decimal, bool nulo, char fill,
                        const std::string& mascara, const TCampo* campo) const;
  // An amount in ten-thousandths (below kMaiorDezMilesimos) with `decimals`
  // (0 to 4) after a comma, rounded half away from zero.
  static void AppendDezMilesimos(std::string& line, std::int64_t scaled, int decimals);
  // The usual number, a finite double under the mask of its own decimals (up
  // to four): written in ten-thousandths, without a look at the mask. False,
  // with nothing written, for any other, which PutNumber's general form writes.
  bool PutNumeroUsual(std::string& line, double value, int decimal, const std::string& mascara) const {
    if (!MascaraUsual(mascara, decimal) || !std::isfinite(value)) return false;
    const double scaled = std::nearbyint(value * 1e4);
    if (std::fabs(scaled) >= 1e15) return false;
    Delimita(line);
    AppendDezMilesimos(line, static_cast<std::int64_t>(scaled), decimal);
    return true;
  }
  static constexpr std::int64_t kMaiorDezMilesimos = 1'000'000'000'000'000;
  void PutDate(std::string& line, rtl::TDateTime value, const std::string& mask, bool nulo,
               const TCampo* campo) const;
  void PutDecimal(std::string& line, double value, int decimal, bool nulo, const TCampo* campo) const;
  // (The usual field, a double, or an empty one, in place.)
  void PutVariant(std::string& line, const rtl::Variant& value, int size, int decimal, char fill,
                  const std::string& mask, const TCampo* campo) const {
    if (const double* d = value.Get<double>(); d && PutNumeroUsual(line, *d, decimal, mask)) return;
    if (value.IsNull()) {
      PutEmpty(line, campo);
      return;
    }
    PutVariantCompleto(line, value, size, decimal, fill, mask, campo);
  }
  void PutVariantCompleto(std::string& line, const rtl::Variant& value, int size, int decimal, char fill,
                          const std::string& mask, const TCampo* campo) const;
  void PutVariantDecimal(std::string& line, const rtl::Variant& value, int decimal, const TCampo* campo) const;
  // The line's first field: its record code.
  void PutRegistro(std::string& line, std::string_view code) const {
    if (Delimitador.size() == 1) {
      line.push_back(Delimitador.front());
    } else {
      line += Delimitador;
    }
    line += code;
  }
  // The mask of a number of `decimals` places, made once: "#0" for none,
  // "#0." and the zeros for 1 to 10 (fewer than 0 read as 0, more than 10 as 10).
  static const std::string& MascaraDecimais(int decimals) {
    return kMascarasDecimais[static_cast<std::size_t>(decimals < 0 ? 0 : decimals > 10 ? 10 : decimals)];
  }
  // The masks MascaraDecimais gives, by their decimals.
  static const std::array<std::string, 11>& kMascarasDecimais;
  // Whether `mascara` is the usual mask of a field of `decimal` places (0 to
  // 4), MascaraDecimais(decimal), known by its place.
  static bool MascaraUsual(const std::string& mascara, int decimal) {
    return decimal >= 0 && decimal <= 4 && &mascara == &kMascarasDecimais[static_cast<std::size_t>(decimal)];
  }
  // The date mask of the generated line builders.
  static inline const std::string kMascaraData = "ddmmyyyy";
  // A variant that holds the number zero (a Null is written empty anyway).
  static bool ZeroNumber(const rtl::Variant& v) {
    switch (v.Type()) {
      case rtl::VarType::Integer:
      case rtl::VarType::Float:
      case rtl::VarType::Currency:
        return v.AsFloat() == 0;
      default:
        return false;
    }
  }
  // An empty field.
  void PutEmpty(std::string& line, const TCampo* campo) const {
    Delimita(line);
    ConfereCampo({}, campo);
  }

  // Add of a line that is not a std::string (the builders' shared line);
  // `clean`: the line is known to hold no control character.
  int AddLine(std::string_view line, bool addDelimiter, bool clean = false);

  // Reports a finding about a field, prefixed with its record, the standing
  // document and the field's name.
  [[gnu::cold]] void Relata(const TCampo* campo, const std::string& texto) const;
  // A check's message that names its record and document itself.
  void CheckNomeado(bool condicao, const std::string& msg) const;

  // Appends to `text` the line build(text) makes, in one go: the fills leave
  // the search for control characters and delimiters inside values to one
  // look at the whole line, and hold their reports back. True when the line
  // holds nothing but its own delimiters (its reports wait for
  // SoltaRetidos); false when it must be built again field by field (it is
  // taken off `text`, its reports dropped).
  template <class Build>
  bool ConstroiRapida(std::string& text, Build& build) const {
    const std::size_t start = text.size();
    ComecaLinhaRapida();
    try {
      build(text);
    } catch (...) {
      rapido_ = false;
      text.resize(start);
      throw;
    }
    if (LinhaConferida(std::string_view(text).substr(start))) return true;
    text.resize(start);
    return false;
  }
  // Sends the reports held by the last line built in one go.
  void SoltaRetidos() const {
    if (!retidos_.empty()) EnviaRetidos();
  }

  // AddLine of the line build(line) makes (and its closing delimiter): in
  // place at the end of the unwritten lines, built in one go, or else field
  // by field in `apart`.
  template <class Build>
  int AddLinhaConstruida(Build& build, std::string& apart) {
    const std::size_t start = pendente_.size();
    if (ConstroiRapida(pendente_, build)) {
      const int index = FechaLinha(start, true);
      SoltaRetidos();
      FlushSeCheio();
      return index;
    }
    apart.clear();
    build(apart);
    return AddLine(apart, true, true);
  }

private:
  void ComecaLinhaRapida() const;
  bool LinhaConferida(std::string_view line) const;
  void EnviaRetidos() const;
  // Ends the line that pendente_ holds from `start`: trimmed under
  // TrimString, its delimiter and line break added. Its index in Conteudo,
  // or -1 when it is empty (and nothing is added).
  int FechaLinha(std::size_t start, bool addDelimiter);
  // Flushes when the lines reach LinhasBuffer.
  void FlushSeCheio();
  void PutTextCompleto(std::string& line, std::string_view value, int size, bool nulo, char fill,
                       const TCampo* campo) const;
  // Moves the pending lines into conteudo_, for those who look at Conteudo.
  void Materializa() const;
  // Writes every line not yet written; the file stays open for the next flush
  // unless `close`.
  void Flush(bool close);
  void Fecha();

  // Appends a text field's content: cleaned, trimmed, filled to its size.
  void AppendText(std::string& line, std::string_view value, int size, char fill, bool right,
                  const TCampo* campo) const;
  // The layout's checks of a field as written (the text after the delimiter),
  // told here to cost nothing for a field without any.
  void ConfereCampo(std::string_view written, const TCampo* campo) const {
    if (campo && (campo->Obrigatorio || campo->Maximo != 0)) ConfereLeiaute(written, *campo);
  }
  void ConfereLeiaute(std::string_view written, const TCampo& campo) const;
  void Delimita(std::string& line) const {
    if (Delimitador.size() == 1) {
      line.push_back(Delimitador.front());
    } else {
      line += Delimitador;
    }
    ++campos_;
  }
  // nomeia: the message is prefixed with the standing document, if any.
  void Reporta(std::string message, bool nomeia = true) const;
  bool Finite(double value, const TCampo* campo) const {
    if (std::isfinite(value)) return true;
    RelataNaoNumero(value, campo);
    return false;
  }
  [[gnu::cold]] void RelataNaoNumero(double value, const TCampo* campo) const;

  int linhasBuffer_ = 0;
  std::string nomeArquivo_;
  // The unwritten lines are conteudo_ followed by pendente_: lines are added
  // to pendente_ as they will be written (each ended by CR LF, still UTF-8),
  // so that writing a line costs no allocation of its own.
  mutable std::vector<std::string> conteudo_;
  mutable std::string pendente_;
  mutable int pendentes_ = 0;
  std::string latin1_;  // the text of one flush, when it is not plain ASCII
  int arquivo_ = -1;    // the output file, open between the flushes of one WriteBuffer cycle
  // The line built in one go (ComecaLinhaRapida): fields added, reports held.
  mutable bool rapido_ = false;
  mutable char delimitador1_ = 0;  // the one-byte delimiter of that line
  mutable int campos_ = 0;
  mutable std::vector<std::string> retidos_;
  // The standing document (TDocumentoEscrito).
  mutable const TRegistro* documento_ = nullptr;
  mutable TNomeDocumento nomeDocumento_ = nullptr;
};

}  // namespace taxfiles
