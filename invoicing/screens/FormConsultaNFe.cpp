/*
 * Searches fiscal notes, shows one in detail and runs the operations on it: sending, cancelling,
 * deleting, recovering, printing, e-mailing and exporting. The list is dmNFE_.sqlConsultaNota,
 * shared by both pages and by the handlers; Filtro turns the search fields into its criteria. Each
 * search ends in dsPesquisaDataChange, which copies the current row to the detail page and passes
 * its state to AplicarEstado to open or block the actions. A handler takes its note from that row,
 * leaves the work to a service class and, where the note's row changed, reads it again through
 * ReabrirNaNota, so later steps such as the DANFE see the stored result.
 */
#include "invoicing/screens/FormConsultaNFe.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "core/screens/base/ActionManager.h"
#include "core/Exec.h"
#include "core/screens/base/GridDados.h"
#include "core/screens/base/MolduraTela.h"
#include "core/dm.h"
#include "danfe/report/FiscNFeDANFEFR.h"
#include "danfe/report/Layouts.h"
#include "finance/provider/dmBoleto.h"
#include "invoicing/AuditoriaNFe.h"
#include "invoicing/CancelamentoNFe.h"
#include "invoicing/DocumentosNFe.h"
#include "invoicing/EmailNFe.h"
#include "invoicing/EnvioNFe.h"
#include "invoicing/ExclusaoNFe.h"
#include "invoicing/screens/FormCCE.h"
#include "invoicing/screens/FormInutilizar.h"
#include "invoicing/LinhaDados.h"
#include "invoicing/RecuperacaoNFe.h"
#include "invoicing/RegrasNota.h"
#include "invoicing/dmEnviarNFE.h"
#include "nfe/services/NotasFiscais.h"
#include "invoicing/dmNFE.h"
#include "platform/rtl/FileReplace.h"
#include "platform/report/MemoryDataSource.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/EditorData.h"
#include "platform/ui/FormWait.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"

namespace invoicing {

namespace {

using ui::Q;

// Fields made here only show data and cannot be typed in. The detail page's are filled by
// dsPesquisaDataChange, the customer name of the search page by Image6Click.
QLineEdit* Campo(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setReadOnly(true);
  return e;
}

// The order of the items carries meaning: callers read the index as an enum value, a stored code
// minus one or a fixed choice. Inserting or moving an item changes what a selection means.
QComboBox* Lista(QWidget* pai, const char* nome, std::initializer_list<const char*> itens) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  return c;
}

// The button takes its text, state and click from the action, so blocking the action in
// AplicarEstado is enough and the button needs no handler of its own.
QToolButton* Botao(QWidget* pai, core::TAction* acao, const char* nome) {
  auto* b = new QToolButton(pai);
  b->setObjectName(nome);
  b->setDefaultAction(acao);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// A column the query does not have, or a NULL, is shown as a zero amount, so the money fields are
// never left blank.
std::string Dinheiro(const db::TDataSet& ds, const char* coluna) {
  const db::TField* f = ds.FindField(coluna);
  return rtl::FormatFloat("###,###,##0.00", f == nullptr || f->IsNull() ? 0.0 : f->AsFloat());
}

// Unlike money, a missing column or a NULL date gives an empty text: a zero date would look like a
// real one.
std::string Data(const db::TDataSet& ds, const char* coluna, const char* mascara) {
  const db::TField* f = ds.FindField(coluna);
  return f == nullptr || f->IsNull() ? std::string() : rtl::FormatDateTime(mascara, f->AsDateTime());
}

// A combo box that shows a stored code from 1: the code minus one as its item.
void Indice(QComboBox* c, const db::TDataSet& ds, const char* coluna) {
  // A stored 4 selects item 3, which is Devolução in cbxFinalidade. A blank or unreadable code
  // becomes 0 and so index -1, which leaves the combo box without a selection instead of showing
  // the first item.
  c->setCurrentIndex(static_cast<int>(rtl::StrToIntDef(rtl::Trim(Texto(ds, coluna)), 0)) - 1);
}

}  // namespace

// The order of the steps matters: the actions exist before the pages whose buttons use them, and
// AplicarEstado comes last because it touches widgets of both pages. envio_ is built on
// *dmEnviarNFE_, and members are built in the order of their declaration, so dmEnviarNFE_ has to
// be declared first in the class.
TFormConsultaNFe::TFormConsultaNFe(core::Tdm& dm, TdmNFE& dmNFE, QWidget* parent)
    : TFormPadrao(dm, parent),
      dmNFE_(dmNFE),
      dmEnviarNFE_(std::make_unique<TdmEnviarNFE>(dmNFE)),
      envio_(std::make_unique<TEnvioNFe>(dmNFE, *dmEnviarNFE_)) {
  const core::TMoldura moldura =
      core::MontarMoldura(*this, "FormConsultaNFe", {1180, 700}, [this] { reject(); }, "SpeedButton1");
  setWindowTitle(QString::fromUtf8("Consulta e Emissão de NF-e"));
  moldura.Titulo->setText(windowTitle());
  // Sending, cancelling and deleting notes are functions the owner grants:
  // every action is checked against the logged-in profile.
  FPerfil = dm.xPerfil;

  auto* gerenciador = new core::TActionManager(this);
  FActionmanagerPadrao = gerenciador;
  actPesquisar = gerenciador->Add("actPesquisar", "Pesquisar", kTagPesquisar, 9, [this](core::TAction&) { PesquisarNFe(); });
  // The guard keeps the detail page closed when there is no row to show, whichever way the action
  // is triggered.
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
  // Must run before the pages are created, since their buttons are given these actions by pointer.
  CriarAcoesExtras(*gerenciador);
  Boleto = finance::dmBoleto;

  Paginas = new QStackedWidget(this);
  Paginas->setObjectName("PageControl1");
  // The order sets the page numbers used elsewhere as plain figures: 0 is the search, 1 the
  // detail.
  Paginas->addWidget(CriarPaginaPesquisa());
  Paginas->addWidget(CriarPaginaDetalhe());
  moldura.Layout->addWidget(Paginas, 1);

  // Station settings next to the executable.
  const rtl::TIniFile params(rtl::PathJoin(dm.vCaminho.empty() ? rtl::DataFolder() : dm.vCaminho, core::Tdm::kParams));
  // Only an exact S switches a setting on; a missing file or key falls back to N. vEstoque later
  // counts only while the list is filtered on outgoing notes.
  vEstoque = params.ReadString("CONFIG", "NFEESTOQUE", "N") == "S";
  vRespOut = params.ReadString("CONFIG", "RESPOUT", "N") == "S";
  // The date held by the data module is preferred, and the machine's clock serves only when that
  // query is closed or empty of a date. Both ends of the period get this day, so the first search
  // covers a single day.
  const rtl::TDateTime hoje = dm.sqlDataHoje.Active() && !dm.sqlDataHojedata().IsNull()
                                  ? dm.sqlDataHojedata().AsDateTime()
                                  : rtl::TDateTime::Today();
  const QDate data(hoje.Year(), hoje.Month(), hoje.Day());
  dt1->setDate(data);
  dt2->setDate(data);
  // No note is loaded into the screen yet, so the actions start from the state of having none.
  AplicarEstado({});
}

TFormConsultaNFe::~TFormConsultaNFe() { PararRegistro(); }

QWidget* TFormConsultaNFe::CriarPaginaPesquisa() {
  auto* pagina = new QWidget(this);
  pagina->setObjectName("Pesquisa");
  auto* layout = new QVBoxLayout(pagina);
  auto* filtros = new QGridLayout();
  dt1 = new ui::TDateEdit(pagina);
  dt1->setObjectName("dt1");
  dt2 = new ui::TDateEdit(pagina);
  dt2->setObjectName("dt2");
  for (QDateEdit* d : {dt1, dt2}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
  }
  // Filtro reads item 1 as a search by key and anything else as a search by number.
  cbxFiltro = Lista(pagina, "cbxFiltro", {"N° da Nota", "Chave da Nota"});
  txtPesquisa = new QLineEdit(pagina);
  txtPesquisa->setObjectName("txtPesquisa");
  // textEdited is sent for typing only, so the setText inside does not call this again. setText
  // moves the cursor to the end, hence the saved position: typing b between A and C leaves the
  // cursor at 2 in AbC, and it is put back to 2 in ABC.
  connect(txtPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = txtPesquisa->cursorPosition();
    txtPesquisa->setText(t.toUpper());
    txtPesquisa->setCursorPosition(pos);
  });
  // The items follow the values of TSituacaoFiltro, because Filtro casts the index straight to
  // that type.
  cbxSituacao = Lista(pagina, "cbxSituacao", {"Todos", "Aguardando", "Autorizado", "Cancelado", "Denegada", "Garantia"});
  EditCliente2 = new QLineEdit(pagina);
  EditCliente2->setObjectName("EditCliente2");
  NomeCliente2 = Campo(pagina, "NomeCliente2");
  // Clearing the code also clears the name beside it, so the screen does not show a customer that
  // is no longer part of the filter. textChanged also covers changes made by code.
  connect(EditCliente2, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t.trimmed().isEmpty()) NomeCliente2->clear();
  });
  // The items follow TTipoNotaFiltro. The box is disabled because the type is set through
  // DefinirTipoNota and not by the user; the choice also affects stock handling, the customer
  // search and the manifest actions.
  consultaTiponota = Lista(pagina, "consultaTiponota", {"Todos", "Saída", "Entrada"});
  consultaTiponota->setEnabled(false);
  // The counter runs on after the loop: the eight filters take columns 0 to 7, with labels in row
  // 0 and widgets in row 1, and the three buttons follow in 8, 9 and 10.
  int coluna = 0;
  for (auto [rotulo, w] : {std::pair<const char*, QWidget*>{"Data Inicial", dt1}, {"Data Final", dt2},
                           {"Pesquisar por:", cbxFiltro}, {"", txtPesquisa}, {"Situação", cbxSituacao},
                           {"Cliente", EditCliente2}, {"", NomeCliente2}, {"Tipo", consultaTiponota}}) {
    filtros->addWidget(new QLabel(QString::fromUtf8(rotulo), pagina), 0, coluna);
    filtros->addWidget(w, 1, coluna++);
  }
  auto* clientes = new QToolButton(pagina);
  clientes->setObjectName("Image6");
  clientes->setText(QStringLiteral("..."));
  clientes->setToolTip(QStringLiteral("Pesquisar"));
  clientes->setFocusPolicy(Qt::NoFocus);  // F2 on the customer opens the search
  connect(clientes, &QToolButton::clicked, this, [this] { Image6Click(); });
  filtros->addWidget(clientes, 1, coluna++);
  auto* f2 = new QAction(EditCliente2);
  f2->setShortcut(QKeySequence(Qt::Key_F2));
  // F2 works only while the customer field has the focus, so it stays free for the rest of the
  // window.
  f2->setShortcutContext(Qt::WidgetShortcut);
  EditCliente2->addAction(f2);
  connect(f2, &QAction::triggered, this, [this] { Image6Click(); });
  // Enter goes through the action, as the button does, rather than straight to PesquisarNFe.
  connect(txtPesquisa, &QLineEdit::returnPressed, this, [this] { actPesquisar->trigger(); });
  auto* pesquisar = Botao(pagina, actPesquisar, "BtnPesquisar");
  pesquisar->setToolTip("Pesquisar");
  filtros->addWidget(pesquisar, 1, coluna++);
  filtros->addWidget(Botao(pagina, actDetalhes, "SpeedButton2"), 1, coluna);
  layout->addLayout(filtros);
  auto* acoes = new QHBoxLayout();
  for (auto [acao, nome] : {std::pair{actImportar, "btnImportar"},
                            std::pair{actManifesto, "btnManifesto"}, std::pair{actExportarLista, "btnExcel"},
                            std::pair{actImprimirLista, "btnImprimir"}})
    acoes->addWidget(Botao(pagina, acao, nome));
  acoes->addStretch();
  LabelStatus = new QLabel(pagina);
  LabelStatus->setObjectName("LabelStatus");
  acoes->addWidget(LabelStatus);
  // Kept so that AdicionarBotao can put further buttons into this row later.
  botoesLista_ = acoes;
  layout->addLayout(acoes);

  auto* modelo = new ui::TDataSetModel(&dmNFE_.sqlConsultaNota, this);
  GridNotas = new core::TGridDados(modelo, "DBGrid1", pagina);
  GridNotas->DefinirColunas({{"HANDLE", "Seq.", 7}, {"CFOP", "CFOP", 6}, {"DDATAEMIT", "Dt. Emissão", 16},
                             {"NUMERONF", "Número", 9}, {"NSERIE", "Série", 5}, {"SITUACAO", "Situação", 16},
                             {"razaosocial", "Cliente", 30}, {"NTVNF", "Total Nota", 12}, {"TIPO_NFE", "Tipo Nfe", 10},
                             {"ID_MANIFESTO", "Prot. Manifesto", 14}, {"DTGARANTIA_ENVIO", "Envio Garantia", 12},
                             {"DTGARANTIA_DEV", "Dev. Garantia", 12}});
  // The model follows the shared query, so moving in the grid moves the row that the handlers work
  // on; this connection keeps the detail fields and actions in step with it.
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
  for (auto [acao, nome] :
       {std::pair{actNota, "btnNota"}, std::pair{actCancelarNota, "btnCancelarNota"},
        std::pair{actCartaCorrecao, "cxButton1"}, std::pair{actExcluirNota, "btnExcluirNota"},
        std::pair{actDanfe, "btnDanfe"}, std::pair{actEmail, "btnEmail"}, std::pair{actConsultar, "btnConsulta"},
        std::pair{actRecuperar, "btnRecuperar"}, std::pair{actRefazer, "btnRecuperarCanc"},
        std::pair{actComprovanteCanc, "btnComprovanteCanc"}, std::pair{actSalvarXml, "BitBtn3"},
        std::pair{actGarantia, "btnGarantia"}, std::pair{actVoltar, "btnVoltar"}})
    menu->addWidget(Botao(pagina, acao, nome));
  botoesDetalhe_ = menu;
  LabelSemEnvio = new QLabel(pagina);
  LabelSemEnvio->setObjectName("LabelSemEnvio");
  LabelSemEnvio->setWordWrap(true);
  LabelSemEnvio->setMaximumWidth(220);
  LabelSemEnvio->setStyleSheet("color: #b00000;");
  // Stays hidden until AplicarEstado has a reason to show for the current note.
  LabelSemEnvio->hide();
  menu->addWidget(LabelSemEnvio);
  menu->addStretch();
  layout->addLayout(menu);

  auto* campos = new QGridLayout();
  int n = 0;
  // Lays the fields out four to a line, each line taking two grid rows, the label above its
  // widget. With n = 5 the label goes to row 2 and the widget to row 3, both in column 1. n is
  // shared by the three loops below, so each group goes on where the last one stopped.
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
  cbxDocs = Lista(pagina, "cbxDocs", {"Sim", "Não"});
  // These three only display what the note stores. The print layout and the related documents stay
  // open to the user, because they are read when a DANFE is produced and are not saved from here.
  for (QComboBox* c : {cbxTipoNota, cbxFinalidade, cbxFormaPag}) c->setEnabled(false);
  for (auto [r, w] : {std::pair<const char*, QWidget*>{"Cliente", EditCliente}, {"Nome", NomeCliente},
                      {"Número", editNumero}, {"Série", EditSerie}, {"Emissão", dtEmissao}, {"Saída/Entrada", DtNota},
                      {"Envio Garantia", DtGarantia}, {"Dev. Garantia", DTGARANTIA_DEV},
                      {"Tipo Impressão", cbxTipoImpressao}, {"Tipo Nota", cbxTipoNota},
                      {"Finalidade", cbxFinalidade}, {"Forma Pagamento", cbxFormaPag},
                      {"Exibe Docs.", cbxDocs}})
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

// The enum value is used as the item index. No search is started here, so a type set before the
// screen is shown takes effect with the search in FormShow.
void TFormConsultaNFe::DefinirTipoNota(TTipoNotaFiltro tipo) {
  consultaTiponota->setCurrentIndex(static_cast<int>(tipo));
}

void TFormConsultaNFe::FormShow() {
  TFormPadrao::FormShow();
  // The lamp of the NF-e service.
  const bool online = dmNFE_.ServidorNfe;
  // The lamp is painted from the service flag as it stands when the screen is shown.
  // dsPesquisaDataChange reads the flag anew for the actions each time a row is displayed.
  LabelStatus->setText(online ? QStringLiteral("Status: ONLINE") : QStringLiteral("Status: OFFLINE"));
  LabelStatus->setStyleSheet(online ? QStringLiteral("color: #008000; font-weight: bold;")
                                    : QStringLiteral("color: #c00000; font-weight: bold;"));
  PesquisarNFe();
}

TFiltroNFe TFormConsultaNFe::Filtro() const {
  TFiltroNFe f;
  const QDate d1 = dt1->date(), d2 = dt2->date();
  // The period is taken only when both dates are valid; otherwise neither end is set and the
  // filter keeps its defaults.
  if (d1.isValid() && d2.isValid()) {
    f.dt1 = rtl::TDateTime::EncodeDate(d1.year(), d1.month(), d1.day());
    f.dt2 = rtl::TDateTime::EncodeDate(d2.year(), d2.month(), d2.day());
  }
  f.PorChave = cbxFiltro->currentIndex() == 1;
  f.txtPesquisa = txtPesquisa->text().toStdString();
  f.Situacao = static_cast<TSituacaoFiltro>(std::max(0, cbxSituacao->currentIndex()));
  long long cliente = 0;
  // Text that is not a whole number sets no customer, so the search is then not narrowed by that
  // field.
  if (rtl::TryStrToInt(rtl::Trim(EditCliente2->text().toStdString()), cliente)) f.Cliente = static_cast<int>(cliente);
  f.TipoNota = static_cast<TTipoNotaFiltro>(std::max(0, consultaTiponota->currentIndex()));
  return f;
}

// The namespace is spelled out because this method hides the free function of the same name. The
// refresh is called directly, since a new result may be empty or start on a row that the grid does
// not report as a move.
void TFormConsultaNFe::PesquisarNFe() {
  invoicing::PesquisarNFe(dmNFE_.sqlConsultaNota, Filtro());
  dsPesquisaDataChange();
}

// Brings the screen in line with the current row. Without a row it stops after setting the actions
// for no note; otherwise it fills the detail page and derives the state that decides which actions
// are open.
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

  // The state comes from which columns are filled, not from a status code. A row with key, number
  // and protocol but no cancellation protocol counts as authorised and not cancelled: the
  // correction letter opens and redoing the note stays blocked. Denial is the exception,
  // recognised by the exact text in SITUACAO.
  TNotaAcoes estado;
  estado.Chave = !rtl::Trim(Texto(nota, "CCHAVENFE")).empty();
  estado.Protocolo = !rtl::Trim(Texto(nota, "CPROTOCOLO")).empty();
  estado.Cancelada = !rtl::Trim(Texto(nota, "CPROTCANCELAMENTO")).empty();
  estado.Numero = !rtl::Trim(Texto(nota, "NUMERONF")).empty();
  estado.Denegada = Texto(nota, "SITUACAO") == kDenegada;
  estado.ServicoOnline = dmNFE_.ServidorNfe;
  AplicarEstado(estado);
}

// Part of the rules comes from EstadoAcoesNFe and part is decided here, from the note, the list
// and the chosen type. SetBloqueio takes true for blocked, so each condition is written as what
// permits the action and then negated.
void TFormConsultaNFe::AplicarEstado(const TNotaAcoes& nota) {
  const TEstadoAcoesNFe e = EstadoAcoesNFe(nota);
  actDanfe->SetBloqueio(core::TAction::PorSituacao, !e.Danfe);
  // The empty list is tested as well, so an empty state for no note cannot open the sending.
  actNota->SetBloqueio(core::TAction::PorSituacao, !e.Enviar || dmNFE_.sqlConsultaNota.IsEmpty());
  // The reason is asked only when a row exists; with an empty list there is no note to explain,
  // and the label is hidden.
  const std::string semEnvio =
      dmNFE_.sqlConsultaNota.Active() && !dmNFE_.sqlConsultaNota.IsEmpty() ? MotivoSemEnvio(nota, dmNFE_.MotivoSemServico)
                                                                          : std::string();
  LabelSemEnvio->setText(QString::fromStdString(semEnvio));
  LabelSemEnvio->setVisible(!semEnvio.empty());
  actCancelarNota->SetBloqueio(core::TAction::PorSituacao, !e.Cancelar);
  // Letters correct authorised notes only: not a denied nor a cancelled one.
  actCartaCorrecao->SetBloqueio(core::TAction::PorSituacao,
                                !(nota.Chave && nota.Protocolo && !nota.Cancelada && !nota.Denegada));
  // Blocked only when there is neither a key nor a row: a note that has not been sent yet has no
  // key, but its details can still be opened.
  actDetalhes->SetBloqueio(core::TAction::PorSituacao, !nota.Chave && dmNFE_.sqlConsultaNota.IsEmpty());
  const bool lista = dmNFE_.sqlConsultaNota.Active() && !dmNFE_.sqlConsultaNota.IsEmpty();
  const bool entrada = consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Entrada);
  // Here true means that the action is free; the helper turns it round for SetBloqueio.
  const auto bloquear = [](core::TAction* a, bool livre) { a->SetBloqueio(core::TAction::PorSituacao, !livre); };
  bloquear(actEmail, nota.Protocolo && !nota.Denegada);
  bloquear(actConsultar, e.Consultar);
  bloquear(actRecuperar, e.Recuperar);
  // Redoing needs the editor callback as well as a cancelled or denied note, so a screen opened
  // without that callback keeps the action blocked.
  bloquear(actRefazer, AbrirEditorNFe && (nota.Cancelada || nota.Denegada));
  bloquear(actComprovanteCanc, e.ComprovanteCanc);
  bloquear(actSalvarXml, nota.Protocolo);
  bloquear(actManifesto, entrada && nota.Chave);
  bloquear(actImportar, entrada && static_cast<bool>(ImportarManifesto));
  bloquear(actExportarLista, lista);
  bloquear(actImprimirLista, lista);
  bloquear(actImportarXml, nota.Chave);
  bloquear(actExportarLote, lista);
  // The list is tested first, so the column is read only when there is a row. Only a number above
  // zero refers to a return note; blank, zero or other text keeps the action blocked.
  bloquear(actGarantia, lista && Texto(dmNFE_.sqlConsultaNota, "NFGARANTIA_DEV") != "" &&
                            rtl::StrToIntDef(Texto(dmNFE_.sqlConsultaNota, "NFGARANTIA_DEV"), 0) > 0);
}

// Searches again and returns to the given note, widening the period if its date now falls outside.
// With a list of the 10th and a note dated the 11th by its sending, the end date becomes the 11th
// and the start stays. A NULL date or an invalid period changes neither end.
void TFormConsultaNFe::ReabrirNaNota(int handle) {
  // Sending dates a note to that moment: the list's period follows the note.
  const rtl::Variant emissao =
      dm_.Conexao.ExecScalar("SELECT DDATAEMIT FROM TNOTA WHERE HANDLE = :H", {{"H", handle}});
  if (!emissao.IsNull() && dt1->date().isValid() && dt2->date().isValid()) {
    const QDate dia = ui::QDataDe(emissao.AsDateTime());
    if (dia > dt2->date()) dt2->setDate(dia);
    if (dia < dt1->date()) dt1->setDate(dia);
  }
  PesquisarNFe();
  // The other filters still apply, so the note may be missing from the new result. The cursor then
  // stays where the search left it, on a row already displayed by PesquisarNFe.
  if (dmNFE_.sqlConsultaNota.Locate("HANDLE", {handle})) dsPesquisaDataChange();
}

// Puts the button at the front of the list's row or of the detail page's column, so of several
// added to the same place the last comes first. The parent page is looked up by the numbers fixed
// in the constructor.
void TFormConsultaNFe::AdicionarBotao(core::TAction* acao, const char* nome, TPagina pagina) {
  const bool lista = pagina == TPagina::Lista;
  (lista ? botoesLista_ : botoesDetalhe_)->insertWidget(0, Botao(Paginas->widget(lista ? 0 : 1), acao, nome));
}

// Sends the current note, logs the outcome, reads the row again and offers the DANFE if it was
// authorised. Only an exception ends it early; a refusal comes back as a result and passes through
// the log and the refresh like a success.
void TFormConsultaNFe::btnNotaClick() {
  const int handle = NotaAtual();
  if (handle == 0 || !Liberada(*actNota)) return;
  const bool saida = consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Saida);
  // Named before the send: a failure may be the connection's, which reads
  // nothing more (the number a failed send gave is on the note's row).
  const std::string antes = IdentificacaoNota(dm_.Conexao, handle);
  TEnvioNota r;
  try {
    r = envio_->EnviarNota(handle, vRespOut, vEstoque && saida);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    RegistrarOperacao(kTagEnviar, kOperacaoEnvio, antes, core::Tdm::FalhaDaOperacao(e.what()));
    return;
  }
  // The note is identified again, because the sending may have given it the number that the
  // earlier text could not have.
  RegistrarOperacao(kTagEnviar, kOperacaoEnvio, IdentificacaoNota(dm_.Conexao, handle), TextoResultado(r));
  // The outcome is on the note's row: the detail page shows it, and a
  // screen that is not shown (the send of a note made from an order) says it.
  ReabrirNaNota(handle);
  if (!isVisible() && r.Resultado != TResultadoEnvio::Autorizada)
    core::TExec::ShowMess(IdentificacaoNota(dm_.Conexao, handle) + " não foi autorizada: " + r.Mensagem, "Atenção",
                          {"OK"}, core::MessAtencao);
  // An error after the sending is reported separately and does not change the outcome: an
  // authorised note still goes on to its DANFE.
  if (!r.ErroPosterior.empty()) core::TExec::ShowMess(r.ErroPosterior, "Atenção", {"OK"}, core::MessAtencao);
  // btnDanfeClick takes the XML from the current row, so it has to come after ReabrirNaNota.
  if (r.Resultado == TResultadoEnvio::Autorizada) btnDanfeClick();
}

// Cancels the current note, then settles its instalments and prints the receipt. Each stage
// depends on the one before: nothing local is settled if the cancellation ended in an error, and a
// failed settlement returns before the receipt.
void TFormConsultaNFe::btnCancelarClick() {
  const int handle = NotaAtual();
  if (handle == 0 || !Liberada(*actCancelarNota)) return;
  TCancelamentoNFe cancelamento(dmNFE_);
  const auto aviso = [](const std::string& texto) {
    core::TExec::ShowMess(texto, "Aviso", {"OK"}, core::MessAtencao);
  };
  // Checks the note before the user is asked for a reason. The filler has exactly the minimum
  // length, so a refusal at this point concerns the note and not the length of the text.
  if (const std::string recusa = cancelamento.Recusa(handle, std::string(TCancelamentoNFe::kMinimoJustificativa, 'x'));
      !recusa.empty())
    return aviso(recusa);
  QString motivo = QStringLiteral("Pedido cancelado pelo cliente");
  if (!ui::InputQuery(QStringLiteral("Cancelamento da Nfe"), QStringLiteral("Digite o Motivo"), motivo, this)) return;
  // The same check with the real text, since the user may have shortened or emptied the proposed
  // reason.
  if (const std::string recusa = cancelamento.Recusa(handle, motivo.toStdString()); !recusa.empty()) {
    core::TExec::ShowMess(recusa, "Erro", {"OK"}, core::MessError);
    return;
  }
  // Read before the call, so the failure path can log the note without another query.
  const std::string documento = IdentificacaoNota(dm_.Conexao, handle);
  TEnvioNota r;
  try {
    r = cancelamento.Cancelar(handle, motivo.toStdString());
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    RegistrarOperacao(kTagCancelar, kOperacaoCancelamento, documento, core::Tdm::FalhaDaOperacao(e.what()));
    return;
  }
  RegistrarOperacao(kTagCancelar, kOperacaoCancelamento, documento, TextoResultado(r));
  ReabrirNaNota(handle);
  if (!r.ErroPosterior.empty()) core::TExec::ShowMess(r.ErroPosterior, "Atenção", {"OK"}, core::MessAtencao);
  // The refreshed row already shows the refusal. Returning here leaves charges and instalments as
  // they are, because the note still stands.
  if (r.Resultado == TResultadoEnvio::Erro) return;
  // Cancelled: the charges and instalments follow, then the receipt.
  try {
    // Errors of single instalments come back in a list and are shown without stopping the receipt.
    // An exception does stop it, but the cancellation logged above remains.
    const TAcertoParcelas parcelas = cancelamento.AcertarParcelas(handle, Boleto);
    MostrarErrosParcelas(parcelas.Erros);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  // The receipt is made from the current row's XML_CANCELAMENTO, so the note must be the current
  // row once more before it is called.
  ReabrirNaNota(handle);
  btnComprovanteCancClick();
}

void TFormConsultaNFe::cxButton1Click() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  // The letters screen is tied to the HANDLE taken here and works on its own query, so the note
  // list keeps its place meanwhile.
  TFormCCE cartas(dm_, dmNFE_, static_cast<int>(nota.FieldByName("HANDLE").AsInteger()), this);
  ui::ShowModal(cartas);
}

void TFormConsultaNFe::btnExcluirNotaClick() {
  const int handle = NotaAtual();
  if (handle == 0 || !Liberada(*actExcluirNota)) return;
  TExclusaoNFe exclusao(dmNFE_);
  if (const std::string recusa = exclusao.Recusa(handle); !recusa.empty()) {
    core::TExec::ShowMess(recusa, "Aviso", {"OK"}, core::MessAtencao);
    return;
  }
  // ShowMess returns the position of the chosen button; 0 is Sim, and any other answer leaves the
  // note alone.
  if (core::TExec::ShowMess("Confirma exclusão?", "Excluíndo...", {"Sim", "Não"}, core::MessPergunta) != 0) return;
  // The name and the number must be read before the deletion, as afterwards the row they come from
  // is gone. Both are needed later, for the log and for the offer to void the number.
  const std::string documento = IdentificacaoNota(dm_.Conexao, handle);
  const std::optional<TNumeroSemUso> numero = NumeroSemUso(dm_.Conexao, handle);
  try {
    MostrarErrosParcelas(exclusao.Excluir(handle, Boleto).Erros);
  } catch (const std::exception& e) {
    RegistrarOperacao(kTagExcluir, kOperacaoExclusao, documento, core::Tdm::FalhaDaOperacao(e.what()));
    core::TExec::ShowMess(std::string("Erro ao excluir a nota: ") + e.what(), "Aviso", {"OK"}, core::MessAtencao);
    // The list is read again after a failure too, so the screen shows what is stored rather than
    // what was attempted.
    PesquisarNFe();
    return;
  }
  RegistrarOperacao(kTagExcluir, kOperacaoExclusao, documento, "EXCLUÍDA");
  // The note is gone: the list, never another note's detail page.
  Paginas->setCurrentIndex(0);
  PesquisarNFe();
  // The optional is empty when NumeroSemUso found no number to give up, and then nothing is
  // offered.
  if (numero) OferecerInutilizacao(*numero, documento);
}

void TFormConsultaNFe::OferecerInutilizacao(const TNumeroSemUso& numero, const std::string& documento) {
  const std::string n = std::to_string(numero.Numero);
  if (core::TExec::ShowMess("A " + documento + " foi excluída, mas o número " + n +
                                " já foi usado: ele deve ser inutilizado na SEFAZ para a série não ficar com um "
                                "salto. Deseja inutilizar o número " + n + " agora?",
                            "Inutilização", {"Sim", "Não"}, core::MessPergunta) != 0)
    return;
  // The range is only proposed: the user works in the opened screen, and declining the question
  // above leaves the number as it is.
  TFormInutilizar inutilizar(dm_, dmNFE_, this);
  inutilizar.ProporFaixa(numero);
  ui::ShowModal(inutilizar);
}

// Loads the note's stored XML into the shared component, prepares the report and hands over to
// GerarDanfe. A denied note is turned away first with its own message, before the component is
// touched.
void TFormConsultaNFe::btnDanfeClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return;
  if (Texto(nota, "SITUACAO") == kDenegada) {
    core::TExec::ShowMess("Nota fiscal denegada: não há DANFE de nota autorizada.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  nfe::TNotasFiscais& notas = dmNFE_.FiscNFe1.NotasFiscais();
  // The component is shared with the other operations, so notes left by an earlier one are
  // removed; otherwise they would be printed together with this one.
  notas.Clear();
  const std::string xml = Texto(nota, "XML_RETORNO");
  std::string motivo;
  bool carregada = false;
  try {
    // Three tests in a fixed order: blank XML is not parsed at all, the load must succeed, and it
    // must have produced at least one note. The last makes Items(0) below valid.
    carregada = !rtl::Trim(xml).empty() && notas.LoadFromString(xml, false) && notas.Count() > 0;
  } catch (const std::exception& e) {
    motivo = e.what();  // the reader says why the stored text is no note
  }
  if (!carregada) {
    // A failed load may leave something behind, and the component must not keep it for the next
    // operation.
    notas.Clear();
    core::TExec::ShowMess("Nenhuma NF-e pôde ser carregada do XML desta nota." + (motivo.empty() ? "" : "\n" + motivo),
                          "Erro", {"OK"}, core::MessError);
    return;
  }
  // Works on the loaded note, so it has to stand after the load and before the report is
  // generated.
  CitarCuponsNoDanfe(dm_.Conexao, static_cast<int>(nota.FieldByName("HANDLE").AsInteger()), Texto(nota, "uf"),
                     notas.Items(0).NFe());
  danfe::TFiscNFeDANFEFR& danfe = *dmNFE_.FiscNFeDANFEFR1;
  danfe.ExibeDadosDocReferenciados = ExibeDocs();
  // The user's present choice counts, not the stored code: item 1 is landscape, and any other
  // value, including no selection, gives portrait.
  danfe.FastFile(cbxTipoImpressao->currentIndex() == 1 ? danfe::kLayoutDANFePaisagem : danfe::kLayoutDANFeRetrato);
  danfe.Sistema = vRespOut ? "..." : danfe::kSistemaPadrao;
  try {
    GerarDanfe();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

// Only item 1, Não, hides the related documents; a box without a selection counts as Sim.
bool TFormConsultaNFe::ExibeDocs() const { return cbxDocs->currentIndex() != 1; }

// Expects the note already loaded and the report set up by btnDanfeClick, which also shows what is
// thrown here. Answer 0 prints; any other goes on to ask for a file, and dismissing that dialog
// writes nothing.
void TFormConsultaNFe::GerarDanfe() {
  nfe::TNotasFiscais& notas = dmNFE_.FiscNFe1.NotasFiscais();
  if (core::TExec::ShowMess("Como deseja gerar o Danfe?", "Pergunta", {"Imprimir", "Salvar"}, core::MessPergunta) ==
      0) {
    notas.Imprimir();
    return;
  }
  const auto salvar = ui::EscolherNoDisco(
      this, {.Modo = ui::TModoArquivo::Salvar,
             .Filtro = QStringLiteral("PDF (*.pdf)"),
             .Sufixo = QStringLiteral("pdf"),
             .Arquivo = Q(rtl::Trim(Texto(dmNFE_.sqlConsultaNota, "CCHAVENFE")) + "-nfe.pdf"),
             .Nome = QStringLiteral("SaveDialog1")});
  if (!salvar) return;
  danfe::TFiscNFeDANFEFR& danfe = *dmNFE_.FiscNFeDANFEFR1;
  // The path belongs to the shared report, so the old one is kept and put back both after success
  // and before an exception is passed on. Without this, later PDFs would go to the file chosen
  // here.
  const std::string pasta = danfe.PathPDF();
  danfe.PathPDF(*salvar);
  try {
    notas.ImprimirPDF();
  } catch (...) {
    danfe.PathPDF(pasta);
    throw;
  }
  danfe.PathPDF(pasta);
  core::TExec::ShowMess("DANFE salvo em " + danfe.ArquivoPDF(), "Aviso", {"OK"}, core::MessConfirma);
}

void TFormConsultaNFe::CriarAcoesExtras(core::TActionManager& g) {
  const auto add = [&](const char* nome, const char* texto, int tag, void (TFormConsultaNFe::*h)()) {
    // this and h are captured by value because the stored callback outlives the call to add, and h
    // is a parameter that ends with it.
    return g.Add(nome, QString::fromUtf8(texto), tag, 9, [this, h](core::TAction&) { (this->*h)(); });
  };
  actEmail = add("actEmail", "Enviar Email", kTagEmail, &TFormConsultaNFe::btnEmailClick);
  actConsultar = add("actConsultar", "Consultar", kTagConsultar, &TFormConsultaNFe::btnConsultaClick);
  actRecuperar = add("actRecuperar", "&Recuperar", kTagRecuperar, &TFormConsultaNFe::btnRecuperarClick);
  actRefazer = add("actRefazer", "Refazer NF-e", kTagRefazer, &TFormConsultaNFe::btnRecuperarCancClick);
  actComprovanteCanc =
      add("actComprovanteCanc", "Comprov. Canc.", kTagComprovanteCanc, &TFormConsultaNFe::btnComprovanteCancClick);
  actSalvarXml = add("actSalvarXml", "Salvar XML", kTagSalvarXml, &TFormConsultaNFe::BitBtn3Click);
  actManifesto = add("actManifesto", "Manifesto NF-E", kTagManifesto, &TFormConsultaNFe::btnManifestoClick);
  actImportar = add("actImportar", "Importar", kTagImportar, &TFormConsultaNFe::btnImportarClick);
  actExportarLista = add("actExportarLista", "Exportar Lista", kTagExportarLista, &TFormConsultaNFe::btnExcelClick);
  actImprimirLista = add("actImprimirLista", "Imprimir Lista", kTagImprimirLista, &TFormConsultaNFe::btnImprimirClick);
  actGarantia = add("actGarantia", "NF-e", kTagGarantia, &TFormConsultaNFe::btnGarantiaClick);
  actImportarXml = add("actImportarXml", "Importar XML", kTagImportarXml, &TFormConsultaNFe::ImportarXmlClick);
  actExportarLote = add("actExportarLote", "Exportar XML e PDF", kTagExportarLote, &TFormConsultaNFe::ExportarLoteClick);
  actManifesto->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  // Importing an XML and exporting the batch get no button on the two pages built here, so the
  // shortcuts are the way to them unless a button is added with AdicionarBotao.
  actImportarXml->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  actExportarLote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
}

// Zero means no note, whether the query is closed or empty. Handlers test it before they read a
// column.
int TFormConsultaNFe::NotaAtual() const {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (!nota.Active() || nota.IsEmpty()) return 0;
  return static_cast<int>(nota.FieldByName("HANDLE").AsInteger());
}

bool TFormConsultaNFe::FiltroSaida() const {
  return consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Saida);
}

// One message for each error, in the order received; an empty list shows nothing.
void TFormConsultaNFe::MostrarErrosParcelas(const std::vector<std::string>& erros) {
  for (const std::string& erro : erros) core::TExec::ShowMess(erro, "Erro", {"OK"}, core::MessError);
}

void TFormConsultaNFe::btnEmailClick() {
  const int handle = NotaAtual();
  if (handle == 0) return;
  TEmailNFe email(dmNFE_);
  // The customer code is read from the detail field, which dsPesquisaDataChange keeps equal to the
  // current row. A blank code becomes 0.
  QString destino = Q(email.EmailDoCliente(static_cast<int>(rtl::StrToIntDef(EditCliente->text().toStdString(), 0))));
  if (!ui::InputQuery(QStringLiteral("Digite o email"), QStringLiteral("Digite o email"), destino, this)) return;
  try {
    {
      // The inner block ends the wait window before either message is shown.
      ui::WaitWindow espera(QStringLiteral("Enviando Email..."));
      email.EnviarNota(handle, destino.toStdString(), ExibeDocs());
    }
    core::TExec::ShowMess("Email Enviado Com Sucesso", "Aviso", {"OK"}, core::MessConfirma);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro: Email não enviado ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void TFormConsultaNFe::btnConsultaClick() {
  const int handle = NotaAtual();
  if (handle == 0) return;
  TSituacaoNFe situacao;
  {
    ui::WaitWindow espera(QStringLiteral("Consultando NF-e..."));
    // The object lives for this one call. The answer is only shown; the list is not read again
    // here.
    situacao = TRecuperacaoNFe(dmNFE_).ConsultarSituacaoNFe(handle);
  }
  core::TExec::ShowMess(situacao.Mensagem, "Aviso", {"OK"}, core::MessAviso);
}

void TFormConsultaNFe::btnRecuperarClick() {
  const int handle = NotaAtual();
  if (handle == 0) return;
  TEnvioNota r;
  {
    ui::WaitWindow espera(QStringLiteral("Recuperando NF-e..."));
    // Stock follows the same rule as in a sending: the station setting together with the outgoing
    // filter.
    r = TRecuperacaoNFe(dmNFE_).Recuperar(handle, vEstoque && FiltroSaida());
  }
  // The outcome stands on the note's row: the detail page shows it.
  ReabrirNaNota(handle);
  if (!r.ErroPosterior.empty()) core::TExec::ShowMess(r.ErroPosterior, "Atenção", {"OK"}, core::MessAtencao);
}

void TFormConsultaNFe::btnRecuperarCancClick() {
  const int handle = NotaAtual();
  if (handle == 0 || !AbrirEditorNFe) return;
  // Refusals are checked before the confirmation, so the user is not asked about a note that
  // cannot be redone.
  if (const std::string recusa = RecusaRefazer(dmNFE_, handle); !recusa.empty()) {
    core::TExec::ShowMess(recusa, "Aviso", {"OK"}, core::MessAtencao);
    return;
  }
  if (core::TExec::ShowMess("Deseja refazer a nota cancelada?", "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  TNovaNFe nova;
  try {
    nova = RefazerNFe(dmNFE_, handle);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  // The editor gets the note prepared by RefazerNFe. The list is searched again once the callback
  // returns, so that changes stored by then appear.
  AbrirEditorNFe(this, nova);
  PesquisarNFe();
}

// Loads the authorised note and then its cancellation event, both from the current row, and prints
// the event. btnCancelarClick also ends here, which is why it refreshes the row first. A missing
// or unusable XML that makes the loading throw ends in a message.
void TFormConsultaNFe::btnComprovanteCancClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (NotaAtual() == 0) return;
  try {
    nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
    CarregarNotaAutorizada(componente, Texto(nota, "XML_RETORNO"), Texto(nota, "CCHAVENFE"));
    CarregarEvento(componente, Texto(nota, "XML_CANCELAMENTO"));
    componente.ImprimirEvento();
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

namespace {

void GravarArquivo(const std::filesystem::path& arquivo, const std::string& conteudo) {
  rtl::ReplaceFile(arquivo.string(), conteudo);
}

// A file dialog of the screen's own (the tests answer it like any modal).
std::optional<std::string> EscolherArquivo(QWidget* pai, const char* nome, const QString& titulo,
                                           const QString& filtro, const QString& sufixo, bool salvar,
                                           const QString& inicial = {}) {
  // salvar chooses between saving and opening. An empty result means the dialog was dismissed, and
  // the callers then stop without writing or reading.
  return ui::EscolherNoDisco(pai, {.Modo = salvar ? ui::TModoArquivo::Salvar : ui::TModoArquivo::Abrir,
                                   .Titulo = titulo,
                                   .Filtro = filtro,
                                   .Sufixo = sufixo,
                                   .Arquivo = inicial,
                                   .Nome = QString::fromUtf8(nome)});
}

}  // namespace

void TFormConsultaNFe::BitBtn3Click() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (NotaAtual() == 0) return;
  const std::string chave = Texto(nota, "CCHAVENFE");
  const auto escolhido = EscolherArquivo(this, "Salvar", QStringLiteral("Salvar XML"), QStringLiteral("XML (*.xml)"),
                                         {}, true, Q(rtl::OnlyDigits(chave)));
  if (!escolhido) return;
  std::filesystem::path base(*escolhido);
  // Only the two extensions written below are removed, so both files share one base: nota.pdf
  // gives nota.xml and nota.pdf. Other endings are part of the name, so nota.v2 gives nota.v2.xml
  // and nota.v2.pdf.
  if (base.extension() == ".xml" || base.extension() == ".pdf") base.replace_extension();
  // Qt keeps these cursors on a stack, so each path must restore exactly once; the catch does it
  // before its message, or the wait cursor would remain over the dialog.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
    nfe::NotaFiscal& autorizada = CarregarNotaAutorizada(componente, Texto(nota, "XML_RETORNO"), chave);
    const bool cancelada = !rtl::Trim(Texto(nota, "CPROTCANCELAMENTO")).empty();
    const std::string pdf = base.string() + ".pdf";
    // A cancelled note is saved as its cancellation event, in both XML and PDF; any other as the
    // authorised note itself. The XML is written first in both branches, so it is already on disk
    // if the PDF then fails.
    if (cancelada) {
      GravarArquivo(base.string() + ".xml", Texto(nota, "XML_CANCELAMENTO"));
      CarregarEvento(componente, Texto(nota, "XML_CANCELAMENTO"));
      GerarPdfEm(dmNFE_, pdf, [&] { componente.ImprimirEventoPDF(); });
    } else {
      GravarArquivo(base.string() + ".xml", autorizada.XMLOriginal());
      dmNFE_.FiscNFeDANFEFR1->ExibeDadosDocReferenciados = ExibeDocs();
      GerarPdfEm(dmNFE_, pdf, [&] { componente.NotasFiscais().ImprimirPDF(); });
    }
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void TFormConsultaNFe::btnManifestoClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (NotaAtual() == 0) {
    core::TExec::ShowMess("Favor selecionar pelo menos uma nota.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  const std::string chave = rtl::Trim(Texto(nota, "CCHAVENFE"));
  db::TConnection& conexao = dm_.Conexao;
  // A key already registered ends the handler without a message, so a second click adds no second
  // row.
  if (conexao.ExecScalar("SELECT COUNT(*) FROM TMANIFESTO WHERE CHAVE = :C", {{"C", chave}}).AsInteger() > 0) return;
  try {
    ui::WaitWindow espera(QStringLiteral("Registrando Manifesto..."));
    // The issue date fills both DATA_EMISSAO and DATA_RECIBO. It is passed as the field's value,
    // not as formatted text.
    const db::TField& emissao = nota.FieldByName("DDATAEMIT");
    const bool entrada = consultaTiponota->currentIndex() == static_cast<int>(TTipoNotaFiltro::Entrada);
    conexao.ExecSQL(
        "INSERT INTO TMANIFESTO (CHAVE, CNPJ, RAZAO_SOCIAL, IE, NUMERONF, SERIENF, VALOR, DATA_EMISSAO, DATA_RECIBO, "
        "PROTOCOLO, TIPO_NFE, SITUACAO_NFE, TIPO) VALUES (:CHAVE, :CNPJ, :RAZAO, :IE, :NUMERO, :SERIE, :VALOR, "
        ":EMISSAO, :RECIBO, :PROTOCOLO, :TIPO_NFE, :SITUACAO, 0)",
        {{"CHAVE", chave}, {"CNPJ", Texto(nota, "CPF_CNPJ")}, {"RAZAO", Texto(nota, "razaosocial")},
         {"IE", Texto(nota, "IE")}, {"NUMERO", Texto(nota, "NUMERONF")}, {"SERIE", Texto(nota, "NSERIE")},
         {"VALOR", nota.FieldByName("NTVNF").Value()}, {"EMISSAO", emissao.Value()}, {"RECIBO", emissao.Value()},
         {"PROTOCOLO", Texto(nota, "CPROTOCOLO")}, {"TIPO_NFE", entrada ? "SAÍDA" : "ENTRADA"},
         {"SITUACAO", rtl::Trim(Texto(nota, "CPROTCANCELAMENTO")).empty() ? "AUTORIZADO" : "CANCELADO"}});
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao registrar o manifesto: ") + e.what(), "Erro", {"OK"}, core::MessError);
  }
}

void TFormConsultaNFe::btnImportarClick() {
  if (ImportarManifesto) ImportarManifesto(this);
  // The search runs even without a callback, so the list is up to date whenever this returns.
  PesquisarNFe();
}

void TFormConsultaNFe::ImportarXmlClick() {
  const int handle = NotaAtual();
  if (handle == 0) {
    core::TExec::ShowMess("Favor selecionar pelo menos uma nota.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  const auto arquivo =
      EscolherArquivo(this, "OpenDialog1", QStringLiteral("Importar XML"), QStringLiteral("XML (*.xml)"), {}, false);
  if (!arquivo) return;
  // Read in binary so that the bytes reach ImportarXml unchanged, without line ends being
  // converted. A file that cannot be opened gives an empty text, which is handed on in the same
  // way.
  std::ifstream in(*arquivo, std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const TEnvioNota r = TRecuperacaoNFe(dmNFE_).ImportarXml(handle, texto);
  // On an error the row is not read again and only the message is shown; otherwise the search
  // returns to the note.
  if (r.Resultado == TResultadoEnvio::Erro) {
    core::TExec::ShowMess(r.Mensagem, "Erro", {"OK"}, core::MessError);
    return;
  }
  ReabrirNaNota(handle);
}

// Exports the whole list, not just the current note, into the folders XML and PDF. A note that
// fails is noted down and the rest go on; all failures are shown together at the end.
void TFormConsultaNFe::ExportarLoteClick() {
  db::TQuery& lista = dmNFE_.sqlConsultaNota;
  if (NotaAtual() == 0) {
    core::TExec::ShowMess("Favor selecionar pelo menos uma nota.", "Aviso", {"OK"}, core::MessAviso);
    return;
  }
  const auto escolhido = EscolherArquivo(this, "OpenDialog1", QStringLiteral("Selecione a Pasta Para Salvar"), {}, {},
                                         true, QStringLiteral("Notas"));
  if (!escolhido) return;
  namespace fs = std::filesystem;
  // The save dialog serves to pick a folder: the proposed name Notas is dropped and only its
  // parent is used. Choosing Notas inside a folder called Saida creates Saida/XML and Saida/PDF.
  const fs::path pasta = fs::path(*escolhido).parent_path();
  // The loop moves the cursor of the shared query, so the current note is remembered and located
  // again afterwards; otherwise the screen would stay at the end of the list.
  const int atual = NotaAtual();
  std::vector<std::string> erros;
  try {
    ui::WaitWindow espera(QStringLiteral("Exportando XML e PDF..."));
    fs::create_directories(pasta / "XML");
    fs::create_directories(pasta / "PDF");
    nfe::TFiscNFe& componente = dmNFE_.FiscNFe1;
    dmNFE_.FiscNFeDANFEFR1->ExibeDadosDocReferenciados = ExibeDocs();
    for (lista.First(); !lista.Eof(); lista.Next()) {
      const std::string chave = rtl::OnlyDigits(Texto(lista, "CCHAVENFE"));
      // An access key has 44 digits. Rows without a complete one, such as notes not yet sent, are
      // passed over without being listed as errors.
      if (chave.size() != 44) continue;
      // The inner try keeps a failure to its own note, recorded under its key. The outer one
      // catches what prevents the whole export, such as a folder that cannot be created.
      try {
        // For a cancelled note only the cancellation XML is written, under a name of its own, and
        // no PDF is made.
        if (!rtl::Trim(Texto(lista, "CPROTCANCELAMENTO")).empty()) {
          GravarArquivo(pasta / "XML" / NomeArquivoDaChave("NFE_", chave, "-Cancelada.xml"),
                        Texto(lista, "XML_CANCELAMENTO"));
          continue;
        }
        // A downloaded note's full XML, else the note's own authorised one.
        const rtl::Variant baixado =
            dm_.Conexao.ExecScalar("SELECT XML_NOTA FROM TMANIFESTO WHERE CHAVE = :C", {{"C", chave}});
        std::string xml = baixado.IsNull() ? std::string() : baixado.AsString();
        // A NULL and a blank download are treated alike and give way to the note's own XML. If
        // that is blank too, the row is passed over.
        if (rtl::Trim(xml).empty()) xml = Texto(lista, "XML_RETORNO");
        if (rtl::Trim(xml).empty()) continue;
        // Loaded before anything is written, so an XML that the loading rejects leaves no file
        // behind.
        CarregarNotaAutorizada(componente, xml, chave);
        GravarArquivo(pasta / "XML" / NomeArquivoDaChave("NFE_", chave, ".xml"), xml);
        GerarPdfEm(dmNFE_, (pasta / "PDF" / NomeArquivoDaChave("NFE_", chave, ".pdf")).string(),
                   [&] { componente.NotasFiscais().ImprimirPDF(); });
      } catch (const std::exception& e) {
        erros.push_back(chave + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    erros.push_back(e.what());
  }
  if (lista.Locate("HANDLE", {atual})) dsPesquisaDataChange();
  if (!erros.empty())
    core::TExec::ShowMess("Notas não exportadas:\r\n" + rtl::Join(erros, "\r\n"), "Atenção", {"OK"}, core::MessAtencao);
}

void TFormConsultaNFe::btnGarantiaClick() {
  const db::TQuery& nota = dmNFE_.sqlConsultaNota;
  if (NotaAtual() == 0) return;
  const long long devolucao = rtl::StrToIntDef(Texto(nota, "NFGARANTIA_DEV"), 0);
  if (devolucao <= 0) return;
  // The filter carries only the HANDLE of the return note and leaves the rest at its defaults,
  // ignoring the search fields. The list is replaced by that result until the next ordinary search
  // applies those fields again.
  TFiltroNFe f;
  f.Handle = static_cast<int>(devolucao);
  invoicing::PesquisarNFe(dmNFE_.sqlConsultaNota, f);
  dsPesquisaDataChange();
  Paginas->setCurrentIndex(0);
}

void TFormConsultaNFe::Image6Click() {
  db::TQuery pessoas(dm_.Conexao, "sqlPesquisaCliente");
  // COALESCE makes a NULL in INATIVO count as active; without it the comparison would drop those
  // customers.
  std::string sql = "SELECT RAZAOSOCIAL, ID FROM CLIENTES WHERE COALESCE(INATIVO, 'N') <> 'S'";
  const int tipo = consultaTiponota->currentIndex();
  if (tipo == static_cast<int>(TTipoNotaFiltro::Saida)) sql += " AND TIPO_CAD = 1";
  if (tipo == static_cast<int>(TTipoNotaFiltro::Entrada)) sql += " AND TIPO_CAD = 2";
  pessoas.SetSQL(sql + " ORDER BY RAZAOSOCIAL");
  if (!registrations::PesquisarNoDialogo(dm_, pessoas, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Clientes"))) {
    EditCliente2->setFocus();
    return;
  }
  // The dialog leaves the query on the chosen row. Setting a filled code does not trigger the
  // clearing of the name, which the next line sets.
  EditCliente2->setText(Q(pessoas.FieldByName("ID").AsString()));
  NomeCliente2->setText(Q(pessoas.FieldByName("RAZAOSOCIAL").AsString()));
}

void TFormConsultaNFe::btnExcelClick() {
  const std::string dados = dm_.vCaminho.empty() ? rtl::DataFolder() : dm_.vCaminho;
  // The workbook goes to a fixed name in the data folder, so no file is asked for; EnviarLista
  // opens it once it is written.
  EnviarLista(static_cast<int>(report::TOutputKind::Xlsx), rtl::PathJoin(dados, "Notas.xlsx"));
}

void TFormConsultaNFe::btnImprimirClick() {
  const int forma =
      core::TExec::ShowMess("Forma de Emissão", "Pergunta", {"Impressora", "PDF", "Tela"}, core::MessPergunta);
  if (forma == 1) {
    const auto arquivo = EscolherArquivo(this, "SaveDialog1", QStringLiteral("Salvar PDF"), QStringLiteral("PDF (*.pdf)"),
                                         QStringLiteral("pdf"), true);
    if (!arquivo) return;  // no file chosen: nothing is written
    EnviarLista(static_cast<int>(report::TOutputKind::Pdf), *arquivo);
    return;
  }
  // PDF was handled above, so 0 prints and any other answer shows the report on the screen;
  // neither needs a file name.
  EnviarLista(static_cast<int>(forma == 0 ? report::TOutputKind::Printer : report::TOutputKind::Screen), {});
}

// Copies the list into memory, builds a landscape report around it and sends it to the chosen
// output. destino is a report::TOutputKind passed as an int and cast back below; arquivo is empty
// for the printer and the screen.
void TFormConsultaNFe::EnviarLista(int destino, const std::string& arquivo) {
  db::TQuery& lista = dmNFE_.sqlConsultaNota;
  if (NotaAtual() == 0) return;
  const int atual = NotaAtual();
  // The order here is the order of the cells in AddRow below: a column added or moved has to
  // change in both places, and in the layout table if it is to be printed.
  static const std::vector<std::pair<const char*, const char*>> kColunas = {
      {"CFOP", "CFOP"},           {"DDATAEMIT", "DT. EMISSÃO"},
      {"NUMERONF", "NÚMERO NF"},  {"NSERIE", "SÉRIE"},
      {"CCHAVENFE", "CHAVE"},     {"razaosocial", "FORNECEDOR/CLIENTE"},
      {"SITUACAO", "SITUAÇÃO"},   {"NTVNF", "TOTAL NF"}};
  std::vector<std::string> nomes;
  for (const auto& c : kColunas) nomes.emplace_back(c.first);
  auto notas = std::make_unique<report::TMemoryDataSource>(nomes);
  for (std::size_t i = 0; i < kColunas.size(); ++i) notas->SetLabel(static_cast<int>(i), kColunas[i].second);
  // The rows are copied so that the report does not depend on the shared query's cursor, which
  // goes back to the user's note right after the loop.
  for (lista.First(); !lista.Eof(); lista.Next()) {
    const db::TField& emissao = lista.FieldByName("DDATAEMIT");
    // A missing date stays empty, while a missing total becomes 0.0, so the sum in the summary has
    // a number in every row.
    notas->AddRow({Texto(lista, "CFOP"), emissao.IsNull() ? rtl::Variant() : rtl::Variant(emissao.AsDateTime()),
                   Texto(lista, "NUMERONF"), Texto(lista, "NSERIE"), Texto(lista, "CCHAVENFE"),
                   Texto(lista, "razaosocial"), Texto(lista, "SITUACAO"),
                   lista.FieldByName("NTVNF").IsNull() ? rtl::Variant(0.0)
                                                      : rtl::Variant(lista.FieldByName("NTVNF").AsFloat())});
  }
  if (lista.Locate("HANDLE", {atual})) dsPesquisaDataChange();

  registrations::TdmCadastros& cad = dmNFE_.Cadastros();
  // The company's row heads the report and may not have been read yet; it is opened once and left
  // open.
  if (!cad.Contribuinte.Active()) cad.Contribuinte.Open();
  const TLinha empresa(cad.Contribuinte);
  report::TReport rel;
  rel.Name = "ppReport1";
  rel.Page = report::TPageSetup::A4(report::TOrientation::Landscape);
  // Ownership passes to the report here, so notas is empty from this point on.
  rel.AddDataSet("Notas", std::move(notas));
  const std::string titulo = "Relatório NF-e de " + dt1->text().toStdString() + " até " + dt2->text().toStdString();
  rel.Title.Height = 30;
  rel.Title.AddText({0, 0, 200, 6}, "Empresa: " + empresa.T("RAZAOSOCIAL")).Font.Bold = true;
  rel.Title.AddText({0, 6, 120, 5}, "CNPJ   : " + empresa.T("CNPJ") + "   IE: " + empresa.T("IE"));
  rel.Title.AddText({200, 0, 84, 5}, rtl::FormatDateTime("'Emissão: 'dd/mm/yyyy hh:nn:ss", rtl::TDateTime::Now()));
  rel.Title.AddText({0, 14, 284, 7}, titulo).Font.Bold = true;
  struct TCol {
    const char* campo;
    const char* rotulo;
    double x, w;
    const char* formato;
  };
  // Each column starts where the one before ends: 0 + 14 gives 14, 14 + 22 gives 36, and so on up
  // to 256 + 28 = 284, the width of the title line. Widening one means moving those after it.
  const TCol cols[] = {{"CFOP", "CFOP", 0, 14, ""},
                       {"DDATAEMIT", "DT. EMISSÃO", 14, 22, "dd/mm/yyyy"},
                       {"NUMERONF", "NÚMERO NF", 36, 20, ""},
                       {"NSERIE", "SÉRIE", 56, 12, ""},
                       {"CCHAVENFE", "CHAVE", 68, 88, ""},
                       {"razaosocial", "FORNECEDOR/CLIENTE", 156, 70, ""},
                       {"SITUACAO", "SITUAÇÃO", 226, 30, ""},
                       {"NTVNF", "TOTAL NF", 256, 28, "###,###,##0.00"}};
  // The column titles in the rows' size, bold: each fits its column.
  for (const TCol& c : cols) {
    report::TTextElement& rotulo = rel.Title.AddText({c.x, 24, c.w, 5}, c.rotulo);
    rotulo.Font.Size = 8;
    rotulo.Font.Bold = true;
  }
  report::TSection& secao = rel.AddSection("Notas");
  secao.Detail.Height = 5;
  for (const TCol& c : cols) secao.Detail.AddField({c.x, 0, c.w, 5}, c.campo, c.formato).Font.Size = 8;
  rel.Summary.Height = 7;
  rel.Summary.AddText({200, 1, 50, 5}, "TOTAL").Font.Bold = true;
  // Placed at 256 with a width of 28, like the NTVNF column, so the total stands under the amounts
  // it adds up.
  rel.Summary.AddExpression({256, 1, 28, 5}, "Sum(NTVNF)", "###,###,##0.00").Font.Bold = true;

  report::TOutputRequest saida;
  saida.Kind = static_cast<report::TOutputKind>(destino);
  saida.FileName = arquivo;
  saida.Print.DocumentName = "Relatório NF-e";
  saida.Info.Title = saida.Kind == report::TOutputKind::Xlsx ? "Documento XLSX" : titulo;
  saida.Info.Author = "TrumoADM";
  try {
    report::SendReport(rel, saida);
    // Only the workbook is opened afterwards. If SendReport throws, this line is skipped and the
    // message below is shown instead.
    if (saida.Kind == report::TOutputKind::Xlsx) ui::OpenUrl(QUrl::fromLocalFile(Q(arquivo)).toString().toStdString());
  } catch (const std::exception& e) {
    core::TExec::ShowMess(e.what(), "Erro", {"OK"}, core::MessError);
  }
}

}  // namespace invoicing
