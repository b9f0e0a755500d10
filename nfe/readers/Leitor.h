#pragma once
// The text-scanning reader of fiscal XML: it builds no tree, it cuts groups
// out of the document by their opening and closing tags, keeps the last group
// cut at each nesting level and reads one tag or attribute at a time out of
// the current group. What the readers get for a missing, repeated or
// decorated tag follows from these rules, which stored readers rely on.
//
// Texts are UTF-8; the markup searched for is ASCII, so byte positions serve.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "nfe/model/TiposGerador.h"
#include "platform/rtl/Variant.h"

namespace nfe {

class TLeitor {
public:
  static constexpr int kNiveis = 11;  // levels 0 (the document) to 10

  TLeitor() = default;
  TLeitor(const TLeitor&) = delete;
  TLeitor& operator=(const TLeitor&) = delete;
  TLeitor(TLeitor&&) = default;
  TLeitor& operator=(TLeitor&&) = default;

  // The whole document; every extraction at level 1 cuts from it.
  const std::string& Arquivo() const { return arquivo_; }
  void Arquivo(std::string texto);
  // The current group, read by rCampo, rCampoCNPJCPF and rAtributo.
  const std::string& Grupo() const { return grupo_; }
  void Grupo(std::string texto);
  // Level 0 is the document; level n the last group cut at level n.
  const std::string& Nivel(int nivel) const;

  // Decimals as digit strings with implied decimals ("12345" as tcDe2 is 123.45).
  bool FloatIsIntString = false;

  // Reads a text file into Arquivo: UTF-8 or UTF-16 by its byte-order mark,
  // Windows-1252 without one; lines joined with CR LF, one after the last.
  // Raises EFiscDFeException when the file cannot be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);

  // The item-th group TagInicio (closed by TagFim, or TagInicio when blank)
  // inside the group of level nivel-1; stored at level nivel and made current.
  // Empty when absent: Grupo is then empty and the level keeps its group.
  // A level outside 1..10 raises std::out_of_range.
  std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = {}, int item = 1);

  // The content of TAG in the current group converted by Tipo: text for
  // tcStr and tcEsp, an integer, a date-time, or a decimal (held as currency
  // when it has at most four decimals, else as a floating number). A tag
  // found after TAGparada reads empty. Malformed dates raise EFiscDFeException.
  rtl::Variant rCampo(TdfTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = {});
  // The CNPJ tag, or the CPF tag when that is blank.
  std::string rCampoCNPJCPF(std::string_view TAGparada = {});
  // The value of Atributo, taken after the first Tag of the group when one is named.
  rtl::Variant rAtributo(std::string_view Atributo, std::string_view Tag = {});

  // 1-based position of the last SubStr in S; 0 when absent.
  static std::size_t PosLast(std::string_view SubStr, std::string_view S);

private:
  const std::string& Fonte(int nivel) const;
  std::uint64_t GeracaoDaFonte(int nivel) const;
  const std::string& GrupoMaiusculo();

  std::string arquivo_;
  std::string grupo_;
  std::string grupoMaiusculo_;
  bool maiusculoValido_ = false;
  std::array<std::string, kNiveis> nivel_{};
  std::array<std::uint64_t, kNiveis> geracaoNivel_{};
  std::uint64_t geracaoArquivo_ = 0;
  std::uint64_t geracao_ = 0;

  // Counting item 1, 2, 3 ... of a group skips the same closing tags again
  // each time; where the last call stopped is kept per level and tag, so a
  // list of n groups costs one pass instead of n.
  struct TSalto {
    std::uint64_t geracaoFonte = 0;
    int saltos = 0;
    std::size_t posicao = 0;
  };
  std::map<std::pair<int, std::string>, TSalto> saltos_;
};

}  // namespace nfe
