/*
 * Records who changed which field, in two stages, so that a saved change keeps its audit rows even
 * when the audit database fails afterwards. Auditoria or AuditoriaExclusao prepares the rows in
 * memory before the change, and GravarAuditoria puts them in a queue table on the business
 * database, within the change's own transaction if one is open. GravarAuditoriaPendente later
 * moves the queue to the audit database. AuditarTabela ties these steps to a dataset's events, and
 * Log writes function-use entries straight to the audit database.
 */
#include "core/TrilhaAuditoria.h"

#include "core/dm.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

// Shared by both INSERT statements and by the DELETE that empties the queue; the VALUES lists must
// follow this order.
constexpr const char* kColunas =
    "TABELA, CAMPO, VALOR_ANTERIOR, VALOR_ALTERADO, DATA, HORA, USUARIO, CHAVE, OPERACAO";

// A value as the station shows it (Brazilian numbers and dates); null stays null.
rtl::Variant Texto(const db::TField& campo, const rtl::Variant& valor) {
  if (valor.IsNull()) return {};
  if (const rtl::Blob* b = valor.Get<rtl::Blob>())
    return "(" + std::to_string(b->size()) + " bytes)";  // binary data is not text
  if (const rtl::TDateTime* dt = valor.Get<rtl::TDateTime>()) {
    // A field that holds both date and time matches neither case and falls through to AsString.
    if (campo.DataType() == db::TFieldType::Date) return rtl::DateToStr(*dt);
    if (campo.DataType() == db::TFieldType::Time) return rtl::TimeToStr(*dt);
  }
  return valor.AsString();
}

// The audit columns have fixed widths; a longer text must not make the
// change it describes fail.
std::string Cortado(const std::string& texto, std::size_t largura) {
  // Measured in characters, not bytes, so an accented letter is never split in two.
  return rtl::Utf8Length(texto) <= largura ? texto : rtl::Utf8Left(texto, largura);
}

// A null and an empty text read alike on the screen: a field going from one
// to the other has not changed for the user.
bool MesmoValor(const rtl::Variant& a, const rtl::Variant& b) {
  const auto vazio = [](const rtl::Variant& v) {
    const std::string* texto = v.Get<std::string>();
    // Only null and empty text count as blank: a number going from null to 0 is still a change.
    return v.IsNull() || (texto && texto->empty());
  };
  return a == b || (vazio(a) && vazio(b));
}

void SetTextoOuNulo(db::TParam& p, const rtl::Variant& v) {
  // The null is given a type, as the parameter has no value to take one from.
  if (v.IsNull()) p.Clear(db::TFieldType::String);
  else p.SetAsString(v.AsString());
}

}  // namespace

bool TTrilhaAuditoria::Ativa() const { return dm_.FAuditoria; }

void TTrilhaAuditoria::ExigirBaseAuditoria() const {
  // Refused before the change is made: a change must not stand without its rows.
  if (!dm_.ConnAuditoria.Connected())
    throw db::EDatabaseError("A base de auditoria não está disponível; a alteração não foi gravada");
}

rtl::TDateTime TTrilhaAuditoria::DataNegocio() const {
  // The business date is read once and reused while the dataset stays open; it is not refreshed
  // for each change.
  if (!dm_.sqlDataHoje.Active()) dm_.LerDataHoje();
  return dm_.sqlDataHojedata().AsDateTime();
}

TTrilhaAuditoria::Linha TTrilhaAuditoria::NovaLinha(const db::TDataSet& ds, const db::TField& campo,
                                                    const std::string& chave,
                                                    const char* operacao) const {
  // Fills what the rows of one record share, plus the field name; the caller adds the values and
  // the date.
  Linha l;
  l.Tabela = Cortado(ds.Name(), 50);
  l.Campo = Cortado(campo.FieldName(), 60);
  l.Usuario = Cortado(dm_.FNomeUsuario, 50);
  l.Chave = Cortado(chave, 200);
  l.Operacao = operacao;
  return l;
}

void TTrilhaAuditoria::Auditoria(db::TDataSet& vDataSet, const std::string& Chave) {
  // Rows left by an earlier post that failed must not be written together with this one, so they
  // go even when auditing is off.
  preparadas_.erase(&vDataSet);
  if (!Ativa()) return;
  ExigirBaseAuditoria();
  const bool inclusao = vDataSet.State() == db::TDataSetState::Insert;
  const char* operacao = inclusao ? kInclusao : kAlteracao;
  const rtl::TDateTime data = DataNegocio();
  std::vector<Linha> linhas;
  for (int i = 0; i < vDataSet.FieldCount(); ++i) {
    const db::TField& campo = vDataSet.Fields(i);
    // A new record has no earlier values, so each filled field is compared with null: three fields
    // with one left blank give two rows.
    const rtl::Variant anterior = inclusao ? rtl::Variant() : campo.OldValue();
    const rtl::Variant atual = campo.Value();
    if (MesmoValor(anterior, atual)) continue;
    Linha l = NovaLinha(vDataSet, campo, Chave, operacao);
    l.Anterior = Texto(campo, anterior);
    l.Alterado = Texto(campo, atual);
    l.Data = data;
    linhas.push_back(std::move(l));
  }
  // Kept under the dataset's address until GravarAuditoria collects them, so the same dataset
  // object must be passed there.
  preparadas_[&vDataSet] = std::move(linhas);
}

void TTrilhaAuditoria::AuditoriaExclusao(db::TDataSet& vDataSet, const std::string& Chave) {
  preparadas_.erase(&vDataSet);
  if (!Ativa()) return;
  ExigirBaseAuditoria();
  const rtl::TDateTime data = DataNegocio();
  std::vector<Linha> linhas;
  // Unlike Auditoria, no field is skipped: deleting a record of 12 fields prepares 12 rows, blank
  // ones included, which keeps the whole record on the trail.
  for (int i = 0; i < vDataSet.FieldCount(); ++i) {
    const db::TField& campo = vDataSet.Fields(i);
    Linha l = NovaLinha(vDataSet, campo, Chave, kExclusao);
    l.Anterior = Texto(campo, campo.OldValue());
    l.Alterado = Texto(campo, campo.Value());
    l.Data = data;
    linhas.push_back(std::move(l));
  }
  preparadas_[&vDataSet] = std::move(linhas);
}

std::size_t TTrilhaAuditoria::Preparadas(const db::TDataSet& vDataSet) const {
  auto it = preparadas_.find(&vDataSet);
  return it == preparadas_.end() ? 0 : it->second.size();
}

void TTrilhaAuditoria::GravarAuditoria(db::TDataSet& vDataSet, const std::optional<std::string>& chave) {
  auto it = preparadas_.find(&vDataSet);
  if (it == preparadas_.end()) return;
  std::vector<Linha> linhas = std::move(it->second);
  // Removed before the write, so a second call for the same change finds nothing and cannot queue
  // the rows twice.
  preparadas_.erase(it);
  if (linhas.empty() || !Ativa()) return;
  // A key given now replaces the one computed before the post, when a key assigned during the
  // insert was not yet known. A deletion passes none and keeps the key read while the record still
  // existed.
  if (chave)
    for (Linha& l : linhas) l.Chave = Cortado(*chave, 200);
  {
    // Queued on the business database: inside the change's transaction they
    // stand or fall with it; a record's rows go in whole or not at all.
    db::TTransaction t(dm_.Conexao);
    Inserir(dm_.Conexao, "AUDITORIA_PENDENTE", linhas);
    t.Commit();
  }
  // Does nothing while an outer transaction is open; the rows then wait for a later call, such as
  // the one in AfterPost.
  MoverPendentes();
}

bool TTrilhaAuditoria::MoverPendentes() noexcept {
  try {
    GravarAuditoriaPendente();
    // Also true when nothing was moved, because auditing is off, a transaction is open or the
    // queue is empty.
    return true;
  } catch (...) {
    // The rows stay queued and move with the next audit or log write, or at
    // the next start: the change they describe is saved.
    return false;
  }
}

// Before the change the rows are prepared, once it is written they are queued, and afterwards the
// queue is moved. The handlers hold this object's address and their own copy of `chave`, so the
// object must outlive the dataset's use of them.
void TTrilhaAuditoria::AuditarTabela(db::TDataSet& ds, std::function<std::string(db::TDataSet&)> chave) {
  ds.BeforePost = [this, chave](db::TDataSet& d) { Auditoria(d, chave(d)); };
  ds.OnPostWritten = [this, chave](db::TDataSet& d) { GravarAuditoria(d, chave(d)); };
  ds.AfterPost = [this](db::TDataSet&) { MoverPendentes(); };
  ds.BeforeDelete = [this, chave](db::TDataSet& d) { AuditoriaExclusao(d, chave(d)); };
  ds.OnDeleteWritten = [this](db::TDataSet& d) { GravarAuditoria(d); };
  ds.AfterDelete = [this](db::TDataSet&) { MoverPendentes(); };
}

void TTrilhaAuditoria::Inserir(db::TConnection& conexao, const char* tabela,
                               const std::vector<Linha>& linhas) {
  // The table name goes into the SQL as text, so it must be a constant of the program. HORA is the
  // database's own timestamp, not a parameter.
  db::TQuery q(conexao, tabela);
  q.SetSQL(std::string("INSERT INTO ") + tabela + " (" + kColunas +
           ") VALUES (:TABELA, :CAMPO, :VALOR_ANTERIOR, :VALOR_ALTERADO, :DATA, " +
           conexao.SQLDialect().CurrentTimestamp() + ", :USUARIO, :CHAVE, :OPERACAO)");
  for (const Linha& l : linhas) {
    q.ParamByName("TABELA").SetAsString(l.Tabela);
    q.ParamByName("CAMPO").SetAsString(l.Campo);
    SetTextoOuNulo(q.ParamByName("VALOR_ANTERIOR"), l.Anterior);
    SetTextoOuNulo(q.ParamByName("VALOR_ALTERADO"), l.Alterado);
    q.ParamByName("DATA").SetAsDate(l.Data);
    q.ParamByName("USUARIO").SetAsString(l.Usuario);
    q.ParamByName("CHAVE").SetAsString(l.Chave);
    q.ParamByName("OPERACAO").SetAsString(l.Operacao);
    q.ExecSQL();
  }
}

void TTrilhaAuditoria::GravarAuditoriaPendente() {
  // Inside an open transaction the change could still be rolled back after its rows had been
  // committed to the audit database, which is a separate connection.
  if (!Ativa() || dm_.Conexao.InTransaction()) return;
  const db::Dialect& dialeto = dm_.Conexao.SQLDialect();
  // With an empty queue this one read spares the DELETE and both transactions.
  if (dm_.Conexao.ExecScalar("SELECT ID FROM AUDITORIA_PENDENTE" + dialeto.Limit(1)).IsNull()) return;

  // Taken out and written in one go: a concurrent station's DELETE waits for
  // this one and then finds nothing, and a failure leaves the queue whole.
  db::TTransaction principal(dm_.Conexao);
  db::TQuery fila(dm_.Conexao, "AUDITORIA_PENDENTE");
  fila.SetSQL(std::string("DELETE FROM AUDITORIA_PENDENTE RETURNING ID, ") + kColunas);
  fila.SetFieldType("DATA", db::TFieldType::Date);
  fila.SetFieldType("HORA", db::TFieldType::DateTime);
  fila.Open();
  // DELETE ... RETURNING promises no order; sorting by ID writes the rows in the order they were
  // queued.
  fila.SetIndexFieldNames("ID");

  db::TTransaction auditoria(dm_.ConnAuditoria);
  db::TQuery q(dm_.ConnAuditoria, "AUDITORIA");
  q.SetSQL(std::string("INSERT INTO AUDITORIA (") + kColunas +
           ") VALUES (:TABELA, :CAMPO, :VALOR_ANTERIOR, :VALOR_ALTERADO, :DATA, :HORA, :USUARIO, "
           ":CHAVE, :OPERACAO)");
  for (fila.First(); !fila.Eof(); fila.Next()) {
    q.ParamByName("TABELA").SetAsString(fila.FieldByName("TABELA").AsString());
    q.ParamByName("CAMPO").SetAsString(fila.FieldByName("CAMPO").AsString());
    SetTextoOuNulo(q.ParamByName("VALOR_ANTERIOR"), fila.FieldByName("VALOR_ANTERIOR").Value());
    SetTextoOuNulo(q.ParamByName("VALOR_ALTERADO"), fila.FieldByName("VALOR_ALTERADO").Value());
    q.ParamByName("DATA").SetAsDate(fila.FieldByName("DATA").AsDateTime());
    // The time stored when the row was queued, so a late move does not alter when the change
    // happened.
    q.ParamByName("HORA").SetAsDateTime(fila.FieldByName("HORA").AsDateTime());
    q.ParamByName("USUARIO").SetAsString(fila.FieldByName("USUARIO").AsString());
    q.ParamByName("CHAVE").SetAsString(fila.FieldByName("CHAVE").AsString());
    q.ParamByName("OPERACAO").SetAsString(fila.FieldByName("OPERACAO").AsString());
    q.ExecSQL();
  }
  // The audit side commits first. In the reverse order, a failure between the two commits would
  // lose rows already gone from the queue; this way they remain queued and are written again by
  // the next move.
  auditoria.Commit();
  principal.Commit();
}

void TTrilhaAuditoria::Log(const std::string& Funcao, int ID_FUNCAO, int ID_USUARIO,
                           const std::string& NOMEUSUARIO) {
  if (!Ativa()) return;
  // Called directly and not through MoverPendentes, so a failure to move the queue reaches the
  // caller and the log entry is not written.
  GravarAuditoriaPendente();
  const rtl::TDateTime data = DataNegocio();
  // The time is read again for each entry, while the date may come from the dataset already open.
  dm_.LerHoraHoje();
  const rtl::TDateTime hora = dm_.sqlHoraHojehora().AsDateTime();
  db::TQuery q(dm_.ConnAuditoria, "LOG");
  q.SetSQL(
      "INSERT INTO LOG (FUNCAO, ID_FUNCAO, ID_USUARIO, NOMEUSUARIO, DATA, HORA) "
      "VALUES (:FUNCAO, :ID_FUNCAO, :ID_USUARIO, :NOMEUSUARIO, :DATA, :HORA)");
  // Longer texts are cut to the column width so that they cannot make the entry fail.
  q.ParamByName("FUNCAO").SetAsString(Cortado(Funcao, kLarguraFuncao));
  q.ParamByName("ID_FUNCAO").SetAsInteger(ID_FUNCAO);
  q.ParamByName("ID_USUARIO").SetAsInteger(ID_USUARIO);
  q.ParamByName("NOMEUSUARIO").SetAsString(Cortado(NOMEUSUARIO, 50));
  q.ParamByName("DATA").SetAsDate(data);
  q.ParamByName("HORA").SetAsDateTime(hora);
  q.ExecSQL();
}

}  // namespace core
