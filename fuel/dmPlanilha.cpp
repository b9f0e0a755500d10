/*
 * Runs the worksheet of a fuel shift. A period query lists one company's shifts of a month, and
 * the row its cursor stands on decides which shift the detail tables and the voucher query show.
 * Moving that cursor reopens them, so most operations take shift, day and company from the current
 * row instead of from arguments. Derived litres, amounts and stocks are filled in by handlers as
 * rows are posted, while totals are summed by SQL from stored rows. Adding, deleting or
 * consolidating a shift writes in one transaction and reopens the period only after the commit.
 */
#include "fuel/dmPlanilha.h"

#include <cstdio>
#include <stdexcept>

#include "core/dm.h"
#include "fuel/TurnoPlanilha.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

namespace fuel {

Tdmplanilha* dmplanilha = nullptr;

namespace {

// The names match those in the detail filters and in kValesDoTurno, so one set serves several
// statements; callers add further parameters such as DATA or HANDLE.
db::TParams ParamsTurno(int turno, int empresa) {
  db::TParams p;
  p.Add("ID_TURNO").SetAsInteger(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
  return p;
}

// The shift's vouchers: linked to it and sold on its day.
constexpr const char* kValesDoTurno =
    "TNOTADUPLICATA.ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND TNOTADUPLICATA.ID_TURNO = :ID_TURNO "
    "AND TNOTADUPLICATA.DATA_VENDA = :DATA";

// A null field counts as 0, so a half-filled row can still be calculated.
double NumeroDoCampo(const db::TDataSet& ds, const char* campo) {
  const db::TField& f = ds.FieldByName(campo);
  return f.IsNull() ? 0.0 : f.AsFloat();
}

}  // namespace

// The zero caption differs only by its trailing space. The exact comparison works because
// CalcularTotais has already rounded R to cents.
std::string LegendaResultado(double R) { return R == 0 ? "Total(C+D-E-F) " : "Total(C+D-E-F)"; }

// Meter difference plus mnt, less perdas and afericao: ei 1000, ef 1250, mnt 0, perdas 2 and
// afericao 20 give 228 litres. An ef still at 0 gives a negative result.
double VendasLitro(double ei, double ef, double mnt, double perdas, double afericao) {
  return ef - ei + mnt - perdas - afericao;
}

// Only configures the datasets; nothing is opened until AbrirPeriodo. Several handlers capture
// this, so the object must stay at its address while the datasets live.
Tdmplanilha::Tdmplanilha(core::Tdm& dm)
    : qryPeriodo(dm.Conexao, "qryPeriodo"),
      BICOS_MOVIMENTO(dm.Conexao, "BICOS_MOVIMENTO"),
      TANQUES_MOVIMENTO(dm.Conexao, "TANQUES_MOVIMENTO"),
      DESPESAS_POSTO(dm.Conexao, "DESPESAS_POSTO"),
      VENDAS_POSTO(dm.Conexao, "VENDAS_POSTO"),
      CONTAS_POSTO(dm.Conexao, "CONTAS_POSTO"),
      sqlVales(dm.Conexao, "sqlVales"),
      sqlProdutosVendas(dm.Conexao, "sqlProdutosVendas"),
      FINANCEIRO_MOV(dm.Conexao, "FINANCEIRO_MOV"),
      dm_(dm) {
  const db::Dialect& d = dm.Conexao.SQLDialect();
  // The order by DATA and ID puts the newest shift at the end, which is what the calls to Last()
  // count on.
  qryPeriodo.SetSQL("SELECT * FROM TURNO_MOVIMENTO WHERE " + d.DatePart(db::TDatePart::Month, "DATA") +
                    " = :MES AND " + d.DatePart(db::TDatePart::Year, "DATA") +
                    " = :ANO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE ORDER BY DATA, ID");
  qryPeriodo.SetFieldType("DATA", db::TFieldType::DateTime);
  qryPeriodo.SetFieldType("DATA_CONSOLIDA", db::TFieldType::DateTime);
  // Keeps the details on the shift under the cursor, also while RefletirTanques walks through the
  // period.
  qryPeriodo.AfterScroll = [this](db::TDataSet&) { AbrirDetalhes(); };

  PrepararDetalhe(BICOS_MOVIMENTO, "BICOS_MOVIMENTO", "BICO");
  PrepararDetalhe(TANQUES_MOVIMENTO, "TANQUES_MOVIMENTO", "TANQUE");
  PrepararDetalhe(DESPESAS_POSTO, "DESPESAS_POSTO", "ID");
  PrepararDetalhe(VENDAS_POSTO, "VENDAS_POSTO", "ID_GRUPO_GERAL, DESCRICAO");
  PrepararDetalhe(CONTAS_POSTO, "CONTAS_POSTO", "CASE WHEN TIPO = 'C' THEN 0 ELSE 1 END, DESCRICAO");  // entries first
  // Amounts read as money ("1.306,80" and "247,60", not "1306,8" or "247,6").
  const auto dinheiro = [](std::vector<const char*> campos) {
    // The list is captured by value because the handler outlives this constructor. FindField with
    // its null test lets a dataset lack one of the columns.
    return [campos](db::TDataSet& ds) {
      for (const char* campo : campos)
        if (db::TField* f = ds.FindField(campo)) f->DisplayFormat = "###,###,##0.00";
    };
  };
  DESPESAS_POSTO.AfterOpen = dinheiro({"VALOR"});
  BICOS_MOVIMENTO.AfterOpen = dinheiro({"VENDAS_VALOR"});
  TANQUES_MOVIMENTO.AfterOpen = dinheiro({"VENDAS_VALOR"});
  VENDAS_POSTO.AfterOpen = dinheiro({"VALOR", "DESCONTO", "ACRESCIO", "TOTAL"});
  CONTAS_POSTO.AfterOpen = dinheiro({"VALOR"});

  // Replaces the handler that PrepararDetalhe installed, so it has to stamp day, shift and company
  // itself besides zeroing AFERICAO.
  BICOS_MOVIMENTO.OnNewRecord = [this](db::TDataSet& ds) {
    ds.FieldByName("AFERICAO").SetAsFloat(0);
    ds.FieldByName("DATA").SetAsDateTime(TurnoData());
    ds.FieldByName("ID_TURNO").SetAsInteger(TurnoId());
    ds.FieldByName("ID_CONTRIBUINTE").SetAsInteger(TurnoEmpresa());
  };
  // Litres and value are recalculated at each post from the readings and the price, so whatever a
  // caller put into these two fields is overwritten.
  BICOS_MOVIMENTO.BeforePost = [](db::TDataSet& ds) {
    const double litros = VendasLitro(NumeroDoCampo(ds, "EI"), NumeroDoCampo(ds, "EF"), NumeroDoCampo(ds, "MNT"), NumeroDoCampo(ds, "PERDAS"),
                                      NumeroDoCampo(ds, "AFERICAO"));
    ds.FieldByName("VENDAS_LITRO").SetAsFloat(litros);
    ds.FieldByName("VENDAS_VALOR").SetAsFloat(ValorVendas(litros, NumeroDoCampo(ds, "PRECO")));
  };

  // Calculated for display and not stored: EF 4980 against EF_CALC 5000 shows -20. A null side
  // counts as 0.
  TANQUES_MOVIMENTO.AddCalcField("DIFERENCA", db::TFieldType::Float);
  TANQUES_MOVIMENTO.OnCalcFields = [](db::TDataSet& ds) {
    ds.FieldByName("DIFERENCA").SetAsFloat(NumeroDoCampo(ds, "EF") - NumeroDoCampo(ds, "EF_CALC"));
  };
  TANQUES_MOVIMENTO.BeforePost = [](db::TDataSet& ds) {
    if (ds.FieldByName("ESTOQUE_ENTRADA").IsNull()) ds.FieldByName("ESTOQUE_ENTRADA").SetAsFloat(0);
    // A new row starts with these three at zero whatever the caller assigned before posting; a
    // different EF has to come through a later edit.
    if (ds.State() == db::TDataSetState::Insert) {
      ds.FieldByName("EF").SetAsFloat(0);
      ds.FieldByName("VENDAS_VALOR").SetAsInteger(0);
      ds.FieldByName("VENDAS_LITRO").SetAsFloat(0);
    }
    // Entries plus opening stock less the litres sold: 3000 + 2000 - 500 gives 4500. It follows at
    // every post, so changing EI or E_CALC is enough to bring it up to date.
    ds.FieldByName("EF_CALC").SetAsFloat(NumeroDoCampo(ds, "ESTOQUE_ENTRADA") + NumeroDoCampo(ds, "EI") - NumeroDoCampo(ds, "E_CALC"));
  };

  // The voucher line mirrors the sum of the vouchers, so editing it is refused unless
  // AtualizarVales has raised editandoVale_. Inserting the line is not blocked, as only the Edit
  // state is tested.
  DESPESAS_POSTO.BeforePost = [this](db::TDataSet& ds) {
    if (ds.State() == db::TDataSetState::Edit && !editandoVale_ &&
        rtl::UpperCase(ds.FieldByName("DESCRICAO").AsString()) == kVale)
      throw std::runtime_error(kErroVale);
  };

  FINANCEIRO_MOV.SetTableName("FINANCEIRO_MOV");
  FINANCEIRO_MOV.SetKeyFields("ID");
  FINANCEIRO_MOV.SetOrderBy("DATA, CODIGO, ID");
  FINANCEIRO_MOV.SetFieldType("DATA", db::TFieldType::DateTime);
  // The stored row is rewritten by the chain; what it replaced may start it earlier.
  auto encadear = [this](db::TDataSet& ds) {
    // Restarts the running balance at the date of the row just written or deleted, within its own
    // CODIGO and ID_GRUPO_GERAL.
    EncadearSaldos(static_cast<int>(ds.FieldByName("CODIGO").AsInteger()),
                   static_cast<int>(ds.FieldByName("ID_GRUPO_GERAL").AsInteger()),
                   ds.FieldByName("DATA").AsDateTime());
  };
  FINANCEIRO_MOV.OnPostWritten = encadear;
  FINANCEIRO_MOV.OnDeleteWritten = encadear;
  // EncadearSaldos updates the table by direct SQL, so the open dataset would go on showing the
  // old balances without this refresh.
  FINANCEIRO_MOV.AfterPost = [](db::TDataSet& ds) { ds.Refresh(); };

  // The inner join leaves out vouchers whose client does not exist; AtualizarVales sums with the
  // same join and condition, so list and total agree.
  sqlVales.SetSQL(
      "SELECT CLIENTES.ID, CLIENTES.RAZAOSOCIAL, TNOTADUPLICATA.CNUMERO, TNOTADUPLICATA.DVENCIMENTO, "
      "TNOTADUPLICATA.NVALOR, TNOTADUPLICATA.VALE, TNOTADUPLICATA.SALDO, TNOTADUPLICATA.ID_PRODUTO, "
      "TNOTADUPLICATA.DESCRICAO, TNOTADUPLICATA.QTD, TNOTADUPLICATA.PRECO, TNOTADUPLICATA.PLACA, "
      "TNOTADUPLICATA.KM, TNOTADUPLICATA.HANDLE, TNOTADUPLICATA.ID_CONTA "
      "FROM TNOTADUPLICATA INNER JOIN CLIENTES ON TNOTADUPLICATA.FK_CLIENTE = CLIENTES.ID "
      "WHERE " + std::string(kValesDoTurno) +
      " ORDER BY CLIENTES.RAZAOSOCIAL, TNOTADUPLICATA.DVENCIMENTO, TNOTADUPLICATA.HANDLE");
  sqlVales.SetFieldType("DVENCIMENTO", db::TFieldType::Date);
  sqlVales.AfterOpen = dinheiro({"NVALOR", "SALDO"});
  // Nozzles with the same DESCRICAO merge into one line: 100 and 150 litres appear as 250.
  // AbrirDetalhes does not open this query, so its shift parameters must be bound before it is
  // opened.
  sqlProdutosVendas.SetSQL(
      "SELECT DESCRICAO, SUM(VENDAS_LITRO) AS QTD, SUM(VENDAS_VALOR) AS TOTAL FROM BICOS_MOVIMENTO "
      "WHERE ID_TURNO = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE GROUP BY DESCRICAO ORDER BY DESCRICAO");
  sqlProdutosVendas.SetFieldType("QTD", db::TFieldType::Float);
  sqlProdutosVendas.SetFieldType("TOTAL", db::TFieldType::Float);
}

// Common setup of the shift's detail tables: the filter ties them to the current shift and new
// rows inherit its keys.
void Tdmplanilha::PrepararDetalhe(db::TTable& t, const char* tabela, const char* ordem) {
  t.SetTableName(tabela);
  t.SetKeyFields("ID");
  // The shift id is unique; the company keeps the conference's own
  // CONTAS_POSTO rows (an opening's id, no company) out of the worksheet.
  t.SetFilterSQL("ID_TURNO = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE");
  // ID breaks ties, so rows with equal sort values keep a steady order between openings.
  t.SetOrderBy(std::string(ordem) + ", ID");
  t.SetFieldType("DATA", db::TFieldType::DateTime);
  // A handler already present is kept; one assigned afterwards, as for BICOS_MOVIMENTO, takes the
  // place of this one.
  if (!t.OnNewRecord)
    t.OnNewRecord = [this](db::TDataSet& ds) {
      ds.FieldByName("DATA").SetAsDateTime(TurnoData());
      ds.FieldByName("ID_TURNO").SetAsInteger(TurnoId());
      ds.FieldByName("ID_CONTRIBUINTE").SetAsInteger(TurnoEmpresa());
    };
}

// With no current shift both values are 0, so the dataset matches only rows stored with shift 0
// and company 0.
void Tdmplanilha::ParametrosTurno(db::TSQLDataSet& ds) const {
  ds.ParamByName("ID_TURNO").SetAsInteger(TurnoId());
  ds.ParamByName("ID_CONTRIBUINTE").SetAsInteger(TurnoEmpresa());
}

// Each table is closed first so that it is read again with the new shift's parameters.
void Tdmplanilha::AbrirDetalhes() {
  for (db::TTable* t : {&BICOS_MOVIMENTO, &TANQUES_MOVIMENTO, &DESPESAS_POSTO, &VENDAS_POSTO, &CONTAS_POSTO}) {
    t->Close();
    ParametrosTurno(*t);
    t->Open();
  }
  AbrirVales();
}

void Tdmplanilha::AbrirVales() {
  sqlVales.Close();
  ParametrosTurno(sqlVales);
  // The vouchers also have to be sold on the shift's day, so this query needs DATA on top of the
  // two common parameters.
  sqlVales.ParamByName("DATA").SetAsDate(TurnoData());
  sqlVales.Open();
}

void Tdmplanilha::AbrirPeriodo(int mes, int ano, int empresa) {
  qryPeriodo.Close();
  qryPeriodo.ParamByName("MES").SetAsInteger(mes);
  qryPeriodo.ParamByName("ANO").SetAsInteger(ano);
  qryPeriodo.ParamByName("ID_CONTRIBUINTE").SetAsInteger(empresa);
  qryPeriodo.Open();
  qryPeriodo.Last();
  // Called outright instead of relying on AfterScroll, so the details fit the period even if
  // Last() moves nothing, as in a month without shifts.
  AbrirDetalhes();
}

// Runs the period again with the parameters of the last AbrirPeriodo. With 0, or with a shift
// outside that month and company, the cursor goes to the newest shift.
void Tdmplanilha::AtualizarPeriodo(int idTurno) {
  qryPeriodo.Close();
  qryPeriodo.Open();
  if (idTurno == 0 || !IrParaTurno(idTurno)) qryPeriodo.Last();
  AbrirDetalhes();
}

// Searches only the shifts of the loaded period; false means the shift is not among them.
bool Tdmplanilha::IrParaTurno(int idTurno) {
  if (!qryPeriodo.Locate("ID", {rtl::Variant(idTurno)})) return false;
  AbrirDetalhes();
  return true;
}

// Returns 0 when the period is closed or empty. The other getters and most operations use that as
// their test for having no shift, so no real shift may have id 0.
int Tdmplanilha::TurnoId() const {
  return qryPeriodo.Active() && !qryPeriodo.IsEmpty() ? static_cast<int>(qryPeriodo.FieldByName("ID").AsInteger()) : 0;
}

// The time is cut off because the day is compared with voucher dates and stamped on detail rows.
rtl::TDateTime Tdmplanilha::TurnoData() const {
  return TurnoId() ? qryPeriodo.FieldByName("DATA").AsDateTime().DateOnly() : rtl::TDateTime();
}

std::string Tdmplanilha::TurnoNome() const { return TurnoId() ? qryPeriodo.FieldByName("TURNO").AsString() : ""; }

int Tdmplanilha::TurnoEmpresa() const {
  return TurnoId() ? static_cast<int>(qryPeriodo.FieldByName("ID_CONTRIBUINTE").AsInteger()) : 0;
}

// Both a null and a zero DATA_CONSOLIDA count as still open.
bool Tdmplanilha::TurnoConsolidado() const {
  if (!TurnoId()) return false;
  const db::TField& f = qryPeriodo.FieldByName("DATA_CONSOLIDA");
  return !f.IsNull() && f.AsDateTime().Value() > 0;
}

// Creates a shift with one row per registered nozzle and its cash lines. The company is the one in
// use, not that of the shift under the cursor.
int Tdmplanilha::IncluirTurnoManual(rtl::TDateTime data, const std::string& turno, const std::string& frentistas) {
  db::TConnection& c = dm_.Conexao;
  const int empresa = dm_.FEmpresa;
  data = data.DateOnly();
  // One transaction for the shift, its nozzles and its cash lines, so that a failure halfway does
  // not commit a shift lacking some of them.
  db::TTransaction t(c);
  const int id = InserirTurno(c, data, turno, empresa, frentistas);
  db::TQuery bicos(c);
  bicos.SetSQL("SELECT NRBICO, NRTANQUE, NRBOMBA, CODIGO, NOME, TABELA_PRECO FROM BICOS ORDER BY NRBICO");
  bicos.Open();
  for (bicos.First(); !bicos.Eof(); bicos.Next()) {
    TBicoMovimento b;
    // The three-digit text is also the key for finding the previous reading below, so it must be
    // written the same way as in stored rows, such as "001".
    b.Bico = NumeroTresDigitos(bicos.FieldByName("NRBICO").AsInteger());
    b.Tanque = NumeroTresDigitos(bicos.FieldByName("NRTANQUE").AsInteger());
    b.Bomba = NumeroTresDigitos(bicos.FieldByName("NRBOMBA").AsInteger());
    b.Descricao = bicos.FieldByName("NOME").AsString();
    db::TParams p;
    p.Add("BICO").SetAsString(b.Bico);
    p.Add("DATA").SetAsDateTime(data);
    p.Add("ID_CONTRIBUINTE").SetAsInteger(empresa);
    // The opening reading is the nozzle's latest closing up to and including this day; among
    // shifts of one day the highest ID_TURNO wins.
    b.EI = c.ExecScalar("SELECT EF FROM BICOS_MOVIMENTO WHERE BICO = :BICO AND DATA <= :DATA AND "
                        "ID_CONTRIBUINTE = :ID_CONTRIBUINTE ORDER BY DATA DESC, ID_TURNO DESC" +
                            c.SQLDialect().Limit(1),
                        p)
               .AsFloat();
    b.EF = 0;
    b.Preco = PrecoDoBico(c, empresa, bicos.FieldByName("CODIGO").AsInteger(),
                          bicos.FieldByName("TABELA_PRECO").Value());
    // What VendasLitro yields while EF is 0: an opening reading of 15000 stores -15000 until the
    // closing reading is posted and BeforePost recalculates it.
    b.VendasLitro = 0 - b.EI;
    InserirBicoMovimento(c, data, id, empresa, b);
  }
  InserirCaixaFisico(c, data, id, empresa);
  t.Commit();
  AtualizarPeriodo();
  return id;
}

void Tdmplanilha::ExcluirTurno() {
  const int id = TurnoId();
  if (!id) return;
  db::TConnection& c = dm_.Conexao;
  // Id and company are taken from the cursor once, before anything is deleted, and serve every
  // statement below.
  const db::TParams p = ParamsTurno(id, TurnoEmpresa());
  {
    db::TTransaction t(c);
    for (const char* tabela : {"DESPESAS_POSTO", "TANQUES_MOVIMENTO", "BICOS_MOVIMENTO", "VENDAS_POSTO", "CONTAS_POSTO"})
      c.ExecSQL(std::string("DELETE FROM ") + tabela + " WHERE ID_TURNO = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE",
                p);
    c.ExecSQL("DELETE FROM TURNO_MOVIMENTO WHERE ID = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE", p);
    // Vouchers are not deleted with the shift, only unlinked; without an ID_TURNO they no longer
    // appear in a shift's voucher list.
    c.ExecSQL("UPDATE TNOTADUPLICATA SET ID_TURNO = NULL WHERE ID_TURNO = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE",
              p);
    t.Commit();
  }
  AtualizarPeriodo();
}

// Adds a placeholder nozzle to be filled in afterwards. Append stamps the shift keys through
// OnNewRecord.
void Tdmplanilha::AdicionarBico() {
  if (!TurnoId()) return;
  BICOS_MOVIMENTO.Append();
  for (const char* campo : {"BICO", "BOMBA", "TANQUE"}) BICOS_MOVIMENTO.FieldByName(campo).SetAsString("001");
  BICOS_MOVIMENTO.FieldByName("DESCRICAO").SetAsString("VAZIO");
  // Zero readings and a zero price make BeforePost store 0 litres for the placeholder.
  for (const char* campo : {"PRECO", "EI", "EF", "AFERICAO", "PERDAS", "MNT"})
    BICOS_MOVIMENTO.FieldByName(campo).SetAsFloat(0);
  BICOS_MOVIMENTO.Post();
}

// Looks back only one day: for shift 52 on the 10th it takes shift 51 if that is also of the 10th,
// otherwise the last lower-numbered shift of the 9th. Anything older is not found. The value is
// the calculated closing stock EF_CALC, not the entered EF.
double Tdmplanilha::EstoqueAnteriorTanque(const std::string& tanque, rtl::TDateTime data, int turno) const {
  db::TParams p;
  p.Add("TANQUE").SetAsString(tanque);
  p.Add("DATA1").SetAsDateTime(data.IncDay(-1));
  p.Add("DATA2").SetAsDateTime(data);
  p.Add("ID_TURNO").SetAsInteger(turno);
  p.Add("ID_CONTRIBUINTE").SetAsInteger(dm_.FEmpresa);
  // Latest date first; among one date's shifts the latest earlier shift.
  return dm_.Conexao
      .ExecScalar("SELECT EF_CALC FROM TANQUES_MOVIMENTO WHERE TANQUE = :TANQUE AND DATA BETWEEN :DATA1 AND :DATA2 "
                  "AND ID_TURNO < :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE ORDER BY DATA DESC, ID_TURNO DESC" +
                      dm_.Conexao.SQLDialect().Limit(1),
                  p)
      .AsFloat();
}

void Tdmplanilha::AtualizarEIsTanques() {
  db::TTable& t = TANQUES_MOVIMENTO;
  for (t.First(); !t.Eof(); t.Next()) {
    const double anterior = EstoqueAnteriorTanque(t.FieldByName("TANQUE").AsString(),
                                                  t.FieldByName("DATA").AsDateTime().DateOnly(),
                                                  static_cast<int>(t.FieldByName("ID_TURNO").AsInteger()));
    // Zero is taken as no earlier stock, so the EI already in the row stays.
    if (anterior == 0) continue;
    t.Edit();
    t.FieldByName("EI").SetAsFloat(anterior);
    // Posting also recalculates EF_CALC, which is the figure the next shift reads as its opening
    // stock.
    t.Post();
  }
}

// Rebuilds the litres sold per tank from the nozzle rows, then the opening stocks, all in one
// transaction.
void Tdmplanilha::CalcularTanques() {
  if (!TurnoId()) return;
  db::TTransaction unidade(dm_.Conexao);
  db::TTable& t = TANQUES_MOVIMENTO;
  // E_CALC is cleared first because the loop below adds to it; without this, a second run would
  // count the same litres twice.
  for (t.First(); !t.Eof(); t.Next()) {
    t.Edit();
    t.FieldByName("E_CALC").SetAsFloat(0);
    t.Post();
  }
  db::TTable& b = BICOS_MOVIMENTO;
  for (b.First(); !b.Eof(); b.Next()) {
    const std::string tanque = b.FieldByName("TANQUE").AsString();
    const double litros = NumeroDoCampo(b, "VENDAS_LITRO");
    // Nozzles on one tank add up: 100 and 150 litres on "001" leave E_CALC at 250. A tank without
    // a row in this shift gets one in the other branch.
    if (t.Locate("TANQUE", {rtl::Variant(tanque)}, {.CaseInsensitive = true})) {
      t.Edit();
      t.FieldByName("E_CALC").SetAsFloat(NumeroDoCampo(t, "E_CALC") + litros);
    } else {
      t.Append();
      t.FieldByName("TANQUE").SetAsString(tanque);
      t.FieldByName("EI").SetAsFloat(0);
      t.FieldByName("EF").SetAsFloat(0);
      t.FieldByName("E_CALC").SetAsFloat(litros);
    }
    t.Post();
  }
  // Comes after the nozzle loop so that tanks appended there receive their opening stock too.
  AtualizarEIsTanques();
  unidade.Commit();
  t.Refresh();
}

// Carries a changed tank stock forward through the period. If a shift now closes at 450, the next
// one opens at 450 and, with 100 litres sold, closes at 350 for the one after it.
void Tdmplanilha::RefletirTanques(bool consolidados) {
  if (!TurnoId()) return;
  db::TTransaction unidade(dm_.Conexao);
  // Starts at the current shift, without First(), and must run forwards: each shift reads the
  // EF_CALC that the one before it has just stored.
  for (; !qryPeriodo.Eof(); qryPeriodo.Next()) {
    // A skipped consolidated shift keeps its figures, and the shift after it still opens from
    // them.
    if (TurnoConsolidado() && !consolidados) continue;
    AbrirDetalhes();
    AtualizarEIsTanques();
  }
  unidade.Commit();
  qryPeriodo.Last();
  AbrirDetalhes();
}

// Adds a zero line for each payment form the shift lacks. Existing lines keep their amounts, so
// running it again adds nothing.
void Tdmplanilha::CompletarCaixaFisico() {
  if (!TurnoId()) return;
  db::TQuery formas(dm_.Conexao);
  formas.SetSQL("SELECT DESCRICAO FROM TIPOS_PAG ORDER BY ID");
  formas.Open();
  db::TTable& caixa = DESPESAS_POSTO;
  for (formas.First(); !formas.Eof(); formas.Next()) {
    const std::string descricao = formas.FieldByName("DESCRICAO").AsString();
    // Matched by description, the same link Consolidar uses to find the account of a cash line.
    if (caixa.Locate("DESCRICAO", {rtl::Variant(descricao)})) continue;
    caixa.Append();
    caixa.FieldByName("DESCRICAO").SetAsString(descricao);
    caixa.FieldByName("VALOR").SetAsFloat(0);
    caixa.Post();
  }
}

// Returns the sum of the shift's vouchers and copies it to the voucher cash line; if the shift has
// no such line, the sum is only returned.
double Tdmplanilha::AtualizarVales() {
  if (!TurnoId()) return 0;
  AbrirVales();
  db::TParams p = ParamsTurno(TurnoId(), TurnoEmpresa());
  p.Add("DATA").SetAsDate(TurnoData());
  const double total =
      dm_.Conexao
          .ExecScalar("SELECT SUM(NVALOR) FROM TNOTADUPLICATA INNER JOIN CLIENTES ON TNOTADUPLICATA.FK_CLIENTE = "
                      "CLIENTES.ID WHERE " + std::string(kValesDoTurno),
                      p)
          .AsFloat();
  if (DESPESAS_POSTO.Locate("DESCRICAO", {rtl::Variant(kVale)})) {
    // Lifts the guard in DESPESAS_POSTO.BeforePost for this one post. It must drop again on both
    // ways out, or the line would stay open to manual editing.
    editandoVale_ = true;
    try {
      DESPESAS_POSTO.Edit();
      DESPESAS_POSTO.FieldByName("VALOR").SetAsFloat(total);
      DESPESAS_POSTO.Post();
    } catch (...) {
      editandoVale_ = false;
      DESPESAS_POSTO.Cancel();
      throw;
    }
    editandoVale_ = false;
  }
  return total;
}

// Shift and company are part of the condition, so a handle belonging to another shift deletes
// nothing and gives false. List and total are brought up to date either way.
bool Tdmplanilha::ExcluirVale(int handle) {
  db::TParams p = ParamsTurno(TurnoId(), TurnoEmpresa());
  p.Add("HANDLE").SetAsInteger(handle);
  const bool excluiu = dm_.Conexao.ExecSQL("DELETE FROM TNOTADUPLICATA WHERE HANDLE = :HANDLE AND "
                                           "ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND ID_TURNO = :ID_TURNO",
                                           p) > 0;
  AtualizarVales();
  return excluiu;
}

// CalcularTotais counts tipo "C" as an entry and "D" as an exit, and only when idConta is
// kContaCaixaTurno; other movements are stored but stay out of the totals.
void Tdmplanilha::LancarMovimento(const std::string& grupo, const std::string& tipo, const std::string& historico,
                                  double valor, int idConta) {
  if (!TurnoId()) return;
  CONTAS_POSTO.Append();
  CONTAS_POSTO.FieldByName("ID_CONTA").SetAsInteger(idConta);
  CONTAS_POSTO.FieldByName("GRUPO").SetAsString(grupo);
  CONTAS_POSTO.FieldByName("DESCRICAO").SetAsString(historico);
  CONTAS_POSTO.FieldByName("VALOR").SetAsFloat(valor);
  CONTAS_POSTO.FieldByName("TIPO").SetAsString(tipo);
  CONTAS_POSTO.Post();
}

void Tdmplanilha::LancarVendas(const std::vector<TItemPlanilha>& itens, int deposito) {
  if (!TurnoId()) return;
  db::TTransaction unidade(dm_.Conexao);
  db::TTable& v = VENDAS_POSTO;
  for (const TItemPlanilha& i : itens) {
    db::TParams p;
    p.Add("ID").SetAsInteger(i.Produto);
    p.Add("ID_CONTRIBUINTE").SetAsInteger(TurnoEmpresa());
    db::TQuery produto(dm_.Conexao);
    produto.SetSQL("SELECT ESTOQUE, ID_GRUPO, ID_GRUPO_GERAL FROM PRODUTOS WHERE ID = :ID AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE");
    produto.Params() = p;
    produto.Open();
    v.Append();
    v.FieldByName("ID_PRODUTO").SetAsInteger(i.Produto);
    v.FieldByName("QTD").SetAsFloat(i.Qtd);
    v.FieldByName("VALOR").SetAsFloat(i.Valor);
    // Discount and surcharge each join the item's two parts: 1.00 and 0.25 are stored as 1.25.
    v.FieldByName("DESCONTO").SetAsFloat(i.Desconto + i.DescontoRat);
    v.FieldByName("ACRESCIO").SetAsFloat(i.Acrescimo + i.AcrescimoRat);
    v.FieldByName("TOTAL").SetAsFloat(i.Total);
    v.FieldByName("DESCRICAO").SetAsString(i.Descricao);
    v.FieldByName("ID_DEPOSITO").SetAsInteger(deposito);
    // An unknown product is still booked, with a previous stock of 0 and without groups.
    const double estoque = produto.IsEmpty() ? 0 : NumeroDoCampo(produto, "ESTOQUE");
    v.FieldByName("ESTOQUE_ANT").SetAsFloat(estoque);
    // Recorded on the sale row only; PRODUTOS itself is not changed here.
    v.FieldByName("ESTOQUE").SetAsFloat(estoque - i.Qtd);
    if (!produto.IsEmpty()) {
      v.FieldByName("ID_GRUPO").SetValue(produto.FieldByName("ID_GRUPO").Value());
      v.FieldByName("ID_GRUPO_GERAL").SetValue(produto.FieldByName("ID_GRUPO_GERAL").Value());
    }
    v.Post();
  }
  unidade.Commit();
}

void Tdmplanilha::LancarVales(const std::vector<TItemPlanilha>& itens, int idConta) {
  if (!TurnoId()) return;
  std::vector<int> clientes;
  // All client codes are checked before the first insert, so one bad code means that no voucher is
  // booked.
  for (const TItemPlanilha& i : itens) {
    const std::string codigo = rtl::Trim(i.Cliente);
    std::size_t fim = 0;
    int cliente = 0;
    try {
      cliente = std::stoi(codigo, &fim);
    } catch (const std::exception&) {
      fim = 0;
    }
    // stoi stops at the first non-digit, so "12A" gives 12 with fim at 2 against a size of 3 and
    // is refused. Text without a number or too large a number lands in the catch with fim at 0,
    // and zero or negative codes fail the last test.
    if (codigo.empty() || fim != codigo.size() || cliente <= 0)
      throw std::invalid_argument("Código de cliente inválido: \"" + i.Cliente + "\".");
    clientes.push_back(cliente);
  }
  db::TTransaction unidade(dm_.Conexao);
  for (std::size_t n = 0; n < itens.size(); ++n) {
    const TItemPlanilha& i = itens[n];
    core::TComandoFixo& d = dm_.sqlInsertDuplicatas;
    d.ParamByName("HANDLE").SetAsInteger(dm_.CreateID("TNOTADUPLICATA"));
    d.ParamByName("CNUMERO").SetAsString("1");
    // Due 30 days after the shift's day, not after the day of entry.
    d.ParamByName("DVENCIMENTO").SetAsDate(TurnoData().IncDay(30));
    // Must be the shift's day, since kValesDoTurno compares it; with another date the voucher
    // would miss both list and total.
    d.ParamByName("DATA_VENDA").SetAsDate(TurnoData());
    d.ParamByName("NVALOR").SetAsFloat(i.Total);
    d.ParamByName("SALDO").SetAsFloat(i.Total);
    d.ParamByName("FK_CLIENTE").SetAsInteger(clientes[n]);
    d.ParamByName("TIPO").SetAsString("V");
    d.ParamByName("IDUSUARIO").SetAsInteger(dm_.FIDUsuario);
    d.ParamByName("NOMEUSUARIO").SetAsString(dm_.FNomeUsuario);
    d.ParamByName("VALE").SetAsString(i.Vale);
    d.ParamByName("FLAG_ENTRADA").SetAsString("N");
    d.ParamByName("ID_CONTRIBUINTE").SetAsInteger(TurnoEmpresa());
    d.ParamByName("ID_TURNO").SetAsInteger(TurnoId());
    d.ParamByName("ID_PRODUTO").SetAsInteger(i.Produto);
    d.ParamByName("DESCRICAO").SetAsString(i.Descricao);
    d.ParamByName("QTD").SetAsFloat(i.Qtd);
    d.ParamByName("PRECO").SetAsFloat(i.Valor);
    d.ParamByName("PLACA").SetAsString(i.Placa);
    // Text that is not a number becomes 0, and decimals are cut off.
    d.ParamByName("KM").SetAsInteger(static_cast<int>(rtl::StrToFloatDef(i.Km, 0)));
    d.ParamByName("ID_CONTA").SetAsInteger(idConta);
    d.ExecSQL();
  }
  unidade.Commit();
  // After the commit, so the reopened list and the voucher cash line include the new rows.
  AtualizarVales();
}

// Narrows the sales to descriptions containing the text, ignoring case. The filter stays in force
// until the next call; empty text removes it.
void Tdmplanilha::FiltrarProdutos(const std::string& texto) {
  std::string filtro = "ID_TURNO = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE";
  if (!texto.empty()) filtro += " AND UPPER(DESCRICAO) LIKE :PESQUISA" + std::string(db::Dialect::LikeEscape);
  VENDAS_POSTO.Close();
  VENDAS_POSTO.SetFilterSQL(filtro);
  ParametrosTurno(VENDAS_POSTO);
  // PESQUISA exists only when the clause was added, hence the same test again, and only after
  // SetFilterSQL.
  if (!texto.empty()) VENDAS_POSTO.ParamByName("PESQUISA").SetAsString(db::Dialect::LikeContains(rtl::UpperCase(texto)));
  VENDAS_POSTO.Open();
}

// Booked to another account, an entry or exit is listed and printed but not
// counted: the panel says which account is.
std::string Tdmplanilha::ContaDoCaixa() const {
  const rtl::Variant descricao =
      dm_.Conexao.ExecScalar("SELECT DESCRICAO FROM CONTAS WHERE ID = :ID", {{"ID", kContaCaixaTurno}});
  const std::string numero = std::to_string(kContaCaixaTurno);
  const std::string conta = descricao.IsNull() ? numero + " (não cadastrada em Cadastros → Contas)"
                                               : numero + " - " + descricao.AsString();
  return "Conta das entradas e saídas: " + conta;
}

// The statement must use :ID_TURNO and :ID_CONTRIBUINTE, the two parameters bound here.
double Tdmplanilha::Soma(const std::string& sql) const {
  return dm_.Conexao.ExecScalar(sql, ParamsTurno(TurnoId(), TurnoEmpresa())).AsFloat();
}

TTotaisTurno Tdmplanilha::CalcularTotais() const {
  TTotaisTurno t;
  // Set before the early return, so the panel can name the account even without a shift.
  t.Conta = ContaDoCaixa();
  if (!TurnoId()) return t;
  const std::string turno = " WHERE ID_TURNO = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE";
  t.A = Soma("SELECT SUM(VENDAS_VALOR) FROM BICOS_MOVIMENTO" + turno);
  t.B = Soma("SELECT SUM(TOTAL) FROM VENDAS_POSTO" + turno);
  t.C = t.A + t.B;
  const std::string conta = " AND ID_CONTA = " + std::to_string(kContaCaixaTurno);
  t.D = Soma("SELECT SUM(VALOR) FROM CONTAS_POSTO" + turno + conta + " AND TIPO = 'C'");
  t.E = Soma("SELECT SUM(VALOR) FROM CONTAS_POSTO" + turno + conta + " AND TIPO = 'D'");
  t.F = Soma("SELECT SUM(VALOR) FROM DESPESAS_POSTO" + turno);
  // Cash counted less cash expected: with A 1000, B 200, D 50 and E 30, 1220 is expected, so F
  // 1215 gives -5.00. Rounding removes the binary remainders that would keep a balanced shift from
  // being exactly 0.
  t.R = rtl::RoundCents(t.F - (t.A + t.B + t.D - t.E));
  if (t.R == 0) t.R = 0;  // no "-0,00"
  return t;
}

// Marks the shift as closed and books its cash lines in LIVROCAIXA within one transaction, so
// neither is committed without the other.
void Tdmplanilha::Consolidar() {
  const int id = TurnoId();
  if (!id) return;
  db::TConnection& c = dm_.Conexao;
  {
    db::TTransaction t(c);
    db::TParams p = ParamsTurno(id, TurnoEmpresa());
    p.Add("DATA_CONSOLIDA").SetAsDateTime(dm_.sqlDataHojedata().AsDateTime().DateOnly());
    p.Add("ID_USUARIO").SetAsInteger(dm_.FIDUsuario);
    // Only a shift not yet consolidated: a second closing (another station,
    // or the unlocked screen) must not book the cash again.
    const std::int64_t marcados = c.ExecSQL(
        "UPDATE TURNO_MOVIMENTO SET DATA_CONSOLIDA = :DATA_CONSOLIDA, HORA_CONSOLIDA = " +
            c.SQLDialect().CurrentTimestamp() +
            ", ID_USUARIO = :ID_USUARIO WHERE ID = :ID_TURNO AND ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND "
            "DATA_CONSOLIDA IS NULL",
        p);
    // Thrown before the insert and the commit, so a shift that is already closed books nothing.
    if (marcados == 0) throw std::runtime_error(kJaConsolidado);
    // Parameters for the cash book insert. There MIN(X.ID) picks a single payment form when
    // several share a description; a plain join would book the line once for each of them.
    db::TParams q = ParamsTurno(id, TurnoEmpresa());
    q.Add("DATA").SetAsDateTime(TurnoData());
    q.Add("HISTORICO").SetAsString("CONSOLIDAÇÃO CAIXA TURNO " + TurnoNome());
    q.Add("ID_USUARIO").SetAsInteger(dm_.FIDUsuario);
    // Cash lines in table order whose value is positive and whose payment
    // form (same description) has an account.
    c.ExecSQL("INSERT INTO LIVROCAIXA (ID_CAIXA, DATA, HORA, OPERACAO, HISTORICO, ID_CONTA, VALOR, ID_FORMA, "
              "DESC_FORMA, ID_USUARIO) "
              "SELECT :ID_TURNO, :DATA, " +
                  c.SQLDialect().CurrentTimestamp() +
                  ", 'ENTRADA', :HISTORICO, T.ID_CONTA, D.VALOR, T.ID, D.DESCRICAO, :ID_USUARIO "
                  "FROM DESPESAS_POSTO D INNER JOIN TIPOS_PAG T ON T.ID = (SELECT MIN(X.ID) FROM TIPOS_PAG X "
                  "WHERE X.DESCRICAO = D.DESCRICAO) "
                  "WHERE D.ID_TURNO = :ID_TURNO AND D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND D.VALOR > 0 AND "
                  "T.ID_CONTA > 0 ORDER BY D.ID",
              q);
    t.Commit();
  }
  AtualizarPeriodo(id);
}

// Lists the positive cash lines that Consolidar would leave out, because their payment form has no
// account or does not exist. Its conditions mirror that insert, so the two must change together.
std::vector<std::string> Tdmplanilha::FormasSemConta() {
  db::TQuery q(dm_.Conexao);
  q.SetSQL("SELECT D.DESCRICAO FROM DESPESAS_POSTO D WHERE D.ID_TURNO = :ID_TURNO AND "
           "D.ID_CONTRIBUINTE = :ID_CONTRIBUINTE AND D.VALOR > 0 AND NOT EXISTS (SELECT 1 FROM TIPOS_PAG T "
           "WHERE T.ID = (SELECT MIN(X.ID) FROM TIPOS_PAG X WHERE X.DESCRICAO = D.DESCRICAO) AND T.ID_CONTA > 0) "
           "ORDER BY D.ID");
  q.ParamByName("ID_TURNO").SetAsInteger(TurnoId());
  q.ParamByName("ID_CONTRIBUINTE").SetAsInteger(TurnoEmpresa());
  q.Open();
  std::vector<std::string> formas;
  for (q.First(); !q.Eof(); q.Next()) formas.push_back(q.FieldByName("DESCRICAO").AsString());
  return formas;
}

// Recalculates the running balances of one CODIGO and group from a date onwards, starting at the
// last balance before it.
void Tdmplanilha::EncadearSaldos(int codigo, int grupo, rtl::TDateTime desde) {
  db::TConnection& c = dm_.Conexao;
  db::TParams p;
  p.Add("CODIGO").SetAsInteger(codigo);
  p.Add("GRUPO").SetAsInteger(grupo);
  p.Add("DATA").SetAsDateTime(desde);
  const std::string conta = "CODIGO = :CODIGO AND COALESCE(ID_GRUPO_GERAL, 0) = :GRUPO";
  double saldo = c.ExecScalar("SELECT SALDO_ATUAL FROM FINANCEIRO_MOV WHERE " + conta +
                                  " AND DATA < :DATA ORDER BY DATA DESC, ID DESC" + c.SQLDialect().Limit(1),
                              p)
                     .AsFloat();
  db::TQuery linhas(c);
  // The order has to be the exact reverse of the lookup above, or the chain would not continue
  // from the row that supplied the opening balance.
  linhas.SetSQL("SELECT ID, CREDITO, DEBITO FROM FINANCEIRO_MOV WHERE " + conta + " AND DATA >= :DATA ORDER BY DATA, ID");
  linhas.Params() = p;
  linhas.Open();
  for (linhas.First(); !linhas.Eof(); linhas.Next()) {
    db::TParams u;
    u.Add("SALDO_ANT").SetAsFloat(saldo);
    // From a balance of 100, a credit of 50 stores 100 and 150, and a debit of 30 on the next row
    // stores 150 and 120.
    saldo = NumeroDoCampo(linhas, "CREDITO") + saldo - NumeroDoCampo(linhas, "DEBITO");
    u.Add("SALDO_ATUAL").SetAsFloat(saldo);
    u.Add("ID").SetAsInteger(linhas.FieldByName("ID").AsInteger());
    // Written by direct SQL and not through FINANCEIRO_MOV, whose OnPostWritten would start the
    // chain again for each row.
    c.ExecSQL("UPDATE FINANCEIRO_MOV SET SALDO_ANT = :SALDO_ANT, SALDO_ATUAL = :SALDO_ATUAL WHERE ID = :ID", u);
  }
}

}  // namespace fuel
