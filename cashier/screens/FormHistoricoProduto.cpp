/*
 * Builds the frame shared by the product history screens and drives the loading of their list. The
 * constructor lays out the filter row; the derived constructor then calls MontarGrade to put the
 * grid and the footer row under it. CarregaCompra packs the product and the two dates into a
 * TPeriodoProduto, lets the derived Abrir open sqlConsulta, and narrows the open rows by the grade
 * text. AbrirHistoricoProduto chooses the concrete screen, sets its dates and loads it before
 * showing it.
 */
#include "cashier/screens/FormHistoricoProduto.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/screens/FormConsultaDevolucao.h"
#include "cashier/screens/FormConsultaVendasProduto.h"
#include "cashier/screens/PecasTela.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"

namespace cashier {

// GridConsulta stays unset until MontarGrade runs, so nothing may touch the grid before that call.
TFormHistoricoProduto::TFormHistoricoProduto(core::Tdm& dm, const char* nome, const char* titulo, QWidget* parent)
    : TFormPadrao(dm, parent), sqlConsulta(dm.RESTDataBase, "sqlConsulta") {
  const core::TMoldura moldura = core::MontarMoldura(*this, nome, {1100, 600}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8(titulo));
  moldura.Titulo->setText(windowTitle());
  layout_ = moldura.Layout;

  auto* filtro = new QHBoxLayout();
  CodProd = new QLineEdit(this);
  CodProd->setObjectName("CodProd");
  CodProd->setMaximumWidth(90);
  btnPesquisaProduto = NovoBotao(this, "F2", "btnPesquisaProduto");
  NomeProduto = new QLineEdit(this);
  NomeProduto->setObjectName("NomeProduto");
  NomeProduto->setReadOnly(true);
  Data1 = new ui::TDateEdit(QDate::currentDate(), this);
  data2 = new ui::TDateEdit(QDate::currentDate(), this);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  for (QDateEdit* d : {Data1, data2}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  EditGrade = new QLineEdit(this);
  EditGrade->setObjectName("EditGrade");
  btnFiltrar = NovoBotao(this, "Filtrar Dados", "AdvGlowButton11");
  filtro->addWidget(new QLabel(QStringLiteral("Produto"), this));
  filtro->addWidget(CodProd);
  filtro->addWidget(btnPesquisaProduto);
  filtro->addWidget(NomeProduto, 1);
  filtro->addWidget(new QLabel(QString::fromUtf8("Período"), this));
  filtro->addWidget(Data1);
  filtro->addWidget(new QLabel(QString::fromUtf8("Até"), this));
  filtro->addWidget(data2);
  filtro->addWidget(new QLabel(QStringLiteral("Grade"), this));
  filtro->addWidget(EditGrade);
  filtro->addWidget(btnFiltrar);
  layout_->addLayout(filtro);
  // Created without a place on screen; MontarGrade adds it to layout_ once the grid is in, which
  // keeps it at the bottom.
  rodape_ = new QHBoxLayout();

  connect(btnFiltrar, &QPushButton::clicked, this, &TFormHistoricoProduto::AdvGlowButton11Click);
  // textEdited fires for typing only, so the setText below does not call this handler again.
  // setText also moves the cursor to the end, hence the saved position.
  connect(EditGrade, &QLineEdit::textEdited, this, [this](const QString& texto) {
    const int cursor = EditGrade->cursorPosition();
    EditGrade->setText(texto.toUpper());
    EditGrade->setCursorPosition(cursor);
    EditGradePropertiesChange();
  });
}

void TFormHistoricoProduto::MontarGrade(std::vector<core::TGridDados::TColuna> colunas) {
  GridConsulta = NovaGrade(this, sqlConsulta, "cxGrid1", std::move(colunas));
  layout_->addWidget(GridConsulta, 1);
  // The stretch goes in at this point, so widgets added to rodape_ earlier sit on the left and
  // later ones on the right.
  rodape_->addStretch();
  layout_->addLayout(rodape_);
}

TPeriodoProduto TFormHistoricoProduto::Periodo(int produto) const {
  return {produto, DataDe(Data1->date()), DataDe(data2->date())};
}

// Surrounding spaces are ignored: " 42 " gives 42, while "12a", an empty box or a number too large
// for int gives 0.
int TFormHistoricoProduto::CodigoDigitado() const {
  bool ok = false;
  const int codigo = CodProd->text().trimmed().toInt(&ok);
  return ok ? codigo : 0;
}

// Errors end here in a message, so AbrirHistoricoProduto still shows the screen when the load
// fails.
void TFormHistoricoProduto::CarregaCompra(int produto) {
  try {
    Abrir(Periodo(produto));
    // FindField lets a query without one of these columns pass.
    for (const char* campo : {"VALOR", "VL_CUSTO"})
      if (db::TField* f = sqlConsulta.FindField(campo)) f->DisplayFormat = "###,###,##0.00";
    // The grade text outlives a reload, so it is applied again to the new rows.
    EditGradePropertiesChange();
  } catch (const std::exception& e) {
    MostrarErro("Erro ao carregar a consulta: ", e);
  }
}

void TFormHistoricoProduto::AdvGlowButton11Click() { CarregaCompra(CodigoDigitado()); }

void TFormHistoricoProduto::EditGradePropertiesChange() {
  // Typing before the first load has no rows to filter.
  if (sqlConsulta.Active()) FiltrarGrade(sqlConsulta, EditGrade->text().toStdString());
}

void AbrirHistoricoProduto(core::Tdm& dm, QWidget* pai, THistoricoProduto tipo, int produto,
                           const std::string& descricao) {
  std::unique_ptr<TFormHistoricoProduto> tela;
  if (tipo == THistoricoProduto::Vendas)
    tela = std::make_unique<TFormConsultaVendasProduto>(dm, pai);
  else
    tela = std::make_unique<TFormConsultaDevolucao>(dm, pai);
  // The dates go in before CarregaCompra because Periodo reads them from the editors. On 31 March
  // the period starts on 1 March.
  const QDate hoje = QDate::currentDate();
  tela->Data1->setDate(hoje.addDays(-30));
  tela->data2->setDate(hoje);
  tela->CodProd->setText(QString::number(produto));
  tela->NomeProduto->setText(Q(descricao));
  tela->CarregaCompra(produto);
  ui::ShowModal(*tela);
}

}  // namespace cashier
