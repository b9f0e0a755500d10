#pragma once
// The NF-e TXT reader: checks the head line, takes the layout version from
// the version line, loads that version's template and reads the file line by
// line, each record writing its values into the group its letter names. A
// value is found by its field name in the record's template line, never by a
// position written here.
//
// A file may hold several notes, each opened by its own version line: LerTxt
// reads the first into the bound note; Notas and LerNota reach the others.

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/model/NFe.h"
#include "nfe/model/TiposGerador.h"
#include "platform/rtl/Variant.h"

namespace nfe {

class TNFeRTXT {
public:
  explicit TNFeRTXT(TNFe& AOwner) : NFe(AOwner) {}
  TNFeRTXT(const TNFeRTXT&) = delete;
  TNFeRTXT& operator=(const TNFeRTXT&) = delete;

  TNFe& NFe;
  std::vector<std::string> ConteudoArquivo;  // lines of the loaded file, marked by LerTxt
  std::vector<std::string> LayoutArquivoTXT; // template lines of the version being read, marked
  std::string Registro;                      // the data line being read, marked
  std::string ID;                            // its record letter, upper case

  // False, changing nothing, when no file is at the path; otherwise its lines
  // replace ConteudoArquivo. Raises EFiscDFeException when it cannot be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  // Reads the first note of the loaded lines into NFe. False, with the note
  // untouched, when nothing is loaded, the head line is not a TXT note's, or
  // the version is none of the four. A record that cannot be read, more than
  // 990 items, or a note cut short (no W02 totals, or a W02 line that stops
  // before vNF) raise EFiscDFeException naming the line; the note keeps what
  // came before.
  bool LerTxt();
  // After LerTxt: how many notes the file holds, and the one at `indice`
  // (0 is the first) read into another note; false for an index outside.
  int Notas() const { return static_cast<int>(inicioNotas_.size()); }
  bool LerNota(int indice, TNFe& destino);

  // One marked data line read into the note.
  void LerRegistro(const std::string& linha);
  // The value of a field of the current line, converted by Tipo; an empty or
  // absent value gives "", 0 or the zero date. A value that does not convert
  // raises "Erro ao ler o campo TAG. Conteúdo inválido = value".
  rtl::Variant LerCampo(TdfTipoCampo Tipo, std::string_view TAG);
  // The raw text of a field of the current line.
  std::string RetornarConteudoTag(std::string_view TAG);
  // The field's place in a template line: 1 for the first, 0 when absent.
  static int LocalizarPosicaoTAG(std::string_view TAG, std::string_view Conteudo);
  // The current line reaches that field of its template (a line cut short does not).
  bool TemCampo(std::string_view TAG) const;

  // Field readers of the current line.
  std::string Str(std::string_view tag);
  std::string Esp(std::string_view tag);
  int Int(std::string_view tag);
  rtl::Currency Moeda(std::string_view tag, TdfTipoCampo tipo = TdfTipoCampo::tcDe2);
  double Real(std::string_view tag, TdfTipoCampo tipo = TdfTipoCampo::tcDe2);
  rtl::TDateTime Data(std::string_view tag, TdfTipoCampo tipo = TdfTipoCampo::tcDat);
  template <class E>
  E Cod(E (*conversor)(bool&, std::string_view), std::string_view tag) {
    bool ok = false;
    return conversor(ok, Str(tag));
  }

private:
  bool LerNotaDasLinhas(std::size_t inicio, std::size_t fim, TNFe& nota);
  void CarregarLayout(const std::string& versao);

  // The record blocks (NFeRTXTRegistros.cpp), tried one after the other.
  bool Eh(std::initializer_list<std::string_view> letras) const;
  void LerIdentificacao();
  void LerPartes();
  void LerProduto();
  void LerImpostos();
  void LerFechamento();
  TDetCollectionItem& ItemAtual();

  bool Antes310() const { return versao_ == "1.10" || versao_ == "2.00"; }
  bool Antes400() const { return versao_ != "4.00"; }

  TNFe* nota_ = &NFe;  // the note the records write into
  std::string versao_;
  std::vector<std::string> linhasOriginais_;
  std::vector<std::size_t> inicioNotas_;  // index of each note's version line
  std::vector<std::size_t> separadores_;  // where the "|" of Registro stand
  std::map<std::string, std::size_t, std::less<>> linhaDoRegistro_;  // letter -> its template line
  bool lido_ = false;
};

}  // namespace nfe
