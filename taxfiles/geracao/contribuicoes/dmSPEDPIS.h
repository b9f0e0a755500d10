#pragma once
// The datasets both EFD-Contribuições routes read (the writer route of the
// tax-files screen and the library route), with their statements: the
// registrations the period's documents reference, the documents, their
// items, the consumer invoices' tax groups and the fiscal printers'
// reductions. Every statement takes the company and the period (the whole
// last day included) as parameters.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/db/CustomConnection.h"
#include "platform/db/Leitor.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"

namespace taxfiles::contribuicoes_dados {

struct TPeriodo {
  int Empresa = 0;
  rtl::TDateTime Inicio, Fim;
  bool operator==(const TPeriodo&) const = default;
};

// An amount summed exactly, in ten-billionths: net values of four decimals,
// and products of such a value by a factor of six decimals (a rate in
// percent of four decimals, a quantity of six), add up without rounding. The
// sum is then the decimal value that the database's SUM of the same
// products approaches in binary, and it is rounded once, as a read of that
// SUM is: to four decimals half away from zero (Moeda, as
// rtl::Currency::FromDouble decides on the decimal form), or read as the
// nearest double (Valor). Beyond the int64 range (some 900 million) it
// raises std::overflow_error.
class TSomaExata {
public:
  void Soma(rtl::Currency valor);
  // valor x fator / 10^6.
  void SomaProduto(rtl::Currency valor, std::int64_t fatorMilionesimos);
  rtl::Currency Moeda() const;
  double Valor() const;

private:
  std::int64_t dezBilionesimos_ = 0;
};

// A factor in millionths: a rate in percent of up to four decimals (its
// hundredth) or a quantity of up to six; a longer one is rounded to six.
std::int64_t Milionesimos(double valor);
std::int64_t MilionesimosDaTaxa(double percentual);

// A consumer invoice's items as its C100 states them, cancelled items left
// out. Its C175 groups (TdmSPEDPIS::GruposNFCe) are the count at the
// position given.
struct TCupomNFCe {
  TSomaExata Documento, Desconto, Mercadorias, Outras, Pis, Cofins;
  std::size_t PrimeiroGrupo = 0, Grupos = 0;
};

class TdmSPEDPIS {
public:
  explicit TdmSPEDPIS(db::TCustomConnection& conexao);
  db::TCustomConnection& Conexao() const { return conexao_; }

  db::TQuery Contribuinte, Contabilista;
  db::TQuery sqlClientes, sqlProdutos, sqlContas;
  db::TQuery sqlDadosC100, sqlDadosC170, sqlDadosC400, sqlDadosC405, sqlDadosC481, sqlDadosC485;
  db::TLeitor sqlCupons;

  // The company record and the accountant (the first one registered).
  void AbrirEmpresa(int empresa);
  // Block 0: participants of the notes, units and items of the notes and
  // coupons, natures of the notes' products, accounts set up for a file.
  // The items come by ID in portions of at most kProdutosPorConsulta:
  // AbrirProdutos opens the first, ProximosProdutos the next one (false
  // when none is left); ProdutosDoPeriodo is their number.
  void AbrirClientes(const TPeriodo& p);
  // Every unit the period's lines and items name (0190), registered or not,
  // with its registered description (the unit itself without one), in order.
  struct TUnidade {
    std::string unidade, descricao;
  };
  std::vector<TUnidade> UnidadesDoPeriodo(const TPeriodo& p);
  void AbrirProdutos(const TPeriodo& p);
  bool ProximosProdutos();
  int ProdutosDoPeriodo(const TPeriodo& p);
  static constexpr std::size_t kProdutosPorConsulta = 500;
  void AbrirContas();
  // Block C: notes (ORIGEM 0) and authorised consumer invoices with items
  // (ORIGEM 1), one row each; a consumer invoice's row carries no amounts:
  // its item sums (Cupom,
  // GruposNFCe) and its ICMS (IcmsCupom) come from the one statement over the
  // period's coupon items that also gives block 0 their items and units,
  // read once a run (from AbrirEmpresa on).
  void AbrirDocumentos(const TPeriodo& p);
  // The same documents apart, in the same order: the notes in sqlDadosC100,
  // then the consumer invoices (CuponsDoPeriodo of them) read one by one
  // from the reader AbrirCupons opens, so that a month of them is never held
  // whole. The reader gives the authorised ones without items too, which are
  // no document (IcmsComItens tells them apart), in the columns of their own:
  // the others have the same value for every invoice (ConstantesDosCupons,
  // as the database gives it).
  void AbrirNotas(const TPeriodo& p);
  int CuponsDoPeriodo(const TPeriodo& p);
  db::TLeitor& AbrirCupons(const TPeriodo& p);
  static std::vector<std::pair<std::string, rtl::Variant>> ConstantesDosCupons();
  // The ICMS base and amount of a consumer invoice of the documents opened,
  // by the same rule as the other tax files (TIcmsCupom); empty for one
  // without items.
  const screens::TIcmsCupom& IcmsCupom(long long coo, const std::string& serial) const;
  // A consumer invoice of the documents opened: its amounts and C175 groups,
  // in the order the database would sort them (CFOP, PIS CST, COFINS CST,
  // PIS rate, COFINS rate); all empty for one without items.
  const TCupomNFCe& Cupom(long long coo, const std::string& serial) const;
  // The ICMS of a consumer invoice that has items in the period's statement;
  // null for one without.
  const screens::TIcmsCupom* IcmsComItens(long long coo, const std::string& serial) const;
  // (In `grupos`, whose room is reused.)
  void GruposNFCe(const TCupomNFCe& cupom, std::vector<TGrupoNFCe>& grupos) const;
  // The products of the consumer invoices' groups that have no nature of
  // revenue and whose revenue bears none of the contributions (by ID, with
  // the CST it bears none under), for the run to name.
  const std::map<long long, std::string>& ProdutosSemNatureza() const { return produtosSemNatureza_; }
  // The registered descriptions of the products (those not registered left out).
  std::map<long long, std::string> DescricoesDosProdutos(const std::vector<long long>& ids);
  void AbrirItensNota(long long handle);
  // Fiscal printers (registered printers with coupons in the period), their
  // reductions, and a reduction day's PIS and COFINS lines.
  void AbrirECFs(const TPeriodo& p);
  void AbrirReducoes(const TPeriodo& p, const std::string& serial);
  void AbrirLinhasPis(int empresa, const std::string& serial, rtl::TDateTime dia);
  void AbrirLinhasCofins(int empresa, const std::string& serial, rtl::TDateTime dia);

  // The account set up for a record ("C170") and a nature ("Crédito",
  // "Débito"), looked up once a run; empty when there is none.
  std::string BuscarContaBloco(const std::string& bloco, const std::string& natureza);

private:
  // The period's coupon items, read once a run in one pass of a reader:
  // their ICMS, the consumer invoices' sums, and the items and units block 0
  // lists.
  void LerCupons(const TPeriodo& p);
  // The consumer invoices' sums from the rows as the ICMS sums read them.
  class TLeituraDosCupons;
  void AbrirProdutosDe(std::size_t primeiro);
  void AbrirLinhasReducao(db::TQuery& q, const char* tributo, int empresa, const std::string& serial,
                          rtl::TDateTime dia);

  db::TCustomConnection& conexao_;
  std::map<std::pair<std::string, std::string>, std::string> contas_;
  std::unique_ptr<screens::TIcmsDosCupons> icmsCupons_;
  struct TChaveCupom {
    long long coo;
    std::string serial;
    bool operator==(const TChaveCupom&) const = default;
  };
  // By number alone: a number's invoices of other printers are few, and a
  // month's numbers, read in about their order, fall in neighbouring places.
  struct TEspalhaCupom {
    std::size_t operator()(const TChaveCupom& c) const { return std::hash<long long>()(c.coo); }
  };
  std::unordered_map<TChaveCupom, TCupomNFCe, TEspalhaCupom> cupons_;
  std::optional<int> cuponsDocumentos_;  // the C100 of consumer invoices, when known
  // A month's C175 groups, kept small: each one's CFOP, CSTs and rates (a
  // setting most of them share) once in configuracoes_, by position.
  struct TConfiguracaoGrupo {
    std::string cfop, cstPis, cstCofins;
    double aliqPis = 0, aliqCofins = 0;
    bool operator==(const TConfiguracaoGrupo&) const = default;
  };
  struct TEspalhaConfiguracao {
    std::size_t operator()(const TConfiguracaoGrupo& c) const;
  };
  // A group's net values by nature of revenue are the `naturezas` parts of
  // partesNatureza_ from `primeiraNatureza` on (none when its revenue bears
  // the contributions); each names its nature by its position in naturezas_
  // (a month has a few).
  struct TGrupoGuardado {
    std::uint32_t configuracao, primeiraNatureza, naturezas;
    rtl::Currency operacao, desconto;
  };
  struct TParteGuardada {
    std::uint32_t natureza;
    rtl::Currency valor;
  };
  std::uint32_t Configuracao(TConfiguracaoGrupo configuracao);
  std::uint32_t Natureza(const std::string& codigo);
  // The products' registered natures of revenue, in naturezaDoProduto_.
  void LerNaturezasDosProdutos();
  // A registered product's columns that the coupon items' sums read (as the
  // reader gives them), read once a run instead of on each item's row; an
  // item without a registered product has them all empty (semProduto_).
  struct TProdutoDoCupom {
    rtl::Variant origem, cst, cfop, aliquota, cstPis, aliqPis, cstCofins, aliqCofins;
    std::string cfopTexto;
    std::int64_t taxaPis = 0, taxaCofins = 0;  // MilionesimosDaTaxa of the rates
  };
  void LerProdutosDosCupons();
  std::unordered_map<long long, TProdutoDoCupom> produtosDosCupons_;
  TProdutoDoCupom semProduto_;
  // A product of a group's item without a nature of revenue (once each).
  void SemNatureza(long long produto, const rtl::Variant& cstPis, const rtl::Variant& cstCofins);
  // In blocks: a month's groups grow without being moved.
  std::deque<TGrupoGuardado> grupos_;
  std::vector<TConfiguracaoGrupo> configuracoes_;
  std::unordered_map<TConfiguracaoGrupo, std::uint32_t, TEspalhaConfiguracao> posicaoConfiguracao_;
  std::deque<TParteGuardada> partesNatureza_;
  std::vector<std::string> naturezas_;
  std::unordered_map<std::string, std::uint32_t> posicaoNatureza_;
  // By product ID: the registered natures, then those met without one (the
  // nature ""), each the Natureza position.
  std::unordered_map<long long, std::uint32_t> naturezaDoProduto_;
  std::map<long long, std::string> produtosSemNatureza_;
  std::optional<TPeriodo> lidos_;  // the period LerCupons read
  std::vector<long long> produtos_;  // of the period, by ID
  std::unordered_set<std::string> unidades_;  // of the period's items and products
  std::size_t proximoProduto_ = 0;  // the first of the next portion
};

// The digits of a text; "0" for a blank one (the library route's rule).
std::string DigitosOuZero(const std::string& texto);

}  // namespace taxfiles::contribuicoes_dados
