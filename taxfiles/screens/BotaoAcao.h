#pragma once
// The tax-file screens' buttons: each runs its action and follows its state
// (enabled, blocked while a run goes on, refused by the profile).

#include <QToolButton>

#include "core/screens/base/Action.h"

namespace taxfiles::screens {

inline QToolButton* BotaoAcao(QWidget* pai, core::TAction* acao, const char* nome) {
  auto* b = new QToolButton(pai);
  b->setObjectName(QString::fromUtf8(nome));
  b->setDefaultAction(acao);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

}  // namespace taxfiles::screens
