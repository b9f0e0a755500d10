#pragma once
// Small pieces the stock and label screens share: upper-case text fields,
// a row of widgets, an editable grid and the group lists (named labels and
// buttons and the search button come from platform/ui).

#include <QString>
#include <initializer_list>
#include <string>

#include "platform/ui/Pecas.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace core {
class Tdm;
}

namespace purchasing {

using ui::NovoBotao;
using ui::NovoBotaoPesquisa;
using ui::NovoRotulo;
// A text field that types in upper case.
QLineEdit* NovoTexto(QWidget* pai, const char* nome);
QHBoxLayout* NovaLinha(std::initializer_list<QWidget*> widgets);
// The cells of the model's editable fields open an editor on a key or a double click.
void PermitirEdicao(QTableView& grade);
// The group lookup (GRUPOSGERAL, key ID) and the subgroups of the group
// chosen there (GRUPOS, key CODIGO); each list starts with a blank entry.
void CarregarGrupos(core::Tdm& dm, QComboBox* grupos);
void CarregarSubGrupos(core::Tdm& dm, const QComboBox* grupos, QComboBox* subGrupos);
// The field's text as the data layer takes it.
std::string Texto(const QLineEdit* campo);

}  // namespace purchasing
