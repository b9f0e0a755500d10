/*
 * Reads and writes the payables and their cost-centre shares. The constructor configures the
 * tables and commands, and DataModuleCreate opens the two tables that need it afterwards. Entries
 * are saved by Gravar through one of two commands built from the same column list. AbrirBaixa
 * fills the settlement list, whose current payable drives the shares through the detail link, and
 * Baixar settles the chosen payables.
 */
#include "finance/expenses/dmdespesas.h"

#include <iterator>
#include <string>
#include <vector>

#include "core/dm.h"
#include "registrations/DetailLink.h"
#include "platform/db/Insert.h"
#include "platform/db/Transaction.h"

namespace finance {

Tdmdespesas* dmdespesas = nullptr;

namespace {

// Both statements are built from this list, and each name serves as column and as parameter. A
// column added here therefore enters the insert and the update at once, and Gravar has to supply
// its value.
constexpr const char* kColunas[] = {"DATA",         "VALOR",         "REFERENCIA", "COD_DESPESA", "GRUPO",
                                    "TIPO",         "COD_CAIXA",     "COD_CC",     "COD_TIPO",    "DATA_PAG",
                                    "ID_FORNECEDOR", "NOME",         "ID_CONTA",   "ID_CAIXA",    "FLAG_PEDIDO",
                                    "COD_CTA",      "NUMERO_NFE",    "SERIE_NFE",  "CHAVE_NFE",   "ID_CONTRIBUINTE"};

std::string Insercao() {
  return db::InsertSql("DESPESAS_MOVIMENTO", std::vector<std::string>(std::begin(kColunas), std::end(kColunas)));
}

std::string Alteracao() {
  std::string sets;
  // Gives "DATA = :DATA, VALOR = :VALOR" and so on. The key is not in the list; it comes through
  // the separate parameter CODIGO, compared with the column ID.
  for (const char* c : kColunas) sets += (sets.empty() ? "" : ", ") + std::string(c) + " = :" + c;
  return "UPDATE DESPESAS_MOVIMENTO SET " + sets + " WHERE ID = :CODIGO";
}

// An id of 0 means none, so the parameter is given no value and 0 is not stored as a reference.
void Opcional(db::TParam& p, int valor) {
  if (valor != 0) p.SetAsInteger(valor);
}

void Opcional(db::TParam& p, const std::string& valor) {
  if (!valor.empty()) p.SetAsString(valor);
}

// The time of day is dropped, as the column holds a date.
void Opcional(db::TParam& p, const std::optional<rtl::TDateTime>& valor) {
  if (valor) p.SetAsDate(valor->DateOnly());
}

std::string Chave(db::TDataSet& ds, const char* campo) { return "CODIGO: " + ds.FieldByName(campo).AsString(); }

}  // namespace

Tdmdespesas::Tdmdespesas(core::Tdm& dm)
    : DESPESAS(dm.Conexao, "DESPESAS"),
      DESPESAS_MOVIMENTO(dm.Conexao, "DESPESAS_MOVIMENTO"),
      DESPESAS_RATEIO(dm.Conexao, "DESPESAS_RATEIO"),
      CentroCusto(dm.Conexao, "CentroCusto"),
      sqlDespesasMovI(dm.RESTDataBase, "sqlDespesasMovI"),
      sqlDespesasMovE(dm.RESTDataBase, "sqlDespesasMovE"),
      sqlDespesasMov(dm.RESTDataBase, "sqlDespesasMov"),
      dm_(dm) {
  // Gives a table its key and order and registers it for auditing, with a text that identifies the
  // row. The callback outlives this call, so it captures the field name by value; the pointer
  // stays good because the names passed are literals.
  const auto preparar = [&dm](db::TTable& t, const char* tabela, const char* chave, const char* ordem,
                              const char* campoChave) {
    t.SetTableName(tabela);
    t.SetKeyFields(chave);
    t.SetOrderBy(ordem);
    dm.AuditarTabela(t, [campoChave](db::TDataSet& ds) { return Chave(ds, campoChave); });
  };
  preparar(DESPESAS, "DESPESAS", "CODIGO", "DESCRICAO", "CODIGO");
  preparar(DESPESAS_MOVIMENTO, "DESPESAS_MOVIMENTO", "ID", "DATA, ID", "ID");
  DESPESAS_MOVIMENTO.SetFilterSQL("ID IS NULL");  // the key is never null: no stored row
  DESPESAS_MOVIMENTO.SetFieldType("DATA", db::TFieldType::Date);
  DESPESAS_MOVIMENTO.SetFieldType("DATA_PAG", db::TFieldType::Date);
  preparar(DESPESAS_RATEIO, "DESPESAS_RATEIO", "COD_CC;COD_DESPESA", "COD_CC", "COD_CC");
  // The link created at the end of the constructor pairs this parameter with the ID of the
  // settlement list's current payable.
  DESPESAS_RATEIO.SetFilterSQL("COD_DESPESA = :COD_DESPESA");
  // In this table COD_DESPESA holds the ID of the payable, not the expense type as in
  // DESPESAS_MOVIMENTO. With no list open, or an empty one, the field is left unset.
  DESPESAS_RATEIO.OnNewRecord = [this](db::TDataSet& ds) {
    if (sqlDespesasMov.Active() && !sqlDespesasMov.IsEmpty())
      ds.FieldByName("COD_DESPESA").SetValue(sqlDespesasMov.FieldByName("ID").Value());
  };
  preparar(CentroCusto, "CENTROCUSTO", "CODIGO", "CODIGO", "CODIGO");
  // The dialect's clause makes the insert return the new ID, which is why Gravar opens this
  // command instead of executing it.
  sqlDespesasMovI.SetSQL(Insercao() + dm.Conexao.SQLDialect().Returning("ID"));
  sqlDespesasMovE.SetSQL(Alteracao());
  vinculoRateio_ = std::make_unique<registrations::TDetailLink>(
      sqlDespesasMov, DESPESAS_RATEIO, std::vector<std::pair<std::string, std::string>>{{"ID", "COD_DESPESA"}});
}

Tdmdespesas::~Tdmdespesas() = default;

void Tdmdespesas::DataModuleCreate() {
  // The payables table takes the rows written through it (the audited path
  // of an imported note's instalments), never the whole registry; the
  // shares open on the settlement list's payable (none yet).
  DESPESAS_MOVIMENTO.Open();
  DESPESAS_RATEIO.Open();
}

// Fills the command for an insert or an update from the same entry and returns the key of the row.
// It does not validate: ValidarDespesa has to accept the entry first.
int Tdmdespesas::Gravar(const TLancamentoDespesa& d, bool inclusao, int idCaixa, const std::string& flagPedido) {
  core::TComandoFixo& q = inclusao ? sqlDespesasMovI : sqlDespesasMovE;
  // An entry without a due date would be written with the zero date; ValidarDespesa refuses such
  // an entry.
  q.ParamByName("DATA").SetAsDate(d.Vencimento.value_or(rtl::TDateTime()).DateOnly());
  q.ParamByName("VALOR").SetAsFloat(d.Valor);
  q.ParamByName("REFERENCIA").SetAsString(d.Referencia);
  q.ParamByName("COD_DESPESA").SetAsInteger(d.CodDespesa);
  q.ParamByName("GRUPO").SetAsString(d.Grupo);
  q.ParamByName("TIPO").SetAsString(d.Tipo);
  Opcional(q.ParamByName("COD_TIPO"), d.IdForma);
  Opcional(q.ParamByName("DATA_PAG"), d.Pagamento);
  Opcional(q.ParamByName("ID_FORNECEDOR"), d.IdFornecedor);
  q.ParamByName("NOME").SetAsString(d.NomeFornecedor);
  Opcional(q.ParamByName("ID_CONTA"), d.IdConta);
  q.ParamByName("ID_CAIXA").SetAsInteger(idCaixa);
  q.ParamByName("FLAG_PEDIDO").SetAsString(flagPedido);
  Opcional(q.ParamByName("COD_CTA"), d.ContaContabil);
  q.ParamByName("NUMERO_NFE").SetAsString(d.NumeroNF);
  q.ParamByName("SERIE_NFE").SetAsString(d.SerieNF);
  q.ParamByName("CHAVE_NFE").SetAsString(d.ChaveNF);
  // The current company is written on updates too, not just on inserts.
  q.ParamByName("ID_CONTRIBUINTE").SetAsInteger(dm_.EmpresaAtual());
  if (!inclusao) {
    // This parameter exists in the update alone, so it is set inside this branch.
    q.ParamByName("CODIGO").SetAsInteger(d.Codigo);
    q.ExecSQL();
    return d.Codigo;
  }
  q.Open();  // the insert returns its key
  // The key has to be read before Close ends the result.
  const int id = static_cast<int>(q.Fields(0).AsInteger());
  q.Close();
  return id;
}

// Lists the unpaid payables by due date. A supplier of 0 means all suppliers, and a zero start
// date drops the period altogether, so `ate` is then ignored. Both ends of the period are
// included.
void Tdmdespesas::AbrirBaixa(rtl::TDateTime de, rtl::TDateTime ate, int fornecedor) {
  std::string sql = "SELECT * FROM DESPESAS_MOVIMENTO WHERE DATA_PAG IS NULL";
  if (fornecedor != 0) sql += " AND ID_FORNECEDOR = :ID_FORNECEDOR";
  if (de.Value() != 0) sql += " AND DATA BETWEEN :D1 AND :D2";
  sqlDespesasMov.Close();
  sqlDespesasMov.SetSQL(sql + " ORDER BY DATA, ID");
  sqlDespesasMov.SetFieldType("DATA", db::TFieldType::Date);
  // A parameter exists only if its condition was added to the text, so these tests must stay equal
  // to the ones above and come after SetSQL.
  if (fornecedor != 0) sqlDespesasMov.ParamByName("ID_FORNECEDOR").SetAsInteger(fornecedor);
  if (de.Value() != 0) {
    sqlDespesasMov.ParamByName("D1").SetAsDate(de.DateOnly());
    sqlDespesasMov.ParamByName("D2").SetAsDate(ate.DateOnly());
  }
  sqlDespesasMov.Open();
}

// Settles the chosen payables in one transaction and returns how many rows changed. A payable that
// already has a payment date is neither overwritten nor counted: three codes with one already paid
// give 2. An empty set gives 0.
int Tdmdespesas::Baixar(const std::set<int>& codigos, rtl::TDateTime pagamento, int forma) {
  db::TTransaction t(dm_.Conexao);
  std::int64_t baixadas = 0;
  for (int codigo : codigos)
    baixadas += dm_.Conexao.ExecSQL(
        "UPDATE DESPESAS_MOVIMENTO SET DATA_PAG = :DATA_PAG, COD_TIPO = :COD_TIPO WHERE ID = :ID AND DATA_PAG IS NULL",
        {{"DATA_PAG", rtl::Variant(pagamento.DateOnly())}, {"COD_TIPO", forma}, {"ID", codigo}});
  t.Commit();
  return static_cast<int>(baixadas);
}

// Returns the first column of the first row, or nothing when no row matches, so callers can tell
// an unknown key from an empty description. The text passed in must name its parameter CHAVE. The
// query is local, which leaves the open lists undisturbed.
std::optional<std::string> Tdmdespesas::Buscar(const std::string& sql, const rtl::Variant& chave) {
  db::TQuery q(dm_.RESTDataBase, "sqlBusca");
  q.SetSQL(sql);
  q.ParamByName("CHAVE").SetValue(chave);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  return q.Fields(0).AsString();
}

// Has its own query because Buscar returns a single column and three are needed here.
std::optional<TTipoDespesa> Tdmdespesas::TipoDespesa(int codigo) {
  db::TQuery q(dm_.RESTDataBase, "sqlDespesa");
  q.SetSQL("SELECT DESCRICAO, TIPO, GRUPO FROM DESPESAS WHERE CODIGO = :CODIGO");
  q.ParamByName("CODIGO").SetAsInteger(codigo);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  return TTipoDespesa{q.FieldByName("DESCRICAO").AsString(), q.FieldByName("TIPO").AsString(),
                      q.FieldByName("GRUPO").AsString()};
}

std::optional<std::string> Tdmdespesas::NomeFornecedor(int id) {
  // Suppliers are looked up in CLIENTES, by the same ID that the payable stores.
  return Buscar("SELECT RAZAOSOCIAL FROM CLIENTES WHERE ID = :CHAVE", id);
}

std::optional<std::string> Tdmdespesas::DescricaoConta(int id) {
  return Buscar("SELECT DESCRICAO FROM CONTAS WHERE ID = :CHAVE", id);
}

std::optional<std::string> Tdmdespesas::DescricaoForma(int id) {
  return Buscar("SELECT DESCRICAO FROM TIPOS_PAG WHERE ID = :CHAVE", id);
}

// The ledger account is found by its text code, unlike the numeric IDs above.
std::optional<std::string> Tdmdespesas::DescricaoContaContabil(const std::string& conta) {
  return Buscar("SELECT DESCRICAO FROM PLANO_CONTAS WHERE CONTA = :CHAVE", conta);
}

}  // namespace finance
