#pragma once
// The station's own switches, params.ini in the data folder: every section
// and key the program reads or writes, with its default. Switches hold "S" or
// "N" and are on only when exactly "S"; a missing key gives its default. Each
// reader reads the file when it is created or its screen opens, so a changed
// value takes effect at the next reading.
//
//   TParametros params(dm->ArquivoParams());
//   if (params.Ligado(parametros::USAGAVETA)) ...

#include <string>
#include <string_view>

#include "platform/rtl/IniFile.h"

namespace core {

struct TChaveParametro {
  std::string_view Secao;
  std::string_view Nome;
  std::string_view Padrao;
};

namespace parametros {

inline constexpr std::string_view kConfig = "CONFIG";
inline constexpr std::string_view kBackup = "BACKUP";
inline constexpr std::string_view kCodCombust = "CODCOMBUST";

// [CONFIG] written by the start-up from the chosen profile, and the business
// kind that only the installation writes.
inline constexpr TChaveParametro ABREPREVENDA{kConfig, "ABREPREVENDA", "N"};
inline constexpr TChaveParametro TERMONLINE{kConfig, "TERMONLINE", "N"};
inline constexpr TChaveParametro ATIVIDADE{kConfig, "ATIVIDADE", "1"};

// [CONFIG] general switches of the editor.
inline constexpr TChaveParametro DEPOSITOPV{kConfig, "DEPOSITOPV", "0"};
inline constexpr TChaveParametro FUNDOTELA{kConfig, "FUNDOTELA", ""};
inline constexpr TChaveParametro NAOIMPORTACUSTO{kConfig, "NAOIMPORTACUSTO", "N"};
inline constexpr TChaveParametro MAPAGAS{kConfig, "MAPAGAS", "N"};
inline constexpr TChaveParametro PEDIDOPDV{kConfig, "PEDIDOPDV", "N"};
inline constexpr TChaveParametro NAOVENDEDORPV{kConfig, "NAOVENDEDORPV", "N"};
inline constexpr TChaveParametro CAIXATURNOPV{kConfig, "CAIXATURNOPV", "N"};
inline constexpr TChaveParametro NAOIMPRIMIRPV{kConfig, "NAOIMPRIMIRPV", "N"};
inline constexpr TChaveParametro CODIGOMANUAL{kConfig, "CODIGOMANUAL", "N"};
inline constexpr TChaveParametro NAOGUILHOTINA{kConfig, "NAOGUILHOTINA", "N"};
inline constexpr TChaveParametro USAGAVETA{kConfig, "USAGAVETA", "N"};
inline constexpr TChaveParametro USAECF{kConfig, "USAECF", "N"};
inline constexpr TChaveParametro IMPRIMIRCUPOMPOSPEDIDO{kConfig, "IMPRIMIRCUPOMPOSPEDIDO", "N"};
inline constexpr TChaveParametro FORMCONTINUO{kConfig, "FORMCONTINUO", "N"};
inline constexpr TChaveParametro INFFINANCEIRA{kConfig, "INFFINANCEIRA", "N"};
inline constexpr TChaveParametro PRAZOSOS{kConfig, "PRAZOSOS", "N"};
inline constexpr TChaveParametro USAETQ{kConfig, "USAETQ", "N"};
inline constexpr TChaveParametro NAOVALIDAPROD{kConfig, "NAOVALIDAPROD", "N"};
inline constexpr TChaveParametro VALIDAESTOQUEPV{kConfig, "VALIDAESTOQUEPV", "N"};
inline constexpr TChaveParametro UVALIDADEDAV{kConfig, "UVALIDADEDAV", "N"};
inline constexpr TChaveParametro OCULTADADOSP{kConfig, "OCULTADADOSP", "N"};
inline constexpr TChaveParametro ATACAXCART{kConfig, "ATACAXCART", "N"};
inline constexpr TChaveParametro VLMARGEM{kConfig, "VLMARGEM", "N"};
inline constexpr TChaveParametro NFEESTOQUE{kConfig, "NFEESTOQUE", "N"};
inline constexpr TChaveParametro CNPJREP{kConfig, "CNPJREP", "N"};

// [CONFIG] the receipt printer.
inline constexpr TChaveParametro MODELO{kConfig, "MODELO", "0"};
inline constexpr TChaveParametro TIPOBEMA{kConfig, "TIPOBEMA", ""};
inline constexpr TChaveParametro PORTA{kConfig, "PORTA", ""};
inline constexpr TChaveParametro TERMINAL{kConfig, "TERMINAL", ""};
inline constexpr TChaveParametro IMPRESSORAGAVETA{kConfig, "IMPRESSORAGAVETA", ""};
inline constexpr TChaveParametro IMPFISC{kConfig, "IMPFISC", "0"};
inline constexpr TChaveParametro PORTAFISC{kConfig, "PORTAFISC", ""};
inline constexpr TChaveParametro IMPESPLINHA{kConfig, "IMPESPLINHA", ""};
inline constexpr TChaveParametro IMPESPCUPOM{kConfig, "IMPESPCUPOM", ""};

// [CONFIG] the label printer (also kept by the label screen).
inline constexpr TChaveParametro MODELOETQ{kConfig, "MODELOETQ", "0"};
inline constexpr TChaveParametro DPIETQ{kConfig, "DPIETQ", "0"};
inline constexpr TChaveParametro TEMPERATURAETQ{kConfig, "TEMPERATURAETQ", "10"};
inline constexpr TChaveParametro AVANCOETQ{kConfig, "AVANCOETQ", "0"};
inline constexpr TChaveParametro PORTAETQ{kConfig, "PORTAETQ", "LPT1"};
// Kept by the label screen alone, whose label component's current values
// are their defaults (read them with Texto(chave, padrao)).
inline constexpr TChaveParametro MARGEMETQ{kConfig, "MARGEMETQ", "1"};
inline constexpr TChaveParametro VELOCIDADEETQ{kConfig, "VELOCIDADEETQ", "-1"};
inline constexpr TChaveParametro BACKFEEDETQ{kConfig, "BACKFEEDETQ", "0"};
inline constexpr TChaveParametro PAGINADECODIGOETQ{kConfig, "PAGINADECODIGOETQ", "0"};
inline constexpr TChaveParametro ORIGEMETQ{kConfig, "ORIGEMETQ", "0"};

// [CONFIG] read but not edited.
inline constexpr TChaveParametro ALTERAPRECOPEDIDO{kConfig, "ALTERAPRECOPEDIDO", "N"};
inline constexpr TChaveParametro NFEX2{kConfig, "NFEX2", "N"};
inline constexpr TChaveParametro RESPOUT{kConfig, "RESPOUT", "N"};

// [BACKUP]: stored and read at start; FECHACONTA shows the order screen's
// "Fechar Conta (F5)" button.
inline constexpr TChaveParametro BACKUP{kBackup, "BACKUP", "N"};
inline constexpr TChaveParametro CAMINHO{kBackup, "CAMINHO", ""};
inline constexpr TChaveParametro QTD{kBackup, "QTD", "1"};
inline constexpr TChaveParametro FECHACONTA{kBackup, "FECHACONTA", "N"};

// [CODCOMBUST]: fuel codes, stored only.
inline constexpr TChaveParametro CODGC{kCodCombust, "CODGC", ""};
inline constexpr TChaveParametro CODGA{kCodCombust, "CODGA", ""};
inline constexpr TChaveParametro CODET{kCodCombust, "CODET", ""};
inline constexpr TChaveParametro CODDS10{kCodCombust, "CODDS10", ""};
inline constexpr TChaveParametro CODDS500{kCodCombust, "CODDS500", ""};

}  // namespace parametros

class TParametros {
public:
  // Reads the file as it is now (a missing file reads as empty).
  explicit TParametros(std::string arquivo);

  const std::string& Arquivo() const { return ini_.FileName(); }

  // The stored text, or the default when the key is missing.
  std::string Texto(const TChaveParametro& chave) const;
  std::string Texto(const TChaveParametro& chave, const std::string& padrao) const;
  // On only when the value is exactly "S".
  bool Ligado(const TChaveParametro& chave) const;
  // The default's number when the key is missing (0 for an empty default),
  // 0 when the stored text is not an integer.
  long long Inteiro(const TChaveParametro& chave) const;

  // Each write rewrites the file.
  void Gravar(const TChaveParametro& chave, const std::string& valor);
  void GravarLigado(const TChaveParametro& chave, bool ligado);  // "S" or "N"
  void GravarInteiro(const TChaveParametro& chave, long long valor);

private:
  rtl::TIniFile ini_;
};

}  // namespace core
