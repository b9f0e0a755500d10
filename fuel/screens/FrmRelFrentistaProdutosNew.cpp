/*
 * Collects a period, a time range, a sales type, a cash register number and a set of attendants,
 * then prints the sales found for them. The attendant table is paired by row with frentistas_:
 * FormShow loads both, the user edits the marks and amounts, and Frentistas merges the edits into
 * a copy. Filtro gathers that copy with the other fields for VendasFrentistas, whose rows go
 * through PrepararVendasFrentistas to EnviarPaginas. FormShow therefore has to run before the
 * attendants can be read.
 */
#include "fuel/screens/FrmRelFrentistaProdutosNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "cashier/screens/FormImportaCaixa.h"
#include "cashier/screens/PecasTela.h"
#include "cashier/Sangria.h"
#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Datas.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/Seams.h"

namespace fuel {

TFrmRelFrentistaProdutosNew::TFrmRelFrentistaProdutosNew(core::Tdm& dm, QWidget* parent)
    : TfrmFiltroRelatorio(dm, parent) {
  setWindowTitle(QString::fromUtf8("Relatório de vendas por frentista e produtos"));
  auto* g = new QGridLayout(pFiltro);
  Data1 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  data2 = new ui::TDateEdit(QDate::currentDate(), pFiltro);
  Data1->setObjectName("Data1");
  data2->setObjectName("data2");
  for (QDateEdit* d : {Data1, data2}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
  }
  EditHoraI = new QLineEdit(pFiltro);
  EditHoraF = new QLineEdit(pFiltro);
  EditHoraI->setObjectName("EditHoraI");
  EditHoraF->setObjectName("EditHoraF");
  // The mask makes every digit optional. An untouched field reads as "::" and not as an empty
  // string, and that is what Filtro passes on as the hour.
  for (QLineEdit* h : {EditHoraI, EditHoraF}) h->setInputMask("00:00:00;_");
  opRel = new QComboBox(pFiltro);
  opRel->setObjectName("opRel");
  opRel->addItems({QStringLiteral("Simples"), QStringLiteral("Detalhado")});
  opRel2 = new QComboBox(pFiltro);
  opRel2->setObjectName("opRel2");
  // Filtro casts the position in this list to TPartesVenda, so the items must stay in the order of
  // that enum's values.
  opRel2->addItems({QStringLiteral("Todos"), QStringLiteral("Prod."), QStringLiteral("Comb.")});
  EditCaixa = new QLineEdit(pFiltro);
  EditCaixa->setObjectName("EditCaixa");
  btnPesquisaCliente = cashier::NovoBotao(pFiltro, "F2", "btnPesquisaCliente");
  CheckBox1 = new QCheckBox(QStringLiteral("Selecionar Todos"), pFiltro);
  CheckBox1->setObjectName("CheckBox1");
  gFrentistas = new QTableWidget(0, 3, pFiltro);
  gFrentistas->setObjectName("gFrentistas");
  gFrentistas->setHorizontalHeaderLabels({QString(), QStringLiteral("Frentista"), QStringLiteral("Valor")});
  gFrentistas->verticalHeader()->hide();
  gFrentistas->horizontalHeader()->setStretchLastSection(true);
  gFrentistas->setMaximumHeight(180);
  g->addWidget(new QLabel(QString::fromUtf8("Período de"), pFiltro), 0, 0);
  g->addWidget(Data1, 0, 1);
  g->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro), 0, 2);
  g->addWidget(data2, 0, 3);
  g->addWidget(new QLabel(QString::fromUtf8("Horário de"), pFiltro), 1, 0);
  g->addWidget(EditHoraI, 1, 1);
  g->addWidget(new QLabel(QString::fromUtf8("Até"), pFiltro), 1, 2);
  g->addWidget(EditHoraF, 1, 3);
  g->addWidget(new QLabel(QString::fromUtf8("Opção"), pFiltro), 2, 0);
  g->addWidget(opRel, 2, 1);
  g->addWidget(new QLabel(QString::fromUtf8("Opção 2"), pFiltro), 2, 2);
  g->addWidget(opRel2, 2, 3);
  g->addWidget(new QLabel(QString::fromUtf8("N° Caixa"), pFiltro), 3, 0);
  g->addWidget(EditCaixa, 3, 1);
  g->addWidget(btnPesquisaCliente, 3, 2);
  g->addWidget(CheckBox1, 3, 3);
  g->addWidget(gFrentistas, 0, 4, 4, 1);
  // The second option is offered only with "Simples", at position 0. Hiding the box does not reset
  // it, and Filtro reads its position either way.
  connect(opRel, &QComboBox::currentIndexChanged, this, [this](int i) { opRel2->setVisible(i == 0); });
  connect(btnPesquisaCliente, &QPushButton::clicked, this, &TFrmRelFrentistaProdutosNew::btnPesquisaClienteClick);
  connect(CheckBox1, &QCheckBox::toggled, this, &TFrmRelFrentistaProdutosNew::CheckBox1Click);
}

void TFrmRelFrentistaProdutosNew::FormShow() {
  TfrmFiltroRelatorio::FormShow();
  // Row r of the table stands for frentistas_[r], so the list and the rows are renewed together.
  // New items replace the old ones, which clears earlier marks and typed amounts.
  frentistas_ = LerFrentistas(dm_);
  gFrentistas->setRowCount(static_cast<int>(frentistas_.size()));
  for (int r = 0; r < gFrentistas->rowCount(); ++r) {
    const TFrentistaConf& f = frentistas_[static_cast<std::size_t>(r)];
    auto* marca = new QTableWidgetItem();
    // Leaving out the editable flag lets the mark be toggled but not typed over. The name cell is
    // locked the same way, while the amount cell keeps the default flags and can be edited.
    marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    marca->setCheckState(Qt::Unchecked);
    gFrentistas->setItem(r, 0, marca);
    auto* nome = new QTableWidgetItem(cashier::Q(f.NOME_VENDEDOR));
    nome->setFlags(Qt::ItemIsEnabled);
    gFrentistas->setItem(r, 1, nome);
    gFrentistas->setItem(r, 2, new QTableWidgetItem(QStringLiteral("0,00")));
  }
}

// The base form sees the key first. F2 opens the register search only if the base left it
// unhandled, and Handled is then set so that the key is not used twice.
void TFrmRelFrentistaProdutosNew::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  TfrmFiltroRelatorio::FormKeyDown(Key, Shift, Handled);
  if (!Handled && Key == kF2) {
    Handled = true;
    btnPesquisaClienteClick();
  }
}

void TFrmRelFrentistaProdutosNew::btnPesquisaClienteClick() { cashier::EscolherCaixa(dm_, this, *EditCaixa); }

// Sets every row to the state of the box, overwriting marks made one by one. It relies on FormShow
// having put an item in column 0 of each row.
void TFrmRelFrentistaProdutosNew::CheckBox1Click(bool marcado) {
  for (int r = 0; r < gFrentistas->rowCount(); ++r)
    gFrentistas->item(r, 0)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Works on a copy, so frentistas_ keeps the values as loaded. All attendants are returned, marked
// or not, with SEL telling them apart. The second loop bound keeps a row without a matching
// attendant from being read.
std::vector<TFrentistaConf> TFrmRelFrentistaProdutosNew::Frentistas() const {
  std::vector<TFrentistaConf> lista = frentistas_;
  for (int r = 0; r < gFrentistas->rowCount() && r < static_cast<int>(lista.size()); ++r) {
    TFrentistaConf& f = lista[static_cast<std::size_t>(r)];
    f.SEL = gFrentistas->item(r, 0)->checkState() == Qt::Checked;
    f.VALOR_PAG = cashier::ValorSangria(gFrentistas->item(r, 2)->text().toStdString());
  }
  return lista;
}

TFiltroFrentistas TFrmRelFrentistaProdutosNew::Filtro() const {
  TFiltroFrentistas f;
  f.Data1 = ui::DataDe(Data1->date());
  f.Data2 = ui::DataDe(data2->date());
  f.HoraI = EditHoraI->text().toStdString();
  f.HoraF = EditHoraF->text().toStdString();
  f.Detalhado = opRel->currentIndex() == 1;
  f.Partes = static_cast<TPartesVenda>(opRel2->currentIndex());
  const std::string caixa = rtl::Trim(EditCaixa->text().toStdString());
  // Only a text made up of digits becomes a register number: " 15 " is trimmed and gives 15, while
  // "12a" or a blank field leaves Caixa untouched. The check also keeps stoi from throwing on text
  // that is not a number.
  if (!caixa.empty() && caixa.find_first_not_of("0123456789") == std::string::npos) f.Caixa = std::stoi(caixa);
  f.Frentistas = Frentistas();
  return f;
}

void TFrmRelFrentistaProdutosNew::ImprimirRelatorio() {
  const TFiltroFrentistas f = Filtro();
  const std::vector<TVendaFrentista> linhas = VendasFrentistas(dm_, f);
  // An empty result is an error only in the simple report; the detailed one is still laid out
  // without sales.
  if (linhas.empty() && !f.Detalhado) throw report::EReportEmpty();
  // The form's title and the printed one come from the same string, so they cannot differ.
  QrTitulo->Text = TituloFrentistas(rtl::DateToStr(f.Data1), rtl::DateToStr(f.Data2), f.HoraI, f.HoraF);
  report::TPreparedReport paginas = PrepararVendasFrentistas(QrTitulo->Text, linhas, f.Detalhado);
  EnviarPaginas(paginas);
}

}  // namespace fuel
