#include "core/screens/base/FormPadrao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <exception>

#include "core/Exec.h"
#include "core/screens/base/FormAtalhos.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormSplash.h"
#include "core/screens/base/TeclaVirtual.h"
#include "core/dm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Seams.h"

namespace core {

namespace {

// The structure colour when ConfigGeral.ini [CORES] has none.
const QColor kCorEstruturaPadrao(31, 58, 95);

QChar CaractereDe(const QKeyEvent& tecla) {
  switch (tecla.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QChar(TFormPadrao::kEnter);
    case Qt::Key_Escape:
      return QChar(TFormPadrao::kEsc);
    default:
      return tecla.text().isEmpty() ? QChar() : tecla.text().front();
  }
}

}  // namespace

TFormPadrao::TFormPadrao(Tdm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setAutoFillBackground(true);
  QPalette fundo = palette();
  fundo.setColor(QPalette::Window, Qt::white);
  setPalette(fundo);
  // The form sees every key before its focused control.
  qApp->installEventFilter(this);
}

TFormPadrao::~TFormPadrao() {
  PararRegistro();
  // ~QDialog hides a form destroyed while shown, when the screen's own part
  // is gone: the control that loses the focus then must not reach it.
  for (QObject* filho : findChildren<QObject*>()) filho->disconnect(this);
}

void TFormPadrao::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored from the task bar is not shown anew.
  if (event->spontaneous()) return;
  // The screens' memos are fields like the others: Tab moves on from them
  // instead of typing a tab into the text.
  for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>()) memo->setTabChangesFocus(true);
  for (QTextEdit* memo : findChildren<QTextEdit*>()) memo->setTabChangesFocus(true);
  ExecutarFormShow();
  // Centred once FormShow has given the form its size.
  if (isWindow() && !(windowState() & Qt::WindowMaximized))
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
}

void TFormPadrao::ExecutarFormShow() {
  try {
    FormShow();
  } catch (const std::exception& e) {
    // A database error stops the registration; the actions not reached stay disabled.
    TExec::ShowMess(e.what(), "Erro", {"OK"}, MessError);
  }
}

void TFormPadrao::FormShow() { CarregarAcoes(); }

QColor TFormPadrao::CorEstrutura() const {
  const QColor cor = CorDeInteiro(dm_.vCorBase);
  return cor.isValid() ? cor : kCorEstruturaPadrao;
}

QColor TFormPadrao::CorTexto() const {
  const QColor cor = CorDeInteiro(dm_.vCorTexto);
  return cor.isValid() ? cor : QColor(Qt::white);
}

// ---------------------------------------------------------------- keys

bool TFormPadrao::PrimeiroDestino(const QWidget* widget) const {
  // A key the focused control ignores travels on to its parents; only its
  // first delivery counts.
  const QWidget* foco = focusWidget();
  return widget == (foco ? foco : this);
}

bool TFormPadrao::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this || !PrimeiroDestino(widget)) return false;

  const auto& tecla = static_cast<const QKeyEvent&>(*event);
  bool tratada = false;
  FormKeyDown(TeclaVirtualDe(tecla.key(), tecla.modifiers() & Qt::KeypadModifier),
              tecla.modifiers(), tratada);
  if (tratada) return true;
  QChar caractere = CaractereDe(tecla);
  if (caractere.isNull()) return false;
  FormKeyPress(caractere);
  return caractere.isNull();
}

void TFormPadrao::keyPressEvent(QKeyEvent* event) {
  // What the focused control left of Enter and Esc: the dialog's own use of
  // them (Esc rejects, Enter presses the default button) is none of a screen
  // that gave them no meaning.
  const bool enterOuEsc =
      event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
  if (semTeclasDoFormulario_ && enterOuEsc) return event->accept();
  QDialog::keyPressEvent(event);
}

void TFormPadrao::FormKeyDown(int Key, Qt::KeyboardModifiers, bool& Handled) {
  if (Key != kF1 || !FActionmanagerPadrao) return;
  Handled = true;
  TFormAtalhos atalhos(dm_, this);
  atalhos.FActionMan = FActionmanagerPadrao;
  ui::ShowModal(atalhos);
}

void TFormPadrao::FormKeyPress(QChar& Key) {
  if (semTeclasDoFormulario_) return;
  if (Key == QChar(kEnter)) {
    Key = QChar();
    // Enter on a button presses it, as everywhere; on a field it moves on.
    auto* botao = qobject_cast<QPushButton*>(focusWidget());
    if (botao && botao->isEnabled()) botao->click();
    else focusNextChild();
  } else if (Key == QChar(kEsc)) {
    Key = QChar();
    close();
  }
}

// ---------------------------------------------------------------- functions

std::vector<TFormPadrao::TAcaoPendente> TFormPadrao::PrepararAcoes() {
  std::vector<TAcaoPendente> pendentes;
  acoesPendentes_.clear();
  permitidas_.clear();
  for (TActionManager* gerenciador : findChildren<TActionManager*>()) {
    FActionmanagerPadrao = gerenciador;
    for (TAction* acao : gerenciador->Actions()) {
      auto copia = copias_.find(acao);
      if (copia == copias_.end()) {
        auto* nova = new TAction(acao->text(), acao->Tag(), acao->GroupIndex(), this);
        nova->setShortcut(acao->shortcut());
        nova->OnExecute = acao->OnExecute;
        FActionmanagerCopy.push_back(nova);
        copias_.emplace(acao, nova);
      } else {
        // Shown again (the menu's user switch): the checks start from the
        // action as the screen made it, not from the last profile's result.
        acao->OnExecute = copia->second->OnExecute;
        acao->setShortcut(copia->second->shortcut());
      }
      acao->SetBloqueio(TAction::AguardandoPermissao, true);
      acoesPendentes_.emplace_back(acao);
      pendentes.push_back({acao->Tag(), acao->GroupIndex(), acao->Rotulo().toStdString()});
    }
  }
  return pendentes;
}

void TFormPadrao::AplicarRegistro(std::size_t indice, const TRegistroFuncao& registro) {
  if (indice >= acoesPendentes_.size() || !acoesPendentes_[indice]) return;
  TAction& acao = *acoesPendentes_[indice];
  if (registro.Chave) acao.setShortcut(AtalhoDeTeclaVirtual(*registro.Chave, registro.Ctrl));
  if (FPerfil != 0 && !registro.Permitida)
    acao.OnExecute = [this](TAction& sender) { SolicitarLiberacao(sender); };
  if (FPerfil != 0 && registro.Permitida) permitidas_.insert(&acao);
  acao.SetBloqueio(TAction::AguardandoPermissao, false);
  AcaoVerificada(acao);
}

void TFormPadrao::CarregarAcoes() {
  PararRegistro();
  ++geracao_;
  TAcessoFuncoes acesso(dm_.RESTDataBase, dm_.Conexao);
  const std::vector<TAcaoPendente> pendentes = PrepararAcoes();
  for (std::size_t i = 0; i < pendentes.size(); ++i) {
    const TAcaoPendente& pendente = pendentes[i];
    AplicarRegistro(i, acesso.Registrar(pendente.Tag, pendente.Grupo, pendente.Descricao, FPerfil));
  }
}

void TFormPadrao::CarregarAcoesEmSegundoPlano() {
  PararRegistro();
  const int geracao = ++geracao_;
  std::vector<TAcaoPendente> pendentes = PrepararAcoes();
  const db::ConnectionParams parametros = dm_.Conexao.Params();
  const int perfil = FPerfil;
  cancelar_ = false;

  // Runs on the user-interface thread; results of an earlier run are stale.
  auto noFormulario = [this, geracao](auto trabalho) {
    QMetaObject::invokeMethod(
        this,
        [this, geracao, trabalho] {
          if (geracao == geracao_) trabalho();
        },
        Qt::QueuedConnection);
  };

  registro_ = std::thread([this, pendentes = std::move(pendentes), parametros, perfil,
                           noFormulario] {
    try {
      db::TConnection conexao(parametros);
      conexao.Open();
      TAcessoFuncoes acesso(conexao, conexao);
      for (std::size_t i = 0; i < pendentes.size(); ++i) {
        if (cancelar_) return;
        const TAcaoPendente& pendente = pendentes[i];
        const TRegistroFuncao registro =
            acesso.Registrar(pendente.Tag, pendente.Grupo, pendente.Descricao, perfil);
        noFormulario([this, i, registro] { AplicarRegistro(i, registro); });
      }
    } catch (const std::exception& e) {
      // The actions not processed stay disabled.
      const std::string mensagem = e.what();
      noFormulario([mensagem] { TExec::ShowMess(mensagem, "Erro", {"OK"}, MessError); });
    }
  });
}

void TFormPadrao::PararRegistro() {
  cancelar_ = true;
  if (registro_.joinable()) registro_.join();
}

void TFormPadrao::AguardarAcoes() {
  if (registro_.joinable()) registro_.join();
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// ---------------------------------------------------------------- release

void TFormPadrao::SolicitarLiberacao(TAction& Sender) {
  // The sender may be replaced while the login runs; keep what the release needs.
  const int tag = Sender.Tag();
  if (!Liberar(tag, Sender.text())) return;
  liberando_ = tag;
  try {
    ExecutarAcaoOriginal(tag);
  } catch (...) {
    liberando_ = 0;
    throw;
  }
  liberando_ = 0;
}

bool TFormPadrao::Liberar(int tag, const QString& caption) {
  FUsuarioLibera.clear();
  FIDUsuarioLibera = 0;
  const std::optional<TUsuarioLiberacao> liberacao = LiberarFuncao(dm_, tag, SemMnemonico(caption).toStdString());
  if (!liberacao) return false;
  FUsuarioLibera = liberacao->Nome;
  FIDUsuarioLibera = liberacao->ID;
  return true;
}

bool TFormPadrao::Liberada(const TAction& acao) {
  if (liberando_ != acao.Tag() && permitidas_.contains(&acao)) {
    FUsuarioLibera.clear();
    FIDUsuarioLibera = 0;
    return true;
  }
  return Liberada(acao.Tag(), acao.text());
}

bool TFormPadrao::Liberada(int tag, const QString& caption) {
  if (liberando_ == tag) return true;
  const int perfil = FPerfil != 0 ? FPerfil : dm_.xPerfil;
  if (perfil == 0 || dm_.VerificaFuncao(tag, perfil)) {
    FUsuarioLibera.clear();
    FIDUsuarioLibera = 0;
    return true;
  }
  return Liberar(tag, caption);
}

void TFormPadrao::RegistrarOperacao(int tag, const std::string& operacao, const std::string& documento,
                                    const std::string& resultado) {
  dm_.LogOperacao(tag, operacao, documento, resultado, FUsuarioLibera);
}

std::optional<TUsuarioLiberacao> LiberarFuncao(Tdm& dm, int tag, const std::string& caption) {
  TFormLogin login(dm);
  login.PedirLiberacao(caption);
  if (ui::ShowModal(login) != QDialog::Accepted) return std::nullopt;
  TUsuarioLiberacao usuario{static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger()),
                            login.sqlUsuario.FieldByName("NOMEUSUARIO").AsString()};
  if (!dm.VerificaFuncao(tag, dm.RetornaPerfilUsuario(usuario.ID))) {
    TExec::ShowMess("Acesso negado!", "Aviso", {"OK"}, MessAviso);
    return std::nullopt;
  }
  dm.Log("FUNÇÃO AUTORIZADA: " + caption, tag, usuario.ID, usuario.Nome);
  return usuario;
}

bool PermitirFuncao(Tdm& dm, int tag, const std::string& caption) {
  if (dm.xPerfil == 0 || dm.VerificaFuncao(tag, dm.xPerfil)) return true;
  return LiberarFuncao(dm, tag, caption).has_value();
}

void TFormPadrao::ExecutarAcaoOriginal(int Tag) {
  for (TAction* copia : FActionmanagerCopy) {
    if (copia->Tag() != Tag) continue;
    copia->Execute();
    return;
  }
}

}  // namespace core
