/*
 * Maintains the financial ledger FINANCEIRO_MOV and shows which payables and receivables are due.
 * The ledger screen filters the table by period and group, totals the listed rows, prints them and
 * has their balances chained again by EncadearSaldos. Its entry dialog appends to the same table
 * object, so both share its filter, current row and open state, and the list is refreshed after
 * the dialog closes. Both fill their group lists through CarregarGrupos, whose blank first entry
 * stands for no group. TFormInfFinanceira stands apart, with two queries of its own that are
 * reopened at each show.
 */
#include "finance/ledger/screens/FormLancamentoFinanceiro.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "core/screens/base/FormaEmissao.h"
#include "core/dm.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "fuel/dmPlanilha.h"
#include "platform/db/Transaction.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/Section.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Seams.h"

namespace finance {

namespace {

using core::Aviso;

QComboBox* ListaGrupos(QWidget* pai) {
  auto* c = new QComboBox(pai);
  c->setObjectName(QStringLiteral("cbxGrupo"));
  return c;
}

}  // namespace

// Replaces the whole content of `lista`. The blank entry with key 0 sits at index 0 and becomes
// the current one, so callers take an index above 0 as a real group.
void CarregarGrupos(core::Tdm& dm, QComboBox* lista) {
  db::TQuery q(dm.RESTDataBase, "dsGRUPOSGERAL");
  q.SetSQL("SELECT ID, DESCRICAO FROM GRUPOSGERAL ORDER BY DESCRICAO");
  q.Open();
  lista->clear();
  lista->addItem(QString(), 0);
  for (q.First(); !q.Eof(); q.Next())
    lista->addItem(cashier::Q(q.FieldByName("DESCRICAO").AsString()), static_cast<qlonglong>(q.FieldByName("ID").AsInteger()));
}

// ---------------------------------------------------------------- ledger

TFormLancamentoFinanceiro::TFormLancamentoFinanceiro(core::Tdm& dm, fuel::Tdmplanilha& planilha, QWidget* parent)
    : TFormPadrao(dm, parent), planilha_(planilha) {
  setObjectName(QStringLiteral("FormLancamentoFinanceiro"));
  setWindowTitle(QStringLiteral("Lançamento Financeiro"));
  auto* layout = new QVBoxLayout(this);
  auto* filtros = new QHBoxLayout;
  cbxGrupo = ListaGrupos(this);
  Data1 = NovaData(this, "Data1");
  data2 = NovaData(this, "data2");
  btnNext = cashier::NovoBotao(this, "Filtrar", "btnNext");
  btnIncluir = cashier::NovoBotao(this, "Incluir", "AdvGlowButton1");
  btnImprimir = cashier::NovoBotao(this, "Imprimir", "AdvGlowButton2");
  btnCalcular = cashier::NovoBotao(this, "Calcular", "AdvGlowButton3");
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Grupo"), this), cbxGrupo,
                                                    new QLabel(QStringLiteral("Data Inicial"), this), Data1,
                                                    new QLabel(QStringLiteral("Data Final"), this), data2, btnNext,
                                                    btnIncluir, btnImprimir, btnCalcular})
    filtros->addWidget(w);
  layout->addLayout(filtros);
  gMovimento = cashier::NovaGrade(this, planilha.FINANCEIRO_MOV, "gMovimento",
                                  {{"DATA", "Data"},
                                   {"SALDO_ANT", "Sld. Anterior"},
                                   {"CREDITO", "Crédito"},
                                   {"DEBITO", "Débito"},
                                   {"SALDO_ATUAL", "Sld. Atual"},
                                   {"CODIGO", "Código"},
                                   {"DESCRICAO", "Descrição"},
                                   {"ID_GRUPO_GERAL", "GRUPO"}});
  // Only the two amounts can be typed in the grid. Changing one here does not rechain the balance
  // columns; CalcularClick does that.
  gMovimento->Modelo()->SetEditableFields({"CREDITO", "DEBITO"});
  gMovimento->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  layout->addWidget(gMovimento, 1);
  LabelTotais = new QLabel(this);
  LabelTotais->setObjectName(QStringLiteral("LabelTotais"));
  layout->addWidget(LabelTotais);
  // The footer follows the rows, also when a credit or debit is changed in the grid.
  connect(gMovimento->Modelo(), &QAbstractItemModel::modelReset, this, [this] { AtualizarRodape(); });
  connect(gMovimento->Modelo(), &QAbstractItemModel::dataChanged, this, [this] { AtualizarRodape(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnIncluir, &QPushButton::clicked, this, [this] { IncluirClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { ImprimirClick(); });
  connect(btnCalcular, &QPushButton::clicked, this, [this] { CalcularClick(); });
  CarregarGrupos(dm, cbxGrupo);
  // The handler stays on the planilha's table after this form is gone, so it captures nothing of
  // the form.
  planilha.FINANCEIRO_MOV.AfterOpen = [](db::TDataSet& ds) {
    for (const char* f : {"SALDO_ANT", "CREDITO", "DEBITO", "SALDO_ATUAL"})
      ds.FieldByName(f).DisplayFormat = "###,###,##0.00";
  };
}

// Reopens the ledger for the chosen period and group. An empty end date repeats the start date:
// with only the 10th typed as start, the list shows that one day.
void TFormLancamentoFinanceiro::btnNextClick() {
  db::TTable& mov = planilha_.FINANCEIRO_MOV;
  std::optional<rtl::TDateTime> inicio, fim;
  if (!ui::DataParaAcao(*Data1, inicio) || !ui::DataParaAcao(*data2, fim)) return;
  const rtl::TDateTime de = inicio.value_or(rtl::TDateTime());
  const rtl::TDateTime ate = fim.value_or(de);
  // Index 0 is the blank entry and -1 no selection; both mean all groups.
  const int grupo = cbxGrupo->currentIndex() > 0 ? cbxGrupo->currentData().toInt() : 0;
  mov.Close();
  // The group condition is added only when a group is chosen, and GRUPO is set under the same
  // test, because the parameter exists only when the filter text names it.
  mov.SetFilterSQL(std::string("DATA >= :D1 AND DATA < :D2") + (grupo ? " AND ID_GRUPO_GERAL = :GRUPO" : ""));
  mov.ParamByName("D1").SetAsDateTime(de.DateOnly());
  // The end day is included by comparing with the following midnight: an end on the 20th admits
  // every DATA before the 21st.
  mov.ParamByName("D2").SetAsDateTime(ate.DateOnly().IncDay(1));
  if (grupo) mov.ParamByName("GRUPO").SetAsInteger(grupo);
  mov.Open();
  AtualizarRodape();
}

// Adds up the rows held by the table, by row number and without First or Next, so the grid's
// current row is left alone while the user edits.
void TFormLancamentoFinanceiro::AtualizarRodape() {
  db::TTable& mov = planilha_.FINANCEIRO_MOV;
  double soma[4] = {0, 0, 0, 0};
  const char* campos[] = {"SALDO_ANT", "CREDITO", "DEBITO", "SALDO_ATUAL"};
  // A closed table ends the loop at once and the footer shows zero totals.
  for (int r = 0; mov.Active() && r < mov.RecordCount(); ++r)
    for (int i = 0; i < 4; ++i) soma[i] += mov.RowValue(r, mov.FieldByName(campos[i]).Index()).AsFloat();
  const auto f = [](double v) { return rtl::FormatFloat("###,###,##0.00", v); };
  LabelTotais->setText(cashier::Q("Total   Sld. Anterior: " + f(soma[0]) + "   Crédito: " + f(soma[1]) + "   Débito: " +
                         f(soma[2]) + "   Sld. Atual: " + f(soma[3])));
}

// The dialog's result is ignored on purpose: it stays open after each confirmed entry and is left
// through "Voltar", which rejects, so entries may have been saved whatever it returns.
void TFormLancamentoFinanceiro::IncluirClick() {
  TFOrmLancamentoFinanceiroIncluir inclusao(dm_, planilha_, this);
  ui::ShowModal(inclusao);
  if (planilha_.FINANCEIRO_MOV.Active()) planilha_.FINANCEIRO_MOV.Refresh();
  AtualizarRodape();
}

// Has the balances rebuilt for the accounts listed from the current row down. Rows above it are
// not looked at, so the position of the cursor decides which accounts take part.
void TFormLancamentoFinanceiro::CalcularClick() {
  db::TTable& mov = planilha_.FINANCEIRO_MOV;
  if (!mov.Active() || mov.IsEmpty()) return;
  // Each pair of code and group listed from the current row on, chained again
  // from its earliest listed day, all in one transaction.
  std::map<std::pair<int, int>, rtl::TDateTime> desde;
  const auto valor = [&mov](int r, const char* f) { return mov.RowValue(r, mov.FieldByName(f).Index()); };
  // RecNo counts from 1 and RowValue from 0: with the cursor on the third row the loop begins at r
  // = 2.
  for (int r = mov.RecNo() - 1; r < mov.RecordCount(); ++r) {
    const std::pair<int, int> par{static_cast<int>(valor(r, "CODIGO").AsInteger()),
                                  static_cast<int>(valor(r, "ID_GRUPO_GERAL").AsInteger())};
    const rtl::TDateTime data = valor(r, "DATA").AsDateTime();
    // Keeps the smallest date of each pair without relying on the order of the rows. If code 10 of
    // group 2 is listed on the 5th and then on the 3rd, its chain starts at the 3rd, and
    // EncadearSaldos runs once for the pair instead of once per row.
    if (auto it = desde.find(par); it == desde.end() || data < it->second) desde[par] = data;
  }
  {
    // The block ends the transaction before the list is refreshed. An exception from any pair
    // skips the Commit, the refresh and the success message.
    db::TTransaction t(dm_.Conexao);
    for (const auto& [par, data] : desde) planilha_.EncadearSaldos(par.first, par.second, data);
    t.Commit();
  }
  // The new balances were written outside the open rows, so the grid needs them read again.
  mov.Refresh();
  AtualizarRodape();
  core::TExec::ShowMess("Movimento calculado com sucesso!", "Aviso", {"OK"}, core::MessConfirma);
}

// Prints what the ledger table holds at the moment; a list not yet opened is filtered first. The
// title takes its period from the date editors, not from the rows.
void TFormLancamentoFinanceiro::ImprimirClick() {
  db::TTable& mov = planilha_.FINANCEIRO_MOV;
  if (!mov.Active()) btnNextClick();
  db::TQuery empresa(dm_.RESTDataBase, "Empresa");
  empresa.SetSQL("SELECT RAZAOSOCIAL, CNPJ FROM CONTRIBUINTE WHERE ID = :ID");
  empresa.ParamByName("ID").SetAsInteger(dm_.EmpresaAtual());
  empresa.Open();
  report::TReport r;
  r.Name = "RelFinanceiro";
  const std::string titulo = "Relatório Financeiro no periodo de " + rtl::Trim(Data1->text().toStdString()) +
                             " até " + rtl::Trim(data2->text().toStdString());
  r.Info.Title = titulo;
  r.AddDataSet("Financeiro", std::make_unique<report::TDataSetSource>(mov));
  r.PageHeader.Height = 24;
  r.PageHeader.AddText({0, 0, 190, 7}, titulo).Font.Bold = true;
  r.PageHeader.AddText({0, 8, 190, 5},
                       empresa.FieldByName("CNPJ").AsString() + " - " + empresa.FieldByName("RAZAOSOCIAL").AsString());
  const char* cabecas[] = {"DATA", "CONTA", "SALDO ANTERIOR", "CRÉDITO", "DÉBITO", "SALDO ATUAL"};
  const char* campos[] = {"DATA", "DESCRICAO", "SALDO_ANT", "CREDITO", "DEBITO", "SALDO_ATUAL"};
  // Left edges and widths of the six columns, used by headings, detail and totals alike. Each
  // column starts where the previous one ends (22 + 58 = 80, 80 + 28 = 108) and the last ends at
  // 190, so changing one width means moving all that follow.
  const double x[] = {0, 22, 80, 108, 136, 164};
  const double w[] = {22, 58, 28, 28, 28, 26};
  report::TSection& s = r.AddSection("Financeiro");
  for (int i = 0; i < 6; ++i) r.PageHeader.AddText({x[i], 16, w[i], 6}, cabecas[i]).Font.Bold = true;
  s.Detail.Height = 5;
  // Column 0 is formatted as a date, column 1 is plain text and the remaining four are amounts.
  for (int i = 0; i < 6; ++i)
    s.Detail.AddField({x[i], 0, w[i], 5}, campos[i], i == 0 ? "dd/mm/yyyy" : i == 1 ? "" : "###,###,##0.00");
  r.Summary.Height = 7;
  r.Summary.AddText({0, 1, 60, 6}, "TOTAL").Font.Bold = true;
  // Starts at 2 because the date and the account name have no sum. The expression is built from
  // the field name, for example Sum(CREDITO).
  for (int i = 2; i < 6; ++i)
    r.Summary.AddExpression({x[i], 1, w[i], 6}, std::string("Sum(") + campos[i] + ")", "###,###,##0.00");
  r.PageFooter.Height = 6;
  r.PageFooter.AddExpression({0, 0, 100, 6}, "FormatDateTime('dd \"de\" mmmm \"de\" yyyy', Now())");
  r.PageFooter.AddExpression({150, 0, 40, 6}, "Page() + '/' + TotalPages()");
  // When Enviar is set it receives the finished report and no output dialog is opened. The report
  // is a local object, so the receiver must be done with it before returning.
  if (Enviar) {
    Enviar(r);
    return;
  }
  core::TFormaEmissao forma;
  // Leaving the output dialog without a choice gives nothing, and nothing is sent.
  if (const std::optional<report::TOutputRequest> saida = forma.Perguntar(this, "RELATORIO FINANCEIRO")) {
    // An output failure is shown to the user here instead of leaving the click handler as an
    // exception.
    try {
      report::SendReport(r, *saida);
    } catch (const std::exception& e) {
      core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    }
  }
}

// ---------------------------------------------------------------- entry

TFOrmLancamentoFinanceiroIncluir::TFOrmLancamentoFinanceiroIncluir(core::Tdm& dm, fuel::Tdmplanilha& planilha,
                                                                   QWidget* parent)
    : TFormPadrao(dm, parent), planilha_(planilha) {
  setObjectName(QStringLiteral("FOrmLancamentoFinanceiroIncluir"));
  setWindowTitle(QStringLiteral("Incluindo movimento financeiro"));
  auto* layout = new QFormLayout(this);
  cbxGrupo = ListaGrupos(this);
  EditData = NovaData(this, "EditData");
  EditConta = new QLineEdit(this);
  EditConta->setObjectName(QStringLiteral("EditConta"));
  btnPesquisaCliente = cashier::NovoBotao(this, "F2", "btnPesquisaCliente");
  NomeCliente = new QLabel(this);
  NomeCliente->setObjectName(QStringLiteral("NomeCliente"));
  auto* conta = new QHBoxLayout;
  conta->addWidget(EditConta);
  conta->addWidget(btnPesquisaCliente);
  conta->addWidget(NomeCliente, 1);
  Valor_c = NovoValor(this, "Valor_c");
  Valor_c->setStyleSheet(QStringLiteral("color: blue;"));
  Valor_d = NovoValor(this, "Valor_d");
  Valor_d->setStyleSheet(QStringLiteral("color: red;"));
  EditHistorico = new QLineEdit(this);
  EditHistorico->setObjectName(QStringLiteral("EditHistorico"));
  EditHistorico->setMaxLength(200);
  btnConfirma = cashier::NovoBotao(this, "&Confirmar", "btnConfirma");
  btnConfirma->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
  auto* voltar = cashier::NovoBotao(this, "Voltar", "btnVoltar");
  layout->addRow(QStringLiteral("Grupo"), cbxGrupo);
  layout->addRow(QStringLiteral("Data"), EditData);
  layout->addRow(QStringLiteral("Conta"), conta);
  layout->addRow(QStringLiteral("Valor Crédito"), Valor_c);
  layout->addRow(QStringLiteral("Valor Débito"), Valor_d);
  layout->addRow(QStringLiteral("Histórico"), EditHistorico);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnConfirma);
  botoes->addWidget(voltar);
  layout->addRow(botoes);
  connect(btnConfirma, &QPushButton::clicked, this, [this] { btnConfirmaClick(); });
  connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnPesquisaCliente, &QPushButton::clicked, this, [this] { PesquisarConta(); });
  // Qt emits editingFinished on Enter and when the editor loses the focus, but not for setText, so
  // a code filled in by PesquisarConta is not looked up by that assignment.
  connect(EditConta, &QLineEdit::editingFinished, this, [this] { EditContaExit(); });
  CarregarGrupos(dm, cbxGrupo);
}

void TFOrmLancamentoFinanceiroIncluir::FormShow() { TFormPadrao::FormShow(); }

// Offers the chart of accounts and copies the chosen code and name into the editors. The query is
// declared before the search dialog, which uses it and its fields, so the dialog is destroyed
// first.
void TFOrmLancamentoFinanceiroIncluir::PesquisarConta() {
  db::TQuery planos(dm_.Conexao, "sqlFinanceiro_mov");
  planos.SetSQL("SELECT CODIGO, DESCRICAO FROM PLANOS_CONTA ORDER BY CODIGO");
  planos.Open();
  core::TFormPesquisaPadrao pesquisa(dm_, this);
  pesquisa.dsPesquisa->SetDataSet(&planos);
  for (const char* campo : {"CODIGO", "DESCRICAO"}) pesquisa.ListaField().Add(&planos.FieldByName(campo));
  pesquisa.setWindowTitle(QStringLiteral("Pesquisa de Planos"));
  // Cancelling or an empty chart leaves the code and name as they were. After acceptance the
  // query's current row is the chosen account.
  if (ui::ShowModal(pesquisa) != QDialog::Accepted || planos.IsEmpty()) {
    EditConta->setFocus();
    return;
  }
  EditConta->setText(cashier::Q(planos.FieldByName("CODIGO").AsString()));
  NomeCliente->setText(cashier::Q(planos.FieldByName("DESCRICAO").AsString()));
  Valor_c->setFocus();
}

// Shows the name belonging to the typed code. An empty code is let through so that the user can
// leave the field; btnConfirmaClick refuses it later.
void TFOrmLancamentoFinanceiroIncluir::EditContaExit() {
  const std::string texto = rtl::Trim(EditConta->text().toStdString());
  if (texto.empty()) return;
  long long codigo = 0;
  // Text that is not a number is looked up as code 0, so it normally ends in the same "not found"
  // message as an unknown code.
  if (!rtl::TryStrToInt(texto, codigo)) codigo = 0;
  const rtl::Variant descricao = dm_.Conexao.ExecScalar("SELECT DESCRICAO FROM PLANOS_CONTA WHERE CODIGO = :CODIGO",
                                                        {{"CODIGO", codigo}});
  if (descricao.IsNull()) {
    core::TExec::ShowMess("Código da conta não encontrado!", "Aviso", {"OK"}, core::MessAviso);
    // Clearing the name also blocks the entry: btnConfirmaClick takes an empty name as a sign that
    // the account was not found.
    NomeCliente->clear();
    EditConta->setFocus();
    return;
  }
  NomeCliente->setText(cashier::Q(descricao.AsString()));
}

// Checks group, date and account in that order, putting the focus on the first one missing, then
// appends the row. The dialog is not closed, so several entries can follow one another.
void TFOrmLancamentoFinanceiroIncluir::btnConfirmaClick() {
  if (cbxGrupo->currentIndex() <= 0) {
    Aviso("Favor informar o grupo", core::MessAtencao);
    cbxGrupo->setFocus();
    return;
  }
  std::optional<rtl::TDateTime> digitada;
  if (!ui::DataParaAcao(*EditData, digitada)) return;
  // DataParaAcao can succeed with no date typed, so the empty case is tested separately before
  // `digitada` is dereferenced.
  if (!digitada) {
    Aviso("Favor informar a Data", core::MessAtencao);
    EditData->setFocus();
    return;
  }
  const rtl::TDateTime data = *digitada;
  long long codigo = 0;
  // Needs both a numeric code and a name, the name being the proof that the code was found in the
  // chart.
  if (!rtl::TryStrToInt(rtl::Trim(EditConta->text().toStdString()), codigo) || NomeCliente->text().isEmpty()) {
    Aviso("Favor informar a Conta", core::MessAtencao);
    EditConta->setFocus();
    return;
  }
  db::TTable& mov = planilha_.FINANCEIRO_MOV;
  // A table still closed is opened so that Append has something to work on; one already open keeps
  // the list's filter.
  if (!mov.Active()) mov.Open();
  mov.Append();
  // The time is cut off. The balance columns are not filled in here.
  mov.FieldByName("DATA").SetAsDateTime(data.DateOnly());
  mov.FieldByName("CODIGO").SetAsInteger(codigo);
  mov.FieldByName("ID_GRUPO_GERAL").SetAsInteger(cbxGrupo->currentData().toInt());
  mov.FieldByName("CREDITO").SetAsFloat(Valor_c->value());
  mov.FieldByName("DEBITO").SetAsFloat(Valor_d->value());
  mov.FieldByName("DESCRICAO").SetAsString(NomeCliente->text().toStdString());
  mov.FieldByName("HISTORICO").SetAsString(EditHistorico->text().toStdString());
  try {
    // On failure the pending row is dropped, so the table shared with the list does not stay in
    // insert mode, and the error goes on to the caller.
    mov.Post();
  } catch (...) {
    mov.Cancel();
    throw;
  }
  // Reached only after a successful Post. Group and date keep their values for the next entry;
  // code and name are cleared together so that no name remains without its code.
  Valor_c->setValue(0);
  Valor_d->setValue(0);
  EditHistorico->clear();
  EditConta->clear();
  NomeCliente->clear();
  EditConta->setFocus();
}

// ---------------------------------------------------------------- due items

TFormInfFinanceira::TFormInfFinanceira(core::Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent), sqldespesa(dm.RESTDataBase, "sqldespesa"), sqlReceita(dm.RESTDataBase, "sqlReceita") {
  // Wide enough for every column of both lists.
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormInfFinanceira", {1120, 620}, [this] { close(); }, "SpeedButton1");
  setWindowTitle(QStringLiteral("Informações Financeiras"));
  // Unpaid means a null DATA_PAG. Today counts as due: with HOJE on the 10th, items of the 10th
  // and earlier are listed, those of the 11th are not.
  sqldespesa.SetSQL("SELECT * FROM DESPESAS_MOVIMENTO WHERE DATA <= :HOJE AND DATA_PAG IS NULL ORDER BY DATA, ID");
  sqldespesa.SetFieldType("DATA", db::TFieldType::Date);
  // Lists instalments with a balance still open. The inner join leaves out an instalment whose
  // client record does not exist.
  sqlReceita.SetSQL(
      "SELECT D.*, C.RAZAOSOCIAL, C.NOMEFANTASIA FROM TNOTADUPLICATA D JOIN CLIENTES C ON C.ID = D.FK_CLIENTE "
      "WHERE D.DVENCIMENTO <= :HOJE AND D.SALDO > 0 AND C.TIPO_CAD = 1 ORDER BY D.DVENCIMENTO, D.HANDLE");
  QVBoxLayout* layout = core::CorpoDaMoldura(moldura);
  layout->addWidget(new QLabel(QStringLiteral("Contas à Pagar do Dia / Vencidas"), this));
  gDespesas = cashier::NovaGrade(this, sqldespesa, "gDespesas",
                                 {{"ID", "Código", 8},
                                  {"NOME", "Fornecedor", 40},
                                  {"DATA", "Vencimento", 11},
                                  {"VALOR", "Valor", 13},
                                  {"REFERENCIA", "Referência", 30},
                                  {"GRUPO", "Grupo", 20}});
  layout->addWidget(gDespesas, 1);
  layout->addWidget(new QLabel(QStringLiteral("Contas à Receber do Dia / Vencidas"), this));
  gReceitas = cashier::NovaGrade(this, sqlReceita, "gReceitas",
                                 {{"CNUMERO", "Numero", 12},
                                  {"RAZAOSOCIAL", "Cliente", 40},
                                  {"DATA_VENDA", "Data Venda", 11},
                                  {"DVENCIMENTO", "Vencimento", 11},
                                  {"NVALOR", "Valor Original", 14},
                                  {"SALDO", "Saldo Devedor", 14},
                                  {"N_CUPOM", "Cupom", 10}});
  layout->addWidget(gReceitas, 1);
  // Amounts as money and days as days, whatever the database returns.
  const auto formatos = [](std::vector<const char*> datas, std::vector<const char*> valores) {
    // Both lists are captured by value because the handler runs at each later opening, long after
    // the constructor and its arguments are gone. A column the result lacks is skipped.
    return [datas, valores](db::TDataSet& ds) {
      for (const char* f : datas)
        if (db::TField* campo = ds.FindField(f)) campo->DisplayFormat = "dd/mm/yyyy";
      for (const char* f : valores)
        if (db::TField* campo = ds.FindField(f)) campo->DisplayFormat = "###,###,##0.00";
    };
  };
  sqldespesa.AfterOpen = formatos({"DATA"}, {"VALOR"});
  sqlReceita.AfterOpen = formatos({"DATA_VENDA", "DVENCIMENTO"}, {"NVALOR", "SALDO"});
  // Set while the query is still closed; FormShow opens it for the first time.
  for (const char* f : {"DATA_VENDA", "DVENCIMENTO"}) sqlReceita.SetFieldType(f, db::TFieldType::Date);
}

// Today's date is read at every show, so a form kept open over midnight or reused later lists by
// the current day.
void TFormInfFinanceira::FormShow() {
  TFormPadrao::FormShow();
  dm_.LerDataHoje();
  const rtl::TDateTime hoje = dm_.sqlDataHojedata().AsDateTime().DateOnly();
  for (db::TQuery* q : {&sqldespesa, &sqlReceita}) {
    // Closed before the parameter changes, so that showing the form again runs both statements
    // anew with the new date.
    q->Close();
    q->ParamByName("HOJE").SetAsDate(hoje);
    q->Open();
  }
}

}  // namespace finance
