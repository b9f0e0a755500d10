#pragma once
// The group and subgroup boxes of the filter screens: a typed code is
// checked against GRUPOSGERAL (groups) or the GRUPOS of the chosen group
// (subgroups), its description shown beside it; and their pickers.

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QWidget;

namespace core {
class Tdm;
}

namespace registrations {

class TdmCadastros;

// Empties `descricao`; a typed group is looked up: found, its description is
// shown; not found, "Grupo não encontrado." and the code is emptied. False
// when the code was refused.
bool ConferirGrupo(core::Tdm& dm, QLineEdit* id, QLabel* descricao);
// The same for a subgroup of the group in `grupo`; a subgroup typed without a
// group is refused with "Selecione primeiro o Grupo.".
bool ConferirSubGrupo(core::Tdm& dm, QLineEdit* grupo, QLineEdit* id, QLabel* descricao);

struct TGrupoEscolhido {
  std::string Codigo, Descricao;
};
// The group registration screen as a picker.
std::optional<TGrupoEscolhido> EscolherGrupo(core::Tdm& dm, TdmCadastros& cad, QWidget* pai);
// "Pesquisa Sub-Grupo" over the subgroups of the group in `grupo`; without a
// group, "Selecione primeiro o Grupo." and no choice.
std::optional<TGrupoEscolhido> EscolherSubGrupo(core::Tdm& dm, QWidget* pai, QLineEdit* grupo);

}  // namespace registrations
