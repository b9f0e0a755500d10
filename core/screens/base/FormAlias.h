#pragma once
// The profile chooser shown at every start: one panel per company profile,
// clicked or reached by Tab (the first focused) and opened with Enter.

#include <QDialog>
#include <vector>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace core {

class Tdm;

class TFormAlias : public QDialog {
  Q_OBJECT
public:
  static constexpr int kPaineisVisiveis = 6;
  static constexpr int kAlturaPainel = 56;

  explicit TFormAlias(Tdm& dm, QWidget* parent = nullptr);

  // Set when the user picked a profile (it is then the current row of cdsAlias).
  bool FConfirma = false;

  QToolButton* btnFechar;
  QToolButton* btnMinimizar;
  QToolButton* btnConfigurar;
  QScrollArea* ScrollEmpresas;
  std::vector<QPushButton*> Paineis;

  // Rebuilds the panels from the profile list.
  void CarregarEmpresas();
  void EmpresaClick(const QString& empresa);
  void btnConfigurarClick();

private:
  Tdm& dm_;
  QWidget* lista_;
  QVBoxLayout* listaLayout_;
};

}  // namespace core
