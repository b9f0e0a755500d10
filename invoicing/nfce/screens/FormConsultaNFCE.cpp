/*
 * Lists the consumer-invoice coupons of a period and lets the operator send, query, cancel,
 * correct and export them. PesquisarNFCe fills qryConsultaNFCE from the filter bar, and the
 * current row of that query is the shared state: it decides which actions are blocked, what the
 * XML page shows and which coupon the detail pages load. Requests work on TCupomNFCe copies taken
 * from the grid before they start, because the list is searched again afterwards. They go through
 * Pedidos, which blocks until the server answers or the wait runs out while the event loop keeps
 * turning, so ocupado_ is raised meanwhile to turn away a second request. Errors thrown by the
 * database or the server hand-off are mostly caught in the handlers here and shown as messages.
 */
#include "invoicing/nfce/screens/FormConsultaNFCE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "cashier/screens/FormIdentificaCliente.h"
#include "cashier/ManutencaoCupom.h"
#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "invoicing/nfce/ConsultaNFCe.h"
#include "invoicing/nfce/ExportacaoXMLNFCe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/Pecas.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "registrations/dmCadastros.h"

namespace invoicing::nfce {

namespace {

// F4 in the Windows virtual-key numbering, which is what FormKeyDown compares; Qt::Key_F4 has a
// different value and would not match.
constexpr int kTeclaF4 = 115;
constexpr const char* kSelecione = "Favor selecionar pelo menos uma nota.";
constexpr const char* kOperacaoCancelamento = "CANCELAMENTO DE NFC-e";

// How the function log says the way a cancellation ended.
std::string TextoCancelamento(const TCancelamentoNFCe& r) {
  // Starts as the no-answer wording, so the SemResposta case has nothing to assign and a value
  // outside the enum would read the same way.
  const char* palavra = "SEM RESPOSTA";
  switch (r.Resultado) {
    case TResultadoCancelamento::Cancelado: palavra = "CANCELADA"; break;
    case TResultadoCancelamento::Recusado: palavra = "RECUSADA"; break;
    case TResultadoCancelamento::SemCancelamento: palavra = "SEM CANCELAMENTO"; break;
    case TResultadoCancelamento::SemResposta: break;
  }
  const std::string mensagem = rtl::Trim(r.Mensagem);
  // The parentheses build a std::string first; without them two character pointers would be added,
  // which does not compile. A refusal with message "X" gives "RECUSADA: X", and a blank message
  // leaves just the word.
  return mensagem.empty() ? palavra : palavra + (": " + mensagem);
}

using ui::Q;

// A missing column and a null value both come back as an empty string, so callers can read
// optional columns without a check but cannot tell the two cases apart.
std::string Texto(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? std::string() : rtl::Trim(f->AsString());
}

QComboBox* Lista(QWidget* pai, const char* nome, std::initializer_list<const char*> itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  return c;
}

// The default action gives the button its text, enabled state and click. Visibility is not carried
// over by Qt, so a button whose action can be hidden needs its own connection, as the
// constructor's side menu does.
QToolButton* Botao(QWidget* pai, QAction* acao, const char* nome) {
  auto* b = new QToolButton(pai);
  b->setObjectName(nome);
  b->setDefaultAction(acao);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

rtl::TDateTime DataDe(const QDate& d) { return rtl::TDateTime::EncodeDate(d.year(), d.month(), d.day()); }

using core::Aviso;

// Waits that long while the window keeps being painted.
void EsperarBombeando(int ms) {
  // The body runs before the time is tested, so even a wait of 0 ms handles pending events once.
  // Sleeps are cut to 20 ms at most to keep the window responsive: with 35 ms left it sleeps 20,
  // pumps again, then sleeps what remains. AllEvents includes mouse and keyboard input, so
  // handlers of this screen can run in the middle of a request.
  QElapsedTimer relogio;
  relogio.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 falta = ms - relogio.elapsed();
    if (falta > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(falta, 20)));
  } while (relogio.elapsed() < ms);
}

}  // namespace

// Builds the window and wires it, but runs no search: the queries stay closed until FormShow. The
// order matters in places, since actions must exist before the buttons that show them and the
// filter bar before the dates are set.
TFormConsultaNFCE::TFormConsultaNFCE(core::Tdm& dm, registrations::TdmCadastros& cad, QWidget* parent)
    : TFormPadrao(dm, parent),
      Pedidos(dm, cad),
      qryConsultaNFCE(dm.RESTDataBase, "qryConsultaNFCE"),
      qryConsultaNFCEItens(dm.RESTDataBase, "qryConsultaNFCEItens"),
      qryConsultaNFCEPag(dm.RESTDataBase, "qryConsultaNFCEPag"),
      qryConsultaNFCECliente(dm.RESTDataBase, "qryConsultaNFCECliente"),
      cad_(cad) {
  FPerfil = dm.xPerfil;
  // A login size of zero or less falls back to 1180 by 700, width and height being judged
  // separately.
  const core::TMoldura moldura = core::MontarMoldura(
      *this, "FormConsultaNFCE", {dm.vLoginWidth > 0 ? dm.vLoginWidth : 1180, dm.vLoginHeight > 0 ? dm.vLoginHeight : 700},
      [this] { reject(); }, "btnFecharTela");
  setWindowTitle(QStringLiteral("Consulta Vendas"));
  moldura.Titulo->setText(windowTitle());

  // Totals and values read as money ("110,00", not "110").
  const auto dinheiro = [](std::vector<const char*> campos) {
    // The field list is captured by copy because this handler runs long after the outer call has
    // ended. It is tied to AfterOpen so the format is applied again at each opening, and columns
    // absent from the result are skipped.
    return [campos](db::TDataSet& ds) {
      for (const char* campo : campos)
        if (db::TField* f = ds.FindField(campo)) f->DisplayFormat = "###,###,##0.00";
    };
  };
  qryConsultaNFCE.AfterOpen = dinheiro({"TOTALCUPOM"});
  qryConsultaNFCEItens.AfterOpen = dinheiro({"VALOR", "VALOR_LIQ"});
  qryConsultaNFCEPag.AfterOpen = dinheiro({"VALOR"});

  // A request blocks the thread that paints, so its waits have to pump events; a plain sleep here
  // would freeze the window until the server answered.
  Pedidos.Esperar = EsperarBombeando;
  Pedidos.Aguarde = [this](const std::string& texto) { Aguarde(texto); };
  // MemoRetorno is read when a line arrives, not now: the memo is created further down, so no
  // request may run before the constructor has finished.
  Pedidos.Log = [this](const std::string& linha) { MemoRetorno->appendPlainText(Q(linha)); };

  auto* gerenciador = new core::TActionManager(this);
  FActionmanagerPadrao = gerenciador;
  acReenviar = gerenciador->Add("acReenviar", "Transmitir", kTagTransmitir, 9, [this](core::TAction&) { btnReenviarClick(); });
  acRecuperar = gerenciador->Add("acRecuperar", "Consultar", kTagConsultar, 9, [this](core::TAction&) { btnRecuperarClick(); });
  acCancelarNfce = gerenciador->Add("acCancelarNfce", "Cancelar", kTagCancelar, 9,
                                    [this](core::TAction&) { acCancelarNfceExecute(); });
  acGerarXML = gerenciador->Add("acGerarXML", "Salvar XML", kTagSalvarXML, 9, [this](core::TAction&) { btnGerarXMLClick(); });
  acIncluirPag = gerenciador->Add("acIncluirPag", "Incluir", kTagIncluirPag, 9, [this](core::TAction&) { btnIncluirPagClick(); });
  acExcluirPag = gerenciador->Add("acExcluirPag", "Excluir", kTagExcluirPag, 9, [this](core::TAction&) { btnExcluirPAGClick(); });
  acCliente = gerenciador->Add("acCliente", "Informar", kTagInformar, 9, [this](core::TAction&) { btnClienteClick(); });
  // AbrirInutilizar is an optional hook, and without it the action does nothing. Once it returns,
  // the list is searched again to pick up whatever changed.
  acInutilizar = gerenciador->Add("acInutilizar", "Inutilizar", kTagInutilizar, 9, [this](core::TAction&) {
    if (!AbrirInutilizar) return;
    AbrirInutilizar(this);
    PesquisarNFCe();
  });
  acCancelarNfce->SetVisivel(false);
  acInutilizar->SetVisivel(false);

  moldura.Layout->addWidget(CriarFiltros());

  auto* corpo = new QHBoxLayout();
  auto* menu = new QVBoxLayout();
  // MostrarPagina uses the TPagina value as the index in this stack, so the pages must be added in
  // the enum's order: sales, products, payment, consumer, XML, server return. Inserting a page
  // elsewhere would make the menu buttons open the wrong one.
  Paginas = new QStackedWidget(this);
  Paginas->setObjectName("PageControl1");
  const auto pagina = [this](TPagina p, const char* texto, const char* nome) {
    auto* b = new QPushButton(QString::fromUtf8(texto), this);
    b->setObjectName(nome);
    connect(b, &QPushButton::clicked, this, [this, p] { MostrarPagina(p); });
    return b;
  };
  menu->addWidget(pagina(pgVendas, "Vendas", "btnVendas"));
  menu->addWidget(pagina(pgProdutos, "Produtos", "btnProdutos"));
  menu->addWidget(pagina(pgPagamento, "Pagamento", "btnPagamento"));
  menu->addWidget(pagina(pgConsumidor, "Consumidor", "btnConsumidor"));
  menu->addWidget(pagina(pgXML, "XML", "btnXML"));
  menu->addWidget(pagina(pgRetorno, "Ret. Sefaz", "btnRetorno"));
  // The button takes the action's visibility once here, then follows VisivelMudou. That is how the
  // cancel and void buttons, hidden above, can appear later without this loop knowing when.
  for (auto [acao, nome] : {std::pair{acReenviar, "btnReenviar"}, std::pair{acRecuperar, "btnRecuperar"},
                            std::pair{acCancelarNfce, "btnCancelar"}, std::pair{acGerarXML, "btnGerarXML"},
                            std::pair{acInutilizar, "btnInutilizar"}}) {
    QToolButton* b = Botao(this, acao, nome);
    b->setVisible(acao->Visivel());
    connect(acao, &core::TAction::VisivelMudou, b, &QWidget::setVisible);
    menu->addWidget(b);
  }
  menu->addStretch();
  corpo->addLayout(menu);

  // Vendas: the coupons, several of which can be selected.
  auto* modelo = new ui::TDataSetModel(&qryConsultaNFCE, this);
  GridAb = new core::TGridDados(modelo, "GridAb", this);
  GridAb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  GridAb->DefinirColunas({{"COO", "Seq.", 8}, {"NUMERONFCE", "Nfc-e", 8}, {"SERIENFCE", "Serie", 5},
                          {"PEDIDO", "Pedido", 8}, {"DATAHORA", "Data Emissão", 16}, {"TOTALCUPOM", "Total", 10},
                          {"ID_CAIXA", "Caixa", 6}, {"CANCELADO", "Canc.", 5}, {"MSG_RETORNO", "Status", 40}});
  // Moving through the list re-evaluates the actions and the XML text for the new row. The detail
  // queries are not touched; they are reloaded when their page is opened.
  connect(modelo, &ui::TDataSetModel::CurrentRowMoved, this, [this](int) { dsConsultaNFCEDataChange(); });
  auto* vendas = new QWidget(this);
  auto* lv = new QVBoxLayout(vendas);
  lv->addWidget(GridAb, 1);
  auto* navegacao = new QHBoxLayout();
  // The last value codes the move: -2 first, -1 previous, 1 next, 2 last. It is captured as passo
  // = passo because C++17 lambdas cannot capture a structured binding directly.
  for (auto [texto, nome, passo] : {std::tuple{"|<", "btnPrimeiro", -2}, std::tuple{"<", "btnAnterior", -1},
                                    std::tuple{">", "btnProximo", 1}, std::tuple{">|", "btnUltimo", 2}}) {
    auto* b = new QPushButton(QString::fromUtf8(texto), vendas);
    b->setObjectName(nome);
    connect(b, &QPushButton::clicked, this, [this, passo = passo] {
      if (!qryConsultaNFCE.Active()) return;
      if (passo == -2) qryConsultaNFCE.First();
      if (passo == -1) qryConsultaNFCE.Prior();
      if (passo == 1) qryConsultaNFCE.Next();
      if (passo == 2) qryConsultaNFCE.Last();
    });
    navegacao->addWidget(b);
  }
  navegacao->addStretch();
  lv->addLayout(navegacao);
  Paginas->addWidget(vendas);

  // Each detail query gets a model and grid of its own, so opening one page's data leaves the
  // others as they were.
  const auto grade = [this](db::TQuery& q, const char* nome, std::vector<core::TGridDados::TColuna> colunas) {
    auto* g = new core::TGridDados(new ui::TDataSetModel(&q, this), nome, this);
    g->DefinirColunas(std::move(colunas));
    return g;
  };
  GridItens = grade(qryConsultaNFCEItens, "GridItens",
                    {{"ITEM", "Seq.", 5}, {"ID_PRODUTO", "Cód. Prod.", 8}, {"DESCRICAO", "Descrição", 30},
                     {"VALOR", "Valor Unit.", 10}, {"QTD", "Quant.", 8}, {"VALOR_LIQ", "Total", 10}, {"BICO", "Bico", 5},
                     {"EI", "Encerrante Inicial", 12}, {"EF", "Encerrante Final", 12}, {"nomevendedor", "Frentista", 20}});
  Paginas->addWidget(GridItens);

  GridPag = grade(qryConsultaNFCEPag, "GridPag",
                  {{"ITEM", "Item", 5}, {"DESCRICAO", "Descrição", 20}, {"VALOR", "Valor", 10},
                   {"TIPO_CART", "Tipo Cart.", 10}, {"CANCELADO", "Canc.", 5}});
  auto* pagamento = new QWidget(this);
  auto* lp = new QVBoxLayout(pagamento);
  lp->addWidget(GridPag, 1);
  auto* bp = new QHBoxLayout();
  bp->addWidget(Botao(pagamento, acIncluirPag, "btnIncluirPag"));
  bp->addWidget(Botao(pagamento, acExcluirPag, "btnExcluirPAG"));
  bp->addStretch();
  lp->addLayout(bp);
  Paginas->addWidget(pagamento);

  GridCliente = grade(qryConsultaNFCECliente, "GridCliente",
                      {{"ID_CLIENTE", "Cód.", 6}, {"CPF_CNPJ", "CPF/CNPJ", 16}, {"NOME", "Nome", 30},
                       {"ENDERECO", "Endereço", 30}, {"NUMERO", "Número", 8}, {"COMPLEMENTO", "Complemento", 12},
                       {"BAIRRO", "Bairro", 15}, {"CIDADE", "Cidade", 15}, {"UF", "UF", 3}, {"CEP", "CEP", 9},
                       {"CODMUN", "Cód. IBGE", 8}});
  auto* consumidor = new QWidget(this);
  auto* lc = new QVBoxLayout(consumidor);
  lc->addWidget(GridCliente, 1);
  lc->addWidget(Botao(consumidor, acCliente, "btnCliente"), 0, Qt::AlignLeft);
  Paginas->addWidget(consumidor);

  // The pairs hold the addresses of the member pointers, so the loop creates the widgets and
  // stores them in MemoXML and MemoRetorno. XML comes first to keep the page order.
  for (auto [memo, nome] : {std::pair{&MemoXML, "MemoXML"}, std::pair{&MemoRetorno, "MemoRetorno"}}) {
    *memo = new QPlainTextEdit(this);
    (*memo)->setObjectName(nome);
    (*memo)->setReadOnly(true);
    Paginas->addWidget(*memo);
  }
  corpo->addWidget(Paginas, 1);
  moldura.Layout->addLayout(corpo, 1);

  // Prefers the date dm has already loaded; the computer's clock serves only when that query is
  // closed or its value is null.
  const rtl::TDateTime hoje = dm.sqlDataHoje.Active() && !dm.sqlDataHojedata().IsNull()
                                  ? dm.sqlDataHojedata().AsDateTime()
                                  : rtl::TDateTime::Today();
  // Both ends get the same day, so the search made by FormShow covers that single day.
  for (QDateEdit* d : {dtInicio, dtFinal}) d->setDate(QDate(hoje.Year(), hoje.Month(), hoje.Day()));
  // The list is still closed at this point, so this puts the actions in their no-coupon state and
  // empties the XML page.
  dsConsultaNFCEDataChange();
}

// Called in the body so that it runs while the queries and Pedidos still exist; members are
// destroyed only after it.
TFormConsultaNFCE::~TFormConsultaNFCE() { PararRegistro(); }

QWidget* TFormConsultaNFCE::CriarFiltros() {
  auto* painel = new QWidget(this);
  painel->setObjectName("pFiltro");
  auto* l = new QHBoxLayout(painel);
  dtInicio = new ui::TDateEdit(painel);
  dtInicio->setObjectName("dtInicio");
  dtFinal = new ui::TDateEdit(painel);
  dtFinal->setObjectName("dtFinal");
  for (QDateEdit* d : {dtInicio, dtFinal}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
  }
  // PesquisarNFCe casts the index of these two lists straight to TSituacaoNFCe and TPesquisaNFCe,
  // so the entries must stay in the order of those enums. Rewording a text is harmless; moving one
  // changes what is searched.
  cbxSituacao = Lista(painel, "cbxSituacao", {"TODOS", "AUTORIZADO", "PENDENTE", "CANCELADO"});
  cbxPesquisa = Lista(painel, "cbxPesquisa", {"TODOS", "SEQUÊNCIAL", "NUMERO NFCE", "CHAVE NFCE"});
  EditPesquisa = new QLineEdit(painel);
  EditPesquisa->setObjectName("EditPesquisa");
  // textEdited fires for typing but not for setText, so the handler does not call itself. setText
  // sends the cursor to the end, hence the saved position: without it, a letter typed in the
  // middle of the text would throw the cursor out of place.
  connect(EditPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = EditPesquisa->cursorPosition();
    EditPesquisa->setText(t.toUpper());
    EditPesquisa->setCursorPosition(pos);
  });
  connect(EditPesquisa, &QLineEdit::returnPressed, this, &TFormConsultaNFCE::PesquisarNFCe);
  chkTodos = new QCheckBox(QStringLiteral("Marcar Todos"), painel);
  chkTodos->setObjectName("chkTodos");
  // Connected to clicked rather than toggled: chkTodosClick unticks the box itself when it
  // refuses, and setChecked does not emit clicked, so the handler is not entered again.
  connect(chkTodos, &QCheckBox::clicked, this, &TFormConsultaNFCE::chkTodosClick);
  QPushButton* pesquisa = ui::NovoBotaoPesquisa(painel, QStringLiteral("Pesquisar"), "btnPesquisa");
  pesquisa->setAutoDefault(true);  // Enter on the focused button searches, as on the screen's other buttons
  connect(pesquisa, &QPushButton::clicked, this, &TFormConsultaNFCE::PesquisarNFCe);
  for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Data Inicial", dtInicio}, {"Data Final", dtFinal},
                           {"Situação", cbxSituacao}, {"Pesquisar Por", cbxPesquisa}, {"Busca", EditPesquisa}}) {
    l->addWidget(new QLabel(QString::fromUtf8(rotulo), painel));
    l->addWidget(w);
  }
  l->addWidget(pesquisa);
  l->addWidget(chkTodos);
  l->addStretch();
  return painel;
}

void TFormConsultaNFCE::FormShow() {
  TFormPadrao::FormShow();
  try {
    const rtl::Variant serie = dm_.Conexao.ExecScalar("SELECT SERIAL FROM CHAVES ORDER BY SERIAL LIMIT 1");
    // With no row or a failed query FSerie keeps its earlier value, and the screen opens all the
    // same.
    if (!serie.IsNull()) dm_.FSerie = serie.AsString();
  } catch (const std::exception&) {
    // No station serial recorded: the coupons are addressed by their own serial anyway.
  }
  EditPesquisa->setFocus();
  // The sales page loads nothing by itself, so the search that follows is what fills it.
  MostrarPagina(pgVendas);
  PesquisarNFCe();
}

void TFormConsultaNFCE::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  // F4 asks for the situation query on the selected coupons, but only while the list has the
  // focus; elsewhere the key goes on to the base screen.
  if (Key == kTeclaF4 && GridAb->hasFocus()) {
    Handled = true;
    SolicitarConsultaNFCe();
    return;
  }
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
}

void TFormConsultaNFCE::PesquisarNFCe() {
  TFiltroNFCe filtro;
  filtro.Inicio = DataDe(dtInicio->date());
  filtro.Fim = DataDe(dtFinal->date());
  filtro.Situacao = static_cast<TSituacaoNFCe>(cbxSituacao->currentIndex());
  filtro.Pesquisa = static_cast<TPesquisaNFCe>(cbxPesquisa->currentIndex());
  filtro.Busca = EditPesquisa->text().toStdString();
  try {
    // The qualified name is needed because this method has the same name and hides the free
    // function that does the search.
    invoicing::nfce::PesquisarNFCe(qryConsultaNFCE, filtro);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao pesquisar as NFC-e: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  // Runs after a failure too, so the actions match whatever the query holds now, open or not.
  dsConsultaNFCEDataChange();
}

// Copies the row's identity, so the result stays valid after the list is searched again or its
// cursor moves. With no row it returns a default coupon, COO 0 and empty texts, which callers
// prevent by testing the list first where it matters to them.
TCupomNFCe TFormConsultaNFCE::CupomAtual() const {
  TCupomNFCe c;
  if (!qryConsultaNFCE.Active() || qryConsultaNFCE.IsEmpty()) return c;
  c.COO = static_cast<int>(qryConsultaNFCE.FieldByName("COO").AsInteger());
  c.SERIAL = Texto(qryConsultaNFCE, "SERIAL");
  c.NUMERONFCE = Texto(qryConsultaNFCE, "NUMERONFCE");
  c.SERIENFCE = Texto(qryConsultaNFCE, "SERIENFCE");
  c.CHAVENFCE = Texto(qryConsultaNFCE, "CHAVENFCE");
  return c;
}

// Reads the selected coupons by walking the query's own cursor over them, then puts the cursor
// back. The index list is taken before the first move, so the walk does not depend on what the
// grid does meanwhile.
std::vector<TCupomNFCe> TFormConsultaNFCE::Selecionados() const {
  std::vector<TCupomNFCe> cupons;
  if (!qryConsultaNFCE.Active()) return cupons;
  QModelIndexList linhas = GridAb->selectionModel()->selectedRows();
  // The selection model gives no promise of screen order, so rows are sorted to be handled from
  // top to bottom. Rows 4 and 1 become 1 and 4, read as records 2 and 5, since grid rows count
  // from 0 and RecNo from 1.
  std::sort(linhas.begin(), linhas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  // The method is const to its callers because the cursor is restored, yet moving it needs a
  // mutable query.
  auto& q = const_cast<db::TQuery&>(qryConsultaNFCE);
  const int atual = q.RecNo();
  for (const QModelIndex& i : linhas) {
    q.SetRecNo(i.row() + 1);
    cupons.push_back(CupomAtual());
  }
  // A position of zero or less means there was no current record to return to.
  if (atual > 0) q.SetRecNo(atual);
  return cupons;
}

// A coupon is identified by COO and SERIAL together, so both are searched. Locate's result is not
// passed on: a caller cannot learn from here whether the coupon is still listed.
void TFormConsultaNFCE::IrPara(const TCupomNFCe& cupom) {
  db::TLocateOptions opcoes;
  qryConsultaNFCE.Locate("COO;SERIAL", {rtl::Variant(cupom.COO), rtl::Variant(cupom.SERIAL)}, opcoes);
}

// Turns the current row into permissions: AcoesDoCupom judges its protocol, cancelled mark and
// returned XML, and each action is blocked when its permission is false. With no row the defaults
// of TAcoesNFCe apply. Saving XML is left out because it works on the period, not on a coupon.
void TFormConsultaNFCE::dsConsultaNFCEDataChange() {
  const bool vazio = !qryConsultaNFCE.Active() || qryConsultaNFCE.IsEmpty();
  TAcoesNFCe a;
  if (!vazio)
    a = AcoesDoCupom(Texto(qryConsultaNFCE, "PROTOCOLONFCE"), Texto(qryConsultaNFCE, "CANCELADO"),
                     Texto(qryConsultaNFCE, "XML_RETORNO"));
  acCancelarNfce->SetBloqueio(core::TAction::PorSituacao, !a.Cancelar);
  acReenviar->SetBloqueio(core::TAction::PorSituacao, !a.Transmitir);
  acRecuperar->SetBloqueio(core::TAction::PorSituacao, !a.Consultar);
  acCliente->SetBloqueio(core::TAction::PorSituacao, !a.Informar);
  acIncluirPag->SetBloqueio(core::TAction::PorSituacao, !a.Pagamentos);
  acExcluirPag->SetBloqueio(core::TAction::PorSituacao, !a.Pagamentos);
  // Filled on each row change, which is why MostrarPagina has no query to run for the XML page.
  MemoXML->setPlainText(vazio ? QString() : Q(Texto(qryConsultaNFCE, "XML_RETORNO")));
}

// The text passed in must contain the parameters :coo and :Serial. They are bound after SetSQL
// because they belong to the new text. Errors are left to the caller, MostrarPagina, to report.
void TFormConsultaNFCE::AbrirDetalhe(db::TQuery& q, const std::string& sql) {
  const TCupomNFCe c = CupomAtual();
  q.Close();
  q.SetSQL(sql);
  q.ParamByName("coo").SetAsInteger(c.COO);
  q.ParamByName("Serial").SetAsString(c.SERIAL);
  q.Open();
}

// Reloads the detail on every visit, so calling it again for the page already open is how the
// payment and consumer handlers refresh their grid. If loading fails the page still opens, after
// the message.
void TFormConsultaNFCE::MostrarPagina(TPagina pagina) {
  try {
    switch (pagina) {
      case pgProdutos:
        // The attendant's name comes from a subquery, not a join, so an item stays one line even
        // if several cards share its identifier. MIN reduces those matches to a single name, and
        // an item without a match shows none.
        AbrirDetalhe(qryConsultaNFCEItens,
                     "SELECT I.*, (SELECT MIN(V.NOME) FROM CARTAO_ID K JOIN VENDEDOR V ON V.ID = K.ID_VENDEDOR "
                     "WHERE K.IDENTFID = I.IDF_VENDEDOR) AS nomevendedor FROM CF_CUPOM_ITEM I "
                     "WHERE I.COO = :coo AND I.SERIAL = :Serial ORDER BY I.ITEM");
        break;
      case pgPagamento:
        AbrirDetalhe(qryConsultaNFCEPag, "SELECT * FROM CF_CUPOM_FPG WHERE COO = :coo AND SERIAL = :Serial ORDER BY ITEM");
        break;
      case pgConsumidor:
        // PLACA and HODOMETRO have no column in the grid; they are fetched because btnClienteClick
        // copies them into the correction dialog.
        AbrirDetalhe(qryConsultaNFCECliente,
                     "SELECT ID_CLIENTE, CPF_CNPJ, NOME, ENDERECO, NUMERO, BAIRRO, CEP, COMPLEMENTO, UF, CIDADE, CODMUN, "
                     "PLACA, HODOMETRO FROM CF_CUPOM WHERE COO = :coo AND SERIAL = :Serial");
        break;
      default: break;
    }
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao carregar o cupom: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  Paginas->setCurrentIndex(pagina);
}

// Reuses one wait window for successive texts, creating it at the first and destroying it when the
// text is empty.
void TFormConsultaNFCE::Aguarde(const std::string& texto) {
  if (texto.empty()) {
    espera_.reset();
    return;
  }
  if (!espera_) espera_ = std::make_unique<ui::WaitWindow>(Q(texto));
  espera_->SetText(Q(texto));
}

std::vector<TCupomNFCe> TFormConsultaNFCE::SelecionadosParaPedido() {
  // A click can arrive while a request is pumping events. It is dropped without a message, so an
  // empty result means either busy or nothing selected, and callers simply stop on both.
  if (ocupado_) return {};
  std::vector<TCupomNFCe> cupons = Selecionados();
  if (cupons.empty()) Aviso(kSelecione);
  return cupons;
}

// Shared path of the query and the recovery, which differ only in the Pedidos method passed in.
// That method goes through the whole list and returns one line per failed coupon, so an empty
// result means that none failed.
void TFormConsultaNFCE::PedirPelosSelecionados(
    std::vector<std::string> (TPedidosNFCe::*pedido)(const std::vector<TCupomNFCe>&)) {
  const std::vector<TCupomNFCe> cupons = SelecionadosParaPedido();
  if (cupons.empty()) return;
  ocupado_ = true;
  const std::vector<std::string> falhas = (Pedidos.*pedido)(cupons);
  ocupado_ = false;
  // The list is refreshed before the outcome is shown, so it is already current behind the
  // message.
  PesquisarNFCe();
  if (falhas.empty())
    Aviso("Operação realizada com sucesso!", core::MessConfirma);
  else
    core::TExec::ShowMess(rtl::Join(falhas, "\n"), "Erro", {"OK"}, core::MessError);
}

void TFormConsultaNFCE::btnReenviarClick() {
  const std::vector<TCupomNFCe> cupons = SelecionadosParaPedido();
  if (cupons.empty()) return;
  ocupado_ = true;
  std::vector<std::string> linhas;
  // Coupons go one at a time, each with its own wait. With the default rhythm an unanswered send
  // takes about 70 x 500 ms plus 1000 ms, some 36 seconds, so three of them can hold this loop for
  // nearly two minutes.
  for (const TCupomNFCe& c : cupons) {
    // Moves the list to the coupon being sent so the operator can follow; the send itself uses the
    // copy in c.
    IrPara(c);
    // The try sits inside the loop so that one coupon's exception becomes a line and the rest are
    // still sent. A refusal of note 12, series 1, reads as the date and time followed by " -
    // NFC-e: 12.1 - " and the message.
    try {
      const std::string resultado = Pedidos.EnviarNFCE(c);
      // A processed send answers with no text: only a message is a failure.
      if (!resultado.empty())
        linhas.push_back(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::TDateTime::Now()) + " - NFC-e: " +
                         c.NUMERONFCE + "." + c.SERIENFCE + " - " + resultado);
    } catch (const std::exception& e) {
      linhas.push_back(std::string("Não foi possível enviar a NFC-e: ") + e.what());
    }
  }
  ocupado_ = false;
  if (linhas.empty()) {
    Aviso("Operação realizada com sucesso!", core::MessConfirma);
  } else {
    // Replaces the memo's text, so only this run's failures are shown.
    MemoRetorno->setPlainText(Q(rtl::Join(linhas, "\n")));
    Paginas->setCurrentIndex(pgRetorno);
  }
  PesquisarNFCe();
}

// This is the button labelled "Consultar": it asks for the recovery. The situation query is a
// separate request, reached with F4.
void TFormConsultaNFCE::btnRecuperarClick() { PedirPelosSelecionados(&TPedidosNFCe::RecuperarNFCe); }

void TFormConsultaNFCE::SolicitarConsultaNFCe() { PedirPelosSelecionados(&TPedidosNFCe::SolicitarConsultaNFCe); }

// Cancels one coupon, the list's current row; the selection is only required not to be empty. The
// outcome goes to the function log whether the request returned or threw.
void TFormConsultaNFCE::acCancelarNfceExecute() {
  if (ocupado_) return;
  if (Selecionados().empty()) {
    Aviso(kSelecione);
    return;
  }
  if (!Liberada(*acCancelarNfce)) return;
  const TCupomNFCe cupom = CupomAtual();
  const std::string documento = "NFC-e nº " + rtl::Trim(cupom.NUMERONFCE) + " série " + rtl::Trim(cupom.SERIENFCE) +
                                " (COO " + std::to_string(cupom.COO) + ")";
  // Emptied first because Pedidos.Log appends its dated lines here while the cancellation runs.
  MemoRetorno->clear();
  ocupado_ = true;
  try {
    const TCancelamentoNFCe r = Pedidos.CancelarNFCe(cupom);
    // Lowered before the messages, here and in the catch, so the screen accepts requests again
    // however the cancellation ended.
    ocupado_ = false;
    RegistrarOperacao(kTagCancelar, kOperacaoCancelamento, documento, TextoCancelamento(r));
    if (r.Resultado == TResultadoCancelamento::Cancelado) {
      Aviso("Cancelamento realizado com sucesso!", core::MessConfirma);
      // A receipt that failed to print is a separate warning, since the cancellation is already
      // registered and stays valid.
      if (!r.FalhaImpressao.empty()) Aviso("Não foi possível imprimir o cancelamento: " + r.FalhaImpressao);
    } else {
      Aviso(r.Mensagem);
    }
  } catch (const std::exception& e) {
    ocupado_ = false;
    RegistrarOperacao(kTagCancelar, kOperacaoCancelamento, documento, core::Tdm::FalhaDaOperacao(e.what()));
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
  PesquisarNFCe();
}

void TFormConsultaNFCE::btnIncluirPagClick() {
  if (!qryConsultaNFCE.Active() || qryConsultaNFCE.IsEmpty()) return;
  try {
    // The coupon's whole total is passed as the amount, along with the contributor stored on that
    // same row.
    IncluirPagamentoDinheiro(dm_, CupomAtual(), qryConsultaNFCE.FieldByName("TOTALCUPOM").AsFloat(),
                             qryConsultaNFCE.FieldByName("ID_CONTRIBUINTE").Value());
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao incluir forma de pagto: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  // Reloads the payments after success and failure alike, so the grid shows what is recorded.
  MostrarPagina(pgPagamento);
}

void TFormConsultaNFCE::btnExcluirPAGClick() {
  if (!qryConsultaNFCEPag.Active() || qryConsultaNFCEPag.IsEmpty()) return;
  // ShowMess returns the position of the chosen button, so 0 is "SIM"; any other result leaves the
  // payment alone.
  if (core::TExec::ShowMess("Deseja excluir forma de pagto?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  const TCupomNFCe c = CupomAtual();
  try {
    cashier::TManutencaoCupom(dm_).ExcluirForma(
        {c.COO, c.SERIAL}, static_cast<int>(qryConsultaNFCEPag.FieldByName("ITEM").AsInteger()),
        Texto(qryConsultaNFCEPag, "DESCRICAO"), qryConsultaNFCEPag.FieldByName("VALOR").AsFloat());
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao excluir forma de pagto: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
  MostrarPagina(pgPagamento);
}

void TFormConsultaNFCE::btnClienteClick() {
  if (!qryConsultaNFCE.Active() || qryConsultaNFCE.IsEmpty()) return;
  // Kept as a copy because the search at the end rebuilds the list, and IrPara needs the coupon to
  // find its way back.
  const TCupomNFCe c = CupomAtual();
  // Opens qryConsultaNFCECliente for this coupon, and the dialog is filled from it, so this has to
  // come before the copying below.
  MostrarPagina(pgConsumidor);
  cashier::TFormIdentificaCliente identifica(dm_, this);
  identifica.MostrarParaCorrecao();
  identifica.vTipoOperacao.clear();
  const db::TQuery& k = qryConsultaNFCECliente;
  if (k.Active() && !k.IsEmpty()) {
    for (auto [editor, coluna] : {std::pair{identifica.EditCNPJ, "CPF_CNPJ"}, std::pair{identifica.EditNome, "NOME"},
                                  std::pair{identifica.EditEndereco, "ENDERECO"}, std::pair{identifica.EditPlaca, "PLACA"},
                                  std::pair{identifica.EditHodometro, "HODOMETRO"}, std::pair{identifica.EditCEP, "CEP"},
                                  std::pair{identifica.EditBairro, "BAIRRO"}, std::pair{identifica.EditUF, "UF"},
                                  std::pair{identifica.EditNumero, "NUMERO"},
                                  std::pair{identifica.EditComplemento, "COMPLEMENTO"},
                                  std::pair{identifica.EditCidade, "CIDADE"}, std::pair{identifica.EditCMun, "CODMUN"}})
      editor->setText(Q(Texto(k, coluna)));
    // A blank or non-numeric client code becomes 0.
    identifica.FIDCliente = static_cast<int>(rtl::StrToIntDef(Texto(k, "ID_CLIENTE"), 0));
  }
  if (ui::ShowModal(identifica) == QDialog::Accepted) {
    cashier::TClienteCupom cliente = identifica.ClienteDigitado();
    cliente.CodMun = rtl::Trim(cliente.CodMun);
    long long codigo = 0;
    // The municipality code may be blank but must otherwise be a whole number: "35A" is refused
    // and nothing is written, while an empty code goes through to IdentificarCliente.
    if (!cliente.CodMun.empty() && !rtl::TryStrToInt(cliente.CodMun, codigo)) {
      core::TExec::ShowMess("Código IBGE inválido: " + cliente.CodMun, "Erro", {"OK"}, core::MessError);
    } else {
      try {
        cashier::TManutencaoCupom(dm_).IdentificarCliente({c.COO, c.SERIAL}, cliente);
      } catch (const std::exception& e) {
        core::TExec::ShowMess(std::string("Erro ao alterar: ") + e.what(), "Erro", {"OK"}, core::MessError);
      }
    }
  }
  identifica.FIDCliente = 0;
  identifica.LimparCampos();
  // The order counts: the search renews the list, IrPara returns to the coupon, and only then can
  // the consumer page load it, since it reads the current row. This happens after a cancelled
  // dialog too.
  PesquisarNFCe();
  IrPara(c);
  MostrarPagina(pgConsumidor);
}

void TFormConsultaNFCE::chkTodosClick() {
  // Unticking the box leaves the current selection as it is.
  if (!chkTodos->isChecked()) return;
  // Marking everything is limited to the pending filter, so a bulk request does not start from a
  // list mixed with authorised or cancelled coupons.
  if (static_cast<TSituacaoNFCe>(cbxSituacao->currentIndex()) != TSituacaoNFCe::Pendente) {
    chkTodos->setChecked(false);
    Aviso("Favor selecionar situação como Pendente!");
    return;
  }
  // The combo may have been changed since the last search, so the list is renewed first; otherwise
  // selectAll would mark rows of the previous filter.
  PesquisarNFCe();
  GridAb->selectAll();
}

// Exports by the two dates alone: neither the selection nor the situation and text filters are
// passed on.
void TFormConsultaNFCE::btnGerarXMLClick() {
  if (core::TExec::ShowMess("Deseja Gerar Arquivos XML do Periodo?", "Aviso", {"SIM", "NAO"}, core::MessPergunta) != 0)
    return;
  const rtl::TDateTime inicio = DataDe(dtInicio->date()), fim = DataDe(dtFinal->date());
  // Equal dates pass, giving an export of that single day.
  if (inicio > fim) {
    Aviso("A data inicial é posterior à data final.");
    return;
  }
  try {
    const std::string pasta = PastaXMLNFCe(dm_.vCaminho.empty() ? rtl::DataFolder() : dm_.vCaminho);
    std::vector<std::string> arquivos;
    {
      // The inner block ends the wait window's life before the next question, so the two are not
      // on screen together.
      ui::WaitWindow espera;
      arquivos = GerarXMLNFCe(dm_.RESTDataBase, inicio, fim, pasta,
                              [&espera](const std::string& texto) { espera.SetText(Q(texto)); });
    }
    // 0 is "ZIP". Any other answer adds no step, leaving the result of GerarXMLNFCe as it stands.
    if (core::TExec::ShowMess("Como deseja Salvar os Arquivos?", "Aviso", {"ZIP", "XML"}, core::MessPergunta) == 0) {
      ui::WaitWindow espera(QStringLiteral("Salvando Arquivo .Zip "));
      // The trade name of the current company goes into the archive's name; when it is null an
      // empty string is passed to NomeZipNFCe instead.
      const rtl::Variant fantasia = dm_.Conexao.ExecScalar(
          "SELECT NOMEFANTASIA FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm_.EmpresaAtual()}});
      CompactarXMLNFCe(arquivos,
                       rtl::PathJoin(pasta, NomeZipNFCe(fantasia.IsNull() ? std::string() : fantasia.AsString(),
                                                        inicio, fim)));
    }
    Aviso("Arquivos gerados com sucesso!", core::MessConfirma);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao gerar os arquivos XML: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
}

}  // namespace invoicing::nfce
