#pragma once
// A list box of long choices in a narrow place: closed, it shows a choice
// wider than the box cut with "…" at its end (never cut mid-letter at the
// frame) and the whole choice as its tooltip; its open list shows every item
// whole.

#include <QComboBox>

class QStyleOptionComboBox;

namespace ui {

class TListaResumida : public QComboBox {
public:
  using QComboBox::QComboBox;

  // The text the closed box shows: the choice (or the placeholder), elided
  // to the box's text area.
  QString TextoMostrado() const;

protected:
  void paintEvent(QPaintEvent* evento) override;
  bool event(QEvent* evento) override;

private:
  QString TextoMostrado(const QStyleOptionComboBox& opcao) const;
};

}  // namespace ui
