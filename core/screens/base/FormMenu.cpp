/*
 * Runs the main window: login, side menu with its panels, the actions that open screens, and the
 * NF-e status line. The constructor builds the widgets, then one action per row of AcoesMenu(),
 * bound to buttons in the panels. FormShow logs a user in; from then on the open sqlContribuinte
 * record is shared by the status, city and rule methods, and an inactive query means nobody has
 * logged in yet. AplicarRegras turns that record and the station's parameters into hidden or
 * blocked actions. ExecutarAcao carries out the row behind a triggered action, and AbrirTela gets
 * screens by name from the factories in servicos_.Telas.
 */
#include "core/screens/base/FormMenu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/Exec.h"
#include "core/ExportacaoBalanca.h"
#include "core/screens/base/FormLogin.h"
#include "core/Parametros.h"
#include "core/dm.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Controles.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Seams.h"
#include "platform/ui/Textos.h"

namespace core {

namespace {

// The intervals are in milliseconds, as QTimer takes them: 1 second, 10 minutes and 2 hours for
// these three.
constexpr int kIntervaloRelogio = 1000;
constexpr int kIntervaloMemoria = 600000;
constexpr int kIntervaloClima = 7200000;
// How often the company record is compared with the database's, which other
// terminals change.
constexpr int kIntervaloEmpresa = 15000;
constexpr int kLarguraMenu = 220;
constexpr int kLarguraSubMenu = 300;

QLabel* Rotulo(const char* nome, QWidget* pai, int tamanho = 14, bool negrito = false) {
  auto* rotulo = new QLabel(pai);
  rotulo->setObjectName(nome);
  QFont fonte = rotulo->font();
  fonte.setPixelSize(tamanho);
  fonte.setBold(negrito);
  rotulo->setFont(fonte);
  return rotulo;
}

QToolButton* BotaoBarra(const QString& texto, const char* nome, QWidget* pai) {
  auto* botao = new QToolButton(pai);
  botao->setObjectName(nome);
  botao->setText(texto);
  botao->setAutoRaise(true);
  botao->setFocusPolicy(Qt::NoFocus);
  botao->setMinimumSize(34, 28);
  botao->setCursor(Qt::PointingHandCursor);
  return botao;
}

// A plain picture of a person for the user switch.
QPixmap FiguraUsuario(int lado) {
  QPixmap figura(lado, lado);
  figura.fill(Qt::transparent);
  QPainter pintor(&figura);
  pintor.setRenderHint(QPainter::Antialiasing);
  pintor.setPen(Qt::NoPen);
  pintor.setBrush(QColor(255, 255, 255, 220));
  pintor.drawEllipse(QRectF(lado * 0.32, lado * 0.1, lado * 0.36, lado * 0.36));
  // drawPie counts in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse. For
  // 64 pixels the ellipse runs from 33.3 to 84.5, past the picture, but the drawn half ends at
  // 58.9.
  pintor.drawPie(QRectF(lado * 0.14, lado * 0.52, lado * 0.72, lado * 0.8), 0, 180 * 16);
  return figura;
}

// Helps to keep a service or exception message on one line of the status label. Just the pair of
// carriage return and line feed is replaced; a lone line feed stays.
QString SemQuebras(const std::string& texto) {
  return ui::Q(rtl::ReplaceAll(texto, "\r\n", " "));
}

// Buttons go before the closing stretch of their list.
void Acrescentar(QWidget* painel, QWidget* botao) {
  QWidget* lista = painel;
  // A submenu panel is a scroll area whose inner widget holds the list; the side menu holds its
  // list directly.
  if (auto* area = qobject_cast<QScrollArea*>(painel)) lista = area->widget();
  // Relies on each list having a vertical box layout whose last item is the stretch: the cast is
  // not checked, and count() - 1 is the place just before that stretch.
  auto* layout = static_cast<QVBoxLayout*>(lista->layout());
  layout->insertWidget(layout->count() - 1, botao);
}

QToolButton* NovoBotao(QWidget* painel, const QString& nome) {
  auto* botao = new QToolButton(painel);
  botao->setObjectName(nome);
  botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
  botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  botao->setMinimumHeight(34);
  botao->setAutoRaise(true);
  botao->setFocusPolicy(Qt::NoFocus);
  botao->setCursor(Qt::PointingHandCursor);
  Acrescentar(painel, botao);
  return botao;
}

}  // namespace

TFormMenu::TFormMenu(Tdm& dm, TMenuServices servicos, QWidget* parent)
    : TFormPadrao(dm, parent),
      sqlContribuinte(dm.RESTDataBase, "sqlContribuinte"),
      servicos_(std::move(servicos)) {
  setObjectName("FormMenu");
  setWindowTitle(QStringLiteral("Trumo ADM"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  resize(1280, 768);
  // The order matters: CriarAcoes puts its buttons into panels that CriarTela makes.
  CriarTela();
  CriarAcoes();
  // Sets the text alone; AbrirContribuinte binds the company and opens the query. Until then
  // Active() is false, which several methods take to mean that nobody has logged in.
  sqlContribuinte.SetSQL("SELECT * FROM CONTRIBUINTE WHERE ID = :ID");
  // A saved company or station setting reshapes the open menu at once.
  avisoAlteracao_ = dm.AoAlterar([this](Tdm::TAlteracao alteracao) {
    AplicarAlteracao(alteracao == Tdm::TAlteracao::Empresa);
  });

  TimerDataHora = new QTimer(this);
  TimerDataHora->setObjectName("TimerDataHora");
  TimerDataHora->setInterval(kIntervaloRelogio);
  connect(TimerDataHora, &QTimer::timeout, this, &TFormMenu::TimerDataHoraTimer);
  TimerDataHora->start();
  TimerMemoria = new QTimer(this);
  TimerMemoria->setObjectName(QStringLiteral("TimerMemória"));
  TimerMemoria->setInterval(kIntervaloMemoria);
  connect(TimerMemoria, &QTimer::timeout, this, &TFormMenu::TimerMemoriaTimer);
  TimerMemoria->start();
  TimerClima = new QTimer(this);
  TimerClima->setObjectName("TimerClima");
  TimerClima->setInterval(kIntervaloClima);
  connect(TimerClima, &QTimer::timeout, this, &TFormMenu::TimerClimaTimer);
  TimerEmpresa = new QTimer(this);
  TimerEmpresa->setObjectName("TimerEmpresa");
  TimerEmpresa->setInterval(kIntervaloEmpresa);
  connect(TimerEmpresa, &QTimer::timeout, this, &TFormMenu::TimerEmpresaTimer);
  TimerEmpresa->start();

  // Maximised: the desktop's work area, not the whole screen.
  if (QScreen* tela = screen()) setGeometry(tela->availableGeometry());
  FPerfil = dm.xPerfil;
  TimerDataHoraTimer();
}

TFormMenu::~TFormMenu() { PararRegistro(); }

// ---------------------------------------------------------------- layout

void TFormMenu::CriarTela() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* topo = new QWidget(this);
  topo->setObjectName("PanelTopo");
  topo->setAutoFillBackground(true);
  topo->setPalette(QPalette(QColor(32, 32, 32)));
  topo->setFixedHeight(34);
  auto* topoLayout = new QHBoxLayout(topo);
  topoLayout->setContentsMargins(12, 0, 4, 0);
  LabelTitulo = Rotulo("LabelTitulo", topo, 14, true);
  LabelEmpresa = Rotulo("LabelEmpresa", topo, 14);
  for (QLabel* rotulo : {LabelTitulo, LabelEmpresa}) {
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, Qt::white);
    rotulo->setPalette(paleta);
  }
  btnAjuda = BotaoBarra(QStringLiteral("?"), "btnAjuda", topo);
  btnMinimizar = BotaoBarra(QStringLiteral("─"), "btnMinimizar", topo);
  btnFechar = BotaoBarra(QStringLiteral("X"), "btnFechar", topo);
  topoLayout->addWidget(LabelTitulo);
  topoLayout->addSpacing(24);
  topoLayout->addWidget(LabelEmpresa);
  topoLayout->addStretch();
  for (QToolButton* botao : {btnAjuda, btnMinimizar, btnFechar}) topoLayout->addWidget(botao);
  raiz->addWidget(topo);

  PanelSuperior = new QWidget(this);
  PanelSuperior->setObjectName("PanelSuperior");
  PanelSuperior->setAutoFillBackground(true);
  PanelSuperior->setFixedHeight(96);
  auto* superior = new QHBoxLayout(PanelSuperior);
  superior->setContentsMargins(16, 8, 16, 8);
  imgUsuario = new QToolButton(PanelSuperior);
  imgUsuario->setObjectName("imgUsuario");
  imgUsuario->setIcon(FiguraUsuario(64));
  imgUsuario->setIconSize(QSize(64, 64));
  imgUsuario->setAutoRaise(true);
  imgUsuario->setFocusPolicy(Qt::NoFocus);
  imgUsuario->setCursor(Qt::PointingHandCursor);
  imgUsuario->setToolTip(QStringLiteral("Trocar Usuário"));
  auto* usuario = new QVBoxLayout();
  LabelUsuario = Rotulo("LabelUsuario", PanelSuperior, 18, true);
  LabelPerfil = Rotulo("LabelPerfil", PanelSuperior, 14);
  usuario->addStretch();
  usuario->addWidget(LabelUsuario);
  usuario->addWidget(LabelPerfil);
  usuario->addStretch();
  auto* relogio = new QVBoxLayout();
  LabelHora = Rotulo("LabelHora", PanelSuperior, 26, true);
  LabelData = Rotulo("LabelData", PanelSuperior, 13);
  LabelCidade = Rotulo("LabelCidade", PanelSuperior, 13);
  for (QLabel* rotulo : {LabelHora, LabelData, LabelCidade}) {
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    relogio->addWidget(rotulo);
  }
  PanelLogo = new QWidget(PanelSuperior);
  PanelLogo->setObjectName("PanelLogo");
  PanelLogo->setAutoFillBackground(true);
  PanelLogo->setFixedSize(170, 78);
  auto* logo = new QVBoxLayout(PanelLogo);
  logo->setContentsMargins(6, 4, 6, 4);
  ImageLogo = new QLabel(PanelLogo);
  ImageLogo->setObjectName("ImageLogo");
  ImageLogo->setAlignment(Qt::AlignCenter);
  logo->addWidget(ImageLogo);
  btnMenu = new QToolButton(PanelSuperior);
  btnMenu->setObjectName("btnMenu");
  btnMenu->setText(QStringLiteral("Menu"));
  btnMenu->setMinimumSize(80, 48);
  btnMenu->setFocusPolicy(Qt::NoFocus);
  btnMenu->setCursor(Qt::PointingHandCursor);
  superior->addWidget(btnMenu);
  superior->addSpacing(12);
  superior->addWidget(imgUsuario);
  superior->addLayout(usuario);
  superior->addStretch();
  superior->addLayout(relogio);
  superior->addSpacing(16);
  superior->addWidget(PanelLogo);
  raiz->addWidget(PanelSuperior);

  auto* centro = new QWidget(this);
  auto* grade = new QGridLayout(centro);
  grade->setContentsMargins(0, 0, 0, 0);
  ImageFundo = new QLabel(centro);
  ImageFundo->setObjectName("ImageFundo");
  // Together with the ignored size policy this stretches the picture over the centre and keeps its
  // own size from deciding the layout.
  ImageFundo->setScaledContents(true);
  ImageFundo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ImageFundo->setStyleSheet(QStringLiteral("#ImageFundo { background: #5b6670; }"));
  grade->addWidget(ImageFundo, 0, 0);
  // Shares the grid cell of the picture, so the menus lie over it; being created later, it is on
  // top.
  auto* sobre = new QWidget(centro);
  auto* sobreLayout = new QHBoxLayout(sobre);
  sobreLayout->setContentsMargins(0, 0, 0, 0);
  sobreLayout->setSpacing(0);

  spMenu = new QWidget(sobre);
  spMenu->setObjectName("spMenu");
  spMenu->setAutoFillBackground(true);
  spMenu->setFixedWidth(kLarguraMenu);
  auto* menu = new QVBoxLayout(spMenu);
  menu->setContentsMargins(0, 12, 0, 12);
  QLabel* controles = Rotulo("LabelControles", spMenu, 13, true);
  controles->setText(QStringLiteral("  Controles"));
  menu->addWidget(controles);
  menu->addStretch();
  paineis_[TPainelMenu::Lateral] = spMenu;

  // Must exist before the CriarPainel calls, which add their scroll areas to it.
  spSubMenu = new QStackedWidget(sobre);
  spSubMenu->setObjectName("spSubMenu");
  spSubMenu->setAutoFillBackground(true);
  spSubMenu->setFixedWidth(kLarguraSubMenu);
  barra_cadastros = CriarPainel(TPainelMenu::Cadastros);
  barra_estoque = CriarPainel(TPainelMenu::Estoque);
  barra_movimento = CriarPainel(TPainelMenu::Movimento);
  barra_financeiro = CriarPainel(TPainelMenu::Financeiro);
  barra_relatorios = CriarPainel(TPainelMenu::Relatorios);
  barra_config = CriarPainel(TPainelMenu::Configuracoes);
  sobreLayout->addWidget(spMenu);
  sobreLayout->addWidget(spSubMenu);
  sobreLayout->addStretch();
  grade->addWidget(sobre, 0, 0);
  raiz->addWidget(centro, 1);

  auto* barra = new QWidget(this);
  barra->setObjectName("PanelBarra");
  barra->setAutoFillBackground(true);
  barra->setFixedHeight(4);
  raiz->addWidget(barra);
  auto* inferior = new QWidget(this);
  inferior->setObjectName("PanelInferior");
  inferior->setMinimumHeight(28);
  auto* inferiorLayout = new QHBoxLayout(inferior);
  inferiorLayout->setContentsMargins(12, 2, 12, 2);
  LabelStatusNFE = Rotulo("LabelStatusNFE", inferior, 12);
  // A long status (what to install, and where) wraps instead of widening the
  // window past the screen, which would push the clock and the close button
  // out of sight.
  LabelStatusNFE->setWordWrap(true);
  LabelStatusNFE->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LabelBoleto = Rotulo("LabelBoleto", inferior, 12);
  LabelBoleto->hide();
  LabelServer = Rotulo("LabelServer", inferior, 12);
  inferiorLayout->addWidget(LabelStatusNFE, 1);
  inferiorLayout->addSpacing(24);
  inferiorLayout->addWidget(LabelBoleto);
  inferiorLayout->addWidget(LabelServer);
  raiz->addWidget(inferior);

  spMenu->hide();
  spSubMenu->hide();

  // Goes through closeEvent, so this button asks the same question as a close from the window
  // system.
  connect(btnFechar, &QToolButton::clicked, this, &QWidget::close);
  connect(btnMinimizar, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(btnAjuda, &QToolButton::clicked, this, &TFormMenu::btnAjudaClick);
  connect(btnMenu, &QToolButton::clicked, this, &TFormMenu::btnMenuClick);
  connect(imgUsuario, &QToolButton::clicked, this, &TFormMenu::imgUsuarioClick);
}

QWidget* TFormMenu::CriarPainel(TPainelMenu painel) {
  // TPainelMenu::Lateral has no entry and at() would throw for it: the side menu is built in
  // CriarTela and entered in paineis_ there.
  static const std::map<TPainelMenu, const char*> kNomes = {
      {TPainelMenu::Cadastros, "barra_cadastros"},   {TPainelMenu::Estoque, "barra_estoque"},
      {TPainelMenu::Movimento, "barra_movimento"},   {TPainelMenu::Financeiro, "barra_financeiro"},
      {TPainelMenu::Relatorios, "barra_relatorios"}, {TPainelMenu::Configuracoes, "barra_config"}};
  auto* area = new QScrollArea(spSubMenu);
  area->setObjectName(kNomes.at(painel));
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* lista = new QWidget(area);
  auto* layout = new QVBoxLayout(lista);
  layout->setContentsMargins(0, 12, 0, 12);
  layout->setSpacing(2);
  // Acrescentar counts on this stretch being the last item; it also keeps the buttons together at
  // the top.
  layout->addStretch();
  area->setWidget(lista);
  spSubMenu->addWidget(area);
  paineis_[painel] = area;
  return area;
}

QWidget* TFormMenu::Painel(TPainelMenu painel) const {
  auto it = paineis_.find(painel);
  return it == paineis_.end() ? nullptr : it->second;
}

QToolButton* TFormMenu::VincularBotao(QWidget* painel, TAction* acao) {
  QToolButton* botao = NovoBotao(painel, QStringLiteral("btn_") + acao->objectName());
  // The default action gives the button its text, enabled state and click, but not its visibility,
  // hence the starting value and the connection that follow.
  botao->setDefaultAction(acao);
  botao->setVisible(acao->Visivel());
  connect(acao, &TAction::VisivelMudou, botao, &QWidget::setVisible);
  // The key is the action's own name: an action actX has a button named btn_actX, but Botao()
  // finds it as actX.
  botoes_[acao->objectName().toStdString()] = botao;
  return botao;
}

// For buttons with no action behind them: AplicarRegras does not reach them, and their clicks are
// connected by hand. Their key in botoes_ is the full object name.
QToolButton* TFormMenu::BotaoProprio(QWidget* painel, const char* nome, const QString& caption) {
  QToolButton* botao = NovoBotao(painel, QString::fromUtf8(nome));
  botao->setText(caption);
  botoes_[nome] = botao;
  return botao;
}

void TFormMenu::CriarAcoes() {
  ActionManager1 = new TActionManager(this, QStringLiteral("ActionManager1"));
  auto* menu = static_cast<QVBoxLayout*>(spMenu->layout());
  // The handlers set below keep a reference to the row, so the table must live at least as long as
  // the actions.
  for (const TAcaoMenu& definicao : AcoesMenu()) {
    TAction* acao = ActionManager1->Add(QString::fromUtf8(definicao.Nome),
                                        QString::fromUtf8(definicao.Caption), definicao.Tag,
                                        definicao.Grupo);
    // The action itself, also when a supervisor's release runs the copy.
    if (definicao.Faz != TFazMenu::Nada)
      acao->OnExecute = [this, &definicao, acao](TAction&) { ExecutarAcao(definicao, *acao); };
    // A row whose screen has no factory in servicos_.Telas keeps its action, but blocked under a
    // reason that AplicarRegras does not touch.
    if (definicao.Faz == TFazMenu::Tela && !servicos_.Telas.count(definicao.Nome))
      acao->SetBloqueio(TAction::SemTela, true);
    // The action exists all the same, so the rules and Acao() still find it; just the button is
    // left out.
    if (definicao.Regras & SemBotao) continue;
    // The entry that opens the settings panel starts the second group of the side menu. The
    // heading goes in just before its button, so side entries later in the table fall under it.
    if (definicao.Painel == TPainelMenu::Lateral && definicao.Alvo == TPainelMenu::Configuracoes) {
      auto* funcoes = Rotulo("LabelFuncoes", spMenu, 13, true);
      funcoes->setText(QStringLiteral("  Funções"));
      menu->insertWidget(menu->count() - 1, funcoes);
    }
    VincularBotao(Painel(definicao.Painel), acao);
  }

  btnConsultas = BotaoProprio(barra_estoque, "btnConsultas", QStringLiteral("Consultas"));
  btnBoletos = BotaoProprio(barra_financeiro, "btnBoletos", QStringLiteral("BOLETOS"));
  btnArquivosFiscais =
      BotaoProprio(barra_movimento, "btnArquivosFiscais", QStringLiteral("Arquivos Fiscais"));
  btnConsultas->setEnabled(servicos_.Telas.count("btnConsultas") > 0);
  btnArquivosFiscais->setEnabled(servicos_.Telas.count("btnArquivosFiscais") > 0);
  connect(btnConsultas, &QToolButton::clicked, this, [this] { AbrirTela("btnConsultas", 0); });
  connect(btnArquivosFiscais, &QToolButton::clicked, this,
          [this] { AbrirTela("btnArquivosFiscais", TelaCheia); });
  connect(btnBoletos, &QToolButton::clicked, this, &TFormMenu::btnBoletosClick);
}

TAction* TFormMenu::Acao(const char* nome) const {
  return ActionManager1->Find(QString::fromUtf8(nome));
}

QToolButton* TFormMenu::Botao(const char* nome) const {
  auto it = botoes_.find(nome);
  return it == botoes_.end() ? nullptr : it->second;
}

bool TFormMenu::PainelAberto(const QWidget* painel) const {
  // A stacked widget keeps its current page while hidden, so both tests are needed. isHidden()
  // tells whether the widget itself was hidden, and so gives the same answer while the window is
  // not on screen.
  return !spSubMenu->isHidden() && spSubMenu->currentWidget() == painel;
}

// ---------------------------------------------------------------- showing

void TFormMenu::showEvent(QShowEvent* event) {
  // The base form would start work at once; the menu waits for the message
  // loop, so that a cancelled first login can end it.
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, such as a restore after minimising, and must
  // not ask for the login again.
  if (event->spontaneous()) return;
  QTimer::singleShot(0, this, [this] { ExecutarFormShow(); });
}

void TFormMenu::FormShow() {
  CarregarFundo();
  dm_.vLoginHeight = height();
  dm_.vLoginWidth = width();
  LabelTitulo->setText(windowTitle());
  AplicarCores();
  ui::ArredondaComponentes(PanelLogo);
  spMenu->hide();
  spSubMenu->hide();

  bool entrou = false;
  try {
    entrou = Entrar();
  } catch (const std::exception& e) {
    // A login half done (its log row not written, the company not read)
    // must not leave the menu open with no permission checked.
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
    Terminar();
    return;
  }
  // A profile of 0 is taken as nobody logged in. So a cancelled first login ends the program,
  // while a cancelled change of user goes on with the user already in dm_.
  if (!entrou && dm_.xPerfil == 0) {
    Terminar();
    return;
  }
  // The actions are registered and checked on a worker thread; the rules
  // below change them at once on this thread.
  CarregarAcoesEmSegundoPlano();
  const TParametros parametros(dm_.ArquivoParams());
  // Needs the company record open, since the line of business comes from it; a successful Entrar
  // has opened it.
  AplicarRegras(parametros);
  // Not triggered here, because its check may still be under way: AcaoVerificada triggers it when
  // called with this action.
  if (parametros.Ligado(parametros::INFFINANCEIRA)) executarAoVerificar_ = Acao("actInfFinanceira");
  VerificarCertificado();
}

// Returns false on a cancelled login, before this method has changed any user data. After an
// accepted one it copies the user into dm_, reads the company and fills the labels; an exception
// on the way goes to FormShow, which ends the program.
bool TFormMenu::Entrar() {
  TFormLogin login(dm_, this);
  if (ui::ShowModal(login) != QDialog::Accepted) return false;
  // Belongs to the login form, so the fields are copied out while that form is still alive.
  // FEmpresa must be set before AbrirContribuinte, which uses it as the key.
  const db::TQuery& usuario = login.sqlUsuario;
  dm_.FIDUsuario = static_cast<int>(usuario.FieldByName("ID").AsInteger());
  dm_.FNomeUsuario = usuario.FieldByName("NOMEUSUARIO").AsString();
  dm_.FEmpresa = login.vIDEmpresa;
  dm_.xPerfil = static_cast<int>(usuario.FieldByName("ID_PERFIL").AsInteger());
  dm_.FNomePerfil = usuario.FieldByName("DESCRICAO").AsString();
  AbrirContribuinte();
  LabelEmpresa->setText(ui::Q(sqlContribuinte.FieldByName("NOMEFANTASIA").AsString()));
  dm_.Log("USUÁRIO ENTROU NO SISTEMA", 0, dm_.FIDUsuario, dm_.FNomeUsuario);
  FPerfil = dm_.xPerfil;
  LabelUsuario->setText(QStringLiteral("Olá! ") + ui::Q(dm_.FNomeUsuario));
  LabelPerfil->setText(QStringLiteral("Perfil: ") + ui::Q(dm_.FNomePerfil));
  const db::ConnectionParams& conexao = dm_.Conexao.Params();
  LabelServer->setText(QStringLiteral("Servidor: ") +
                       ui::Q(conexao.Engine == db::TEngine::SQLite ? conexao.Description()
                                                                  : conexao.Host));
  ConectarBoleto();
  TimerClimaTimer();
  return true;
}

// Runs for each change that dm announces. A company change rereads the record and refreshes what
// is shown from it; other changes need just the pictures and the rules.
void TFormMenu::AplicarAlteracao(bool empresa) {
  CarregarFundo();
  // Before the login there is no company or user to shape the menu for.
  if (!sqlContribuinte.Active()) return;
  if (empresa) {
    AbrirContribuinte();
    LabelEmpresa->setText(ui::Q(sqlContribuinte.FieldByName("NOMEFANTASIA").AsString()));
    TimerClimaTimer();
    // The NF-e status follows the company's NF-e page as soon as it is saved.
    VerificarCertificado();
    // So do the payment provider's credentials, without a new login.
    ConectarBoleto();
  }
  AplicarRegras(TParametros(dm_.ArquivoParams()));
}

void TFormMenu::ConectarBoleto() {
  // A missing service and one that returns nothing both hide the label; a returned text, even an
  // empty one, shows it.
  const std::optional<std::string> boleto =
      servicos_.ConectaGerencianet ? servicos_.ConectaGerencianet() : std::nullopt;
  if (boleto) LabelBoleto->setText(ui::Q(*boleto));
  LabelBoleto->setVisible(boleto.has_value());
}

void TFormMenu::AbrirContribuinte() {
  // Closing first makes the query run again, so the record is read anew even when the company is
  // the same.
  sqlContribuinte.Close();
  sqlContribuinte.ParamByName("ID").SetAsInteger(dm_.FEmpresa);
  sqlContribuinte.Open();
}

void TFormMenu::Terminar() {
  // Set first, so that a close on the way out passes FormCloseQuery without the question.
  FTerminado = true;
  hide();
  QCoreApplication::exit(0);
}

void TFormMenu::CarregarFundo() {
  // The station's own picture wins if its file exists; otherwise the splash path is used, which
  // may itself be empty.
  const std::string& fundo =
      !dm_.vFundoEstacao.empty() && std::filesystem::exists(dm_.vFundoEstacao) ? dm_.vFundoEstacao
                                                                              : dm_.vFundoSplash;
  QPixmap figura;
  if (!fundo.empty()) figura.load(ui::Q(fundo));
  // A picture that did not load is null and clears the label, leaving the grey background from its
  // style sheet.
  ImageFundo->setPixmap(figura);
  QPixmap logo;
  // A logo that is not set or does not load leaves the one shown before. The target of 158 x 70 is
  // the 170 x 78 panel less its margins of 6 and 4 on each side.
  if (!dm_.vCaminhoLogo.empty() && logo.load(ui::Q(dm_.vCaminhoLogo)))
    ImageLogo->setPixmap(
        logo.scaled(QSize(158, 70), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFormMenu::AplicarCores() {
  const QColor base = CorEstrutura();
  const QColor texto = CorTexto();
  for (const char* nome : {"PanelSuperior", "PanelBarra", "PanelLogo"}) {
    // Found by the object names given in CriarTela. The pointer is used unchecked, so a widget
    // renamed there must be renamed here too.
    auto* painel = findChild<QWidget*>(nome);
    QPalette paleta = painel->palette();
    paleta.setColor(QPalette::Window, base);
    painel->setPalette(paleta);
  }
  for (QLabel* rotulo : {LabelHora, LabelData, LabelCidade, LabelUsuario, LabelPerfil}) {
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, texto);
    rotulo->setPalette(paleta);
  }
  btnMenu->setStyleSheet(QStringLiteral("#btnMenu { color: %1; background: transparent;"
                                       " border: 1px solid %1; border-radius: 6px;"
                                       " font-weight: bold; }")
                             .arg(texto.name()));
  const QString listas =
      QStringLiteral("#spMenu, #spSubMenu, #spSubMenu QScrollArea,"
                     " #spSubMenu QScrollArea > QWidget > QWidget { background: #2b2b2b; }"
                     " QLabel { color: #d0d0d0; }"
                     " QToolButton { color: white; border: none; }"
                     " QToolButton:hover { background: %1; }"
                     " QToolButton:disabled { color: #777777; }")
          .arg(base.name());
  spMenu->setStyleSheet(listas);
  // arg() runs on the border rule alone; listas already has its colour filled in and is appended
  // afterwards.
  spSubMenu->setStyleSheet(
      QStringLiteral("#spSubMenu { border-left: 3px solid %1; }").arg(base.name()) + listas);
}

// Steps of the line of business, the station's settings and the order terminal.
void TFormMenu::AplicarRegras(const TParametros& parametros) {
  // The table is worked through anew on each run, so a later run undoes what an earlier one hid or
  // blocked. With ramo 3 and no order terminal, a row marked just SoRestaurante shows, one marked
  // just SoPosto or SoOficina hides, and HabilitadaSoPosto rows are blocked.
  const int ramo = static_cast<int>(sqlContribuinte.FieldByName("RAMO").AsInteger());
  const bool mapaGas = parametros.Ligado(parametros::MAPAGAS);
  const bool etiquetas = parametros.Ligado(parametros::USAETQ);
  const bool pedido = dm_.TelaPedido;

  const std::string mesa = rtl::Trim(sqlContribuinte.FieldByName("TIPO_RESTAURANTE").AsString());
  if (!mesa.empty()) Acao("actMesa")->setText(ui::Q(mesa));

  for (const TAcaoMenu& definicao : AcoesMenu()) {
    TAction* acao = Acao(definicao.Nome);
    // Each matching rule overwrites the one before, so a row with several of them follows the
    // last. The order terminal comes at the end because it may hide a row but must not bring one
    // back.
    bool visivel = true;
    if (definicao.Regras & SoPosto) visivel = ramo == 2;
    if (definicao.Regras & SoRestaurante) visivel = ramo == 3;
    if (definicao.Regras & SoOficina) visivel = ramo == 4;
    if (definicao.Regras & SoMapaGas) visivel = mapaGas;
    if (definicao.Regras & SoEtiquetas) visivel = etiquetas;
    if (pedido && (definicao.Regras & OcultaNoPedido)) visivel = false;
    acao->SetVisivel(visivel);
    // This rule blocks without hiding: the entry stays in its place but is held back unless ramo
    // is 2.
    acao->SetBloqueio(TAction::PorRamo, (definicao.Regras & HabilitadaSoPosto) && ramo != 2);
    // Hidden is not enough on an order terminal: a stored shortcut would still run it.
    acao->SetBloqueio(TAction::ModoPedido,
                      pedido && (definicao.Regras & (OcultaNoPedido | DesabilitadaNoPedido)));
  }
}

void TFormMenu::AcaoVerificada(TAction& Acao) {
  if (&Acao != executarAoVerificar_) return;
  // Cleared before the trigger, so the action starts once per FormShow even if it leads back here.
  executarAoVerificar_ = nullptr;
  Acao.trigger();
}

// ---------------------------------------------------------------- actions

void TFormMenu::ExecutarAcao(const TAcaoMenu& definicao, TAction& acao) {
  switch (definicao.Faz) {
    case TFazMenu::Painel:
      AbrirPainel(Painel(definicao.Alvo));
      return;
    case TFazMenu::Mensagem:
      TExec::ShowMess(definicao.Mensagem, "Aviso", {"OK"}, MessAviso);
      return;
    case TFazMenu::Exportacao:
      ExportarBalanca();
      return;
    case TFazMenu::Nada:
      return;
    case TFazMenu::Tela:
      break;
  }
  if (!(definicao.Regras & Balcao)) {
    AbrirTela(definicao.Nome, definicao.Regras);
    return;
  }
  // A desk is not opened twice; it is released again however it ends.
  struct TEmExecucao {
    TAction& acao;
    explicit TEmExecucao(TAction& a) : acao(a) { acao.SetBloqueio(TAction::EmExecucao, true); }
    ~TEmExecucao() { acao.SetBloqueio(TAction::EmExecucao, false); }
  } emExecucao(acao);
  // The block is already set at this point, since AbrirTela lets pending events run before the
  // screen appears and a second click could come in.
  AbrirTela(definicao.Nome, definicao.Regras);
}

void TFormMenu::AbrirPainel(QWidget* painel) {
  // Works as a switch: a closed submenu opens on the panel, the panel already shown closes it, and
  // another panel replaces the current one.
  if (spSubMenu->isHidden()) {
    spSubMenu->setCurrentWidget(painel);
    spSubMenu->show();
    spSubMenu->raise();
  } else if (spSubMenu->currentWidget() == painel) {
    spSubMenu->hide();
  } else {
    spSubMenu->setCurrentWidget(painel);
  }
}

void TFormMenu::AbrirTela(const std::string& nome, unsigned regras) {
  // The factory is looked up first, so an unknown name leaves the menus as they are. The screen
  // made from it belongs to this call: it lives through ShowModal and is deleted on return, also
  // after an exception.
  auto criar = servicos_.Telas.find(nome);
  if (criar == servicos_.Telas.end()) return;
  if (regras & VerificaCertificado) VerificarCertificado();
  FecharSubMenu();
  std::unique_ptr<QDialog> tela = criar->second(this);
  if (!tela) return;
  if ((regras & TelaCheia) && dm_.vLoginWidth > 0 && dm_.vLoginHeight > 0)
    tela->resize(dm_.vLoginWidth, dm_.vLoginHeight);
  ui::ShowModal(*tela);
}

void TFormMenu::FecharSubMenu() {
  spSubMenu->hide();
  spMenu->hide();
  // Lets the menus disappear from the screen before the caller goes on. Other waiting events are
  // delivered too, so callers must cope with clicks and timers running in between.
  QCoreApplication::processEvents();
}

void TFormMenu::btnMenuClick() {
  if (spMenu->isHidden()) {
    spMenu->show();
    spMenu->raise();
  } else {
    spMenu->hide();
  }
  // The submenu closes in both cases, so the side menu does not open with an old panel beside it.
  spSubMenu->hide();
}

void TFormMenu::imgUsuarioClick() { ExecutarFormShow(); }

void TFormMenu::btnBoletosClick() {
  TExec::ShowMess("Qual Arquivo Gerar?", "Pergunta", {"ARQ. REMESSA", "ARQ. RETORNO", "SAIR"},
                  MessPergunta);
}

void TFormMenu::btnAjudaClick() {
  // A help program that is not installed is not reported.
  QProcess::startDetached(ui::Q(rtl::PathJoin(dm_.vCaminho, "Suporte/Ajuda.exe")), {});
}

void TFormMenu::ExportarBalanca() {
  FecharSubMenu();
  const auto SalvarBal = ui::EscolherNoDisco(this, {.Modo = ui::TModoArquivo::Salvar,
                                                    .Filtro = QStringLiteral("Arquivo Texto (*.txt)"),
                                                    .Sufixo = QStringLiteral("txt"),
                                                    .Arquivo = QStringLiteral("CADTXT.txt"),
                                                    .Nome = QStringLiteral("SalvarBal")});
  if (!SalvarBal) return;
  const std::string& arquivo = *SalvarBal;
  TExportacaoBalanca::Gerar(dm_.RESTDataBase, arquivo);
  // Reached just when Gerar returned without an exception; a cancelled dialog has left the method
  // earlier with nothing written.
  TExec::ShowMess("Arquivo gerado com sucesso: " + arquivo, "Aviso", {"OK"}, MessConfirma);
}

// ---------------------------------------------------------------- certificate

void TFormMenu::VerificarCertificado() {
  // An error ends up in the status label and goes no further, so trouble with the certificate or
  // the service stops neither the login nor the opening of a screen.
  try {
    if (servicos_.NFe) servicos_.NFe->LerConfiguracao();
    // Read again so that the expiry date and the emission form tested next are the stored ones;
    // without a company there is nothing to read.
    if (dm_.FEmpresa != 0) AbrirContribuinte();
    AvisarValidadeCertificado();
    StatusNFe();
  } catch (const std::exception& e) {
    LabelStatusNFE->setText(QStringLiteral("Status NF-e: ") + SemQuebras(e.what()));
  }
}

void TFormMenu::AvisarValidadeCertificado() {
  if (!sqlContribuinte.Active() || sqlContribuinte.IsEmpty()) return;
  const db::TField& validade = sqlContribuinte.FieldByName("VALIDADE_CER");
  // A null and a zero date both count as no date and give no warning.
  if (validade.IsNull() || validade.AsDateTime().IsZero()) return;
  const rtl::TDateTime vence = validade.AsDateTime();
  const rtl::TDateTime agora = Agora();
  if (vence > agora) {
    // The cast drops the part of a day: 10.9 days left counts as 10 and warns, 11.0 does not, and
    // less than a day reads as 0.
    const int dias = static_cast<int>(vence - agora);
    if (dias <= 10)
      TExec::ShowMess("Seu Certificado Irá Vencer em " + std::to_string(dias) + " Dias", "Aviso",
                      {"OK"}, MessAviso);
  } else if (vence < agora) {
    TExec::ShowMess("Seu Certificado Expirou no Dia " + rtl::DateToStr(vence), "Aviso", {"OK"},
                    MessAviso);
  }
}

void TFormMenu::StatusNFe() {
  if (!servicos_.NFe) return;
  // With emission form 1 the label is set without asking the service for its status.
  if (sqlContribuinte.Active() &&
      sqlContribuinte.FieldByName("CERTIFICADO_FORMAEMISSAO").AsInteger() == 1) {
    servicos_.NFe->MarcarServidorNfe();
    LabelStatusNFE->setText(QStringLiteral("Status NF-e: Habilitado em Contingência"));
    return;
  }
  std::string motivo;
  // A false result leaves the label as it was.
  if (!servicos_.NFe->StatusServico(motivo)) return;
  servicos_.NFe->MarcarServidorNfe();
  LabelStatusNFE->setText(QStringLiteral("Status NF-e: ") +
                          (motivo.empty() ? QStringLiteral("Não Inicializado") : SemQuebras(motivo)));
}

// ---------------------------------------------------------------- timers and closing

void TFormMenu::TimerDataHoraTimer() {
  // The label shows no seconds, but ticking each second keeps it from lagging noticeably behind
  // when the minute changes.
  const rtl::TDateTime agora = Agora();
  LabelHora->setText(ui::Q(rtl::FormatDateTime("hh:mm", agora)));
  LabelData->setText(ui::Q(rtl::FormatDateTime("dddd, dd/mm/yyyy", agora)));
}

void TFormMenu::TimerMemoriaTimer() { TExec::TrimAppMemorySize(); }

void TFormMenu::TimerEmpresaTimer() {
  // Before the login there is no company shown.
  if (!sqlContribuinte.Active()) return;
  // Qt does not support exceptions leaving a slot, so they must end here.
  try {
    dm_.ConferirEmpresa();
  } catch (const std::exception&) {
    // The database is out of reach: the next tick or the next note tries again.
  }
}

void TFormMenu::TimerClimaTimer() {
  if (!sqlContribuinte.Active() || sqlContribuinte.IsEmpty()) return;
  const std::string cidade = sqlContribuinte.FieldByName("CIDADE").AsString();
  const std::string uf = sqlContribuinte.FieldByName("UF").AsString();
  LabelCidade->setText(ui::Q(rtl::JoinFilled({cidade, uf}, " - ")));
}

void TFormMenu::FormCloseQuery(bool& CanClose) {
  constexpr int kNao = 1;
  // After Terminar the question is skipped. Otherwise the answer is the index of the caption, and
  // index 1, Não, keeps the window open.
  CanClose = FTerminado ||
             TExec::ShowMess("Deseja sair do sistema?", "Pergunta", {"Sim", "Não"}, MessPergunta) != kNao;
}

void TFormMenu::closeEvent(QCloseEvent* event) {
  bool fechar = true;
  FormCloseQuery(fechar);
  if (!fechar) {
    event->ignore();
    return;
  }
  event->accept();
  // The screens kept hidden until the end must not keep the program running.
  QCoreApplication::quit();
}

}  // namespace core
