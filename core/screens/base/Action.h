#pragma once
// A screen's action: caption, shortcut and handler in one place, shared by the
// buttons bound to it. Tag is the function id under which the action is
// registered and permission-tested; GroupIndex its function group.

#include <QAction>
#include <functional>

namespace core {

// A caption as a list or a log shows it, without the mnemonic's mark.
inline QString SemMnemonico(QString caption) { return caption.remove(QLatin1Char('&')); }

class TAction : public QAction {
  Q_OBJECT
public:
  using TExecuteHandler = std::function<void(TAction& Sender)>;

  // Reasons that keep an action disabled; it is enabled only while none holds.
  enum TBloqueio : unsigned {
    AguardandoPermissao = 1u << 0,  // its function is not registered and checked yet
    SemTela = 1u << 1,              // the screen it opens is not part of this program yet
    PorRamo = 1u << 2,              // the company's line of business leaves it out
    ModoPedido = 1u << 3,           // order-terminal station
    EmExecucao = 1u << 4,           // its screen is open and may not be opened twice
    TerminalOnline = 1u << 5,       // online-terminal station: no order is changed here
    PorSituacao = 1u << 6,          // the state of the screen's current record does not allow it
  };

  TAction(const QString& caption, int tag, int groupIndex, QObject* parent);

  // The caption as a list shows it, without the mnemonic's mark.
  QString Rotulo() const { return SemMnemonico(text()); }

  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int groupIndex) { groupIndex_ = groupIndex; }

  // Runs on every trigger of the action (buttons, shortcut, trigger()).
  TExecuteHandler OnExecute;
  // Runs the handler with this action as the sender; nothing without one.
  void Execute();

  void SetBloqueio(TBloqueio motivo, bool ativo);
  bool Bloqueada(TBloqueio motivo) const { return (bloqueios_ & motivo) != 0; }

  // Whether the buttons bound to the action are shown. Unlike QAction's own
  // visibility it leaves the action's shortcut working: hiding an action
  // does not disable it.
  bool Visivel() const { return visivel_; }
  void SetVisivel(bool visivel);

signals:
  void VisivelMudou(bool visivel);

private:
  int tag_;
  int groupIndex_;
  unsigned bloqueios_ = 0;
  bool visivel_ = true;
};

}  // namespace core
