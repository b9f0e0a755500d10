// Numbering, audit trail and function log of the main data module.

#include "core/Numerador.h"
#include "core/TrilhaAuditoria.h"
#include "core/dm.h"

namespace core {

std::int64_t Tdm::CreateID(const std::string& vTabela) { return TNumerador::CreateID(Conexao, vTabela); }

void Tdm::Auditoria(db::TDataSet& vDataSet, const std::string& Chave) { trilha_->Auditoria(vDataSet, Chave); }

void Tdm::AuditoriaExclusao(db::TDataSet& vDataSet, const std::string& Chave) {
  trilha_->AuditoriaExclusao(vDataSet, Chave);
}

void Tdm::GravarAuditoria(db::TDataSet& vDataSet, const std::optional<std::string>& Chave) {
  trilha_->GravarAuditoria(vDataSet, Chave);
}

void Tdm::AuditarTabela(db::TDataSet& vDataSet, std::function<std::string(db::TDataSet&)> Chave) {
  trilha_->AuditarTabela(vDataSet, std::move(Chave));
}

void Tdm::GravarAuditoriaPendente() { trilha_->GravarAuditoriaPendente(); }

void Tdm::Log(const std::string& Funcao, int ID_FUNCAO, int ID_USUARIO, const std::string& NOMEUSUARIO) {
  trilha_->Log(Funcao, ID_FUNCAO, ID_USUARIO, NOMEUSUARIO);
}

}  // namespace core
