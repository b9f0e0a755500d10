/*
 * Runs the order desk for one order type: it lists the orders, loads the items of the current one
 * and starts the operations on it. Keys, buttons and shortcut labels lead to the same operations,
 * which act on the current row of pedido_.sqlPedido and usually end in Pesquisar, so the list
 * shows the result. That dataset and sqlItem belong to the Tdmpedido shared with the dialogs
 * opened here, so entry, alteration and payment stop the refresh timer first. pTipoPedido must be
 * set before FormShow, because PrepararModo derives title, columns and visible buttons from it and
 * Pesquisar filters by it.
 */
#include "sales/screens/FormConsultaPedido.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/Exec.h"
#include "core/screens/base/MolduraTela.h"
#include "core/Parametros.h"
#include "core/screens/base/PecasCadastro.h"
#include "core/dm.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "platform/ui/Seams.h"
#include "registrations/dmCadastros.h"
#include "registrations/screens/EditoresCadastro.h"
#include "registrations/screens/Formconsultapreco.h"
#include "platform/devices/FiscECF.h"
#include "platform/report/ReportOutput.h"
#include "platform/devices/CashDrawer.h"
#include "sales/ConversaoOrcamento.h"
#include "sales/CupomPedido.h"
#include "sales/InicioECF.h"
#include "sales/DocumentosPedido.h"
#include "sales/FechamentoPedido.h"
#include "sales/ListaPedidos.h"
#include "sales/screens/FormConfirmaPedido.h"
#include "sales/dmpedido.h"
#include "sales/screens/FormNovoPedido.h"
#include "sales/screens/FormConferenciaMesa.h"
#include "sales/screens/FormTransferenciaMesa.h"
#include "sales/screens/FormTroca.h"
#include "sales/screens/PecasPedido.h"

namespace sales {

namespace {

// Virtual-key codes of the keys the desk handles.
constexpr int kTeclaS = 83, kTeclaG = 71;
// Both are milliseconds: the list is reread every 20 s after the screen is shown, and every 10 s
// once an entry, alteration or payment has ended in FimDaEdicao.
constexpr int kRefresco = 20000, kRefrescoAposEdicao = 10000;
constexpr int kGrupoMovimento = 4;
// Function ids of the two document actions.
constexpr int kTagGerarNFe = 9506, kTagConvPrevenda = 9507;

// Shown by IniciarFiscal when CriarFiscECF yields no driver. The desk stays usable afterwards,
// with FiscECF1 left null.
constexpr const char* kSemImpressoraFiscal =
    "Impressora fiscal não disponível: esta estação não tem driver de impressora fiscal. Os pedidos serão "
    "fechados sem cupom fiscal, com o comprovante não fiscal. Para não ver este aviso, desligue \"Usa Cupom "
    "Fiscal no Pedido\" em Configurações → Parâmetros.";

// The entries of "Pesquisar por:" and what each searches.
struct TEntradaBusca {
  // UTF-8 text, so it must pass through QString::fromUtf8 before it reaches the combo box.
  const char* Texto;
  TBuscaPedido Busca;
};
// The order matters: PrepararModo selects index 3, which makes the customer's name the default
// search. An entry inserted before it would change that default.
constexpr TEntradaBusca kBuscasComuns[] = {{"N° do Pedido", TBuscaPedido::Pedido},
                                           {"ID do Cliente", TBuscaPedido::Cliente},
                                           {"CPF/CNPJ do Cliente", TBuscaPedido::CpfCnpj},
                                           {"Nome do Cliente", TBuscaPedido::Nome}};

using ui::DataDe;

// A label that runs its operation when clicked, as its key does.
class TRotuloAtalho : public QLabel {
public:
  // The operation is called without a check for emptiness, so a callable must be passed. The
  // object name lets the label be found from outside by name.
  TRotuloAtalho(const QString& texto, const char* nome, std::function<void()> clique, QWidget* pai)
      : QLabel(texto, pai), clique_(std::move(clique)) {
    setObjectName(QString::fromUtf8(nome));
    setCursor(Qt::PointingHandCursor);
    // Each shortcut in a box of its own, so that the row reads as keys.
    setStyleSheet(QStringLiteral("border: 1px solid #8c8c8c; border-radius: 3px; padding: 2px 4px;"));
  }

protected:
  // QLabel handles the event first; then a left-button release runs the operation, while other
  // buttons do nothing here.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) clique_();
  }

private:
  std::function<void()> clique_;
};

}  // namespace

// Creates the actions, then the widgets, then the timer and the replaceable hooks. The profile,
// the start date and the fiscal printer come last because they touch widgets or show messages.
// Nothing is listed yet: the first query waits for FormShow, when the opener has set the order
// type.
TFormConsultaPedido::TFormConsultaPedido(core::Tdm& dm, Tdmpedido& pedido, QWidget* parent)
    : TFormPadrao(dm, parent), pedido_(pedido) {
  SemTeclasDoFormulario();  // Enter in the search text searches
  // The actions must exist before MontarTela runs, since the buttons there are made from these
  // pointers.
  ActionManager1 = new core::TActionManager(this);
  acLancamento = ActionManager1->Add("acLancamento", QString::fromUtf8("LANÇAMENTO (F4)"), 69, kGrupoMovimento,
                                     [this](core::TAction&) { acLancamentoExecute(); });
  acalteracao = ActionManager1->Add("acalteracao", QString::fromUtf8("ALTERAÇÃO (F6)"), 70, kGrupoMovimento,
                                    [this](core::TAction&) { acalteracaoExecute(); });
  // This action gets no button in MontarTela. The entry screen reaches it through the
  // CancelarItemSalvo hook that NovoPedido sets.
  acCancelaItem = ActionManager1->Add("acCancelaItem", QStringLiteral("Cancelar Item"), 80, kGrupoMovimento,
                                      [this](core::TAction&) { acCancelaItemExecute(); });
  acFecharConta = ActionManager1->Add("acFecharConta", QStringLiteral("FECHAR CONTA (F5)"), 73, kGrupoMovimento,
                                      [this](core::TAction&) { acFecharContaExecute(); });
  // The three report openers are optional hooks. While one is unset, its menu entry does nothing.
  acRelVendas = ActionManager1->Add("acRelVendas", QString::fromUtf8("Relatório de Vendas"), 75, kGrupoMovimento,
                                    [this](core::TAction&) {
                                      if (AbrirRelVendas) AbrirRelVendas(this);
                                    });
  acRelComissao = ActionManager1->Add("acRelComissao", QString::fromUtf8("Relatório de Comissão"), 76,
                                      kGrupoMovimento, [this](core::TAction&) {
                                        if (AbrirRelComissao) AbrirRelComissao(this);
                                      });
  acRelaixas = ActionManager1->Add("acRelaixas", QStringLiteral("Relatório do Caixa"), 77, kGrupoMovimento,
                                   [this](core::TAction&) {
                                     if (AbrirRelCaixa) AbrirRelCaixa(this, pTipoPedido);
                                   });
  acDevolucao = ActionManager1->Add("acDevolucao", QString::fromUtf8("DEVOLUÇÃO (F7)"), 72, kGrupoMovimento,
                                    [this](core::TAction&) { acDevolucaoExecute(); });
  acTransferencia = ActionManager1->Add("acTransferencia", QString::fromUtf8("Transferência"), 81, kGrupoMovimento,
                                        [this](core::TAction&) { acTransferenciaExecute(); });
  acImprimirPedido = ActionManager1->Add("acImprimirPedido", QStringLiteral("IMPRIMIR PEDIDO (F8)"), 71,
                                         kGrupoMovimento, [this](core::TAction&) { acImprimirPedidoExecute(); });
  acLANCAMENTODESPESA = ActionManager1->Add("acLANCAMENTODESPESA", QString::fromUtf8("LANÇAMENTO DESPESAS"), 34,
                                            kGrupoMovimento, [this](core::TAction&) { acLANCAMENTODESPESAExecute(); });
  acCancelarPedido = ActionManager1->Add("acCancelarPedido", QStringLiteral("CANCELAR PEDIDO"), 74, kGrupoMovimento,
                                         [this](core::TAction&) { acCancelarPedidoExecute(); });
  acGerarNFe = ActionManager1->Add("acGerarNFe", QStringLiteral("Gerar NF-e"), kTagGerarNFe, kGrupoMovimento,
                                   [this](core::TAction&) { btnNfeClick(); });
  acConvPrevenda = ActionManager1->Add("acConvPrevenda", QString::fromUtf8("Conv. Pré-Venda"), kTagConvPrevenda,
                                       kGrupoMovimento, [this](core::TAction&) { btnPrevendaClick(); });
  MontarTela();

  // Created idle. FormShow starts it after the first search, so no tick comes before there is a
  // list to reread.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kRefresco);
  connect(Timer1, &QTimer::timeout, this, &TFormConsultaPedido::Timer1Timer);

  // A replaceable factory. The screen gets this form as its parent but is owned by the unique_ptr;
  // a Qt child that is destroyed first leaves its parent, so it is not deleted twice.
  CriarNovoPedido = [this] { return std::make_unique<TFormNovoPedido>(dm_, pedido_, this); };
  // The default sends a prepared document straight to the report output; replacing the hook
  // redirects what ImprimirDocumento produces.
  MostrarDocumento = [](report::TPreparedReport& documento) { report::SendPrepared(documento, {}); };

  // A profile that does not see closed orders sees only open, live ones.
  db::TQuery perfil(dm_.RESTDataBase);
  perfil.SetSQL("SELECT FLAG_PEDIDOF FROM PERFIL WHERE CODIGO = :CODIGO");
  perfil.ParamByName("CODIGO").SetAsInteger(dm_.RetornaPerfilUsuario(dm_.FIDUsuario));
  perfil.Open();
  // Hiding the boxes is enough to enforce this: they start unchecked, and Pesquisar then passes
  // false for both closed and cancelled orders.
  if (!perfil.IsEmpty() && perfil.FieldByName("FLAG_PEDIDOF").AsString() == "S") {
    chkFechados->hide();
    chkCancelados->hide();
  }
  // Must come before the next line, which reads the date this call fetched.
  dm_.LerDataHoje();
  const rtl::DateParts hoje = dm_.sqlDataHojedata().AsDateTime().DecodeDate();
  // No slot is tied to the calendar, so choosing another date changes nothing until the next
  // Pesquisar reads it.
  dtDataFiltro->setSelectedDate(QDate(hoje.year, hoje.month, hoje.day));
  dm_.CarregaImpressora();
  if (pedido_.FUsaECF) IniciarFiscal();
}

// The program has no fiscal printer driver: a coupon number may only come
// from a device that printed the coupon, so none is made up here.
std::function<std::unique_ptr<devices::TFiscECF>(core::Tdm&)> TFormConsultaPedido::CriarFiscECF =
    [](core::Tdm&) -> std::unique_ptr<devices::TFiscECF> { return nullptr; };

// Sets FiscECF1 and EcfEstacao together or leaves both null. The driver is held in a local until
// IniciarECF reports it active, so a printer that failed to start is released on return and later
// code can take a null FiscECF1 to mean that there is none.
void TFormConsultaPedido::IniciarFiscal() {
  std::unique_ptr<devices::TFiscECF> ecf = CriarFiscECF(dm_);
  if (!ecf) return Aviso(kSemImpressoraFiscal);
  const TInicioECF inicio = IniciarECF(dm_, *ecf, dm_.vCaminho + "/ECF.ini");
  // The message is shown whether or not the start succeeded, so an active printer can still come
  // with a notice.
  if (!inicio.Mensagem.empty()) Aviso(inicio.Mensagem);
  if (!inicio.Ativo) return;
  FiscECF1 = std::move(ecf);
  EcfEstacao = std::make_unique<TEcfEstacao>(inicio.Estacao);
}

// The timer is stopped first so that no refresh can run while the screen is being taken down.
TFormConsultaPedido::~TFormConsultaPedido() {
  Timer1->stop();
  PararRegistro();
}

// Builds the widgets and their connections once, for all order types. What depends on the type or
// on the parameters (visibility, captions, grid columns, search entries) is left to PrepararModo,
// which runs at each show.
void TFormConsultaPedido::MontarTela() {
  const core::TMoldura moldura = core::MontarMoldura(*this, "FormConsultaPedido", {1280, 768}, [this] { close(); });
  setWindowTitle(QStringLiteral("PEDIDOS"));
  LabelTitulo = moldura.Titulo;
  auto* corpo = new QHBoxLayout();
  corpo->setContentsMargins(6, 6, 6, 6);
  moldura.Layout->addLayout(corpo, 1);

  // The side column: the actions' buttons and the calendar.
  auto* lado = new QVBoxLayout();
  const core::TEstiloBotao estilo{40, true};
  // Creating a button does not place it. The column follows the addWidget calls, so printing,
  // return and transfer stand above the buttons added in the loop further down.
  auto* botaoLancar = core::NovoBotaoAcao(this, acLancamento, estilo);
  botaoLancar->setText(QStringLiteral("Lançar (F4)"));
  auto* botaoAlterar = core::NovoBotaoAcao(this, acalteracao, estilo);
  botaoAlterar->setText(QStringLiteral("Alterar (F6)"));
  auto* botaoFechar = core::NovoBotaoAcao(this, acFecharConta, estilo);
  botaoFechar->setText(QStringLiteral("Fechar Conta (F5)"));
  auto* botaoCancelar = core::NovoBotaoAcao(this, acCancelarPedido, estilo);
  botaoCancelar->setText(QStringLiteral("Cancelar"));
  // This button and those for return, transfer and expense are kept as members because
  // PrepararModo changes their caption or visibility by order type or hook.
  botaoImprimir_ = core::NovoBotaoAcao(this, acImprimirPedido, estilo);
  botaoImprimir_->setText(QStringLiteral("Imprimir (F8)"));
  lado->addWidget(botaoImprimir_);
  botaoDevolucao_ = core::NovoBotaoAcao(this, acDevolucao, estilo);
  botaoDevolucao_->setText(QString::fromUtf8("Devolução (F7)"));
  lado->addWidget(botaoDevolucao_);
  botaoTransferencia_ = core::NovoBotaoAcao(this, acTransferencia, estilo);
  botaoTransferencia_->setText(QString::fromUtf8("Transferência"));
  lado->addWidget(botaoTransferencia_);
  botaoDespesa_ = core::NovoBotaoAcao(this, acLANCAMENTODESPESA, estilo);
  botaoDespesa_->setText(QString::fromUtf8("Lançar Despesa"));
  auto* botaoNFe = core::NovoBotaoAcao(this, acGerarNFe, estilo);
  auto* botaoConverter = core::NovoBotaoAcao(this, acConvPrevenda, estilo);
  for (QToolButton* b : {botaoLancar, botaoAlterar, botaoFechar, botaoCancelar, botaoDespesa_, botaoNFe, botaoConverter})
    lado->addWidget(b);
  auto* relatorios = new QToolButton(this);
  relatorios->setObjectName(QStringLiteral("btnRelatorios"));
  relatorios->setText(QString::fromUtf8("Relatórios"));
  // InstantPopup opens the menu of the three reports on a plain click; the button has no operation
  // of its own.
  relatorios->setPopupMode(QToolButton::InstantPopup);
  btnImpContinuo = new QToolButton(this);
  btnImpContinuo->setObjectName(QStringLiteral("btnImpContinuo"));
  btnImpContinuo->setText(QStringLiteral("Imp. Continuo"));
  connect(btnImpContinuo, &QToolButton::clicked, this, &TFormConsultaPedido::btnImpContinuoClick);
  lado->addWidget(btnImpContinuo);
  for (core::TAction* relatorio : {acRelVendas, acRelComissao, acRelaixas}) relatorios->addAction(relatorio);
  lado->addWidget(relatorios);
  dtDataFiltro = new QCalendarWidget(this);
  dtDataFiltro->setObjectName(QStringLiteral("dtDataFiltro"));
  lado->addWidget(dtDataFiltro);
  lado->addStretch();
  corpo->addLayout(lado);

  auto* principal = new QVBoxLayout();
  corpo->addLayout(principal, 1);

  // The filter panel.
  auto* filtros = new QHBoxLayout();
  chkCancelados = new QCheckBox(QStringLiteral("Mostrar Pedidos Cancelados"), this);
  chkCancelados->setObjectName(QStringLiteral("chkCancelados"));
  chkFechados = new QCheckBox(QStringLiteral("Mostrar Pedidos Fechados"), this);
  chkFechados->setObjectName(QStringLiteral("chkFechados"));
  // The two boxes exclude each other, yet both may be off, which a radio group would not allow.
  // Clearing the other box fires its toggled signal with false, which does nothing, so the
  // handlers cannot loop.
  connect(chkCancelados, &QCheckBox::toggled, this, [this](bool marcado) {
    if (marcado) chkFechados->setChecked(false);
  });
  connect(chkFechados, &QCheckBox::toggled, this, [this](bool marcado) {
    if (marcado) chkCancelados->setChecked(false);
  });
  auto* grupoData = new QGroupBox(QStringLiteral("Filtro de Data"), this);
  auto* datas = new QHBoxLayout(grupoData);
  rbLancamento = new QRadioButton(QStringLiteral("Lançamento"), grupoData);
  rbLancamento->setObjectName(QStringLiteral("rbLancamento"));
  rbFechamento = new QRadioButton(QStringLiteral("Fechamento"), grupoData);
  rbFechamento->setObjectName(QStringLiteral("rbFechamento"));
  // One of the pair must start checked. Pesquisar reads rbFechamento alone and takes "not checked"
  // to mean the entry date.
  rbLancamento->setChecked(true);
  datas->addWidget(rbLancamento);
  datas->addWidget(rbFechamento);
  cbxPesquisa = new QComboBox(this);
  cbxPesquisa->setObjectName(QStringLiteral("cbxPesquisa"));
  txtPesquisa = NovoEditor(this, "txtPesquisa");
  ui::DigitarMaiusculas(txtPesquisa);
  connect(txtPesquisa, &QLineEdit::returnPressed, this, &TFormConsultaPedido::Pesquisar);
  auto* btnPesquisar = new QToolButton(this);
  btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
  btnPesquisar->setText(QStringLiteral("Pesquisar"));
  connect(btnPesquisar, &QToolButton::clicked, this, &TFormConsultaPedido::Pesquisar);
  filtros->addWidget(chkCancelados);
  filtros->addWidget(chkFechados);
  filtros->addWidget(grupoData);
  filtros->addWidget(NovoRotulo(this, QStringLiteral("Pesquisar por:")));
  filtros->addWidget(cbxPesquisa);
  filtros->addWidget(txtPesquisa, 1);
  filtros->addWidget(btnPesquisar);
  principal->addLayout(filtros);

  // The shortcut labels, each running its key's operation.
  auto* atalhos = new QHBoxLayout();
  atalhos->setSpacing(8);
  // Makes a click handler that feeds the key to FormKeyDown, so a label obeys the same conditions
  // as its key: the F12 label, for example, still asks for confirmation. The handled flag has no
  // use here and is dropped.
  const auto tecla = [this](int chave) {
    return [this, chave] {
      bool tratada = false;
      FormKeyDown(chave, Qt::NoModifier, tratada);
    };
  };
  atalhos->addWidget(new TRotuloAtalho(QStringLiteral("AJUDA - F1"), "lblAjuda", tecla(kF1), this));
  atalhos->addWidget(new TRotuloAtalho(QString::fromUtf8("CONSULTA PREÇO - F9"), "lblConsultaPreco", tecla(kF9), this));
  atalhos->addWidget(new TRotuloAtalho(QStringLiteral("RECEBIMENTO - F10"), "lblRecebimento", tecla(kF10), this));
  // Called directly, as is the Ctrl+S label below: the key helper passes no modifier, and
  // FormKeyDown would not take a plain G or S as these shortcuts.
  atalhos->addWidget(new TRotuloAtalho(QStringLiteral("ABRIR GAVETA - Ctrl+G"), "lblGaveta", [this] { AbrirGaveta(); }, this));
  lblSangria = new TRotuloAtalho(QStringLiteral("SANGRIA - Ctrl+S"), "lblSangria", [this] { Sangria(); }, this);
  atalhos->addWidget(lblSangria);
  lblAbrirCaixa = new TRotuloAtalho(QStringLiteral("ABRIR CAIXA - F3"), "lblAbrirCaixa", tecla(kF3), this);
  lblFecharCaixa = new TRotuloAtalho(QStringLiteral("FECHAR CAIXA - F12"), "lblFecharCaixa", tecla(kF12), this);
  atalhos->addWidget(lblAbrirCaixa);
  atalhos->addWidget(lblFecharCaixa);
  atalhos->addStretch();
  principal->addLayout(atalhos);
  // Starts hidden and empty; MostrarRequisitos decides at each show whether there is something to
  // say.
  LabelRequisitos = NovoRotulo(this, QString(), "LabelRequisitos");
  LabelRequisitos->setWordWrap(true);
  LabelRequisitos->setStyleSheet(QStringLiteral("background: #fff4c2; border: 1px solid #d9b400; padding: 4px;"));
  LabelRequisitos->hide();
  principal->addWidget(LabelRequisitos);

  // The grid's model sits directly on the shared sqlPedido, so the row current there is the order
  // that the operations act on.
  cxGrid = new core::TGridDados(new ui::TDataSetModel(&pedido_.sqlPedido, this), "cxGrid", this);
  cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The selection model belongs to the grid's current model, so this connection has to follow the
  // grid's construction and would be lost if another model were set.
  connect(cxGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { AcompanharSelecao(); });
  principal->addWidget(cxGrid, 1);
  LabelRegistros = NovoRotulo(this, QStringLiteral("Quantidade de Registros: 0000"), "LabelRegistros");
  principal->addWidget(LabelRegistros);
}

// The order counts: PrepararModo fills the search box and sets the title, Pesquisar then reads the
// box, and LabelTitulo copies the finished title. The timer starts last, when there is a list to
// refresh.
void TFormConsultaPedido::FormShow() {
  // The NF-e server check, only where the station names a server: its
  // outcome (and why it failed) is kept for the NF-e screens.
  ServidorNfe.LerConfiguracao(dm_.vCaminho);
  if (!ServidorNfe.Host.empty()) {
    const bool servidorNfe = ServidorNfe.Testar();
    // The hook is optional. On success it gets an empty reason, otherwise the failure text of the
    // test just run.
    if (MarcarServidorNfe) MarcarServidorNfe(servidorNfe, servidorNfe ? std::string() : ServidorNfe.Falha());
  }

  FPerfil = dm_.xPerfil;
  TFormPadrao::FormShow();
  PrepararModo();
  Pesquisar();
  LabelTitulo->setText(windowTitle());
  // Brings back the 20 s pace, since an earlier FimDaEdicao leaves the timer at 10 s.
  Timer1->setInterval(kRefresco);
  Timer1->start();
}

// Fits the screen to pTipoPedido and to the current parameters. It can run at each show because it
// clears the search box and replaces the grid columns as a whole instead of adding to them.
void TFormConsultaPedido::PrepararModo() {
  // An unknown type gives null, and the title falls back to "PEDIDOS".
  const TTipoPedido* tipo = TipoPedido(pTipoPedido);
  setWindowTitle(Q(tipo ? tipo->Titulo : "PEDIDOS"));
  {
    // Clearing and refilling would emit index changes for half-built contents; the blocker holds
    // them back until the block ends.
    const QSignalBlocker bloqueio(cbxPesquisa);
    cbxPesquisa->clear();
    for (const TEntradaBusca& e : kBuscasComuns)
      cbxPesquisa->addItem(QString::fromUtf8(e.Texto), static_cast<int>(e.Busca));
    // The plate and table entries go after the four common ones, so index 3 remains the customer's
    // name in every mode.
    if (pTipoPedido == "O")
      cbxPesquisa->addItem(QStringLiteral("Placa do Veiculo"), static_cast<int>(TBuscaPedido::Placa));
    if (pTipoPedido == "R")
      cbxPesquisa->addItem(QString::fromUtf8("N° da Mesa/Comanda"), static_cast<int>(TBuscaPedido::Mesa));
    cbxPesquisa->setCurrentIndex(3);
  }
  const core::TParametros params(dm_.ArquivoParams());
  // The shift option governs the three cash labels, and FormKeyDown later reads the visibility of
  // two of them to decide whether F3 and F12 work.
  const bool turno = params.Ligado(core::parametros::CAIXATURNOPV);
  lblAbrirCaixa->setVisible(turno);
  lblFecharCaixa->setVisible(turno);
  lblSangria->setVisible(turno);
  acFecharConta->SetVisivel(dm_.vFechaConta);
  MostrarRequisitos(turno);
  acGerarNFe->SetVisivel(pTipoPedido != "R");
  acConvPrevenda->SetVisivel(pTipoPedido == "D");
  // A workshop's budgets become service orders: its desk shows their vehicles too.
  const bool oficina = DestinoConversao(RamoDaEmpresa()).Tipo == "O";
  acConvPrevenda->setText(QString::fromUtf8(oficina ? "Conv. OS" : "Conv. Pré-Venda"));
  // Without the expense hook the button would do nothing, so it is hidden.
  botaoDespesa_->setVisible(static_cast<bool>(AbrirDespesa));
  btnImpContinuo->setVisible(pedido_.FFORMCONTINUO);
  // The restaurant desk moves lines between tables where the others take returns.
  botaoDevolucao_->setVisible(pTipoPedido != "R");
  botaoTransferencia_->setVisible(pTipoPedido == "R");
  botaoImprimir_->setText(pTipoPedido == "R" ? QString::fromUtf8("Imp. Conferência (F8)") : QStringLiteral("Imprimir (F8)"));

  // The columns are pushed in display order. A restaurant list begins with the table and shows no
  // order number; other types begin with the number.
  std::vector<core::TGridDados::TColuna> colunas;
  if (pTipoPedido == "R") colunas.push_back({"MESA", "Mesa", 8});
  if (pTipoPedido != "R") colunas.push_back({"ID", "Nº", 8});
  colunas.insert(colunas.end(), {{"DATA_CADASTRO", "Data Inc.", 16},
                                 {"CPF_CNPJ", "CPF/CNPJ", 16},
                                 {"NOME", "Nome", 30},
                                 {"FONE1", "Fone", 12},
                                 {"FONE2", "Celular", 12}});
  // Service orders show the vehicle columns in any company, budgets only where they convert to
  // service orders.
  if (pTipoPedido == "O" || (pTipoPedido == "D" && oficina))
    colunas.insert(colunas.end(), {{"PLACA", "Placa", 9}, {"MODELO", "Modelo", 14}, {"ANO", "Ano", 6}});
  colunas.insert(colunas.end(), {{"TOTAL", "Total", 10},
                                 {"COO", "Seq. Cupom", 8},
                                 {"DATA_PAG", "Data Pag.", 16},
                                 {"DATA_EMISSAO", "Data Cupom", 16},
                                 {"CANCELADO", "Cancelado", 6},
                                 {"Vendedor", "Vendedor", 16}});
  cxGrid->DefinirColunas(std::move(colunas));

  // An online terminal changes no order here: the actions themselves are off.
  for (core::TAction* acao :
       {acLancamento, acalteracao, acFecharConta, acCancelarPedido, acLANCAMENTODESPESA, acDevolucao, acTransferencia,
         acConvPrevenda})
    acao->SetBloqueio(core::TAction::TerminalOnline, dm_.TermOnline);
}

// Tells the user which parameters to turn on for the closing and shift features. Each disabled
// option adds a sentence, and a last one says where the settings are.
void TFormConsultaPedido::MostrarRequisitos(bool caixaTurno) {
  QStringList falta;
  if (!dm_.vFechaConta)
    falta << QString::fromUtf8("Para receber (fechar) os pedidos aqui, ligue \"Mostrar Botao Fechar Conta no Pedido\".");
  if (!caixaTurno)
    falta << QString::fromUtf8(
        "Para abrir e fechar o caixa do turno aqui (F3 / F12) e lançar sangrias, ligue \"Utilizar Caixa Turno no "
        "Pedido\".");
  // The count is taken before the closing sentence is added: two disabled options give size 2 and
  // the plural "Os dois ficam", one gives "Fica".
  if (!falta.isEmpty())
    falta << QString::fromUtf8(falta.size() == 2 ? "Os dois ficam" : "Fica")
                 + QString::fromUtf8(" em Configurações → Parâmetros, aba \"Parametros Gerais\".");
  LabelRequisitos->setText(falta.join(QLatin1Char(' ')));
  LabelRequisitos->setVisible(!falta.isEmpty());
}


// ======================================================================= list

void TFormConsultaPedido::Pesquisar() {
  // Collects the filter from the widgets and opens sqlPedido with it. It is the one place where
  // the widgets become a filter, so a changed box or date has no effect on the query until this
  // runs.
  TFiltroPedidos filtro;
  filtro.TipoPedido = pTipoPedido;
  filtro.Inicio = DataDe(dtDataFiltro->selectedDate());
  // The period runs from the calendar's date to today; there is no widget for the end.
  filtro.Fim = rtl::TDateTime::Today();
  filtro.PorFechamento = rbFechamento->isChecked();
  // Each combo entry carries its TBuscaPedido as an integer, so the search does not depend on the
  // entry's position or caption.
  filtro.Busca = static_cast<TBuscaPedido>(cbxPesquisa->currentData().toInt());
  filtro.Texto = S(txtPesquisa->text());
  filtro.Cancelados = chkCancelados->isChecked();
  filtro.Fechados = chkFechados->isChecked();
  try {
    AbrirListaPedidos(pedido_.sqlPedido, filtro);
  } catch (const std::invalid_argument& e) {
    // A filter that is refused shows its reason and returns, so the count and the items are not
    // refreshed for a search that did not take place.
    Aviso(e.what());
    return;
  }
  // The format pads to four digits: 7 records show as 0007, while 12345 keeps its five.
  LabelRegistros->setText(
      Q("Quantidade de Registros: " + rtl::FormatFloat("0000", static_cast<double>(pedido_.sqlPedido.RecordCount()))));
  // Called directly so that the items are reloaded even if the grid reports no change of row.
  AcompanharSelecao();
}

// Keeps sqlItem on the current order. It runs on each row change and after each search, and
// callers that move the cursor themselves rely on it too.
void TFormConsultaPedido::AcompanharSelecao() {
  db::TQuery& pedidos = pedido_.sqlPedido;
  db::TQuery& itens = pedido_.sqlItem;
  // With no order to follow, the items are closed so that those of an earlier order do not stay
  // behind.
  if (!pedidos.Active() || pedidos.IsEmpty()) {
    itens.Close();
    return;
  }
  itens.Close();
  // The item query is bound by both number and type of the order. It is closed first so that Open
  // runs again with the new values.
  itens.ParamByName("ID").SetAsInteger(pedidos.FieldByName("ID").AsInteger());
  itens.ParamByName("TIPO").SetAsString(pedidos.FieldByName("TIPO_PEDIDO").AsString());
  itens.Open();
}

// The result of Locate is not checked: if the order is no longer in the list, the items loaded are
// those of whichever row is current.
void TFormConsultaPedido::SelecionarPedido(long long id) {
  pedido_.sqlPedido.Locate("ID", {rtl::Variant(id)});
  AcompanharSelecao();
}

// Rereads the list while keeping the user's place. Nothing is refreshed while closed orders are
// shown. An error is swallowed, so a passing database failure does not interrupt the user with a
// message every few seconds.
void TFormConsultaPedido::Timer1Timer() {
  if (chkFechados->isChecked()) return;
  db::TQuery& pedidos = pedido_.sqlPedido;
  try {
    if (!pedidos.Active()) return;
    // Position is remembered by key and not by row number, because orders may have been added or
    // removed by the time the query reopens. Zero means there is nothing to return to.
    const long long id = pedidos.IsEmpty() ? 0 : pedidos.FieldByName("ID").AsInteger();
    db::TQuery& itens = pedido_.sqlItem;
    // An item is remembered only beyond the first row, because reopening starts at the first
    // anyway. With the cursor on row 3, its ITEM value is kept and located again below.
    const bool noPrimeiro = !itens.Active() || itens.IsEmpty() || itens.RecNo() <= 1;
    const long long item = noPrimeiro ? 0 : itens.FieldByName("ITEM").AsInteger();
    // Runs the query of the last search again. Filter widgets changed since then are not read
    // here.
    pedidos.Close();
    pedidos.Open();
    LabelRegistros->setText(
        Q("Quantidade de Registros: " + rtl::FormatFloat("0000", static_cast<double>(pedidos.RecordCount()))));
    // Must come before the item Locate, because it reopens sqlItem for the order and would lose
    // the item position.
    if (id > 0) SelecionarPedido(id);
    if (item > 0 && itens.Active()) itens.Locate("ITEM", {rtl::Variant(item)});
  } catch (const std::exception&) {
    // The next tick tries again.
  }
}

// ======================================================================= keys

void TFormConsultaPedido::FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled) {
  // The base form has first claim on the key, and one it handled goes no further. After that the
  // key is assumed handled, and the flag is taken back at the end if no case matched.
  TFormPadrao::FormKeyDown(Key, Shift, Handled);
  if (Handled) return;
  Handled = true;
  // Without Ctrl these letters fall through to the switch and end as not handled, so they remain
  // available for typing.
  if (Key == kTeclaS && (Shift & Qt::ControlModifier)) return Sangria();
  if (Key == kTeclaG && (Shift & Qt::ControlModifier)) return AbrirGaveta();
  switch (Key) {
    // The function keys trigger the actions instead of calling the methods, so a key and its
    // button take the same path.
    case kF4: acLancamento->trigger(); return;
    case kF6: acalteracao->trigger(); return;
    case kF5: acFecharConta->trigger(); return;
    case kF11: acCancelarPedido->trigger(); return;
    // F7 follows the button shown in this mode: transfer between tables for a restaurant, return
    // for the others.
    case kF7: (pTipoPedido == "R" ? acTransferencia : acDevolucao)->trigger(); return;
    case kF8: acImprimirPedido->trigger(); return;
    // Reopening has no button or label in MontarTela; F2 is the way to it on this screen.
    case kF2: ReabrirPedido(); return;
    case kF1:
      core::TExec::ShowMess("F5 - Fechar Conta\nF11 - Cancelar Pedido", "Aviso", {"OK"}, core::MessAviso);
      return;
    case kF9: {
      registrations::TFormconsultapreco consulta(dm_, this);
      if (dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0) consulta.resize(dm_.vLoginWidth, dm_.vLoginHeight);
      ui::ShowModal(consulta);
      // QryProduto is shared through dm_, so a filter left on by the price search would also
      // narrow the products for later users.
      dm_.QryProduto.SetFiltered(false);
      return;
    }
    case kF10:
      Recebimento();
      return;
    case kF3:
      // The label's visibility stands for the shift option set in PrepararModo. With the option
      // off, F3 and F12 do nothing but still count as handled.
      if (lblAbrirCaixa->isVisibleTo(this)) dm_.AbrirCaixa(dm_.FIDUsuario);
      return;
    case kF12:
      if (lblFecharCaixa->isVisibleTo(this) && Confirma("Confirma o fechamento do Caixa?"))
        dm_.FecharCaixa(dm_.FIDUsuario);
      return;
    default:
      break;
  }
  Handled = false;
}

// ======================================================================= actions

bool TFormConsultaPedido::CaixaDoTurnoAberto() {
  // Without the shift option no open register is demanded. A false result means the user has
  // already been told, so callers just return.
  if (!pedido_.FCaixaturnoPV) return true;
  if (dm_.GetCaixaAbertoDia(dm_.FIDUsuario) >= 1) return true;
  Aviso("Favor Abrir um Caixa!");
  return false;
}

bool TFormConsultaPedido::PerguntarMesa(std::string& mesa, const std::string& padrao) {
  // Cancelling and a blank answer both give false and leave mesa unchanged. An accepted answer is
  // trimmed, so " 12 " becomes "12".
  const std::optional<std::string> resposta = Perguntar(this, "informe o número da mesa", "Número da Mesa", padrao);
  if (!resposta || rtl::Trim(*resposta).empty()) return false;
  mesa = rtl::Trim(*resposta);
  return true;
}

std::unique_ptr<TFormNovoPedido> TFormConsultaPedido::NovoPedido(const std::string& operacao,
                                                                 const std::string& mesa) {
  // Prepares the entry screen for both uses: operation "I" for a new order, "A" for an existing
  // one. For "A" the caller must still set FID and load the header before showing it.
  std::unique_ptr<TFormNovoPedido> tela = CriarNovoPedido();
  if (dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0) tela->resize(dm_.vLoginWidth, dm_.vLoginHeight);
  tela->pOperacao = operacao;
  tela->FMesa = mesa;
  tela->pTipoPedido = pTipoPedido;
  // The hook holds this form's pointer, which is valid because callers show the screen modally and
  // destroy it before returning.
  tela->CancelarItemSalvo = [this] { acCancelaItem->trigger(); };
  return tela;
}

// Each exit of entry and alteration passes here, so that a stopped timer cannot stay stopped.
// Starting a running timer restarts its countdown, so the call also does no harm on exits before
// the stop.
void TFormConsultaPedido::FimDaEdicao() {
  Timer1->setInterval(kRefrescoAposEdicao);
  Timer1->start();
}

void TFormConsultaPedido::acLancamentoExecute() {
  dm_.LerDataHoje();
  if (!CaixaDoTurnoAberto()) return FimDaEdicao();
  txtPesquisa->clear();
  // A modal dialog keeps the event loop running, so without this a tick could close and reopen the
  // shared datasets under the entry screen.
  Timer1->stop();
  std::string mesa;
  if (pTipoPedido == "R" && !PerguntarMesa(mesa, "")) return FimDaEdicao();
  // cdsItem is shared as well; emptying it keeps lines of an earlier order out of the new one.
  pedido_.cdsItem.EmptyDataSet();
  std::unique_ptr<TFormNovoPedido> tela = NovoPedido("I", mesa);
  if (ui::ShowModal(*tela) == QDialog::Accepted) {
    // The new order is in the list only after the search, so the selection follows it. The payment
    // that may come next acts on the selected row, which is why both steps precede it.
    Pesquisar();
    SelecionarPedido(tela->FID);
    // A point-of-sale station goes straight on to the payment.
    if (pedido_.FPEDIDOPDV) acFecharConta->trigger();
  }
  FimDaEdicao();
}

void TFormConsultaPedido::acalteracaoExecute() {
  dm_.LerDataHoje();
  if (!CaixaDoTurnoAberto()) return FimDaEdicao();
  db::TQuery& pedidos = pedido_.sqlPedido;
  if (!pedidos.Active() || pedidos.IsEmpty()) {
    Aviso("Favor selecionar algum pedido!");
    return FimDaEdicao();
  }
  // A payment date or a coupon number is enough to make an order closed and bar its alteration.
  if (!pedidos.FieldByName("DATA_PAG").IsNull() || !pedidos.FieldByName("COO").IsNull()) {
    Aviso("Pedido já foi Fechado!");
    return FimDaEdicao();
  }
  Timer1->stop();
  std::string mesa;
  // The table is asked again with the present one as the default, so accepting it unchanged keeps
  // the order there. Cancelling gives up the alteration.
  if (pTipoPedido == "R" && !PerguntarMesa(mesa, pedidos.FieldByName("MESA").AsString())) return FimDaEdicao();

  std::unique_ptr<TFormNovoPedido> tela = NovoPedido("A", mesa);
  // The number and header are taken while sqlPedido still stands on the order.
  tela->FID = pedidos.FieldByName("ID").AsInteger();
  tela->CarregarCabecalho(pedidos);
  // Copied because the screen is destroyed before the list is searched again and the order
  // selected.
  const long long id = tela->FID;
  // The result is not used: the list is reread even after a cancelled alteration.
  ui::ShowModal(*tela);
  tela.reset();
  Pesquisar();
  SelecionarPedido(id);
  FimDaEdicao();
}

void TFormConsultaPedido::Sangria() {
  // Asks for an open register directly, whatever the shift option says, unlike CaixaDoTurnoAberto.
  // The success message appears only if the hook exists and reports true.
  if (dm_.GetCaixaAbertoDia(dm_.FIDUsuario) < 1) return Aviso("Favor Abrir um Caixa!");
  if (AbrirSangria && AbrirSangria(this)) Sucesso("Sangria Lançada com Sucesso");
}

void TFormConsultaPedido::Recebimento() {
  db::TQuery clientes(dm_.RESTDataBase, "sqlClientes");
  clientes.SetSQL("SELECT RAZAOSOCIAL, ID FROM CLIENTES WHERE TIPO_CAD = 1 ORDER BY RAZAOSOCIAL");
  // The search dialog works on this query and leaves it on the chosen customer, whose ID is read
  // below; false ends the operation without a choice.
  if (!registrations::PesquisarNoDialogo(dm_, clientes, {{"RAZAOSOCIAL", "Nome", 40}, {"ID", "Código", 8}},
                                         QStringLiteral("Pesquisa de Clientes")))
    return;
  // Refreshes the shared instalments dataset if it exists and is open. It runs before the receipt
  // screen, to start from current data, and after it, to pick up what was received.
  const auto atualizarParcelas = [] {
    if (registrations::dmCadastros && registrations::dmCadastros->TNOTADUPLICATA.Active())
      registrations::dmCadastros->TNOTADUPLICATA.Refresh();
  };
  atualizarParcelas();
  if (AbrirRecebimento) AbrirRecebimento(this, clientes.FieldByName("ID").AsInteger());
  atualizarParcelas();
}

void TFormConsultaPedido::acLANCAMENTODESPESAExecute() {
  if (!AbrirDespesa) return;
  const std::int64_t caixa = dm_.GetCaixaAbertoDia(dm_.FIDUsuario);
  const std::optional<rtl::Currency> valor = AbrirDespesa(this, caixa);
  // The expense hook yields no value when nothing was entered. The fiscal printer records the
  // withdrawal only if coupons are in use, a printer was started and it is idle; otherwise the
  // method ends without printing.
  if (!valor || !pedido_.FUsaECF || !FiscECF1 || FiscECF1->Estado() != devices::TEstadoECF::estLivre) return;
  // The text carries the register number: register 12 gives "SANGRIA CX:12".
  FiscECF1->Sangria(valor->ToDouble(), "SANGRIA CX:" + std::to_string(caixa), "SANGRIA", "DINHEIRO");
}

// Opens the drawer by the route of the configured receipt printer. This method is also handed to
// the payment dialog as its drawer hook.
void TFormConsultaPedido::AbrirGaveta() {
  const std::string pulso(devices::kPulsoGaveta);
  switch (dm_.vModelo) {
    case 1: dm_.EnviarImpressaoPadrao({pulso}); return;
    case 2: dm_.DarumaFramework.iAcionarGaveta_DUAL_DarumaFramework(); return;
    // Model 3 writes to the drawer's own port when one is configured; otherwise the pulse goes
    // through the printer driver, with its length given explicitly.
    case 3:
      if (!pedido_.FImpressoraGaveta.empty())
        devices::AbrirGavetaNaPorta(pedido_.FImpressoraGaveta);
      else
        dm_.BematechMP2032.ComandoTX(pulso, static_cast<int>(pulso.size()));
      return;
    default: return;  // no receipt printer, no drawer
  }
}

void TFormConsultaPedido::btnImpContinuoClick() {
  if (!PedidoSelecionado("Favor selecionar um Pedido!")) return;
  db::TQuery& pedidos = pedido_.sqlPedido;
  // The document is read again from the database by number and type, so the print does not depend
  // on the columns or items loaded in the grid.
  dm_.EnviarImpressao(LinhasFormContinuo(LerDocumentoPedido(pedido_, pedidos.FieldByName("ID").AsInteger(),
                                                            pedidos.FieldByName("TIPO_PEDIDO").AsString())));
}

void TFormConsultaPedido::acCancelaItemExecute() { pedido_.CancelarItemAtual(); }

// Guards each use of the current row's fields. The caller supplies the text, which is shown before
// false is returned.
bool TFormConsultaPedido::PedidoSelecionado(const char* mensagem) {
  if (pedido_.sqlPedido.Active() && !pedido_.sqlPedido.IsEmpty()) return true;
  Aviso(mensagem);
  return false;
}

// Needs a current row, so callers test the selection first.
bool TFormConsultaPedido::PedidoFechado() const {
  const db::TQuery& pedidos = pedido_.sqlPedido;
  return !pedidos.FieldByName("DATA_PAG").IsNull() || !pedidos.FieldByName("COO").IsNull();
}

void TFormConsultaPedido::acFecharContaExecute() {
  if (!CaixaDoTurnoAberto()) return;
  if (!PedidoSelecionado("Favor selecionar um Pedido!")) return;
  if (PedidoFechado()) return Aviso("Pedido já foi Fechado!");
  db::TQuery& pedidos = pedido_.sqlPedido;
  const long long caixa = pedidos.FieldByName("ID_CAIXA").AsInteger();
  // An order tied to a register may be closed only by the user holding that register: one with
  // ID_CAIXA 7 is refused to a user whose open register is 9. Orders with no register, or a desk
  // without shifts, skip the test.
  if (caixa > 0 && pedido_.FCaixaturnoPV && caixa != dm_.GetCaixaAbertoDia(dm_.FIDUsuario))
    return Aviso("ESTE PEDIDO NÃO PERTENCE A SEU CAIXA!");
  // Stopped for the same reason as in entry: the payment dialog works on the shared datasets while
  // events go on.
  Timer1->stop();
  {
    TFormConfirmaPedido fechamento(dm_, pedido_, this);
    fechamento.FID = pedidos.FieldByName("ID").AsInteger();
    fechamento.pTipoPedido = pedidos.FieldByName("TIPO_PEDIDO").AsString();
    // The dialog borrows these pointers and does not own them. Both are null when no fiscal
    // printer was started.
    fechamento.FiscECF1 = FiscECF1.get();
    fechamento.EcfEstacao = EcfEstacao.get();
    fechamento.EscolherParcelas = EscolherParcelas;
    fechamento.AbrirGaveta = [this] { AbrirGaveta(); };
    ui::ShowModal(fechamento);
  }
  txtPesquisa->clear();
  // The timer and the list are restored whatever the outcome, since the order may have been
  // altered in the dialog even if it was not paid.
  FimDaEdicao();
  Pesquisar();
}

// Takes the company row with the lowest ID. An absent or null value gives 0, so DestinoConversao
// gets a number in any case.
int TFormConsultaPedido::RamoDaEmpresa() const {
  const rtl::Variant ramo = dm_.Conexao.ExecScalar("SELECT RAMO FROM CONTRIBUINTE ORDER BY ID LIMIT 1");
  return ramo.IsNull() ? 0 : static_cast<int>(ramo.AsInteger());
}

void TFormConsultaPedido::btnNfeClick() {
  // The selection is tested first, so its warning appears even when the NF-e hook is unset.
  if (!PedidoSelecionado("Favor selecionar um pedido!") || !GerarNFe) return;
  const db::TQuery& pedidos = pedido_.sqlPedido;
  GerarNFe(this, pedidos.FieldByName("ID").AsInteger(), pedidos.FieldByName("TIPO_PEDIDO").AsString());
}

void TFormConsultaPedido::btnPrevendaClick() {
  const TConversaoOrcamento destino = DestinoConversao(RamoDaEmpresa());
  const bool os = destino.Tipo == "O";
  // ShowMess returns the index of the chosen button, so 0 is "SIM" and any other result gives up
  // the conversion.
  if (core::TExec::ShowMess(os ? "Confirma a conversão de DAV para OS?" : "Confirma a conversão de DAV para Pré-venda?",
                            "Pergunta", {"SIM", "NÃO"}, core::MessPergunta) != 0)
    return;
  if (!PedidoSelecionado("Favor selecionar um pedido!")) return;
  const long long id = pedido_.sqlPedido.FieldByName("ID").AsInteger();
  // An empty text means the conversion may go ahead; otherwise it is the reason to show, and
  // nothing is converted.
  const std::string recusa = RecusaConversao(dm_.Conexao, id, destino);
  if (!recusa.empty()) return Aviso(recusa);
  long long numero = 0;
  try {
    // Declared outside the try because the final message needs the new number. A failure shows its
    // cause and returns before the list is searched.
    numero = ConverterOrcamento(dm_.Conexao, id, destino);
  } catch (const std::exception& e) {
    core::TExec::ShowMess(std::string("Erro ao converter DAV: ") + e.what(), "Erro", {"OK"}, core::MessError);
    return;
  }
  Pesquisar();
  Sucesso(std::string(os ? "OS número: " : "Prévenda número: ") + std::to_string(numero) + " gerada com sucesso!");
}

void TFormConsultaPedido::acCancelarPedidoExecute() {
  dm_.LerDataHoje();
  if (!CaixaDoTurnoAberto()) return;
  if (!PedidoSelecionado("Favor selecionar um Pedido!")) return;
  if (!Confirma("Atenção: Confirma o cancelamento do Pedido?")) return;
  try {
    // A refused cancellation is shown as a plain notice with its own text, other failures as
    // errors with a prefix. In both cases the list is reread afterwards.
    CancelarPedido(pedido_, pedido_.sqlPedido.FieldByName("ID").AsInteger(), pTipoPedido);
  } catch (const ERecusaEstorno& e) {
    Aviso(e.what());
  } catch (const std::exception& e) {
    Erro(std::string("Erro ao cancelar pedido: ") + e.what());
  }
  Pesquisar();
}

void TFormConsultaPedido::acDevolucaoExecute() {
  // Restaurant orders have no return; their F7 and button lead to the table transfer instead.
  if (pTipoPedido == "R") return;
  {
    // The inner block destroys the dialog before the list is reread, as in the transfer below.
    TFormTroca troca(dm_, pedido_, this);
    troca.pTipoPedido = pTipoPedido;
    ui::ShowModal(troca);
  }
  Pesquisar();
}

void TFormConsultaPedido::acTransferenciaExecute() {
  dm_.LerDataHoje();
  dm_.LerHoraHoje();
  {
    TFormTransferenciaMesa transferencia(dm_, pedido_, this);
    ui::ShowModal(transferencia);
  }
  Pesquisar();
}

void TFormConsultaPedido::acImprimirPedidoExecute() {
  dm_.LerDataHoje();
  dm_.LerHoraHoje();
  // The table check asks for its table, so it needs no selected order, unlike the document of the
  // other types.
  if (pTipoPedido == "R") {
    ImprimirConferenciaMesa();
    Pesquisar();
    return;
  }
  if (PedidoSelecionado("Favor selecionar um Pedido!")) ImprimirDocumento();
}

// Expects a selected order. It reads the document once, gathers the print options and picks the
// layout by order type: service orders, and budgets of a workshop, use PrepararRelOS, the rest
// PrepararRelPedido.
void TFormConsultaPedido::ImprimirDocumento() {
  db::TQuery& pedidos = pedido_.sqlPedido;
  const TDocumentoPedido documento =
      LerDocumentoPedido(pedido_, pedidos.FieldByName("ID").AsInteger(), pedidos.FieldByName("TIPO_PEDIDO").AsString());
  TOpcoesDocumento opcoes;
  opcoes.OcultarRegistro = pedido_.FOcultaCampos;
  opcoes.Validade = pedido_.FValidadeDAV;
  opcoes.Logo = dm_.vCaminhoLogo;
  opcoes.Impressao = rtl::TDateTime::Now();
  const bool oficina =
      dm_.RESTDataBase.StatementConnection()
          .ExecScalar("SELECT RAMO FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm_.EmpresaAtual()}})
          .AsInteger() == 4;
  report::TPreparedReport impresso;
  if (documento.TipoPedido == "O") {
    // Only service orders ask whether to print values; index 0 is "SIM". A workshop's budget keeps
    // the default of TOpcoesDocumento.
    opcoes.Valores = Pergunta("Deseja Imprimir Valores?", {"SIM", "NAO"}) == 0;
    impresso = PrepararRelOS(LerEmpresaDocumento(dm_), documento, opcoes);
  } else if (documento.TipoPedido == "D" && oficina) {
    impresso = PrepararRelOS(LerEmpresaDocumento(dm_), documento, opcoes);
  } else {
    impresso = PrepararRelPedido(LerEmpresaDocumento(dm_), documento, opcoes);
  }
  MostrarDocumento(impresso);
}

void TFormConsultaPedido::ImprimirConferenciaMesa() {
  // The company's own word for its tables becomes part of the prompt, after "Nº ".
  const std::string tipo =
      dm_.RESTDataBase.StatementConnection()
          .ExecScalar("SELECT TIPO_RESTAURANTE FROM CONTRIBUINTE WHERE ID = :ID", {{"ID", dm_.EmpresaAtual()}})
          .AsString();
  db::TQuery& pedidos = pedido_.sqlPedido;
  const std::string atual =
      pedidos.Active() && !pedidos.IsEmpty() ? pedidos.FieldByName("MESA").AsString() : std::string();
  // The current row's table is offered as the default, or an empty text when the list is empty.
  // Cancelling or leaving it blank ends here, before cdsItem is emptied.
  const std::optional<std::string> mesa = Perguntar(this, "Nº " + tipo, "Nº " + tipo, atual);
  if (!mesa || rtl::Trim(*mesa).empty()) return;
  // Cancelling this question does not stop the check: it counts as one person.
  const std::string pessoas = Perguntar(this, "Pessoas na mesa", "Pessoas na mesa", "1").value_or("1");
  pedido_.cdsItem.EmptyDataSet();
  TFormConferenciaMesa conta(dm_, pedido_, this);
  conta.FID = pedido_.GetIDMesa(rtl::Trim(*mesa));
  double numero = 0;
  // " 4 " is trimmed and gives 4, while text that is not a number gives 0.
  conta.FPessoas = rtl::TryStrToFloat(rtl::Trim(pessoas), numero) ? numero : 0;
  ui::ShowModal(conta);
}

void TFormConsultaPedido::ReabrirPedido() {
  // An open order is left alone without a message. PedidoFechado comes last because it reads the
  // current row, which the earlier tests establish.
  if (!pedido_.sqlPedido.Active() || pedido_.sqlPedido.IsEmpty() || !PedidoFechado()) return;
  if (!Confirma("Pedido já foi Fechado, Deseja Reabrir?")) return;
  try {
    // The namespace is needed: inside this method the plain name would find the member itself and
    // not the function that does the reopening.
    sales::ReabrirPedido(pedido_, pedido_.sqlPedido.FieldByName("ID").AsInteger(), pTipoPedido);
  } catch (const ERecusaEstorno& e) {
    Aviso(e.what());
  }
  Pesquisar();
}

}  // namespace sales
