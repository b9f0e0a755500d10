// Numbering, audit trail and function log of the main data module.

#include "core/Exec.h"
#include "core/Numerador.h"
#include "core/TrilhaAuditoria.h"
#include "core/dm.h"
#include "platform/rtl/Strings.h"

namespace core {

std::int64_t Tdm::CreateID(const std::string& vTabela) { return TNumerador::CreateID(Conexao, vTabela); }

void Tdm::Auditoria(db::TDataSet& vDataSet, const std::string& Chave) { trilha_->Auditoria(vDataSet, Chave); }

void Tdm::AuditoriaExclusao(db::TDataSet& vDataSet, const std::string& Chave) {
  trilha_->AuditoriaExclusao(vDataSet, Chave);
}

void Tdm::GravarAuditoria(db::TDataSet& vDataSet, const std::optional<std::string>& Chave) {
  trilha_->GravarAuditoria(vDataSet, Chave);
}

// ConfigurarTabelasCaixa registers its tables here; the function given with each one builds the
// text that names a row, such as "CAIXA: 12, BICO:3".
void Tdm::AuditarTabela(db::TDataSet& vDataSet, std::function<std::string(db::TDataSet&)> Chave) {
  trilha_->AuditarTabela(vDataSet, std::move(Chave));
}

void Tdm::GravarAuditoriaPendente() { trilha_->GravarAuditoriaPendente(); }

void Tdm::Log(const std::string& Funcao, int ID_FUNCAO, int ID_USUARIO, const std::string& NOMEUSUARIO) {
  trilha_->Log(Funcao, ID_FUNCAO, ID_USUARIO, NOMEUSUARIO);
}

void Tdm::LogOperacao(int ID_FUNCAO, const std::string& Operacao, const std::string& Documento,
                      const std::string& Resultado, const std::string& LiberadoPor) {
  // A station without a configured name is logged under its computer's name.
  const std::string estacao = vNomeEstacao.empty() ? TExec::NomePC() : vNomeEstacao;
  const std::string inicio = Operacao + ": " + Documento + " - ESTAÇÃO " + estacao + " - ";
  const std::string fim = LiberadoPor.empty() ? std::string() : " - LIBERADO POR " + LiberadoPor;
  const std::size_t fixo = rtl::Utf8Length(inicio) + rtl::Utf8Length(fim);
  // Only Resultado is shortened, so the operation, document, station and releasing user stay
  // whole. Were the column 100 wide and the fixed parts 70, 30 characters of Resultado would
  // remain. The comparison comes first because the subtraction is unsigned and would wrap to a
  // huge width; with no room left, Resultado is dropped entirely. Lengths count characters, not
  // bytes: "ESTAÇÃO" is 7, though it takes 9 bytes in UTF-8.
  const std::size_t largura = fixo < TTrilhaAuditoria::kLarguraFuncao ? TTrilhaAuditoria::kLarguraFuncao - fixo : 0;
  try {
    Log(inicio + rtl::Utf8Left(Resultado, largura) + fim, ID_FUNCAO, FIDUsuario, FNomeUsuario);
  } catch (const std::exception& e) {
    // A failed log entry is shown but not rethrown, so the operation being logged carries on.
    TExec::ShowMess("Não foi possível gravar na auditoria: " + Operacao + " - " + Documento + ". " + e.what(), "Atenção", {"OK"},
                    MessAtencao);
  }
}

}  // namespace core
