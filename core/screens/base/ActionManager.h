#pragma once
// The actions of a screen in one ordered list. Only actions kept here are
// registered as functions, take their stored shortcuts and are
// permission-tested by the base form (TFormPadrao); the form they belong to
// receives their shortcuts while it is the active window.

#include <QObject>
#include <QString>
#include <vector>

#include "core/screens/base/Action.h"

class QWidget;

namespace core {

class TActionManager : public QObject {
  Q_OBJECT
public:
  // The actions' shortcuts work inside `form`, which owns the manager.
  explicit TActionManager(QWidget* form, const QString& name = QStringLiteral("ActionManager1"));

  // A new action at the end of the list; objectName is its Qt object name.
  TAction* Add(const QString& objectName, const QString& caption, int tag, int groupIndex,
               TAction::TExecuteHandler handler = {});

  const std::vector<TAction*>& Actions() const { return actions_; }
  // nullptr when the manager has no action of that name.
  TAction* Find(const QString& objectName) const;

private:
  QWidget* form_;
  std::vector<TAction*> actions_;
};

}  // namespace core
