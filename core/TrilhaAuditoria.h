#pragma once
// The audit trail (AUDITORIA: one row per changed field of a record posted
// or deleted through a direct table) and the function log (LOG), both in the
// audit database. Nothing is written while the audit database is closed
// (Tdm::FAuditoria clear).
//
// Audit rows describe committed changes only. Auditoria and
// AuditoriaExclusao, called from a before-post or before-delete event, only
// prepare the rows of the record; GravarAuditoria, called from the
// after-post or after-delete event, writes them:
//   - outside a transaction the change is already committed, so the rows go
//     straight to AUDITORIA;
//   - inside a transaction of the business database they go to its queue
//     AUDITORIA_PENDENTE in that same transaction, so they vanish with a
//     roll-back, and GravarAuditoriaPendente moves them to AUDITORIA once
//     no transaction is open (it runs before every later audit or log write).
// A post refused by a check after Auditoria never reaches its after-post
// event: its prepared rows are dropped by the next Auditoria of the dataset.
// While the audit trail is on, a post or delete is refused when the audit
// database cannot be reached.
//
//   ds.BeforePost = [&](db::TDataSet& d) { dm.Auditoria(d, "ID: " + d.FieldByName("ID").AsString()); };
//   ds.AfterPost = [&](db::TDataSet& d) { dm.GravarAuditoria(d); };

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

  explicit TTrilhaAuditoria(Tdm& dm) : dm_(dm) {}

  // Before post: one row per field (calculated fields included) whose value
  // differs from the one before the edit; a new record gives one row per
  // field that received a value.
  void Auditoria(db::TDataSet& vDataSet, const std::string& Chave);
  // Before delete: one row per field, whatever its value.
  void AuditoriaExclusao(db::TDataSet& vDataSet, const std::string& Chave);
  // After the post or delete: writes the rows prepared for the dataset.
  // `chave` replaces their key text (a new record's key is known only now).
  void GravarAuditoria(db::TDataSet& vDataSet, const std::optional<std::string>& chave = {});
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
