/*
 * Runs the month's fuel book from two stacked pages that share the data module and one choice of
 * month and year. The generation page lists SqlLMCNovo, hands its rows to the module to be
 * generated, edited or deleted, and then reloads the list with its warning of negative stock. The
 * print page sets the module's current fuel, loads that fuel's pages into sqlLMC and turns them
 * into a book or a term. Reports leave through Enviar, after a question about the output or
 * straight to the screen.
 */
#include "fuel/screens/FormLMCNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "cashier/screens/PecasTela.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "fuel/DMLMC.h"
#include "fuel/screens/FormEditLMCNew.h"
#include "fuel/RelatorioLMC.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/Seams.h"

namespace fuel {

namespace {

using cashier::NovoBotao;
using cashier::Q;

using core::Aviso;
void Erro(const std::string& prefixo, const std::exception& e) {
  core::TExec::ShowMess(prefixo + e.what(), "Erro", {"OK"}, core::MessError);
}

QLineEdit* Editor(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromUtf8(nome));
  return e;
}

}  // namespace

// Builds and connects the widgets but loads no pages; FormShow does that. The module is held by
// reference and the grid shows one of its queries, so it must outlive the dialog.
TFormLMCNew::TFormLMCNew(core::Tdm& dm, TDMLMC& lmc, QWidget* parent) : TFormPadrao(dm, parent), lmc_(lmc) {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormLMCNew", {1100, 680}, [this] { reject(); });
  setWindowTitle(QStringLiteral("LMC"));
  LabelTitulo = moldura.Titulo;
  // Set before a button can be clicked, because the print methods call it without testing for an
  // empty function, which would throw std::bad_function_call.
  Enviar = [](report::TPreparedReport& r, const report::TOutputRequest& s) { report::SendPrepared(r, s); };

  QVBoxLayout* corpo = core::CorpoDaMoldura(moldura);
  auto* barra = new QHBoxLayout();
  btnGeracao = NovoBotao(this, "Geração", "btnGeracao");
  btnImpressao = NovoBotao(this, "Impressão", "btnImpressao");
  btnFechar = NovoBotao(this, "Fechar", "btnFecharLMC");
  barra->addWidget(btnGeracao);
  barra->addWidget(btnImpressao);
  barra->addStretch();
  barra->addWidget(btnFechar);
  corpo->addLayout(barra);

  Paginas = new QStackedWidget(this);
  Paginas->setObjectName("Paginas");
  corpo->addWidget(Paginas, 1);

  // ---- generation page
  TabGeracao = new QWidget(Paginas);
  {
    auto* layout = new QVBoxLayout(TabGeracao);
    layout->setContentsMargins(0, 0, 0, 0);  // the body's margin is the page's
    auto* filtro = new QHBoxLayout();
    EditMes = new QSpinBox(TabGeracao);
    EditMes->setObjectName("EditMes");
    EditMes->setRange(1, 12);
    EditAno = new QSpinBox(TabGeracao);
    EditAno->setObjectName("EditAno");
    // The range must come before the value: a QSpinBox starts at 0 to 99, so a year such as 2024
    // set first would be cut to 99 and then raised to 2000.
    EditAno->setRange(2000, 2100);
    const rtl::TDateTime hoje = rtl::TDateTime::Today();
    EditMes->setValue(hoje.Month());
    EditAno->setValue(hoje.Year());
    btnPesquisar = NovoBotao(TabGeracao, "Pesquisar", "btnPesquisar");
    filtro->addWidget(new QLabel(QString::fromUtf8("Mês"), TabGeracao));
    filtro->addWidget(EditMes);
    filtro->addWidget(new QLabel(QStringLiteral("Ano"), TabGeracao));
    filtro->addWidget(EditAno);
    filtro->addWidget(btnPesquisar);
    filtro->addStretch();
    layout->addLayout(filtro);
    layout->addWidget(new QLabel(QString::fromUtf8("Lista de Páginas"), TabGeracao));
    GridPaginas = cashier::NovaGrade(TabGeracao, lmc.SqlLMCNovo, "GridPaginas",
                                     {{"CODIGO_LMC", "Cód.", 6}, {"DATA", "Data", 10}, {"FOLHA", "Página", 6},
                                      {"PRODUTOTUDO", "Produto", 24}, {"ESTOQUEABERTURA", "Abertura", 12},
                                      {"TOTALRECEBIDO", "Compras", 12}, {"VENDASNODIA", "Vendas LT", 12},
                                      {"VENDASVALOR", "Vendas R$", 12}, {"ESTOQUEFECHAMENTO", "Fechamento", 12},
                                      {"LITROSACUMULADO", "Acumulado LT", 12}, {"VALORACUMULADO", "Acumulado R$", 12}});
    layout->addWidget(GridPaginas, 1);
    LabelAviso = new QLabel(TabGeracao);
    LabelAviso->setObjectName("LabelAviso");
    LabelAviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    LabelAviso->setWordWrap(true);
    LabelAviso->hide();
    layout->addWidget(LabelAviso);
    auto* botoes = new QHBoxLayout();
    btnIncluir = NovoBotao(TabGeracao, "Incluir", "btnIncluir");
    btnEditar = NovoBotao(TabGeracao, "Editar", "btnEditar");
    btnExcluir = NovoBotao(TabGeracao, "Excluir", "btnExcluir");
    for (QPushButton* b : {btnIncluir, btnEditar, btnExcluir}) botoes->addWidget(b);
    botoes->addStretch();
    layout->addLayout(botoes);
  }
  Paginas->addWidget(TabGeracao);

  // ---- print page
  TabImpressao = new QWidget(Paginas);
  {
    auto* layout = new QVBoxLayout(TabImpressao);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* escolha = new QHBoxLayout();
    cbxProduto = new QComboBox(TabImpressao);
    cbxProduto->setObjectName("cbxProduto");
    btnPesquisarImpressao = NovoBotao(TabImpressao, "Pesquisar", "btnPesquisarImpressao");
    escolha->addWidget(new QLabel(QString::fromUtf8("Combustível"), TabImpressao));
    escolha->addWidget(cbxProduto, 1);
    escolha->addWidget(btnPesquisarImpressao);
    layout->addLayout(escolha);
    auto* dados = new QGroupBox(QStringLiteral("Dados"), TabImpressao);
    auto* form = new QFormLayout(dados);
    EditOrdem = Editor(dados, "EditOrdem");
    EditDistribuidor = Editor(dados, "EditDistribuidor");
    EditResponsavel = Editor(dados, "EditResponsavel");
    EditCapacidade = Editor(dados, "EditCapacidade");
    EditPaginas = Editor(dados, "EditPaginas");
    form->addRow(QString::fromUtf8("Nº de Ordem"), EditOrdem);
    form->addRow(QStringLiteral("Distribuidor"), EditDistribuidor);
    form->addRow(QString::fromUtf8("Responsável"), EditResponsavel);
    form->addRow(QStringLiteral("Capacidade do(s) Tanque(s)"), EditCapacidade);
    form->addRow(QString::fromUtf8("Nº de Páginas"), EditPaginas);
    layout->addWidget(dados);
    chkContador = new QCheckBox(QStringLiteral("Inserir Assinatura do Contador"), TabImpressao);
    chkContador->setObjectName("chkContador");
    layout->addWidget(chkContador);
    auto* botoes = new QHBoxLayout();
    btnTermoAbertura = NovoBotao(TabImpressao, "Termo de Abertura", "btnTermoAbertura");
    btnTermoFechamento = NovoBotao(TabImpressao, "Termo de Fechamento", "btnTermoFechamento");
    btnImprimirLivro = NovoBotao(TabImpressao, "Imprimir Livro", "btnImprimirLivro");
    for (QPushButton* b : {btnTermoAbertura, btnTermoFechamento, btnImprimirLivro}) botoes->addWidget(b);
    botoes->addStretch();
    layout->addLayout(botoes);
    layout->addStretch();
  }
  Paginas->addWidget(TabImpressao);

  connect(btnGeracao, &QPushButton::clicked, this, [this] {
    CarregarPaginas('P');
    Paginas->setCurrentWidget(TabGeracao);
  });
  connect(btnImpressao, &QPushButton::clicked, this, [this] {
    try {
      lmc_.RelerProdutos();
    } catch (const std::exception& e) {
      Erro("Erro ao carregar os combustíveis: ", e);
    }
    // Clearing first keeps a second visit from listing the fuels twice. The loop leaves the
    // Produtos cursor past its last row, so the print actions set the fuel again through
    // LocalizarProduto, with the code kept as item data.
    cbxProduto->clear();
    for (lmc_.Produtos.First(); !lmc_.Produtos.Eof(); lmc_.Produtos.Next())
      cbxProduto->addItem(Q(lmc_.NomeProduto()), lmc_.ProdutoAtual());
    Paginas->setCurrentWidget(TabImpressao);
  });
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnPesquisar, &QPushButton::clicked, this, [this] { CarregarPaginas('P'); });
  connect(btnIncluir, &QPushButton::clicked, this, &TFormLMCNew::Incluir);
  connect(btnEditar, &QPushButton::clicked, this, &TFormLMCNew::Editar);
  connect(btnExcluir, &QPushButton::clicked, this, &TFormLMCNew::Excluir);
  connect(GridPaginas, &QAbstractItemView::doubleClicked, this, &TFormLMCNew::Editar);
  connect(btnPesquisarImpressao, &QPushButton::clicked, this, &TFormLMCNew::PesquisarImpressao);
  connect(btnImprimirLivro, &QPushButton::clicked, this, &TFormLMCNew::ImprimirLivro);
  // The argument becomes the term's Tipo and selects its record: 1 is the opening term, 2 the
  // closing one.
  connect(btnTermoAbertura, &QPushButton::clicked, this, [this] { ImprimirTermo(1); });
  connect(btnTermoFechamento, &QPushButton::clicked, this, [this] { ImprimirTermo(2); });
}

// The print page has no month or year of its own: it too works on the values left in the
// generation page's boxes.
int TFormLMCNew::Mes() const { return EditMes->value(); }
int TFormLMCNew::Ano() const { return EditAno->value(); }

void TFormLMCNew::FormShow() {
  TFormPadrao::FormShow();
  LabelTitulo->setText(windowTitle());
  CarregarPaginas('P');
  Paginas->setCurrentWidget(TabGeracao);
}

// 'I' loads the pages of the module's current fuel, so LocalizarProduto must have run before;
// other values load the month. An error is shown here and not passed on, so callers have to test
// the query itself to learn whether it can be used.
void TFormLMCNew::CarregarPaginas(char tipo) {
  ui::WaitWindow espera(QStringLiteral("Carregando Lista Aguarde..."));
  try {
    if (tipo == 'I')
      lmc_.CarregarPaginasProduto(Mes(), Ano());
    else
      lmc_.CarregarPaginasMes(Mes(), Ano());
  } catch (const std::exception& e) {
    Erro("Erro ao carregar as páginas: ", e);
  }
  if (tipo != 'I') MostrarAvisos();
}

// Reads the rows by number instead of moving the cursor, so the grid's current row stays where it
// was. A closed list, or one without negative stock, yields an empty text and hides the label.
void TFormLMCNew::MostrarAvisos() {
  db::TQuery& lista = lmc_.SqlLMCNovo;
  std::string avisos;
  if (lista.Active()) {
    const int escritural = lista.FieldByName("ESTOQUEESCRITURAL").Index();
    for (int i = 0; i < lista.RecordCount(); ++i) {
      const rtl::Variant estoque = lista.RowValue(i, escritural);
      // A null stock is skipped before it is read as a number, and zero does not count as
      // negative: of null, 0 and -12.5, just the last gives a warning.
      if (estoque.IsNull() || estoque.AsFloat() >= 0) continue;
      avisos += (avisos.empty() ? "" : "\n") + std::string("Estoque escritural negativo: ") +
                lista.RowValue(i, lista.FieldByName("PRODUTOTUDO").Index()).AsString() + " em " +
                rtl::DateToStr(lista.RowValue(i, lista.FieldByName("DATA").Index()).AsDateTime()) + " (" +
                rtl::FormatFloat("###,###,####0.0000", estoque.AsFloat()) + " L)";
    }
  }
  LabelAviso->setText(Q(avisos));
  LabelAviso->setVisible(!avisos.empty());
}

// True means that a fuel was chosen and located without an exception, not that it has pages:
// CarregarPaginas reports its own failures, so the callers go on to test sqlLMC.
bool TFormLMCNew::CarregarLivroEscolhido() {
  if (cbxProduto->currentIndex() < 0) {
    Aviso("Favor escolher o combustível.");
    return false;
  }
  try {
    lmc_.LocalizarProduto(cbxProduto->currentData().toInt());
  } catch (const std::exception& e) {
    Erro("Erro ao carregar os combustíveis: ", e);
    return false;
  }
  CarregarPaginas('I');
  return true;
}

// valor goes in as the proposed text and is overwritten on acceptance; cancelling leaves it
// unchanged. The text comes back as typed, for the caller to check.
bool TFormLMCNew::Perguntar(const QString& titulo, const QString& rotulo, QString& valor) {
  QInputDialog dialogo(this);
  dialogo.setInputMode(QInputDialog::TextInput);
  dialogo.setWindowTitle(titulo);
  dialogo.setLabelText(rotulo);
  dialogo.setTextValue(valor);
  if (ui::ShowModal(dialogo) != QDialog::Accepted) return false;
  valor = dialogo.textValue();
  return true;
}

// Asks for a date and a page number, generates, and offers the new pages on screen. Reloading
// first makes the proposal follow the month in the boxes even if the list still shows another one.
void TFormLMCNew::Incluir() {
  CarregarPaginas('P');
  db::TQuery& lista = lmc_.SqlLMCNovo;
  int folha = 1;
  rtl::TDateTime proposta = rtl::TDateTime::Today();
  if (lista.Active() && !lista.IsEmpty()) {
    // The first row serves as the latest page, so the proposal rests on the query's order. With
    // page 14 of 30/06 on top, it proposes page 15 and 01/07; without a positive page number, page
    // 1 and today stand.
    lista.First();
    if (lista.FieldByName("FOLHA").AsInteger() > 0) {
      folha = static_cast<int>(lista.FieldByName("FOLHA").AsInteger()) + 1;
      proposta = lista.FieldByName("DATA").AsDateTime().DateOnly().IncDay(1);
    }
  }
  const std::optional<rtl::TDateTime> data =
      ui::PerguntarData(this, QStringLiteral("Favor Informar a Data"), QStringLiteral("Data:"), Q(rtl::DateToStr(proposta)));
  if (!data) return;
  const rtl::TDateTime dia = *data;
  QString pagina = QString::number(folha);
  if (!Perguntar(QString::fromUtf8("Favor Informar a Página"), QString::fromUtf8("Página:"), pagina)) return;
  long long numero = 0;
  if (!rtl::TryStrToInt(rtl::Trim(pagina.toStdString()), numero) || numero < 1)
    return Aviso("Página inválida: " + pagina.toStdString());

  // The flag carries the outcome out of the block, whose end destroys the wait window before the
  // question about viewing the pages opens.
  bool gerado = false;
  {
    ui::WaitWindow espera;
    try {
      // The callback holds espera by reference, so it may be called just while GerarPaginas runs.
      // The day and the boxes' month are separate arguments because they can differ: after 30/06
      // the proposed day is 01/07 while the boxes still show June.
      lmc_.GerarPaginas(dia, static_cast<int>(numero), Mes(), Ano(), [&espera](const std::string& t) { espera.SetText(Q(t)); });
      gerado = true;
    } catch (const ERecusaLMC& e) {
      // A refusal by the module has its own handler ahead of the general one, so the user sees its
      // text as a notice, without the error prefix.
      Aviso(e.what());
    } catch (const std::exception& e) {
      Erro("Erro ao gerar as páginas: ", e);
    }
  }
  if (gerado && core::TExec::ShowMess("Páginas Gerada Com Sucesso, Deseja Abrir na Tela Para Conferência?", "Pergunta",
                                      {"SIM", "NÃO"}, core::MessPergunta) == 0)
    ImprimirPaginasData(dia);
  CarregarPaginas('P');
}

// Opens the current row's page in the editor and, if accepted, has the module calculate it again.
// The editor takes no page code: it works on the page AbrirPagina left open, so the module calls
// must succeed before it is created.
void TFormLMCNew::Editar() {
  db::TQuery& lista = lmc_.SqlLMCNovo;
  if (!lista.Active() || lista.IsEmpty())
    return Aviso("Nenhuma página do LMC na lista para editar. Gere as páginas do dia com \"Incluir\".");
  const int codigo = static_cast<int>(lista.FieldByName("CODIGO_LMC").AsInteger());
  try {
    lmc_.LocalizarProduto(static_cast<int>(lista.FieldByName("PRODUTO").AsInteger()));
    lmc_.CarregarPagina(codigo);
    lmc_.AbrirPagina(codigo);
  } catch (const std::exception& e) {
    return Erro("Erro ao abrir a página: ", e);
  }
  // Declared outside the block so that the result outlives the editor. The editor, whose grids
  // show the open page, has to be destroyed before FecharPagina closes that page.
  int resultado = QDialog::Rejected;
  {
    TFormEditLMCNew editor(dm_, lmc_, this);
    if (dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0) editor.resize(dm_.vLoginWidth, dm_.vLoginHeight);
    resultado = ui::ShowModal(editor);
  }
  if (resultado == QDialog::Accepted) {
    ui::WaitWindow espera(QStringLiteral("Aguarde..."));
    try {
      lmc_.CalcularLMCNew(codigo);
    } catch (const std::exception& e) {
      Erro("Erro ao calcular a página: ", e);
    }
  }
  lmc_.FecharPagina();
  CarregarPaginas('P');
}

// Deletes by date, not by the chosen row: First moves to the top of the list, and that row's date
// goes to ExcluirPaginas. With 30/06 on top, choosing the row of 12/06 still deletes 30/06, and
// the question names the top row's page.
void TFormLMCNew::Excluir() {
  db::TQuery& lista = lmc_.SqlLMCNovo;
  const bool temPagina = lista.Active() && !lista.IsEmpty();
  if (temPagina) lista.First();
  const std::string folha = temPagina ? lista.FieldByName("FOLHA").AsString() : std::string();
  if (core::TExec::ShowMess("Deseja Realmente Excluir as Páginas " + folha + " dos Livros?", "Pergunta", {"SIM", "NÃO"},
                            core::MessPergunta) == 0 &&
      temPagina) {
    ui::WaitWindow espera(Q("Excluindo às Páginas " + folha));
    try {
      lmc_.ExcluirPaginas(lista.FieldByName("DATA").AsDateTime());
    } catch (const std::exception& e) {
      Erro("Erro ao excluir: ", e);
    }
  }
  CarregarPaginas('P');
}

// Order matters: the fuel is set first, its pages are loaded, and their number then goes to
// PrepararTermos, with 0 for a query left closed. ImprimirTermo relies on this search and refuses
// to go on while LMC_TERMOS is closed.
void TFormLMCNew::PesquisarImpressao() {
  if (cbxProduto->currentIndex() < 0) return Aviso("Favor escolher o combustível.");
  try {
    lmc_.LocalizarProduto(cbxProduto->currentData().toInt());
    CarregarPaginas('I');
    lmc_.PrepararTermos(Mes(), Ano(), lmc_.sqlLMC.Active() ? lmc_.sqlLMC.RecordCount() : 0);
  } catch (const std::exception& e) {
    return Erro("Erro ao preparar os termos: ", e);
  }
  MostrarTermo();
}

void TFormLMCNew::MostrarTermo() {
  db::TQuery& termo = lmc_.LMC_TERMOS;
  const auto campo = [&termo](const char* nome) {
    return termo.Active() && !termo.IsEmpty() ? Q(termo.FieldByName(nome).AsString()) : QString();
  };
  // The search refreshes the capacity and the page count; what the user typed
  // into the other fields is printed on the terms, and a search keeps it.
  const auto semDigitacao = [](QLineEdit* editor, const QString& texto) {
    // isModified becomes true when the user types, and setText sets it back to false. An order
    // number filled in by one search is thus replaced by the next, while a typed one stays.
    if (!editor->isModified()) editor->setText(texto);
  };
  semDigitacao(EditOrdem, campo("NORDEM"));
  semDigitacao(EditDistribuidor, campo("DISTRIBUIDORA"));
  semDigitacao(EditResponsavel, campo("REPRESENTANTE_LEGAL"));
  // Written without that test: a capacity or page count typed by hand lasts until the next search,
  // so corrections belong after it.
  EditCapacidade->setText(campo("CAPACIDADE_NOMINAL"));
  EditPaginas->setText(campo("FOLHAS"));
}

void TFormLMCNew::Imprimir(report::TPreparedReport& relatorio, const std::string& documento) {
  const std::optional<report::TOutputRequest> saida = formaEmissao_.Perguntar(this, documento);
  if (!saida) return;
  Enviar(relatorio, *saida);
}

void TFormLMCNew::ImprimirLivro() {
  // The chosen fuel's book, whatever another action loaded last.
  if (!CarregarLivroEscolhido()) return;
  db::TQuery& paginas = lmc_.sqlLMC;
  if (!paginas.Active() || paginas.IsEmpty()) return Aviso("Não existe informação para este relatório");
  try {
    std::vector<int> codigos;
    for (int i = 0; i < paginas.RecordCount(); ++i)
      codigos.push_back(static_cast<int>(paginas.RowValue(i, paginas.FieldByName("CODIGO_LMC").Index()).AsInteger()));
    report::TPreparedReport livro = PrepararPaginas(lmc_, codigos);
    Imprimir(livro, "LMC");
  } catch (const std::exception& e) {
    Erro("Erro ao imprimir: ", e);
  }
}

// Checks the typed fields first, then saves them in the term's record and prints from the same
// values, so invalid input leaves before the record is touched.
void TFormLMCNew::ImprimirTermo(int tipo) {
  if (!CarregarLivroEscolhido()) return;
  db::TQuery& paginas = lmc_.sqlLMC;
  if (!paginas.Active() || paginas.IsEmpty() || !lmc_.LMC_TERMOS.Active())
    return Aviso("Favor pesquisar as páginas do combustível antes de imprimir.");
  TTermoLMC termo;
  termo.Tipo = tipo;
  termo.Ordem = rtl::Trim(EditOrdem->text().toStdString());
  termo.Capacidade = rtl::Trim(EditCapacidade->text().toStdString());
  termo.Distribuidora = EditDistribuidor->text().toStdString();
  long long folhas = 0;
  if (!rtl::TryStrToInt(rtl::Trim(EditPaginas->text().toStdString()), folhas) || folhas < 0)
    return Aviso("Nº de Páginas inválido: " + EditPaginas->text().toStdString());
  double capacidade = 0;
  // The parsed number serves as a check; the text itself goes to the record and the report. A unit
  // typed after the figure, as in "15000 L", is refused.
  if (!rtl::TryStrToFloat(termo.Capacidade, capacidade))
    return Aviso("Capacidade do(s) Tanque(s) inválida: \"" + termo.Capacidade + "\". Informe a capacidade em litros.");
  long long ordem = 0;
  if (!rtl::TryStrToInt(termo.Ordem, ordem)) return Aviso("Nº de Ordem inválido: " + termo.Ordem);
  termo.Folhas = static_cast<int>(folhas);
  // The limits come from the first and last rows, so they depend on the query's order. For 30
  // pages these are rows 0 and 29; the test for an empty query above keeps the last index from
  // being -1.
  const int coluna = paginas.FieldByName("FOLHA").Index();
  const int data = paginas.FieldByName("DATA").Index();
  termo.PaginaInicial = paginas.RowValue(0, coluna).AsString();
  termo.PaginaFinal = paginas.RowValue(paginas.RecordCount() - 1, coluna).AsString();
  termo.DataInicial = rtl::DateToStr(paginas.RowValue(0, data).AsDateTime());
  termo.DataFinal = rtl::DateToStr(paginas.RowValue(paginas.RecordCount() - 1, data).AsDateTime());
  termo.Contador = chkContador->isChecked();
  try {
    // Opens the record of this month and type. There may be none, so the dataset is tested again
    // before Edit.
    lmc_.AbrirTermo(Mes(), Ano(), tipo);
    db::TQuery& t = lmc_.LMC_TERMOS;
    if (t.IsEmpty()) return Aviso("Favor pesquisar as páginas do combustível antes de imprimir.");
    t.Edit();
    t.FieldByName("NORDEM").SetAsInteger(ordem);
    t.FieldByName("CAPACIDADE_NOMINAL").SetAsString(termo.Capacidade);
    t.FieldByName("FOLHAS").SetAsInteger(folhas);
    t.FieldByName("DISTRIBUIDORA").SetAsString(termo.Distribuidora);
    t.FieldByName("REPRESENTANTE_LEGAL").SetAsString(EditResponsavel->text().toStdString());
    t.Post();
    termo.Produto = t.FieldByName("PRODUTO").AsString();
    // The accountant is looked up when the box is ticked. The lowest CODIGO wins if there are
    // several, and an empty table gives a blank name and CRC instead of stopping the print.
    if (termo.Contador) {
      db::TQuery contador(dm_.RESTDataBase);
      contador.SetSQL("SELECT RAZAO, CRC FROM CONTABILISTA ORDER BY CODIGO");
      contador.Open();
      termo.NomeContador = contador.IsEmpty() ? std::string() : contador.FieldByName("RAZAO").AsString();
      termo.CrcContador = contador.IsEmpty() ? std::string() : contador.FieldByName("CRC").AsString();
    }
    report::TPreparedReport relatorio = PrepararTermo(LerEmpresaLMC(lmc_), termo);
    // The record is already posted when the output is asked for, so giving up the print keeps the
    // saved fields.
    Imprimir(relatorio, tipo == 1 ? "TERMO DE ABERTURA" : "TERMO DE ENCERRAMENTO");
  } catch (const std::exception& e) {
    Erro("Erro ao imprimir o termo: ", e);
  }
}

// Loads the date's pages into sqlLMC in place of what it held, so a book printed later must load
// its own. The request is fixed to the screen and goes straight to Enviar, without the question
// Imprimir asks.
void TFormLMCNew::ImprimirPaginasData(rtl::TDateTime dia) {
  try {
    lmc_.CarregarPaginasData(dia);
    std::vector<int> codigos;
    db::TQuery& paginas = lmc_.sqlLMC;
    for (int i = 0; i < paginas.RecordCount(); ++i)
      codigos.push_back(static_cast<int>(paginas.RowValue(i, paginas.FieldByName("CODIGO_LMC").Index()).AsInteger()));
    report::TPreparedReport relatorio = PrepararPaginas(lmc_, codigos);
    report::TOutputRequest saida;
    saida.Kind = report::TOutputKind::Screen;
    saida.Print.ShowDialog = true;
    Enviar(relatorio, saida);
  } catch (const std::exception& e) {
    Erro("Erro ao mostrar as páginas: ", e);
  }
}

}  // namespace fuel
