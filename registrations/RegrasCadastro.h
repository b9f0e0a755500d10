#pragma once
// The rules of the master-data module's direct tables: the checks that refuse
// a post, the company stamp, the derived stock columns, the price-list and
// spec-sheet fills, and the calculated reserve, credit, interest and fine.
// They run inside the events of the table that fired them, before the audit
// rows are prepared (before post) and after they are written (after post);
// writes through the module's REST statements run none of them.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace core {
class Tdm;
}
namespace db {
class TDataSet;
}

namespace registrations {

class TdmCadastros;

// A post refused by a rule; the message is for the user.
class ERegraCadastro : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The company's charges on overdue instalments (CONTRIBUINTE).
struct TRegraJuros {
  double JUROS = 0;        // "P": percent a month; otherwise money a day
  double MULTA = 0;        // "P": percent of the balance; otherwise money
  std::string TIPO_JUROS;  // "P" percentages
  int DIAS = 0;            // days of grace
};

struct TEncargos {
  double VMULTA = 0;
  double VJUROS = 0;
  double VALOR_CORRIGIDO = 0;  // balance plus fine plus interest, in cents
};

// The fine and interest on `saldo` due on `vencimento`, as of `hoje`. Past
// the grace days the interest counts every day late, from the due date.
TEncargos CalcularEncargos(double saldo, rtl::TDateTime vencimento, rtl::TDateTime hoje,
                           const TRegraJuros& regra);

class TRegrasCadastro {
public:
  // Binds the rules into the events of the module's datasets, around the
  // audit handlers already there, and declares the calculated fields (the
  // datasets must still be closed).
  TRegrasCadastro(TdmCadastros& cad, core::Tdm& dm);

  // The workstation's date, which the interest rule counts from.
  std::function<rtl::TDateTime()> Hoje = [] { return rtl::TDateTime::Today(); };

  // The event handlers, by the datasets' names.
  void ProdutosBeforePost(db::TDataSet& DataSet);
  void ProdutosAfterPost(db::TDataSet& DataSet);
  void ProdutosCalcFields(db::TDataSet& DataSet);
  void ClientesAfterInsert(db::TDataSet& DataSet);
  void ClientesBeforePost(db::TDataSet& DataSet);
  void CLIENTESSALDODISPelds(db::TDataSet& DataSet);
  // TOTAL of the credit fields: a customer's (TIPO_CAD 1) open instalments,
  // a supplier's or carrier's unpaid expenses.
  rtl::Currency DebitoEmAberto(std::int64_t tipoCad, std::int64_t id);
  void TNOTADUPLICATABeforePost(db::TDataSet& DataSet);
  void TNOTADUPLICATACalcFields(db::TDataSet& DataSet);
  void qryNotaDuplicataCalcFields(db::TDataSet& DataSet);
  void PRODUTOS_GRADEAfterPost(db::TDataSet& DataSet);
  void PRODUTOS_DEPOSITOBeforePost(db::TDataSet& DataSet);
  void PRODUTOS_DEPOSITOAfterPost(db::TDataSet& DataSet);
  void TABELA_PRECOAfterPost(db::TDataSet& DataSet);
  void TABELA_PRODUTOCalcFields(db::TDataSet& DataSet);
  void FICHA_ITEMAfterPost(db::TDataSet& DataSet);
  void produtos_fichaBeforePost(db::TDataSet& DataSet);
  void PRODUTOS_COMPCalcFields(db::TDataSet& DataSet);
  void BICOSBeforePost(db::TDataSet& DataSet);
  void TANQUESBeforePost(db::TDataSet& DataSet);
  void BOMBASBeforePost(db::TDataSet& DataSet);
  void MAPA_GASBeforePost(db::TDataSet& DataSet);
  void Cheques_localAfterInsert(db::TDataSet& DataSet);
  void USUARIOBeforePost(db::TDataSet& DataSet);

  // The current company record's id, stamped into ID_CONTRIBUINTE.
  int EmpresaAtual() const;

private:
  void Ligar();
  void DeclararCalculados();
  void CarimbarEmpresa(db::TDataSet& DataSet) const;
  // Refuses a station number (tank or pump) the company has not registered.
  void VerificarPosto(const db::TDataSet& DataSet, const char* campo, const char* tabela, const char* nome,
                      const char* recusa) const;
  void VerificarReferencia(db::TDataSet& DataSet);
  void VerificarDocumentos(db::TDataSet& DataSet);
  TRegraJuros RegraJuros() const;
  void CalcularEncargosDe(db::TDataSet& DataSet);

  TdmCadastros& cad_;
  core::Tdm& dm_;
};

}  // namespace registrations
