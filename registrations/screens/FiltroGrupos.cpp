/*
 * Checks and picks the group and subgroup codes of the filter screens. The two checks share one
 * path: the text is turned into a number, the description is fetched with a scalar query, and
 * Mostrar either shows it or warns and empties the code. The two pickers return code and
 * description together, or nullopt when nothing was chosen, and leave the boxes for the caller to
 * fill. Subgroup work reads the group box each time and stops with a warning while that holds no
 * number.
 */
#include "registrations/screens/FiltroGrupos.h"

#include <QLabel>
#include <QLineEdit>

#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"
#include "registrations/screens/FormCadRegistros.h"

namespace registrations {

namespace {

// Empty text, letters and numbers too large for long long all give false, with valor at 0.
bool Numero(const QString& texto, long long& valor) {
  bool ok = false;
  valor = texto.trimmed().toLongLong(&ok);
  return ok;
}

void Avisar(const char* texto) { core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAviso); }

// Shows the description, or refuses the code with `mensagem`.
bool Mostrar(const rtl::Variant& descricao, QLineEdit* id, QLabel* rotulo, const char* mensagem) {
  // A null comes from a code with no row, from one that was not a number, or from a row whose
  // description is null; the three are refused alike.
  if (descricao.IsNull()) {
    Avisar(mensagem);
    id->clear();
    return false;
  }
  rotulo->setText(QString::fromStdString(descricao.AsString()));
  return true;
}

}  // namespace

bool ConferirGrupo(core::Tdm& dm, QLineEdit* id, QLabel* descricao) {
  descricao->clear();
  // An empty box means no filter on the group, so it passes without a query.
  if (id->text().trimmed().isEmpty()) return true;
  long long codigo = 0;
  rtl::Variant achada;
  // Text that is not a number skips the query and leaves achada null, so it gets the same "not
  // found" message.
  if (Numero(id->text(), codigo))
    achada = dm.RESTDataBase.StatementConnection().ExecScalar("SELECT DESCRICAO FROM GRUPOSGERAL WHERE ID = :ID",
                                                              {{"ID", codigo}});
  return Mostrar(achada, id, descricao, "Grupo não encontrado.");
}

bool ConferirSubGrupo(core::Tdm& dm, QLineEdit* grupo, QLineEdit* id, QLabel* descricao) {
  descricao->clear();
  if (id->text().trimmed().isEmpty()) return true;
  long long pai = 0, codigo = 0;
  if (!Numero(grupo->text(), pai)) {
    Avisar("Selecione primeiro o Grupo.");
    id->clear();
    return false;
  }
  rtl::Variant achada;
  // Both keys are asked for, so a subgroup that exists under group 2 is refused while group 1 is
  // in the box.
  if (Numero(id->text(), codigo))
    achada = dm.RESTDataBase.StatementConnection().ExecScalar(
        "SELECT DESCRICAO FROM GRUPOS WHERE CODIGO = :CODIGO AND ID_PAI = :PAI", {{"CODIGO", codigo}, {"PAI", pai}});
  return Mostrar(achada, id, descricao, "Sub-Grupo não encontrado.");
}

std::optional<TGrupoEscolhido> EscolherGrupo(core::Tdm& dm, TdmCadastros& cad, QWidget* pai) {
  std::optional<TGrupoEscolhido> escolhido;
  // The choice is made inside the callback; if the screen never calls it, escolhido stays nullopt.
  EscolherEm<TFormCadGruposGeralNew>(dm, cad, pai, [&escolhido](db::TQuery& grupo) {
    escolhido = TGrupoEscolhido{grupo.FieldByName("ID").AsString(), grupo.FieldByName("DESCRICAO").AsString()};
  });
  return escolhido;
}

std::optional<TGrupoEscolhido> EscolherSubGrupo(core::Tdm& dm, QWidget* pai, QLineEdit* grupo) {
  long long idGrupo = 0;
  if (!Numero(grupo->text(), idGrupo)) {
    Avisar("Selecione primeiro o Grupo.");
    return std::nullopt;
  }
  // Declared before the dialog so that it is destroyed after it: the dialog's data source and
  // field list point into this query.
  db::TQuery lista(dm.RESTDataBase);
  lista.SetSQL("SELECT CODIGO, DESCRICAO FROM GRUPOS WHERE ID_PAI = :PAI ORDER BY DESCRICAO");
  lista.ParamByName("PAI").SetAsInteger(idGrupo);
  lista.Open();
  core::TFormPesquisaPadrao pesquisa(dm, pai);
  pesquisa.dsPesquisa->SetDataSet(&lista);
  pesquisa.ListaField().Add(&lista.FieldByName("CODIGO"));
  db::TField& descricao = lista.FieldByName("DESCRICAO");
  descricao.DisplayWidth = 60;
  pesquisa.ListaField().Add(&descricao);
  pesquisa.setWindowTitle(QStringLiteral("Pesquisa Sub-Grupo"));
  // OK over a group without subgroups counts as no choice, since there is no row to read.
  if (ui::ShowModal(pesquisa) != QDialog::Accepted || lista.IsEmpty()) return std::nullopt;
  return TGrupoEscolhido{lista.FieldByName("CODIGO").AsString(), descricao.AsString()};
}

}  // namespace registrations
