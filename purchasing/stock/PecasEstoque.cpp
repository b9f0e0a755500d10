/*
 * Builds the small widgets and settings that form screens repeat; where a function takes pai, it
 * becomes the widget's Qt parent and so deletes it.
 */
#include "purchasing/stock/PecasEstoque.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "core/PecasCadastro.h"

namespace purchasing {

QLabel* NovoRotulo(QWidget* pai, const char* nome, const char* texto) {
  auto* rotulo = new QLabel(QString::fromUtf8(texto), pai);
  if (nome) rotulo->setObjectName(QString::fromUtf8(nome));
  return rotulo;
}

QLineEdit* NovoTexto(QWidget* pai, const char* nome) {
  auto* campo = new QLineEdit(pai);
  campo->setObjectName(QString::fromUtf8(nome));
  core::DigitarMaiusculas(campo);
  return campo;
}

QPushButton* NovoBotao(QWidget* pai, const char* texto, const char* nome) {
  auto* botao = new QPushButton(QString::fromUtf8(texto), pai);
  botao->setObjectName(QString::fromUtf8(nome));
  // Inside a QDialog a push button is auto-default, so Enter in a text field could otherwise press
  // it.
  botao->setAutoDefault(false);
  return botao;
}

QToolButton* NovoBotaoPesquisa(QWidget* pai, const char* nome) {
  auto* botao = new QToolButton(pai);
  botao->setObjectName(QString::fromUtf8(nome));
  botao->setText(QStringLiteral("..."));
  botao->setToolTip(QStringLiteral("Efetuar Pesquisa"));
  return botao;
}

QHBoxLayout* NovaLinha(std::initializer_list<QWidget*> widgets) {
  // Created without a parent: the layout it is later added to takes ownership of it.
  auto* linha = new QHBoxLayout();
  for (QWidget* w : widgets) linha->addWidget(w);
  return linha;
}

void PermitirEdicao(QTableView& grade) {
  // Replaces the triggers set before. AnyKeyPressed lets typing over a cell start the edit, with
  // no double click first.
  grade.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
}

std::string Texto(const QLineEdit* campo) { return campo->text().toStdString(); }

}  // namespace purchasing
