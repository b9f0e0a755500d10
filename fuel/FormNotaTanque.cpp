/*
 * Collects how a purchase's received volume is split among tanks, as rows of an in-memory dataset
 * that belongs to the caller. AbrirNotaTanque defines that dataset on first use and shows the form
 * over it. The rules for a row sit in the dataset's BeforePost handler, so they hold for grid
 * edits and for the save button alike. Nothing here writes to the database.
 */
#include "fuel/FormNotaTanque.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

#include "cashier/ModeloEdicao.h"
#include "cashier/PecasTela.h"
#include "core/GridDados.h"
#include "core/MolduraTela.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"

namespace fuel {

// Must run once, before the form is built on the dataset: the fields have to be defined before
// CreateDataSet makes it usable. The handler captures nothing, so it can outlive any form that
// shows the dataset.
void TFormNotaTanque::DefinirCdsTanque(db::TClientDataSet& cds) {
  cds.FieldDefs().Add("TNOTA", db::TFieldType::Integer);
  cds.FieldDefs().Add("NRTANQUE", db::TFieldType::String, 3);
  cds.FieldDefs().Add("QTD", db::TFieldType::Float);
  cds.FieldDefs().Add("SALDO", db::TFieldType::Float);
  cds.FieldDefs().Add("CUSTO", db::TFieldType::Float);
  cds.FieldDefs().Add("DATA", db::TFieldType::DateTime);
  cds.CreateDataSet();
  cds.BeforePost = [](db::TDataSet& d) {
    bool ok = false;
    // Accepts whole numbers from 1 to 999 and stores them with three digits: "7" becomes "007",
    // while "0", "1000" and "abc" raise the error and stop the post.
    const int numero = QString::fromStdString(rtl::Trim(d.FieldByName("NRTANQUE").AsString())).toInt(&ok);
    if (!ok || numero <= 0 || numero > 999) throw std::runtime_error("Tanque inválido.");
    d.FieldByName("NRTANQUE").SetAsString(rtl::FormatFloat("000", numero));
    // The balance is set to the full received volume at every post, so it follows each correction
    // of QTD.
    d.FieldByName("SALDO").SetAsFloat(d.FieldByName("QTD").AsFloat());
  };
}

TFormNotaTanque::TFormNotaTanque(core::Tdm& dm, db::TClientDataSet& cdsTanque, QWidget* parent)
    : TFormPadrao(dm, parent), tanques_(cdsTanque) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormNotaTanque", {420, 360}, [this] { reject(); });
  setWindowTitle(QStringLiteral("Volume Recebido"));
  moldura.Titulo->setText(windowTitle());
  // Only the tank and the volume can be typed; SALDO is derived on post.
  auto* modelo = new cashier::TModeloEdicao(tanques_, {"NRTANQUE", "QTD"});
  GridTanques = new core::TGridDados(modelo, QStringLiteral("cxGrid1"), this);
  modelo->setParent(GridTanques);
  GridTanques->DefinirColunas({{"NRTANQUE", "Tanque"}, {"QTD", "Volume Recebido (LT)"}});
  GridTanques->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  GridTanques->installEventFilter(this);
  moldura.Layout->addWidget(GridTanques, 1);
  auto* botoes = new QHBoxLayout();
  btnGravar = cashier::NovoBotao(this, "Gravar", "btnGravar");
  btnFechar = cashier::NovoBotao(this, "Fechar", "btnFechar");
  botoes->addStretch();
  botoes->addWidget(btnGravar);
  botoes->addWidget(btnFechar);
  moldura.Layout->addLayout(botoes);
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, &TFormNotaTanque::reject);
}

// Posts every row again so that BeforePost checks each of them. The first bad row stops the loop,
// shows the message and leaves the form open with that row current. An empty dataset passes and is
// accepted.
bool TFormNotaTanque::btnGravarClick() {
  try {
    for (tanques_.First(); !tanques_.Eof(); tanques_.Next()) {
      tanques_.Edit();
      tanques_.Post();
    }
  } catch (const std::exception& e) {
    cashier::MostrarErro("Erro ao gravar: ", e);
    return false;
  }
  accept();
  return true;
}

bool TFormNotaTanque::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == GridTanques && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
    if (tanques_.Active() && !tanques_.IsEmpty()) tanques_.Delete();
    // The key is consumed even when there is no row to delete, so the grid never handles Delete
    // itself.
    return true;
  }
  return TFormPadrao::eventFilter(objeto, evento);
}

bool AbrirNotaTanque(core::Tdm& dm, QWidget* pai, db::TClientDataSet& cdsTanque) {
  // A dataset that is already active keeps its rows, so reopening the form shows what was entered
  // before.
  if (!cdsTanque.Active()) TFormNotaTanque::DefinirCdsTanque(cdsTanque);
  TFormNotaTanque tela(dm, cdsTanque, pai);
  return ui::ShowModal(tela) == QDialog::Accepted;
}

}  // namespace fuel
