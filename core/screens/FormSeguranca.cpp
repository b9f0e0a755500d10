/*
 * Shows and changes the functions allowed to a profile, working on the PERFIL table that the
 * registrations data module shares. Choosing a profile moves that table's cursor to its row;
 * CarregarFuncoes then takes the profile code from the current row, so the cursor must be placed
 * first. Each function node carries its own tag and profile, and its image holds the allowed or
 * refused state. A double click changes the image and saves from it at once, with no separate save
 * step.
 */
#include "core/screens/FormSeguranca.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "core/screens/ArvoreFuncoes.h"
#include "platform/db/Query.h"
#include "platform/rtl/Strings.h"
#include "registrations/dmCadastros.h"

namespace core {

TFormSeguranca::TFormSeguranca(Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent), cad_(cad) {
  setWindowTitle(QStringLiteral("Controle de Acesso"));
  const TMoldura moldura = MontarMoldura(*this, "FormSeguranca", {520, 620}, [this] { close(); });
  LabelTitulo = moldura.Titulo;
  btnFechar = moldura.Fechar;

  auto* topo = new QFormLayout();
  topo->setContentsMargins(12, 8, 12, 4);
  cbxPerfil = new QComboBox(this);
  cbxPerfil->setObjectName("cbxPerfil");
  cbxPerfil->setEditable(false);
  topo->addRow(QStringLiteral("Selecione o Perfil"), cbxPerfil);
  moldura.Layout->addLayout(topo);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setHeaderHidden(true);
  moldura.Layout->addWidget(TreeView1, 1);

  // `activated` comes from a choice by the user and not from code, so filling the list in FormShow
  // loads no tree. Picking the same profile again reloads it.
  connect(cbxPerfil, qOverload<int>(&QComboBox::activated), this, [this] { cbxPerfilChange(); });
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* no, int) { AlternarFuncao(no); });
}

void TFormSeguranca::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  db::TTable& perfis = cad_.PERFIL;
  // Closed and opened again so that the list is read afresh at each showing, under the filter set
  // here.
  perfis.Close();
  perfis.SetFilterSQL("");
  perfis.Open();
  cbxPerfil->clear();
  for (perfis.First(); !perfis.Eof(); perfis.Next())
    cbxPerfil->addItem(QString::fromStdString(perfis.FieldByName("DESCRICAO").AsString()));
  perfis.First();
  // Adding items makes the first one current. Clearing the choice keeps the list from naming a
  // profile while the tree is empty.
  cbxPerfil->setCurrentIndex(-1);
  TreeView1->clear();
}

void TFormSeguranca::cbxPerfilChange() {
  const std::string escolhido = cbxPerfil->currentText().toStdString();
  db::TTable& perfis = cad_.PERFIL;
  for (perfis.First(); !perfis.Eof(); perfis.Next())
    if (rtl::SameText(perfis.FieldByName("DESCRICAO").AsString(), escolhido)) break;
  if (perfis.Eof()) return;
  try {
    CarregarFuncoes();
  } catch (const std::exception& e) {
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

// Errors are left to the caller. The tree is emptied first, so a failure leaves it empty or partly
// filled rather than showing another profile's permissions.
void TFormSeguranca::CarregarFuncoes() {
  TreeView1->clear();
  const int perfil = static_cast<int>(cad_.PERFIL.FieldByName("CODIGO").AsInteger());
  // Every function the tree shows gets its row, refused until allowed.
  db::TQuery faltantes(dm_.RESTDataBase, "sqlPerfilFuncao");
  // NOT EXISTS makes this repeatable: if a profile has a row for tag 10 and the functions are 10,
  // 11 and 12, only 11 and 12 are inserted, and the stored answer for 10 is kept. The join leaves
  // out functions without a group.
  faltantes.SetSQL(
      "INSERT INTO PERFIL_FUNCAO (ID_PERFIL, ID_FUNCAO, Ativo) "
      "SELECT :PERFIL, F.TAG, 'N' FROM FUNCOES F JOIN GrupoFuncoes G ON G.CODIGO = F.ID_GRUPO "
      "WHERE NOT EXISTS (SELECT 1 FROM PERFIL_FUNCAO P WHERE P.ID_PERFIL = :DONO AND P.ID_FUNCAO = F.TAG)");
  faltantes.ParamByName("PERFIL").SetAsInteger(perfil);
  faltantes.ParamByName("DONO").SetAsInteger(perfil);
  faltantes.ExecSQL();

  for (const TGrupoArvore& grupo : LerArvoreFuncoes(dm_.RESTDataBase)) {
    QTreeWidgetItem* pai = NovoNoGrupo(TreeView1, grupo);
    for (const TFuncaoArvore& funcao : grupo.Funcoes) {
      // The profile travels in the node, so a later double click saves for the profile the tree
      // was built for, without asking the table again.
      const TActionClasse dados{funcao.Tag, grupo.Codigo, funcao.Descricao, perfil};
      NovoNoFuncao(pai, dados, QString::fromStdString(funcao.Descricao),
                   dm_.VerificaFuncao(funcao.Tag, perfil) ? kImagemPermitida : kImagemNegada);
    }
  }
}

void TFormSeguranca::AlternarFuncao(QTreeWidgetItem* no) {
  // A node without function data has no permission to flip.
  if (!DadosDe(no)) return;
  const int antes = ImagemDe(no);
  // The image has to change before the save, because GravarFuncao derives "S" or "N" from it.
  DefinirImagem(no, antes == kImagemPermitida ? kImagemNegada : kImagemPermitida);
  try {
    GravarFuncao(no);
  } catch (const std::exception& e) {
    DefinirImagem(no, antes);  // the tree shows what is stored
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

void TFormSeguranca::GravarFuncao(QTreeWidgetItem* no) {
  // Requires a node with function data; AlternarFuncao has checked that before calling.
  const TActionClasse dados = *DadosDe(no);
  dm_.SalvarFuncao(dados.FTAG, dados.FPerfil, ImagemDe(no) == kImagemPermitida ? "S" : "N");
}

}  // namespace core
