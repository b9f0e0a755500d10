/*
 * Searches the expenses by period and status, and edits one of them on a page with a data tab and
 * a payment tab. Loading copies the current row of SQLPesquisa into the editors; saving gathers
 * the editors into a TLancamentoDespesa, validates it and hands it to Tdmdespesas. vOperacao, set
 * by the include and edit actions, decides at saving between insert and update. Each code field is
 * filled either by typing, with a lookup on leaving it, or by a picker. When opened for an order
 * or a note, the form goes straight to a new entry and may close itself after saving.
 */
#include "finance/expenses/screens/FormLancamentoDespesaNew.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdint>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/dm.h"
#include "finance/expenses/screens/FormBaixaV.h"
#include "finance/expenses/screens/PecasDespesas.h"
#include "finance/expenses/dmdespesas.h"
#include "finance/receivables/screens/PecasFinanceiro.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "registrations/screens/FormCadRegistros.h"

namespace finance {

namespace {

using ui::S;

// Turns a failed LerData into an empty optional, so an unreadable date looks the same as a missing
// one. Ac_SalvarExecute therefore checks both date editors before Lancamento uses this.
std::optional<rtl::TDateTime> Data(const QLineEdit* edit) {
  rtl::TDateTime d;
  if (!LerData(*edit, d)) return std::nullopt;
  return d;
}

QComboBox* ListaDeItens(QWidget* pai, const char* nome, std::initializer_list<const char*> itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(QString::fromUtf8(nome));
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  // Adding the first item to an empty combo box selects it, so the choice is taken back here;
  // otherwise the first type or group would pass for the user's own choice.
  c->setCurrentIndex(-1);
  return c;
}

QLineEdit* TextoMaiusculo(QWidget* pai, const char* nome) {
  QLineEdit* e = registrations::NovoTexto(pai, true);
  e->setObjectName(QString::fromUtf8(nome));
  return e;
}

using core::Aviso;

}  // namespace

// Sets up the search of the base form, adds the period, status and settlement controls to its bar,
// and builds the entry page last.
TFormLancamentoDespesaNew::TFormLancamentoDespesaNew(core::Tdm& dm, Tdmdespesas& despesas,
                                                     registrations::TdmCadastros& cad, QWidget* parent)
    : TFormNewCadPadrao(dm, parent), despesas_(despesas), cad_(cad) {
  setObjectName(QStringLiteral("FormLancamentoDespesaNew"));
  setWindowTitle(QStringLiteral("Lançamento de Despesas"));
  DefinirPesquisa("DESPESAS_MOVIMENTO",
                  {{"Cód.", "ID", core::TComparacao::Numero},
                   {"Fornecedor", "NOME", core::TComparacao::Prefixo},
                   {"Referência", "REFERENCIA", core::TComparacao::Prefixo}},
                  "DATA DESC");
  // Positions count from 0, so 2 is "Referência" in the list just passed to DefinirPesquisa;
  // reordering that list changes the default search field.
  cbxPesquisa->setCurrentIndex(2);
  Ac_Imprimir->SetVisivel(false);
  SQLPesquisa.SetFieldType("DATA", db::TFieldType::Date);
  SQLPesquisa.SetFieldType("DATA_PAG", db::TFieldType::Date);
  // The fields are looked up after each opening, when the columns of the result are known.
  // FindField may give null, so a result without VALOR is left alone.
  SQLPesquisa.AfterOpen = [](db::TDataSet& ds) {
    if (db::TField* v = ds.FindField("VALOR")) v->DisplayFormat = "###,###,##0.00";
  };
  GridVales->DefinirColunas({{"ID", "Cód."},
                             {"REFERENCIA", "Referência"},
                             {"DATA", "Data"},
                             {"VALOR", "Valor"},
                             {"DATA_PAG", "Data Pag."},
                             {"NOME", "Fornecedor"},
                             {"GRUPO", "Grupo"},
                             {"TIPO", "Tipo"}});

  // Period, status and the settlement of several payables beside the search bar.
  dt1 = NovaData(tbQuery, "dt1");
  dt2 = NovaData(tbQuery, "dt2");
  // The order of the items must match TStatusDespesa, because Pesquisar compares the current index
  // with its values.
  cbxStatus = ListaDeItens(tbQuery, "cbxStatus", {"Todos", "Abertos", "Pagos"});
  // Undoes the empty start that ListaDeItens gives, so the first search has a status chosen.
  cbxStatus->setCurrentIndex(0);
  btnBaixarVarios = new QPushButton(QStringLiteral("Baixar Vários"), tbQuery);
  btnBaixarVarios->setObjectName(QStringLiteral("btnBaixarVarios"));
  QHBoxLayout* barra = LayoutPesquisa();
  for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Período"), tbQuery), dt1,
                                                    new QLabel(QStringLiteral("até"), tbQuery), dt2, cbxStatus,
                                                    btnBaixarVarios})
    barra->addWidget(w);
  connect(btnBaixarVarios, &QPushButton::clicked, this, [this] { BaixarVariosClick(); });
  CriarPaginaCadastro();
}

// Builds both tabs and connects their editors. Every widget is created before the connections,
// since the handlers and pickers use these members.
void TFormLancamentoDespesaNew::CriarPaginaCadastro() {
  auto* layout = new QHBoxLayout(pnlCadastro);
  auto* lado = new QVBoxLayout;
  btnDados = new QPushButton(QStringLiteral("DADOS"), pnlCadastro);
  btnDados->setObjectName(QStringLiteral("btnDados"));
  btnPagamento = new QPushButton(QStringLiteral("PAGAMENTO"), pnlCadastro);
  btnPagamento->setObjectName(QStringLiteral("btnPagamento"));
  lado->addWidget(btnDados);
  lado->addWidget(btnPagamento);
  lado->addStretch();
  layout->addLayout(lado);
  PageControl = new QTabWidget(pnlCadastro);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // With the bar hidden, tabs change through MostrarAba, which also keeps the colours of the two
  // side buttons in step.
  PageControl->tabBar()->hide();
  layout->addWidget(PageControl, 1);

  tbDados = new QWidget(PageControl);
  auto* dados = new QFormLayout(tbDados);
  EditID = new QLineEdit(tbDados);
  EditID->setObjectName(QStringLiteral("EditID"));
  // The key comes from the loaded row and goes back through Lancamento as d.Codigo, which picks
  // the row of an update, so the user must not alter it.
  EditID->setReadOnly(true);
  Despesa = registrations::NovoCampoCodigo(tbDados, QStringLiteral("Despesa"));
  Fornecedor = registrations::NovoCampoCodigo(tbDados, QStringLiteral("Fornecedor"));
  // The items keep the order of kTiposDespesa and kGruposDespesa, because the results of
  // IndiceTipoDespesa and IndiceGrupoDespesa are used as positions in these lists.
  cbxTipo = ListaDeItens(tbDados, "cbxTipo", {kTiposDespesa[0], kTiposDespesa[1], kTiposDespesa[2]});
  cbxGrupo = ListaDeItens(tbDados, "cbxGrupo", {kGruposDespesa[0], kGruposDespesa[1]});
  EditReferencia = TextoMaiusculo(tbDados, "EditReferencia");
  EditReferencia->setMaxLength(200);
  dtVencimento = NovaData(tbDados, "dtVencimento");
  EditValor = NovoValor(tbDados, "EditValor");
  Conta = registrations::NovoCampoCodigo(tbDados, QStringLiteral("Conta"));
  EditNumeroNF = TextoMaiusculo(tbDados, "EditNumeroNF");
  EditNumeroNF->setMaxLength(20);
  EditSerieNF = TextoMaiusculo(tbDados, "EditSerieNF");
  EditSerieNF->setMaxLength(10);
  EditChaveNF = TextoMaiusculo(tbDados, "EditChaveNF");
  EditChaveNF->setMaxLength(50);
  dados->addRow(QStringLiteral("Código"), EditID);
  dados->addRow(QStringLiteral("Despesa"), Despesa.Painel);
  dados->addRow(QStringLiteral("Fornecedor"), Fornecedor.Painel);
  dados->addRow(QStringLiteral("Tipo"), cbxTipo);
  dados->addRow(QStringLiteral("Grupo"), cbxGrupo);
  dados->addRow(QStringLiteral("Referência"), EditReferencia);
  dados->addRow(QStringLiteral("Vencimento"), dtVencimento);
  dados->addRow(QStringLiteral("Valor"), EditValor);
  dados->addRow(QStringLiteral("Conta"), Conta.Painel);
  dados->addRow(QStringLiteral("Numero NF-e"), EditNumeroNF);
  dados->addRow(QStringLiteral("Série"), EditSerieNF);
  dados->addRow(QStringLiteral("Chave"), EditChaveNF);
  PageControl->addTab(tbDados, QStringLiteral("DADOS"));

  tbPagamento = new QWidget(PageControl);
  auto* pagamento = new QFormLayout(tbPagamento);
  dtPagamento = NovaData(tbPagamento, "dtPagamento");
  Forma = registrations::NovoCampoCodigo(tbPagamento, QStringLiteral("Forma"));
  ContaC = registrations::NovoCampoCodigo(tbPagamento, QStringLiteral("ContaC"));
  pagamento->addRow(QStringLiteral("Data Pagamento"), dtPagamento);
  pagamento->addRow(QStringLiteral("Forma"), Forma.Painel);
  pagamento->addRow(QStringLiteral("Conta Contábil"), ContaC.Painel);
  PageControl->addTab(tbPagamento, QStringLiteral("PAGAMENTO"));

  connect(btnDados, &QPushButton::clicked, this, [this] { MostrarAba(tbDados); });
  connect(btnPagamento, &QPushButton::clicked, this, [this] { MostrarAba(tbPagamento); });
  connect(Despesa.Edit, &QLineEdit::editingFinished, this, [this] { EditDespesaExit(); });
  connect(Fornecedor.Edit, &QLineEdit::editingFinished, this, [this] { EditFornecedorExit(); });
  connect(Conta.Edit, &QLineEdit::editingFinished, this, [this] { EditContaExit(); });
  connect(Forma.Edit, &QLineEdit::editingFinished, this, [this] { EditFormaExit(); });
  connect(ContaC.Edit, &QLineEdit::editingFinished, this, [this] { EditContaCExit(); });
  connect(Despesa.Botao, &QToolButton::clicked, this, [this] { PickerDespesa(); });
  connect(Fornecedor.Botao, &QToolButton::clicked, this, [this] { PickerFornecedor(); });
  // Shared by the three pickers that just copy a key and a description. The screen type cannot be
  // deduced from the arguments, so the calls below name it through template operator(). campo is
  // captured by reference and must be a member of the form, not a local variable.
  const auto picker = [this]<class TTela>(registrations::TCampoCodigo& campo, const char* chave) {
    registrations::EscolherEm<TTela>(dm_, cad_, this, [&campo, chave](db::TQuery& linha) {
      campo.Definir(linha.FieldByName(chave).AsString(), linha.FieldByName("DESCRICAO").AsString());
    });
  };
  connect(Conta.Botao, &QToolButton::clicked, this,
          [this, picker] { picker.template operator()<registrations::TFormCadContasNew>(Conta, "ID"); });
  connect(Forma.Botao, &QToolButton::clicked, this,
          [this, picker] { picker.template operator()<registrations::TFormCadTipos_pagNew>(Forma, "ID"); });
  // The accounting account is identified by its CONTA text, not by an ID, which agrees with the
  // lookup in EditContaCExit.
  connect(ContaC.Botao, &QToolButton::clicked, this,
          [this, picker] { picker.template operator()<registrations::TFormCadPlanos_ContaNew>(ContaC, "CONTA"); });
  MostrarAba(tbDados);
}

// The period covers the last 30 days up to today: on 31 March it starts on 1 March. Flag_pedido
// and FNota must be set before the form is shown, since they decide here whether a new entry is
// started at once.
void TFormLancamentoDespesaNew::FormShow() {
  TFormNewCadPadrao::FormShow();
  const rtl::TDateTime hoje = rtl::TDateTime::Today();
  MostrarData(*dt1, hoje.IncDay(-30));
  MostrarData(*dt2, hoje);
  if (Flag_pedido == "S" || FNota) Ac_Incluir->trigger();
}

void TFormLancamentoDespesaNew::MostrarAba(QWidget* aba) {
  PageControl->setCurrentWidget(aba);
  for (QPushButton* b : {btnDados, btnPagamento}) {
    // True when button and tab belong together, including the case where both comparisons are
    // false: for the payment tab, btnPagamento gives false == false and is highlighted, while
    // btnDados gives true == false and is not.
    const bool ativo = (b == btnDados) == (aba == tbDados);
    b->setStyleSheet(ativo ? QStringLiteral("color: red; text-decoration: underline;")
                           : QStringLiteral("color: black;"));
  }
}

// ---------------------------------------------------------------- list

void TFormLancamentoDespesaNew::btnPesquisaClick() { Pesquisar(); }

// Builds the condition from the status and the period, then runs the search of the base form. The
// dates are passed as parameters; the status adds fixed text.
void TFormLancamentoDespesaNew::Pesquisar() {
  std::string condicao = "TIPO IN ('FIXA', 'VARIÁVEL', 'NÃO FISCAL') AND DATA BETWEEN :D1 AND :D2";
  if (cbxStatus->currentIndex() == static_cast<int>(TStatusDespesa::Abertos)) condicao += " AND DATA_PAG IS NULL";
  if (cbxStatus->currentIndex() == static_cast<int>(TStatusDespesa::Pagos)) condicao += " AND DATA_PAG IS NOT NULL";
  std::optional<rtl::TDateTime> de, ate;
  // A refused date returns before the condition is replaced, so the previous search stays in
  // force.
  if (!ui::DataParaAcao(*dt1, de) || !ui::DataParaAcao(*dt2, ate)) return;
  // Dates as date texts, so that they compare with the DATE column on both engines.
  const auto dia = [](const std::optional<rtl::TDateTime>& d) {
    // A start date without a value becomes the first day of year 1, which in practice removes the
    // lower limit of the period.
    return rtl::Variant(d ? d->ToIsoDate() : std::string("0001-01-01"));
  };
  DefinirCondicaoPesquisa(condicao, {{"D1", dia(de)}, {"D2", dia(ate)}});
  Pesquisa();  // shows "Não foi possivel Fazer a Consulta " on a failure
}

// The settlement form lives on the stack and is gone once the modal call returns. It works on the
// same data module, passed by reference.
void TFormLancamentoDespesaNew::BaixarVariosClick() {
  TFormBaixaV baixa(dm_, despesas_, cad_, this);
  ui::ShowModal(baixa);
}

// ---------------------------------------------------------------- entry

void TFormLancamentoDespesaNew::LimparCampos() {
  // Runs before an edit as well as before a new entry: CarregarCampos skips codes that are zero or
  // empty, so without this the codes of the previous expense would stay in those fields.
  EditID->clear();
  for (registrations::TCampoCodigo* c : {&Despesa, &Fornecedor, &Conta, &Forma, &ContaC}) c->Limpar();
  cbxTipo->setCurrentIndex(-1);
  cbxGrupo->setCurrentIndex(-1);
  for (QLineEdit* e : {EditReferencia, EditNumeroNF, EditSerieNF, EditChaveNF, dtPagamento}) e->clear();
  // The due date starts at today while the payment date was emptied above, so a new entry begins
  // as unpaid.
  MostrarData(*dtVencimento, rtl::TDateTime::Today());
  EditValor->setValue(0);
}

// vOperacao must be "I" by the time of saving, because Ac_SalvarExecute reads it to choose the
// insert. The fields are cleared before the base action runs.
void TFormLancamentoDespesaNew::Ac_IncluirExecute() {
  vOperacao = "I";
  MostrarAba(tbDados);
  LimparCampos();
  TFormNewCadPadrao::Ac_IncluirExecute();
}

void TFormLancamentoDespesaNew::Ac_EditarExecute() {
  vOperacao = "E";
  MostrarAba(tbDados);
  LimparCampos();
  // With the list closed or empty there is no current row to read, and the fields stay blank.
  if (SQLPesquisa.Active() && !SQLPesquisa.IsEmpty()) CarregarCampos();
  TFormNewCadPadrao::Ac_EditarExecute();
}

// Copies the current row of the list into the editors and looks up the descriptions of its codes.
// It expects fields already cleared by LimparCampos and an open list with a current row.
void TFormLancamentoDespesaNew::CarregarCampos() {
  const auto campo = [this](const char* nome) { return SQLPesquisa.FieldByName(nome).AsString(); };
  const auto inteiro = [this](const char* nome) { return static_cast<int>(SQLPesquisa.FieldByName(nome).AsInteger()); };
  EditID->setText(cashier::Q(campo("ID")));
  // Zero stands for no code. A stored code that the lookup no longer finds is still shown, with an
  // empty description, so saving the expense again does not lose it.
  if (const int cod = inteiro("COD_DESPESA"); cod != 0) {
    const std::optional<TTipoDespesa> tipo = despesas_.TipoDespesa(cod);
    Despesa.Definir(std::to_string(cod), tipo ? tipo->Descricao : std::string());
  }
  if (const int id = inteiro("ID_FORNECEDOR"); id != 0)
    Fornecedor.Definir(std::to_string(id), despesas_.NomeFornecedor(id).value_or(""));
  cbxTipo->setCurrentIndex(IndiceTipoDespesa(campo("TIPO"), cbxTipo->currentIndex()));
  cbxGrupo->setCurrentIndex(IndiceGrupoDespesa(campo("GRUPO"), cbxGrupo->currentIndex()));
  EditReferencia->setText(cashier::Q(campo("REFERENCIA")));
  MostrarData(*dtVencimento, SQLPesquisa.FieldByName("DATA").AsDateTime());
  EditValor->setValue(SQLPesquisa.FieldByName("VALOR").AsFloat());
  if (const int id = inteiro("ID_CONTA"); id != 0)
    Conta.Definir(std::to_string(id), despesas_.DescricaoConta(id).value_or(""));
  EditNumeroNF->setText(cashier::Q(campo("NUMERO_NFE")));
  EditSerieNF->setText(cashier::Q(campo("SERIE_NFE")));
  EditChaveNF->setText(cashier::Q(campo("CHAVE_NFE")));
  MostrarData(*dtPagamento, SQLPesquisa.FieldByName("DATA_PAG").AsDateTime());
  if (const int id = inteiro("COD_TIPO"); id != 0)
    Forma.Definir(std::to_string(id), despesas_.DescricaoForma(id).value_or(""));
  // This code is text, so its absence is tested as an empty string and not as zero.
  if (const std::string conta = campo("COD_CTA"); !conta.empty())
    ContaC.Definir(conta, despesas_.DescricaoContaContabil(conta).value_or(""));
}

// Gathers the editors of both tabs into one record without checking it; ValidarDespesa does that
// afterwards. An unreadable date would be passed on as no date.
TLancamentoDespesa TFormLancamentoDespesaNew::Lancamento() const {
  TLancamentoDespesa d;
  d.Codigo = CodigoDigitado(EditID);
  d.CodDespesa = CodigoDigitado(Despesa.Edit);
  d.Tipo = S(cbxTipo->currentText());
  d.Grupo = S(cbxGrupo->currentText());
  d.Referencia = S(EditReferencia->text());
  d.Vencimento = Data(dtVencimento);
  d.Valor = EditValor->value();
  d.IdFornecedor = CodigoDigitado(Fornecedor.Edit);
  // The name is taken from the label beside the code, so it is the one last set by a lookup, a
  // picker or CarregarCampos, and is not read again here.
  d.NomeFornecedor = S(Fornecedor.Rotulo->text());
  d.IdConta = CodigoDigitado(Conta.Edit);
  d.NumeroNF = S(EditNumeroNF->text());
  d.SerieNF = S(EditSerieNF->text());
  d.ChaveNF = S(EditChaveNF->text());
  d.Pagamento = Data(dtPagamento);
  d.IdForma = CodigoDigitado(Forma.Edit);
  // Trimmed in the same way as in EditContaCExit, so the stored account is the text that was
  // looked up.
  d.ContaContabil = rtl::Trim(S(ContaC.Edit->text()));
  return d;
}

// Checks the date texts, validates the record, writes it, and then returns to a refreshed list. A
// failure at the first three steps leaves the user on the entry page with the typed values.
void TFormLancamentoDespesaNew::Ac_SalvarExecute() {
  std::optional<rtl::TDateTime> data;
  // Both editors are tested on their own first. Otherwise a mistyped payment date would reach
  // Lancamento as empty, and the expense would be saved as unpaid.
  for (auto [editor, aba] : {std::pair{dtVencimento, tbDados}, std::pair{dtPagamento, tbPagamento}}) {
    if (ui::DataParaAcao(*editor, data)) continue;
    MostrarAba(aba);
    return;
  }
  const TLancamentoDespesa d = Lancamento();
  if (const std::optional<TRecusa> recusa = ValidarDespesa(d)) {
    QWidget* foco = nullptr;
    // foco is used below without a null test, so every field that ValidarDespesa can refuse needs
    // a case here.
    switch (recusa->Campo) {
      case TCampoDespesa::Despesa: foco = Despesa.Edit; break;
      case TCampoDespesa::Tipo: foco = cbxTipo; break;
      case TCampoDespesa::Grupo: foco = cbxGrupo; break;
      case TCampoDespesa::Referencia: foco = EditReferencia; break;
      case TCampoDespesa::Vencimento: foco = dtVencimento; break;
      case TCampoDespesa::Forma: foco = Forma.Edit; break;
    }
    // Forma is the one field in this switch that sits on the payment tab. The right tab is brought
    // up before the focus is set, so the user sees the field.
    MostrarAba(recusa->Campo == TCampoDespesa::Forma ? tbPagamento : tbDados);
    core::TExec::ShowMess(recusa->Mensagem, "Aviso", {"OK"}, core::MessAtencao);
    foco->setFocus();
    return;
  }
  const bool inclusao = vOperacao == "I";
  try {
    // Gravar uses the cashier opening and the order flag for an insert; an update is keyed by
    // d.Codigo.
    despesas_.Gravar(d, inclusao, FID_CAIXA, Flag_pedido);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string(inclusao ? "Erro ao Inserir Despesa " : "Erro ao Editar Despesa ") + e.what(),
                          "Erro", {"OK"}, core::MessError);
    return;
  }
  // Set after the write succeeded, so a failed save leaves the earlier value in place.
  ValorGravado = d.Valor;
  MostrarPesquisa();
  // The search keeps the current filters, so a saved expense can be absent from the list: with a
  // period of 1 to 31 March, one due on 5 April is not shown.
  Pesquisar();
  TFormNewCadPadrao::Ac_SalvarExecute();
  // FNota is enough to close the form; an order also needs FUsaECF. In other cases the form stays
  // open on the list.
  if (FNota || (Flag_pedido == "S" && FUsaECF)) done(QDialog::Accepted);
}

// ---------------------------------------------------------------- code editors

void TFormLancamentoDespesaNew::Sair(registrations::TCampoCodigo& campo, const std::optional<std::string>& descricao,
                                     const char* mensagem) {
  // Common end of the code editors: a description found goes to the label, and a missing one gives
  // the message and clears the field, so an unknown code does not stay behind.
  if (descricao) {
    campo.Rotulo->setText(cashier::Q(*descricao));
    return;
  }
  Aviso(mensagem);
  campo.Limpar();
}

// Emptying the code also empties type and group, since they are filled from the expense type. A
// known code sets them again.
void TFormLancamentoDespesaNew::EditDespesaExit() {
  if (rtl::Trim(S(Despesa.Edit->text())).empty()) {
    Despesa.Limpar();
    cbxTipo->setCurrentIndex(-1);
    cbxGrupo->setCurrentIndex(-1);
    return;
  }
  const int codigo = CodigoDigitado(Despesa.Edit);
  const std::optional<TTipoDespesa> tipo = codigo ? despesas_.TipoDespesa(codigo) : std::nullopt;
  // Sair takes a plain description, so the record is reduced to that one text and an empty result
  // stays empty.
  Sair(Despesa, tipo ? std::optional(tipo->Descricao) : std::nullopt, "Despesa não encontrada.");
  // For an unknown code, type and group keep what they showed before; the code field alone is
  // cleared.
  if (!tipo) return;
  cbxTipo->setCurrentIndex(IndiceTipoDespesa(tipo->Tipo, cbxTipo->currentIndex()));
  cbxGrupo->setCurrentIndex(IndiceGrupoDespesa(tipo->Grupo, cbxGrupo->currentIndex()));
}

// Code 0 goes to Sair as not found without a lookup; an emptied field is cleared without a
// message.
void TFormLancamentoDespesaNew::EditFornecedorExit() {
  if (rtl::Trim(S(Fornecedor.Edit->text())).empty()) return Fornecedor.Limpar();
  const int id = CodigoDigitado(Fornecedor.Edit);
  Sair(Fornecedor, id ? despesas_.NomeFornecedor(id) : std::nullopt, "Fornecedor não encontrado.");
}

void TFormLancamentoDespesaNew::EditContaExit() {
  if (rtl::Trim(S(Conta.Edit->text())).empty()) return Conta.Limpar();
  const int id = CodigoDigitado(Conta.Edit);
  Sair(Conta, id ? despesas_.DescricaoConta(id) : std::nullopt, "Conta não encontrada.");
}

// Checks the payment form when the field is left, in the same way as the supplier.
void TFormLancamentoDespesaNew::EditFormaExit() {
  if (rtl::Trim(S(Forma.Edit->text())).empty()) return Forma.Limpar();
  const int id = CodigoDigitado(Forma.Edit);
  Sair(Forma, id ? despesas_.DescricaoForma(id) : std::nullopt, "Forma de Pagamento não encontrada.");
}

// The account is looked up as trimmed text. No number is made of it, so there is no test for zero
// as in the other editors.
void TFormLancamentoDespesaNew::EditContaCExit() {
  const std::string conta = rtl::Trim(S(ContaC.Edit->text()));
  if (conta.empty()) return ContaC.Limpar();
  Sair(ContaC, despesas_.DescricaoContaContabil(conta), "Conta Contábil não encontrada.");
}

// Here the key column is CODIGO, not ID. Type and group come from the chosen row, so no second
// lookup through TipoDespesa is needed.
void TFormLancamentoDespesaNew::PickerDespesa() {
  registrations::EscolherEm<registrations::TFormCadDespesasNew>(dm_, cad_, this, [this](db::TQuery& linha) {
    Despesa.Definir(linha.FieldByName("CODIGO").AsString(), linha.FieldByName("DESCRICAO").AsString());
    cbxTipo->setCurrentIndex(IndiceTipoDespesa(linha.FieldByName("TIPO").AsString(), cbxTipo->currentIndex()));
    cbxGrupo->setCurrentIndex(IndiceGrupoDespesa(linha.FieldByName("GRUPO").AsString(), cbxGrupo->currentIndex()));
  });
}

void TFormLancamentoDespesaNew::PickerFornecedor() { EscolherFornecedor(dm_, cad_, this, Fornecedor); }

}  // namespace finance
