/*
 * Attaches the registration rules to the datasets of TdmCadastros. The constructor sets the
 * reserve query, declares the calculated fields and hooks the handlers. Rules before a post check
 * and complete the record and refuse it by throwing; rules after a post or insert carry totals to
 * the product, create dependent rows or fill in dates; calculation handlers fill display fields,
 * several of them by a query. The handlers borrow query components owned by cad_, so they close a
 * query before setting it up and must not rely on its earlier state.
 */
#include "registrations/RegrasCadastro.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/StartupServices.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "registrations/dmCadastros.h"
#include "platform/validation/FiscValidador.h"

namespace registrations {

namespace {

using TEvento = db::TDataSet::TDataSetEvent;

// Before post: the rule first, then what the event already did (preparing
// the audit rows), so that a refused post prepares none.
void Antes(TEvento& evento, TEvento regra) {
  // The old handler is moved into the closure before the new one is assigned, so it is not lost.
  // Each further call wraps what is there, so the rule added last runs first.
  evento = [regra = std::move(regra), seguinte = std::move(evento)](db::TDataSet& ds) {
    regra(ds);
    if (seguinte) seguinte(ds);
  };
}

// After post: what the event already did (writing the audit rows), then the rule.
void Depois(TEvento& evento, TEvento regra) {
  // Here the wrapping works the other way round: rules added one after another run in the order in
  // which they were added.
  evento = [regra = std::move(regra), anterior = std::move(evento)](db::TDataSet& ds) {
    if (anterior) anterior(ds);
    regra(ds);
  };
}

constexpr const char* kConsumidor = "00000000000";  // the anonymous person
constexpr const char* kMoeda = "###,###,##0.00";

std::string Texto(const db::TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsString(); }
bool Inserindo(const db::TDataSet& ds) { return ds.State() == db::TDataSetState::Insert; }

// Opens the query and gives the first column of its first row (null when none).
rtl::Variant PrimeiroValor(db::TQuery& consulta) {
  // The caller must have set the statement and its parameters. The value is taken before Close,
  // because the row is gone afterwards.
  consulta.Open();
  rtl::Variant valor = consulta.IsEmpty() ? rtl::Variant() : consulta.Fields(0).Value();
  consulta.Close();
  return valor;
}

// A customer's open debt: every sale instalment with a balance, partly paid
// ones included. A supplier's or carrier's: the unpaid expenses.
constexpr const char* kDebitoCliente =
    "SELECT COALESCE(SUM(SALDO), 0) AS TOTAL FROM TNOTADUPLICATA "
    "WHERE FK_CLIENTE = :ID AND SALDO > 0 AND TIPO = 'V'";
constexpr const char* kDespesasFornecedor =
    "SELECT COALESCE(SUM(VALOR), 0) AS TOTAL FROM DESPESAS_MOVIMENTO "
    "WHERE ID_FORNECEDOR = :ID AND DATA_PAG IS NULL";

// What open orders hold of a product: budgets, pre-sales and table orders
// neither cancelled, paid nor invoiced, their live items.
constexpr const char* kReserva =
    "SELECT COALESCE(SUM(I.QTD), 0) AS QTD FROM QX_PEDIDO_ITEM I "
    "INNER JOIN QX_PEDIDO P ON P.ID = I.ID AND P.TIPO_PEDIDO = I.TIPO_PEDIDO "
    "WHERE I.ID_PRODUTO = :ID AND P.TIPO_PEDIDO IN ('P', 'O', 'R') "
    "AND COALESCE(P.CANCELADO, 'N') <> 'S' AND COALESCE(I.CANCELADO, 'N') <> 'S' "
    "AND P.DATA_PAG IS NULL AND P.DATA_EMISSAO IS NULL";

// The inner COALESCE counts an empty quantity as 0; the outer one turns the null sum of a product
// without variants into 0.
constexpr const char* kSomaGrade =
    "SELECT COALESCE(SUM(COALESCE(ESTOQUE, 0)), 0) AS ESTOQUE, "
    "COALESCE(SUM(COALESCE(AVARIA, 0)), 0) AS AVARIA, "
    "COALESCE(SUM(COALESCE(DEPOSITO, 0)), 0) AS DEPOSITO "
    "FROM PRODUTOS_GRADE WHERE ID_PRODUTO = :ID_PRODUTO";

// Gives one row per deposit type that the product has. A type without rows yields no row at all,
// not a zero.
constexpr const char* kSomaDepositos =
    "SELECT D.TIPO, COALESCE(SUM(COALESCE(P.QTD, 0)), 0) AS QTD FROM PRODUTOS_DEPOSITO P "
    "INNER JOIN DEPOSITO D ON D.ID = P.ID_DEPOSITO WHERE P.ID_PRODUTO = :ID_PRODUTO "
    "GROUP BY D.TIPO ORDER BY D.TIPO";

// Every product, active or not, gets a row of the price table at its sale price.
constexpr const char* kPreencheTabelaPreco =
    "INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) "
    "SELECT P.ID, :ID_TABELA, P.VALOR_VENDA FROM PRODUTOS P "
    "WHERE NOT EXISTS (SELECT 1 FROM TABELA_PRECO_PROD T "
    "WHERE T.ID_PRODUTO = P.ID AND T.ID_TABELA = :ID_TABELA)";

// Every product gets the sheet's new field, empty, whatever its own sheet.
constexpr const char* kPreencheFicha =
    "INSERT INTO PRODUTOS_FICHA (ID_PRODUTO, ID_FICHA, CAMPO, ORDEM) "
    "SELECT P.ID, :ID_FICHA, CAST(:CAMPO AS VARCHAR(50)), :ORDEM FROM PRODUTOS P "
    "WHERE NOT EXISTS (SELECT 1 FROM PRODUTOS_FICHA F "
    "WHERE F.ID_PRODUTO = P.ID AND F.CAMPO = CAST(:CAMPO AS VARCHAR(50)) AND F.ID_FICHA = :ID_FICHA)";

// The stock column a deposit type feeds; none for other types.
const char* ColunaDoDeposito(std::int64_t tipo) {
  switch (tipo) {
    case 1: return "ESTOQUE";
    case 2: return "QTD_DEPOSITO";
    case 3: return "QTD_AVARIA";
    default: return nullptr;
  }
}

}  // namespace

// With a balance of 200, 15 days late, MULTA 2 and JUROS 3, type "P" takes both as percentages:
// fine 4.00, interest 15 * 0.1% * 200 = 3.00, corrected value 207.00. With another type both are
// amounts, the interest per day: 2 + 15 * 3 = 47, corrected value 247.00.
TEncargos CalcularEncargos(double saldo, rtl::TDateTime vencimento, rtl::TDateTime hoje,
                           const TRegraJuros& regra) {
  TEncargos encargos;
  const bool vencida = hoje > vencimento;
  // Only whole days count; the fraction left by a time of day is dropped.
  const double atraso = vencida ? std::floor(hoje - vencimento) : 0.0;
  // DIAS is a tolerance, not a deduction: with DIAS 5, the fifth day late costs nothing, while the
  // sixth is charged for all 6 days.
  if (vencida && atraso > regra.DIAS) {
    if (regra.TIPO_JUROS == "P") {
      encargos.VMULTA = regra.MULTA / 100.0 * saldo;
      encargos.VJUROS = atraso * (regra.JUROS / 30.0) / 100.0 * saldo;  // a monthly rate over 30 days
    } else {
      encargos.VMULTA = regra.MULTA;
      encargos.VJUROS = atraso * regra.JUROS;
    }
  }
  // Only the total is rounded to cents; VMULTA and VJUROS keep their full fractions, so their
  // displayed sum may differ from it by a cent.
  encargos.VALOR_CORRIGIDO = rtl::RoundTo(saldo + encargos.VMULTA + encargos.VJUROS, 2);
  return encargos;
}

TRegrasCadastro::TRegrasCadastro(TdmCadastros& cad, core::Tdm& dm) : cad_(cad), dm_(dm) {
  // ProdutosCalcFields only binds :ID, so the statement must be in place before its handler is
  // attached. The calculated fields are declared before Ligar for the same reason: the handlers
  // write to them by name.
  cad_.sqlReserva.SetSQL(kReserva);
  DeclararCalculados();
  Ligar();
}

void TRegrasCadastro::DeclararCalculados() {
  cad_.Produtos.AddCalcField("QTD_RESERVA", db::TFieldType::Float);
  cad_.Clientes.AddCalcField("TOTAL", db::TFieldType::Currency).DisplayFormat = kMoeda;
  cad_.Clientes.AddCalcField("SALDODISP", db::TFieldType::Currency).DisplayFormat = kMoeda;
  // Both instalment datasets need the same three fields, because CalcularEncargosDe fills either
  // of them.
  for (db::TDataSet* parcelas : {static_cast<db::TDataSet*>(&cad_.TNOTADUPLICATA),
                                 static_cast<db::TDataSet*>(&cad_.qryNotaDuplicata)}) {
    parcelas->AddCalcField("VMULTA", db::TFieldType::Float);
    parcelas->AddCalcField("VJUROS", db::TFieldType::Float);
    parcelas->AddCalcField("VALOR_CORRIGIDO", db::TFieldType::Float).DisplayFormat = kMoeda;
  }
  cad_.TABELA_PRODUTO.AddCalcField("TABELA", db::TFieldType::String, 100);
  cad_.PRODUTOS_COMP.AddCalcField("DESCRICAO", db::TFieldType::String, 200);
}

void TRegrasCadastro::Ligar() {
  // Turns a member function into an event handler. The closure holds this, so the rules object
  // must stay alive as long as the datasets can fire these events.
  const auto h = [this](void (TRegrasCadastro::*handler)(db::TDataSet&)) -> TEvento {
    return [this, handler](db::TDataSet& ds) { (this->*handler)(ds); };
  };
  // BeforePost, AfterPost and AfterInsert are chained through Antes and Depois, since the events
  // may already carry a handler such as the audit. OnCalcFields is assigned directly and replaces
  // whatever was there.
  Antes(cad_.Produtos.BeforePost, h(&TRegrasCadastro::ProdutosBeforePost));
  Depois(cad_.Produtos.AfterPost, h(&TRegrasCadastro::ProdutosAfterPost));
  cad_.Produtos.OnCalcFields = h(&TRegrasCadastro::ProdutosCalcFields);

  Depois(cad_.Clientes.AfterInsert, h(&TRegrasCadastro::ClientesAfterInsert));
  Antes(cad_.Clientes.BeforePost, h(&TRegrasCadastro::ClientesBeforePost));
  cad_.Clientes.OnCalcFields = h(&TRegrasCadastro::CLIENTESSALDODISPelds);

  Antes(cad_.TNOTADUPLICATA.BeforePost, h(&TRegrasCadastro::TNOTADUPLICATABeforePost));
  cad_.TNOTADUPLICATA.OnCalcFields = h(&TRegrasCadastro::TNOTADUPLICATACalcFields);
  cad_.qryNotaDuplicata.OnCalcFields = h(&TRegrasCadastro::qryNotaDuplicataCalcFields);

  Depois(cad_.PRODUTOS_GRADE.AfterPost, h(&TRegrasCadastro::PRODUTOS_GRADEAfterPost));
  Antes(cad_.PRODUTOS_DEPOSITO.BeforePost, h(&TRegrasCadastro::PRODUTOS_DEPOSITOBeforePost));
  Depois(cad_.PRODUTOS_DEPOSITO.AfterPost, h(&TRegrasCadastro::PRODUTOS_DEPOSITOAfterPost));
  Depois(cad_.TABELA_PRECO.AfterPost, h(&TRegrasCadastro::TABELA_PRECOAfterPost));
  cad_.TABELA_PRODUTO.OnCalcFields = h(&TRegrasCadastro::TABELA_PRODUTOCalcFields);
  Depois(cad_.FICHA_ITEM.AfterPost, h(&TRegrasCadastro::FICHA_ITEMAfterPost));
  Antes(cad_.produtos_ficha.BeforePost, h(&TRegrasCadastro::produtos_fichaBeforePost));
  cad_.PRODUTOS_COMP.OnCalcFields = h(&TRegrasCadastro::PRODUTOS_COMPCalcFields);

  Antes(cad_.BICOS.BeforePost, h(&TRegrasCadastro::BICOSBeforePost));
  Antes(cad_.TANQUES.BeforePost, h(&TRegrasCadastro::TANQUESBeforePost));
  Antes(cad_.BOMBAS.BeforePost, h(&TRegrasCadastro::BOMBASBeforePost));
  Antes(cad_.MAPA_GAS.BeforePost, h(&TRegrasCadastro::MAPA_GASBeforePost));
  Depois(cad_.Cheques_local.AfterInsert, h(&TRegrasCadastro::Cheques_localAfterInsert));
  Antes(cad_.USUARIO.BeforePost, h(&TRegrasCadastro::USUARIOBeforePost));
}

// ---------------------------------------------------------------- company stamp

int TRegrasCadastro::EmpresaAtual() const {
  // The open company record takes precedence; the data module's company number serves while that
  // table is closed or empty.
  const db::TTable& empresa = cad_.Contribuinte;
  if (empresa.Active() && !empresa.IsEmpty()) return static_cast<int>(empresa.FieldByName("ID").AsInteger());
  return dm_.FEmpresa;
}

void TRegrasCadastro::CarimbarEmpresa(db::TDataSet& DataSet) const {
  // Runs at each post, not only for new records, so editing a record of another company restamps
  // it with the current one.
  DataSet.FieldByName("ID_CONTRIBUINTE").SetAsInteger(EmpresaAtual());
}

void TRegrasCadastro::TNOTADUPLICATABeforePost(db::TDataSet& DataSet) { CarimbarEmpresa(DataSet); }
void TRegrasCadastro::PRODUTOS_DEPOSITOBeforePost(db::TDataSet& DataSet) { CarimbarEmpresa(DataSet); }
void TRegrasCadastro::TANQUESBeforePost(db::TDataSet& DataSet) { CarimbarEmpresa(DataSet); }
void TRegrasCadastro::BOMBASBeforePost(db::TDataSet& DataSet) { CarimbarEmpresa(DataSet); }
void TRegrasCadastro::USUARIOBeforePost(db::TDataSet& DataSet) { CarimbarEmpresa(DataSet); }

// ---------------------------------------------------------------- registration date

void TRegrasCadastro::ClientesAfterInsert(db::TDataSet& DataSet) {
  // Set on insert rather than on post, so later edits of the record leave the date alone.
  DataSet.FieldByName("DATA_CAD").SetAsDateTime(dm_.sqlDataHojedata().AsDateTime());
}

void TRegrasCadastro::Cheques_localAfterInsert(db::TDataSet& DataSet) {
  DataSet.FieldByName("DATA_CAD").SetAsDateTime(dm_.sqlDataHojedata().AsDateTime());
}

// ---------------------------------------------------------------- products

void TRegrasCadastro::VerificarReferencia(db::TDataSet& DataSet) {
  const std::string referencia = Texto(DataSet, "REFERENCIA");
  // Blank references are exempt; otherwise only one product could go without a reference.
  if (rtl::Trim(referencia).empty()) return;
  const bool novo = Inserindo(DataSet);
  const std::int64_t proprio = DataSet.FieldByName("ID").AsInteger();
  db::TQuery& consulta = cad_.sqlValidaReferencia;
  consulta.Close();
  consulta.ParamByName("REFERENCIA").SetAsString(referencia);
  consulta.Open();
  // While inserting, a row found is always another product. While editing, the product finds
  // itself, so only a row with a different ID counts as a repetition.
  bool repetida = false;
  for (consulta.First(); !consulta.Eof() && !repetida; consulta.Next())
    repetida = novo || consulta.FieldByName("ID").AsInteger() != proprio;
  // Closed before the throw, so a refused post does not leave the shared query open.
  consulta.Close();
  if (repetida) throw ERegraCadastro("Referência já cadastrada!");
}

void TRegrasCadastro::ProdutosBeforePost(db::TDataSet& DataSet) {
  // The check comes first, so a refused record has not been stamped.
  VerificarReferencia(DataSet);
  CarimbarEmpresa(DataSet);
}

void TRegrasCadastro::ProdutosAfterPost(db::TDataSet&) { dm_.SalvarEstoque(); }

void TRegrasCadastro::ProdutosCalcFields(db::TDataSet& DataSet) {
  // Runs one query for each record calculated, so its cost grows with the number of products a
  // list computes.
  db::TQuery& reserva = cad_.sqlReserva;
  reserva.Close();
  reserva.ParamByName("ID").SetAsInteger(DataSet.FieldByName("ID").AsInteger());
  reserva.SetFieldType("QTD", db::TFieldType::Float);
  DataSet.FieldByName("QTD_RESERVA").SetAsFloat(PrimeiroValor(reserva).AsFloat());
}

void TRegrasCadastro::PRODUTOS_GRADEAfterPost(db::TDataSet& DataSet) {
  const std::int64_t produto = DataSet.FieldByName("ID_PRODUTO").AsInteger();
  // The totals are summed afresh from all variants instead of adjusted by the difference, so they
  // do not depend on the quantities the variant had before.
  db::TQuery& soma = cad_.sqlTemp3;
  soma.Close();
  soma.SetSQL(kSomaGrade);
  soma.ParamByName("ID_PRODUTO").SetAsInteger(produto);
  for (const char* campo : {"ESTOQUE", "AVARIA", "DEPOSITO"}) soma.SetFieldType(campo, db::TFieldType::Float);
  soma.Open();
  const double estoque = soma.FieldByName("ESTOQUE").AsFloat();
  const double avaria = soma.FieldByName("AVARIA").AsFloat();
  const double deposito = soma.FieldByName("DEPOSITO").AsFloat();
  soma.Close();

  // The sums belong to the product the caller is editing, and to no other.
  db::TTable& produtos = cad_.Produtos;
  if (produtos.FieldByName("ID").AsInteger() != produto)
    throw ERegraCadastro("A grade é do produto " + std::to_string(produto) +
                         ", que não é o produto em edição.");
  // This method calls neither Edit nor Post on the product, so the caller must already have it in
  // an editable state. The names differ between the tables: the variant's AVARIA and DEPOSITO feed
  // QTD_AVARIA and QTD_DEPOSITO.
  produtos.FieldByName("ESTOQUE").SetAsFloat(estoque);
  produtos.FieldByName("QTD_AVARIA").SetAsFloat(avaria);
  produtos.FieldByName("QTD_DEPOSITO").SetAsFloat(deposito);
  dm_.SalvarEstoque();
}

void TRegrasCadastro::PRODUTOS_DEPOSITOAfterPost(db::TDataSet& DataSet) {
  const std::int64_t produto = DataSet.FieldByName("ID_PRODUTO").AsInteger();
  db::TQuery& soma = cad_.sqlTemp3;
  soma.Close();
  soma.SetSQL(kSomaDepositos);
  soma.ParamByName("ID_PRODUTO").SetAsInteger(produto);
  soma.SetFieldType("QTD", db::TFieldType::Float);
  soma.Open();
  // The sums are copied out and the query closed before the product is touched, because posting
  // the product fires its own handlers and sqlTemp3 is shared. Two type 1 deposits holding 4 and 6
  // arrive here as the pair (1, 10) and set ESTOQUE to 10.
  std::vector<std::pair<std::int64_t, double>> porTipo;
  for (soma.First(); !soma.Eof(); soma.Next())
    porTipo.emplace_back(soma.FieldByName("TIPO").AsInteger(), soma.FieldByName("QTD").AsFloat());
  soma.Close();

  db::TTable& produtos = cad_.Produtos;
  for (const auto& [tipo, quantidade] : porTipo) {
    const char* coluna = ColunaDoDeposito(tipo);
    if (!coluna) continue;
    // Places the products table on the right record before each edit, since the deposit row may
    // belong to a product other than the current one.
    if (!cad_.AbrirProduto(produto))
      throw ERegraCadastro("Produto " + std::to_string(produto) + " não encontrado entre os produtos ativos.");
    produtos.Edit();
    produtos.FieldByName(coluna).SetAsFloat(quantidade);
    // Each column is posted separately, and each post passes through ProdutosBeforePost, so a
    // repeated reference can refuse it here too.
    produtos.Post();
  }
}

// ---------------------------------------------------------------- customers

void TRegrasCadastro::VerificarDocumentos(db::TDataSet& DataSet) {
  db::TField& documento = DataSet.FieldByName("CPF_CNPJ");
  // A record without a document becomes the anonymous natural person, and the return below then
  // spares it the duplicate check, since many records share that number.
  if (rtl::Trim(documento.AsString()).empty()) {
    DataSet.FieldByName("PESSOA").SetAsString("F");
    documento.SetAsString(kConsumidor);
  }
  // A customer and a supplier may share a document; two customers may not.
  if (!Inserindo(DataSet) || rtl::Trim(documento.AsString()) == kConsumidor) return;
  db::TQuery& consulta = cad_.sqlValidaCliente;
  consulta.Close();
  consulta.ParamByName("CPF_CNPJ").SetAsString(documento.AsString());
  consulta.ParamByName("TIPO_CAD").SetAsInteger(DataSet.FieldByName("TIPO_CAD").AsInteger());
  consulta.Open();
  const bool repetido = !consulta.IsEmpty();
  consulta.Close();
  if (repetido) throw ERegraCadastro("CPF/CNPJ já cadastrado!");
}

void TRegrasCadastro::ClientesBeforePost(db::TDataSet& DataSet) {
  // Must run first: it may fill in PESSOA and CPF_CNPJ, which the checks below read.
  VerificarDocumentos(DataSet);
  CarimbarEmpresa(DataSet);
  const std::string uf = Texto(DataSet, "UF");
  // The state registration is checked only when ISENTO_IE is exactly "N"; a blank or other value
  // skips it.
  if (Texto(DataSet, "ISENTO_IE") == "N" && !validation::TFiscValidador::ValidaIE(Texto(DataSet, "IE"), uf))
    throw ERegraCadastro("Insc. Estadual inválida para UF: " + uf + "!");
  const std::string pessoa = Texto(DataSet, "PESSOA");
  const std::string documento = Texto(DataSet, "CPF_CNPJ");
  // The anonymous number is let through without the CPF check. A PESSOA other than "F" or "J" gets
  // no document check at all.
  if (pessoa == "F" && rtl::Trim(documento) != kConsumidor && !validation::TFiscValidador::ValidaCPF(documento))
    throw ERegraCadastro("CPF INVÁLIDO!");
  if (pessoa == "J" && !validation::TFiscValidador::ValidaCNPJ(documento))
    throw ERegraCadastro("CNPJ INVÁLIDO!");
}

rtl::Currency TRegrasCadastro::DebitoEmAberto(std::int64_t tipoCad, std::int64_t id) {
  db::TQuery& saldo = cad_.sqlGetSaldo;
  saldo.Close();
  // Type 1 is a customer; all other types are measured by their unpaid expenses. Both statements
  // name the parameter ID and the column TOTAL, so the lines below serve either one.
  saldo.SetSQL(tipoCad == 1 ? kDebitoCliente : kDespesasFornecedor);
  saldo.ParamByName("ID").SetAsInteger(id);
  saldo.SetFieldType("TOTAL", db::TFieldType::Currency);
  return PrimeiroValor(saldo).AsCurrency();
}

void TRegrasCadastro::CLIENTESSALDODISPelds(db::TDataSet& DataSet) {
  const rtl::Currency total =
      DebitoEmAberto(DataSet.FieldByName("TIPO_CAD").AsInteger(), DataSet.FieldByName("ID").AsInteger());
  DataSet.FieldByName("TOTAL").SetAsCurrency(total);
  // Not held at zero: a limit of 1000 with 1200 owed shows -200.
  DataSet.FieldByName("SALDODISP").SetAsCurrency(DataSet.FieldByName("LIMITE").AsCurrency() - total);
}

// ---------------------------------------------------------------- instalments

TRegraJuros TRegrasCadastro::RegraJuros() const {
  TRegraJuros regra;
  const db::TTable& empresa = cad_.Contribuinte;
  // Without a company record the default-constructed rule is returned, and the charges are
  // computed from its initial values.
  if (!empresa.Active() || empresa.IsEmpty()) return regra;
  regra.JUROS = empresa.FieldByName("JUROS").AsFloat();
  regra.MULTA = empresa.FieldByName("MULTA").AsFloat();
  regra.TIPO_JUROS = empresa.FieldByName("TIPO_JUROS").AsString();
  regra.DIAS = static_cast<int>(empresa.FieldByName("DIAS").AsInteger());
  return regra;
}

void TRegrasCadastro::CalcularEncargosDe(db::TDataSet& DataSet) {
  const double saldo = DataSet.FieldByName("SALDO").AsFloat();
  // For a null due date today is passed as the due date, which yields no fine or interest and
  // leaves the balance, rounded, as the corrected value.
  const db::TField& vencimento = DataSet.FieldByName("DVENCIMENTO");
  // An instalment without a due date is not overdue.
  const TEncargos encargos = vencimento.IsNull()
                                 ? CalcularEncargos(saldo, Hoje(), Hoje(), RegraJuros())
                                 : CalcularEncargos(saldo, vencimento.AsDateTime(), Hoje(), RegraJuros());
  DataSet.FieldByName("VMULTA").SetAsFloat(encargos.VMULTA);
  DataSet.FieldByName("VJUROS").SetAsFloat(encargos.VJUROS);
  DataSet.FieldByName("VALOR_CORRIGIDO").SetAsFloat(encargos.VALOR_CORRIGIDO);
}

void TRegrasCadastro::TNOTADUPLICATACalcFields(db::TDataSet& DataSet) { CalcularEncargosDe(DataSet); }
void TRegrasCadastro::qryNotaDuplicataCalcFields(db::TDataSet& DataSet) { CalcularEncargosDe(DataSet); }

// ---------------------------------------------------------------- price tables and spec sheets

void TRegrasCadastro::TABELA_PRECOAfterPost(db::TDataSet& DataSet) {
  // Runs after each post of a price table, edits included. Only products missing from the table
  // are inserted, so prices already set there are kept.
  db::TQuery preenche(dm_.RESTDataBase, "sqlPreencheTabela");
  preenche.SetSQL(kPreencheTabelaPreco);
  preenche.ParamByName("ID_TABELA").SetAsInteger(DataSet.FieldByName("ID").AsInteger());
  preenche.ExecSQL();
}

void TRegrasCadastro::TABELA_PRODUTOCalcFields(db::TDataSet& DataSet) {
  db::TQuery& tabela = cad_.sqlgetTabela;
  tabela.Close();
  tabela.ParamByName("ID").SetAsInteger(DataSet.FieldByName("ID_TABELA").AsInteger());
  DataSet.FieldByName("TABELA").SetAsString(PrimeiroValor(tabela).AsString());
}

void TRegrasCadastro::FICHA_ITEMAfterPost(db::TDataSet& DataSet) {
  db::TQuery preenche(dm_.RESTDataBase, "sqlPreencheFicha");
  preenche.SetSQL(kPreencheFicha);
  preenche.ParamByName("ID_FICHA").SetAsInteger(DataSet.FieldByName("ID_FICHA").AsInteger());
  preenche.ParamByName("CAMPO").SetAsString(Texto(DataSet, "CAMPO"));
  // A missing order is sent as a typed null, so the products' rows keep it empty instead of
  // receiving a number.
  const db::TField& ordem = DataSet.FieldByName("ORDEM");
  if (ordem.IsNull()) preenche.ParamByName("ORDEM").Clear(db::TFieldType::Integer);
  else preenche.ParamByName("ORDEM").SetAsInteger(ordem.AsInteger());
  preenche.ExecSQL();
}

void TRegrasCadastro::produtos_fichaBeforePost(db::TDataSet& DataSet) {
  // A value row without its field is dropped, silently.
  if (!rtl::Trim(Texto(DataSet, "CAMPO")).empty()) return;
  // Cancel discards the pending row, and the exception then stops the post in progress. As the
  // rule runs ahead of the earlier BeforePost handler, that one is not reached.
  DataSet.Cancel();
  throw core::EAbort();
}

void TRegrasCadastro::PRODUTOS_COMPCalcFields(db::TDataSet& DataSet) {
  db::TQuery& componente = cad_.sqlProdComp;
  componente.Close();
  componente.ParamByName("ID").SetAsInteger(DataSet.FieldByName("ID_PRODUTO_COMP").AsInteger());
  DataSet.FieldByName("DESCRICAO").SetAsString(PrimeiroValor(componente).AsString());
}

// ---------------------------------------------------------------- station and LPG map

void TRegrasCadastro::VerificarPosto(const db::TDataSet& DataSet, const char* campo, const char* tabela,
                                     const char* nome, const char* recusa) const {
  // The same name serves as the dataset's field and as the column searched in the other table. It
  // is joined into the SQL text together with the table name, so both must be fixed identifiers
  // from the code; the number and company go as parameters.
  const db::TField& numero = DataSet.FieldByName(campo);
  // An empty number means no link and is accepted.
  if (numero.IsNull()) return;
  const bool existe =
      dm_.Conexao
          .ExecScalar(std::string("SELECT COUNT(*) FROM ") + tabela + " WHERE " + campo + " = :N AND ID_CONTRIBUINTE = :E",
                      {{"N", numero.AsInteger()}, {"E", EmpresaAtual()}})
          .AsInteger() > 0;
  if (!existe)
    throw std::runtime_error(std::string(nome) + " " +
                             rtl::FormatFloat("000", static_cast<double>(numero.AsInteger())) + recusa);
}

void TRegrasCadastro::BICOSBeforePost(db::TDataSet& DataSet) {
  CarimbarEmpresa(DataSet);
  // A nozzle draws from a registered tank and sits on a registered pump.
  VerificarPosto(DataSet, "NRTANQUE", "TANQUES", "Tanque", " não cadastrado.");
  VerificarPosto(DataSet, "NRBOMBA", "BOMBAS", "Bomba", " não cadastrada.");
  // The totalizer's millions (one million, not one thousand).
  const double encerrante = DataSet.FieldByName("ENCERRANTE_MIL").AsFloat();
  // A reading of 12345678 gives 12; the remaining 345678 is cut off, not rounded.
  DataSet.FieldByName("MIL").SetAsInteger(static_cast<std::int64_t>(std::trunc(encerrante / 1000000.0)));
}

void TRegrasCadastro::MAPA_GASBeforePost(db::TDataSet& DataSet) {
  // Recomputed at each post, so a figure typed into QTD_MES is overwritten: 100 before, 50
  // received and 30 sold give 120.
  DataSet.FieldByName("QTD_MES").SetAsFloat(DataSet.FieldByName("QTD_ANT").AsFloat() +
                                            DataSet.FieldByName("QTD_ENTRADA").AsFloat() -
                                            DataSet.FieldByName("QTD_VENDA").AsFloat());
}

}  // namespace registrations
