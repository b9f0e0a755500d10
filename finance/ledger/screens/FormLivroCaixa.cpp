/*
 * Shows the cash book of one month and prints it, with a second dialog that collects a manual
 * movement. Control runs from the month and year boxes to the list of days, whose AfterScroll
 * handler opens the chosen day's movements and the account balances, and then the search filter
 * and the footers are brought up to date. The movements sit in the data module's LIVROCAIXA table,
 * while the days and balances are datasets of Livro. The dialog gathers its fields into a
 * TMovimentoManual, has it validated against the month on screen, and passes it to the same Livro;
 * an accepted dialog makes the main screen load again.
 */
#include "finance/ledger/screens/FormLivroCaixa.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <filesystem>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/FormaEmissao.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"

namespace finance {

namespace {

// Entries in blue, every other movement in red.
class TCorOperacao : public QStyledItemDelegate {
public:
  TCorOperacao(db::TDataSet& livro, QObject* pai) : QStyledItemDelegate(pai), livro_(livro) {}
  // The base class fills the option from the model first; setting the colour before that call
  // could let the model's own foreground replace it.
  void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
    QStyledItemDelegate::initStyleOption(opcao, indice);
    // Without an OPERACAO field the row keeps the default text colour.
    const db::TField* op = livro_.FindField("OPERACAO");
    if (!op) return;
    // The operation is read by row number, not from the cell being painted, so every column of a
    // row takes the same colour. Any value other than kEntrada, a blank one included, comes out
    // red.
    const bool entrada = livro_.RowValue(indice.row(), op->Index()).AsString() == kEntrada;
    opcao->palette.setColor(QPalette::Text, entrada ? Qt::blue : Qt::red);
  }

private:
  // Held by reference, so the dataset has to outlive the delegate.
  db::TDataSet& livro_;
};

// The click only triggers the action, so button and shortcut key share one path. The object name
// comes from the action's: Ac_Incluir gives "btnAc_Incluir". The caption is copied once, and a
// later change to the action's text does not reach the button.
QPushButton* BotaoDe(QWidget* pai, core::TAction* acao) {
  auto* b = new QPushButton(acao->text(), pai);
  b->setObjectName(QStringLiteral("btn") + acao->objectName());
  QObject::connect(b, &QPushButton::clicked, acao, &QAction::trigger);
  return b;
}

}  // namespace

TFormLivroCaixa::TFormLivroCaixa(core::Tdm& dm, QWidget* parent) : TFormPadrao(dm, parent), Livro(dm) {
  // The title bar keeps the caption and the "X" in sight over the menu it covers.
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormLivroCaixa", {1100, 680}, [this] { close(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Livro Caixa"));
  LabelTitulo = moldura.Titulo;
  QVBoxLayout* layout = core::CorpoDaMoldura(moldura);
  auto* filtros = new QHBoxLayout;
  EditMes = new QSpinBox(this);
  EditMes->setObjectName(QStringLiteral("EditMes"));
  EditAno = new QSpinBox(this);
  EditAno->setObjectName(QStringLiteral("EditAno"));
  // A QSpinBox starts with the range 0 to 99, which would cut a year such as 2024 down to 99. With
  // this range a month outside 1 to 12 also reaches AbrirDias as typed.
  for (QSpinBox* s : {EditMes, EditAno}) s->setRange(-999999, 999999);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  ui::DigitarMaiusculas(Edit1);
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Mês"), this), EditMes,
                                                    new QLabel(QStringLiteral("Ano"), this), EditAno,
                                                    new QLabel(QStringLiteral("Pesquisar"), this), Edit1})
    filtros->addWidget(w);
  layout->addLayout(filtros);

  auto* meio = new QHBoxLayout;
  DBGrid1 = cashier::NovaGrade(this, Livro.sqlMov, "DBGrid1", {{"DIA", "DIA"}, {"DATA", "DATA"}});
  meio->addWidget(DBGrid1);
  auto* movimentos = new QVBoxLayout;
  // The description takes the width the others leave: every column is
  // whole in a 1280-pixel window, without a sideways scroll.
  gMovimento = cashier::NovaGrade(this, dm.LIVROCAIXA, "gMovimento",
                                  {{"ID", "ID", 6},
                                   {"DATA", "DATA", 10},
                                   {"HORA", "HORA", 8},
                                   {"HISTORICO", "HISTORICO", 0, true},
                                   {"VALOR", "VALOR", 10},
                                   {"ID_CONTA", "ID. CONTA", 4},
                                   {"ID_CAIXA", "CAIXA Nº", 6},
                                   {"ID_DESPESA", "ID. DESPESA", 6},
                                   {"ID_CLIENTE", "ID. CLIENTE", 6},
                                   {"DESC_FORMA", "FORMA", 16},
                                   {"OPERACAO", "OPERAÇÃO", 7}});
  // The view does not take ownership of a delegate, so the grid is passed as its parent to have it
  // freed with the grid.
  gMovimento->setItemDelegate(new TCorOperacao(dm.LIVROCAIXA, gMovimento));
  LabelTotais = new QLabel(this);
  LabelTotais->setObjectName(QStringLiteral("LabelTotais"));
  movimentos->addWidget(gMovimento, 1);
  movimentos->addWidget(LabelTotais);
  gSaldo = cashier::NovaGrade(this, Livro.sqlSaldo, "gSaldo",
                              {{"ID", "ID"}, {"DESCRICAO", "DESCRIÇÃO"}, {"SALDO", "SALDO"}});
  LabelSaldo = new QLabel(this);
  LabelSaldo->setObjectName(QStringLiteral("LabelSaldo"));
  movimentos->addWidget(gSaldo);
  movimentos->addWidget(LabelSaldo);
  meio->addLayout(movimentos, 1);
  layout->addLayout(meio, 1);

  Ac_Incluir = core::NovaAcaoTela(*this, "Ac_Incluir", QStringLiteral("Incluir"), Qt::Key_F2,
                                  [this](core::TAction&) { Ac_IncluirExecute(); });
  Ac_Excluir = core::NovaAcaoTela(*this, "Ac_Excluir", QStringLiteral("Excluir"), Qt::Key_F3,
                                  [this](core::TAction&) { Ac_ExcluirExecute(); });
  Ac_Imprimir = core::NovaAcaoTela(*this, "Ac_Imprimir", QStringLiteral("Imprimir"), Qt::Key_F6,
                                   [this](core::TAction&) { Ac_ImprimirExecute(); });
  auto* botoes = new QHBoxLayout;
  for (core::TAction* a : {Ac_Incluir, Ac_Excluir, Ac_Imprimir}) botoes->addWidget(BotaoDe(this, a));
  botoes->addStretch();
  layout->addLayout(botoes);

  // Logo stays empty when the file does not exist, and Relatorio receives it that way.
  if (const std::string logo = dm.vCaminho + "/logomarca.bmp"; std::filesystem::exists(logo)) Logo = logo;
  // The handlers are connected at the end of the constructor, once the grids and labels they
  // update exist.
  connect(EditMes, &QSpinBox::valueChanged, this, [this] { EditMesClick(); });
  connect(EditAno, &QSpinBox::valueChanged, this, [this] { EditMesClick(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  // EditMesClick only opens the list of days; the movements and balances follow through this
  // handler, the one place that calls DiaMudou.
  Livro.sqlMov.AfterScroll = [this](db::TDataSet&) { DiaMudou(); };
  // The table belongs to the data module, so a handler set elsewhere would still run while this
  // screen moves through the rows.
  dm.LIVROCAIXA.AfterScroll = nullptr;
}

// Also runs after a manual movement is saved, which takes the screen back to the current month
// whatever month was displayed.
void TFormLivroCaixa::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  dm_.LerDataHoje();
  const rtl::DateParts hoje = dm_.sqlDataHojedata().AsDateTime().DecodeDate();
  // Without the blockers each setValue could reload the days, the first time with a mixed period:
  // going from 12/2023 to 1/2024 would open 1/2023 on the way. The call to EditMesClick below then
  // loads once, and does so even when neither value changed and no signal would have come.
  const QSignalBlocker a(EditMes), b(EditAno);
  EditMes->setValue(hoje.month);
  EditAno->setValue(hoje.year);
  EditMesClick();
}

void TFormLivroCaixa::EditMesClick() { Livro.AbrirDias(EditMes->value(), EditAno->value()); }

// Brings the right-hand side in line with the current day. In a month without movements both
// datasets are closed, so that the rows of the day shown before do not stay on screen.
void TFormLivroCaixa::DiaMudou() {
  if (!Livro.sqlMov.Active()) return;
  if (Livro.sqlMov.IsEmpty()) {
    dm_.LIVROCAIXA.Close();
    Livro.sqlSaldo.Close();
  } else {
    Livro.AbrirDia(Livro.sqlMov.FieldByName("DATA").AsDateTime());
  }
  // The newly opened day has to take the search text already typed, and this call also renews the
  // footers.
  Edit1Change();
}

// Keeps the movements whose HISTORICO contains the typed text in any position, with both sides in
// upper case: "luz" finds "Conta de Luz". When the table is closed only the footers are renewed.
void TFormLivroCaixa::Edit1Change() {
  db::TTable& livro = dm_.LIVROCAIXA;
  const std::string texto = rtl::UpperCase(Edit1->text().toStdString());
  if (livro.Active()) {
    // The text is captured by value because the table keeps the filter after this method has
    // returned.
    livro.SetFilter([texto](const db::TDataSet& ds) {
      return rtl::UpperCase(ds.FieldByName("HISTORICO").AsString()).find(texto) != std::string::npos;
    });
    // An empty text switches the filter off instead of testing every row against it.
    livro.SetFiltered(!texto.empty());
  }
  AtualizarRodapes();
}

// A closed dataset gives an empty label, so no total of an earlier day remains. Call it after
// anything that changes the rows or the filter.
void TFormLivroCaixa::AtualizarRodapes() {
  const bool livro = dm_.LIVROCAIXA.Active();
  LabelTotais->setText(livro ? cashier::Q(cashier::TextoRodapePorGrupo(dm_.LIVROCAIXA, "OPERACAO", "VALOR")) : QString());
  LabelSaldo->setText(Livro.sqlSaldo.Active() ? cashier::Q(cashier::TextoRodape(Livro.sqlSaldo, "SALDO", false)) : QString());
}

// Deletes the current row of LIVROCAIXA, the table behind the movements grid; a closed or empty
// table ends the method before the question is asked.
void TFormLivroCaixa::Ac_ExcluirExecute() {
  db::TTable& livro = dm_.LIVROCAIXA;
  if (!livro.Active() || livro.IsEmpty()) return;
  // Only the answer 0, the position of "SIM" in the list, goes on to delete.
  if (core::TExec::ShowMess("Confirma exclusão do movimento?", "Exclusão", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  livro.Delete();
  // The balances are a separate dataset and do not follow the deletion by themselves; they are
  // read again before the footers add them up.
  Livro.sqlSaldo.Refresh();
  AtualizarRodapes();
}

// The dialog receives the month and year on screen because the movement is validated against them.
// A cancelled dialog leaves the screen as it was.
void TFormLivroCaixa::Ac_IncluirExecute() {
  TFormIncluirMovimento inclusao(dm_, Livro, EditMes->value(), EditAno->value(), this);
  if (ui::ShowModal(inclusao) == QDialog::Accepted) FormShow();
}

void TFormLivroCaixa::Ac_ImprimirExecute() {
  std::unique_ptr<report::TReport> relatorio = Livro.Relatorio(EditMes->value(), EditAno->value(), Logo);
  // A replaced Enviar receives the report by reference while this method keeps ownership, so it
  // must not hold on to the report after returning.
  if (Enviar) {
    Enviar(*relatorio);
    return;
  }
  core::TFormaEmissao forma;
  const std::optional<report::TOutputRequest> saida = forma.Perguntar(this, "LIVRO CAIXA");
  // No choice in the dialog means nothing is sent, without a message.
  if (!saida) return;
  // A failure while sending becomes a message here instead of an exception leaving the action's
  // handler.
  try {
    report::SendReport(*relatorio, *saida);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

// ---------------------------------------------------------------- manual entry

TFormIncluirMovimento::TFormIncluirMovimento(core::Tdm& dm, TLivroCaixa& livro, int mesLivro, int anoLivro,
                                             QWidget* parent)
    : TFormPadrao(dm, parent), livro_(livro), mes_(mesLivro), ano_(anoLivro) {
  setObjectName(QStringLiteral("FormIncluirMovimento"));
  setWindowTitle(QStringLiteral("Inclusão Manual"));
  // Framed and titled like the other dialogs: it opens over the cash book.
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormIncluirMovimento", {360, 260}, [this] { reject(); }, "SpeedButton1");
  moldura.Titulo->setText(windowTitle());
  auto* layout = new QFormLayout;
  core::CorpoDaMoldura(moldura)->addLayout(layout);
  cbxOp = new QComboBox(this);
  cbxOp->setObjectName(QStringLiteral("cbxOp"));
  cbxOp->addItems({QString::fromUtf8(kEntrada), QString::fromUtf8(kSaida)});
  // Nothing is preselected, so the user has to choose; until then Movimento returns an empty
  // Operacao.
  cbxOp->setCurrentIndex(-1);
  data = NovaData(this, "data");
  cbxConta = new QComboBox(this);
  cbxConta->setObjectName(QStringLiteral("cbxConta"));
  cbxForma = new QComboBox(this);
  cbxForma->setObjectName(QStringLiteral("cbxForma"));
  EditHistorico = new QLineEdit(this);
  EditHistorico->setObjectName(QStringLiteral("EditHistorico"));
  EditHistorico->setMaxLength(1000);
  EdValor = NovoValor(this, "EdValor");
  layout->addRow(QStringLiteral("Operação"), cbxOp);
  layout->addRow(QStringLiteral("Data"), data);
  layout->addRow(QStringLiteral("Conta"), cbxConta);
  layout->addRow(QStringLiteral("Forma"), cbxForma);
  layout->addRow(QStringLiteral("Descrição"), EditHistorico);
  layout->addRow(QStringLiteral("Valor"), EdValor);
  auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
  salvar->setObjectName(QStringLiteral("btnSalvar"));
  salvar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  cancelar->setObjectName(QStringLiteral("btnCancelar"));
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(salvar);
  botoes->addWidget(cancelar);
  layout->addRow(botoes);
  connect(salvar, &QPushButton::clicked, this, [this] { Ac_SalvarExecute(); });
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills both lists again on each showing, clearing them first so that entries do not repeat. One
// query object serves both, with its SQL replaced between them.
void TFormIncluirMovimento::FormShow() {
  TFormPadrao::FormShow();
  db::TQuery q(dm_.RESTDataBase, "CONTAS");
  q.SetSQL("SELECT ID, DESCRICAO FROM CONTAS ORDER BY DESCRICAO");
  q.Open();
  cbxConta->clear();
  for (q.First(); !q.Eof(); q.Next())
    cbxConta->addItem(cashier::Q(q.FieldByName("DESCRICAO").AsString()), static_cast<qlonglong>(q.FieldByName("ID").AsInteger()));
  // Qt selects the first item added to an empty combo box; -1 undoes that, so an account nobody
  // chose is not saved.
  cbxConta->setCurrentIndex(-1);
  q.SetSQL("SELECT DESCRICAO FROM TIPOS_PAG ORDER BY ID");  // CarregarFormas: in the table's order
  q.Open();
  cbxForma->clear();
  for (q.First(); !q.Eof(); q.Next()) cbxForma->addItem(cashier::Q(q.FieldByName("DESCRICAO").AsString()));
  cbxForma->setCurrentIndex(-1);
}

// Reads the fields without judging them. A list with no choice gives an empty text, or 0 for the
// account, and a date that LerData does not accept leaves Data at its initial value;
// ValidarMovimento decides what to refuse.
TMovimentoManual TFormIncluirMovimento::Movimento() const {
  TMovimentoManual m;
  m.Operacao = cbxOp->currentIndex() < 0 ? std::string() : cbxOp->currentText().toStdString();
  rtl::TDateTime d;
  if (LerData(*data, d)) m.Data = d;
  m.IdConta = cbxConta->currentIndex() < 0 ? 0 : cbxConta->currentData().toInt();
  m.Forma = cbxForma->currentIndex() < 0 ? std::string() : cbxForma->currentText().toStdString();
  m.Historico = EditHistorico->text().toStdString();
  m.Valor = EdValor->value();
  return m;
}

void TFormIncluirMovimento::Ac_SalvarExecute() {
  std::optional<rtl::TDateTime> digitada;
  // A date refused here ends the save before the other fields are looked at, and the dialog stays
  // open.
  if (!ui::DataParaAcao(*data, digitada)) return;
  const TMovimentoManual m = Movimento();
  if (const std::optional<TRecusaMovimento> recusa = ValidarMovimento(m, mes_, ano_)) {
    core::TExec::ShowMess(recusa->Mensagem, "Aviso", {"OK"}, core::MessAtencao);
    // Indexed by the numeric value of Campo, so the order must follow that enum: 0 focuses cbxOp
    // and 5 focuses EdValor. A new field needs its place in both.
    QWidget* foco[] = {cbxOp, data, cbxConta, cbxForma, EditHistorico, EdValor};
    foco[static_cast<int>(recusa->Campo)]->setFocus();
    return;
  }
  // accept comes after Incluir, so an exception while saving does not reach the caller as an
  // accepted dialog.
  livro_.Incluir(m);
  accept();
}

}  // namespace finance
