/*
 * The screen is built around one shared query, dmNFE_.sqlConsultaNota: a search fills it, the grid
 * shows it, and its current row is the note that the detail page and the buttons work on. When the
 * row moves, dsPesquisaDataChange copies it to the fields and derives a TNotaAcoes, from which
 * AplicarEstado blocks or frees the actions. Sending, cancelling and deleting are left to
 * TEnvioNFe, TCancelamentoNFe and TExclusaoNFe, which write to the database, so the search is run
 * again afterwards to show the result. The DANFE is made from the XML stored on the row, through
 * the components of the data module.
 */
#include "invoicing/FormConsultaNFe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ActionManager.h"
#include "core/Exec.h"
#include "core/GridDados.h"
#include "core/MolduraTela.h"
#include "core/dm.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/report/Layouts.h"
#include "invoicing/CancelamentoNFe.h"
#include "invoicing/EnvioNFe.h"
#include "invoicing/ExclusaoNFe.h"
#include "invoicing/FormCCE.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmEnviarNFE.h"
#include "nfe/services/NotasFiscais.h"
#include "invoicing/dmNFE.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"

namespace invoicing {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* Campo(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setReadOnly(true);
  return e;
}

// The order of the items carries meaning: callers cast the index to a filter enum or match it to a
// stored code, so an item may not be moved or inserted alone.
QComboBox* Lista(QWidget* pai, const char* nome, std::initializer_list<const char*> itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  return c;
}

// The button holds no logic of its own: text, click and enabled state come from the action, so
// blocking the action also blocks its buttons.
QToolButton* Botao(QWidget* pai, core::TAction* acao, const char* nome) {
  auto* b = new QToolButton(pai);
  b->setObjectName(nome);
  b->setDefaultAction(acao);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// A column that the query lacks reads the same as a null one, as empty text, so the callers need
// no check of their own.
std::string Texto(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? std::string() : f->AsString();
}

// Unlike Texto, a null or absent amount is shown as a formatted zero and not as a blank.
std::string Dinheiro(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return rtl::FormatFloat("###,###,##0.00", f == nullptr || f->IsNull() ? 0.0 : f->AsFloat());
}

std::string Data(const db::TDataSet& ds, const char* coluna, const char* mascara) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? std::string() : rtl::FormatDateTime(mascara, f->AsDateTime());
}

// A combo box that shows a stored code from 1: the code minus one as its item.
void Indice(QComboBox* c, const db::TDataSet& ds, const char* coluna) {
  // Code "1" selects item 0 and "4" item 3. Empty or non-numeric text becomes 0 and so index -1,
  // which leaves the combo box with nothing selected.
  c->setCurrentIndex(static_cast<int>(rtl::StrToIntDef(rtl::Trim(Texto(ds, coluna)), 0)) - 1);
}

}  // namespace

// TEnvioNFe keeps a reference to the sending module, so dmEnviarNFE_ has to be built before envio_
// and outlive it. The actions are created before the pages, because the page builders hand them to
// their buttons.
TFormConsultaNFe::TFormConsultaNFe(core::Tdm& dm, TdmNFE& dmNFE, QWidget* parent)
    : TFormPadrao(dm, parent),
      dmNFE_(dmNFE),
      dmEnviarNFE_(std::make_unique<TdmEnviarNFE>(dmNFE)),
      envio_(std::make_unique<TEnvioNFe>(dmNFE, *dmEnviarNFE_)) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormConsultaNFe", {1180, 700}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Consulta e Emissão de NF-e"));
  moldura.Titulo->setText(windowTitle());

  auto* gerenciador = new core::TActionManager(this);
  FActionmanagerPadrao = gerenciador;
  actPesquisar = gerenciador->Add("actPesquisar", "Pesquisar", kTagPesquisar, 9, [this](core::TAction&) { PesquisarNFe(); });
  // The row is tested here as well, since a double click on the grid also arrives through this
  // action.
  actDetalhes = gerenciador->Add("actDetalhes", "Detalhes", kTagDetalhes, 9, [this](core::TAction&) {
    if (!dmNFE_.sqlConsultaNota.IsEmpty()) Paginas->setCurrentIndex(1);
  });
  actVoltar = gerenciador->Add("actVoltar", "Voltar", kTagVoltar, 9, [this](core::TAction&) { Paginas->setCurrentIndex(0); });
  actDanfe = gerenciador->Add("actDanfe", "&Danfe", kTagDanfe, 9, [this](core::TAction&) { btnDanfeClick(); });
  actNota = gerenciador->Add("actNota", "&Enviar Nota", kTagEnviar, 9, [this](core::TAction&) { btnNotaClick(); });
  actCancelarNota = gerenciador->Add("actCancelarNota", "&Cancelar", kTagCancelar, 9,
                                     [this](core::TAction&) { btnCancelarClick(); });
  actCartaCorrecao = gerenciador->Add("actCartaCorrecao", "Carta de Correção", kTagCartaCorrecao, 9,
                                      [this](core::TAction&) { cxButton1Click(); });
  actExcluirNota = gerenciador->Add("actExcluirNota", "Excluir Nota", kTagExcluir, 9,
                                    [this](core::TAction&) { btnExcluirNotaClick(); });

  Paginas = new QStackedWidget(this);
  Paginas->setObjectName("PageControl1");
  // The order of these two calls fixes the page numbers used elsewhere: 0 is the search, 1 the
  // detail.
  Paginas->addWidget(CriarPaginaPesquisa());
  Paginas->addWidget(CriarPaginaDetalhe());
  moldura.Layout->addWidget(Paginas, 1);

  // Station settings next to the executable.
  const rtl::TIniFile params(rtl::PathJoin(dm.vCaminho.empty() ? rtl::DataFolder() : dm.vCaminho, core::Tdm::kParams));
  // Only an exact "S" turns a setting on; a missing key falls back to "N", so the station then
  // neither lowers stock nor sets vRespOut.
  vEstoque = params.ReadString("CONFIG", "NFEESTOQUE", "N") == "S";
  vRespOut = params.ReadString("CONFIG", "RESPOUT", "N") == "S";
  // The date already held by the data module is preferred; the station's clock is used only when
  // that query is closed or its date is null.
  const rtl::TDateTime hoje = dm.sqlDataHoje.Active() && !dm.sqlDataHojedata().IsNull()
                                  ? dm.sqlDataHojedata().AsDateTime()
                                  : rtl::TDateTime::Today();
  const QDate data(hoje.Year(), hoje.Month(), hoje.Day());
  dt1->setDate(data);
  dt2->setDate(data);
  // Puts the actions in their state for no note before the first search has run.
  AplicarEstado({});
}

TFormConsultaNFe::~TFormConsultaNFe() { PararRegistro(); }

QWidget* TFormConsultaNFe::CriarPaginaPesquisa() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("Pesquisa");
  auto* layout = new QVBoxLayout(pagina);
  auto* filtros = new QGridLayout();
  dt1 = new QDateEdit(pagina);
  dt1->setObjectName("dt1");
  dt2 = new QDateEdit(pagina);
  dt2->setObjectName("dt2");
  for (QDateEdit* d : {dt1, dt2}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
  }
  cbxFiltro = Lista(pagina, "cbxFiltro", {"N° da Nota", "Chave da Nota"});
  txtPesquisa = new QLineEdit(pagina);
  txtPesquisa->setObjectName("txtPesquisa");
  // setText does not emit textEdited, so changing the text here does not call this handler again.
  // It does move the cursor to the end, hence the saved position: without it, typing in the middle
  // of a word would jump to the end after each letter.
  connect(txtPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = txtPesquisa->cursorPosition();
    txtPesquisa->setText(t.toUpper());
    txtPesquisa->setCursorPosition(pos);
  });
  // Filtro casts the index to TSituacaoFiltro, so this order has to stay that of the enum.
  cbxSituacao = Lista(pagina, "cbxSituacao", {"Todos", "Aguardando", "Autorizado", "Cancelado", "Denegada", "Garantia"});
  EditCliente2 = new QLineEdit(pagina);
  EditCliente2->setObjectName("EditCliente2");
  consultaTiponota = Lista(pagina, "consultaTiponota", {"Todos", "Saída", "Entrada"});
  // The operator cannot change the type; DefinirTipoNota sets it for the whole screen.
  consultaTiponota->setEnabled(false);
  int coluna = 0;
  // Each pair takes one column, label in row 0 and field in row 1; the column advances only after
  // the field is placed. The search and detail buttons then take the next two columns.
  for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Data Inicial", dt1}, {"Data Final", dt2},
                           {"Pesquisar por:", cbxFiltro}, {"", txtPesquisa}, {"Situação", cbxSituacao},
                           {"Cliente", EditCliente2}, {"Tipo", consultaTiponota}}) {
    filtros->addWidget(new QLabel(QString::fromUtf8(rotulo), pagina), 0, coluna);
    filtros->addWidget(w, 1, coluna++);
  }
  auto* pesquisar = Botao(pagina, actPesquisar, "BtnPesquisar");
  pesquisar->setToolTip("Pesquisar");
  filtros->addWidget(pesquisar, 1, coluna++);
  filtros->addWidget(Botao(pagina, actDetalhes, "SpeedButton2"), 1, coluna);
  layout->addLayout(filtros);

  auto* modelo = new ui::TDataSetModel(&dmNFE_.sqlConsultaNota, this);
  GridNotas = new core::TGridDados(modelo, "DBGrid1", pagina);
  GridNotas->DefinirColunas({{"HANDLE", "Seq.", 7}, {"CFOP", "CFOP", 6}, {"DDATAEMIT", "Dt. Emissão", 16},
                             {"NUMERONF", "Número", 9}, {"NSERIE", "Série", 5}, {"SITUACAO", "Situação", 16},
                             {"razaosocial", "Cliente", 30}, {"NTVNF", "Total Nota", 12}, {"CTIPONFE", "Tipo Nfe", 6},
                             {"ID_MANIFESTO", "Prot. Manifesto", 14}, {"DTGARANTIA_ENVIO", "Envio Garantia", 12},
                             {"DTGARANTIA_DEV", "Dev. Garantia", 12}});
  // Moving in the grid refreshes the hidden detail page too, so it already shows the right note
  // when it is opened.
  connect(modelo, &ui::TDataSetModel::CurrentRowMoved, this, [this](int) { dsPesquisaDataChange(); });
  connect(GridNotas, &QAbstractItemView::doubleClicked, this, [this] { actDetalhes->trigger(); });
  layout->addWidget(GridNotas, 1);
  return pagina;
}

QWidget* TFormConsultaNFe::CriarPaginaDetalhe() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("Detalhe");
  auto* layout = new QHBoxLayout(pagina);
  auto* menu = new QVBoxLayout();
  for (auto [acao, nome] : {std::pair{actNota, "btnNota"}, std::pair{actCancelarNota, "btnCancelarNota"},
                            std::pair{actCartaCorrecao, "cxButton1"}, std::pair{actExcluirNota, "btnExcluirNota"}, std::pair{actDanfe, "btnDanfe"}, std::pair{actVoltar, "btnVoltar"}})
    menu->addWidget(Botao(pagina, acao, nome));
  // Kept so that AdicionarBotao can put further buttons into this column later.
  botoesDetalhe_ = menu;
  menu->addStretch();
  layout->addLayout(menu);

  auto* campos = new QGridLayout();
  int n = 0;
  // Four fields go side by side, and each group of four takes two grid rows, labels above fields.
  // The sixth field (n = 5) has its label at row 2, column 1 and its widget at row 3, column 1.
  // The order of the calls is therefore the order on the screen.
  const auto adicionar = [&](const char* rotulo, QWidget* w) {
    campos->addWidget(new QLabel(QString::fromUtf8(rotulo), pagina), (n / 4) * 2, n % 4);
    campos->addWidget(w, (n / 4) * 2 + 1, n % 4);
    ++n;
  };
  EditCliente = Campo(pagina, "EditCliente");
  NomeCliente = Campo(pagina, "NomeCliente");
  editNumero = Campo(pagina, "editNumero");
  EditSerie = Campo(pagina, "EditSerie");
  dtEmissao = Campo(pagina, "dtEmissao");
  DtNota = Campo(pagina, "DtNota");
  DtGarantia = Campo(pagina, "DtGarantia");
  DTGARANTIA_DEV = Campo(pagina, "DTGARANTIA_DEV");
  cbxTipoImpressao = Lista(pagina, "cbxTipoImpressao", {"Retrato", "Paisagem"});
  cbxTipoNota = Lista(pagina, "cbxTipoNota", {"Saída", "Entrada"});
  cbxFinalidade = Lista(pagina, "cbxFinalidade", {"Normal", "Complementar", "Ajuste", "Devolução"});
  cbxFormaPag = Lista(pagina, "cbxFormaPag", {"À vista", "À prazo", "Outros"});
  // These three only display the note. The print type stays enabled because btnDanfeClick reads
  // it, so the operator can choose another layout for one printing without changing the note.
  for (QComboBox* c : {cbxTipoNota, cbxFinalidade, cbxFormaPag}) c->setEnabled(false);
  for (auto [r, w] : {std::pair<const char*, QWidget*>{"Cliente", EditCliente}, {"Nome", NomeCliente},
                      {"Número", editNumero}, {"Série", EditSerie}, {"Emissão", dtEmissao}, {"Saída/Entrada", DtNota},
                      {"Envio Garantia", DtGarantia}, {"Dev. Garantia", DTGARANTIA_DEV},
                      {"Tipo Impressão", cbxTipoImpressao}, {"Tipo Nota", cbxTipoNota},
                      {"Finalidade", cbxFinalidade}, {"Forma Pagamento", cbxFormaPag}})
    adicionar(r, w);
  TotalProdutos = Campo(pagina, "TotalProdutos");
  TotalFrete = Campo(pagina, "TotalFrete");
  TotalOutras = Campo(pagina, "TotalOutras");
  Totaldesconto = Campo(pagina, "Totaldesconto");
  TotalSeguro = Campo(pagina, "TotalSeguro");
  TotalNota = Campo(pagina, "TotalNota");
  TotalBaseICMS = Campo(pagina, "TotalBaseICMS");
  TotalValorICMS = Campo(pagina, "TotalValorICMS");
  TotalBaseIcmsST = Campo(pagina, "TotalBaseIcmsST");
  TotalValorICMSSt = Campo(pagina, "TotalValorICMSSt");
  TotalIPI = Campo(pagina, "TotalIPI");
  TotalPis = Campo(pagina, "TotalPis");
  TotalCOFINS = Campo(pagina, "TotalCOFINS");
  TotalPeso = Campo(pagina, "TotalPeso");
  TotalPeso_liquido = Campo(pagina, "TotalPeso_liquido");
  EditTarifa = Campo(pagina, "EditTarifa");
  for (auto [r, w] : {std::pair<const char*, QWidget*>{"Total Produtos", TotalProdutos}, {"Frete", TotalFrete},
                      {"Outras", TotalOutras}, {"Desconto", Totaldesconto}, {"Seguro", TotalSeguro},
                      {"Total Nota", TotalNota}, {"Base ICMS", TotalBaseICMS}, {"Valor ICMS", TotalValorICMS},
                      {"Base ICMS ST", TotalBaseIcmsST}, {"Valor ICMS ST", TotalValorICMSSt}, {"IPI", TotalIPI},
                      {"PIS", TotalPis}, {"COFINS", TotalCOFINS}, {"Peso Bruto", TotalPeso},
                      {"Peso Líquido", TotalPeso_liquido}, {"Tarifa", EditTarifa}})
    adicionar(r, w);
  editChave = Campo(pagina, "editChave");
  editChaveReferenciada = Campo(pagina, "editChaveReferenciada");
  EditProtocolo = Campo(pagina, "EditProtocolo");
  EditProtocoloCancelamento = Campo(pagina, "EditProtocoloCancelamento");
  editSituacao = Campo(pagina, "editSituacao");
  for (auto [r, w] : {std::pair<const char*, QWidget*>{"Chave", editChave}, {"Chave Referenciada", editChaveReferenciada},
                      {"Protocolo", EditProtocolo}, {"Protocolo Cancelamento", EditProtocoloCancelamento},
                      {"Situação", editSituacao}})
    adicionar(r, w);
  auto* direita = new QVBoxLayout();
  direita->addLayout(campos);
  direita->addWidget(new QLabel(QStringLiteral("Mensagem Retorno"), pagina));
  Memo1 = new QPlainTextEdit(pagina);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  direita->addWidget(Memo1, 1);
  layout->addLayout(direita, 1);
  return pagina;
}

// The enum value is used directly as the item index. The choice also matters for sending:
// btnNotaClick lowers stock only when this box stands on outbound notes. It does not search by
// itself, so it belongs before the form is shown or before the next search.
void TFormConsultaNFe::DefinirTipoNota(TTipoNotaFiltro tipo) {
  consultaTiponota->setCurrentIndex(static_cast<int>(tipo));
}

void TFormConsultaNFe::FormShow() {
  TFormPadrao::FormShow();
  PesquisarNFe();
  // A caller that sets HandleInicial gets the detail page at once, but only if the first search
  // returned that note; otherwise the screen stays on the search page. Zero means no note was
  // asked for.
  if (HandleInicial != 0 && dmNFE_.sqlConsultaNota.Locate("HANDLE", {HandleInicial})) {
    dsPesquisaDataChange();
    Paginas->setCurrentIndex(1);
  }
}

TFiltroNFe TFormConsultaNFe::Filtro() const {
  TFiltroNFe f;
  const QDate d1 = dt1->date(), d2 = dt2->date();
  // The period is taken as a pair: if either date is invalid, both keep the defaults of
  // TFiltroNFe.
  if (d1.isValid() && d2.isValid()) {
    f.dt1 = rtl::TDateTime::EncodeDate(d1.year(), d1.month(), d1.day());
    f.dt2 = rtl::TDateTime::EncodeDate(d2.year(), d2.month(), d2.day());
  }
  f.PorChave = cbxFiltro->currentIndex() == 1;
  f.txtPesquisa = txtPesquisa->text().toStdString();
  f.Situacao = static_cast<TSituacaoFiltro>(std::max(0, cbxSituacao->currentIndex()));
  long long cliente = 0;
  // "12" or " 12 " filters by client 12; empty text or a name is no number and leaves the client
  // filter at its default without a message.
  if (rtl::TryStrToInt(rtl::Trim(EditCliente2->text().toStdString()), cliente)) f.Cliente = static_cast<int>(cliente);
  f.TipoNota = static_cast<TTipoNotaFiltro>(std::max(0, consultaTiponota->currentIndex()));
  return f;
}

void TFormConsultaNFe::PesquisarNFe() {
  // The qualified name is needed: inside the class the bare name would find this method, which
  // takes no arguments, and not the free function that runs the search.
  invoicing::PesquisarNFe(dmNFE_.sqlConsultaNota, Filtro());
  // Called directly so that fields and actions follow the new result even if the grid reports no
  // row movement, as with an empty result.
  dsPesquisaDataChange();
}

// Besides running on row changes, this is called after each search and Locate in this class. It
// only reads the query, so calling it again does no harm.
void TFormConsultaNFe::dsPesquisaDataChange() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) {
    AplicarEstado({});
    return;
  }
  const auto por = [&](QLineEdit* e, const std::string& valor) { e->setText(Q(valor)); };
  por(EditCliente, Texto(nota, "FK_CLIENTE"));
  por(NomeCliente, Texto(nota, "razaosocial"));
  Indice(cbxTipoImpressao, nota, "CTIPOIMPRESSAO");
  Indice(cbxTipoNota, nota, "CTIPONFE");
  Indice(cbxFinalidade, nota, "CFINALIDADEEMISSAO");
  Indice(cbxFormaPag, nota, "NINDFORMAPAGAMENTO");
  por(editNumero, Texto(nota, "NUMERONF"));
  por(EditSerie, Texto(nota, "NSERIE"));
  por(dtEmissao, Data(nota, "DDATAEMIT", "dd/mm/yyyy hh:nn:ss"));
  por(DtNota, Data(nota, "DDATAENTSAIDA", "dd/mm/yyyy"));
  por(DtGarantia, Data(nota, "DTGARANTIA_ENVIO", "dd/mm/yyyy"));
  por(DTGARANTIA_DEV, Data(nota, "DTGARANTIA_DEV", "dd/mm/yyyy"));
  // The money columns share one format, so a null total shows as zero; the weights below are shown
  // as stored text and stay blank when null.
  for (auto [e, c] : {std::pair{TotalProdutos, "NTVPROD_SERV"}, {TotalFrete, "NTVFRETE"}, {TotalOutras, "NTVOUTRO"},
                      {Totaldesconto, "NTVDESC"}, {TotalSeguro, "NTVSEGURO"}, {TotalNota, "NTVNF"},
                      {TotalBaseICMS, "NTVBCICMS"}, {TotalValorICMS, "NTVICMS"}, {TotalBaseIcmsST, "NTVBCICMSST"},
                      {TotalValorICMSSt, "NTICMSST"}, {TotalIPI, "NTVIPI"}, {TotalPis, "NTVPIS"},
                      {TotalCOFINS, "NTVCOFINS"}, {EditTarifa, "TARIFA"}})
    por(e, Dinheiro(nota, c));
  por(TotalPeso, Texto(nota, "NTOTAL_PESO"));
  por(TotalPeso_liquido, Texto(nota, "NTOTAL_PESO_LIQUIDO"));
  por(editChave, Texto(nota, "CCHAVENFE"));
  por(editChaveReferenciada, Texto(nota, "REFNFE"));
  por(EditProtocolo, Texto(nota, "CPROTOCOLO"));
  por(EditProtocoloCancelamento, Texto(nota, "CPROTCANCELAMENTO"));
  por(editSituacao, Texto(nota, "SITUACAO"));
  Memo1->setPlainText(Q(Texto(nota, "MSG_RETORNO")));

  TNotaAcoes estado;
  // Values are trimmed first, so a column holding only blanks counts as absent. A note with a key
  // but an empty protocol thus gives Chave true and Protocolo false, which rules out a correction
  // letter.
  estado.Chave = !rtl::Trim(Texto(nota, "CCHAVENFE")).empty();
  estado.Protocolo = !rtl::Trim(Texto(nota, "CPROTOCOLO")).empty();
  estado.Cancelada = !rtl::Trim(Texto(nota, "CPROTCANCELAMENTO")).empty();
  estado.Numero = !rtl::Trim(Texto(nota, "NUMERONF")).empty();
  // Denial is recognised by the text of the SITUACAO column, not by the protocol, because a denied
  // note carries a protocol too. btnDanfeClick makes the same comparison.
  estado.Denegada = Texto(nota, "SITUACAO") == kDenegada;
  estado.ServicoOnline = dmNFE_.ServidorNfe;
  AplicarEstado(estado);
}

// EstadoAcoesNFe holds the general rules; conditions that depend on this screen's query are added
// here. Each block is set under PorSituacao and is written again on every call, so a state left by
// the previous note does not linger.
void TFormConsultaNFe::AplicarEstado(const TNotaAcoes& nota) {
  const TEstadoAcoesNFe e = EstadoAcoesNFe(nota);
  actDanfe->SetBloqueio(core::TAction::PorSituacao, !e.Danfe);
  // The empty state alone cannot tell a new note, which may be sent, from no note at all, so the
  // query is asked as well.
  actNota->SetBloqueio(core::TAction::PorSituacao, !e.Enviar || dmNFE_.sqlConsultaNota.IsEmpty());
  actCancelarNota->SetBloqueio(core::TAction::PorSituacao, !e.Cancelar);
  // Letters correct authorised notes only: not a denied nor a cancelled one.
  actCartaCorrecao->SetBloqueio(core::TAction::PorSituacao,
                                !(nota.Chave && nota.Protocolo && !nota.Cancelada && !nota.Denegada));
  // Blocked only when there is neither a key nor a row: a note that has not been sent has no key
  // yet but can still be opened.
  actDetalhes->SetBloqueio(core::TAction::PorSituacao, !nota.Chave && dmNFE_.sqlConsultaNota.IsEmpty());
}

// The outcome was written to the database, not to the open query, so the search has to run again.
// The note is then found by its handle, because its position in the new result may differ.
void TFormConsultaNFe::ReabrirNaNota(int handle) {
  PesquisarNFe();
  if (dmNFE_.sqlConsultaNota.Locate("HANDLE", {handle})) dsPesquisaDataChange();
}

void TFormConsultaNFe::AdicionarBotao(core::TAction* acao, const char* nome) {
  // Position 0 puts the newest button on top, so of two added buttons the second stands above the
  // first. The cast relies on CriarPaginaDetalhe having stored a QVBoxLayout, and the parent is
  // the detail page, number 1.
  static_cast<QVBoxLayout*>(botoesDetalhe_)->insertWidget(0, Botao(Paginas->widget(1), acao, nome));
}

void TFormConsultaNFe::btnNotaClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  // Copied before sending, because the query is reopened afterwards and its current row is no
  // longer the one clicked.
  const int handle = static_cast<int>(nota.FieldByName("HANDLE").AsInteger());
  const bool saida = consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Saida);
  TEnvioNota r;
  try {
    // A rejection comes back as a result and is shown from the row. An exception, such as the one
    // for a note held by another station, is shown in a message instead, and the list is not read
    // again.
    r = envio_->EnviarNota(handle, vRespOut, vEstoque && saida);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  // The outcome is on the note's row: the detail page shows it.
  ReabrirNaNota(handle);
  // The note's outcome stands at this point; this reports only a later step that failed, so it is
  // a warning and not an error.
  if (!r.ErroPosterior.empty()) core::TExec::ShowMess(r.ErroPosterior, "Atenção", {"OK"}, core::MessAtencao);
  // Only an authorised note goes on to its DANFE; a denied, pending or failed one stops at the
  // detail page with its return message.
  if (r.Resultado == TResultadoEnvio::Autorizada) btnDanfeClick();
}

void TFormConsultaNFe::btnCancelarClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  const int handle = static_cast<int>(nota.FieldByName("HANDLE").AsInteger());
  TCancelamentoNFe cancelamento(dmNFE_);
  const auto aviso = [](const std::string& texto) {
    core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAtencao);
  };
  // The first check runs before the operator is asked for a reason. It passes a filler of exactly
  // the minimum length, so the length rule cannot be what refuses, and an answer here concerns the
  // note itself. The typed reason gets its own check below.
  if (const std::string recusa = cancelamento.Recusa(handle, std::string(TCancelamentoNFe::kMinimoJustificativa, 'x'));
      !recusa.empty())
    return aviso(recusa);
  QString motivo = QStringLiteral("Pedido cancelado pelo cliente");
  // Leaving the dialog ends the cancellation before anything is sent or stored.
  if (!ui::InputQuery(QStringLiteral("Cancelamento da Nfe"), QStringLiteral("Digite o Motivo"), motivo, this)) return;
  if (const std::string recusa = cancelamento.Recusa(handle, motivo.toStdString()); !recusa.empty()) {
    core::TExec::ShowMess(recusa, "Erro", {"OK"}, core::MessError);
    return;
  }
  TEnvioNota r;
  try {
    r = cancelamento.Cancelar(handle, motivo.toStdString());
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  ReabrirNaNota(handle);
  if (!r.ErroPosterior.empty()) core::TExec::ShowMess(r.ErroPosterior, "Atenção", {"OK"}, core::MessAtencao);
}

void TFormConsultaNFe::cxButton1Click() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  // The letters screen gets the handle and not the query row, and runs modally, so the current
  // note cannot change beneath it.
  TFormCCE cartas(dm_, dmNFE_, static_cast<int>(nota.FieldByName("HANDLE").AsInteger()), this);
  ui::ShowModal(cartas);
}

void TFormConsultaNFe::btnExcluirNotaClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  const int handle = static_cast<int>(nota.FieldByName("HANDLE").AsInteger());
  TExclusaoNFe exclusao(dmNFE_);
  // Asked before the confirmation, so that the operator is not made to confirm a deletion that
  // would be refused. Excluir repeats the check, so a note with a key is queried at the authority
  // twice.
  if (const std::string recusa = exclusao.Recusa(handle); !recusa.empty()) {
    core::TExec::ShowMess(recusa, "Aviso", {"OK"}, core::MessAtencao);
    return;
  }
  // ShowMess returns the index of the chosen button: 0 is "Sim", and any other value keeps the
  // note.
  if (core::TExec::ShowMess("Confirma exclusão?", "Excluíndo...", {"Sim", "Não"}, core::MessPergunta) != 0) return;
  try {
    exclusao.Excluir(handle);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
  // Runs after a failure as well as a success, so the list shows what the database holds now.
  PesquisarNFe();
}

void TFormConsultaNFe::btnDanfeClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  if (Texto(nota, "SITUACAO") == kDenegada) {
    core::TExec::ShowMess("Nota fiscal denegada: não há DANFE de nota autorizada.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  nfe::TNotasFiscais& notas = dmNFE_.FiscNFe1.NotasFiscais();
  // The note list belongs to the shared component and may still hold notes from earlier work;
  // without clearing it they would be printed together with this one.
  notas.Clear();
  const std::string xml = Texto(nota, "XML_RETORNO");
  // Blank XML, XML that does not load and XML that yields no note all end in the same message. The
  // list is cleared again so that nothing half loaded stays in the component.
  if (rtl::Trim(xml).empty() || !notas.LoadFromString(xml, false) || notas.Count() == 0) {
    notas.Clear();
    core::TExec::ShowMess("Nenhuma NF-e pôde ser carregada do XML desta nota.", "Erro", {"OK"}, core::MessError);
    return;
  }
  danfe::TFiscNFeDANFEFR& danfe = *dmNFE_.FiscNFeDANFEFR1;
  // Only item 1 gives landscape; portrait covers item 0 and also -1, the case of a note with no
  // stored print type.
  danfe.FastFile(cbxTipoImpressao->currentIndex() == 1 ? danfe::kLayoutDANFePaisagem : danfe::kLayoutDANFeRetrato);
  danfe.Sistema = vRespOut ? "..." : danfe::kSistemaPadrao;
  try {
    GerarDanfe();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

// Relies on btnDanfeClick having loaded the note and set the layout, and leaves exceptions to it,
// which shows them as a message.
void TFormConsultaNFe::GerarDanfe() {
  nfe::TNotasFiscais& notas = dmNFE_.FiscNFe1.NotasFiscais();
  if (core::TExec::ShowMess("Como deseja gerar o Danfe?", "Pergunta", {"Imprimir", "Salvar"}, core::MessPergunta) ==
      0) {
    notas.Imprimir();
    return;
  }
  QFileDialog salvar(this);
  salvar.setObjectName("SaveDialog1");
  salvar.setOption(QFileDialog::DontUseNativeDialog);
  salvar.setAcceptMode(QFileDialog::AcceptSave);
  salvar.setNameFilter(QStringLiteral("PDF (*.pdf)"));
  salvar.setDefaultSuffix(QStringLiteral("pdf"));
  salvar.selectFile(Q(rtl::Trim(Texto(dmNFE_.sqlConsultaNota, "CCHAVENFE")) + "-nfe.pdf"));
  // Closing the dialog, or accepting it without a file, ends here before the component's path is
  // touched.
  if (ui::ShowModal(salvar) != QDialog::Accepted || salvar.selectedFiles().isEmpty()) return;
  danfe::TFiscNFeDANFEFR& danfe = *dmNFE_.FiscNFeDANFEFR1;
  // The path is a setting of the shared report component, so it is changed for this one file only
  // and put back on both ways out. Without the catch, a failed export would leave later PDFs going
  // to the place chosen here.
  const std::string pasta = danfe.PathPDF();
  danfe.PathPDF(salvar.selectedFiles().front().toStdString());
  try {
    notas.ImprimirPDF();
  } catch (...) {
    danfe.PathPDF(pasta);
    throw;
  }
  danfe.PathPDF(pasta);
  core::TExec::ShowMess("DANFE salvo em " + danfe.ArquivoPDF(), "Aviso", {"OK"}, core::MessAviso);
}

}  // namespace invoicing
