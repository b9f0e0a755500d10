/*
 * Creates the actions of one screen and keeps them in the order they were added, which is also the
 * order Find searches by object name. A new action starts blocked and stays disabled until that
 * block is lifted.
 */
#include "core/screens/base/ActionManager.h"

#include <QWidget>

namespace core {

TActionManager::TActionManager(QWidget* form, const QString& name) : QObject(form), form_(form) {
  setObjectName(name);
}

TAction* TActionManager::Add(const QString& objectName, const QString& caption, int tag,
                             int groupIndex, TAction::TExecuteHandler handler) {
  auto* action = new TAction(caption, tag, groupIndex, form_);
  action->setObjectName(objectName);
  action->setShortcutContext(Qt::WindowShortcut);
  action->OnExecute = std::move(handler);
  // Nothing runs before the base form has registered and checked it.
  action->SetBloqueio(TAction::AguardandoPermissao, true);
  // A window-context shortcut fires through a widget that holds the action, so the form must
  // receive it as well.
  form_->addAction(action);
  actions_.push_back(action);
  return action;
}

TAction* TActionManager::Find(const QString& objectName) const {
  for (TAction* action : actions_)
    if (action->objectName() == objectName) return action;
  return nullptr;
}

}  // namespace core
