#pragma once
// The run of the library-route EFD-Contribuições screen: the records of
// blocks 0 and C read from the database, block M (which the library assesses
// from block C, given the natures of revenue of its M410 and M810 through
// M400/M410 and M800/M810 calls) and the empty blocks A, D, F and 1, handed
// one call per record to the library (IBibliotecaContribuicoes),
// which writes Sped.txt and erro.txt into the given folder. Every result is
// tested; a refused record or an item that could not be passed marks the
// run failed. A failed start or an abandoned receipt prompt stops the run.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "taxfiles/geracao/contribuicoes/BibliotecaContribuicoes.h"
#include "taxfiles/geracao/contribuicoes/ReceitasPorNatureza.h"
#include "taxfiles/geracao/contribuicoes/dmSPEDPIS.h"

namespace taxfiles::contribuicoes_dados {

// The screen's settings, as the codes the file carries.
struct TOpcoesGeracao {
  rtl::TDateTime DataInicial, DataFinal;
  std::string Versao = "003";
  bool Retificadora = false;
  std::string IndSitEsp;          // empty: no special situation
  std::string IndNatPJ = "00";
  std::string IndAtiv = "1";
  std::string IndEscri;           // C010; empty for "0 - Nenhum"
  std::string CodIncTrib = "1";
  std::string IndAproCred = "1";
  std::string CodTipoCont = "0";  // "0": none chosen
  std::string IndRegCum = "9";    // "0": the 0110 call without its fifth field
  bool UsarRateio = false;        // 0111 with the five revenues below
  std::array<std::string, 5> Receitas;
};

// Layout settings that depend on the year of the period's end.
struct TAjusteAno {
  std::string Versao;
  int IndiceIncTrib = 0, IndiceTipoCont = 0, IndiceRegCum = 0;  // item positions of the three 0110 boxes
};
std::optional<TAjusteAno> AjustePorAno(int ano);

struct TResultadoGeracao {
  enum TSituacao { Sucesso, ComErro, Interrompida };
  TSituacao Situacao = Sucesso;
  std::string Mensagem;
  std::string ArquivoErros;  // absolute path of erro.txt
  // What the run found that the file lacks and erro.txt cannot name: the
  // products without a nature of revenue (TReceitasPorNatureza::Avisos).
  std::vector<std::string> Avisos;
};

class TGeracaoBiblioteca {
public:
  TGeracaoBiblioteca(TdmSPEDPIS& dados, IBibliotecaContribuicoes& biblioteca, int empresa, std::string pasta);

  // The receipt number of the rectified file; nothing when the prompt was
  // cancelled.
  std::function<std::optional<std::string>()> PedirRecibo;
  // Shown for an item that could not be passed ("Erro na nota ID=...").
  std::function<void(const std::string&)> AvisarErroItem;
  std::function<void(int posicao, int maximo)> Progresso;

  // Database errors raise and end the run.
  TResultadoGeracao Gerar(const TOpcoesGeracao& opcoes);

  bool FErro = false;

private:
  using TArgs = std::vector<std::string>;
  void Chamar(const std::string& registro, const TArgs& campos);
  void VerificarRetorno(const std::string& registro, int resultado);
  bool GerarBloco0();
  void GerarParticipantes();
  void GerarProdutos();
  void GerarProduto(const db::TDataSet& p);
  void GerarBlocoVazio(const char* bloco);
  void GerarBlocoC();
  void GerarBlocoM();
  void GerarDocumento();
  void GerarItensNota(long long handle, const std::string& natureza);
  void GerarGruposNFCe(long long coo, const std::string& serial);
  void GerarECFs();
  void GerarBloco9();
  void AvancarProgresso();

  TdmSPEDPIS& dados_;
  IBibliotecaContribuicoes& biblioteca_;
  int empresa_;
  std::string pasta_;
  TOpcoesGeracao opcoes_;
  TPeriodo periodo_;
  TReceitasPorNatureza naturezas_;
  int progresso_ = 0, maximo_ = 0;
};

}  // namespace taxfiles::contribuicoes_dados
