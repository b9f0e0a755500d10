#pragma once
// The datasets both EFD-Contribuições routes read (the writer route of the
// tax-files screen and the library route), with their statements: the
// registrations the period's documents reference, the documents, their
// items, the consumer invoices' tax groups and the fiscal printers'
// reductions. Every statement takes the company and the period (the whole
// last day included) as parameters.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/db/CustomConnection.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "taxfiles/geracao/ArquivosFiscais.h"

namespace taxfiles::contribuicoes_dados {

struct TPeriodo {
  int Empresa = 0;
  rtl::TDateTime Inicio, Fim;
};

class TdmSPEDPIS {
public:
  explicit TdmSPEDPIS(db::TCustomConnection& conexao);
  db::TCustomConnection& Conexao() const { return conexao_; }

  db::TQuery Contribuinte, Contabilista;
  db::TQuery sqlClientes, sqlUnidades, sqlProdutos, sqlCFOP, sqlContas;
  db::TQuery sqlDadosC100, sqlDadosC170, sqlDadosC175, sqlDadosC400, sqlDadosC405, sqlDadosC481, sqlDadosC485;

  // The company record and the accountant (the first one registered).
  void AbrirEmpresa(int empresa);
  // Block 0: participants of the notes, units and items of the notes and
  // coupons, natures of the notes' products, accounts set up for a file.
  void AbrirClientes(const TPeriodo& p);
  void AbrirUnidades(const TPeriodo& p);
  void AbrirProdutos(const TPeriodo& p);
  void AbrirNaturezas(const TPeriodo& p);
  void AbrirContas();
  // Block C: notes and authorised consumer invoices, one row each. The
  // consumer invoices' ICMS (IcmsCupom) is read with them.
  void AbrirDocumentos(const TPeriodo& p);
  // The ICMS base and amount of a consumer invoice of the documents opened,
  // by the same rule as the other tax files (TIcmsCupom); empty for one
  // without items.
  const screens::TIcmsCupom& IcmsCupom(long long coo, const std::string& serial) const;
  void AbrirItensNota(long long handle);
  // A consumer invoice of the documents opened: its items summed per product
  // tax setting and CFOP, cancelled items left out. Puts sqlDadosC175 on the
  // first of its groups and returns how many follow (0: none).
  int GruposNFCe(long long coo, const std::string& serial);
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
  // Every consumer invoice's groups of the period (GruposNFCe).
  void AbrirGruposNFCe(const TPeriodo& p);
  void AbrirLinhasReducao(db::TQuery& q, const char* tributo, int empresa, const std::string& serial,
                          rtl::TDateTime dia);

  db::TCustomConnection& conexao_;
  std::map<std::pair<std::string, std::string>, std::string> contas_;
  std::unique_ptr<screens::TIcmsDosCupons> icmsCupons_;
  // Each consumer invoice's first row in sqlDadosC175 (1-based) and its number of rows.
  std::map<std::pair<long long, std::string>, std::pair<int, int>> gruposNFCe_;
};

// The digits of a text; "0" for a blank one (the library route's rule).
std::string DigitosOuZero(const std::string& texto);

}  // namespace taxfiles::contribuicoes_dados
