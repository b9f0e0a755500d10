/*
 * Edits one LMC page: four grids for opening stock, receipts, closing stock and nozzles, beside
 * read-only totals and a note. The grids write to the tables of lmc_; after a row is saved or
 * deleted, AtualizarPagina has lmc_ compute the page again, and MostrarTotais copies the results
 * from the head row, LMCPrincipal, into the fields. The note is the one head column this screen
 * writes itself, in Salvar, which both the save and the exit button run. The page has to be open
 * in lmc_ before the dialog is shown, or the date, page number and totals stay blank.
 */
#include "fuel/screens/FormEditLMCNew.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "fuel/DMLMC.h"
#include "cashier/screens/GradeEdicao.h"
#include "cashier/screens/ModeloEdicao.h"
#include "fuel/Formatos.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Controles.h"
#include "platform/ui/FormWait.h"

namespace fuel {

namespace {

// The widest figure of a page: a loss of millions of litres.
const QString kMaiorFigura = QStringLiteral("-9.999.999,9999");

// A grid over the page's rows of one kind: rows are changed, added and deleted there.
cashier::TGradeEdicao* Grade(QWidget* pai, db::TDataSet& dados, const char* nome, std::set<std::string> editaveis,
                             std::set<std::string> obrigatorios, std::vector<core::TGridDados::TColuna> colunas) {
  // Which columns accept typing is the caller's choice: PERDAS in the closing grid and VENDABICO
  // in the nozzle grid are shown but not listed as editable.
  cashier::TOpcoesEdicao opcoes;
  opcoes.Incluir = opcoes.Excluir = true;
  opcoes.Obrigatorios = std::move(obrigatorios);
  return new cashier::TGradeEdicao(pai, dados, nome, std::move(editaveis), std::move(colunas), std::move(opcoes));
}

}  // namespace

TFormEditLMCNew::TFormEditLMCNew(core::Tdm& dm, TDMLMC& lmc, QWidget* parent) : QDialog(parent), dm_(dm), lmc_(lmc) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormEditLMCNew", {1100, 700}, [this] { Salvar(); });
  QVBoxLayout* interior = core::CorpoDaMoldura(moldura);
  setWindowTitle(QString::fromUtf8("Edição de Página LMC"));
  LabelTitulo = moldura.Titulo;
  // The title bar offers no close: the exits save the head.
  moldura.Fechar->hide();

  auto* cabecalho = new QHBoxLayout();
  LabelProduto = new QLabel(this);
  LabelPreco = new QLabel(this);
  LabelData = new QLabel(this);
  LabelPagina = new QLabel(this);
  for (QLabel* l : {LabelProduto, LabelPreco, LabelData, LabelPagina}) cabecalho->addWidget(l);
  interior->addLayout(cabecalho);

  // Makes the field of one total and records it in campos_ under its column name. MostrarTotais
  // fills the fields by walking that list, so a total created any other way would not be filled by
  // it. The calls below all pass false, as these figures are computed and not typed.
  const auto campo = [this](const char* coluna, bool editavel) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromUtf8(coluna));
    e->setReadOnly(!editavel);
    e->setAlignment(Qt::AlignRight);
    ui::LarguraDoTexto(e, kMaiorFigura);
    campos_.push_back({coluna, e});
    return e;
  };
  const auto rotulado = [this](const char* rotulo, QLineEdit* e) {
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QString::fromUtf8(rotulo), w));
    l->addWidget(e);
    return w;
  };

  GridAbertura = Grade(this, lmc.LMC_ABERTURA, "GridAbertura", {"NRTANQUE", "QTD"}, {"NRTANQUE"},
                       {{"NRTANQUE", "Nº Tanque", 8}, {"QTD", "Estoque Abertura", 14}});
  GridCompras = Grade(this, lmc.LMC_COMPRAS, "GridCompras", {"NOTA", "DATA", "NRTANQUE", "VOLUME"},
                      {"NOTA", "DATA", "NRTANQUE", "VOLUME"},
                      {{"NOTA", "Nº Nota", 9}, {"DATA", "Dt. Nota", 10}, {"NRTANQUE", "Tanque", 6},
                       {"VOLUME", "Qtd. / Volume", 12}});
  GridFechamento = Grade(this, lmc.LMC_FECHAMENTO, "GridFechamento", {"NRTANQUE", "QTD"}, {"NRTANQUE"},
                         {{"NRTANQUE", "Nº Tanque", 8}, {"QTD", "Estoque Físico", 14}, {"PERDAS", "Perdas/Ganhos", 12}});
  GridVendas = Grade(this, lmc.LMC_VENDA, "GridVendas", {"NRTANQUE", "NRBICO", "PRECO", "FECHAMENTO", "ABERTURA", "AFERICOES"},
                     {"NRTANQUE", "NRBICO"},
                     {{"NRTANQUE", "Tanque", 6}, {"NRBICO", "Bico", 6}, {"PRECO", "Preço", 8},
                      {"FECHAMENTO", "Enc. Fechamento", 13}, {"ABERTURA", "Enc. Abertura", 13},
                      {"AFERICOES", "Aferições", 9}, {"VENDABICO", "Vendas", 12}});

  auto* estoque = new QGroupBox(QString::fromUtf8("Escrituração do Estoque"), this);
  auto* layoutEstoque = new QVBoxLayout(estoque);
  layoutEstoque->addWidget(Grupo("Abertura", GridAbertura, rotulado("Total", campo("ESTOQUEABERTURA", false))));
  auto* recebidos = new QWidget(this);
  auto* layoutRecebidos = new QHBoxLayout(recebidos);
  layoutRecebidos->setContentsMargins(0, 0, 0, 0);
  layoutRecebidos->addWidget(rotulado("Volume Recebido", campo("TOTALRECEBIDO", false)));
  layoutRecebidos->addWidget(rotulado("Total Disponível", campo("VOLUMEDISPONIVEL", false)));
  layoutEstoque->addWidget(Grupo("Recebimentos", GridCompras, recebidos));
  layoutEstoque->addWidget(
      Grupo("Resultado / Fechamento", GridFechamento, rotulado("Saldo do Dia", campo("ESTOQUEFECHAMENTO", false))));

  auto* movimento = new QGroupBox(QString::fromUtf8("Escrituração da Movimentação"), this);
  auto* layoutMovimento = new QVBoxLayout(movimento);
  layoutMovimento->addWidget(Grupo("Bicos", GridVendas, nullptr));
  auto* observacoes = new QGroupBox(QString::fromUtf8("Observações"), this);
  auto* layoutObs = new QVBoxLayout(observacoes);
  EditObservacao = new QPlainTextEdit(observacoes);
  EditObservacao->setObjectName("EditObservacao");
  layoutObs->addWidget(EditObservacao);
  layoutMovimento->addWidget(observacoes);

  auto* resumo = new QGroupBox(QStringLiteral("Resumo"), this);
  auto* grade = new QGridLayout(resumo);
  int linha = 0;
  // Puts a label and its widget on the next row and advances linha afterwards, so linha - 1 is the
  // row just added. The extras in columns 2 and 3 rely on this and must directly follow their
  // item: after "Estoque Escritural" linha is 2, and the negative-stock warning lands on row 1
  // beside it.
  const auto item = [&](const char* rotulo, QWidget* w) {
    auto* r = new QLabel(QString::fromUtf8(rotulo), resumo);
    grade->addWidget(r, linha, 0);
    grade->addWidget(w, linha++, 1);
    return r;
  };
  item("Vendas no dia", campo("VENDASNODIA", false));
  item("Estoque Escritural", campo("ESTOQUEESCRITURAL", false));
  LabelEscrituralNegativo = new QLabel(QString::fromUtf8("ESTOQUE ESCRITURAL NEGATIVO!"), resumo);
  LabelEscrituralNegativo->setObjectName("LabelEscrituralNegativo");
  LabelEscrituralNegativo->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  LabelEscrituralNegativo->hide();
  grade->addWidget(LabelEscrituralNegativo, linha - 1, 2, 1, 2);
  // The closing stock is shown twice, here and under the closing grid. The suffix keeps the two
  // fields apart in campos_ and in their object names; MostrarTotais turns it back into the real
  // column ESTOQUEFECHAMENTO.
  item("Estoque Fechamento", campo("ESTOQUEFECHAMENTO_RESUMO", false));
  LabelPerdasGanhos = item("- Perdas + Ganhos", campo("PERDASGANHOS", false));
  // Kept out of campos_ because the percentage is not read from a head column; MostrarPercentual
  // works it out and writes it.
  EditPercentual = new QLineEdit(resumo);
  EditPercentual->setObjectName("EditPercentual");
  EditPercentual->setReadOnly(true);
  EditPercentual->setAlignment(Qt::AlignRight);
  // A loss larger than the book stock is more than a hundred per cent.
  ui::LarguraDoTexto(EditPercentual, QStringLiteral("-9.999,999"));
  grade->addWidget(EditPercentual, linha - 1, 2);
  auto* maximo = new QLabel(QString::fromUtf8("máx = 0,6% P/ + ou -"), resumo);
  maximo->setStyleSheet(QStringLiteral("color: red"));
  grade->addWidget(maximo, linha - 1, 3);
  item("Valor das Vendas do dia\n(5,7 x PREÇO BOMBA)", campo("VENDASVALOR", false));
  item("Valor Acumulado\ndo Mês", campo("VALORACUMULADO", false));
  item("Litros Acumulado\ndo Mês", campo("LITROSACUMULADO", false));
  item("Total Perdas (-)", campo("SOMAPERDAS", false));
  item("Total Sobras (+)", campo("SOMASOBRAS", false));
  item("Resultado (=)", campo("RESULTADO", false));
  layoutMovimento->addWidget(resumo);

  auto* corpo = new QHBoxLayout();
  // The nozzle grid's seven columns take more room than the stock's two or four.
  corpo->addWidget(estoque, 2);
  corpo->addWidget(movimento, 3);
  interior->addLayout(corpo, 1);

  auto* botoes = new QHBoxLayout();
  btnRecalcular = cashier::NovoBotao(this, "Recalcular", "btnRecalcular");
  btnSalvar = cashier::NovoBotao(this, "Salvar", "btnSalvar");
  btnSair = cashier::NovoBotao(this, "Sair", "btnSair");
  botoes->addWidget(btnRecalcular);
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnSair);
  interior->addLayout(botoes);

  connect(btnRecalcular, &QPushButton::clicked, this, &TFormEditLMCNew::Recalcular);
  connect(btnSalvar, &QPushButton::clicked, this, &TFormEditLMCNew::Salvar);
  // Runs the same slot as the save button, so leaving this way also writes the note, and a failed
  // write keeps the page open.
  connect(btnSair, &QPushButton::clicked, this, &TFormEditLMCNew::Salvar);
  // Every saved or deleted row changes the page: once the row's rules have
  // run, the page is computed again and its figures redrawn.
  for (cashier::TGradeEdicao* g : {GridAbertura, GridCompras, GridFechamento, GridVendas})
    connect(g->ModeloEdicao(), &cashier::TModeloEdicao::LinhaGravada, this, &TFormEditLMCNew::AtualizarPagina,
            Qt::QueuedConnection);
}

// Frames a grid with its add and delete buttons and, when rodape is not null, a line of totals
// below; the nozzle grid passes null. The buttons take their object names from the grid, so
// GridCompras gets GridComprasIncluir and GridComprasExcluir. The grid must therefore have its
// name before it comes here.
QWidget* TFormEditLMCNew::Grupo(const char* titulo, cashier::TGradeEdicao* grade, QWidget* rodape) {
  auto* grupo = new QGroupBox(QString::fromUtf8(titulo), this);
  auto* layout = new QVBoxLayout(grupo);
  layout->addWidget(grade, 1);
  auto* botoes = new QHBoxLayout();
  QPushButton* incluir = cashier::NovoBotao(grupo, "+", (grade->objectName().toStdString() + "Incluir").c_str());
  QPushButton* excluir = cashier::NovoBotao(grupo, "-", (grade->objectName().toStdString() + "Excluir").c_str());
  botoes->addWidget(incluir);
  botoes->addWidget(excluir);
  botoes->addStretch();
  layout->addLayout(botoes);
  // The totals on a line of their own, beside nothing that could narrow them.
  if (rodape) layout->addWidget(rodape, 0, Qt::AlignRight);
  // The grid takes the focus from the button first, so that what is typed next goes to the new
  // row.
  connect(incluir, &QPushButton::clicked, grade, [grade] {
    grade->setFocus();
    grade->IncluirLinha();
  });
  connect(excluir, &QPushButton::clicked, grade, [grade] { grade->ExcluirLinha(); });
  return grupo;
}

// Searches by the name given to campo, not by the database column: the closing stock of the
// summary answers only to ESTOQUEFECHAMENTO_RESUMO. An unknown name gives null.
QLineEdit* TFormEditLMCNew::Campo(const std::string& coluna) const {
  for (const auto& [nome, e] : campos_)
    if (nome == coluna) return e;
  return nullptr;
}

void TFormEditLMCNew::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Copied at showing time and not in the constructor, so a window title set by the caller in
  // between also reaches the frame.
  LabelTitulo->setText(windowTitle());
  LabelProduto->setText(QString::fromStdString("Produto: " + lmc_.NomeProduto()));
  LabelPreco->setText(QString::fromStdString("Preço: " + rtl::FormatFloat("###,###,##0.000", lmc_.PrecoProduto())));
  db::TQuery& c = lmc_.LMCPrincipal;
  // Without an open head row there is no date, page number or note to read, and these widgets are
  // left as they are.
  if (c.Active() && !c.IsEmpty()) {
    LabelData->setText(QString::fromStdString("Data: " + rtl::DateToStr(c.FieldByName("DATA").AsDateTime())));
    LabelPagina->setText(QString::fromStdString("Página: " + c.FieldByName("FOLHA").AsString()));
    EditObservacao->setPlainText(QString::fromStdString(c.FieldByName("OBSERVACAO").AsString()));
  }
  MostrarTotais();
}

// QDialog answers Escape with reject(), which would close the page without passing through Salvar.
void TFormEditLMCNew::keyPressEvent(QKeyEvent* event) {
  // Esc does not leave the page: its exits save the head.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

// Redraws the figures from the head row as it stands in memory; it computes and reads nothing
// anew, so callers first have lmc_ recalculate and reread the page.
void TFormEditLMCNew::MostrarTotais() {
  db::TQuery& c = lmc_.LMCPrincipal;
  if (!c.Active() || c.IsEmpty()) return;
  for (const auto& [coluna, e] : campos_) {
    const std::string nome = coluna == "ESTOQUEFECHAMENTO_RESUMO" ? "ESTOQUEFECHAMENTO" : coluna;
    const db::TField* f = c.FindField(nome);
    // A column the query does not carry leaves its field untouched instead of raising an error.
    if (!f) continue;
    // Only these two columns are money and get two decimals; the others are formatted as
    // quantities with kQtd. A null is shown as blank, which keeps it distinct from a computed
    // zero.
    const bool dinheiro = nome == "VENDASVALOR" || nome == "VALORACUMULADO";
    e->setText(QString::fromStdString(f->IsNull() ? std::string()
                                                  : rtl::FormatFloat(dinheiro ? "###,###,##0.00" : kQtd, f->AsFloat())));
  }
  // A book stock below zero: more was sold than the tanks had.
  const db::TField& escritural = c.FieldByName("ESTOQUEESCRITURAL");
  // A null or exactly zero stock keeps the warning hidden, while -0.01 already shows it.
  LabelEscrituralNegativo->setVisible(!escritural.IsNull() && escritural.AsFloat() < 0);
  MostrarPercentual();
}

// Shows the loss or gain as a percentage of the book stock and colours it by the limit. It needs a
// stored head row, so it does nothing while the query is closed, empty or inserting.
void TFormEditLMCNew::MostrarPercentual() {
  db::TQuery& c = lmc_.LMCPrincipal;
  if (!c.Active() || c.IsEmpty() || c.State() == db::TDataSetState::Insert) return;
  const double escritural = c.FieldByName("ESTOQUEESCRITURAL").IsNull() ? 0 : c.FieldByName("ESTOQUEESCRITURAL").AsFloat();
  const double perdas = c.FieldByName("PERDASGANHOS").IsNull() ? 0 : c.FieldByName("PERDASGANHOS").AsFloat();
  // The book stock is the base of the percentage, so at zero there is nothing to divide by. Nulls
  // were turned into 0 above and end here as well.
  if (escritural == 0) return;
  if (perdas == 0) {
    EditPercentual->setText(QStringLiteral("0,000"));
    return;
  }
  const TPercentualPerdas p = PercentualPerdas(perdas, escritural);
  // Black is set explicitly so that a red left by an earlier calculation goes away once the figure
  // is back within the limit. Label, figure and percentage change colour together.
  const QString cor = p.Acima ? QStringLiteral("color: red") : QStringLiteral("color: black");
  for (QWidget* w : {static_cast<QWidget*>(LabelPerdasGanhos), static_cast<QWidget*>(Campo("PERDASGANHOS")),
                     static_cast<QWidget*>(EditPercentual)})
    w->setStyleSheet(cor);
  EditPercentual->setText(QString::fromStdString(rtl::FormatFloat("###,###,###0.000", p.Percentual)));
}

void TFormEditLMCNew::Recalcular() {
  ui::WaitWindow espera(QStringLiteral("Aguarde..."));
  try {
    // The calculation comes before the reopening, so that the page is read with its new results.
    // Both steps use the number of the page now open.
    lmc_.CalcularLMCNew(lmc_.PaginaAberta());
    lmc_.AbrirPagina(lmc_.PaginaAberta());
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao recalcular: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  // Runs after a failure too, drawing whatever head row is still open; MostrarTotais itself copes
  // with a closed or empty query.
  MostrarTotais();
}

// Arrives through a queued connection, so it runs from the event loop after the grid's own post or
// delete has returned. Unlike Recalcular it does not reopen the page with AbrirPagina but only has
// the totals reread, and it shows no wait window.
void TFormEditLMCNew::AtualizarPagina() {
  try {
    lmc_.CalcularLMCNew(lmc_.PaginaAberta());
    lmc_.RelerTotaisPagina();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao recalcular: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  MostrarTotais();
}

// Writes the note to the head row and closes the dialog with an accepted result. With no head row
// open there is nothing to write and it simply closes.
void TFormEditLMCNew::Salvar() {
  db::TQuery& c = lmc_.LMCPrincipal;
  try {
    if (c.Active() && !c.IsEmpty()) {
      c.Edit();
      c.FieldByName("OBSERVACAO").SetAsString(EditObservacao->toPlainText().toStdString());
      c.Post();
    }
  } catch (const std::exception& e) {
    // Edit itself may have failed, leaving the query in browse state with nothing to cancel;
    // otherwise Cancel drops the half-made change so that the next attempt starts from the stored
    // row. The typed note stays in EditObservacao, and returning before accept() lets the user try
    // again.
    if (c.State() != db::TDataSetState::Browse) c.Cancel();
    core::TExec::ShowMess(std::string("Erro ao alterar: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  accept();
}

}  // namespace fuel
