/*
 * Builds the small widgets of the stock screens and fills their group lists from the database. A
 * list entry carries its record's key as item data while the blank first entry carries none, and
 * CarregarSubGrupos relies on that to tell whether a group is chosen.
 */
#include "purchasing/stock/screens/PecasEstoque.h"

#include <QComboBox>
#include <optional>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>

#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/ui/Controles.h"

namespace purchasing {

QLineEdit* NovoTexto(QWidget* pai, const char* nome) {
  QLineEdit* campo = ui::NovoEditor(pai, nome);
  ui::DigitarMaiusculas(campo);
  return campo;
}

QHBoxLayout* NovaLinha(std::initializer_list<QWidget*> widgets) {
  auto* linha = new QHBoxLayout();
  for (QWidget* w : widgets) linha->addWidget(w);
  return linha;
}

void PermitirEdicao(QTableView& grade) {
  grade.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
}

namespace {

// The SQL must select the key first and the text second, since the columns are read by position.
// Pass `pai` exactly when the SQL contains :PAI.
void Carregar(core::Tdm& dm, QComboBox* lista, const std::string& sql, std::optional<long long> pai = {}) {
  lista->clear();
  lista->addItem(QString());
  db::TQuery q(dm.RESTDataBase);
  q.SetSQL(sql);
  if (pai) q.ParamByName("PAI").SetAsInteger(*pai);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    lista->addItem(QString::fromStdString(q.Fields(1).AsString()), QVariant::fromValue<qlonglong>(q.Fields(0).AsInteger()));
}

}  // namespace

void CarregarGrupos(core::Tdm& dm, QComboBox* grupos) {
  Carregar(dm, grupos, "SELECT ID, DESCRICAO FROM GRUPOSGERAL ORDER BY DESCRICAO");
}

void CarregarSubGrupos(core::Tdm& dm, const QComboBox* grupos, QComboBox* subGrupos) {
  const QVariant grupo = grupos->currentData();
  // The blank entry, or no selection at all, has invalid data: the subgroups shrink to their blank
  // entry without a query.
  if (!grupo.isValid()) {
    subGrupos->clear();
    subGrupos->addItem(QString());
    return;
  }
  Carregar(dm, subGrupos, "SELECT CODIGO, DESCRICAO FROM GRUPOS WHERE ID_PAI = :PAI ORDER BY DESCRICAO",
           grupo.toLongLong());
}

std::string Texto(const QLineEdit* campo) { return campo->text().toStdString(); }

}  // namespace purchasing
