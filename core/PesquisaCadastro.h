#pragma once
// The search of a registration screen: one table, the entries of its
// search-field list (each a column and how it is compared), its order and
// the row limits of the limit list. The text the user typed enters the
// statement as a parameter, never as SQL text.
//
//   pesquisa.Definir("GRUPOSGERAL", {{"DESCRIÇÃO", "DESCRICAO", TComparacao::Prefixo},
//                                    {"CÓD.", "ID", TComparacao::Numero}}, "ID");
//   pesquisa.Executar(SQLPesquisa, cbxLinhas->currentIndex(), cbxPesquisa->currentIndex(), texto);

#include <array>
#include <string>
#include <vector>

#include "platform/db/Params.h"

namespace db {
class TQuery;
}

namespace core {

enum class TComparacao {
  Prefixo,  // the column begins with the text, case ignored
  Igual,    // the column equals the text
  Numero,   // the column equals the text read as a number
  PrefixoNumero  // a number column whose digits begin with the text ("54" finds 5401, 5405)
};

struct TCampoPesquisa {
  std::string Titulo;  // the entry of the list ("DESCRIÇÃO")
  std::string Coluna;  // a plain column name of the table
  TComparacao Comparacao = TComparacao::Prefixo;
};

class TPesquisaCadastro {
public:
  // The entries of the limit list, in order.
  static constexpr std::array<int, 7> kLinhas = {10, 50, 100, 500, 1000, 5000, 10000};

  // `ordem`: the order columns, separated by commas ("GRUPO, ID").
  void Definir(std::string tabela, std::vector<TCampoPesquisa> campos, std::string ordem);
  const std::string& Tabela() const { return tabela_; }
  // A fixed condition of the screen's own (never text the user typed),
  // added to the chosen field's; empty: none.
  // Its values (":NAME" in the condition) go in as parameters.
  void DefinirCondicao(std::string condicao, db::TParamValues parametros = {}) {
    condicao_ = std::move(condicao);
    parametrosCondicao_ = std::move(parametros);
  }
  const std::vector<TCampoPesquisa>& Campos() const { return campos_; }
  // The columns the search reads (plain column names); none set: all of
  // them. A screen leaves out what it must never show (a password's hash).
  void DefinirColunas(std::vector<std::string> colunas);

  // The row limit of a position of the limit list; 0 (no limit) outside it.
  static int Limite(int posicaoLinhas);

  // Empty when the text suits the chosen entry; otherwise the message that
  // refuses it (a number field given something else).
  std::string Validar(int posicaoCampo, const std::string& texto) const;

  // Sets the statement and its parameter on the query and opens it; no
  // entry chosen (-1) searches without a filter. Raises what the database
  // raises, and std::invalid_argument for a text Validar refuses.
  void Executar(db::TQuery& consulta, int posicaoLinhas, int posicaoCampo,
                const std::string& texto) const;
  // The same for a screen: a refused text or a failure is shown and the
  // previous result stays. False when nothing was searched.
  bool Pesquisar(db::TQuery& consulta, int posicaoLinhas, int posicaoCampo,
                 const std::string& texto) const;

private:
  const TCampoPesquisa* Campo(int posicao) const;

  std::string tabela_;
  std::vector<TCampoPesquisa> campos_;
  std::vector<std::string> colunas_;
  std::string ordem_;
  std::string condicao_;
  db::TParamValues parametrosCondicao_;
};

}  // namespace core
