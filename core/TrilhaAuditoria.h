#pragma once
// The audit trail (AUDITORIA: one row per changed field of a record posted
// or deleted through a direct table) and the function log (LOG), both in the
// audit database. Nothing is written while the audit database is closed
// (Tdm::FAuditoria clear).
//
// Audit rows describe committed changes only, and a committed change always
// has its rows. Auditoria and AuditoriaExclusao, called from a before-post or
// before-delete event, only prepare the rows of the record; GravarAuditoria,
// called once the row is written, queues them in AUDITORIA_PENDENTE on the
// business database. AuditarTabela wires a dataset so that the queueing runs
// inside the transaction of the write itself (the dataset's OnPostWritten
// and OnDeleteWritten events): the change and its rows commit together or
// not at all. Once no transaction is open, GravarAuditoriaPendente moves the
// queue to AUDITORIA (after each audited post or delete, before every later
// audit or log write, and at start-up); when the audit database fails then,
// the rows stay queued and the saved change is not reported as failed.
// A post refused by a check after Auditoria never reaches its write: its
// prepared rows are dropped by the next Auditoria of the dataset.
// While the audit trail is on, a post or delete is refused when the audit
// database cannot be reached.
//
//   dm.AuditarTabela(ds, [](db::TDataSet& d) { return "ID: " + d.FieldByName("ID").AsString(); });

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Variant.h"

namespace core {

class Tdm;

class TTrilhaAuditoria {
public:
  static constexpr const char* kInclusao = "INCLUSÃO";
  static constexpr const char* kAlteracao = "ALTERAÇÃO";
  static constexpr const char* kExclusao = "EXCLUSÃO";
  // The characters a LOG row's FUNCAO keeps; a longer text is cut there.
  static constexpr std::size_t kLarguraFuncao = 500;

  explicit TTrilhaAuditoria(Tdm& dm) : dm_(dm) {}

  // Before post: one row per field (calculated fields included) whose value
  // differs from the one before the edit; a new record gives one row per
  // field that received a value. A null and an empty text count as equal.
  void Auditoria(db::TDataSet& vDataSet, const std::string& Chave);
  // Before delete: one row per field, whatever its value.
  void AuditoriaExclusao(db::TDataSet& vDataSet, const std::string& Chave);
  // Once the row is written: queues the rows prepared for the dataset (in
  // the open transaction, if any) and, outside a transaction, moves the
  // queue. `chave` replaces their key text (a new record's key is known only now).
  void GravarAuditoria(db::TDataSet& vDataSet, const std::optional<std::string>& chave = {});
  // Sets the dataset's post and delete events to audit it with that key text.
  void AuditarTabela(db::TDataSet& ds, std::function<std::string(db::TDataSet&)> chave);
  // GravarAuditoriaPendente without raising: false when the rows stay queued.
  bool MoverPendentes() noexcept;
  // Moves the queued rows of committed transactions to AUDITORIA; nothing
  // while a transaction is open on the business database.
  void GravarAuditoriaPendente();

  // One LOG row; DATA the business date, HORA the server time read now.
  void Log(const std::string& Funcao, int ID_FUNCAO, int ID_USUARIO, const std::string& NOMEUSUARIO);

  // Rows prepared and not yet written (for the dataset).
  std::size_t Preparadas(const db::TDataSet& vDataSet) const;

private:
  struct Linha {
    std::string Tabela, Campo;
    rtl::Variant Anterior, Alterado;  // text or null
    rtl::TDateTime Data;
    std::string Usuario, Chave, Operacao;
  };

  bool Ativa() const;
  void ExigirBaseAuditoria() const;
  rtl::TDateTime DataNegocio() const;
  Linha NovaLinha(const db::TDataSet& ds, const db::TField& campo, const std::string& chave,
                  const char* operacao) const;
  void Inserir(db::TConnection& conexao, const char* tabela, const std::vector<Linha>& linhas);

  Tdm& dm_;
  std::map<const db::TDataSet*, std::vector<Linha>> preparadas_;
};

}  // namespace core
