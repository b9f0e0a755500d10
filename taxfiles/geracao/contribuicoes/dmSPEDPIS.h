#pragma once
// The datasets both EFD-Contribuições routes read (the writer route of the
// tax-files screen and the library route), with their statements: the
// registrations the period's documents reference, the documents, their
// items, the consumer invoices' tax groups and the fiscal printers'
// reductions. Every statement takes the company and the period (the whole
// last day included) as parameters.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/CustomConnection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "taxfiles/geracao/ArquivosFiscais.h"
#include "taxfiles/geracao/contribuicoes/RegrasContribuicoes.h"

namespace taxfiles::contribuicoes_dados {

struct TPeriodo {
  int Empresa = 0;
  rtl::TDateTime Inicio, Fim;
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

// A consumer invoice's items as its C100 and C175 state them, cancelled
// items left out: its amounts, and its groups per product tax setting and
// CFOP in the order the database would sort them (CFOP, PIS CST, COFINS
// CST, PIS rate, COFINS rate).
struct TCupomNFCe {
  TSomaExata Documento, Desconto, Mercadorias, Outras, Pis, Cofins;
  std::vector<TGrupoNFCe> Grupos;
};

class TdmSPEDPIS {
public:
  explicit TdmSPEDPIS(db::TCustomConnection& conexao);
  db::TCustomConnection& Conexao() const { return conexao_; }

  db::TQuery Contribuinte, Contabilista;
  db::TQuery sqlClientes, sqlUnidades, sqlProdutos, sqlCFOP, sqlContas;
  db::TQuery sqlDadosC100, sqlDadosC170, sqlDadosC400, sqlDadosC405, sqlDadosC481, sqlDadosC485;

  // The company record and the accountant (the first one registered).
  void AbrirEmpresa(int empresa);
  // Block 0: participants of the notes, units and items of the notes and
  // coupons, natures of the notes' products, accounts set up for a file.
  void AbrirClientes(const TPeriodo& p);
  void AbrirUnidades(const TPeriodo& p);
  void AbrirProdutos(const TPeriodo& p);
  void AbrirNaturezas(const TPeriodo& p);
  void AbrirContas();
  // Block C: notes and authorised consumer invoices (with items), one row
  // each; a consumer invoice's row carries no amounts. Its item sums
  // (Cupom) and its ICMS (IcmsCupom) are read with them from one statement
  // over the period's consumer-invoice items.
  void AbrirDocumentos(const TPeriodo& p);
  // The ICMS base and amount of a consumer invoice of the documents opened,
  // by the same rule as the other tax files (TIcmsCupom); empty for one
  // without items.
  const screens::TIcmsCupom& IcmsCupom(long long coo, const std::string& serial) const;
  // A consumer invoice of the documents opened: its amounts and C175 groups;
  // all empty for one without items.
  const TCupomNFCe& Cupom(long long coo, const std::string& serial) const;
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
  // Every consumer invoice's sums (Cupom) from the items open in `itens`.
  void SomarCupons(db::TQuery& itens, bool vaziosPrimeiro);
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
  struct TEspalhaCupom {
    std::size_t operator()(const TChaveCupom& c) const {
      return std::hash<long long>()(c.coo) * 31 + std::hash<std::string>()(c.serial);
    }
  };
  std::unordered_map<TChaveCupom, TCupomNFCe, TEspalhaCupom> cupons_;
};

// The digits of a text; "0" for a blank one (the library route's rule).
std::string DigitosOuZero(const std::string& texto);

}  // namespace taxfiles::contribuicoes_dados
