/*
 * Lets the user give each function a shortcut key, captured from the keyboard. A double click sets
 * FCtrl and shows PanelTecla, and that panel's visibility is the capture state: while it is
 * visible, FormKeyDown treats keys as candidates. A candidate passes the reserved, modifier and
 * duplicate checks before SalvarTeclaFuncao stores it and hides the panel. A refused key leaves
 * the panel open, so another can be tried at once.
 */
#include "core/screens/FormTeclaAtalho.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "core/screens/ArvoreFuncoes.h"
#include "platform/db/Query.h"

namespace core {

namespace {

// Windows virtual-key codes of the three modifiers, the numbering in which FormKeyDown compares
// its Key.
constexpr int kShift = 0x10;
constexpr int kCtrl = 0x11;
constexpr int kAlt = 0x12;

// Used both when the tree is built and after a save, so a node reads the same either way.
QString TextoNo(const std::string& descricao, int chave, bool ctrl) {
  return QString::fromStdString(descricao) + QStringLiteral(" - ") + TextoTecla(chave, ctrl);
}

}  // namespace

TFormTeclaAtalho::TFormTeclaAtalho(Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent) {
  setWindowTitle(QStringLiteral("Teclas de Atalho"));
  const TMoldura moldura = MontarMoldura(*this, "FormTeclaAtalho", {520, 620}, [this] { close(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  moldura.Layout->addWidget(TreeView1, 1);

  PanelTecla = new QWidget(this);
  PanelTecla->setObjectName("PanelTecla");
  auto* painel = new QVBoxLayout(PanelTecla);
  auto* aviso = new QLabel(QStringLiteral("    Pressione Qualquer Tecla"), PanelTecla);
  QFont fonte = aviso->font();
  fonte.setBold(true);
  fonte.setPixelSize(18);
  aviso->setFont(fonte);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), PanelTecla);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setAutoDefault(false);
  btnCancelar->setFocusPolicy(Qt::NoFocus);  // every key goes to the capture
  painel->addWidget(aviso);
  painel->addWidget(btnCancelar, 0, Qt::AlignRight);
  PanelTecla->hide();
  moldura.Layout->addWidget(PanelTecla);

  // Hiding the panel is all that cancelling takes, since the capture runs only while it is
  // visible.
  connect(btnCancelar, &QPushButton::clicked, PanelTecla, &QWidget::hide);
  // The key goes to the node that is current when it is pressed, so moving to another node during
  // the capture changes the target.
  connect(TreeView1, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* atual, QTreeWidgetItem*) { FNodeAtual = atual; });
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
}

void TFormTeclaAtalho::FormShow() {
  LabelTitulo->setText(windowTitle());
  TreeView1->clear();
  // clear has deleted the nodes, so the pointer must not outlive them.
  FNodeAtual = nullptr;
  try {
    for (const TGrupoArvore& grupo : LerArvoreFuncoes(dm_.RESTDataBase)) {
      QTreeWidgetItem* pai = NovoNoGrupo(TreeView1, grupo);
      for (const TFuncaoArvore& funcao : grupo.Funcoes) {
        // Chave is optional: a function without a key shows its description alone.
        const QString texto = funcao.Chave ? TextoNo(funcao.Descricao, *funcao.Chave, funcao.Ctrl)
                                           : QString::fromStdString(funcao.Descricao);
        // No profile is involved here, hence the 0, and every function gets the same image.
        NovoNoFuncao(pai, {funcao.Tag, grupo.Codigo, funcao.Descricao, 0}, texto, kImagemPermitida);
      }
    }
  } catch (const std::exception& e) {
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

void TFormTeclaAtalho::TreeView1DblClick() {
  // ShowMess gives the position of the chosen button, so 0 is "Sim". The answer is kept in FCtrl
  // until the key arrives.
  FCtrl = TExec::ShowMess("Utiliza a tecla \"Ctrl\" ?", "Pergunta", {"Sim", "Não"}, MessPergunta) == 0;
  PanelTecla->show();
  TreeView1->setFocus();
}

// The same key with and without Ctrl makes two different shortcuts: key 65 with Ctrl clashes only
// with a row that has Chave 65 and Ctrl 'S'. The function's own tag is left out, so giving it the
// key it already has is no clash. COALESCE is needed because a null Ctrl compared with 'S' is not
// true in SQL, and such a row would be missed.
std::string TFormTeclaAtalho::FuncaoComTecla(int chave, bool ctrl, int tag) {
  db::TQuery q(dm_.RESTDataBase, "sqlTeclaRepetida");
  // Ctrl is "S" or anything else (the key alone).
  q.SetSQL(std::string("SELECT DESCRICAO FROM FUNCOES WHERE Chave = :CHAVE AND TAG <> :TAG AND ") +
           (ctrl ? "Ctrl = 'S'" : "COALESCE(Ctrl, '') <> 'S'"));
  q.ParamByName("CHAVE").SetAsInteger(chave);
  q.ParamByName("TAG").SetAsInteger(tag);
  q.Open();
  return q.IsEmpty() ? std::string() : q.FieldByName("DESCRICAO").AsString();
}

void TFormTeclaAtalho::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  // The base handler goes first, and a key it has handled is not captured.
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled || !PanelTecla->isVisible()) return;
  // Set before the checks, so that a refused key is consumed as well.
  Handled = true;  // while capturing, a key is the shortcut, not a command
  if (Key == kF1) {
    TExec::ShowMess("Função reservada ao sistema!", "Aviso", {"OK"}, MessAviso);
    return;
  }
  const std::optional<TActionClasse> funcao = DadosDe(FNodeAtual);
  if (!funcao || Key == 0) return;
  // Pressing Ctrl on the way to a combination arrives here as a key of its own. Whether Ctrl
  // belongs to the shortcut comes from FCtrl, not from the modifiers held down.
  if (Key == kShift || Key == kCtrl || Key == kAlt) {
    const char* nome = Key == kShift ? "Shift" : Key == kCtrl ? "Ctrl" : "Alt";
    TExec::ShowMess(std::string("A tecla ") + nome + " sozinha não pode ser um atalho!",
                    "Aviso", {"OK"}, MessAviso);
    return;
  }
  try {
    const std::string outra = FuncaoComTecla(Key, FCtrl, funcao->FTAG);
    if (!outra.empty()) {
      TExec::ShowMess("Tecla " + TextoTecla(Key, FCtrl).toStdString() + " já programada para a função " + outra +
                          "!",
                      "Aviso", {"OK"}, MessAviso);
      return;
    }
    // Only reached when no other function has the key. An error here or in the check above is
    // shown below, and the panel stays open.
    SalvarTeclaFuncao(Key);
  } catch (const std::exception& e) {
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

// Requires FNodeAtual to be a function node, which FormKeyDown has checked. The database comes
// first: if that throws, the panel stays open and the node keeps its old text.
void TFormTeclaAtalho::SalvarTeclaFuncao(int chave) {
  const TActionClasse funcao = *DadosDe(FNodeAtual);
  dm_.SalvarTecla(funcao.FTAG, chave, FCtrl ? "S" : "N");
  PanelTecla->hide();
  // Built from the stored description and not from the node's present text, so a new key replaces
  // the old one instead of being added after it.
  FNodeAtual->setText(0, TextoNo(funcao.FDescricao, chave, FCtrl));
  TExec::ShowMess("Tecla " + TextoTecla(chave, FCtrl).toStdString() + " programada com sucesso!", "Aviso", {"OK"},
                  MessConfirma);
}

}  // namespace core
