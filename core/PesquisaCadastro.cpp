/*
 * Builds and runs the SELECT behind a search screen. Definir and DefinirColunas check the names
 * that later become SQL text; Executar then joins columns, chosen filter, fixed condition, order
 * and row limit, and binds the values as parameters. Pesquisar wraps this for screens, turning a
 * refused text or an exception into a message and a false result. Definir has to run first, since
 * Executar raises without a table.
 */
#include "core/PesquisaCadastro.h"

#include <cstring>
#include <stdexcept>

#include "core/Exec.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace core {

namespace {

constexpr const char* kParametro = "PESQUISA";

void ExigirIdentificador(const std::string& nome) {
  // Names are pasted into the statement; only plain identifiers may be.
  if (!db::Dialect::IsIdentifier(nome))
    throw std::invalid_argument("nome inválido na pesquisa: '" + nome + "'");
}

// A number text as an integer when it is one, else as a decimal; null when
// it is neither.
rtl::Variant Numero(const std::string& texto) {
  long long inteiro = 0;
  // Integers are tried first so that long codes stay exact; a double loses whole-number precision
  // above 2^53.
  if (rtl::TryStrToInt(texto, inteiro)) return inteiro;
  double decimal = 0;
  if (rtl::TryStrToFloat(texto, decimal)) return decimal;
  return {};
}

}  // namespace

void TPesquisaCadastro::Definir(std::string tabela, std::vector<TCampoPesquisa> campos,
                                std::string ordem) {
  // Everything is checked before anything is assigned, so a rejected name leaves the previous
  // definition intact.
  ExigirIdentificador(tabela);
  for (const TCampoPesquisa& campo : campos) ExigirIdentificador(campo.Coluna);
  if (!ordem.empty())
    for (const std::string& coluna : rtl::Split(ordem, ',')) {
      // A column may be followed by its direction.
      std::string nome = rtl::Trim(coluna);
      // Strips one trailing direction, in either case, before the check: "GRUPO desc" is tested as
      // "GRUPO". The leading blank in each suffix keeps a column whose name merely ends in those
      // letters whole. ordem_ itself keeps the direction.
      for (const char* direcao : {" DESC", " ASC"})
        if (nome.size() > std::strlen(direcao) &&
            rtl::UpperCase(nome.substr(nome.size() - std::strlen(direcao))) == direcao)
          nome = rtl::Trim(nome.substr(0, nome.size() - std::strlen(direcao)));
      ExigirIdentificador(nome);
    }
  tabela_ = std::move(tabela);
  campos_ = std::move(campos);
  ordem_ = std::move(ordem);
}

void TPesquisaCadastro::DefinirColunas(std::vector<std::string> colunas) {
  for (const std::string& coluna : colunas) ExigirIdentificador(coluna);
  colunas_ = std::move(colunas);
}

int TPesquisaCadastro::Limite(int posicaoLinhas) {
  if (posicaoLinhas < 0 || posicaoLinhas >= static_cast<int>(kLinhas.size())) return 0;
  return kLinhas[static_cast<std::size_t>(posicaoLinhas)];
}

// Gives null for a position outside the list, such as the -1 of an empty selection, which callers
// treat as no filter. The pointer refers into campos_, so it must not be kept across a call to
// Definir.
const TCampoPesquisa* TPesquisaCadastro::Campo(int posicao) const {
  if (posicao < 0 || posicao >= static_cast<int>(campos_.size())) return nullptr;
  return &campos_[static_cast<std::size_t>(posicao)];
}

std::string TPesquisaCadastro::Validar(int posicaoCampo, const std::string& texto) const {
  const TCampoPesquisa* campo = Campo(posicaoCampo);
  if (!campo || campo->Comparacao != TComparacao::Numero) return {};
  const std::string numero = rtl::Trim(texto);
  // Blank text passes, because Executar then leaves the number filter out.
  if (numero.empty() || !Numero(numero).IsNull()) return {};
  return "Favor informar um número válido para " + campo->Titulo;
}

void TPesquisaCadastro::Executar(db::TQuery& consulta, int posicaoLinhas, int posicaoCampo,
                                 const std::string& texto) const {
  if (tabela_.empty()) throw std::logic_error("pesquisa sem tabela definida");
  // Checked again here for callers that skip Pesquisar; it also comes before the query is touched,
  // so a refused text leaves the open result alone.
  if (const std::string aviso = Validar(posicaoCampo, texto); !aviso.empty())
    throw std::invalid_argument(aviso);

  std::string sql = "SELECT " + (colunas_.empty() ? std::string("*") : rtl::Join(colunas_, ", ")) + " FROM " + tabela_;
  // Stays null unless a filter is added; the binding below relies on that to know whether the
  // statement has the parameter.
  rtl::Variant valor;
  if (const TCampoPesquisa* campo = Campo(posicaoCampo)) {
    switch (campo->Comparacao) {
      case TComparacao::Prefixo:
        // Both sides are upper-cased, which is what makes the prefix match ignore case.
        sql += " WHERE UPPER(" + campo->Coluna + ") LIKE :" + kParametro + db::Dialect::LikeEscape;
        valor = db::Dialect::LikeStartsWith(rtl::UpperCase(texto));
        break;
      case TComparacao::PrefixoNumero:
        // The number is compared as text, so typing 54 finds 5401 and 5405 but not 154.
        sql += " WHERE CAST(" + campo->Coluna + " AS VARCHAR(30)) LIKE :" + kParametro + db::Dialect::LikeEscape;
        valor = db::Dialect::LikeStartsWith(texto);
        break;
      case TComparacao::Igual:
        sql += " WHERE " + campo->Coluna + " = :" + kParametro;
        valor = texto;
        break;
      case TComparacao::Numero:
        // Nothing typed lists the rows: the limit list runs the search too.
        if (const std::string numero = rtl::Trim(texto); !numero.empty()) {
          // Clause and value are set together, so blank text leaves neither a placeholder nor a
          // value to bind.
          sql += " WHERE " + campo->Coluna + " = :" + kParametro;
          valor = Numero(numero);
        }
        break;
    }
  }
  // Joins with AND when a field filter already wrote a WHERE, otherwise starts one. The
  // parentheses keep an OR inside the condition from bypassing that filter: X = 1 AND (A = 2 OR B
  // = 3).
  if (!condicao_.empty())
    sql += (sql.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ") + ("(" + condicao_ + ")");
  if (!ordem_.empty()) sql += " ORDER BY " + ordem_;
  // The limit text comes last, after the ORDER BY, so the order decides which rows remain.
  // Position 1 gives 50 rows; a position outside the list adds no limit.
  if (const int limite = Limite(posicaoLinhas); limite > 0)
    sql += consulta.Connection().StatementConnection().SQLDialect().Limit(limite);

  consulta.Close();
  consulta.SetSQL(sql);
  if (!valor.IsNull()) consulta.ParamByName(kParametro).SetValue(valor);
  // These are bound after the typed value, so a fixed condition must not name a parameter
  // PESQUISA: it would replace what the user typed.
  for (const auto& [nome, v] : parametrosCondicao_) consulta.ParamByName(nome).SetValue(v);
  consulta.Open();
}

bool TPesquisaCadastro::Pesquisar(db::TQuery& consulta, int posicaoLinhas, int posicaoCampo,
                                  const std::string& texto) const {
  // Validating first shows a mistyped number as a warning, instead of letting it reach the catch
  // below as an error.
  if (const std::string aviso = Validar(posicaoCampo, texto); !aviso.empty()) {
    TExec::ShowMess(aviso, "Aviso", {"OK"}, MessAviso);
    return false;
  }
  try {
    Executar(consulta, posicaoLinhas, posicaoCampo, texto);
  } catch (const std::exception& e) {
    TExec::ShowMess(std::string("Não foi possivel Fazer a Consulta ") + e.what(), "Erro", {"OK"},
                    MessError);
    return false;
  }
  return true;
}

}  // namespace core
