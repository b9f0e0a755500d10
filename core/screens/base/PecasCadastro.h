#pragma once
// The pieces that both registration bases, TFormCadPadrao and
// TFormNewCadPadrao, build alike: their actions and the buttons bound to
// them, the tool column and the edit page, and the search bar with the
// search it runs.

#include <QKeySequence>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/screens/base/Action.h"
#include "core/PesquisaCadastro.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace db {
class TQuery;
}

namespace core {

// An action of the screen's plain action list: it is never registered as a
// function, and its shortcut works anywhere in the screen.
TAction* NovaAcaoTela(QWidget& tela, const char* nome, const QString& caption,
                      const QKeySequence& atalho, TAction::TExecuteHandler executar);

// The actions both bases have, each running the screen's handler of the same
// name (so a descendant's override). "Excluir" and "Visualizar" start hidden:
// a descendant shows those it handles.
template <class TTela>
void CriarAcoesCadastro(TTela& tela) {
  const auto acao = [&tela](const char* nome, const char* caption, const QKeySequence& atalho,
                            void (TTela::*executar)()) {
    return NovaAcaoTela(tela, nome, QString::fromUtf8(caption), atalho,
                        [&tela, executar](TAction&) { (tela.*executar)(); });
  };
  tela.Ac_Incluir = acao("Ac_Incluir", "Incluir", Qt::Key_F2, &TTela::Ac_IncluirExecute);
  tela.Ac_Excluir = acao("Ac_Excluir", "Excluir", Qt::Key_F3, &TTela::Ac_ExcluirExecute);
  tela.Ac_Editar = acao("Ac_Editar", "Editar", Qt::Key_F4, &TTela::Ac_EditarExecute);
  tela.Ac_Visualizar = acao("Ac_Visualizar", "Visualizar", Qt::Key_F5, &TTela::Ac_VisualizarExecute);
  tela.Ac_Imprimir = acao("Ac_Imprimir", "Imprimir", Qt::Key_F6, &TTela::Ac_ImprimirExecute);
  tela.Ac_Salvar = acao("Ac_Salvar", "Salvar", QKeySequence(Qt::CTRL | Qt::Key_S), &TTela::Ac_SalvarExecute);
  tela.Ac_Cancelar = acao("Ac_Cancelar", "Cancelar", {}, &TTela::Ac_CancelarExecute);
  tela.Ac_Fechar = acao("Ac_Fechar", "Fechar", {}, &TTela::Ac_FecharExecute);
  tela.Ac_Excluir->SetVisivel(false);
  tela.Ac_Visualizar->SetVisivel(false);
}

// How a base draws the buttons of its actions.
struct TEstiloBotao {
  int AlturaMinima;
  // The buttons fill the width of the tool column; those of the edit page
  // keep their own.
  bool Largo;
};

// A button bound to `acao`, named "btn" + the action's name, shown while the
// action is visible.
QToolButton* NovoBotaoAcao(QWidget* pai, TAction* acao, const TEstiloBotao& estilo);

// The tool column at the right of a search page: the buttons of `acoes` from
// the top, that of `fechar` at the bottom.
QVBoxLayout* NovaColunaAcoes(QWidget* pagina, std::initializer_list<TAction*> acoes, TAction* fechar,
                             const TEstiloBotao& estilo);

// The edit page: the descendant's editors go on Painel ("pnlCadastro", it
// sets the layout); below, at the right, a button per action of `botoes`.
struct TPaginaCadastro {
  QWidget* Pagina;
  QWidget* Painel;
};
TPaginaCadastro NovaPaginaCadastro(QWidget* tela, const char* nome, std::initializer_list<TAction*> botoes,
                                   const TEstiloBotao& estilo);

// The search bar of a search page: the row limit ("cbxLinhas", the entries
// of TPesquisaCadastro::kLinhas, the first chosen), the field to search by
// ("cbxPesquisa"), the text ("EditPesquisa", typed upper case) and the
// button ("btnPesquisa", whose click the screen connects); and the search
// that they run.
class TBarraPesquisa {
public:
  QHBoxLayout* Layout = nullptr;  // the bar's controls, for the page to place
  QComboBox* Linhas = nullptr;
  QComboBox* Campos = nullptr;
  QLineEdit* Texto = nullptr;
  QToolButton* Botao = nullptr;

  // The screen's search: its table, the entries of Campos (the first is
  // chosen) and the order column.
  void Definir(std::string tabela, std::vector<TCampoPesquisa> campos, std::string ordem);
  void DefinirCondicao(std::string condicao, db::TParamValues parametros = {}) {
    pesquisa_.DefinirCondicao(std::move(condicao), std::move(parametros));
  }
  void DefinirColunas(std::vector<std::string> colunas) { pesquisa_.DefinirColunas(std::move(colunas)); }
  // Runs it on `consulta` with the limit, field and text of the bar; a refused
  // text or a failure is shown, leaves the previous result and puts the focus
  // in the text.
  void Pesquisar(db::TQuery& consulta) const;

private:
  TPesquisaCadastro pesquisa_;
};

// Builds the bar's controls on `pagina`; Enter in the text and a change of
// the row limit run `pesquisar`.
TBarraPesquisa NovaBarraPesquisa(QWidget* pagina, const QString& dicaBotao, std::function<void()> pesquisar);

}  // namespace core
