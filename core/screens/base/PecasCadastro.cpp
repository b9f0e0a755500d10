/*
 * Factory functions for the common parts of registration screens: actions with shortcuts, buttons
 * bound to them, a column of buttons, an edit page and a search bar. Actions come first, since the
 * buttons take their name, text and visibility from them. The search bar joins its combo boxes and
 * text line to a search object, which Definir configures before Pesquisar runs a query with the
 * current choices. Widgets belong to the parent passed in, while the returned layouts still have
 * to be placed by the caller.
 */
#include "core/screens/base/PecasCadastro.h"
#include "platform/ui/Controles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

// The screen owns the action, so callers need not delete it.
TAction* NovaAcaoTela(QWidget& tela, const char* nome, const QString& caption,
                      const QKeySequence& atalho, TAction::TExecuteHandler executar) {
  // Tag 0: no function to register or to test permissions against.
  auto* acao = new TAction(caption, 0, 0, &tela);
  acao->setObjectName(QString::fromUtf8(nome));
  acao->setShortcut(atalho);
  acao->setShortcutContext(Qt::WindowShortcut);
  acao->OnExecute = std::move(executar);
  // Attaching the action to the screen lets its shortcut work even when no button shows it.
  tela.addAction(acao);
  return acao;
}

// ---------------------------------------------------------------- buttons

QToolButton* NovoBotaoAcao(QWidget* pai, TAction* acao, const TEstiloBotao& estilo) {
  auto* botao = new QToolButton(pai);
  // The action needs its object name by now: one named "Novo" gives a button named "btnNovo", and
  // a later rename does not reach the button.
  botao->setObjectName(QStringLiteral("btn") + acao->objectName());
  botao->setDefaultAction(acao);
  botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (estilo.Largo) botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  botao->setMinimumHeight(estilo.AlturaMinima);
  botao->setCursor(Qt::PointingHandCursor);
  // A tool button does not hide along with its default action, so the starting state is copied
  // here and later changes arrive through the signal.
  botao->setVisible(acao->Visivel());
  QObject::connect(acao, &TAction::VisivelMudou, botao, &QWidget::setVisible);
  return botao;
}

QVBoxLayout* NovaColunaAcoes(QWidget* pagina, std::initializer_list<TAction*> acoes, TAction* fechar,
                             const TEstiloBotao& estilo) {
  auto* coluna = new QVBoxLayout();
  for (TAction* acao : acoes) coluna->addWidget(NovoBotaoAcao(pagina, acao, estilo));
  // The stretch pushes the closing button to the bottom, apart from the others.
  coluna->addStretch();
  coluna->addWidget(NovoBotaoAcao(pagina, fechar, estilo));
  return coluna;
}

// Returns the page and its empty panel; the panel takes the spare height, and the buttons sit in a
// row below it.
TPaginaCadastro NovaPaginaCadastro(QWidget* tela, const char* nome, std::initializer_list<TAction*> botoes,
                                   const TEstiloBotao& estilo) {
  auto* pagina = new QWidget(tela);
  pagina->setObjectName(QString::fromUtf8(nome));
  auto* layout = new QVBoxLayout(pagina);
  auto* painel = new QWidget(pagina);
  painel->setObjectName("pnlCadastro");
  layout->addWidget(painel, 1);
  auto* linha = new QHBoxLayout();
  // Leading stretch keeps the buttons at the right edge.
  linha->addStretch();
  for (TAction* acao : botoes) {
    QToolButton* botao = NovoBotaoAcao(pagina, acao, estilo);
    // Undoes the expanding policy set by NovoBotaoAcao, which in a row would spread the buttons
    // over the whole width.
    if (estilo.Largo) botao->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    botao->setMinimumWidth(120);
    linha->addWidget(botao);
  }
  layout->addLayout(linha);
  return {pagina, painel};
}

// ---------------------------------------------------------------- search bar

TBarraPesquisa NovaBarraPesquisa(QWidget* pagina, const QString& dicaBotao, std::function<void()> pesquisar) {
  TBarraPesquisa barra;
  barra.Linhas = new QComboBox(pagina);
  barra.Linhas->setObjectName("cbxLinhas");
  // Items keep the order of kLinhas, because Pesquisar passes on the chosen position and not the
  // number shown.
  for (int linhas : TPesquisaCadastro::kLinhas) barra.Linhas->addItem(QString::number(linhas));
  barra.Linhas->setCurrentIndex(0);
  barra.Campos = new QComboBox(pagina);
  barra.Campos->setObjectName("cbxPesquisa");
  barra.Texto = new QLineEdit(pagina);
  barra.Texto->setObjectName("EditPesquisa");
  barra.Botao = new QToolButton(pagina);
  barra.Botao->setObjectName("btnPesquisa");
  barra.Botao->setIcon(pagina->style()->standardIcon(QStyle::SP_FileDialogContentsView));
  barra.Botao->setToolTip(dicaBotao);
  barra.Layout = new QHBoxLayout();
  barra.Layout->addWidget(barra.Linhas);
  barra.Layout->addWidget(barra.Campos);
  barra.Layout->addWidget(barra.Texto, 1);
  barra.Layout->addWidget(barra.Botao);

  // Typed text is upper case, as the stored registrations are.
  QLineEdit* texto = barra.Texto;
  ui::DigitarMaiusculas(texto);
  // Passes a copy of the callback, as the next connection moves it away; the two must stay in this
  // order.
  QObject::connect(texto, &QLineEdit::returnPressed, pagina, pesquisar);
  // Connected only after the list was filled and its first item selected, so building the bar
  // starts no search. Choosing another field does not search by itself.
  QObject::connect(barra.Linhas, &QComboBox::currentIndexChanged, pagina, std::move(pesquisar));
  return barra;
}

void TBarraPesquisa::Definir(std::string tabela, std::vector<TCampoPesquisa> campos, std::string ordem) {
  pesquisa_.Definir(std::move(tabela), std::move(campos), std::move(ordem));
  Campos->clear();
  // Reads the fields back from pesquisa_, since the parameter has been moved from. The combo box
  // thus has the same order as the search object, and its index identifies the field.
  for (const TCampoPesquisa& campo : pesquisa_.Campos())
    Campos->addItem(QString::fromStdString(campo.Titulo));
  // With no fields, -1 leaves nothing selected, and that value is what Pesquisar passes on.
  Campos->setCurrentIndex(pesquisa_.Campos().empty() ? -1 : 0);
}

void TBarraPesquisa::Pesquisar(db::TQuery& consulta) const {
  // A false result puts the focus back on the text line, so the user can type again at once.
  if (!pesquisa_.Pesquisar(consulta, Linhas->currentIndex(), Campos->currentIndex(),
                           Texto->text().toStdString()))
    Texto->setFocus();
}

}  // namespace core
