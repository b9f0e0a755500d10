#pragma once
// The base of nearly every screen. It sees every key before the focused
// control: Enter moves to the next control, Esc closes, and F1 lists the
// actions of the screen's action manager (TFormAtalhos). Each time the screen
// is shown, every action of its action managers is registered as a function
// (FUNCOES, keyed by the action's tag), takes the shortcut stored with it and,
// when FPerfil is set, is permission-tested: a refused action asks for a
// supervisor's login instead of running.
//
// An action stays disabled until its function has been processed, so that
// nothing runs unchecked while the main menu registers on its worker thread.

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/AcessoFuncoes.h"
#include "core/screens/base/Action.h"
#include "core/screens/base/ActionManager.h"

namespace core {

class Tdm;

class TFormPadrao : public QDialog {
  Q_OBJECT
public:
  // Virtual-key codes that FormKeyDown receives.
  static constexpr int kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119,
                       kF9 = 120, kF10 = 121, kF11 = 122, kF12 = 123;
  static constexpr int kDelete = 46, kDown = 40;

  explicit TFormPadrao(Tdm& dm, QWidget* parent = nullptr);
  ~TFormPadrao() override;

  // The screen's action manager (the last one found); nullptr: F1 does nothing.
  TActionManager* FActionmanagerPadrao = nullptr;
  // One copy of every action with its own handler, shortcut and tag; owned by
  // the screen.
  std::vector<TAction*> FActionmanagerCopy;
  // Profile the actions are checked against; 0 = no check.
  int FPerfil = 0;
  // The supervisor who released the last refused action.
  std::string FUsuarioLibera;
  int FIDUsuarioLibera = 0;

  // Bound to the form's events; a descendant's own handler calls the base
  // handler first unless it replaces it.
  virtual void FormShow();
  // Key is the virtual-key code (kF1 ...); set Handled to consume the key.
  virtual void FormKeyDown(int Key, Qt::KeyboardModifiers Shift, bool& Handled);
  // Key is the typed character (kEnter, kEsc); a null character consumes it.
  static constexpr char16_t kEnter = 13, kEsc = 27;
  virtual void FormKeyPress(QChar& Key);

  // Waits until the registration thread has finished and its results are
  // applied (a no-op when none runs).
  void AguardarAcoes();

  // Whether the action may run now, for a handler that other code also calls
  // directly (an action run without its button, or on a screen never shown):
  // allowed to the screen's profile (FPerfil, else the logged-in one), or
  // released by a supervisor now. An action the screen registered as allowed,
  // or whose release is running, passes without a question. FUsuarioLibera
  // names the supervisor when one released it, and is empty otherwise.
  bool Liberada(const TAction& acao);
  // The same for a function that has no action (a plain button's).
  bool Liberada(int tag, const QString& caption);

protected:
  Tdm& dm_;

  // The theme colours of ConfigGeral.ini [CORES] (defaults where none is set).
  QColor CorEstrutura() const;
  QColor CorTexto() const;
  // FormShow with its errors reported as the platform would.
  void ExecutarFormShow();
  // Enter and Esc mean nothing on this screen: they still reach the focused
  // control (an edit's own Enter, a grid editor's Esc), but neither move on,
  // close the screen nor press a button. Every other key types as usual.
  void SemTeclasDoFormulario() { semTeclasDoFormulario_ = true; }
  // Registration, shortcuts and permission check on the user-interface thread.
  void CarregarAcoes();
  // The same with the database work on a worker thread and a connection of
  // its own; the actions are changed on the user-interface thread.
  void CarregarAcoesEmSegundoPlano();
  // The handler that replaces a refused action's own.
  void SolicitarLiberacao(TAction& Sender);
  // A supervisor's release of the function: FUsuarioLibera and
  // FIDUsuarioLibera name who released it.
  bool Liberar(int tag, const QString& caption);
  // The function log of an operation on a fiscal document run by this
  // screen (Tdm::LogOperacao), naming the supervisor who released it.
  void RegistrarOperacao(int tag, const std::string& operacao, const std::string& documento,
                         const std::string& resultado);
  // Runs the handler of the first copy with the tag, the copy as sender.
  void ExecutarAcaoOriginal(int Tag);
  // An action's function was processed (on the user-interface thread).
  virtual void AcaoVerificada(TAction& Acao) {}
  // Stops a registration still running and drops its results; a descendant
  // whose AcaoVerificada reaches its own members calls it in its destructor.
  void PararRegistro();

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // What the registration of one action needs, copied for the worker thread.
  struct TAcaoPendente {
    int Tag = 0;
    int Grupo = 0;
    std::string Descricao;
  };

  // Fills acoesPendentes_ and gives their data in the same order.
  std::vector<TAcaoPendente> PrepararAcoes();
  void AplicarRegistro(std::size_t indice, const TRegistroFuncao& registro);
  bool PrimeiroDestino(const QWidget* widget) const;

  std::map<const TAction*, TAction*> copias_;  // an action and its copy
  std::set<const TAction*> permitidas_;  // allowed by the screen's check (FPerfil)
  int liberando_ = 0;  // the tag whose release runs its handler now
  std::vector<QPointer<TAction>> acoesPendentes_;  // of the current registration
  std::thread registro_;
  std::atomic<bool> cancelar_{false};
  int geracao_ = 0;  // results of an earlier registration are dropped
  bool semTeclasDoFormulario_ = false;
};

// The user whose login released a refused function.
struct TUsuarioLiberacao {
  int ID = 0;
  std::string Nome;
};

// A supervisor's release of function `tag`: a login whose profile may use
// it, logged as "FUNÇÃO AUTORIZADA: " + caption. nullopt when the login was
// given up or its profile may not either ("Acesso negado!").
std::optional<TUsuarioLiberacao> LiberarFuncao(Tdm& dm, int tag, const std::string& caption);

// Function `tag` may run for the logged-in profile (profile 0 checks
// nothing), or a supervisor releases it; the same rule as a screen's actions.
bool PermitirFuncao(Tdm& dm, int tag, const std::string& caption);

}  // namespace core
