/*
 * Runs the access-control statements over two connections: the shortcut update and the user's
 * profile lookup go through direta_, the rest through rest_. Registrar joins the steps for one
 * action: it inserts the function if new, reads its stored shortcut and then asks VerificaFuncao
 * about the profile. Values travel as bound parameters; the one piece of SQL text that comes from
 * a caller is a limit's column name, which ColunaDeLimite first matches against a fixed list.
 */
#include "core/AcessoFuncoes.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/db/Connection.h"
#include "platform/db/CustomConnection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

constexpr int kPerfilAdministrador = 1;

// The numeric limits of PERFIL; a column name is pasted into the statement
// only when it is one of these.
constexpr std::array<const char*, 5> kLimites = {"DESCONTOITEM", "DESCONTOCF", "ACRESCIMOITEM",
                                                 "ACRESCIMOCF", "VALORLIMITE"};

// Returns the trimmed, upper-case name rather than the caller's text, so " descontocf " gives
// "DESCONTOCF" and the result is one of kLimites.
std::string ColunaDeLimite(const std::string& campo) {
  const std::string nome = rtl::UpperCase(rtl::Trim(campo));
  if (std::none_of(kLimites.begin(), kLimites.end(), [&](const char* c) { return nome == c; }))
    throw std::invalid_argument("\"" + campo + "\" não é um limite do perfil");
  return nome;
}

}  // namespace

TAcessoFuncoes::TAcessoFuncoes(db::TCustomConnection& rest, db::TCustomConnection& direta)
    : rest_(rest), direta_(direta) {}

void TAcessoFuncoes::CadastrarFuncao(int pTag, int pGrupo, const std::string& pDescricao) {
  if (pTag == 0) return;
  // Two stations showing the same screen may register at once: the key
  // decides, and the first row stays.
  rest_.StatementConnection().ExecSQL(
      "INSERT INTO FUNCOES (TAG, DESCRICAO, ID_GRUPO) VALUES (:TAG, :DESCRICAO, :GRUPO) "
      "ON CONFLICT (TAG) DO NOTHING",
      {{"TAG", pTag},
       {"DESCRICAO", rtl::Utf8Left(pDescricao, kTamanhoDescricao)},
       {"GRUPO", pGrupo}});
}

bool TAcessoFuncoes::VerificaFuncao(int pTag, int pPerfil) {
  if (pPerfil == kPerfilAdministrador) return true;
  const rtl::Variant ativo = rest_.StatementConnection().ExecScalar(
      "SELECT Ativo FROM PERFIL_FUNCAO WHERE ID_PERFIL = :PERFIL AND ID_FUNCAO = :FUNCAO",
      {{"PERFIL", pPerfil}, {"FUNCAO", pTag}});
  // No value counts as a refusal, and so does any text other than a capital "S".
  return !ativo.IsNull() && ativo.AsString() == "S";
}

// The number of changed rows is dropped, so a profile without a row for this function stays as it
// was and the caller is not told.
void TAcessoFuncoes::SalvarFuncao(int pTag, int pPerfil, const std::string& sAtivo) {
  rest_.StatementConnection().ExecSQL(
      "UPDATE PERFIL_FUNCAO SET Ativo = :ATIVO WHERE ID_PERFIL = :PERFIL AND ID_FUNCAO = :FUNCAO",
      {{"ATIVO", sAtivo}, {"PERFIL", pPerfil}, {"FUNCAO", pTag}});
}

void TAcessoFuncoes::SalvarTecla(int pTag, int pTecla, const std::string& sCtrl) {
  direta_.StatementConnection().ExecSQL(
      "UPDATE FUNCOES SET Chave = :CHAVE, Ctrl = :CTRL WHERE TAG = :TAG",
      {{"CHAVE", pTecla}, {"CTRL", sCtrl}, {"TAG", pTag}});
}

int TAcessoFuncoes::RetornaPerfilUsuario(int vID) {
  const rtl::Variant perfil = direta_.StatementConnection().ExecScalar(
      "SELECT ID_PERFIL FROM USUARIO WHERE ID = :ID", {{"ID", vID}});
  return static_cast<int>(perfil.AsInteger());
}

double TAcessoFuncoes::LimitePerfil(int vPerfil, const std::string& vCampo) {
  const std::string coluna = ColunaDeLimite(vCampo);
  // A column name cannot be bound as a parameter, so it is joined to the text; that holds only
  // because ColunaDeLimite has already checked it.
  return rest_.StatementConnection()
      .ExecScalar("SELECT " + coluna + " FROM PERFIL WHERE CODIGO = :CODIGO", {{"CODIGO", vPerfil}})
      .AsFloat();
}

TRegistroFuncao TAcessoFuncoes::Registrar(int tag, int grupo, const std::string& descricao,
                                          int perfil) {
  TRegistroFuncao registro;
  if (tag != 0) {
    CadastrarFuncao(tag, grupo, descricao);
    db::TQuery funcao(rest_, "sqlFuncao");
    funcao.SetSQL("SELECT Chave, Ctrl FROM FUNCOES WHERE TAG = :TAG");
    funcao.ParamByName("TAG").SetAsInteger(tag);
    funcao.Open();
    // A null Chave means no shortcut: Ctrl is then not read and both fields keep their defaults.
    if (!funcao.IsEmpty() && !funcao.FieldByName("Chave").IsNull()) {
      registro.Chave = static_cast<int>(funcao.FieldByName("Chave").AsInteger());
      registro.Ctrl = funcao.FieldByName("Ctrl").AsString() == "S";
    }
  }
  // Profile 0 skips the test and leaves Permitida at its default, true.
  if (perfil != 0) registro.Permitida = VerificaFuncao(tag, perfil);
  return registro;
}

}  // namespace core
