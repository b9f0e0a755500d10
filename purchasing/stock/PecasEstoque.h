#pragma once
// Small pieces the stock and label screens share: named labels, upper-case
// text fields, buttons, a row of widgets, and an editable grid.

#include <QString>
#include <initializer_list>
#include <string>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

namespace purchasing {

// A label; `nome` may be null for a plain caption.
QLabel* NovoRotulo(QWidget* pai, const char* nome, const char* texto = "");
// A text field that types in upper case.
QLineEdit* NovoTexto(QWidget* pai, const char* nome);
QPushButton* NovoBotao(QWidget* pai, const char* texto, const char* nome);
// The small search button beside a code ("Efetuar Pesquisa").
QToolButton* NovoBotaoPesquisa(QWidget* pai, const char* nome);
QHBoxLayout* NovaLinha(std::initializer_list<QWidget*> widgets);
// The cells of the model's editable fields open an editor on a key or a double click.
void PermitirEdicao(QTableView& grade);
// The field's text as the data layer takes it.
std::string Texto(const QLineEdit* campo);

}  // namespace purchasing
