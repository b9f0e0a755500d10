#pragma once
// Builds the fields of delimited text lines and collects the lines of one
// output file. Every fill result begins with the delimiter; Add closes the
// line with one more, so a line reads |C190|060|5102|...|.
//
// Lines are kept in UTF-8 and written in Latin-1 with CR LF, no byte-order mark.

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

namespace taxfiles {

using TErrorEvent = std::function<void(const std::string& MsnError)>;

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
  void SetNomeArquivo(std::string value) { nomeArquivo_ = std::move(value); }

  TErrorEvent OnError;
  std::string Delimitador;
  bool TrimString = false;
  // "#" or empty: numbers without a mask (implied decimals).
  std::string CurMascara;
  bool ReplaceDelimitador = false;

  // The lines not yet written to the file.
  std::vector<std::string>& Conteudo() { return conteudo_; }
  const std::vector<std::string>& Conteudo() const { return conteudo_; }

  // Appends Conteudo to NomeArquivo (creating it when missing). Conteudo is
  // cleared only when LinhasBuffer is above 0.
  void WriteBuffer();
  void SaveToFile() { WriteBuffer(); }
  void LoadFromFile();
  // Clears Conteudo and deletes NomeArquivo; a file that cannot be deleted
  // raises, so that a new file is never appended to an old one.
  void Reset();

  // Index of the line in Conteudo, or -1 when the line is empty.
  int Add(std::string AString, bool AddDelimiter = true);

  std::string LFill(std::string_view Value, int Size = 0, bool Nulo = false, char Caracter = '0') const;
  std::string LFill(double Value, int Size, int Decimal = 2, bool Nulo = false, char Caracter = '0',
                    const std::string& Mascara = "") const;
  std::string LFill(std::int64_t Value, int Size, bool Nulo = false, char Caracter = '0') const;
  std::string LFill(int Value, int Size, bool Nulo = false, char Caracter = '0') const {
    return LFill(static_cast<std::int64_t>(Value), Size, Nulo, Caracter);
  }
  std::string LFill(rtl::TDateTime Value, const std::string& Mask = "ddmmyyyy", bool Nulo = true) const;
  std::string RFill(std::string_view Value, int Size = 0, char Caracter = ' ') const;
  std::string DFill(double Value, int Decimal = 2, bool Nulo = false) const;
  std::string VLFill(const rtl::Variant& Value, int Size = 0, int Decimal = 2, char Caracter = '0',
                     const std::string& Mascara = "") const;
  std::string VDFill(const rtl::Variant& Value, int Decimal = 2) const;

  void Check(bool Condicao, const std::string& Msg) const;
  // Msg with its "%s" placeholders filled in order.
  void Check(bool Condicao, const std::string& Msg, std::initializer_list<std::string_view> Fmt) const;

  static std::string Format(std::string_view Msg, std::initializer_list<std::string_view> Fmt);

private:
  std::string TrimText(std::string_view s) const;

  int linhasBuffer_ = 0;
  std::string nomeArquivo_;
  std::vector<std::string> conteudo_;
};

}  // namespace taxfiles
