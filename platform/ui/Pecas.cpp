/*
 * Creates the controls of a form with their text, object name and behaviour already set. Each
 * control is a child of `pai`, which deletes it; with a null `pai` the caller owns it. The two
 * search buttons share one tooltip.
 */
#include "platform/ui/Pecas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {
const char* const DicaPesquisa = "Efetuar Pesquisa";
}

QPushButton* NovoBotao(QWidget* pai, const QString& texto, const char* nome) {
  auto* botao = new QPushButton(texto, pai);
  botao->setObjectName(QString::fromUtf8(nome));
  // Qt turns autoDefault on for push buttons inside a QDialog, and Enter could then press this
  // one.
  botao->setAutoDefault(false);
  return botao;
}

QLabel* NovoRotulo(QWidget* pai, const QString& texto, const char* nome) {
  auto* rotulo = new QLabel(texto, pai);
  if (nome) rotulo->setObjectName(QString::fromUtf8(nome));
  return rotulo;
}

QLineEdit* NovoEditor(QWidget* pai, const char* nome) {
  auto* editor = new QLineEdit(pai);
  editor->setObjectName(QString::fromUtf8(nome));
  return editor;
}

QToolButton* NovoBotaoPesquisa(QWidget* pai, const char* nome) {
  auto* botao = new QToolButton(pai);
  botao->setObjectName(QString::fromUtf8(nome));
  botao->setText(QStringLiteral("..."));
  botao->setToolTip(QString::fromUtf8(DicaPesquisa));
  // Tab goes from field to field; the search is a click away.
  botao->setFocusPolicy(Qt::NoFocus);
  return botao;
}

QPushButton* NovoBotaoPesquisa(QWidget* pai, const QString& texto, const char* nome) {
  // Unlike the tool button above, this one keeps the push button's own focus policy.
  QPushButton* botao = NovoBotao(pai, texto, nome);
  botao->setToolTip(QString::fromUtf8(DicaPesquisa));
  return botao;
}

}  // namespace ui
