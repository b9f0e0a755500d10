#pragma once
// The function tree of the permission and shortcut screens: one node per
// group of GrupoFuncoes (by description) with one child per function of the
// group (FUNCOES, by description). Functions whose group has no row are left
// out. Each function node carries its node data (TActionClasse).

#include <QTreeWidget>
#include <optional>
#include <string>
#include <vector>

namespace db {
class TCustomConnection;
}

namespace core {

// The node data of a function: its TAG, group, description, and the
// profile shown when the node was built (0 on the shortcut tree).
struct TActionClasse {
  int FTAG = 0;
  int FGrupo = 0;
  std::string FDescricao;
  int FPerfil = 0;
};
using TActionClasse2 = TActionClasse;

struct TFuncaoArvore {
  int Tag = 0;
  std::string Descricao;
  std::optional<int> Chave;  // the stored shortcut key
  bool Ctrl = false;
};

struct TGrupoArvore {
  int Codigo = 0;
  std::string Descricao;
  std::vector<TFuncaoArvore> Funcoes;
};

std::vector<TGrupoArvore> LerArvoreFuncoes(db::TCustomConnection& conexao);

// Node pictures: the group's, an allowed function's, a refused one's.
enum TImagemNo { kImagemNegada = 0, kImagemPermitida = 1, kImagemGrupo = 2 };

QTreeWidgetItem* NovoNoGrupo(QTreeWidget* arvore, const TGrupoArvore& grupo);
QTreeWidgetItem* NovoNoFuncao(QTreeWidgetItem* grupo, const TActionClasse& dados, const QString& texto,
                              int imagem);
// The node's picture (its selected picture is always the same).
int ImagemDe(const QTreeWidgetItem* no);
void DefinirImagem(QTreeWidgetItem* no, int imagem);
// The node data of a function node; nullopt for a group node or none.
std::optional<TActionClasse> DadosDe(const QTreeWidgetItem* no);

// The text of a stored shortcut ("F5", "Ctrl+F5"); empty for a code no key has.
QString TextoTecla(int chave, bool ctrl);

}  // namespace core
