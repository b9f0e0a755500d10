/*
 * Reads the function groups with their functions from the database and builds the tree nodes that
 * show them. LerArvoreFuncoes gives plain data; NovoNoGrupo and NovoNoFuncao turn it into nodes,
 * which carry their values in item data roles of column 0. DadosDe and ImagemDe read those roles
 * back, so writers and readers must agree on them.
 */
#include "core/screens/ArvoreFuncoes.h"

#include <QApplication>
#include <QStyle>

#include "core/screens/base/TeclaVirtual.h"
#include "platform/db/Query.h"

namespace core {

namespace {

// kFuncao must stay last: the role after it, kFuncao + 1, holds the description.
enum TPapel { kTag = Qt::UserRole, kGrupo, kPerfil, kImagem, kFuncao };

QIcon Icone(int imagem) {
  QStyle* estilo = QApplication::style();
  switch (imagem) {
    case kImagemGrupo: return estilo->standardIcon(QStyle::SP_DirIcon);
    case kImagemPermitida: return estilo->standardIcon(QStyle::SP_DialogApplyButton);
    default: return estilo->standardIcon(QStyle::SP_DialogCancelButton);
  }
}

}  // namespace

std::vector<TGrupoArvore> LerArvoreFuncoes(db::TCustomConnection& conexao) {
  std::vector<TGrupoArvore> grupos;
  db::TQuery q(conexao, "sqlArvoreFuncoes");
  q.SetSQL("SELECT CODIGO, DESCRICAO FROM GrupoFuncoes ORDER BY DESCRICAO");
  q.Open();
  for (; !q.Eof(); q.Next())
    grupos.push_back({static_cast<int>(q.FieldByName("CODIGO").AsInteger()), q.FieldByName("DESCRICAO").AsString(), {}});
  db::TQuery f(conexao, "sqlArvoreFuncoesItens");
  f.SetSQL("SELECT TAG, DESCRICAO, Chave, Ctrl FROM FUNCOES WHERE ID_GRUPO = :GRUPO ORDER BY DESCRICAO");
  // One query serves all groups, closed and bound again for each; a group without functions stays
  // in the list, empty.
  for (TGrupoArvore& grupo : grupos) {
    f.Close();
    f.ParamByName("GRUPO").SetAsInteger(grupo.Codigo);
    f.Open();
    for (; !f.Eof(); f.Next()) {
      TFuncaoArvore funcao;
      funcao.Tag = static_cast<int>(f.FieldByName("TAG").AsInteger());
      funcao.Descricao = f.FieldByName("DESCRICAO").AsString();
      const db::TField& chave = f.FieldByName("Chave");
      // A null or empty key leaves Chave at its default, meaning no shortcut was read.
      if (!chave.IsNull() && !chave.AsString().empty()) funcao.Chave = static_cast<int>(chave.AsInteger());
      funcao.Ctrl = f.FieldByName("Ctrl").AsString() == "S";
      grupo.Funcoes.push_back(std::move(funcao));
    }
  }
  return grupos;
}

QTreeWidgetItem* NovoNoGrupo(QTreeWidget* arvore, const TGrupoArvore& grupo) {
  // The parent given to the constructor owns the node, so callers must not delete it separately
  // while it is in the tree.
  auto* no = new QTreeWidgetItem(arvore, {QString::fromStdString(grupo.Descricao)});
  no->setData(0, kGrupo, grupo.Codigo);
  DefinirImagem(no, kImagemGrupo);
  return no;
}

QTreeWidgetItem* NovoNoFuncao(QTreeWidgetItem* grupo, const TActionClasse& dados, const QString& texto,
                              int imagem) {
  auto* no = new QTreeWidgetItem(grupo, {texto});
  no->setData(0, kFuncao, true);
  no->setData(0, kTag, dados.FTAG);
  no->setData(0, kGrupo, dados.FGrupo);
  no->setData(0, kPerfil, dados.FPerfil);
  no->setData(0, kFuncao + 1, QString::fromStdString(dados.FDescricao));
  DefinirImagem(no, imagem);
  return no;
}

// Gives -1 for no node, but 0 for a node whose image was never set.
int ImagemDe(const QTreeWidgetItem* no) { return no ? no->data(0, kImagem).toInt() : -1; }

void DefinirImagem(QTreeWidgetItem* no, int imagem) {
  // The number is kept beside the icon because an icon cannot be turned back into its number;
  // change both only through here.
  no->setData(0, kImagem, imagem);
  no->setIcon(0, Icone(imagem));
}

std::optional<TActionClasse> DadosDe(const QTreeWidgetItem* no) {
  // Group nodes sit at the top level without the kFuncao mark, so they give no data.
  if (!no || !no->parent() || !no->data(0, kFuncao).toBool()) return std::nullopt;
  TActionClasse dados;
  dados.FTAG = no->data(0, kTag).toInt();
  dados.FGrupo = no->data(0, kGrupo).toInt();
  dados.FPerfil = no->data(0, kPerfil).toInt();
  dados.FDescricao = no->data(0, kFuncao + 1).toString().toStdString();
  return dados;
}

QString TextoTecla(int chave, bool ctrl) {
  // Portable text keeps key names the same in every interface language.
  return AtalhoDeTeclaVirtual(chave, ctrl).toString(QKeySequence::PortableText);
}

}  // namespace core
