#pragma once
// The SEF II / eDoc file of a company and period, read from the database and
// written through the SEF II writer: block 0 (declarant, person in charge,
// benefits, profile, accountant and the registrations the other blocks
// reference), block C (the eDoc extract of the notes) for the eDoc content,
// blocks E (the ICMS book: one E020 per document with one E025 per CFOP and
// rate, the printers' reductions), F (the fuel book) and H (the inventory)
// when chosen, and block 9. No screen is needed: the SEF II screen gives the
// options, the tests call it directly.
//
//   TGeracaoSEF geracao(conexao, opcoes);
//   std::string arquivo = geracao.Gerar(sef);   // raises on the first failure

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/sef/Enumeracoes.h"

namespace db {
class TCustomConnection;
class TQuery;
}  // namespace db

namespace taxfiles::sef {
class TFiscSEF2;
}

namespace taxfiles::screens {

struct TOpcoesSEF {
  int Empresa = 0;  // CONTRIBUINTE.ID
  rtl::TDateTime DtIni, DtFim;
  sef::TSEFIICodFinalidade Finalidade = sef::TSEFIICodFinalidade::raOriginal;
  sef::TSEFIIBeniFiscalICMS BeneficioIcms = sef::TSEFIIBeniFiscalICMS::bfNenhum;
  std::string BeneficioIss = "0";
  sef::TSEFIIConteudArquivo Conteudo = sef::TSEFIIConteudArquivo::caLancOpResultFiscal;
  bool BlocoE = false;
  bool BlocoF = false;
  bool BlocoH = false;
  // Output folder (it must exist).
  std::string Pasta;
};

class TGeracaoSEF {
public:
  TGeracaoSEF(db::TCustomConnection& conexao, TOpcoesSEF opcoes);
  ~TGeracaoSEF();
  TGeracaoSEF(const TGeracaoSEF&) = delete;
  TGeracaoSEF& operator=(const TGeracaoSEF&) = delete;

  std::function<void(const std::string&)> Status;

  // Writes "SEF_<start>_<end>.txt" through `sef` and returns its full name.
  // The writer is ended afterwards, also after a failure, so that the next
  // run writes a file of its own; a failure stops the run naming the record,
  // the document and the column, and writes no file (an older file of the
  // name stays as it was).
  std::string Gerar(sef::TFiscSEF2& sef);

private:
  struct Referencias;
  void Linha(const std::string& texto) const;
  void Abrir(db::TQuery& q, const std::string& sql) const;
  void Executar();
  void LerEmpresa();
  // A note's identification and dates on its C020 or E020; false for a
  // cancelled or denied note, which the file holds by its identification only.
  template <class Registro>
  bool CabecalhoNota(Registro& d, const db::TQuery& n);
  // The numbers voided in the period, each a document of its own with its
  // identification only (C020 or E020).
  template <class Registro, class Novo>
  void NumerosInutilizados(Novo novo);
  void BlocoC();
  void BlocoE();
  void ReducoesZ();
  void BlocoF();
  void BlocoH();
  void Bloco0();
  void Bloco0Empresa();
  void Bloco0Participantes();
  void Bloco0Itens();
  void Bloco0Naturezas();

  db::TCustomConnection& conexao_;
  TOpcoesSEF opcoes_;
  sef::TFiscSEF2* sef_ = nullptr;
  std::unique_ptr<Referencias> refs_;
  std::map<std::string, std::string> empresa_;
  TPosicaoGeracao posicao_;
};

}  // namespace taxfiles::screens
