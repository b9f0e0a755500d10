#pragma once
// The outside EFD-Contribuições library's calling convention: one call per
// record, every field a zero-terminated single-byte (Latin-1) text or a null
// pointer for an empty field, a 32-bit result (0 success, anything else a
// failure). Inicia_SPED names the folder where the library writes the file
// Sped.txt and its error list erro.txt; Finaliza_SPED ends the file.
//
// IBibliotecaContribuicoes is what the generation screen calls;
// TBibliotecaContribuicoes is our own implementation of it on the project's
// EFD-Contribuições writer: it turns each record's texts into the writer's
// records, writes a block at its closing call (x990) and block 9 at 9999,
// and lists every refused record or field in erro.txt. Block M is assessed
// from the file's own block C lines (TApuracaoContribuicoes, under the 0110
// incidence), as the tax-files screen's file is. The lines do not carry the
// natures of revenue of M410 and M810: between M001 and M990 the caller
// names them, an M400 (M800) naming the CST whose M410 (M810) follow, each
// with a nature and its revenue; the totals written are block C's, natures
// that do not add up to them are listed in erro.txt, and the account and
// description fields of these calls are not kept. Sped.txt takes the new
// file only once 9999 has closed it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "taxfiles/contribuicoes/NaturezasDaReceita.h"

namespace taxfiles::contribuicoes {
class TApuracaoContribuicoes;
class TFiscSPEDPisCofins;
class TRegistroC100;
}

namespace taxfiles::contribuicoes_dados {

class IBibliotecaContribuicoes {
public:
  virtual ~IBibliotecaContribuicoes() = default;
  virtual std::int32_t Inicia_SPED(const char* pasta, const char* pastaErros) = 0;
  // registro names the function after "Registro": "0000", "0110_SEM_CAMPO05",
  // "C100", "9999"...; campos are its arguments in the layout's order.
  virtual std::int32_t Registro(const std::string& registro, const std::vector<const char*>& campos) = 0;
  virtual std::int32_t Finaliza_SPED() = 0;
};

class TBibliotecaContribuicoes : public IBibliotecaContribuicoes {
public:
  TBibliotecaContribuicoes();
  ~TBibliotecaContribuicoes() override;

  std::int32_t Inicia_SPED(const char* pasta, const char* pastaErros) override;
  std::int32_t Registro(const std::string& registro, const std::vector<const char*>& campos) override;
  std::int32_t Finaliza_SPED() override;

  // The number of messages written to erro.txt since Inicia_SPED.
  int Erros() const { return erros_; }

private:
  void Executar(const std::string& registro, const std::vector<const char*>& campos);
  void Erro(const std::string& mensagem);
  // What the call's record belongs to, as its erro.txt lines name it
  // ("da NF-e de saída 12 série 1", "do participante 7 - POSTO"); empty
  // for the records of no document.
  std::string Onde(const std::string& registro, const std::vector<const char*>& campos);

  std::unique_ptr<contribuicoes::TFiscSPEDPisCofins> sped_;
  std::unique_ptr<contribuicoes::TApuracaoContribuicoes> apuracao_;
  contribuicoes::TNaturezasDaReceita naturezas_;  // given by the M410 and M810 calls
  std::map<std::string, rtl::Currency>* naturezasDoCst_ = nullptr;  // of the last M400 or M800 call
  std::string registroDoCst_;
  const contribuicoes::TRegistroC100* documento_ = nullptr;  // the C100 whose C170 come
  std::string documentoNome_;  // the name of the C100 whose records come
  std::string arquivoErros_;
  std::vector<std::string> errosDoRegistro_;
  int erros_ = 0;
  bool iniciado_ = false;
};

}  // namespace taxfiles::contribuicoes_dados
