/*
 * Builds a frameless login dialog in code and turns a typed name or number plus a password into a
 * user row the caller can read. The constructor lays out the widgets, prepares both queries and
 * reads the company, while FormShow applies the sizes, pictures and colours held by the data
 * module. Keys and the button lead to btnEntrarClick, which rereads the company, waits out any
 * delay, checks the password and opens sqlUsuario before accepting. Refusals and errors leave the
 * dialog open for another try. The failure counter is a shared instance, so it outlives a single
 * dialog.
 */
#include "core/screens/base/FormLogin.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <exception>
#include <limits>

#include "core/Exec.h"
#include "core/PasswordHash.h"
#include "core/TentativasLogin.h"
#include "core/dm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"
#include "platform/ui/Controles.h"

namespace core {

namespace {

constexpr int kLarguraPadrao = 1024;
constexpr int kAlturaPadrao = 640;
constexpr int kLarguraPainel = 380;

// Indexed directly by the business kind, 0 to 4, so the order of the names matters; a new entry
// also needs the range test in FundoDoTipo widened.
constexpr const char* kFundos[] = {"LoginLoja.jpg", "LoginPosto.jpg", "LoginRest.jpg",
                                   "LoginOfic.jpg", "LoginFarm.jpg"};

// What is typed into the user field comes out in upper case.
class TMaiusculas : public QValidator {
public:
  using QValidator::QValidator;
  // Rewrites the text in place and accepts everything, so it converts without ever blocking a key;
  // the cursor position is left alone because the length normally stays the same.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

QPushButton* Botao(const QString& texto, const char* nome, QWidget* pai) {
  auto* botao = new QPushButton(texto, pai);
  botao->setObjectName(nome);
  // In a QDialog, push buttons are auto-default and Enter would click one; turning that off leaves
  // Enter to FormKeyPress.
  botao->setAutoDefault(false);
  botao->setMinimumHeight(38);
  botao->setCursor(Qt::PointingHandCursor);
  return botao;
}

}  // namespace

TFormLogin::TFormLogin(Tdm& dm, QWidget* parent)
    : TFormPadrao(dm, parent),
      sqlUsuario(dm.RESTDataBase, "sqlUsuario"),
      sqlEmpresa(dm.RESTDataBase, "sqlEmpresa") {
  setObjectName("FormLogin");
  setWindowTitle(QStringLiteral("Trumo ADM - Login"));
  // Without a system frame there is no title bar, so btnMinimizar and btnFechar below take over
  // its buttons.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  PanelEsquerdo = new QWidget(this);
  PanelEsquerdo->setObjectName("PanelEsquerdo");
  PanelEsquerdo->setFixedWidth(kLarguraPainel);
  PanelEsquerdo->setAutoFillBackground(true);
  auto* esquerdo = new QVBoxLayout(PanelEsquerdo);
  esquerdo->setContentsMargins(32, 32, 32, 32);
  esquerdo->setSpacing(10);

  ImageLogo = new QLabel(PanelEsquerdo);
  ImageLogo->setObjectName("ImageLogo");
  ImageLogo->setFixedHeight(110);
  ImageLogo->setAlignment(Qt::AlignCenter);
  LabelTitulo = new QLabel(PanelEsquerdo);
  LabelTitulo->setObjectName("LabelTitulo");
  LabelEmpresa = new QLabel(PanelEsquerdo);
  LabelEmpresa->setObjectName("LabelEmpresa");
  LabelEmpresa->setWordWrap(true);
  LabelLiberacao = new QLabel(PanelEsquerdo);
  LabelLiberacao->setObjectName("LabelLiberacao");
  LabelLiberacao->setWordWrap(true);
  LabelLiberacao->setAlignment(Qt::AlignCenter);
  LabelLiberacao->hide();
  for (QLabel* rotulo : {LabelTitulo, LabelEmpresa}) {
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    fonte.setPixelSize(rotulo == LabelTitulo ? 22 : 16);
    rotulo->setFont(fonte);
    rotulo->setAlignment(Qt::AlignCenter);
  }

  edtUsuario = new QLineEdit(PanelEsquerdo);
  edtUsuario->setObjectName("edtUsuario");
  edtUsuario->setPlaceholderText(QStringLiteral("Usuário"));
  edtUsuario->setValidator(new TMaiusculas(edtUsuario));
  edtSenha = new QLineEdit(PanelEsquerdo);
  edtSenha->setObjectName("edtSenha");
  edtSenha->setPlaceholderText(QStringLiteral("Senha"));
  edtSenha->setEchoMode(QLineEdit::Password);
  edtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  for (QLineEdit* campo : {edtUsuario, edtSenha}) campo->setMinimumHeight(36);

  btnEntrar = Botao(QStringLiteral("ENTRAR"), "btnEntrar", PanelEsquerdo);
  btnCancelar = Botao(QStringLiteral("CANCELAR"), "btnCancelar", PanelEsquerdo);

  esquerdo->addWidget(ImageLogo);
  esquerdo->addWidget(LabelTitulo);
  esquerdo->addWidget(LabelEmpresa);
  esquerdo->addWidget(LabelLiberacao);
  esquerdo->addSpacing(24);
  esquerdo->addWidget(edtUsuario);
  esquerdo->addWidget(edtSenha);
  esquerdo->addSpacing(12);
  esquerdo->addWidget(btnEntrar);
  esquerdo->addWidget(btnCancelar);
  esquerdo->addStretch();
  layout->addWidget(PanelEsquerdo);

  auto* direito = new QWidget(this);
  auto* direitoLayout = new QVBoxLayout(direito);
  direitoLayout->setContentsMargins(0, 0, 0, 0);
  auto* barra = new QHBoxLayout();
  barra->addStretch();
  btnMinimizar = new QToolButton(direito);
  btnMinimizar->setObjectName("btnMinimizar");
  btnMinimizar->setText(QStringLiteral("─"));
  btnFechar = new QToolButton(direito);
  btnFechar->setObjectName("btnFechar");
  btnFechar->setText(QStringLiteral("X"));
  for (QToolButton* b : {btnMinimizar, btnFechar}) {
    b->setAutoRaise(true);
    // Clicking these must not take the focus from the edit fields, since FormKeyPress decides what
    // Enter does from the focused widget.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(36, 30);
    barra->addWidget(b);
  }
  direitoLayout->addLayout(barra);
  Image3 = new QLabel(direito);
  Image3->setObjectName("Image3");
  Image3->setScaledContents(true);
  // Ignoring the size hint keeps a large picture from forcing the window wider; with scaled
  // contents it stretches to whatever space the layout leaves.
  Image3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  direitoLayout->addWidget(Image3, 1);
  layout->addWidget(direito, 1);

  connect(btnEntrar, &QPushButton::clicked, this, &TFormLogin::btnEntrarClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnFechar, &QToolButton::clicked, this, &QDialog::reject);
  connect(btnMinimizar, &QToolButton::clicked, this, [] {
    // The login can appear over other windows of the program, so all visible top-level windows are
    // minimized, not just this one.
    for (QWidget* janela : QApplication::topLevelWidgets())
      if (janela->isVisible()) janela->showMinimized();
  });

  Esperar = [this](std::chrono::milliseconds espera) { EsperarNaTela(espera); };

  // The order is part of the logic: the first row is taken as the current company, both for the
  // label and for the login. LerEmpresa needs this SQL and LabelEmpresa to exist already.
  sqlEmpresa.SetSQL("SELECT ID, NOMEFANTASIA FROM CONTRIBUINTE ORDER BY ID");
  LerEmpresa();
  // Only prepared here; it is opened in btnEntrarClick once the user's id is known.
  sqlUsuario.SetSQL(
      "SELECT U.ID, U.NOMEUSUARIO, U.ID_PERFIL, P.DESCRICAO FROM USUARIO U "
      "JOIN PERFIL P ON P.CODIGO = U.ID_PERFIL WHERE U.ID = :ID");
}

// Call it before showing the dialog for a release; nothing in this class hides the label again
// afterwards.
void TFormLogin::PedirLiberacao(const std::string& funcao) {
  LabelLiberacao->setText(QString::fromStdString(
      "A função \"" + funcao + "\" não é permitida ao seu perfil. Para usá-la agora, um supervisor com essa "
      "permissão deve entrar com o usuário e a senha dele."));
  LabelLiberacao->show();
}

std::string TFormLogin::FundoDoTipo(const std::string& pasta, int tipoEmpresa) {
  // Kinds outside the table give an empty path, which FormShow treats as no picture. For example,
  // kind 2 gives "Imagens/LoginRest.jpg" under the folder.
  if (tipoEmpresa < 0 || tipoEmpresa > 4) return {};
  return rtl::PathJoin(pasta, std::string("Imagens/") + kFundos[tipoEmpresa]);
}

void TFormLogin::LerEmpresa() {
  // Closing first makes the reopening run the query again, so companies added since the last
  // reading are seen.
  sqlEmpresa.Close();
  sqlEmpresa.Open();
  LabelEmpresa->setText(QString::fromStdString(sqlEmpresa.FieldByName("NOMEFANTASIA").AsString()));
}

void TFormLogin::FormShow() {
  TFormPadrao::FormShow();
  // A stored width or height of zero or less falls back to its default, each independently of the
  // other.
  resize(dm_.vLoginWidth > 0 ? dm_.vLoginWidth : kLarguraPadrao,
         dm_.vLoginHeight > 0 ? dm_.vLoginHeight : kAlturaPadrao);
  QPixmap fundo;
  if (const std::string arquivo = FundoDoTipo(dm_.vCaminho, dm_.vTipoEmpresa); !arquivo.empty())
    fundo.load(QString::fromStdString(arquivo));
  // When there is no file or it fails to load, the pixmap is null and the background is simply
  // left blank.
  Image3->setPixmap(fundo);
  LabelTitulo->setText(windowTitle());
  QPixmap logo;
  if (!dm_.vCaminhoLogo.empty() && logo.load(QString::fromStdString(dm_.vCaminhoLogo)))
    ImageLogo->setPixmap(
        logo.scaled(ImageLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QPalette paleta = PanelEsquerdo->palette();
  paleta.setColor(QPalette::Window, CorEstrutura());
  PanelEsquerdo->setPalette(paleta);
  for (QLabel* rotulo : {LabelTitulo, LabelEmpresa, LabelLiberacao}) {
    QPalette texto = rotulo->palette();
    texto.setColor(QPalette::WindowText, CorTexto());
    rotulo->setPalette(texto);
  }
  ui::ArredondaComponentes(this);
  ui::ArredondaComponentes(btnCancelar);
  ui::ArredondaComponentes(btnEntrar);
  edtUsuario->setFocus();
}

void TFormLogin::FormKeyPress(QChar& Key) {
  // Remembered before Key is cleared, because clearing it is what keeps Enter and Esc from being
  // handled further. With the focus on any other widget, Enter is swallowed and does nothing.
  const bool enter = Key == QChar(13);
  if (enter || Key == QChar(27)) Key = QChar();
  if (!enter) return;
  if (focusWidget() == edtUsuario) {
    edtSenha->setFocus();
  } else if (focusWidget() == edtSenha) {
    // A blank password is not sent as an attempt, so it adds no failure and causes no wait; the
    // focus returns to the user field instead.
    if (edtSenha->text().trimmed().isEmpty()) edtUsuario->setFocus();
    else btnEntrarClick();
  }
}

// The column name is joined into the SQL text, so `condicao` must be a literal from the code, as
// in both calls; typed text goes only through `valor`, a parameter. Zero means no match, so it
// cannot serve as a user id.
int TFormLogin::UsuarioValido(const std::string& condicao, const rtl::Variant& valor,
                              const std::string& senha, int empresa) {
  db::TQuery candidatos(dm_.RESTDataBase, "sqlCandidatos");
  candidatos.SetSQL(
      "SELECT U.ID, U.PASSWORD FROM USUARIO U JOIN PERFIL P ON P.CODIGO = U.ID_PERFIL "
      "WHERE " + condicao + " = :VALOR AND U.ID_CONTRIBUINTE = :EMPRESA ORDER BY U.ID");
  candidatos.ParamByName("VALOR").SetValue(valor);
  candidatos.ParamByName("EMPRESA").SetAsInteger(empresa);
  candidatos.Open();
  // Several users may share the value, so each hash is tried in id order. If ids 3 and 7 have the
  // same name and the password fits only 7, the result is 7.
  for (candidatos.First(); !candidatos.Eof(); candidatos.Next())
    if (VerifyPassword(senha, candidatos.FieldByName("PASSWORD").AsString()))
      return static_cast<int>(candidatos.FieldByName("ID").AsInteger());
  return 0;
}

void TFormLogin::EsperarNaTela(std::chrono::milliseconds espera) {
  // The screen stays painted but takes no input until the wait is over.
  setEnabled(false);
  // A nested loop keeps painting and timers running while the caller is held here, so
  // btnEntrarClick continues only after the delay. Disabling the window drops the focus, hence the
  // setFocus at the end.
  QEventLoop laco;
  QTimer::singleShot(espera, &laco, &QEventLoop::quit);
  laco.exec(QEventLoop::ExcludeUserInputEvents);
  setEnabled(true);
  edtSenha->setFocus();
}

// Counts the users of all companies, not just the current one; it only chooses which message a
// refused login shows.
bool TFormLogin::SemUsuarios() {
  db::TQuery usuarios(dm_.RESTDataBase, "sqlUsuarios");
  usuarios.SetSQL("SELECT COUNT(*) AS QTD FROM USUARIO");
  usuarios.Open();
  return usuarios.FieldByName("QTD").AsInteger() == 0;
}

void TFormLogin::RegistrarFalha(const std::string& usuario) {
  try {
    dm_.Log("FALHA DE LOGIN: " + usuario, 0, 0, usuario);
  } catch (const std::exception&) {
    // The refusal is shown even when the log cannot be written.
  }
}

void TFormLogin::RestringirEmpresa(int empresa) {
  db::TTable* registro = dm_.ContribuinteCadastros;
  // Without the master-data table there is nothing to narrow, and the login goes on.
  if (!registro) return;
  registro->SetFilterSQL("ID = :ID_EMPRESA");
  registro->ParamByName("ID_EMPRESA").SetAsInteger(empresa);
  // A record being edited (a supervisor release over the company screen)
  // keeps its edits; the filter applies at its next reading.
  if (registro->State() == db::TDataSetState::Browse) registro->Refresh();
}

void TFormLogin::btnEntrarClick() {
  try {
    long long numero = 0;
    // The range test protects the later cast to int: a number such as 3000000000 parses but is
    // then treated only as a name.
    const bool numerico = rtl::TryStrToInt(edtUsuario->text().toStdString(), numero) &&
                          numero >= std::numeric_limits<int>::min() &&
                          numero <= std::numeric_limits<int>::max();
    // The number is written back in plain form, so different spellings of it share one failure
    // count in TTentativasLogin.
    if (numerico) edtUsuario->setText(QString::number(numero));
    const std::string usuario = edtUsuario->text().toStdString();
    const std::string senha = edtSenha->text().toStdString();
    // The company may have been created on another terminal, or from the
    // terminal's set-up, while this screen was open.
    LerEmpresa();
    if (sqlEmpresa.IsEmpty()) {
      TExec::ShowMess(kBaseSemPreparo, "Aviso", {"OK"}, MessAviso);
      return;
    }
    const int empresa = static_cast<int>(sqlEmpresa.FieldByName("ID").AsInteger());

    TTentativasLogin& tentativas = TTentativasLogin::Instancia();
    // The wait comes before the password check, so a correct password is delayed as well while the
    // name has failures pending.
    if (const std::chrono::milliseconds espera = tentativas.Espera(usuario); espera.count() > 0) Esperar(espera);
    // The name is tried before the id: typing 12 first checks users named "12", and only if none
    // matches the password is the user with id 12 checked.
    int id = UsuarioValido("U.NOMEUSUARIO", usuario, senha, empresa);
    if (id == 0 && numerico) id = UsuarioValido("U.ID", static_cast<int>(numero), senha, empresa);
    if (id == 0) {
      tentativas.Falhou(usuario);
      RegistrarFalha(usuario);
      TExec::ShowMess(SemUsuarios() ? kBaseSemPreparo : "Usuário ou senha inválidos.", "Aviso", {"OK"}, MessAviso);
      edtSenha->setFocus();
      edtSenha->selectAll();
      return;
    }
    tentativas.Entrou(usuario);
    // The results are filled in before accept(), so the caller finds them ready when the dialog
    // returns. If a step here throws, accept() is not reached and the screen stays open.
    vIDEmpresa = empresa;
    RestringirEmpresa(empresa);
    sqlUsuario.Close();
    sqlUsuario.ParamByName("ID").SetAsInteger(id);
    sqlUsuario.Open();
    accept();
  } catch (const std::exception& e) {
    // This runs as a Qt slot, and an exception must not escape into the event loop, so database
    // errors end here as a message.
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

}  // namespace core
