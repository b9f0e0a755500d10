#pragma once
// The EFD ICMS/IPI file of a company and period, read from the database and
// written through the EFD ICMS/IPI writer, block by block: 0, B, C (in
// instalments), D, E, H, 1 and 9. No screen is needed: the tax-files screen
// gives the options and shows the status lines, the tests and the benchmark
// call it directly.
//
//   TGeracaoSpedFiscal geracao(conexao, opcoes);
//   geracao.Status = [&](const std::string& linha) { memo.append(linha); };
//   std::string arquivo = geracao.Gerar();   // raises on the first failure
//   for (auto& m : geracao.Verificacoes()) ...  // the writer's check messages
//
// Block 0 registers exactly what the other blocks reference: each
// participant once, the items and their units, selected with the documents'
// own company and period conditions.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "taxfiles/efd/Enumeracoes.h"
#include "taxfiles/geracao/ArquivosFiscais.h"

namespace db {
class TCustomConnection;
class TLeitor;
class TParams;
class TQuery;
}  // namespace db

namespace taxfiles::efd {
class TFiscSPEDFiscal;
class TRegistroC100;
}

namespace taxfiles::screens {

// The value basis of the inventory (block H).
enum class TValorInventario { PrecoCusto, CustoMedio, PrecoVenda };

struct TOpcoesSpedFiscal {
  int Empresa = 0;  // CONTRIBUINTE.ID
  rtl::TDateTime DtIni, DtFim;
  efd::TFiscCodFin Finalidade = efd::TFiscCodFin::raOriginal;
  efd::TFiscIndPerfil Perfil = efd::TFiscIndPerfil::pfPerfilA;
  efd::TFiscIndAtiv Atividade = efd::TFiscIndAtiv::atOutros;
  bool BlocoC = true;
  bool BlocoD = true;
  bool BlocoE = true;
  bool BlocoH = false;
  bool Bloco1 = true;
  // Incoming notes filed without their ICMS (C100, C170 and C190).
  bool ZeraIcmsEntradas = false;
  rtl::TDateTime DataInventario;
  efd::TFiscMotInv MotivoInventario = efd::TFiscMotInv::miFinalPeriodo;
  // The inventory is filed at cost.
  TValorInventario ValorInventario = TValorInventario::PrecoCusto;
  // Output folder; empty: the data folder's "FISCAL".
  std::string Pasta;
  // The day of the run, which the period must end before; none: the clock's.
  rtl::TDateTime Hoje;
};

class TGeracaoSpedFiscal {
public:
  TGeracaoSpedFiscal(db::TCustomConnection& conexao, TOpcoesSpedFiscal opcoes);
  ~TGeracaoSpedFiscal();
  TGeracaoSpedFiscal(const TGeracaoSpedFiscal&) = delete;
  TGeracaoSpedFiscal& operator=(const TGeracaoSpedFiscal&) = delete;

  // A new status line; a progress line that replaces the previous progress
  // line of the same list; the end of a block C instalment.
  std::function<void(const std::string&)> Status;
  std::function<void(const std::string&)> Progresso;
  std::function<void()> Parcela;

  // The whole file; its full name. Raises on the first failure, naming the
  // record, the document and the column where the run stopped; the file is
  // then not written (an older file of the name stays as it was).
  std::string Gerar();

  // One step per block, in the file's order (Gerar runs them).
  void GerarFiscalBloco0();
  void GerarFiscalBlocoB();
  void GerarFiscalBlocoC();
  void GerarFiscalBlocoD();
  void GerarFiscalBlocoE();
  void GerarFiscalBlocoH();
  void GerarFiscalBloco1();
  void GerarFiscalBloco9();

  // Path and name of the file (known once block 0 has begun).
  std::string Arquivo() const;
  // The messages of the writer's record checks, in the order raised.
  const std::vector<std::string>& Verificacoes() const { return verificacoes_; }
  // The ICMS of the documents filed in block C: debits of the exits, credits
  // of the entries (what E110 assesses).
  rtl::Currency DebitosIcms() const { return debitos_; }
  rtl::Currency CreditosIcms() const { return creditos_; }

private:
  struct Documento;
  struct Referencias;

  void Linha(const std::string& texto) const;
  void Avanco(std::string_view prefixo, int n, int total) const;
  void Abrir(db::TQuery& q, const std::string& sql) const;
  // The same for a statement read forward once.
  void Abrir(db::TLeitor& l, const std::string& sql) const;
  // The period's and the inventory's parameters the statement names.
  void Parametros(db::TParams& params) const;
  void LerEmpresa();
  void ColetarReferencias();

  void Bloco0Empresa();
  void Bloco0Contador();
  void Bloco0Participantes();
  void Bloco0Unidades();
  void Bloco0Itens();
  void Bloco0Contas();

  void NotasEntrada();
  void NotasSaida();
  void CuponsNfce();
  void NumerosInutilizados();
  // The sums of the period's NFC-e items per coupon and tax group (room
  // made for `cupons` coupons).
  TIcmsDosCupons IcmsDosCupons(std::size_t cupons) const;
  void Resumos(const Documento& documento, bool entrada);
  // The summaries of an NFC-e (C190) from its ICMS, added to its C100's totals.
  void ResumosNfce(efd::TRegistroC100& c100, const TIcmsCupom& icms);
  void Instalamento(int& pendentes, bool fim);

  void Bloco1Combustiveis();
  void Bloco1Bombas();
  void Bloco1Cartoes();

  db::TCustomConnection& conexao_;
  TOpcoesSpedFiscal opcoes_;
  std::unique_ptr<efd::TFiscSPEDFiscal> sped_;
  std::unique_ptr<Referencias> refs_;
  std::vector<std::string> verificacoes_;
  std::map<std::string, std::string> empresa_;
  rtl::Currency debitos_, creditos_;
  efd::TFiscVersaoLeiauteSPEDFiscal versao_ = efd::TFiscVersaoLeiauteSPEDFiscal::vlVersao117;
  TPosicaoGeracao posicao_;
};

}  // namespace taxfiles::screens
