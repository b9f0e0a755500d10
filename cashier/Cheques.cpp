/*
 * Builds the list condition for received cheques, checks a movement date, and books deposits and
 * returns of marked cheques. Both bookings take one cheque per transaction: the marked row is
 * read, an UPDATE repeating the mark and the not-yet-processed test claims it, and the dependent
 * rows are written before the commit. When that UPDATE touches no row the cheque is skipped and
 * not counted. A return finds the deposit's cash-book rows by cheque ID, so every row written for
 * a cheque must carry it.
 */
#include "cashier/Cheques.h"

#include <stdexcept>

#include "cashier/FormasCupom.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace cashier {

namespace {

struct TCheque {
  int Id = 0;
  std::string Conta, Numero;
  double Valor = 0;
  int Cliente = 0;
  // Kept as a Variant so that a NULL cheque date survives until DevolverCheques, which then stores
  // a NULL sale date.
  rtl::Variant DataCheque;
};

// Gives nothing when the cheque does not exist or has lost its mark, and callers then skip it.
// Reading claims nothing: another station may still process the cheque before the caller's UPDATE.
std::optional<TCheque> LerMarcado(core::Tdm& dm, int id) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT ID, CONTA, CHEQUE, VALOR, ID_CLIENTE, DATA_CHEQUE FROM CHEQUES WHERE ID = :ID AND FLAG = 'S'");
  q.ParamByName("ID").SetAsInteger(id);
  q.SetFieldType("DATA_CHEQUE", db::TFieldType::Date);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  TCheque c;
  c.Id = id;
  c.Conta = q.FieldByName("CONTA").AsString();
  c.Numero = q.FieldByName("CHEQUE").AsString();
  c.Valor = q.FieldByName("VALOR").AsFloat();
  c.Cliente = static_cast<int>(q.FieldByName("ID_CLIENTE").AsInteger());
  c.DataCheque = q.FieldByName("DATA_CHEQUE").Value();
  return c;
}

std::string Descricao(const TCheque& c, const char* acao) {
  return std::string(acao) + c.Numero + " CONTA: " + c.Conta + " VALOR: " + rtl::FormatFloat("###,###,##0.00", c.Valor);
}

// MIN over no matching row yields NULL, which Lancar stores as a NULL ID_FORMA. Among several
// matching tenders the lowest ID is taken.
rtl::Variant FormaCheque(core::Tdm& dm) {
  return dm.Conexao.ExecScalar("SELECT MIN(ID) FROM TIPOS_PAG WHERE UPPER(DESCRICAO) = 'CHEQUE'");
}

// Writes one cash-book row and leaves the commit to the caller. DATA is the movement date passed
// in while HORA comes from the database clock, so a back-dated movement shows two different days.
void Lancar(core::Tdm& dm, int cheque, rtl::TDateTime data, const std::string& operacao, const std::string& historico,
            int conta, double valor, const rtl::Variant& forma) {
  db::TParams p;
  p.Add("ID_CHEQUE").SetAsInteger(cheque);
  p.Add("DATA").SetAsDateTime(data);
  p.Add("OPERACAO").SetAsString(operacao);
  p.Add("HISTORICO").SetAsString(historico);
  p.Add("ID_CONTA").SetAsInteger(conta);
  p.Add("VALOR").SetAsFloat(valor);
  if (forma.IsNull())
    p.Add("ID_FORMA").Clear(db::TFieldType::Integer);
  else
    p.Add("ID_FORMA").SetAsInteger(forma.AsInteger());
  p.Add("ID_USUARIO").SetAsInteger(dm.FIDUsuario);
  dm.Conexao.ExecSQL("INSERT INTO LIVROCAIXA (ID_CHEQUE, DATA, HORA, OPERACAO, HISTORICO, ID_CONTA, VALOR, ID_FORMA, "
                     "DESC_FORMA, ID_USUARIO) VALUES (:ID_CHEQUE, :DATA, " +
                         dm.Conexao.SQLDialect().CurrentTimestamp() +
                         ", :OPERACAO, :HISTORICO, :ID_CONTA, :VALOR, :ID_FORMA, 'CHEQUE', :ID_USUARIO)",
                     p);
}

// The cash-book rows of the cheque's deposit, each answered by the opposite operation.
void EstornarLancamentos(core::Tdm& dm, int cheque, rtl::TDateTime data) {
  db::TQuery q(dm.Conexao);
  q.SetSQL("SELECT OPERACAO, HISTORICO, ID_CONTA, VALOR, ID_FORMA FROM LIVROCAIXA WHERE ID_CHEQUE = :ID ORDER BY ID");
  q.ParamByName("ID").SetAsInteger(cheque);
  q.Open();
  struct TLanc {
    std::string Operacao, Historico;
    int Conta;
    double Valor;
    rtl::Variant Forma;
  };
  // The rows are copied out and the query closed before the first insert, because Lancar adds rows
  // with this same ID_CHEQUE to the table being read.
  std::vector<TLanc> lancamentos;
  for (q.First(); !q.Eof(); q.Next())
    lancamentos.push_back({q.FieldByName("OPERACAO").AsString(), q.FieldByName("HISTORICO").AsString(),
                           static_cast<int>(q.FieldByName("ID_CONTA").AsInteger()), q.FieldByName("VALOR").AsFloat(),
                           q.FieldByName("ID_FORMA").Value()});
  q.Close();
  // A deposit of 100 into account 5 left ENTRADA 100 in 5 and SAÍDA 100 in 1; this adds SAÍDA 100
  // in 5 and ENTRADA 100 in 1, so both net to zero. A cheque without cash-book rows gets none
  // here.
  for (const TLanc& l : lancamentos)
    Lancar(dm, cheque, data, l.Operacao == "ENTRADA" ? "SAÍDA" : "ENTRADA", "ESTORNO " + l.Historico, l.Conta,
           l.Valor, l.Forma);
}

}  // namespace

std::string CondicaoCheques(const TFiltroCheques& f, db::TParams& params) {
  std::string c = "ID IS NOT NULL";
  if (f.Cliente > 0) {
    c += " AND ID_CLIENTE = :ID_CLIENTE";
    params.Add("ID_CLIENTE").SetAsInteger(f.Cliente);
  }
  if (f.Data1) {
    // The period is tested against the date that belongs to the situation; for open cheques and
    // for the unfiltered list that is the cheque's own date.
    const char* coluna = f.Situacao == "COMPENSADO"  ? "DATA_DEPOSITO"
                         : f.Situacao == "DEVOLVIDO" ? "DATA_DEVOLUCAO"
                                                     : "DATA_CHEQUE";
    c += std::string(" AND ") + coluna + " BETWEEN :DATA1 AND :DATA2";
    params.Add("DATA1").SetAsDate(f.Data1->DateOnly());
    // Without a last date the period is the single day Data1. A last date without a first one has
    // no effect.
    params.Add("DATA2").SetAsDate(f.Data2.value_or(*f.Data1).DateOnly());
  }
  // A cheque deposited and later returned has both dates and is listed as DEVOLVIDO, not as
  // COMPENSADO. Any other situation text adds no condition.
  if (f.Situacao == "EM ABERTO")
    c += " AND DATA_DEPOSITO IS NULL AND DATA_DEVOLUCAO IS NULL";
  else if (f.Situacao == "COMPENSADO")
    c += " AND DATA_DEPOSITO IS NOT NULL AND DATA_DEVOLUCAO IS NULL";
  else if (f.Situacao == "DEVOLVIDO")
    c += " AND DATA_DEVOLUCAO IS NOT NULL";
  return c;
}

std::string RecusaDataMovimento(const std::optional<rtl::TDateTime>& data, rtl::TDateTime hoje) {
  if (!data || data->DateOnly().Value() == 0) return "Favor informar a data de movimento.";
  const rtl::TDateTime dia = data->DateOnly(), limite = hoje.DateOnly();
  // Both ends are allowed: with today at 31 March, 1 March passes and the last day of February is
  // refused.
  if (dia > limite || dia < limite.IncDay(-30)) return "Data movimento inválida.";
  return {};
}

int DepositarCheques(core::Tdm& dm, const std::vector<int>& ids, rtl::TDateTime data, int conta) {
  const rtl::Variant forma = FormaCheque(dm);
  int depositados = 0;
  for (int id : ids) {
    db::TTransaction transacao(dm.Conexao);
    const std::optional<TCheque> c = LerMarcado(dm, id);
    if (!c) continue;
    db::TParams p;
    p.Add("DATA").SetAsDate(data.DateOnly());
    p.Add("ID").SetAsInteger(id);
    // The conditions are tested again in the write itself, so a cheque processed since LerMarcado
    // gives a count of 0 and no cash-book rows.
    if (dm.Conexao.ExecSQL("UPDATE CHEQUES SET DATA_DEPOSITO = :DATA, FLAG = 'N' "
                           "WHERE ID = :ID AND FLAG = 'S' AND DATA_DEPOSITO IS NULL",
                           p) == 0)
      continue;  // deposited already, here or by another station
    const std::string historico = "DEPÓSITO DE CHEQUE CONTA: " + c->Conta + " CHEQUE: " + c->Numero;
    Lancar(dm, id, data.DateOnly(), "ENTRADA", historico, conta, c->Valor, forma);
    Lancar(dm, id, data.DateOnly(), "SAÍDA", historico, 1, c->Valor, forma);
    transacao.Commit();
    ++depositados;
    // Logged after the commit, so a cheque whose booking failed leaves no entry saying it was
    // deposited.
    dm.Log(Descricao(*c, "CHEQUE DEPOSITADO: "), 0, dm.FIDUsuario, dm.FNomeUsuario);
  }
  return depositados;
}

int DevolverCheques(core::Tdm& dm, const std::vector<int>& ids, rtl::TDateTime data) {
  // This pass runs over the whole list before the first write; checking inside the loop below
  // would leave earlier cheques already committed when the exception comes.
  for (int id : ids)
    if (const std::optional<TCheque> c = LerMarcado(dm, id); c && c->Cliente == 0)
      throw std::runtime_error("Favor informar o cliente do Cheque: " + c->Numero);
  int devolvidos = 0;
  for (int id : ids) {
    db::TTransaction transacao(dm.Conexao);
    const std::optional<TCheque> c = LerMarcado(dm, id);
    // The customer is tested again because the cheque is read afresh and may have changed since
    // the first pass.
    if (!c || c->Cliente == 0) continue;
    // The receivable's key is drawn first because the cheque row stores it in ID_VALE, linking the
    // two records.
    const std::int64_t vale = dm.CreateID("TNOTADUPLICATA");
    db::TParams p;
    p.Add("DATA").SetAsDate(data.DateOnly());
    p.Add("VALE").SetAsInteger(vale);
    p.Add("ID").SetAsInteger(id);
    if (dm.Conexao.ExecSQL("UPDATE CHEQUES SET DATA_DEVOLUCAO = :DATA, ID_VALE = :VALE, FLAG = 'N' "
                           "WHERE ID = :ID AND FLAG = 'S' AND DATA_DEVOLUCAO IS NULL",
                           p) == 0)
      continue;  // returned already, here or by another station
    db::TParams t;
    t.Add("HANDLE").SetAsInteger(vale);
    t.Add("DVENCIMENTO").SetAsDate(data.DateOnly());
    if (c->DataCheque.IsNull())
      t.Add("DATA_VENDA").Clear(db::TFieldType::Date);
    else
      t.Add("DATA_VENDA").SetAsDate(c->DataCheque.AsDateTime());
    // The statement uses :VALOR for both NVALOR and SALDO, so the receivable starts with its full
    // amount outstanding.
    t.Add("VALOR").SetAsFloat(c->Valor);
    t.Add("FK_CLIENTE").SetAsInteger(c->Cliente);
    t.Add("IDUSUARIO").SetAsInteger(dm.FIDUsuario);
    t.Add("NOMEUSUARIO").SetAsString(dm.FNomeUsuario);
    dm.Conexao.ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, DATA_VENDA, NVALOR, SALDO, "
                       "FK_CLIENTE, TIPO, IDUSUARIO, NOMEUSUARIO, VALE, FLAG_ENTRADA) VALUES (:HANDLE, '1', "
                       ":DVENCIMENTO, :DATA_VENDA, :VALOR, :VALOR, :FK_CLIENTE, 'V', :IDUSUARIO, :NOMEUSUARIO, "
                       "'CHEQUE', 'N')",
                       t);
    EstornarLancamentos(dm, id, data.DateOnly());
    RegistrarReplicacao(dm, std::to_string(vale), "I", "TNOTADUPLICATA", "HANDLE");
    transacao.Commit();
    ++devolvidos;
    dm.Log(Descricao(*c, "CHEQUE DEVOLVIDO: "), 0, dm.FIDUsuario, dm.FNomeUsuario);
  }
  return devolvidos;
}

}  // namespace cashier
