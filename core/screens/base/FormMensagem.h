#pragma once
// The message window behind TExec::ShowMess.

#include <QDialog>
#include <vector>

#include "core/Exec.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace core {

class TFormMensagem : public QDialog {
  Q_OBJECT
public:
  static constexpr int kLargura = 600;
  static constexpr int kAltura = 300;
  static constexpr int kAlturaBotoes = 70;
  static constexpr int kOpacidadeInicial = 240;
  static constexpr int kPassoFade = 15;

  explicit TFormMensagem(QWidget* parent = nullptr);

  // Shows the picture of the kind (an error also turns the text bold).
  void MostrarIcone(TipoMensagem tipo);
  // Lays out one button per caption as the template dictates; the first gets
  // the focus.
  void CriarBotoes(const std::vector<std::string>& captions);

  QWidget* PanelTopo;
  QLabel* LabelTopo;
  QWidget* PanelIcone;
  QLabel* imgAviso;
  QLabel* imgPergunta;
  QLabel* imgConfirma;
  QLabel* imgErro;
  QLabel* LabelTitulo;
  QPlainTextEdit* MemoMensagem;
  QWidget* PanelBotoes;
  QPushButton* btnPadrao;
  std::vector<QPushButton*> Botoes;
  QTimer* FadeIn;
  QTimer* FadeOut;

public slots:
  void FadeInTimer();
  // Closing without a button answers 99.
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace core
