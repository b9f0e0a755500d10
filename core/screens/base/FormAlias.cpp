/*
 * Builds a frameless dialog with one button per company in dm_.cdsAlias and ends when a company is
 * clicked or the dialog is closed. CarregarEmpresas fills the list on creation and again after the
 * "+" button has been used. EmpresaClick makes the chosen company the current row, sets FConfirma
 * and accepts, so the caller tests FConfirma before it relies on that row.
 */
#include "core/screens/base/FormAlias.h"

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/screens/base/FormAliasCad.h"
#include "core/screens/base/FormSenha.h"
#include "core/InstallationSettings.h"
#include "core/dm.h"
#include "platform/ui/Seams.h"
#include "platform/ui/TitleBar.h"

namespace core {

TFormAlias::TFormAlias(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FormAlias");
  setWindowTitle(QStringLiteral("Empresas"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setStyleSheet("#FormAlias { border: 1px solid #202020; background: white; }");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  auto* titulo = new ui::TitleBar(this);
  btnConfigurar = titulo->AddButton(QStringLiteral("+"), "btnConfigurar",
                                    QStringLiteral("Configurar Empresas"));
  btnMinimizar = titulo->AddButton(QStringLiteral("─"), "btnMinimizar");
  btnFechar = titulo->AddButton(QStringLiteral("X"), "btnFechar");
  layout->addWidget(titulo);

  ScrollEmpresas = new QScrollArea(this);
  ScrollEmpresas->setObjectName("ScrollEmpresas");
  ScrollEmpresas->setWidgetResizable(true);
  ScrollEmpresas->setFrameShape(QFrame::NoFrame);
  ScrollEmpresas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for six panels and the list's margins of 4 above and below: 6 * 56 + 8 = 344 pixels.
  // Further companies are reached by scrolling.
  ScrollEmpresas->setFixedHeight(kPaineisVisiveis * kAlturaPainel + 8);
  lista_ = new QWidget(ScrollEmpresas);
  listaLayout_ = new QVBoxLayout(lista_);
  listaLayout_->setContentsMargins(8, 4, 8, 4);
  listaLayout_->setSpacing(0);
  ScrollEmpresas->setWidget(lista_);
  layout->addWidget(ScrollEmpresas);
  setFixedWidth(420);

  connect(btnFechar, &QToolButton::clicked, this, &QDialog::reject);
  connect(btnMinimizar, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(btnConfigurar, &QToolButton::clicked, this, &TFormAlias::btnConfigurarClick);
  CarregarEmpresas();
}

void TFormAlias::CarregarEmpresas() {
  // Deleting a panel also takes its item out of the layout; the loop on takeAt then removes what
  // is left, such as the stretch of the previous filling.
  for (QPushButton* painel : Paineis) delete painel;
  Paineis.clear();
  while (QLayoutItem* item = listaLayout_->takeAt(0)) delete item;

  db::TClientDataSet& alias = dm_.cdsAlias;
  std::vector<QString> nomes;
  // A closed profile list gives a chooser with no panels.
  if (alias.Active()) {
    const db::TField& empresa = alias.FieldByName("EMPRESA");
    for (int row = 0; row < alias.RecordCount(); ++row)
      nomes.push_back(QString::fromStdString(alias.RowDisplayText(row, empresa.Index())));
  }
  int i = 0;
  for (const QString& nome : nomes) {
    auto* painel = new QPushButton(nome, lista_);
    painel->setObjectName(QStringLiteral("PainelEmpresa%1").arg(i++));
    painel->setFixedHeight(kAlturaPainel);
    painel->setFlat(true);
    painel->setCursor(Qt::PointingHandCursor);
    painel->setAutoDefault(true);  // Enter opens the focused company
    QFont fonte = painel->font();
    fonte.setBold(true);
    fonte.setPixelSize(16);
    painel->setFont(fonte);
    painel->setStyleSheet(
        "QPushButton { border-bottom: 1px solid #d0d0d0; text-align: center; }"
        "QPushButton:hover, QPushButton:focus { background: #eef3fa; }");
    // The name is captured by value, as nome ends with each turn of the loop; the click then looks
    // the company up by name, not by row number.
    connect(painel, &QPushButton::clicked, this, [this, nome] { EmpresaClick(nome); });
    listaLayout_->addWidget(painel);
    Paineis.push_back(painel);
  }
  listaLayout_->addStretch();
  // The first company takes the focus, not the title bar's "+".
  if (!Paineis.empty()) Paineis.front()->setFocus();
}

// A name that is not in the list is ignored and the dialog stays open.
void TFormAlias::EmpresaClick(const QString& empresa) {
  if (!dm_.cdsAlias.Locate("EMPRESA", {empresa.toStdString()})) return;
  FConfirma = true;
  accept();
}

void TFormAlias::btnConfigurarClick() {
  bool liberado = false;
  {
    // The inner block destroys the password dialog before the editor opens.
    TFormSenha senha(InstallationSettings::Current(), this);
    liberado = ui::ShowModal(senha) == QDialog::Accepted;
  }
  if (liberado) {
    TFormAliasCad cadastro(dm_, this);
    ui::ShowModal(cadastro);
  }
  // Runs whether or not the editor opened, and so also puts the focus back on the first company.
  CarregarEmpresas();
}

}  // namespace core
